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

#include <cerrno>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// The engine's queue of connections waiting to be taken, filled up as the
// searches that gave up on a stopped engine leave it.
class FullQueue {
 public:
  explicit FullQueue(const std::string& path) {
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    for (int n = 0; n < 1000; ++n) {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        full_ = errno == EAGAIN;
        close(fd);
        return;
      }
      fds_.push_back(fd);
    }
  }
  ~FullQueue() {
    for (int fd : fds_) close(fd);
  }
  bool Full() const { return full_; }

 private:
  std::vector<int> fds_;
  bool full_ = false;
};

// The program's icon in the notification area (shown while the main window
// is closed); 0 when none shows.
unsigned long TrayIcon() {
  unsigned long icon = 0;
  e2e::WaitUntil([&] {
    std::istringstream ids(e2e::Run("xdotool search --class '^assistant$' 2>/dev/null"));
    for (std::string id; ids >> id;) {
      const e2e::Rect r = e2e::Geometry(std::stoul(id));
      if (r.width > 0 && r.width <= 64 && r.height <= 64 && r.y < 64) icon = std::stoul(id);
    }
    return icon != 0;
  }, 20000);
  return icon;
}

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
  bool WindowAnswers(const std::string& name, int ms = 20000) const {
    e2e::Click(main, kSkinButtonX, kSkinButtonY);
    if (program.WaitWindow("换肤", ms) == 0) return false;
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

  // Whether the result list shows a row now: its first rows hold text
  // or a selection (darker) where an empty list shows only the pale background.
  bool ShowsRows(const std::string& name) const {
    const e2e::Rect at = e2e::Geometry(main);
    const test::DecodedPicture rows =
        test::Crop(e2e::ScreenshotPixels(name), at.x + 30, at.y + kFirstRowY - 12, 820, 90);
    int dark = 0;
    for (test::Argb p : rows.pixels) {
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      dark += (r * 299 + g * 587 + b * 114) / 1000 < 170;
    }
    return dark > 20;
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

// Searches that gave up on a stopped engine have filled its queue: a new
// search still fails in time, and the program still ends through its exit
// path, leaving no engine behind.
TEST_F(StuckEngine, AStoppedEngineWithAFullQueue) {
  for (const char* how : {"Alt+F4", "退出助手"}) {
    SCOPED_TRACE(how);
    const std::string shot = std::string("full-queue-") + (how[0] == 'A' ? "alt-f4" : "menu");
    Start();
    SearchWithResults("report_alpha.txt");
    ASSERT_TRUE(ShowsRows(shot + "-found"));

    ASSERT_EQ(kill(engine, SIGSTOP), 0);
    FullQueue queue(Socket());
    ASSERT_TRUE(queue.Full());
    e2e::Click(main, kSearchButtonX, kSearchY);
    EXPECT_TRUE(e2e::WaitUntil([&] { return !ShowsRows(shot + "-failed"); }, 60000))
        << "the search came back with nothing";
    // The next search needs a connection of its own, which the full queue
    // does not admit: it fails as well, and in time.
    const test::DecodedPicture failed = StatusLabel(shot + "-failed-status");
    e2e::Click(main, kSearchButtonX, kSearchY);
    const test::DecodedPicture searching = StatusChangedFrom(failed, shot + "-searching-again");
    StatusChangedFrom(searching, shot + "-failed-again");
    EXPECT_TRUE(WindowAnswers(shot + "-window-answers"));
    if (how[0] == 'A') {
      e2e::Run("xdotool windowactivate --sync " + std::to_string(main) + " key --clearmodifiers alt+F4");
    } else {
      e2e::Click(main, 906 + 5, 23 + 5);  // the window goes to the notification area
      const unsigned long icon = TrayIcon();
      ASSERT_NE(icon, 0u);
      const e2e::Rect r = e2e::Geometry(icon);
      e2e::Run("xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2) +
               " click 3");
      ASSERT_TRUE(e2e::WaitUntil(e2e::MenuShown, 10000)) << "the menu opens under the pointer";
      e2e::Key("Down Down Down Down Return");  // 访问官网, 关于我们, 打开助手, 退出助手
    }
    ExpectEndedCleanly(how);
  }
}

// A pipe where the engine's database belongs holds nothing up: the engine
// indexes afresh and searches find what is there.
TEST_F(StuckEngine, APipeInTheDatabasesPlace) {
  ASSERT_EQ(mkfifo(program.File("Everything.db").c_str(), 0600), 0);
  Start();
  SearchWithResults("report_alpha.txt");
  SearchWithResults("report_beta.txt");
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ExpectEndedCleanly("TERM");
}

// A search with many more results than come with the query: the rows further
// down are fetched as the list scrolls to them and show when they arrive.
// Once the engine has stopped or died, the rows scrolled to stay empty while
// the window answers at once, and Alt+F4 ends the program.
TEST_F(StuckEngine, ScrollingTheResultsOfAStoppedOrDeadEngine) {
  for (int i = 0; i < 300; ++i) std::ofstream(tree.File("many_" + std::to_string(1000 + i) + ".txt")) << i;
  // Over the list, one wheel step scrolls three rows.
  auto scroll = [&](int steps) {
    const e2e::Rect at = e2e::Geometry(main);
    e2e::Run("xdotool mousemove " + std::to_string(at.x + kRowX) + " " + std::to_string(at.y + kFirstRowY + 100) +
             " click --repeat " + std::to_string(steps) + " --delay 30 5");
  };
  // Well within the ten seconds the SDK waits for a stopped engine's reply,
  // which the window must not wait for.
  constexpr int kAnswerMs = 5000;
  for (const auto& [how, signal] : {std::pair{"stopped", SIGSTOP}, std::pair{"killed", SIGKILL}}) {
    SCOPED_TRACE(how);
    const std::string shot = std::string("scrolled-") + how;
    Start();
    SearchWithResults("many_");
    scroll(30);
    EXPECT_TRUE(e2e::WaitUntil([&] { return ShowsRows(shot + "-live"); }, 20000)) << "rows further down show";

    ASSERT_EQ(kill(engine, signal), 0);
    if (signal == SIGKILL) {
      ASSERT_TRUE(e2e::WaitUntil([&] { return test::Gone(engine); }, 20000));
    }
    scroll(40);
    EXPECT_TRUE(WindowAnswers(shot + "-window-answers", kAnswerMs)) << "the window answers while rows cannot come";
    EXPECT_FALSE(ShowsRows(shot + "-rows-empty")) << "the rows that could not be fetched show empty";
    e2e::Run("xdotool windowactivate --sync " + std::to_string(main) + " key --clearmodifiers alt+F4");
    ExpectEndedCleanly("Alt+F4");
  }
}

}  // namespace
