// The tray as a person meets it, with a real notification area (an XEmbed
// tray host on the test display): closing the main window, the icon's
// clicks, its menu, the refresh broadcast and leaving through 退出助手.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/processes.h"

extern char** environ;

namespace {

using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;

const char kTitle[] = "澄翎助手";

// The configuration is GBK: the nickname is 小林.
std::string Account(const std::string& quoteUrl) {
  return "[Lumvale helper]\r\nskin=skin_a\r\nquote=" + quoteUrl + "\r\n\r\n[sign up]\r\nID=\xD0\xA1\xC1\xD6\r\n";
}

// The first shown window of the program for which `fits` says yes; 0 when none.
unsigned long ShownProgramWindow(const std::function<bool(unsigned long, const e2e::Rect&)>& fits) {
  std::istringstream ids(e2e::Run("xdotool search --onlyvisible --class '^assistant$' 2>/dev/null"));
  std::string id;
  while (ids >> id) {
    const unsigned long window = std::stoul(id);
    if (fits(window, e2e::Geometry(window))) return window;
  }
  return 0;
}

unsigned long WaitTrayIcon(unsigned long other = 0, int ms = 10000) {
  unsigned long icon = 0;
  e2e::WaitUntil(
      [&] {
        icon = e2e::TrayIcon();
        return icon != 0 && icon != other;
      },
      ms);
  return icon != other ? icon : 0;
}

// The balloon: a shown window of the program, wider than an icon, that is
// not the icon itself; 0 when none shows within `ms`.
unsigned long WaitBalloon(unsigned long icon, int ms = 5000) {
  unsigned long balloon = 0;
  e2e::WaitUntil(
      [&] {
        balloon = ShownProgramWindow([icon](unsigned long window, const e2e::Rect& r) {
          return window != icon && r.width > 64 && r.width < 600 && r.height < 300;
        });
        return balloon != 0;
      },
      ms);
  return balloon;
}

// How far (x, y) lies outside `r`, along the farther axis; 0 inside.
int Outside(int x, int y, const e2e::Rect& r) {
  const int dx = std::max({r.x - x, 0, x - (r.x + r.width)});
  const int dy = std::max({r.y - y, 0, y - (r.y + r.height)});
  return std::max(dx, dy);
}

bool WaitNoTrayIcon(int ms = 10000) {
  return e2e::WaitUntil([] { return e2e::TrayIcon() == 0; }, ms);
}

bool WaitShown(bool shown, int ms = 10000) {
  return e2e::WaitUntil([shown] { return e2e::WindowShown(kTitle) == shown; }, ms);
}

void ClickIcon(unsigned long icon, const std::string& clicks) {
  e2e::Rect r = e2e::Geometry(icon);
  e2e::Run("xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2) +
           " sleep 0.15 click " + clicks);
}

bool WaitMenu() { return e2e::WaitUntil(e2e::MenuShown, 10000); }

// The menu's items in order, reached with the keyboard once it shows: 访问官网,
// 关于我们, (separator), 打开助手, 退出助手.
void ChooseMenuItem(int downs) {
  EXPECT_TRUE(WaitMenu()) << "the menu shows";
  std::string keys;
  for (int i = 0; i < downs; ++i) keys += "Down ";
  e2e::Key(keys + "Return");
}

class Tray : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
    program.Write("lvconfig.ini", Account(quotes.Url("/?encode=text")));
    pid = program.Start();
    main = program.WaitWindow(kTitle);
    ASSERT_NE(main, 0u);
    ASSERT_FALSE(e2e::SettledPage(main, "tray-start").empty()) << "the home page paints";
  }

  void Close() {
    e2e::Click(main, 906 + 5, 23 + 5);
    ASSERT_TRUE(WaitShown(false));
  }

  LoopbackHttpServer quotes{[](const HttpRequest&) {
    return HttpReply(200, reinterpret_cast<const char*>(u8"人生如逆旅，\n我亦是行人。"),
                     {{"Content-Type", "text/plain; charset=utf-8"}});
  }};
  e2e::Program program;
  int pid = 0;
  unsigned long main = 0;
};

TEST_F(Tray, GreetingAndQuotationOnTheHomePage) {
  ASSERT_TRUE(e2e::WaitUntil([&] { return !quotes.Requests().empty(); }, 15000));
  EXPECT_EQ(quotes.Requests()[0].target, "/?encode=text");
  e2e::Screenshot("tray-greeting");
}

