// The main window on the offscreen platform: what its creation sets up, the
// page buttons, the settings sub-pages and the settings message.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/runtime/window.h"
#include "resources/resources.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "tests/support/gui_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unit_pictures.h"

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
    dir = std::make_unique<test::TempDir>();
    // "TX" names a pipe nobody writes to: the window still loads.
    ASSERT_EQ(mkfifo(dir->File("portrait.png").c_str(), 0600), 0);
    test_support::UseProgramDir(dir->Path(), "");
    WriteConfig("TX=" + dir->File("portrait.png") + "\r\n");
    test_support::EnsureGuiApplication();
    test_support::AnswerMessageBoxes();
    InitAllGlobals();
    RegisterMainWindowHandlers();
    ASSERT_TRUE(rt::LoadWindow("MainWindow"));
  }
  static void TearDownTestSuite() { dir.reset(); }
  static void WriteConfig(const std::string& avatarLine) {
    std::ofstream(dir->File("lvconfig.ini"), std::ios::binary)
        << "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n"
        << "[sign up]\r\nID=\xD0\xA1\xC1\xD6\r\n" << avatarLine;
  }
  static inline std::unique_ptr<test::TempDir> dir;
};

TEST_F(MainWindowTest, CreationSetsNicknameChoicesAndCredits) {
  EXPECT_EQ(UserNickname, "小林");
  EXPECT_TRUE(UserAvatar.empty());  // "TX" names a pipe: the built-in avatar shows, not stored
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

// The avatar is the built-in one unless "TX" names a picture: a name that
// leads to no regular file, or a file that is no picture (an error page a
// look-up saved), shows the default as no name does.
TEST_F(MainWindowTest, AvatarIsTheDefaultUnlessTXNamesAPicture) {
  const char* box = reinterpret_cast<const char*>(u8"图片框EX_头像");
  WriteConfig("");
  ShowUserAvatar();
  const test::DecodedPicture builtIn = test_support::PaintUnitAlone(box);
  // The expected picture is the built-in file as the test decodes it: the
  // window's own output for "no avatar" would agree with itself whatever it showed.
  const std::string_view bytes = res::Find("avatar_default.png");
  const test::DecodedPicture decoded = test::DecodePicture(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_FALSE(decoded.pixels.empty()) << "the built-in avatar";
  ASSERT_TRUE(test::ShowsStretched(builtIn.pixels, builtIn.width, builtIn.height, decoded));
  auto file = [](const char* name, const std::string& bytes) {
    std::ofstream(dir->File(name), std::ios::binary) << bytes;
    return dir->File(name);
  };
  const rt::Bytes png = test::SolidPicture(100, 100, 0xFF3366CC);
  const struct {
    const char* name;
    std::string path;
    bool picture;
  } cases[] = {
      {"a pipe", dir->File("portrait.png"), false},
      {"a device without end", "/dev/zero", false},
      {"a folder", dir->Path(), false},
      {"an error page", file("page.png", "<html><body>404 Not Found</body></html>"), false},
      {"text", file("text.png", "portrait"), false},
      {"a picture", file("picture.png", std::string(png.begin(), png.end())), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig("TX=" + c.path + "\r\n");
    ShowUserAvatar();
    const test::DecodedPicture shown = test_support::PaintUnitAlone(box);
    ASSERT_EQ(shown.width, builtIn.width);
    EXPECT_EQ(shown.pixels == builtIn.pixels, !c.picture);
    if (c.picture) {
      EXPECT_EQ(shown.At(50, 50), 0xFF3366CCu);
    }
  }
}

}  // namespace
