// The tray icon's record, the owner's window procedure chain, the icon's
// mouse codes, the refresh message and the menu handlers, on the offscreen
// platform (no notification area: the record and the chain are what counts).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/window.h"
#include "shell/globals.h"
#include "shell/tray.h"
#include "tests/support/gui_app.h"
#include "tests/support/temp_dir.h"

namespace {

const char kMain[] = "MainWindow";

rt::Unit Main(const char* unit = "") { return rt::Unit(kMain, unit); }
std::intptr_t MainHandle() { return Main().WindowHandle(); }

// The window procedure the tray finds on the owner: it records what reaches it.
std::vector<unsigned> passedOn;
std::intptr_t RecordingProc(std::intptr_t, unsigned msg, std::uintptr_t, std::intptr_t) {
  passedOn.push_back(msg);
  return 77;
}

rt::WindowProc CurrentProc() {
  rt::WindowProc current = rt::SetWindowProc(MainHandle(), RecordingProc);
  rt::SetWindowProc(MainHandle(), current);
  return current;
}

int doubleClicks = 0;
void CountDoubleClick() { ++doubleClicks; }

class TrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<test::TempDir>();
    setenv("ASSISTANT_PROGRAM_DIR", dir->Path().c_str(), 1);
    test_support::EnsureGuiApplication();
    InitAllGlobals();
    RegisterTrayHandlers();
    ASSERT_TRUE(rt::LoadWindow(kMain));
    rt::SetWindowProc(MainHandle(), RecordingProc);
  }
  static void TearDownTestSuite() { dir.reset(); }
  void SetUp() override {
    passedOn.clear();
    Main().SetVisible(true);
  }
  static inline std::unique_ptr<test::TempDir> dir;
};

// Runs first: nothing has been added yet.
TEST_F(TrayTest, RemoveBeforeAnyIconChangesNothing) {
  RemoveTrayIcon();
  EXPECT_EQ(CurrentProc(), RecordingProc);
  EXPECT_EQ(TrayIconAdded, 0);
}

TEST_F(TrayTest, CloseHidesTheWindowAndFillsTheRecord) {
  OnCloseClick();
  EXPECT_FALSE(Main().Visible());
  EXPECT_EQ(TrayIconAdded, 1);
  EXPECT_EQ(TrayIcon->cbSize, 488u);
  EXPECT_EQ(TrayIcon->hWnd, static_cast<std::uint32_t>(MainHandle()));
  EXPECT_EQ(TrayIcon->uID, 1u);
  EXPECT_EQ(TrayIcon->uFlags, 16u);  // the balloon's call came last
  EXPECT_EQ(TrayIcon->uCallbackMessage, 2000u);
  EXPECT_STREQ(TrayIcon->szTip, "澄翎助手");
  EXPECT_STREQ(TrayIcon->szInfo, "澄翎在托盘与你同行");
  EXPECT_STREQ(TrayIcon->szInfoTitle, "澄翎助手");
  EXPECT_EQ(TrayIcon->dwInfoFlags, 1u);
  EXPECT_EQ(TrayIcon->dwState, 0u);
  EXPECT_EQ(TrayIcon->uTimeout, 0u);
  EXPECT_EQ(TrayOwner->rightClickMenu.menu, "托盘菜单");
  EXPECT_TRUE(TrayOwner->leftClickMenu.menu.empty());
  EXPECT_EQ(TrayRefreshMessage, rt::RegisterWindowMessage("EMENU"));
  EXPECT_GE(TrayRefreshMessage, 0xC000u);
  EXPECT_EQ(SavedWindowProc, RecordingProc);
  EXPECT_EQ(CurrentProc(), TrayWindowProcEntry);

  // A left click does nothing but reach the previous procedure.
  passedOn.clear();
  EXPECT_EQ(rt::SendWindowMessage(MainHandle(), 2000, 1, 0x201), 77);
  EXPECT_FALSE(Main().Visible());
  EXPECT_EQ(passedOn, std::vector<unsigned>{2000});

  // A double click brings the window back and removes the icon.
  rt::SendWindowMessage(MainHandle(), 2000, 1, 0x203);
  EXPECT_TRUE(Main().Visible());
  EXPECT_EQ(CurrentProc(), RecordingProc);
}