TEST_F(Tray, CloseThenDoubleClickBringsTheWindowBackCentred) {
  EXPECT_EQ(e2e::TrayIcon(), 0u);
  Close();
  unsigned long icon = WaitTrayIcon();
  ASSERT_NE(icon, 0u);
  e2e::Screenshot("tray-balloon");

  ClickIcon(icon, "--repeat 2 --delay 80 1");
  ASSERT_TRUE(WaitShown(true));
  EXPECT_TRUE(WaitNoTrayIcon());
  std::istringstream screen(e2e::Run("xdotool getdisplaygeometry"));
  int width = 0, height = 0;
  screen >> width >> height;
  e2e::Rect r = e2e::Geometry(main);
  EXPECT_NEAR(r.x, (width - 940) / 2, 1);
  EXPECT_NEAR(r.y, (height - 621) / 2, 1);
}

// The tray host places the icon a moment after it is added; the balloon
// waits for that place and points at the icon, not at the screen's corner.
TEST_F(Tray, TheBalloonShowsBesideTheIcon) {
  Close();
  const unsigned long icon = WaitTrayIcon();
  ASSERT_NE(icon, 0u);
  const unsigned long balloon = WaitBalloon(icon);
  ASSERT_NE(balloon, 0u);
  e2e::Rect at, tip;
  e2e::WaitUntil(
      [&] {
        at = e2e::Geometry(icon), tip = e2e::Geometry(balloon);
        return Outside(at.x + at.width / 2, at.y + at.height / 2, tip) <= 24;
      },
      5000);
  e2e::Screenshot("tray-balloon-beside-the-icon");
  EXPECT_LE(Outside(at.x + at.width / 2, at.y + at.height / 2, tip), 24)
      << "icon at " << at.x << "," << at.y << ", balloon at " << tip.x << "," << tip.y << " " << tip.width << "x"
      << tip.height;
}

TEST_F(Tray, CloseThenAboutShowsPageSixWhereTheWindowWas) {
  // Page six as its own button 关于 shows it, then back to 首页.
  const std::vector<test::Argb> home = e2e::SettledPage(main, "tray-home");
  ASSERT_FALSE(home.empty());
  e2e::Click(main, 744 + 92, 539 + 35);
  const std::vector<test::Argb> about =
      e2e::SettledPage(main, "tray-about-button", [&](const auto& p) { return p != home; });
  ASSERT_FALSE(about.empty());
  e2e::Click(main, 10 + 92, 539 + 35);
  ASSERT_FALSE(e2e::SettledPage(main, "tray-home-again", [&](const auto& p) { return p == home; }).empty());

  e2e::Rect before = e2e::Geometry(main);
  Close();
  unsigned long icon = WaitTrayIcon();
  ASSERT_NE(icon, 0u);
  ClickIcon(icon, "3");
  ASSERT_TRUE(WaitMenu());
  e2e::Screenshot("tray-menu");
  ChooseMenuItem(2);
  ASSERT_TRUE(WaitShown(true));
  EXPECT_TRUE(WaitNoTrayIcon());
  e2e::Rect after = e2e::Geometry(main);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_FALSE(e2e::SettledPage(main, "tray-about", [&](const auto& p) { return p == about; }).empty())
      << "page six shows";

  // Closing again works as the first time.
  Close();
  EXPECT_NE(WaitTrayIcon(), 0u);
  ClickIcon(e2e::TrayIcon(), "3");
  ChooseMenuItem(3);  // 打开助手
  EXPECT_TRUE(WaitShown(true));
  EXPECT_TRUE(WaitNoTrayIcon());
}

TEST_F(Tray, LeftClickDoesNothingRefreshAddsTheIconAgainAndExitEndsWithZero) {
  Close();
  unsigned long icon = WaitTrayIcon();
  ASSERT_NE(icon, 0u);
  ClickIcon(icon, "1");
  // The menu a right click opens comes after the left click was handled.
  ClickIcon(icon, "3");
  ASSERT_TRUE(WaitMenu());
  EXPECT_EQ(e2e::TrayIcon(), icon);
  EXPECT_FALSE(e2e::WindowShown(kTitle));
  e2e::Key("Escape");
  ASSERT_TRUE(e2e::WaitUntil([] { return !e2e::MenuShown(); }, 10000));

  // Another program broadcasts the registered message "eMenu": the icon
  // comes back, after the click, which by then has left the window hidden.
  e2e::Run("dbus-send --session --type=signal / studio.lumvale.WindowMessages.Broadcast string:eMenu uint64:0 "
           "int64:0");
  unsigned long again = WaitTrayIcon(icon);
  EXPECT_NE(again, 0u);
  EXPECT_FALSE(e2e::WindowShown(kTitle));
  e2e::Screenshot("tray-refreshed");

  ClickIcon(again ? again : icon, "3");
  ChooseMenuItem(4);  // 退出助手
  EXPECT_EQ(program.Wait(pid, 10000), 0);
}

