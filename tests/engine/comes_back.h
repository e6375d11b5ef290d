#pragma once
// Calls that must come back: each runs on a thread of its own and the test
// waits for its result two minutes at most (the SDK's own deadlines are
// seconds). One that overstays fails at once and ends the test program: its
// thread cannot be stopped and may hold the SDK's state, so anything after
// it would hang until the runner's time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace enginetest {

// Begins the call; its result comes through Within.
template <typename Fn>
auto Begin(Fn fn) {
  auto promise = std::make_shared<std::promise<decltype(fn())>>();
  auto result = promise->get_future();
  std::thread([fn, promise] { promise->set_value(fn()); }).detach();
  return result;
}

// The result of a call begun, named `call` when it never comes.
template <typename R>
R Within(std::future<R>& result, const char* call) {
  if (result.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
    ADD_FAILURE() << call << " never came back";
    std::fflush(stdout);
    std::_Exit(1);
  }
  return result.get();
}

// The call's result, which must come back.
template <typename Fn>
auto Returns(Fn fn, const char* call) {
  auto result = Begin(fn);
  return Within(result, call);
}

}  // namespace enginetest
