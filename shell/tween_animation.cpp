#include "shell/tween_animation.h"

#include "platform/system/thread_timer.h"
#include "shell/easing.h"
#include "shell/method_thunk.h"

namespace {

constexpr double kTolerance = 0.0000001;

// The timer callback's operation: a call on the object the callback holds.
void TickEntry(TweenAnimation** self) { (*self)->Tick(); }

}  // namespace

TweenAnimation::TweenAnimation()
    : timerCallback_(BuildMethodThunk(this, reinterpret_cast<MethodEntry>(&TickEntry))) {}

TweenAnimation::~TweenAnimation() {
  if (timerId_ != 0) sys::KillThreadTimer(timerId_);
}

void TweenAnimation::Tick() {
  progress_ = progress_ + 10.0 / duration_;
  if (progress_ - 1 >= -kTolerance) {
    // Stopped first, so that the callbacks may start the next movement.
    SetInterval(0);
    value_ = end_;
    step_(value_, progress_ * 100);
    if (finish_) finish_();
    return;
  }
  value_ = Ease(progress_, start_, end_, type_);
  step_(value_, progress_ * 100);
}

void TweenAnimation::SetInterval(std::int32_t interval) {
  if (interval == interval_) return;
  if (timerId_ != 0) {
    sys::KillThreadTimer(timerId_);
    timerId_ = 0;
  }
  if (timerCallback_ == 0) return;
  if (interval != 0) {
    timerId_ = sys::SetThreadTimer(static_cast<std::uint32_t>(interval),
                                   reinterpret_cast<sys::TimerProc>(timerCallback_));
  }
  interval_ = interval;
}

bool TweenAnimation::Start(std::int32_t start, std::int32_t end, std::int32_t type, StepCallback step,
                           FinishCallback finish, std::int32_t interval, std::int32_t duration) {
  if (interval == 0) return false;
  if (GetInterval() != 0) return false;
  progress_ = 0;
  value_ = 0;
  start_ = start;
  end_ = end;
  step_ = step;
  finish_ = finish;
  type_ = type;
  duration_ = duration;
  SetInterval(interval);
  return true;
}

double TweenAnimation::Evaluate(std::int32_t type, double progress, std::int32_t start,
                                std::int32_t end) const {
  return Ease(progress, start, end, type);
}
