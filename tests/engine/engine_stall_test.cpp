// An engine that stops taking connections, falls silent in a long job, or
// finds something other than a file where its database belongs: the SDK's
// calls come back, and the engine does no work for askers that have gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/protocol.h"
#include "engine/sdk.h"
#include "engine/utf.h"
#include "tests/engine/comes_back.h"
#include "tests/engine/engine_process.h"
#include "tests/engine/tree.h"

namespace {

using enginetest::EngineProcess;
using enginetest::Eventually;
using enginetest::RawClient;
using enginetest::Returns;

sockaddr_un Address(const std::string& path) {
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  return addr;
}

void Search(const std::string& text) {
  std::u16string wide = engine::Utf8ToUtf16(text);
  Everything_SetSearchW(wide.c_str());
}

class EngineStall : public ::testing::Test {
 protected:
  void SetUp() override {
    socket_ = dir_.path + "/engine.sock";
    setenv("ASSISTANT_ENGINE_SOCKET", socket_.c_str(), 1);
  }
  enginetest::TempDir dir_;
  std::string socket_;
};

// A listener that never takes a connection, its queue filled up: connecting
// blocks unless it has a deadline.
TEST_F(EngineStall, AFullQueueFailsEveryCallInsteadOfHoldingIt) {
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr = Address(socket_);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  std::vector<int> queued;
  for (;;) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
      close(fd);
      break;
    }
    queued.push_back(fd);
    ASSERT_LT(queued.size(), 1000u) << "the queue never filled";
  }
  Search("report");
  const std::pair<const char*, std::function<int()>> calls[] = {
      {"query", [] { return Everything_QueryW(1); }},
      {"rebuild", [] { return Everything_RebuildDB(); }},
      {"save", [] { return Everything_SaveDB(); }},
      {"exit", [] { return Everything_Exit(); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(Returns(call, name), 0) << name;
  for (int fd : queued) close(fd);
  close(listener);
}

// An engine in a long job says it is still at work; the wait for it ends
// when it falls silent, not only at the job's whole allowance.
TEST_F(EngineStall, ASaveOrRebuildEndsWhenTheEngineFallsSilent) {
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr = Address(socket_);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 16), 0);
  struct Case {
    const char* what;
    engine::Op op;
    int alive;   // "at work" messages, a second apart
    bool reply;  // then the answer, or silence
  };
  const Case cases[] = {
      {"a rebuild longer than the silence allowed", engine::kOpRebuild, 12, true},
      {"a rebuild never heard from", engine::kOpRebuild, 0, false},
      {"a rebuild that falls silent", engine::kOpRebuild, 2, false},
      {"a save that falls silent", engine::kOpSave, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> served{-1};
    std::thread engine([&] {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      served = fd;
      std::string request;
      if (fd < 0 || !engine::ReceiveMessage(fd, engine::kMaxRequest, request) ||
          request != std::string(1, static_cast<char>(c.op)))
        return;
      for (int i = 0; i < c.alive; ++i) {
        engine::SendMessage(fd, {});
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
      if (c.reply)
        engine::SendMessage(fd, std::string(1, '\1'));
      else
        engine::WaitReadable(fd, -1);  // until the SDK gives up and hangs up
    });
    auto call = c.op == engine::kOpSave ? Everything_SaveDB : Everything_RebuildDB;
    EXPECT_EQ(Returns(call, c.what), c.reply ? 1 : 0);
    if (served >= 0) shutdown(served, SHUT_RDWR);  // the SDK finds it broken and connects anew
    engine.join();
    if (served >= 0) close(served);
  }
  close(listener);
}

class EngineFiles : public EngineStall {
 protected:
  void SetUp() override {
    EngineStall::SetUp();
    root_ = dir_.path + "/root";
    enginetest::MakeDir(root_);
    enginetest::WriteFile(root_ + "/report.txt", 3);
    db_ = dir_.path + "/Everything.db";
  }
  std::string root_, db_;
};

// Requests left by askers that gave up while the engine did not run are
// not carried out once it runs again.
TEST_F(EngineFiles, WorkOfAskersThatLeftIsNotDone) {
  EngineProcess engine(root_, socket_, db_, "poll");
  ASSERT_TRUE(Eventually([&] { return RawClient(socket_).Yes(engine::kOpLoaded); }));
  engine.Signal(SIGSTOP);
  for (engine::Op op : {engine::kOpSave, engine::kOpSave, engine::kOpExit}) {
    int fd = enginetest::Connect(socket_);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(engine::SendMessage(fd, std::string(1, static_cast<char>(op))));
    close(fd);  // gave up waiting
  }
  engine.Signal(SIGCONT);
  RawClient live(socket_);
  EXPECT_EQ(live.Query("report"), 1);
  EXPECT_TRUE(live.Yes(engine::kOpRebuild));
  EXPECT_TRUE(engine.Alive()) << "the exit asked by one that left was carried out";
  EXPECT_NE(access(db_.c_str(), F_OK), 0) << "the saves asked by those that left were carried out";
}

// A pipe where the database belongs is no database: the engine walks, and
// searches find what is there.
TEST_F(EngineFiles, APipeInTheDatabasesPlaceIsNoDatabase) {
  ASSERT_EQ(mkfifo(db_.c_str(), 0600), 0);
  EngineProcess engine(root_, socket_, db_, "poll");
  ASSERT_TRUE(Eventually([&] { return access(socket_.c_str(), F_OK) == 0; }));
  Search("report");
  EXPECT_EQ(Returns([] { return Everything_QueryW(1); }, "the query"), 1);
  EXPECT_EQ(Everything_GetNumResults(), 1u);
  struct stat st;
  EXPECT_TRUE(Eventually([&] { return stat(db_.c_str(), &st) == 0 && S_ISREG(st.st_mode); }))
      << "the pipe is replaced by a database";
}

}  // namespace
