// Test runs started at the same moment on one machine, as two CI runs are:
// each scripts/display comes up with an X server, a session bus, a window
// manager and a tray host of its own, and one that loses the race for a
// display number takes another.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

extern char** environ;

namespace {

// Far from the numbers scripts/test and the tray test start from.
constexpr int kFrom = 200;
constexpr int kRuns = 4;

struct Started {
  int status = -1;
  std::string out, err;
  int number = -1;         // the display it printed
  std::vector<pid_t> pids;  // Xvfb, the bus, the window manager, the tray host
};

// The value of NAME=... in the line scripts/display prints, quotes left out.
std::string Value(const std::string& line, const std::string& name) {
  const auto at = line.find(name + "=");
  if (at == std::string::npos) return {};
  std::string value = line.substr(at + name.size() + 1);
  if (!value.empty() && value[0] == '\'') return value.substr(1, value.find('\'', 1) - 1);
  return value.substr(0, value.find(' '));
}

// Starts kRuns copies of scripts/display from one number, held back until
// all have started and then let go together; what each printed.
std::vector<Started> StartAtOnce(const test::TempDir& dir) {
  const std::string script = std::string(std::getenv("ASSISTANT_SOURCE_DIR")) + "/scripts/display";
  int gate[2];
  if (pipe(gate) != 0) return {};
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    const std::string line = "read -r _; exec '" + script + "' " + std::to_string(kFrom) + " </dev/null >'" +
                             dir.File("out" + std::to_string(i)) + "' 2>'" + dir.File("err" + std::to_string(i)) +
                             "'";
    char sh[] = "/bin/sh", c[] = "-c";
    char* argv[] = {sh, c, const_cast<char*>(line.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, gate[0], 0);
    posix_spawn_file_actions_addclose(&actions, gate[1]);
    pid_t pid = 0;
    if (posix_spawn(&pid, sh, &actions, nullptr, argv, environ) == 0) children.push_back(pid);
    posix_spawn_file_actions_destroy(&actions);
  }
  close(gate[0]);
  close(gate[1]);  // every run reads the end of its input at once
  std::vector<Started> runs(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    waitpid(children[i], &status, 0);
    Started& run = runs[i];
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = test::Get(dir.File("out" + std::to_string(i)));
    run.err = test::Get(dir.File("err" + std::to_string(i)));
    const std::string display = Value(run.out, "DISPLAY");
    if (display.size() > 1) run.number = std::atoi(display.c_str() + 1);
    std::istringstream pids(Value(run.out, "ASSISTANT_DISPLAY_PIDS"));
    for (pid_t pid; pids >> pid;) run.pids.push_back(pid);
  }
  return runs;
}

// Ends what a run started, and waits until it has gone.
void Stop(const Started& run) {
  for (pid_t pid : run.pids) kill(pid, SIGTERM);
  EXPECT_TRUE(test::WaitUntil([&] {
    for (pid_t pid : run.pids)
      if (!test::Gone(pid)) return false;
    return true;
  }, 30000)) << "display :" << run.number;
}

TEST(DisplaysStartedAtOnce, EachRunHasItsOwnServerAndTheLosersTakeOtherNumbers) {
  ASSERT_NE(std::getenv("ASSISTANT_SOURCE_DIR"), nullptr) << "ASSISTANT_SOURCE_DIR names the scripts";
  // Started together, the runs nearly always meet on one number; a round in
  // which none did is tried again.
  bool met = false;
  for (int round = 0; round < 5 && !met && !testing::Test::HasFailure(); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    test::TempDir dir;
    const std::vector<Started> runs = StartAtOnce(dir);
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(kRuns));
    std::set<int> numbers;
    for (const Started& run : runs) {
      SCOPED_TRACE(run.out + "\n" + run.err);
      met = met || run.err.find(" at the same moment") != std::string::npos;
      EXPECT_EQ(run.status, 0) << "the run reported a failure";
      if (run.pids.size() != 4u) {
        ADD_FAILURE() << "the run printed no processes of its own";
        continue;
      }
      numbers.insert(run.number);
      for (pid_t pid : run.pids) EXPECT_FALSE(test::Gone(pid)) << "process " << pid << " of the run has ended";
      // The server that holds the display, and answers there, is the run's own.
      const std::string lock = test::Get("/tmp/.X" + std::to_string(run.number) + "-lock");
      EXPECT_EQ(std::atoi(lock.c_str()), run.pids[0]) << "the lock of :" << run.number;
      EXPECT_EQ(e2e::Run("xdpyinfo -display :" + std::to_string(run.number) + " >/dev/null 2>&1 && echo answers"),
                "answers");
    }
    EXPECT_EQ(numbers.size(), runs.size()) << "each run has a display number of its own";
    for (const Started& run : runs) Stop(run);
  }
  EXPECT_TRUE(met) << "in no round did two runs meet on one number";
}

}  // namespace
