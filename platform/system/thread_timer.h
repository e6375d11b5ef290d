// Timers without a window, as Win32's SetTimer and KillTimer give them: a
// timer belongs to the thread that set it, and that thread's event loop (for
// the main thread, the program's message loop) delivers its ticks.
#pragma once
#include <cstdint>

namespace sys {

// The message a timer procedure is called with.
constexpr std::uint32_t kWmTimer = 0x0113;

// A timer procedure, called as the system calls one: no window, kWmTimer, the
// timer's id and the tick count in milliseconds.
using TimerProc = void (*)(void* window, std::uint32_t message, std::uintptr_t id, std::uint32_t time);

// Starts a periodic timer on the calling thread and returns its id (never 0).
// Intervals are clamped to 10 ms .. 0x7FFFFFFF ms as the system does. Returns 0
// when the thread has no event loop to deliver ticks.
std::uint32_t SetThreadTimer(std::uint32_t interval, TimerProc proc);

// Stops a timer that the calling thread set; false when it has none of that
// id. A procedure may stop its own timer.
bool KillThreadTimer(std::uint32_t id);

}  // namespace sys
