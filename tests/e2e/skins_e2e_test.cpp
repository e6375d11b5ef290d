// Skins as a person changes them: the skin window under its button, a built-in
// skin, a picture of one's own through the open-file dialog, and that picture
// again at the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pictures.h"
#include "tests/support/text_contrast.h"

namespace {

const char kAccount[] = "[Lumvale helper]\r\nquote=http://127.0.0.1:9/?encode=text\r\nskin=skin_a\r\n\r\n[sign up]\r\nID=tester\r\n";
// The page control's place in the main window.
constexpr int kPageX = 10, kPageY = 12;

constexpr test::Argb kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
// Its average: 13 of the 25 columns read are red, so (132, 0, 122).
constexpr test::Argb kGround = 0xFF84007A;

int Distance(test::Argb a, test::Argb b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return d;
}

class Skins : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  }

  // The config once it holds `text`, waiting a little for the program to write it.
  bool WaitConfig(const std::string& text) {
    return e2e::WaitUntil([&] { return program.Read("lvconfig.ini").find(text) != std::string::npos; }, 10000);
  }
  // Whether the skin window has folded away, waiting a little for it.
  static bool WaitSkinWindowGone() {
    return e2e::WaitUntil([] { return !e2e::WindowShown("换肤"); }, 3000);
  }

  // Drops the skin window down; it, once it has painted, or 0.
  unsigned long OpenSkinWindow(unsigned long main) {
    e2e::Click(main, 853 + 9, 22 + 6);
    unsigned long skin = program.WaitWindow("换肤");
    if (skin == 0) return 0;
    const bool painted = !e2e::WaitSettled([&] { return e2e::WindowArea(skin, {0, 0, 226, 132}, "skins-window"); }).empty();
    return painted ? skin : 0;
  }

  // The main window's pixels, as a picture.
  static test::DecodedPicture WindowPicture(unsigned long main, const std::string& name) {
    const e2e::Rect at = e2e::Geometry(main);
    return {at.width, at.height, e2e::WindowArea(main, {0, 0, at.width, at.height}, name)};
  }

  // Waits until the page shows `picture` (400 x 300, red left of blue)
  // composed on its average; the main window's pixels last seen.
  static test::DecodedPicture WaitOwnPicture(unsigned long main, const std::string& name, bool* shown) {
    test::DecodedPicture window;
    auto at = [&](int x, int y) { return window.At(kPageX + x, kPageY + y); };
    *shown = e2e::WaitUntil(
        [&] {
          window = WindowPicture(main, name);
          return Distance(at(900, 40), kGround) <= 2 && Distance(at(259 + 399 + 10, 113 + 150), kGround) <= 2 &&
                 Distance(at(259 + 100, 113 + 60), kRed) <= 2 && Distance(at(259 + 300, 113 + 60), kBlue) <= 2;
        },
        15000);
    return window;
  }

  e2e::Program program;
};

