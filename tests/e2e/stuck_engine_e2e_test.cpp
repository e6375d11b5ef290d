// The quick file search with an engine that stops answering (stopped, as a
// hung or swapped-out one behaves) or that has died: the window keeps
// answering, the search comes back with nothing, and the program still ends
// cleanly by a signal or by closing its window.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system/admin.h"
#include "tests/support/e2e.h"
#include "tests/support/processes.h"
#include "tests/support/text_contrast.h"
#include "tests/support/temp_dir.h"

namespace {

// The greeting asks a closed port on this machine, never the outside service.
const char kAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=tester\r\n";

// Window coordinates (page control at 10, 12): the home search, page 2's
// search button, its first result row and its status label.
constexpr int kHomeBoxX = 10 + 166 + 100, kHomeY = 12 + 380 + 20, kHomeButtonX = 10 + 734 + 44;
constexpr int kSearchBoxX = 10 + 250, kSearchButtonX = 10 + 613 + 56, kSearchY = 12 + 132 + 16;
constexpr int kRowX = 10 + 100, kFirstRowY = 12 + 132 + 40 + 48;
constexpr int kStatusX = 10 + 725, kStatusY = 12 + 132, kStatusWidth = 192, kStatusHeight = 32;
constexpr int kSkinButtonX = 853 + 9, kSkinButtonY = 22 + 6;

// An engine in the dead one's place that never answers, and notes who calls.
class SilentEngine {
 public:
  explicit SilentEngine(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    unlink(path.c_str());
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
    EXPECT_EQ(listen(fd_, 16), 0);
  }
  ~SilentEngine() { close(fd_); }
  // Connections waiting to be taken: the program would have called.
  bool Called() const {
    struct pollfd p = {fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

 private:
  int fd_ = -1;
};

class StuckEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::HaveDisplay()) << "these tests drive the program on a display (scripts/display)";
    if (!sys::IsUserAnAdmin()) GTEST_SKIP() << "each case starts with the home search, which is for administrators";
    std::ofstream(tree.File("report_alpha.txt")) << "alpha";
    std::ofstream(tree.File("report_beta.txt")) << "beta";
    std::ofstream(tools.File("xdg-open")) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << tools.File("opened") << "'\n";
    chmod(tools.File("xdg-open").c_str(), 0755);
    program.Write("lvconfig.ini", kAccount);
  }

  // Starts with the main window showing and the engine answering.
  void Start() {
    onSearchPage = false;
    pid = program.Start({"ASSISTANT_ENGINE_ROOT=" + tree.Path(), "PATH=" + tools.Path() + ":" + std::getenv("PATH")});
    main = program.WaitWindow("澄翎助手");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(e2e::WaitUntil([&] { return (engine = EngineProcess()) != 0; }, 20000)) << "the engine started";
    ASSERT_TRUE(e2e::WaitUntil([&] { return access(Socket().c_str(), F_OK) == 0; }, 20000)) << "the engine listens";
  }

  int EngineProcess() const {
    std::string found = e2e::Run("pgrep -f -x '" + program.File("main.dll") + " -startup' | head -1");
    return found.empty() ? 0 : std::stoi(found);
  }
  std::string Socket() const { return program.File(".run/assistant-engine/engine.sock"); }

  // The status label as shown now.
  test::DecodedPicture StatusLabel(const std::string& name) const {
    const e2e::Rect at = e2e::Geometry(main);
    return test::Crop(e2e::ScreenshotPixels(name), at.x + kStatusX, at.y + kStatusY, kStatusWidth, kStatusHeight);
  }
  // Waits until the status label shows something other than `before`; what it shows then.
  test::DecodedPicture StatusChangedFrom(const test::DecodedPicture& before, const std::string& name) const {
    test::DecodedPicture now;
    EXPECT_TRUE(e2e::WaitUntil([&] { return (now = StatusLabel(name)).pixels != before.pixels; }, 60000)) << name;
    return now;
  }

