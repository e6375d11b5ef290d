// How the program ends, as a person or the system ends it: closing its
// window, a signal from the session or a service manager, Ctrl+C, or a kill
// outright. Each leaves no engine, no web-view helper and no engine
// configuration behind, and never takes an unrelated process with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/processes.h"

namespace {

// The greeting asks a closed port on this machine, never the outside service.
// 小林 in GBK, as the program keeps its configuration.
const char kAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=\xd0\xa1\xc1\xd6\r\n";
const char kEngine[] = "main.dll";
const char kWebHelper[] = "QtWebEngineProc";

std::vector<pid_t> Named(const std::vector<pid_t>& pids, const std::string& name) {
  std::vector<pid_t> found;
  for (pid_t pid : pids)
    if (test::CommandName(pid) == name) found.push_back(pid);
  return found;
}

// Waits until the window has painted (it maps before it first paints: black)
// and saves that picture as `name`.
bool WaitPainted(unsigned long window, const std::string& name) {
  return e2e::WaitUntil([&] {
    const test::DecodedPicture shot = e2e::ScreenshotPixels(name);
    const e2e::Rect r = e2e::Geometry(window);
    long lit = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, shot.height); ++y)
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, shot.width); ++x) lit += (shot.At(x, y) & 0xFFFFFF) != 0;
    return r.width > 0 && lit > static_cast<long>(r.width) * r.height / 2;
  }, 20000);
}

class Shutdown : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  }

  // Starts with an account and waits until the main window, the engine and
  // the web view's helpers are all there; the processes under the program.
  std::vector<pid_t> StartMainWindow(e2e::Program& program, int* pid) {
    program.Write("lvconfig.ini", kAccount);
    *pid = program.Start();
    EXPECT_NE(program.WaitWindow("澄翎助手"), 0u);
    std::vector<pid_t> below;
    EXPECT_TRUE(e2e::WaitUntil([&] {
      below = test::Descendants(*pid);
      return !Named(below, kEngine).empty() && !Named(below, kWebHelper).empty() &&
             access(program.File("Everything.ini").c_str(), F_OK) == 0;
    }, 20000)) << "engine, web-view helpers and the engine's configuration";
    return below;
  }

  // The program has ended through its exit path, leaving nothing behind.
  void ExpectEndedCleanly(e2e::Program& program, int pid, const std::vector<pid_t>& below, const std::string& how) {
    EXPECT_EQ(program.Wait(pid, 20000), 0) << how;
    EXPECT_NE(program.Trace().find("exit 0\n"), std::string::npos) << how << ": the exit callbacks ran";
    EXPECT_NE(access(program.File("Everything.ini").c_str(), F_OK), 0) << how;
    // A web-view helper still starting on a loaded machine notices late.
    for (pid_t child : below)
      EXPECT_TRUE(e2e::WaitUntil([&] { return test::Gone(child); }, 30000))
          << how << ": " << test::CommandName(child) << " " << child << " still runs";
  }
};

TEST_F(Shutdown, ClosingTheOnlyWindowEndsTheProgram) {
  struct Case {
    const char* name;
    const char* config;
    const char* title;
  };
  const Case cases[] = {
      {"login window", "", "登录"},
      {"main window", kAccount, "澄翎助手"},
  };
  for (const auto& c : cases) {
    e2e::Program program;
    program.Write("lvconfig.ini", c.config);
    int pid = program.Start();
    unsigned long window = program.WaitWindow(c.title);
    ASSERT_NE(window, 0u) << c.name;
    // The main window starts the engine; the login window starts none.
    const bool withEngine = std::string(c.title) != "登录";
    std::vector<pid_t> below;
    ASSERT_TRUE(e2e::WaitUntil([&] {
      below = test::Descendants(pid);
      return !withEngine || !Named(below, kEngine).empty();
    }, 20000)) << c.name << ": the engine started";
    EXPECT_TRUE(WaitPainted(window, std::string("shutdown-before-alt-f4-") + (withEngine ? "main" : "login"))) << c.name;
    e2e::Run("xdotool windowactivate --sync " + std::to_string(window) + " key --clearmodifiers alt+F4");
    ExpectEndedCleanly(program, pid, below, c.name);
    EXPECT_FALSE(e2e::WindowShown(c.title)) << c.name;
  }
  e2e::Screenshot("shutdown-after-alt-f4");
}

TEST_F(Shutdown, SignalsEndThroughTheExitPath) {
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
    e2e::Program program;
    int pid = 0;
    std::vector<pid_t> below = StartMainWindow(program, &pid);
    // The window maps before it first paints: the picture waits for its pixels.
    if (signo == SIGTERM) {
      EXPECT_TRUE(WaitPainted(program.WaitWindow("澄翎助手"), "shutdown-main-window-before-signal"));
    }
    ASSERT_EQ(kill(pid, signo), 0);
    ExpectEndedCleanly(program, pid, below, strsignal(signo));
  }
}

TEST_F(Shutdown, KilledOutrightLeavesNoEngine) {
  e2e::Program program;
  int pid = 0;
  std::vector<pid_t> below = StartMainWindow(program, &pid);
  ASSERT_EQ(Named(below, kEngine).size(), 1u);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  EXPECT_EQ(program.Wait(pid, 20000), 128 + SIGKILL);
  for (pid_t child : below)
    EXPECT_TRUE(e2e::WaitUntil([&] { return test::Gone(child); }, 30000))
        << test::CommandName(child) << " " << child << " still runs";
}

TEST_F(Shutdown, AnEngineThatEndsAtOnceTakesNobodyWithIt) {
  e2e::Program program;
  // An engine that leaves at once, as one does when another holds its socket.
  unlink(program.File(kEngine).c_str());
  program.Write(kEngine, "#!/bin/sh\necho $$ > engine-pid\nexit 1\n");
  chmod(program.File(kEngine).c_str(), 0755);
  program.Write("lvconfig.ini", kAccount);
  int pid = program.Start();
  ASSERT_NE(program.WaitWindow("澄翎助手"), 0u);
  ASSERT_TRUE(e2e::WaitUntil([&] { return !program.Read("engine-pid").empty(); }, 20000));
  const pid_t engine = std::stoi(program.Read("engine-pid"));
  ASSERT_TRUE(e2e::WaitUntil([&] { return kill(engine, 0) != 0; }, 20000)) << "the program reaped its engine";

  // An unrelated process takes the engine's id over.
  pid_t unrelated = test::StartWithId(engine);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(program.Wait(pid, 20000), 0);
  EXPECT_NE(access(program.File("Everything.ini").c_str(), F_OK), 0);
  if (unrelated == 0) GTEST_SKIP() << "the engine's id could not be handed to another process here";
  EXPECT_EQ(waitpid(unrelated, nullptr, WNOHANG), 0) << "the unrelated process still runs";
  test::Reap(unrelated);
}

}  // namespace
