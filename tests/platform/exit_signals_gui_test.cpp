// TERM, HUP and INT end the program wherever its main thread is: in its
// message loop (through the exit callbacks), held up before the loop ever
// runs, or stuck in its own exit (a second signal). Whichever way, what must
// not outlive the program is cleaned up and the code is 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <string>
#include <thread>

#include "platform/runtime/app.h"
#include "platform/runtime/exit_signals.h"
#include "tests/support/temp_dir.h"

namespace {

enum class MainThread { kInLoop, kHeldUp, kStuckInExit };

std::string markers;  // the child's folder for what it did

void Mark(const char* name) { test::Put(markers + "/" + name, "x"); }

[[noreturn]] void Child(MainThread where, int ready) {
  int argc = 1;
  char name[] = "exit-signals";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  rt::AddExitCallback([] { Mark("exit-callbacks"); });
  if (where == MainThread::kStuckInExit)
    rt::AddExitCallback([] {
      Mark("stuck");
      for (;;) pause();
    });
  rt::AddUrgentExitCallback([] { Mark("urgent"); });
  rt::RouteExitSignals();
  (void)!write(ready, "x", 1);
  if (where == MainThread::kHeldUp)
    for (;;) pause();
  app.exec();
  _exit(3);
}

bool Exists(const std::string& name) { return access((markers + "/" + name).c_str(), F_OK) == 0; }

// The child's exit code once it has ended within two minutes; -1 otherwise.
int WaitFor(pid_t pid) {
  for (int i = 0; i < 1200; ++i) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(ExitSignals, EndWhereverTheMainThreadIs) {
  struct Case {
    const char* name;
    MainThread where;
    int signo;
    bool callbacks, urgent;  // which cleanup ran
  };
  const Case cases[] = {
      {"in its loop", MainThread::kInLoop, SIGTERM, true, false},
      {"held up before the loop", MainThread::kHeldUp, SIGTERM, false, true},
      {"stuck in its exit, a second INT", MainThread::kStuckInExit, SIGINT, true, true},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    markers = dir.Path();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) Child(c.where, ready[1]);
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << c.name;
    close(ready[0]);
    ASSERT_EQ(kill(pid, c.signo), 0);
    if (c.where == MainThread::kStuckInExit) {
      for (int i = 0; i < 600 && !Exists("stuck"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_TRUE(Exists("stuck")) << c.name << ": the first signal began the exit";
      ASSERT_EQ(kill(pid, c.signo), 0);
    }
    EXPECT_EQ(WaitFor(pid), 0) << c.name;
    EXPECT_EQ(Exists("exit-callbacks"), c.callbacks) << c.name;
    EXPECT_EQ(Exists("urgent"), c.urgent) << c.name;
  }
}

}  // namespace
