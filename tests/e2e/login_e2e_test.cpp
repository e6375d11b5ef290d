// The login window as a person meets it at the first start: a local login
// with a name that has spaces, and QQ logins against QQ peers on 127.0.0.1,
// one of which keeps the window waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "login_points.h"
#include "tests/support/e2e.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/loopback_http_server.h"

namespace {

using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;

using namespace login_points;

// No account yet; the quotation's peer does not answer.
const char kNoAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n";

// "小林" in GBK, as the program writes its configuration.
const char kXiaoLinGbk[] = "\xd0\xa1\xc1\xd6";

// Drags the window by its body, above the logo, as a hand would; whether it
// came to rest moved by (dx, dy).
bool Drag(unsigned long window, int dx, int dy) {
  const e2e::Rect at = e2e::Geometry(window);
  e2e::LeftDrag(at.x + 190, at.y + 20, dx, dy);
  return e2e::WaitAt(window, at.x + dx, at.y + dy);
}

class Login : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  }
  // The login window goes right after the main window has loaded.
  static bool WaitLoginGone() {
    return e2e::WaitUntil([] { return !e2e::WindowShown("登录"); }, 10000);
  }
  // The login window once it has painted and no longer changes (its panel
  // has come to rest); whether it came to that.
  static bool WaitLoginSettled(unsigned long login, const std::string& name) {
    const e2e::Rect at = e2e::Geometry(login);
    return !e2e::WaitSettled([&] { return e2e::WindowArea(login, {0, 0, at.width, at.height}, name); }).empty();
  }
  // Starts the program on `config` and waits for its login window to show.
  unsigned long StartAtLogin(const std::string& config, int* pid = nullptr) {
    program.Write("lvconfig.ini", config);
    const int started = program.Start();
    if (pid) *pid = started;
    const unsigned long login = program.WaitWindow("登录");
    if (login != 0) {
      EXPECT_TRUE(WaitLoginSettled(login, "login-start")) << "the login window paints";
    }
    return login;
  }
  // Picks the account kind whose button is at (x, y) and, once its page has
  // come to rest, types `input`.
  static void ChooseAndType(unsigned long login, int x, int y, const std::string& input) {
    e2e::Click(login, x, y);
    EXPECT_TRUE(WaitLoginSettled(login, "login-kind-chosen")) << "the input page comes to rest";
    e2e::Type(input);
  }
  // Whether the input box shows text: more dark pixels than a caret has.
  static bool InputShowsText(unsigned long login) {
    return test::DarkPixels(e2e::WindowArea(login, {kInputX - 128, kInputY - 10, 256, 20}, "login-input")) > 40;
  }
  // Starts the program with the QQ services given and types a number on the
  // QQ login's input page; the login window.
  unsigned long StartQqLogin(const LoopbackHttpServer& qqPortrait, const LoopbackHttpServer& qqAvatar, int* pid = nullptr) {
    // The program trusts only the system's authorities, so its test peers speak
    // plain HTTP; the address setting carries the scheme.
    const unsigned long login = StartAtLogin(std::string(kNoAccount) + "[lookup]\r\nQQPortrait=" + qqPortrait.Url("") +
                                                 "\r\nQQAvatar=" + qqAvatar.Url("") + "\r\n",
                                             pid);
    if (login != 0) ChooseAndType(login, kQqX, kQqY, "10001");
    return login;
  }
  // Waits until the configuration holds `line`.
  bool WaitConfig(const std::string& line) {
    return e2e::WaitUntil([&] { return program.Read("lvconfig.ini").find(line) != std::string::npos; }, 10000);
  }
  e2e::Program program;
};

