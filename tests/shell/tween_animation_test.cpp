#include "shell/tween_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "shell/easing.h"
#include "tests/support/event_loop.h"

namespace {

struct Step {
  double value;
  double percent;
  std::thread::id thread;
};

// What the callbacks saw; callbacks are plain functions, so they write here.
struct Record {
  std::vector<Step> steps;
  int finishes = 0;
  std::thread::id finishThread;
} record;

void OnStep(double value, double percent) {
  record.steps.push_back({value, percent, std::this_thread::get_id()});
}

void OnFinish() {
  ++record.finishes;
  record.finishThread = std::this_thread::get_id();
  test_support::QuitEventLoop();
}

class Tween : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::EnsureApplication(); }
  void SetUp() override { record = {}; }

  // Calls Tick by hand until the movement stops; the timer that Start set
  // never fires because the loop does not run.
  static void TickToTheEnd(TweenAnimation& animation) {
    for (int i = 0; i < 1000 && animation.GetInterval() != 0; ++i) animation.Tick();
  }
};

// The login window's slide: 0 to -368 along the damped overshoot in 400 ms.
void ExpectTheReferenceSlide() {
  ASSERT_EQ(record.steps.size(), 40u);
  for (std::size_t i = 0; i < 39; ++i) {
    EXPECT_NEAR(record.steps[i].percent, 2.5 * (i + 1), 1e-9) << "tick " << i + 1;
    EXPECT_NEAR(record.steps[i].value, Ease(0.025 * (i + 1), 0, -368, 32), 1e-9) << "tick " << i + 1;
  }
  // Every fourth tick: it overshoots by about a tenth and swings back.
  const double about[] = {-115, -205, -280, -343, -387, -398, -376, -358, -370};
  for (std::size_t k = 0; k < 9; ++k) {
    EXPECT_NEAR(record.steps[4 * k + 3].value, about[k], 0.5) << "tick " << 4 * (k + 1);
  }
  EXPECT_EQ(record.steps[39].value, -368);
  EXPECT_NEAR(record.steps[39].percent, 100, 1e-9);
  EXPECT_EQ(record.finishes, 1);
}

TEST_F(Tween, TheReferenceSlideTickByTick) {
  TweenAnimation animation;
  ASSERT_TRUE(animation.Start(0, -368, 32, OnStep, OnFinish));
  EXPECT_EQ(animation.GetInterval(), 10);
  EXPECT_NE(animation.GetTimerId(), 0u);
  EXPECT_EQ(animation.GetStepCallback(), &OnStep);
  TickToTheEnd(animation);

  ExpectTheReferenceSlide();
  EXPECT_EQ(animation.GetValue(), -368);
  EXPECT_EQ(animation.GetInterval(), 0);
  EXPECT_EQ(animation.GetTimerId(), 0u);
}

TEST_F(Tween, TheReferenceSlideOnTheMessageLoop) {
  TweenAnimation animation;
  ASSERT_TRUE(animation.Start(0, -368, 32, OnStep, OnFinish));
  test_support::RunEventLoop();  // until the finish

  ExpectTheReferenceSlide();
  for (const Step& s : record.steps) EXPECT_EQ(s.thread, std::this_thread::get_id());
  EXPECT_EQ(animation.GetInterval(), 0);
}

TEST_F(Tween, TicksReachTheThreadThatStartedTheMovement) {
  std::thread::id worker;
  bool started = false;
  test_support::RunOnThreadWithEventLoop([&] {
    worker = std::this_thread::get_id();
    TweenAnimation animation;
    started = animation.Start(0, 106, 32, OnStep, OnFinish);
    if (started) test_support::RunEventLoop();  // until the finish
  });

  ASSERT_TRUE(started);
  ASSERT_EQ(record.steps.size(), 40u);
  for (const Step& s : record.steps) EXPECT_EQ(s.thread, worker);
  EXPECT_EQ(record.finishes, 1);
  EXPECT_EQ(record.finishThread, worker);
  EXPECT_NE(worker, std::this_thread::get_id());
}

TEST_F(Tween, ProgressCountsTicksAndTheLastReportsTheEnd) {
  struct Case {
    const char* name;
    int type;
    int duration;
    std::size_t calls;
    double lastPercent;
    bool othersZero;  // every report before the last is 0
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"duration 0 ends at the first tick", 1, 0, 1, inf, false},
      {"duration 15: two ticks", 1, 15, 2, 1000.0 / 7.5, false},
      {"duration 25: three ticks", 1, 25, 3, 120, false},
      {"duration 400: forty ticks", 1, 400, 40, 100, false},
      {"type 0", 0, 100, 10, 100, true},
      {"type 34", 34, 100, 10, 100, true},
      {"type -1", -1, 100, 10, 100, true},
  };
  for (const Case& c : cases) {
    record = {};
    TweenAnimation animation;
    ASSERT_TRUE(animation.Start(20, 70, c.type, OnStep, OnFinish, 10, c.duration)) << c.name;
    TickToTheEnd(animation);

    ASSERT_EQ(record.steps.size(), c.calls) << c.name;
    EXPECT_EQ(record.steps.back().value, 70) << c.name;
    if (std::isinf(c.lastPercent)) {
      EXPECT_EQ(record.steps.back().percent, c.lastPercent) << c.name;
    } else {
      EXPECT_NEAR(record.steps.back().percent, c.lastPercent, 1e-9) << c.name;
    }
    for (std::size_t i = 0; i + 1 < c.calls; ++i) {
      double t = 10.0 * (i + 1) / c.duration;
      EXPECT_NEAR(record.steps[i].percent, t * 100, 1e-9) << c.name;
      if (c.othersZero) {
        EXPECT_EQ(record.steps[i].value, 0) << c.name;
      } else {
        EXPECT_NEAR(record.steps[i].value, 20 + 50 * t * t, 1e-9) << c.name;
      }
    }
    EXPECT_EQ(record.finishes, 1) << c.name;
  }
}

