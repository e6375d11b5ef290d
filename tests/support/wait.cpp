#include "tests/support/wait.h"

#include <chrono>
#include <thread>

namespace test {

bool WaitUntil(const std::function<bool()>& done, int ms, int restMs) {
  return WaitUntil(done, ms, restMs, [](int rest) { std::this_thread::sleep_for(std::chrono::milliseconds(rest)); });
}

bool WaitUntil(const std::function<bool()>& done, int ms, int restMs, const std::function<void(int)>& rest) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    rest(restMs);
  }
}

}  // namespace test