TEST_F(Login, LocalLoginWithSpacesInTheName) {
  // No account yet; the greeting that follows the login asks a local peer.
  unsigned long login = StartAtLogin(kNoAccount);
  ASSERT_NE(login, 0u);
  e2e::Screenshot("login-1-choice");

  // xdotool cannot type Chinese reliably; the GBK nickname is covered by the
  // window's own tests.
  ChooseAndType(login, kLocalX, kLocalY, " Xiao Lin ");
  e2e::Screenshot("login-local-2-name");

  e2e::Click(login, kNextX, kNextY);
  const unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  const std::string config = program.Read("lvconfig.ini");
  EXPECT_NE(config.find("ID= Xiao Lin \r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("TX=" + program.Dir() + "/portrait.png\r\n"), std::string::npos) << config;
  EXPECT_EQ(program.Read("portrait.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_TRUE(WaitLoginGone());
  ASSERT_FALSE(e2e::SettledPage(main, "login-local-3-main-window").empty()) << "the home page paints";
}

TEST_F(Login, QqLoginAgainstThePeer) {
  // A real picture for the portrait: one the build drew.
  const std::string portrait = e2e::Artwork("chatbot_avatar.png");
  ASSERT_FALSE(portrait.empty());
  LoopbackHttpServer qqPortrait([](const HttpRequest&) {
    return HttpReply(200, "portraitCallBack({\"10001\":[\"http://p/1\",0,0,0,0,0,\"" + std::string(kXiaoLinGbk) +
                              "(QQ)\",0]})");
  });
  LoopbackHttpServer qqAvatar([&](const HttpRequest&) { return HttpReply(200, portrait); });
  const unsigned long login = StartQqLogin(qqPortrait, qqAvatar);
  ASSERT_NE(login, 0u);
  e2e::Screenshot("login-qq-1-number");

  // The screen at once, while the panel slides: the return button already
  // shows on its blue backdrop.
  const e2e::Rect place = e2e::Geometry(login);
  e2e::Run("xdotool mousemove " + std::to_string(place.x + kNextX) + " " + std::to_string(place.y + kNextY) +
           " sleep 0.15 click 1");
  const test::DecodedPicture sliding = e2e::ScreenshotPixels("login-qq-2-sliding");
  const test::Argb backdrop = sliding.At(place.x + kReturnX, place.y + kReturnY);
  EXPECT_GT(int(backdrop & 0xFF), int(backdrop >> 16 & 0xFF) + 60) << std::hex << backdrop;
  ASSERT_TRUE(WaitConfig("ID=" + std::string(kXiaoLinGbk) + "(QQ)\r\n")) << program.Read("lvconfig.ini");
  EXPECT_TRUE(e2e::WaitUntil([&] { return program.Read("portrait.png") == portrait; }, 10000));
  EXPECT_TRUE(WaitLoginSettled(login, "login-qq-3-nickname-and-portrait"));
  ASSERT_EQ(qqPortrait.Requests().size(), 1u);
  EXPECT_EQ(qqPortrait.Requests()[0].target, "/fcg-bin/cgi_get_portrait.fcg?uins=10001");
  ASSERT_EQ(qqAvatar.Requests().size(), 1u);
  EXPECT_EQ(qqAvatar.Requests()[0].target, "/g?b=qq&nk=10001&s=140");
  EXPECT_EQ(program.Read("portrait.png"), portrait);
  EXPECT_FALSE(e2e::WindowShown("澄翎助手"));

  e2e::Click(login, kNextX, kNextY);
  const unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  EXPECT_TRUE(WaitLoginGone());
  const std::string config = program.Read("lvconfig.ini");
  EXPECT_NE(config.find("TX=" + program.Dir() + "/portrait.png\r\n"), std::string::npos) << config;
  ASSERT_FALSE(e2e::SettledPage(main, "login-qq-4-main-window").empty()) << "the home page paints";
}

// An avatar reply that is no portrait is neither shown nor kept: the account
// is recorded, the box shows the default avatar (white head on pale blue),
// and the portrait saved before (`saved`, empty for none) stays for the main
// window and the user's bubbles.
class RefusedAvatar : public Login {
 protected:
  void Check(const std::string& name, const std::string& avatar, const test_support::HeaderList& headers,
             const std::string& saved) {
    if (!saved.empty()) program.Write("portrait.png", saved);
    LoopbackHttpServer qqPortrait([](const HttpRequest&) {
      return HttpReply(200, "portraitCallBack({\"10001\":[\"http://p/1\",0,0,0,0,0,\"Drawn\",0]})");
    });
    LoopbackHttpServer qqAvatar([&](const HttpRequest&) { return HttpReply(200, avatar, headers); });
    const unsigned long login = StartQqLogin(qqPortrait, qqAvatar);
    ASSERT_NE(login, 0u);
    e2e::Click(login, kNextX, kNextY);
    ASSERT_TRUE(WaitConfig("ID=Drawn\r\n")) << program.Read("lvconfig.ini");
    // The avatar box (90 x 90 at 145, 118 in the window): the default's head
    // near its top middle, its pale ground in a corner; never the reply's red
    // or grey.
    const e2e::Rect place = e2e::Geometry(login);
    const int boxX = place.x + 145, boxY = place.y + 118;
    auto red = [](test::Argb c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 80 && (c & 0xFF) < 80; };
    auto white = [](test::Argb c) { return (c >> 16 & 0xFF) > 230 && (c >> 8 & 0xFF) > 230 && (c & 0xFF) > 230; };
    test::DecodedPicture screen;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
          screen = e2e::ScreenshotPixels("login-qq-" + name);
          return white(screen.At(boxX + 45, boxY + 30)) && !red(screen.At(boxX + 8, boxY + 82));
        },
        10000))
        << std::hex << screen.At(boxX + 45, boxY + 30) << " " << screen.At(boxX + 8, boxY + 82);
    ASSERT_EQ(qqAvatar.Requests().size(), 1u);

    // On to the main window: the look-up has long ended when it shows.
    e2e::Click(login, kNextX, kNextY);
    const unsigned long main = program.WaitWindow("澄翎助手");
    ASSERT_NE(main, 0u);
    ASSERT_FALSE(e2e::SettledPage(main, "login-qq-" + name + "-main-window").empty()) << "the home page paints";
    EXPECT_EQ(std::ifstream(program.File("portrait.png")).good(), !saved.empty());
    EXPECT_TRUE(program.Read("portrait.png") == saved);
    const std::string bubbleHead = program.Read(".run/bubble_massage/pic_ai.png");
    EXPECT_TRUE(bubbleHead == (saved.empty() ? e2e::Artwork("avatar_default.png") : saved)) << bubbleHead.size();
  }
};

TEST_F(RefusedAvatar, ADrawingLeavesNoPortrait) {
  Check("drawing-avatar",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"140\" height=\"140\">"
        "<rect width=\"140\" height=\"140\" fill=\"#FF0000\"/></svg>",
        {{"Content-Type", "image/svg+xml"}}, "");
}

// Grey, 9000 x 9000 pixels in under a megabyte: a JPEG that would show
// scaled down, past the portrait's pixels.
TEST_F(RefusedAvatar, AHugePictureLeavesTheEarlierPortrait) {
  const test::ByteVector huge = test::GreyJpeg(9000, 0x80);
  const std::string earlier = e2e::Artwork("chatbot_avatar.png");
  ASSERT_FALSE(earlier.empty());
  Check("huge-avatar", std::string(huge.begin(), huge.end()), {{"Content-Type", "image/jpeg"}}, earlier);
}

// Forty frames of 2048 x 2048 grey in an animated PNG: each frame alone is
// within the portrait's pixels, all of them together (as the bubbles' web
// view holds them) far past.
TEST_F(RefusedAvatar, AnAnimationWhoseFramesAddUpLeavesTheEarlierPortrait) {
  const test::ByteVector frames = test::AnimatedGreyPng(2048, {.frames = 40}, 0x80);
  const std::string earlier = e2e::Artwork("chatbot_avatar.png");
  ASSERT_FALSE(earlier.empty());
  Check("animated-avatar", std::string(frames.begin(), frames.end()), {{"Content-Type", "image/png"}}, earlier);
}

// A name of blanks only is no name: the login stays and records nothing
// until a name is typed.
TEST_F(Login, LocalNameOfBlanksIsNotRecorded) {
  unsigned long login = StartAtLogin(kNoAccount);
  ASSERT_NE(login, 0u);
  ChooseAndType(login, kLocalX, kLocalY, "    ");
  ASSERT_FALSE(InputShowsText(login));
  e2e::Click(login, kNextX, kNextY);
  // What is typed next shows once the click has been handled.
  e2e::Type("Lin");
  EXPECT_TRUE(e2e::WaitUntil([&] { return InputShowsText(login); }, 10000)) << "the typed name shows";
  e2e::Screenshot("login-local-blank-name");
  EXPECT_TRUE(e2e::WindowShown("登录"));
  EXPECT_FALSE(e2e::WindowShown("澄翎助手"));
  EXPECT_EQ(program.Read("lvconfig.ini").find("ID="), std::string::npos) << program.Read("lvconfig.ini");

  e2e::Click(login, kNextX, kNextY);
  ASSERT_NE(program.WaitWindow("澄翎助手"), 0u);
  EXPECT_TRUE(WaitConfig("ID=    Lin\r\n")) << program.Read("lvconfig.ini");
}

TEST_F(Login, HoverAndDrag) {
  program.Start();
  unsigned long login = program.WaitWindow("登录");
  ASSERT_NE(login, 0u);
  const e2e::Rect before = e2e::Geometry(login);
  // The pointer away from the window first: it may rest where the button is.
  e2e::MoveTo(before.x + before.width + 40, before.y + before.height / 2);
  const std::vector<test::Argb> plain =
      e2e::WaitSettled([&] { return e2e::WindowArea(login, {0, 0, before.width, before.height}, "login-hover-before"); });
  ASSERT_FALSE(plain.empty()) << "the login window paints";
  e2e::Run("xdotool mousemove " + std::to_string(before.x + kQqX) + " " + std::to_string(before.y + kQqY));
  EXPECT_FALSE(e2e::WaitSettled([&] { return e2e::WindowArea(login, {0, 0, before.width, before.height}, "login-hover-qq"); },
                                [&](const std::vector<test::Argb>& now) { return now != plain; })
                   .empty())
      << "the button under the pointer lights";

  EXPECT_TRUE(Drag(login, 80, 50));
  const e2e::Rect after = e2e::Geometry(login);
  EXPECT_EQ(after.x - before.x, 80);
  EXPECT_EQ(after.y - before.y, 50);
  e2e::Screenshot("login-dragged");
}

// A QQ nickname service that keeps the look-up waiting: the window still
// paints, moves and closes, and once closed nothing is recorded, even when
// the nickname arrives afterwards.
TEST_F(Login, WindowAnswersWhileALookUpWaitsAndClosingRecordsNothing) {
  std::atomic<bool> answer{false};
  LoopbackHttpServer qqPortrait([&](const HttpRequest&) {
    for (int i = 0; i < 600 && !answer; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return HttpReply(200, "portraitCallBack({\"10001\":[0,1,2,3,4,5,\"late\",0]})");
  });
  LoopbackHttpServer qqAvatar([](const HttpRequest&) { return HttpReply(200, "picture"); });
  int pid = 0;
  const unsigned long login = StartQqLogin(qqPortrait, qqAvatar, &pid);
  ASSERT_NE(login, 0u);
  e2e::Click(login, kNextX, kNextY);
  e2e::WaitUntil([&] { return !qqPortrait.Requests().empty(); }, 10000);
  ASSERT_EQ(qqPortrait.Requests().size(), 1u);

  // The panel slides to its second half while the service is silent.
  const e2e::Rect before = e2e::Geometry(login);
  EXPECT_FALSE(e2e::WaitSettled([&] {
    return e2e::WindowArea(login, {0, 0, before.width, before.height}, "login-wait-1-sliding-done");
  }).empty()) << "the slide comes to rest";
  EXPECT_TRUE(Drag(login, 80, 50));
  const e2e::Rect after = e2e::Geometry(login);
  EXPECT_EQ(after.x - before.x, 80);
  EXPECT_EQ(after.y - before.y, 50);
  e2e::Screenshot("login-wait-2-moved");

  e2e::Key("alt+F4");
  EXPECT_TRUE(WaitLoginGone());
  answer = true;
  // The program ends with its last window (how it ends is not this test's).
  EXPECT_NE(program.Wait(pid, 30000), -1);
  EXPECT_EQ(program.Read("lvconfig.ini").find("ID="), std::string::npos) << program.Read("lvconfig.ini");
  EXPECT_FALSE(std::ifstream(program.File("portrait.png")).good());
  EXPECT_TRUE(qqAvatar.Requests().empty());
}

// Alt+F4 while a look-up waits on a service that does not answer: the
// look-up is let go at once and the program ends while the service still
// holds the request.
TEST_F(Login, ClosingDuringAHangingLookUpEndsTheProgram) {
  std::atomic<bool> released{false};
  std::atomic<bool> answered{false};
  LoopbackHttpServer qqPortrait([&](const HttpRequest&) {
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    answered = true;
    return HttpReply(200, "portraitCallBack({\"10001\":[0,1,2,3,4,5,\"late\",0]})");
  });
  // Lets the service go however the test ends, before the server waits for it.
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } release{released};
  LoopbackHttpServer qqAvatar([](const HttpRequest&) { return HttpReply(200, "picture"); });
  int pid = 0;
  const unsigned long login = StartQqLogin(qqPortrait, qqAvatar, &pid);
  ASSERT_NE(login, 0u);
  e2e::Click(login, kNextX, kNextY);
  ASSERT_TRUE(e2e::WaitUntil([&] { return !qqPortrait.Requests().empty(); }, 10000));
  e2e::Screenshot("login-hanging-1-waiting");

  e2e::Key("alt+F4");
  EXPECT_TRUE(WaitLoginGone());
  // The look-up's own time-out lies far beyond this wait.
  EXPECT_NE(program.Wait(pid, 10000), -1) << "the program still runs";
  EXPECT_FALSE(answered);
  e2e::Screenshot("login-hanging-2-closed");
  EXPECT_EQ(program.Read("lvconfig.ini").find("ID="), std::string::npos);
  EXPECT_TRUE(qqAvatar.Requests().empty());
}

}  // namespace
