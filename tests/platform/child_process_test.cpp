// Processes the program starts for itself: what they are given, that they
// end with the program whichever way it ends, and that ending one never
// reaches another process that took its id over.
#include "platform/system/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

namespace {

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string Line(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return line;
  return {};
}

TEST(ChildProcess, StartsWhatItIsGivenAndNothingElse) {
  test::TempDir dir;
  test::Put(dir.File("plain"), "not a program");
  struct Case {
    const char* name;
    std::string program;
    std::string directory;
    bool starts;
  };
  const Case cases[] = {
      {"missing program", dir.File("missing"), "", false},
      {"not executable", dir.File("plain"), "", false},
      {"a folder", dir.Path(), "", false},
      {"missing working folder", "/bin/true", dir.File("missing"), false},
      {"empty name", "", "", false},
      {"a program", "/bin/true", dir.Path(), true},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::StartProcess(c.program, {}, c.directory) != 0, c.starts) << c.name;

  // Arguments reach the program as they are: no shell reads them.
  const std::string hostile = "a b; touch pwned $(touch pwned2) `touch pwned3` \"'";
  int pid = sys::StartProcess("/bin/sh", {"-c", "pwd > out; printf '%s' \"$1\" >> out", "sh", hostile}, dir.Path());
  ASSERT_NE(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return !sys::ChildRunning(pid); }));
  EXPECT_EQ(test::Get(dir.File("out")), dir.Path() + "\n" + hostile);
  for (const char* name : {"pwned", "pwned2", "pwned3"}) EXPECT_NE(access(dir.File(name).c_str(), F_OK), 0) << name;
}

TEST(ChildProcess, ChildGetsNoBlockedSignalsAndNoHandlers) {
  test::TempDir dir;
  struct sigaction handler {};
  handler.sa_handler = [](int) {};
  struct sigaction old {};
  sigaction(SIGTERM, &handler, &old);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  int pid = sys::StartProcess("/bin/sleep", {"600"});
  pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
  sigaction(SIGTERM, &old, nullptr);
  ASSERT_NE(pid, 0);
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  EXPECT_TRUE(WaitUntil([&] { return Line(status, "Name:").find("sleep") != std::string::npos; }));
  EXPECT_EQ(Line(status, "SigBlk:"), "SigBlk:\t0000000000000000");
  EXPECT_EQ(Line(status, "SigCgt:"), "SigCgt:\t0000000000000000");
  kill(pid, SIGTERM);  // its default action ends it
  EXPECT_TRUE(WaitUntil([&] { return !sys::ChildRunning(pid); }));
}

TEST(ChildProcess, TerminateEndsARunningChildOnce) {
  int pid = sys::StartProcess("/bin/sleep", {"600"});
  ASSERT_NE(pid, 0);
  EXPECT_TRUE(sys::ChildRunning(pid));
  EXPECT_TRUE(sys::TerminateProcess(pid));
  EXPECT_TRUE(WaitUntil([&] { return !sys::ChildRunning(pid); }));
  EXPECT_FALSE(sys::TerminateProcess(pid));
  EXPECT_FALSE(sys::TerminateProcess(0));
  EXPECT_FALSE(sys::TerminateProcess(-1));
}

// A program (a forked copy of this test) that starts a child from a worker
// thread that then ends, reports the child's id and waits to be killed.
pid_t StartOwner(pid_t* child) {
  int report[2];
  if (pipe(report) != 0) return -1;
  pid_t owner = fork();
  if (owner == 0) {
    close(report[0]);
    int pid = 0;
    std::thread([&] { pid = sys::StartProcess("/bin/sleep", {"600"}); }).join();
    (void)!write(report[1], &pid, sizeof pid);
    for (;;) pause();
  }
  close(report[1]);
  *child = 0;
  (void)!read(report[0], child, sizeof *child);
  close(report[0]);
  return owner;
}

TEST(ChildProcess, EndsWithItsOwnerEvenKilledOutright) {
  // Orphans come back to this process, so they can be reaped here.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  for (int signo : {SIGKILL, SIGTERM}) {
    pid_t child = 0;
    pid_t owner = StartOwner(&child);
    ASSERT_GT(owner, 0);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(test::Gone(child)) << "the thread that started it has ended, the program has not";
    kill(owner, signo);
    waitpid(owner, nullptr, 0);
    EXPECT_TRUE(WaitUntil([&] { return test::Gone(child); })) << signo;
    test::Reap(child);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(ChildProcess, AnEndedChildsIdIsNeverSignalled) {
  // An engine that ends at once, as when another engine holds the socket.
  int pid = sys::StartProcess("/bin/sh", {"-c", "exit 1"});
  ASSERT_NE(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return !sys::ChildRunning(pid); }));
  ASSERT_TRUE(WaitUntil([&] { return test::Gone(pid) && kill(pid, 0) != 0; })) << "reaped";

  // An unrelated process takes the id over.
  pid_t unrelated = test::StartWithId(pid);
  EXPECT_FALSE(sys::TerminateProcess(pid));
  if (unrelated == 0) GTEST_SKIP() << "the id could not be handed to another process here";
  EXPECT_EQ(waitpid(unrelated, nullptr, WNOHANG), 0) << "the unrelated process still runs";
  test::Reap(unrelated);
}

}  // namespace
