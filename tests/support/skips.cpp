#include "tests/support/skips.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace test {

int ExitStatus(int runAllTestsResult) {
  if (runAllTestsResult != 0) return runAllTestsResult;
  const auto* unit = testing::UnitTest::GetInstance();
  if (unit->skipped_test_count() > 0) return kSkippedExitStatus;
  if (unit->test_to_run_count() == 0) {
    std::fprintf(stderr, "no test ran\n");
    return kSkippedExitStatus;
  }
  return 0;
}

}  // namespace test