  // A search (the first from the home page, which shows the search page);
  // its first row opened, once it shows.
  void SearchWithResults(const std::string& text) {
    const bool home = !onSearchPage;
    e2e::Click(main, home ? kHomeBoxX : kSearchBoxX, home ? kHomeY : kSearchY);
    e2e::Key("ctrl+a");
    e2e::Type(text);
    e2e::Click(main, home ? kHomeButtonX : kSearchButtonX, home ? kHomeY : kSearchY);
    onSearchPage = true;
    ASSERT_TRUE(e2e::WaitUntil([&] {
      e2e::DoubleClick(main, kRowX, kFirstRowY);
      return Opened().find(tree.File(text)) != std::string::npos;
    }, 60000)) << "the search found " << text;
  }
  // Whether the window answers a person: the skin button opens the skin
  // window, and a click back on the main window hides it again.
  bool WindowAnswers(const std::string& name) const {
    e2e::Click(main, kSkinButtonX, kSkinButtonY);
    if (program.WaitWindow("换肤", 20000) == 0) return false;
    e2e::Screenshot(name);
    e2e::Click(main, kStatusX + 20, kStatusY + 40);
    return e2e::WaitUntil([] { return !e2e::WindowShown("换肤"); }, 20000);
  }
  std::string Opened() const { return test::Get(tools.File("opened")); }

  void ExpectEndedCleanly(const std::string& how) {
    EXPECT_EQ(program.Wait(pid, 60000), 0) << how;
    EXPECT_NE(program.Trace().find("exit 0\n"), std::string::npos) << how << ": through the exit path";
    EXPECT_TRUE(e2e::WaitUntil([&] { return test::Gone(engine); }, 30000)) << how << ": the engine ended";
    EXPECT_NE(access(program.File("Everything.ini").c_str(), F_OK), 0) << how << ": its configuration is gone";
  }

  test::TempDir tree, tools;
  e2e::Program program;
  int pid = 0, engine = 0;
  unsigned long main = 0;
  bool onSearchPage = false;
};

TEST_F(StuckEngine, AStoppedEngineFailsTheSearchWhileTheWindowAnswers) {
  Start();
  SearchWithResults("report_alpha.txt");
  const test::DecodedPicture found = StatusLabel("stuck-engine-found");

  ASSERT_EQ(kill(engine, SIGSTOP), 0);
  e2e::Click(main, kSearchButtonX, kSearchY);
  const test::DecodedPicture searching = StatusChangedFrom(found, "stuck-engine-searching");
  EXPECT_TRUE(WindowAnswers("stuck-engine-window-answers")) << "the window answers while the engine does not";
  // The late reply fails the search: nothing found, nothing left to open.
  StatusChangedFrom(searching, "stuck-engine-nothing-found");
  test::Put(tools.File("opened"), "");
  e2e::DoubleClick(main, kRowX, kFirstRowY);
  e2e::Screenshot("stuck-engine-empty-list");

  // The engine that comes back answers the next search.
  ASSERT_EQ(kill(engine, SIGCONT), 0);
  SearchWithResults("report_beta.txt");
  EXPECT_EQ(Opened().find("report_alpha"), std::string::npos) << "the failed search left no row to open";
}

TEST_F(StuckEngine, EndingWhileTheEngineIsStopped) {
  struct Case {
    const char* how;
    bool signal;
  };
  for (const Case& c : {Case{"TERM", true}, Case{"Alt+F4", false}}) {
    SCOPED_TRACE(c.how);
    Start();
    ASSERT_EQ(kill(engine, SIGSTOP), 0);
    e2e::Click(main, kHomeBoxX, kHomeY);
    e2e::Type("report");
    e2e::Click(main, kHomeButtonX, kHomeY);  // waits for the engine to build its database
    EXPECT_TRUE(WindowAnswers(std::string("stuck-engine-before-") + (c.signal ? "term" : "alt-f4")))
        << "the window answers while the engine does not";
    if (c.signal) {
      ASSERT_EQ(kill(pid, SIGTERM), 0);
    } else {
      e2e::Run("xdotool windowactivate --sync " + std::to_string(main) + " key --clearmodifiers alt+F4");
    }
    ExpectEndedCleanly(c.how);
  }
}

TEST_F(StuckEngine, AnEngineThatDiedFailsTheSearchAtOnce) {
  Start();
  SearchWithResults("report_alpha.txt");
  const test::DecodedPicture found = StatusLabel("dead-engine-found");
  ASSERT_EQ(kill(engine, SIGKILL), 0);
  ASSERT_TRUE(e2e::WaitUntil([&] { return test::Gone(engine); }, 20000));
  // Whatever takes the dead engine's place is not asked: the program knows
  // its engine has ended.
  SilentEngine stranger(Socket());
  e2e::Click(main, kSearchButtonX, kSearchY);
  StatusChangedFrom(found, "dead-engine-searched");
  EXPECT_TRUE(WindowAnswers("dead-engine-window-answers")) << "the window answers";
  EXPECT_FALSE(stranger.Called()) << "the search asked no engine";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(program.Wait(pid, 60000), 0);
  EXPECT_NE(access(program.File("Everything.ini").c_str(), F_OK), 0);
}

}  // namespace
