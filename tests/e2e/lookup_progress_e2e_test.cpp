// A Baidu look-up as a person meets it when the service keeps a name waiting:
// the panel shows no earlier account while it asks, 登录 records nothing, the
// waiting answer never lands once the person has gone back, and fetched
// portraits take the round and rounded shapes of the default avatar.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "login_points.h"
#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pictures.h"

namespace {

using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;

using namespace login_points;

// The login window's avatar box (90 x 90) and the home page's (100 x 100).
constexpr int kLoginAvatarX = 6 + 139, kLoginAvatarY = 7 + 111, kLoginAvatarSide = 90;
constexpr int kHomeAvatarX = 10 + 94, kHomeAvatarY = 12 + 84, kHomeAvatarSide = 100;

const test::Argb kAliceColour = 0xFFD02828, kBobColour = 0xFF2030D0, kHangColour = 0xFF20B040;

bool Near(test::Argb a, test::Argb b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 40) return false;
  return true;
}

// The return button's backdrop is the blue bar while the button shows.
bool ReturnShown(const test::DecodedPicture& screen, const e2e::Rect& at) {
  const test::Argb backdrop = screen.At(at.x + kReturnX, at.y + kReturnY);
  return int(backdrop & 0xFF) > int(backdrop >> 16 & 0xFF) + 60;
}

class LookupProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) FAIL() << "no display to test on";
  }
  void TearDown() override { release = true; }

  std::string Config() const { return program.Read("lvconfig.ini"); }
  bool WaitConfig(const std::string& line) const {
    return e2e::WaitUntil([&] { return Config().find(line) != std::string::npos; }, 15000);
  }
  // Waits until `state` holds on the screen; the last screen looked at.
  test::DecodedPicture WaitScreen(const std::string& name, const std::function<bool(const test::DecodedPicture&)>& state) {
    test::DecodedPicture screen;
    e2e::WaitUntil(
        [&] {
          screen = e2e::ScreenshotPixels(name);
          return state(screen);
        },
        15000);
    return screen;
  }
  // Waits until two screens in a row are alike: the slides have ended.
  void WaitSettled(const std::string& name) {
    e2e::WaitSettled([&] { return e2e::ScreenshotPixels(name).pixels; }, nullptr, 15000);
  }

  std::atomic<bool> release{false};
  LoopbackHttpServer panel{[this](const HttpRequest& r) {
    std::string name = "Bob", portrait = "bob";
    if (r.target.ends_with("un=alice")) name = "\xE7\x88\xB1\xE4\xB8\xBD\xE4\xB8\x9D", portrait = "alice";  // 爱丽丝
    if (r.target.ends_with("un=hang")) {
      name = "Hang", portrait = "hang";
      for (int i = 0; i < 1200 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return HttpReply(200, "{\"data\":{\"portrait_h\":\"" + portrait + "\",\"name_show\":\"" + name + "\"}}");
  }};
  LoopbackHttpServer portraits{[](const HttpRequest& r) {
    const test::Argb colour = r.target.ends_with("alice") ? kAliceColour
                              : r.target.ends_with("hang") ? kHangColour
                                                           : kBobColour;
    const auto png = test::SolidPicture(140, 140, colour);
    return HttpReply(200, std::string(png.begin(), png.end()), {{"Content-Type", "image/png"}});
  }};
  e2e::Program program;
};

TEST_F(LookupProgress, WaitingLookUpShowsNoEarlierAccountAndItsLateAnswerNeverLands) {
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                "[lookup]\r\nBaiduPanel=" + panel.Url("") + "\r\nBaiduPortrait=" + portraits.Url("") + "\r\n");
  program.Start();
  const unsigned long login = program.WaitWindow("登录");
  ASSERT_NE(login, 0u);
  const e2e::Rect at = e2e::Geometry(login);
  const int avatarX = at.x + kLoginAvatarX, avatarY = at.y + kLoginAvatarY;
  auto avatarCentre = [&](const test::DecodedPicture& s) {
    return s.At(avatarX + kLoginAvatarSide / 2, avatarY + kLoginAvatarSide / 2);
  };
  WaitSettled("lookup-0-choice");

  // Alice is found: her portrait sits round in the ring, its corners cut.
  e2e::Click(login, kBaiduX, kBaiduY);
  WaitSettled("lookup-0-input");
  e2e::Type("alice");
  e2e::Click(login, kNextX, kNextY);
  ASSERT_TRUE(WaitConfig("ID=" + std::string("\xB0\xAE\xC0\xF6\xCB\xBF") + "\r\n")) << Config();  // 爱丽丝 in GBK
  test::DecodedPicture screen =
      WaitScreen("lookup-1-alice", [&](const test::DecodedPicture& s) { return Near(avatarCentre(s), kAliceColour); });
  ASSERT_TRUE(Near(avatarCentre(screen), kAliceColour)) << std::hex << avatarCentre(screen);
  EXPECT_FALSE(Near(screen.At(avatarX + 3, avatarY + 3), kAliceColour));
  EXPECT_FALSE(Near(screen.At(avatarX + kLoginAvatarSide - 4, avatarY + kLoginAvatarSide - 4), kAliceColour));

  // Back, another name, and a service that keeps it waiting.
  e2e::Click(login, kReturnX, kReturnY);
  WaitScreen("lookup-1-back", [&](const test::DecodedPicture& s) { return !ReturnShown(s, at); });
  e2e::Click(login, kInputX, kInputY);
  e2e::Key("ctrl+a");
  e2e::Type("hang");
  e2e::Click(login, kNextX, kNextY);
  ASSERT_TRUE(e2e::WaitUntil([&] { return panel.Requests().size() == 2; }, 15000));
  EXPECT_TRUE(panel.Requests()[1].target.ends_with("un=hang"));
  WaitSettled("lookup-2-asking");
  screen = e2e::ScreenshotPixels("lookup-2-asking");
  // No earlier portrait while it asks (the nickname box says 正在查询…).
  EXPECT_FALSE(Near(avatarCentre(screen), kAliceColour)) << std::hex << avatarCentre(screen);
  EXPECT_TRUE(ReturnShown(screen, at));

  // 登录 now records nothing and opens nothing: the return click after it is
  // handled (the panel slides back), so the 登录 click was too.
  const std::string before = Config();
  e2e::Click(login, kNextX, kNextY);
  e2e::Click(login, kReturnX, kReturnY);
  WaitScreen("lookup-3-back-again", [&](const test::DecodedPicture& s) { return !ReturnShown(s, at); });
  EXPECT_FALSE(e2e::WindowShown("澄翎助手"));
  EXPECT_EQ(Config(), before);

  // The waiting answer comes now that the person has gone back: it never
  // lands, while the next name's answer does.
  release = true;
  e2e::Click(login, kInputX, kInputY);
  e2e::Key("ctrl+a");
  e2e::Type("bob");
  e2e::Click(login, kNextX, kNextY);
  bool hangRecorded = false;
  ASSERT_TRUE(e2e::WaitUntil(
      [&] {
        const std::string config = Config();
        hangRecorded = hangRecorded || config.find("ID=Hang") != std::string::npos;
        return config.find("ID=Bob\r\n") != std::string::npos;
      },
      15000))
      << Config();
  screen = WaitScreen("lookup-4-bob", [&](const test::DecodedPicture& s) { return Near(avatarCentre(s), kBobColour); });
  EXPECT_TRUE(Near(avatarCentre(screen), kBobColour)) << std::hex << avatarCentre(screen);
  WaitSettled("lookup-4-bob");

  e2e::Click(login, kNextX, kNextY);
  const unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  EXPECT_TRUE(e2e::WaitUntil([] { return !e2e::WindowShown("登录"); }, 15000));
  EXPECT_FALSE(hangRecorded);
  EXPECT_NE(Config().find("ID=Bob\r\n"), std::string::npos) << Config();
  const std::string portrait = program.Read("portrait.png");
  EXPECT_EQ(test::DecodePicture(std::vector<std::uint8_t>(portrait.begin(), portrait.end())).At(70, 70), kBobColour);

  // The home page shows Bob's portrait with the default avatar's rounded corners.
  const e2e::Rect home = e2e::Geometry(main);
  const int homeX = home.x + kHomeAvatarX, homeY = home.y + kHomeAvatarY;
  screen = WaitScreen("lookup-5-home", [&](const test::DecodedPicture& s) {
    return Near(s.At(homeX + kHomeAvatarSide / 2, homeY + kHomeAvatarSide / 2), kBobColour);
  });
  EXPECT_TRUE(Near(screen.At(homeX + kHomeAvatarSide / 2, homeY + kHomeAvatarSide / 2), kBobColour));
  EXPECT_TRUE(Near(screen.At(homeX + 10, homeY + kHomeAvatarSide / 2), kBobColour));
  EXPECT_FALSE(Near(screen.At(homeX + 1, homeY + 1), kBobColour));
  EXPECT_FALSE(Near(screen.At(homeX + kHomeAvatarSide - 2, homeY + kHomeAvatarSide - 2), kBobColour));
}

}  // namespace
