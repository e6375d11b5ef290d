// The tests' waits last what they say on the clock, however long each look
// at the state takes (a screenshot, another program asked).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(WaitUntil, GivesUpOnceItsDeadlineHasPassedHoweverLongEachLookTakes) {
  struct Case {
    int waitMs, lookMs;
  };
  for (const Case c : {Case{1000, 0}, Case{1000, 300}, Case{300, 1000}}) {
    SCOPED_TRACE(testing::Message() << c.waitMs << " ms, looks of " << c.lookMs << " ms");
    std::vector<Clock::time_point> looks;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + milliseconds(c.waitMs);
    EXPECT_FALSE(test::WaitUntil([&] {
      looks.push_back(Clock::now());
      std::this_thread::sleep_for(milliseconds(c.lookMs));
      return false;
    }, c.waitMs));
    EXPECT_GE(Clock::now(), deadline) << "it gave up early";
    int late = 0;
    for (const Clock::time_point at : looks) late += at >= deadline;
    EXPECT_LE(late, 1) << "looks begun after the deadline, of " << looks.size();
  }
}

TEST(WaitUntil, EndsAtTheFirstYes) {
  int looks = 0;
  EXPECT_TRUE(test::WaitUntil([&] { return ++looks == 3; }, 60000, 10));
  EXPECT_EQ(looks, 3);
}

}  // namespace
