// Pictures the settings name, as a person meets them: an avatar file that is
// no picture (an error page a look-up saved), a pipe as the avatar, and a
// custom background that claims to be huge.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tests/support/e2e.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/pictures.h"

namespace {

const char kSettings[] = "[Lumvale helper]\r\nquote=http://127.0.0.1:9/?encode=text\r\nskin=skin_a\r\n";
// The avatar box on the page control, and the control in the main window.
constexpr int kPageX = 10, kPageY = 12, kAvatarX = 94, kAvatarY = 84, kAvatarSide = 100;

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  }

  // Starts the program with "TX" set to `avatar` (none when empty) and
  // `extra` settings; the main window, 0 when it does not show.
  static unsigned long Start(e2e::Program& program, const std::string& avatar, const std::string& extra = "") {
    program.Write("lvconfig.ini", kSettings + extra + "\r\n[sign up]\r\nID=tester\r\n" +
                                      (avatar.empty() ? "" : "TX=" + avatar + "\r\n"));
    program.Start();
    return program.WaitWindow("澄翎助手");
  }

  // The avatar box's pixels on a screenshot of the home page.
  static std::vector<test::Argb> Avatar(unsigned long main, const std::string& name) {
    return e2e::WindowArea(main, {kPageX + kAvatarX, kPageY + kAvatarY, kAvatarSide, kAvatarSide}, name);
  }

  // The avatar box once the window has painted it, `fits` (when given) and
  // it no longer changes.
  static std::vector<test::Argb> SettledAvatar(
      unsigned long main, const std::string& name,
      const std::function<bool(const std::vector<test::Argb>&)>& fits = nullptr) {
    return e2e::WaitSettled([&] { return Avatar(main, name); }, fits);
  }

  // Whether the box shows the built-in avatar, as the test decodes it from
  // the picture the build drew.
  static bool ShowsBuiltIn(const std::vector<test::Argb>& box) {
    static const test::DecodedPicture builtIn = [] {
      const std::string bytes = e2e::Artwork("avatar_default.png");
      return test::DecodePicture(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }();
    return test::ShowsStretched(box, kAvatarSide, kAvatarSide, builtIn);
  }
};

TEST_F(Pictures, AnAvatarFileThatIsNoPictureShowsTheBuiltInAvatar) {
  e2e::Program program;
  program.Write("portrait.png", "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>");
  const unsigned long main = Start(program, program.File("portrait.png"));
  ASSERT_NE(main, 0u);
  EXPECT_FALSE(SettledAvatar(main, "pictures-avatar-error-page", ShowsBuiltIn).empty())
      << "the built-in avatar shows";
}

TEST_F(Pictures, APipeAsTheAvatarDoesNotHoldTheWindowUp) {
  e2e::Program program;
  ASSERT_EQ(mkfifo(program.File("portrait.png").c_str(), 0600), 0);
  const unsigned long main = Start(program, program.File("portrait.png"));
  ASSERT_NE(main, 0u);
  EXPECT_FALSE(SettledAvatar(main, "pictures-avatar-pipe", ShowsBuiltIn).empty()) << "the built-in avatar shows";
  // The window answers: 关于 shows its page, where the home page's avatar was.
  e2e::Click(main, 744 + 92, 539 + 35);
  EXPECT_TRUE(e2e::WaitUntil([&] { return !ShowsBuiltIn(Avatar(main, "pictures-avatar-pipe-about")); }, 20000));
}

// A portrait saved before the bound counted every frame: forty frames of
// 2048 x 2048 grey. The home page and the user's bubbles show the built-in
// avatar instead.
TEST_F(Pictures, ASavedPortraitWhoseFramesAddUpShowsTheBuiltInAvatar) {
  e2e::Program program;
  const test::ByteVector frames = test::AnimatedGreyPng(2048, {.frames = 40}, 0x80);
  program.Write("portrait.png", std::string(frames.begin(), frames.end()));
  const unsigned long main = Start(program, program.File("portrait.png"));
  ASSERT_NE(main, 0u);
  EXPECT_FALSE(SettledAvatar(main, "pictures-avatar-animation", ShowsBuiltIn).empty())
      << "the built-in avatar shows";
  const std::string builtIn = e2e::Artwork("avatar_default.png");
  EXPECT_TRUE(e2e::WaitUntil([&] { return program.Read(".run/bubble_massage/pic_ai.png") == builtIn; }, 10000))
      << program.Read(".run/bubble_massage/pic_ai.png").size();
}

TEST_F(Pictures, ACustomBackgroundClaimingToBeHugeIsBlack) {
  e2e::Program program;
  const test::ByteVector huge = test::OversizePictures().front().bytes;
  program.Write("huge.jpg", std::string(huge.begin(), huge.end()));
  const unsigned long main = Start(program, "", "skin1=" + program.File("huge.jpg") + "\r\n");
  ASSERT_NE(main, 0u);
  // The window maps black too: its avatar shows once it has painted.
  ASSERT_FALSE(SettledAvatar(main, "pictures-skin-huge").empty());
  const test::DecodedPicture screen = e2e::ScreenshotPixels("pictures-skin-huge");
  const e2e::Rect at = e2e::Geometry(main);
  for (auto [x, y] : {std::pair{5, 60}, {450, 500}, {900, 60}, {900, 500}})
    EXPECT_EQ(screen.At(at.x + kPageX + x, at.y + kPageY + y), 0xFF000000u) << x << "," << y;
}

}  // namespace
