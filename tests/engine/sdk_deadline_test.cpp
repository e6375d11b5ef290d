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
#include <cstring>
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
// the number of its connection (from 1) and gives the reply, nothing to keep
// the peer waiting until the connection is released, or kHangUp to end the
// connection at once (as an engine that died).
class FakeEngine {
 public:
  using Answer = std::function<std::optional<std::string>(int connection, const std::string& request)>;
  static inline const std::string kHangUp = "(hang up)";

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
  int Connections() const { return connections_; }

 private:
  void Accept() {
    for (int number = 1;; ++number) {
      struct pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 || fds[1].revents) return;
      int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      ++connections_;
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
      if (*reply == kHangUp || !engine::SendMessage(fd, *reply)) break;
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
  std::atomic<int> connections_{0};
};

std::string Count(uint32_t n) {
  std::string out;
  engine::PutU32(out, n);
  return out;
}

// The first row a rows request asks for.
uint32_t FirstRow(const std::string& request) {
  uint32_t first = 0;
  if (request.size() >= 5) std::memcpy(&first, request.data() + 1, 4);
  return first;
}

// The rows a rows request asks for, as the engine sends them: result i is
// the file /data/f<i>.txt of i bytes.
std::string Rows(const std::string& request) {
  uint32_t count = 0;
  if (request.size() >= 9) std::memcpy(&count, request.data() + 5, 4);
  std::string out;
  for (uint32_t i = FirstRow(request); i < FirstRow(request) + count; ++i) {
    const std::string folder = "/data", name = "f" + std::to_string(i) + ".txt";
    engine::PutU64(out, i);
    out += '\0';
    engine::PutU32(out, static_cast<uint32_t>(folder.size()));
    out += folder;
    engine::PutU32(out, static_cast<uint32_t>(name.size()));
    out += name;
  }
  return out;
}

std::u16string FullPath(uint32_t index) {
  char16_t buffer[64] = {};
  Everything_GetResultFullPathNameW(index, buffer, 64);
  return buffer;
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

// The results live on the connection they were asked on: once a fetch of
// their rows fails there (the engine died, stopped answering or sent
// something else), every later call on them comes back with nothing at
// once, whoever makes it, without connecting or asking again; the rows
// fetched before stay, and the next query has results of its own.
TEST_F(SdkDeadline, AFailedFetchEndsTheResultsForEveryLaterCall) {
  const struct {
    const char* what;
    std::optional<std::string> answer;  // to a rows request past the first page
  } cases[] = {
      {"the engine ends the connection", FakeEngine::kHangUp},
      {"the engine sends something other than rows", std::string(1, '\1')},
      {"the engine stops answering", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeEngine fake(socket_, [&](int connection, const std::string& request) -> std::optional<std::string> {
      if (request[0] == engine::kOpQuery) return Count(200);
      if (connection == 1 && FirstRow(request) != 0) return c.answer;
      return Rows(request);
    });
    Query("f");
    ASSERT_EQ(Returns([] { return Everything_QueryW(1); }, "the query"), 1);
    EXPECT_EQ(Returns([] { return FullPath(5); }, "the first page"), u"/data/f5.txt");
    // The failing fetch, and another caller that comes meanwhile.
    auto other = Begin([] { return Everything_GetResultPathW(150) == nullptr; });
    EXPECT_EQ(Returns([] { return Everything_GetResultPathW(100); }, "the failing fetch"), nullptr);
    EXPECT_TRUE(Within(other, "the other caller"));
    const std::pair<const char*, std::function<bool()>> later[] = {
        {"full path", [] { return FullPath(70).empty(); }},
        {"size", [] {
           int64_t size = -1;
           return Everything_GetResultSize(130, &size) == 0;
         }},
        {"folder", [] { return Everything_GetResultPathW(64) == nullptr; }},
        {"extension", [] { return Everything_GetResultExtensionW(199) == nullptr; }},
    };
    for (const auto& [name, call] : later) EXPECT_TRUE(Returns(call, name)) << name;
    EXPECT_EQ(FullPath(5), u"/data/f5.txt") << "the rows fetched before stay";
    EXPECT_EQ(fake.Connections(), 1) << "no call connected again";
    EXPECT_EQ(fake.Requests(), 3) << "the query, its first page and the failed fetch; nothing asked again";

    ASSERT_EQ(Returns([] { return Everything_QueryW(1); }, "the next query"), 1);
    EXPECT_EQ(Returns([] { return FullPath(100); }, "a row of the next query"), u"/data/f100.txt");
  }
}

}  // namespace
