// The SDK against an engine that stops answering (stopped, swapped out or
// hung): every call comes back, a late reply is a failed call, and asking the
// engine to exit never waits behind another thread's call.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/protocol.h"
#include "engine/sdk.h"
#include "engine/utf.h"
#include "tests/engine/comes_back.h"
#include "tests/engine/tree.h"
#include "tests/support/wait.h"

namespace {

using enginetest::Begin;
using enginetest::Returns;
using enginetest::Within;

// An engine on a socket of the test's own: `answer` gets each request with
// the number of its connection (from 1) and gives the reply, or nothing to
// keep the peer waiting until the connection is released.
class FakeEngine {
 public:
  using Answer = std::function<std::optional<std::string>(int connection, const std::string& request)>;

  FakeEngine(const std::string& path, Answer answer) : answer_(std::move(answer)) {
    listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    unlink(path.c_str());
    EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(listen(listen_, 16), 0);
    EXPECT_EQ(pipe2(stop_, O_CLOEXEC), 0);
    threads_.emplace_back([this] { Accept(); });
  }
  ~FakeEngine() {
    (void)!write(stop_[1], "x", 1);
    Release();
    for (auto& t : threads_) t.join();
    close(listen_);
    close(stop_[0]);
    close(stop_[1]);
  }

  // Ends every connection kept waiting.
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : open_) shutdown(fd, SHUT_RDWR);
  }
  int Requests() const { return requests_; }

 private:
  void Accept() {
    for (int number = 1;; ++number) {
      struct pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 || fds[1].revents) return;
      int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      open_.push_back(fd);
      threads_.emplace_back([this, fd, number] { Serve(fd, number); });
    }
  }
  void Serve(int fd, int number) {
    std::string request;
    while (engine::ReceiveMessage(fd, engine::kMaxRequest, request)) {
      ++requests_;
      std::optional<std::string> reply = answer_(number, request);
      if (!reply) {
        char byte;
        while (recv(fd, &byte, 1, 0) > 0) {
        }
        break;
      }
      if (!engine::SendMessage(fd, *reply)) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase(open_, fd);
    close(fd);
  }

  Answer answer_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::atomic<int> requests_{0};
};

std::string Count(uint32_t n) {
  std::string out;
  engine::PutU32(out, n);
  return out;
}

class SdkDeadline : public ::testing::Test {
 protected:
  void SetUp() override {
    socket_ = dir_.path + "/engine.sock";
    setenv("ASSISTANT_ENGINE_SOCKET", socket_.c_str(), 1);
  }
  void Query(const std::string& text) {
    std::u16string wide = engine::Utf8ToUtf16(text);
    Everything_SetSearchW(wide.c_str());
  }
  enginetest::TempDir dir_;
  std::string socket_;
};

TEST_F(SdkDeadline, AnEngineThatStopsAnsweringFailsTheQueryAndTheNextOneWorks) {
  FakeEngine fake(socket_, [](int connection, const std::string& request) -> std::optional<std::string> {
    if (connection == 1) return std::nullopt;  // stopped
    if (request[0] == engine::kOpQuery) return Count(3);
    return std::string(1, '\0');
  });
  Query("report");
  EXPECT_EQ(Returns([] { return Everything_QueryW(1); }, "the query"), 0);
  EXPECT_EQ(Everything_GetNumResults(), 0u);
  EXPECT_EQ(Everything_GetResultPathW(0), nullptr);
  // The late answer never stands for a later query: that one asks anew.
  EXPECT_EQ(Returns([] { return Everything_QueryW(1); }, "the next query"), 1);
  EXPECT_EQ(Everything_GetNumResults(), 3u);
}

TEST_F(SdkDeadline, EveryCallComesBackFromAStoppedEngine) {
  FakeEngine fake(socket_, [](int, const std::string&) -> std::optional<std::string> { return std::nullopt; });
  const std::pair<const char*, std::function<int()>> calls[] = {
      {"query", [] { return Everything_QueryW(1); }},
      {"loaded", [] { return Everything_IsDBLoaded(); }},
      {"exit", [] { return Everything_Exit(); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(Returns(call, name), 0) << name;
  EXPECT_EQ(fake.Requests(), 3);
}

TEST_F(SdkDeadline, ExitDoesNotWaitForAnotherThreadsCall) {
  std::atomic<bool> queryAsked{false};
  FakeEngine fake(socket_, [&](int, const std::string& request) -> std::optional<std::string> {
    if (request[0] == engine::kOpExit) return std::string(1, '\1');
    queryAsked = true;
    return std::nullopt;  // the query is kept waiting until released
  });
  Query("report");
  auto query = Begin([] { return Everything_QueryW(1); });
  ASSERT_TRUE(test::WaitUntil([&] { return queryAsked.load(); }, 60000));
  EXPECT_EQ(Returns([] { return Everything_Exit(); }, "exit"), 1);
  EXPECT_EQ(query.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the query was still waiting for its answer";
  fake.Release();
  EXPECT_EQ(Within(query, "the released query"), 0);
}

}  // namespace
