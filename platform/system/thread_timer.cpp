#include "platform/system/thread_timer.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>

namespace sys {
namespace {

constexpr std::uint32_t kMinimumInterval = 10;
constexpr std::uint32_t kMaximumInterval = 0x7FFFFFFF;

// One per thread that sets timers: QObject timers are delivered by the event
// loop of the object's thread, and killTimer is safe inside timerEvent.
class TimerHost : public QObject {
 public:
  std::uint32_t Start(std::uint32_t interval, TimerProc proc) {
    interval = std::clamp(interval, kMinimumInterval, kMaximumInterval);
    int id = startTimer(std::chrono::milliseconds(interval));
    if (id <= 0) return 0;
    procs_[id] = proc;
    return static_cast<std::uint32_t>(id);
  }

  bool Stop(std::uint32_t id) {
    auto it = procs_.find(static_cast<int>(id));
    if (it == procs_.end()) return false;
    procs_.erase(it);
    killTimer(static_cast<int>(id));
    return true;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    auto it = procs_.find(event->timerId());
    if (it == procs_.end()) return;
    // The procedure may stop this timer or set others: keep no iterator.
    TimerProc proc = it->second;
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    proc(nullptr, kWmTimer, static_cast<std::uintptr_t>(event->timerId()),
         static_cast<std::uint32_t>(now.count()));
  }

 private:
  std::unordered_map<int, TimerProc> procs_;
};

thread_local std::unique_ptr<TimerHost> host;

}  // namespace

std::uint32_t SetThreadTimer(std::uint32_t interval, TimerProc proc) {
  if (!QAbstractEventDispatcher::instance()) return 0;
  if (!host) host = std::make_unique<TimerHost>();
  return host->Start(interval, proc);
}

bool KillThreadTimer(std::uint32_t id) {
  return host && host->Stop(id);
}

}  // namespace sys
