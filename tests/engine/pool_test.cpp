// The worker pool shared by the stages that split their work.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>

#include "engine/pool.h"

namespace engine {
namespace {

TEST(Pool, EveryTaskRunsOnce) {
  for (size_t n : {0u, 1u, 2u, 7u, 1000u}) {
    std::vector<std::atomic<int>> runs(n);
    ParallelFor(n, [&](size_t i) { ++runs[i]; });
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i], 1) << n << " " << i;
  }
}

// Rounds right after each other (the workers still awake) and after pauses
// (asleep), from two callers at once: every task runs once, and what the
// tasks wrote is seen when the round returns.
TEST(Pool, BackToBackAndPausedRoundsFromTwoCallers) {
  auto caller = [](unsigned seed) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; ++round) {
      size_t n = 2 + rng() % 64;
      std::vector<int> written(n, 0);
      ParallelFor(n, [&](size_t i) { written[i] += static_cast<int>(i) + 1; });
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(written[i], static_cast<int>(i) + 1) << "round " << round;
      if (rng() % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1 + rng() % 3));
    }
  };
  std::thread other(caller, 1);
  caller(2);
  other.join();
}

// One slow query must not hold up another: while a first caller's task
// waits for a second caller to finish, the second one still runs through.
TEST(Pool, ASecondCallerIsNotHeldUpByTheFirst) {
  std::promise<void> started, second_done;
  std::shared_future<void> done = second_done.get_future().share();
  std::thread first([&] {
    ParallelFor(2, [&](size_t i) {
      if (i != 0) return;
      started.set_value();
      done.wait();
    });
  });
  started.get_future().wait();
  std::atomic<int> ran{0};
  ParallelFor(8, [&](size_t) { ++ran; });
  second_done.set_value();
  first.join();
  EXPECT_EQ(ran, 8);
}

// A caller that comes while a long round runs gets workers too: the two
// tasks of the later round wait for each other, which only happens when
// a worker leaves the earlier round to take one of them.
TEST(Pool, ALaterCallerSharesTheWorkersOfAnEarlierOne) {
  if (PoolSize() < 2) GTEST_SKIP() << "one processor: no workers to share";
  std::atomic<bool> later_done{false}, earlier_running{false};
  std::thread earlier([&] {
    ParallelFor(1000000, [&](size_t) {
      earlier_running = true;
      if (!later_done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
  });
  while (!earlier_running) std::this_thread::yield();
  std::atomic<int> arrived{0};
  std::atomic<bool> met{true};
  ParallelFor(2, [&](size_t) {
    ++arrived;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (arrived < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    if (arrived < 2) met = false;
  });
  later_done = true;
  earlier.join();
  EXPECT_TRUE(met) << "the later round ran on its caller alone";
}

}  // namespace
}  // namespace engine
