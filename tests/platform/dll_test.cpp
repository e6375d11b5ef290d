// DLL functions: bound by name at first call; one that cannot be bound ends
// the program through the runtime's error path.
#include "platform/runtime/dll.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DllFunction, BindsOnFirstCallAndCaches) {
  rt::DllFunction<int(const char*)> atoiFn("libc.so.6", "atoi");
  EXPECT_EQ(atoiFn("42"), 42);
  auto* first = atoiFn.Get();
  EXPECT_EQ(atoiFn.Get(), first);
}

TEST(DllFunctionDeathTest, MissingFunctionOrLibraryEndsTheProgram) {
  EXPECT_EXIT(
      {
        rt::DllFunction<int()> missing("libc.so.6", "no_such_function_here");
        missing();
      },
      ::testing::ExitedWithCode(1), "no_such_function_here");
  EXPECT_EXIT(
      {
        rt::DllFunction<int()> missing("no-such-library.dll", "f");
        missing();
      },
      ::testing::ExitedWithCode(1), "no-such-library.dll");
}

}  // namespace
