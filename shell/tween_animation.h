// Moves one number from a start value to an end value along an easing curve,
// one step per timer tick, and reports every step to the caller. The ticks
// arrive on the thread that started the movement, from its message loop.
#pragma once
#include <cstdint>

class TweenAnimation {
 public:
  // Gets the current value and the percentage of progress.
  using StepCallback = void (*)(double value, double percent);
  using FinishCallback = void (*)();

  // Builds the timer callback bound to this object's Tick.
  TweenAnimation();
  // Stops a running timer, so that no tick reaches a destroyed object.
  ~TweenAnimation();
  // Copies every field: the copy shares the timer id, and its timer callback
  // still drives the object it was copied from.
  TweenAnimation(const TweenAnimation&) = default;
  TweenAnimation& operator=(const TweenAnimation&) = delete;

  // One step: progress grows by 10 / duration whatever time has passed.
  void Tick();
  // Restarts, changes or stops (0) the timer; the movement keeps its progress.
  void SetInterval(std::int32_t interval);
  std::int32_t GetInterval() const { return interval_; }
  std::uint32_t GetTimerId() const { return timerId_; }
  StepCallback GetStepCallback() const { return step_; }
  // Begins a movement; false for an interval of 0 and while one runs.
  bool Start(std::int32_t start, std::int32_t end, std::int32_t type, StepCallback step,
             FinishCallback finish = nullptr, std::int32_t interval = 10, std::int32_t duration = 400);
  double GetValue() const { return value_; }
  // The curve's value; touches no field.
  double Evaluate(std::int32_t type, double progress, std::int32_t start, std::int32_t end) const;

 private:
  std::uint32_t timerId_ = 0;
  std::int32_t interval_ = 0;
  std::uintptr_t timerCallback_ = 0;
  std::int32_t start_ = 0;
  std::int32_t end_ = 0;
  double progress_ = 0;
  std::int32_t type_ = 0;
  std::int32_t duration_ = 0;
  StepCallback step_ = nullptr;
  FinishCallback finish_ = nullptr;
  double value_ = 0;
};
