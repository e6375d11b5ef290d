#include "platform/system/thread_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

namespace {

class ThreadTimer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "thread_timer_test";
    static char* argv[] = {name, nullptr};
    app_ = new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  // Runs the calling thread's loop until `loop` is quit, at most 10 s so that
  // a timer that never fires fails the test instead of hanging it.
  static void Run(QEventLoop& loop) {
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  static inline QCoreApplication* app_ = nullptr;
};

struct Call {
  void* window;
  std::uint32_t message;
  std::uintptr_t id;
  std::thread::id thread;
};
std::vector<Call> calls;
QEventLoop* loop = nullptr;

// Stops its own timer at the third tick.
void StopsAtThird(void* window, std::uint32_t message, std::uintptr_t id, std::uint32_t) {
  calls.push_back({window, message, id, std::this_thread::get_id()});
  if (calls.size() == 3) {
    EXPECT_TRUE(sys::KillThreadTimer(static_cast<std::uint32_t>(id)));
    loop->quit();
  }
}

TEST_F(ThreadTimer, TicksComeFromTheLoopOfTheSettingThreadUntilKilled) {
  calls.clear();
  QEventLoop events;
  loop = &events;
  std::uint32_t id = sys::SetThreadTimer(10, StopsAtThird);
  ASSERT_NE(id, 0u);
  Run(events);

  ASSERT_EQ(calls.size(), 3u);
  for (const Call& c : calls) {
    EXPECT_EQ(c.window, nullptr);
    EXPECT_EQ(c.message, sys::kWmTimer);
    EXPECT_EQ(c.id, id);
    EXPECT_EQ(c.thread, std::this_thread::get_id());
  }
  // Killed: further loop runs bring no tick.
  QEventLoop later;
  QTimer::singleShot(50, &later, &QEventLoop::quit);
  later.exec();
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_FALSE(sys::KillThreadTimer(id));
}

void Ignore(void*, std::uint32_t, std::uintptr_t, std::uint32_t) {}

TEST_F(ThreadTimer, OnlyTheSettingThreadKillsATimer) {
  std::uint32_t id = sys::SetThreadTimer(1000, Ignore);
  ASSERT_NE(id, 0u);
  std::uint32_t other = sys::SetThreadTimer(0, Ignore);  // counts as 10 ms
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, id);

  bool killedElsewhere = true;
  std::thread([&] { killedElsewhere = sys::KillThreadTimer(id); }).join();
  EXPECT_FALSE(killedElsewhere);
  EXPECT_FALSE(sys::KillThreadTimer(0));
  EXPECT_TRUE(sys::KillThreadTimer(id));
  EXPECT_TRUE(sys::KillThreadTimer(other));
}

TEST_F(ThreadTimer, NoTimerOnAThreadWithoutEventLoop) {
  std::uint32_t id = 1;
  std::thread([&] { id = sys::SetThreadTimer(10, Ignore); }).join();
  EXPECT_EQ(id, 0u);
}

TEST_F(ThreadTimer, AWorkerThreadsLoopDeliversItsTimers) {
  calls.clear();
  std::thread::id worker;
  std::uint32_t id = 0;
  QThread* thread = QThread::create([&] {
    worker = std::this_thread::get_id();
    QEventLoop events;
    loop = &events;
    id = sys::SetThreadTimer(10, StopsAtThird);
    if (id != 0) Run(events);
  });
  thread->start();
  thread->wait();
  delete thread;

  ASSERT_NE(id, 0u);
  ASSERT_EQ(calls.size(), 3u);
  for (const Call& c : calls) EXPECT_EQ(c.thread, worker);
}

}  // namespace