TEST_F(TrayTest, RefreshMessageAddsTheIconAgainWithoutBalloon) {
  OnCloseClick();
  ASSERT_EQ(TrayIcon->uFlags, 16u);
  rt::SendWindowMessage(rt::kBroadcast, rt::RegisterWindowMessage("eMenu"), 0, 0);
  EXPECT_EQ(TrayIcon->uFlags, 7u);
  EXPECT_FALSE(Main().Visible());
  OnMenuOpenAssistant();
  EXPECT_TRUE(Main().Visible());
  EXPECT_EQ(CurrentProc(), RecordingProc);
  // Once shown, the refresh message is no business of the tray.
  TrayIcon->uFlags = 16;
  rt::SendWindowMessage(rt::kBroadcast, rt::RegisterWindowMessage("eMenu"), 0, 0);
  EXPECT_EQ(TrayIcon->uFlags, 16u);
}

TEST_F(TrayTest, AboutShowsPageSixWhereTheWindowWas) {
  Main().SetNumber(rt::Prop::Left, 120);
  Main().SetNumber(rt::Prop::Top, 90);
  long long left = Main().Number(rt::Prop::Left), top = Main().Number(rt::Prop::Top);
  OnCloseClick();
  OnMenuAbout();
  EXPECT_TRUE(Main().Visible());
  EXPECT_EQ(Main("选择夹EX_主体").Number(rt::Prop::CurrentPage), 6);
  EXPECT_EQ(Main("超级按钮EX_关于").Number(rt::Prop::Highlight), 1);
  EXPECT_EQ(Main("超级按钮EX_首页").Number(rt::Prop::Highlight), 0);
  EXPECT_EQ(Main().Number(rt::Prop::Left), left);
  EXPECT_EQ(Main().Number(rt::Prop::Top), top);
  EXPECT_EQ(CurrentProc(), RecordingProc);
  // Closing again works as the first time.
  OnCloseClick();
  EXPECT_FALSE(Main().Visible());
  EXPECT_EQ(CurrentProc(), TrayWindowProcEntry);
  EXPECT_EQ(SavedWindowProc, RecordingProc);
  ShowMainFromTray();
}

TEST_F(TrayTest, TextsAreCutToTheirFields) {
  const std::string tip(200, 'a'), info(300, 'b'), title(100, 'c');
  AddTrayIcon(Main(), {}, {kMain, "托盘菜单"}, tip, 1, info, 16, title, CountDoubleClick);
  EXPECT_EQ(std::string(TrayIcon->szTip), tip.substr(0, 127));
  EXPECT_EQ(std::string(TrayIcon->szInfo), info.substr(0, 255));
  EXPECT_EQ(std::string(TrayIcon->szInfoTitle), title.substr(0, 63));
  // A shorter text leaves no trace of the longer one before it.
  RemoveTrayIcon();
  AddTrayIcon(Main(), {}, {}, "短", 0, "", 0, "", CountDoubleClick);
  EXPECT_STREQ(TrayIcon->szTip, "短");
  EXPECT_EQ(std::memchr(TrayIcon->szTip, 'a', sizeof TrayIcon->szTip), nullptr);
  EXPECT_EQ(TrayIcon->uFlags, 7u);  // no balloon asked for
  int before = doubleClicks;
  rt::SendWindowMessage(MainHandle(), 2000, 1, 0x203);
  EXPECT_EQ(doubleClicks, before + 1);
  RemoveTrayIcon();
}

TEST_F(TrayTest, DestroyMessageDeletesTheIconAndPassesOn) {
  OnCloseClick();
  passedOn.clear();
  rt::SendWindowMessage(MainHandle(), rt::kWmDestroy, 0, 0);
  EXPECT_EQ(passedOn, std::vector<unsigned>{rt::kWmDestroy});
  // After the exit callback freed the records, messages still pass on.
  FreeMainGlobals();
  passedOn.clear();
  rt::SendWindowMessage(MainHandle(), 2000, 1, 0x203);
  rt::SendWindowMessage(MainHandle(), rt::kWmDestroy, 0, 0);
  EXPECT_EQ(passedOn, (std::vector<unsigned>{2000, rt::kWmDestroy}));
  RemoveTrayIcon();
  InitMainGlobals();
}

}  // namespace
