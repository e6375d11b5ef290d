// Waiting for a state with a deadline measured on the clock.
#pragma once
#include <functional>

namespace test {

// Asks `done` until it says yes or `ms` milliseconds have passed on the
// clock, however long each asking takes, resting `restMs` between asks;
// whether it said yes. It gives up only once the deadline has passed.
bool WaitUntil(const std::function<bool()>& done, int ms, int restMs = 100);
// The same, resting with `rest` (rt::WaitProcessing, say, where the windows
// must go on answering while it waits).
bool WaitUntil(const std::function<bool()>& done, int ms, int restMs, const std::function<void(int)>& rest);

}  // namespace test
