# Subsystem code keeps its text literals as GBK bytes, as the program defines its texts.
function(assistant_gbk target)
  target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=GBK)
endfunction()

# A GoogleTest executable registered with CTest. LABELS: "unit" runs without a
# display (also in the sanitizer build), "gui" needs Qt's offscreen platform,
# "e2e" needs the virtual X display that scripts/test starts.
function(assistant_test name)
  cmake_parse_arguments(T "GBK" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(SANITIZE AND NOT T_LABEL STREQUAL "unit")
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_GBK)
    assistant_gbk(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASSISTANT_PROGRAM_DIR=${PROGRAM_DIR};ASSISTANT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
