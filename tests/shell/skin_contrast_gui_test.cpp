// The program's texts over every built-in skin, on the offscreen platform:
// each text unit of each page is found on the rendered window by hiding it
// for a moment, and its colour is measured against the pixels behind it.
// The home page carries a long nickname and a quotation of three lines, as
// the longest ones a person meets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "shell/skin_window.h"
#include "tests/support/gui_app.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_contrast.h"
#include "tests/support/unit_pictures.h"

namespace {

using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

rt::Unit Main(const char* unit) { return rt::Unit("MainWindow", unit); }

// Fills the greeting label's 600 pixels at its size.
const char kNickname[] = "澄澈晚风里同行的旅人小林";
const char8_t kQuotation[] =
    u8"世界上只有一种真正的英雄主义，那就是在认清生活的真相之后依然热爱生活。山不让尘，川不辞盈，"
    u8"愿你我都能在平凡的日子里，把每一个清晨和黄昏都过成值得记住的模样。——摘自一位朋友写在旧书扉页上的话";

struct Page {
  int number;
  std::vector<const char8_t*> texts;
};
const Page kPages[] = {
    {1, {u8"标签EX_标题", u8"标签EX_问候语", u8"标签EX_问候语1"}},
    {2, {u8"标签EX_搜索状态"}},
    {3, {u8"标签EX1", u8"标签EX8", u8"标签EX2", u8"标签EX3", u8"标签EX4", u8"标签EX5", u8"标签EX6"}},
    {4, {u8"标签EX25", u8"标签EX26", u8"标签EX28", u8"标签EX30", u8"标题"}},
    {6, {u8"标签EX7", u8"标签EX_开发者"}},
};

struct Skin {
  const char* id;
  void (*apply)();
};
const Skin kSkins[] = {{"skin_a", ApplySkinA}, {"skin_b", ApplySkinB}, {"skin_c", ApplySkinC},
                       {"skin_d", ApplySkinD}, {"skin_e", ApplySkinE}, {"skin_f", ApplySkinF}};

class SkinContrastTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    quotes = new LoopbackHttpServer([](const HttpRequest&) {
      return HttpReply(200, Utf8(kQuotation), {{"Content-Type", "text/plain; charset=utf-8"}});
    });
    dir = std::make_unique<test::TempDir>();
    test_support::UseProgramDir(dir->Path(), "[Lumvale helper]\r\nskin=skin_a\r\nquote=" + quotes->Url("/") +
                                                 "\r\n[sign up]\r\nID=" + kNickname + "\r\n");
    test_support::EnsureGuiApplication();
    test_support::AnswerMessageBoxes();
    InitAllGlobals();
    RegisterMainWindowHandlers();
    RegisterSkinHandlers();
    ASSERT_TRUE(rt::LoadWindow("MainWindow"));
    // The greeting thread has written the quotation; the search page shows
    // its longest status.
    for (int i = 0; i < 500 && Main("标签EX_问候语1").Caption().empty(); ++i) rt::WaitProcessing(20);
    ASSERT_FALSE(Main("标签EX_问候语1").Caption().empty());
    Main("标签EX_搜索状态").SetCaption("找到 400000 个结果\r\n用时 1234 毫秒");
  }
  static void TearDownTestSuite() { dir.reset(); }

  static LoopbackHttpServer* quotes;
  static inline std::unique_ptr<test::TempDir> dir;
};
LoopbackHttpServer* SkinContrastTest::quotes = nullptr;

TEST_F(SkinContrastTest, EveryTextReadsOnEveryBuiltInSkin) {
  const std::string window = Utf8(u8"澄翎助手");
  for (const Skin& skin : kSkins) {
    skin.apply();
    for (const Page& page : kPages) {
      Main("选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, page.number);
      rt::ProcessPendingMessages();
      test_support::SaveWindowPicture(window, std::string("contrast-") + skin.id + "-page" + std::to_string(page.number));
      for (const char8_t* text : page.texts) {
        SCOPED_TRACE(std::string(skin.id) + " page " + std::to_string(page.number) + " " + Utf8(text));
        const test_support::UnitAndBehind unit = test_support::PaintUnitAndBehind(window, Utf8(text));
        const test::TextReading reading = test::ReadText(unit.shown, unit.behind);
        EXPECT_GT(reading.pixels, 20);
        EXPECT_GE(reading.lowest, 4.5) << "text " << std::hex << reading.colour << std::dec << " at " << reading.x
                                       << "," << reading.y << " of the unit";
      }
    }
  }
}

}  // namespace