TEST_F(Skins, BuiltInSkinThenOwnPictureWhichStaysAfterRestart) {
  program.Write("lvconfig.ini", kAccount);
  // 400 x 300, left half red and right half blue: it keeps its size and lies
  // at (259, 113) of the page on its average colour.
  const std::vector<std::uint8_t> picture =
      test::EncodePicture(400, 300, [](int x, int) { return x < 200 ? kRed : kBlue; }, "PNG");
  program.Write("own skin.png", std::string(picture.begin(), picture.end()));
  const std::string path = program.File("own skin.png");

  int pid = program.Start();
  unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(WaitConfig("skin1=\r\n"));  // the saved skin applied at start
  ASSERT_FALSE(e2e::SettledPage(main, "skins-start-city").empty()) << "the home page paints";

  // The skin window drops down at the main window's left + 678, top + 40.
  unsigned long skin = OpenSkinWindow(main);
  ASSERT_NE(skin, 0u);
  const e2e::Rect mainRect = e2e::Geometry(main);
  EXPECT_TRUE(e2e::WaitAt(skin, mainRect.x + 678, mainRect.y + 40));
  const e2e::Rect skinRect = e2e::Geometry(skin);
  EXPECT_EQ(skinRect.x, mainRect.x + 678);
  EXPECT_EQ(skinRect.y, mainRect.y + 40);
  EXPECT_EQ(skinRect.width, 226);
  EXPECT_EQ(skinRect.height, 132);
  e2e::Screenshot("skins-window-open");

  // It folds away when the focus leaves it, and drops down again.
  e2e::Click(main, 470, 616);  // the frame under the page buttons
  EXPECT_TRUE(WaitSkinWindowGone());
  skin = OpenSkinWindow(main);
  ASSERT_NE(skin, 0u);

  // The night thumbnail: second row, third column of the group box at (8, 15).
  e2e::Click(skin, 8 + 140 + 34, 15 + 44 + 21);
  ASSERT_TRUE(WaitConfig("skin=skin_f\r\nskin1=\r\n"));
  EXPECT_TRUE(WaitSkinWindowGone());
  EXPECT_FALSE(e2e::SettledPage(main, "skins-night").empty());

  // Own picture: the dialog takes the typed path; Enter belongs to the
  // program's hot keys, so the dialog's Open button is pressed with Alt+O.
  skin = OpenSkinWindow(main);
  ASSERT_NE(skin, 0u);
  e2e::Click(skin, 73 + 38, 104 + 11);
  unsigned long dialog = program.WaitWindow("选择皮肤");
  ASSERT_NE(dialog, 0u);
  auto dialogArea = [&] {
    const e2e::Rect at = e2e::Geometry(dialog);
    return e2e::WindowArea(dialog, {0, 0, at.width, at.height}, "skins-dialog");
  };
  ASSERT_FALSE(e2e::WaitSettled(dialogArea).empty()) << "the dialog paints";
  e2e::Type(path);
  ASSERT_FALSE(e2e::WaitSettled(dialogArea).empty()) << "the dialog shows what was typed";
  e2e::Key("alt+o");
  ASSERT_TRUE(WaitConfig("skin=skin_f\r\nskin1=" + path + "\r\n"));
  bool shown = false;
  test::DecodedPicture window = WaitOwnPicture(main, "skins-own-picture", &shown);
  EXPECT_TRUE(shown) << std::hex << window.At(kPageX + 900, kPageY + 40) << " "
                     << window.At(kPageX + 259 + 100, kPageY + 113 + 60) << " "
                     << window.At(kPageX + 259 + 300, kPageY + 113 + 60);

  // The next start composes the same picture again, though "skin" names skin_f.
  e2e::Run("kill " + std::to_string(pid));
  ASSERT_NE(program.Wait(pid, 10000), -1);
  pid = program.Start();
  main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  window = WaitOwnPicture(main, "skins-own-picture-after-restart", &shown);
  EXPECT_TRUE(shown) << std::hex << window.At(kPageX + 900, kPageY + 40) << " "
                     << window.At(kPageX + 259 + 100, kPageY + 113 + 60);
  EXPECT_EQ(program.Read("lvconfig.ini").find("skin=skin_f\r\nskin1=" + path + "\r\n") != std::string::npos, true);
  EXPECT_TRUE(program.Running(pid));
}

// The skin window stays loaded for the whole run: Alt+F4 and Escape fold it
// away as losing the focus does, and the skin button drops it down again.
TEST_F(Skins, AltF4AndEscapeFoldTheSkinWindowAwayAndTheButtonOpensItAgain) {
  program.Write("lvconfig.ini", kAccount);
  const int pid = program.Start();
  const unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  ASSERT_FALSE(e2e::SettledPage(main, "skins-close-start").empty()) << "the home page paints";
  for (const char* key : {"alt+F4", "Escape"}) {
    SCOPED_TRACE(key);
    const unsigned long skin = OpenSkinWindow(main);
    ASSERT_NE(skin, 0u);
    e2e::Run("xdotool windowactivate --sync " + std::to_string(skin) + " key --clearmodifiers " + key);
    EXPECT_TRUE(WaitSkinWindowGone());
    const unsigned long again = OpenSkinWindow(main);
    ASSERT_NE(again, 0u) << "the skin button opens the window again";
    e2e::Screenshot(std::string("skins-open-again-after-") + key);
    e2e::Click(main, 470, 616);  // the frame under the page buttons: the focus leaves it
    EXPECT_TRUE(WaitSkinWindowGone());
  }
  EXPECT_EQ(program.Trace().find("unloaded"), std::string::npos) << program.Trace();
  EXPECT_TRUE(program.Running(pid));
}