TEST_F(Tween, OneMovementAtATime) {
  TweenAnimation animation;
  EXPECT_FALSE(animation.Start(0, 100, 1, OnStep, OnFinish, 0)) << "interval 0";
  EXPECT_EQ(animation.GetInterval(), 0);
  EXPECT_EQ(animation.GetTimerId(), 0u);

  ASSERT_TRUE(animation.Start(0, 100, 1, OnStep, OnFinish, 10, 100));
  animation.Tick();
  const std::uint32_t timer = animation.GetTimerId();
  EXPECT_FALSE(animation.Start(500, 600, 2, nullptr, nullptr, 20, 50)) << "while running";
  EXPECT_EQ(animation.GetTimerId(), timer);
  EXPECT_EQ(animation.GetInterval(), 10);
  EXPECT_EQ(animation.GetStepCallback(), &OnStep);
  EXPECT_EQ(animation.GetValue(), 1);

  // Evaluate leaves the movement alone.
  EXPECT_EQ(animation.Evaluate(2, 0.5, 500, 600), 575);
  TickToTheEnd(animation);
  ASSERT_EQ(record.steps.size(), 10u);
  EXPECT_NEAR(record.steps[1].value, 4, 1e-9);
  EXPECT_EQ(record.steps.back().value, 100);

  EXPECT_TRUE(animation.Start(100, 0, 1, OnStep, OnFinish, 10, 100)) << "after the last tick";
}

TweenAnimation* chained = nullptr;
bool chainStarted = false;
void StartTheWayBack() {
  ++record.finishes;
  if (record.finishes == 1) chainStarted = chained->Start(-368, 0, 32, OnStep, StartTheWayBack);
}

TEST_F(Tween, AFinishCallbackMayStartTheNextMovement) {
  TweenAnimation animation;
  chained = &animation;
  chainStarted = false;
  ASSERT_TRUE(animation.Start(0, -368, 32, OnStep, StartTheWayBack));
  TickToTheEnd(animation);
  EXPECT_TRUE(chainStarted);
  EXPECT_EQ(record.finishes, 2);
  ASSERT_EQ(record.steps.size(), 80u);
  EXPECT_EQ(record.steps[39].value, -368);
  EXPECT_EQ(record.steps[79].value, 0);
}

TEST_F(Tween, StoppingFromOutsideSkipsTheLastReportAndTheFinish) {
  TweenAnimation animation;
  ASSERT_TRUE(animation.Start(0, 100, 1, OnStep, OnFinish));
  animation.Tick();
  animation.SetInterval(0);
  EXPECT_EQ(animation.GetInterval(), 0);
  EXPECT_EQ(animation.GetTimerId(), 0u);
  EXPECT_EQ(record.steps.size(), 1u);
  EXPECT_EQ(record.finishes, 0);
}

TEST_F(Tween, ANewIntervalKeepsTheProgress) {
  TweenAnimation animation;
  ASSERT_TRUE(animation.Start(0, 100, 1, OnStep, OnFinish, 10, 100));
  animation.Tick();
  animation.SetInterval(30);
  EXPECT_EQ(animation.GetInterval(), 30);
  EXPECT_NE(animation.GetTimerId(), 0u);
  animation.Tick();
  ASSERT_EQ(record.steps.size(), 2u);
  EXPECT_NEAR(record.steps[1].value, 4, 1e-9);
  EXPECT_NEAR(record.steps[1].percent, 20, 1e-9);
}

TEST_F(Tween, DestroyingARunningAnimationStopsItsTimer) {
  auto* animation = new TweenAnimation;
  ASSERT_TRUE(animation->Start(0, 100, 1, OnStep, OnFinish));
  delete animation;
  // Long enough for several ticks of a timer that was left running.
  test_support::RunEventLoop(100);
  EXPECT_TRUE(record.steps.empty());
}

TEST_F(Tween, ACopySharesTheRunningTimer) {
  TweenAnimation animation;
  ASSERT_TRUE(animation.Start(0, 100, 1, OnStep, OnFinish));
  animation.Tick();
  TweenAnimation copy(animation);
  EXPECT_EQ(copy.GetTimerId(), animation.GetTimerId());
  EXPECT_EQ(copy.GetInterval(), animation.GetInterval());
  EXPECT_EQ(copy.GetStepCallback(), animation.GetStepCallback());
  EXPECT_EQ(copy.GetValue(), animation.GetValue());
  // Stopped through the copy, the one timer is gone for both.
  copy.SetInterval(0);
  EXPECT_EQ(copy.GetTimerId(), 0u);
  animation.SetInterval(0);
}

}  // namespace
