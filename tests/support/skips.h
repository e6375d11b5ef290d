// A test program whose cases skipped did not test what it names: it ends with
// its own exit status so CTest reports it as skipped rather than passed.
#pragma once

namespace test {

// The exit status CTest reads as "skipped" (SKIP_RETURN_CODE in cmake/helpers.cmake).
inline constexpr int kSkippedExitStatus = 77;

// RUN_ALL_TESTS()'s result, made kSkippedExitStatus when nothing failed but a
// case skipped or no case ran at all.
int ExitStatus(int runAllTestsResult);

}  // namespace test
