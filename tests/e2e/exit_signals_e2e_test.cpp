// Signals that come while the program is still starting or already ending:
// an impatient second Ctrl+C, a TERM in the middle of start-up. Whichever
// way the program ends, neither its engine nor the engine's configuration
// outlives it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

namespace {

// The greeting asks a closed port on this machine, never the outside service.
const char kAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=tester\r\n";

class ExitSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::HaveDisplay()) << "these tests drive the program on a display (scripts/display)";
    program.Write("lvconfig.ini", kAccount);
  }
  bool EngineConfigured() const { return access(program.File("Everything.ini").c_str(), F_OK) == 0; }
  std::vector<pid_t> Engines(int pid) const {
    std::vector<pid_t> engines;
    for (pid_t child : test::Descendants(pid))
      if (test::CommandName(child) == "main.dll") engines.push_back(child);
    return engines;
  }
  void ExpectNothingLeft(int pid, const std::vector<pid_t>& engines) {
    EXPECT_EQ(program.Wait(pid, 60000), 0);
    EXPECT_FALSE(EngineConfigured()) << "the engine's configuration is gone";
    for (pid_t engine : engines)
      EXPECT_TRUE(e2e::WaitUntil([&] { return test::Gone(engine); }, 30000)) << "engine " << engine << " ended";
  }
  e2e::Program program;
};

// Whether `signo` waits to be taken by the process (its shared pending set).
bool Pending(int pid, int signo) {
  const std::string status = test::Get("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("ShdPnd:");
  if (at == std::string::npos) return false;
  return (std::stoull(status.substr(at + 7, 17), nullptr, 16) >> (signo - 1)) & 1;
}

// Ctrl+C, and again while the first is still on its way out, with an engine
// that makes the way out slow: one that died or one that stopped answering.
TEST_F(ExitSignals, TwoInterruptsInQuickSuccession) {
  for (int hurt : {SIGKILL, SIGSTOP}) {
    SCOPED_TRACE(strsignal(hurt));
    const int pid = program.Start();
    ASSERT_NE(program.WaitWindow("澄翎助手"), 0u);
    std::vector<pid_t> engines;
    ASSERT_TRUE(e2e::WaitUntil([&] { return !(engines = Engines(pid)).empty() && EngineConfigured(); }, 30000));
    ASSERT_EQ(kill(engines[0], hurt), 0);
    if (hurt == SIGKILL) {
      ASSERT_TRUE(e2e::WaitUntil([&] { return test::Gone(engines[0]); }, 30000));
    }
    ASSERT_EQ(kill(pid, SIGINT), 0);
    // The second comes once the first has been taken (not merged with it).
    ASSERT_TRUE(e2e::WaitUntil([&] { return !Pending(pid, SIGINT); }, 30000));
    kill(pid, SIGINT);
    ExpectNothingLeft(pid, engines);
  }
}

TEST_F(ExitSignals, TermWhileStarting) {
  const int pid = program.Start();
  // The engine's configuration is written while the main window is set up,
  // before the program has settled into its loop.
  ASSERT_TRUE(e2e::WaitUntil([&] { return EngineConfigured(); }, 30000));
  const std::vector<pid_t> engines = Engines(pid);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ExpectNothingLeft(pid, engines);
  // An engine started just as the signal came ends with the program too.
  EXPECT_TRUE(e2e::WaitUntil(
      [&] { return e2e::Run("pgrep -f -x '" + program.File("main.dll") + " -startup'").empty(); }, 30000));
}

}  // namespace