// A display of this test's own, so that its tray host can be ended and
// started again: the notification area restarting.
class OwnDisplay {
 public:
  OwnDisplay() {
    if (const char* display = std::getenv("DISPLAY")) previous_ = display;
    // Its server started as scripts/display starts one: its own, on a
    // number no other server holds (what went wrong goes to stderr).
    const char* source = std::getenv("ASSISTANT_SOURCE_DIR");
    if (!source) return;
    std::istringstream started(
        e2e::Run("'" + std::string(source) + "/scripts/own-display' 120 '" + logs_.File("Xvfb") + "'"));
    std::string number;
    if (!(started >> number >> xvfb_)) return;
    ready_ = true;
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  // Whether its server answers.
  bool Ready() const { return ready_; }
  ~OwnDisplay() {
    End(tray_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      e2e::WaitUntil([&] { return test::Gone(xvfb_); }, 10000);
    }
    setenv("DISPLAY", previous_.c_str(), 1);
  }
  void StartTrayHost() {
    tray_ = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                   "--heighttype", "pixel", "--height", "24"});
  }
  void EndTrayHost() {
    End(tray_);
    tray_ = 0;
  }

 private:
  static pid_t Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
  }
  static void End(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  test::TempDir logs_;
  std::string previous_;
  bool ready_ = false;
  pid_t xvfb_ = 0, tray_ = 0;
};

TEST(TrayHostRestart, TheIconComesBackAndStillBringsTheWindowBack) {
  if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  OwnDisplay display;
  ASSERT_TRUE(display.Ready()) << "no display of the test's own came up (ASSISTANT_SOURCE_DIR names the scripts)";
  display.StartTrayHost();
  e2e::Program program;
  program.Write("lvconfig.ini", Account("http://127.0.0.1:9/?encode=text"));
  program.Start();
  unsigned long main = program.WaitWindow(kTitle);
  ASSERT_NE(main, 0u);
  ASSERT_FALSE(e2e::SettledPage(main, "tray-host-start").empty()) << "the home page paints";
  e2e::Click(main, 906 + 5, 23 + 5);
  ASSERT_TRUE(WaitShown(false));
  unsigned long icon = WaitTrayIcon();
  ASSERT_NE(icon, 0u);

  display.EndTrayHost();
  e2e::Pause(500);
  display.StartTrayHost();
  unsigned long again = WaitTrayIcon(icon);
  ASSERT_NE(again, 0u);
  e2e::Screenshot("tray-host-restarted");
  ClickIcon(again, "--repeat 2 --delay 80 1");
  EXPECT_TRUE(WaitShown(true));
}

// The state the window manager gives the window: "Normal", "Iconic", or
// empty while it is withdrawn.
std::string WmState(unsigned long window) {
  return e2e::Run("xprop -id " + std::to_string(window) + " WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'");
}

// A window minimised with its own button and restored through the window
// manager, then closed to the tray: each way back shows it normal, in front
// and active, and takes the icon away.
TEST_F(Tray, AWindowRestoredByTheWindowManagerComesBackNormal) {
  struct Way {
    const char* name;
    std::function<void(unsigned long icon)> back;
  };
  const Way ways[] = {
      {"double-click", [](unsigned long icon) { ClickIcon(icon, "--repeat 2 --delay 80 1"); }},
      {"open-assistant", [](unsigned long icon) {
         ClickIcon(icon, "3");
         ChooseMenuItem(3);  // 打开助手
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    e2e::Click(main, 882 + 5, 23 + 5);
    ASSERT_TRUE(e2e::WaitUntil([&] { return WmState(main) == "Iconic"; }, 10000)) << WmState(main);
    e2e::Run("xdotool windowactivate " + std::to_string(main));
    ASSERT_TRUE(e2e::WaitUntil([&] { return WmState(main) == "Normal" && e2e::WindowShown(kTitle); }, 10000));
    Close();
    const unsigned long icon = WaitTrayIcon();
    ASSERT_NE(icon, 0u);

    way.back(icon);
    EXPECT_TRUE(e2e::WaitUntil([&] { return WmState(main) == "Normal" && e2e::WindowShown(kTitle); }, 10000))
        << "window state: " << WmState(main);
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Run("xdotool getactivewindow") == std::to_string(main); }, 10000));
    EXPECT_TRUE(WaitNoTrayIcon());
    EXPECT_FALSE(e2e::SettledPage(main, std::string("tray-restored-") + way.name).empty()) << "the window paints";
  }
}

}  // namespace
