// A Qt event loop for tests of code whose timers tick from the loop of their
// thread. The header names no Qt type, so GBK-compiled tests can include it.
#pragma once
#include <functional>

namespace test_support {

// Creates the process's core application once; it lives until the end.
void EnsureApplication();

// Runs the calling thread's event loop until QuitEventLoop is called on this
// thread, or at most `limitMs` so that a test fails instead of hanging.
void RunEventLoop(int limitMs = 10000);
// Ends the innermost RunEventLoop of the calling thread.
void QuitEventLoop();

// Runs `fn` on a new thread that can run an event loop, and waits for it.
void RunOnThreadWithEventLoop(const std::function<void()>& fn);

}  // namespace test_support
