// The main window on the offscreen platform: what its creation sets up, the
// page buttons, the settings sub-pages and the settings message.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "platform/runtime/window.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "tests/support/gui_app.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const kNavButtons[] = {"超级按钮EX_首页", "超级按钮EX_AI助手", "超级按钮EX_工具箱", "超级按钮EX_设置",
                                   "超级按钮EX_关于"};

rt::Unit Main(const char* unit) { return rt::Unit("MainWindow", unit); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new test::TempDir();
    test_support::UseProgramDir(
        dir->Path(),
        "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n[sign up]\r\nID=\xD0\xA1\xC1\xD6\r\n");
    test_support::EnsureGuiApplication();
    test_support::AnswerMessageBoxes();
    InitAllGlobals();
    RegisterMainWindowHandlers();
    ASSERT_TRUE(rt::LoadWindow("MainWindow"));
  }
  static test::TempDir* dir;
};
test::TempDir* MainWindowTest::dir = nullptr;

TEST_F(MainWindowTest, CreationSetsNicknameChoicesAndCredits) {
  EXPECT_EQ(UserNickname, "小林");
  EXPECT_TRUE(UserAvatar.empty());  // no "TX": the built-in avatar shows, not stored
  rt::Unit choice = Main("组合框EX1");
  EXPECT_EQ(choice.Number(rt::Prop::CurrentItem), 1);
  EXPECT_EQ(choice.Caption(), "本地");
  EXPECT_EQ(rt::AsNumber(choice.Call("ItemValue", {2LL})), 1);
  EXPECT_NE(Main("标签EX_开发者").Caption().find("Lumvale Studio"), std::string::npos);
  EXPECT_TRUE(rt::IsWindowLoaded("SkinWindow"));
}

TEST_F(MainWindowTest, PageButtonsShowTheirPageAndLightOnlyThemselves) {
  struct Case {
    void (*handler)();
    int page;
    const char* lit;
  };
  const Case cases[] = {
      {OnNavChatClick, 5, "超级按钮EX_AI助手"},  {OnNavToolsClick, 3, "超级按钮EX_工具箱"},
      {OnNavAboutClick, 6, "超级按钮EX_关于"},   {OnToolsButton11Click, 3, "超级按钮EX_工具箱"},
      {OnNavHomeClick, 1, "超级按钮EX_首页"},
  };
  for (const Case& c : cases) {
    c.handler();
    EXPECT_EQ(Main("选择夹EX_主体").Number(rt::Prop::CurrentPage), c.page) << c.lit;
    for (const char* button : kNavButtons)
      EXPECT_EQ(Main(button).Number(rt::Prop::Highlight), std::string(button) == c.lit ? 1 : 0) << c.lit << button;
  }
}

TEST_F(MainWindowTest, SettingsButtonOnlyShowsItsMessage) {
  OnNavAboutClick();
  OnNavSettingsClick();
  // The trace is UTF-8.
  const char* line = reinterpret_cast<const char*>(u8"msgbox 信息： 暂不开放设置");
  EXPECT_NE(ReadAll(dir->File("trace")).find(line), std::string::npos);
  EXPECT_EQ(Main("选择夹EX_主体").Number(rt::Prop::CurrentPage), 6);
  EXPECT_EQ(Main("超级按钮EX_关于").Number(rt::Prop::Highlight), 1);
  EXPECT_EQ(Main("超级按钮EX_设置").Number(rt::Prop::Highlight), 0);
}

TEST_F(MainWindowTest, MinimiseAndUserName) {
  OnMinimizeClick();
  EXPECT_EQ(Main("").Number(rt::Prop::Position), 1);
  EXPECT_LT(GetWindowsUserName().size(), 50u);
}

}  // namespace