// The night skin as a person reads it: the home page's title, greeting and
// quotation and the about page's title and credits, each measured on the
// screen against the night picture behind it.
TEST_F(Skins, TextsReadOnTheNightSkin) {
  test_support::LoopbackHttpServer quotes([](const test_support::HttpRequest&) {
    return test_support::HttpReply(
        200, reinterpret_cast<const char*>(u8"夜色温柔，星光替我们记住了来时的路；愿你在每一个安静的夜里，都能听见心里的声音。"),
        {{"Content-Type", "text/plain; charset=utf-8"}});
  });
  // The nickname 澄翎 in GBK.
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nquote=" + quotes.Url("/") + "\r\nskin=skin_f\r\n\r\n"
                                "[sign up]\r\nID=\xB3\xCE\xF4\xE1\r\n");
  const std::string night = e2e::Artwork("skin_f.png");
  const test::DecodedPicture behind = test::DecodePicture(std::vector<std::uint8_t>(night.begin(), night.end()));
  ASSERT_EQ(behind.width, 918);
  program.Start();
  unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(WaitConfig("skin=skin_f\r\nskin1=\r\n"));
  EXPECT_TRUE(e2e::WaitUntil([&] { return !quotes.Requests().empty(); }, 15000));

  struct Text {
    const char* unit;
    int x, y, width, height;  // its place on the page control
  };
  const struct {
    const char* page;
    int navX;  // the page button's middle in the window
    std::vector<Text> texts;
  } pages[] = {
      {"home", 10 + 92, {{"title", 40, 10, 128, 20}, {"greeting", 222, 84, 600, 100}, {"quotation", 94, 212, 728, 136}}},
      {"about", 744 + 92, {{"title", 94, 28, 736, 128}, {"credits", 238, 164, 416, 352}}},
  };
  std::vector<test::Argb> before;  // the page shown before the click
  for (const auto& page : pages) {
    e2e::Click(main, page.navX, 539 + 35);
    auto read = [&](const test::DecodedPicture& window, const Text& text) {
      return test::ReadText(test::Crop(window, kPageX + text.x, kPageY + text.y, text.width, text.height),
                            test::Crop(behind, text.x, text.y, text.width, text.height));
    };
    // The page once it has changed, shows every text and no longer changes.
    test::DecodedPicture window;
    const std::vector<test::Argb> settled = e2e::WaitSettled(
        [&] {
          window = WindowPicture(main, std::string("skins-night-") + page.page);
          return window.pixels;
        },
        [&](const std::vector<test::Argb>& now) {
          return now != before && std::all_of(page.texts.begin(), page.texts.end(),
                                              [&](const Text& text) { return read(window, text).pixels > 20; });
        });
    EXPECT_FALSE(settled.empty()) << page.page << ": the page's texts show";
    before = window.pixels;
    for (const Text& text : page.texts) {
      SCOPED_TRACE(std::string(page.page) + " " + text.unit);
      const test::TextReading reading = read(window, text);
      EXPECT_GT(reading.pixels, 20);
      EXPECT_GE(reading.lowest, 4.5) << "at " << reading.x << "," << reading.y;
    }
  }
}

// The mark over the current thumbnail takes no click of its own: a click on
// the middle of that thumbnail, where the mark lies, applies its skin.
TEST_F(Skins, TheThumbnailUnderTheMarkTakesTheClick) {
  // An unknown skin: the message at start, and the mark stays where the
  // template put it, over the first thumbnail.
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nquote=http://127.0.0.1:9/?encode=text\r\nskin=Skin_a\r\n\r\n"
                                "[sign up]\r\nID=tester\r\n");
  program.Start();
  ASSERT_TRUE(program.WaitTrace("msgbox 信息： 未知错误"));
  unsigned long box = program.WaitWindow("信息：");
  ASSERT_NE(box, 0u);
  e2e::Run("xdotool windowactivate --sync " + std::to_string(box));
  e2e::Key("space");
  unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  ASSERT_FALSE(e2e::SettledPage(main, "skins-unknown-skin").empty()) << "the home page paints";

  // The middle of the city thumbnail, (8 + 34, 15 + 21), lies under the mark at (31, 25).
  unsigned long skin = OpenSkinWindow(main);
  ASSERT_NE(skin, 0u);
  e2e::Screenshot("skins-mark-over-the-first-thumbnail");
  e2e::Click(skin, 8 + 34, 15 + 21);
  ASSERT_TRUE(WaitConfig("skin=skin_a\r\nskin1=\r\n"));
  EXPECT_TRUE(WaitSkinWindowGone());

  // Now the current one: the window folds away as the skin applies again.
  skin = OpenSkinWindow(main);
  ASSERT_NE(skin, 0u);
  e2e::Click(skin, 8 + 34, 15 + 21);
  EXPECT_TRUE(WaitSkinWindowGone());
  EXPECT_FALSE(e2e::SettledPage(main, "skins-mark-click-applied").empty());
}

}  // namespace
