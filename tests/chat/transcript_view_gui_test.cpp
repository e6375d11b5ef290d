// The transcript in a real web view: the extensionless GBK page and style
// sheet served with their types, the link script's route to a bound program
// routine, and no script that arrives in a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_bubble.h"
#include "chat/chat_view.h"
#include "chat/chat_view_globals.h"
#include "chat/text_routines.h"
#include "platform/runtime/app.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/window.h"
#include "tests/support/gui_app.h"
#include "tests/support/temp_dir.h"

namespace {

class TranscriptViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::EnsureGuiApplication();
    chat::InitChatViewGlobals();
    // The main window's handlers are not registered: only its web view matters.
    ASSERT_TRUE(rt::LoadWindow("MainWindow"));
    rt::Unit("MainWindow", "选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 5);
  }

  // Runs `expression` in the page until the bound routine hands back a text
  // that contains `expected`; that text, or the last one seen.
  std::string Probe(const std::string& expression, const std::string& expected) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      std::size_t before = calls.size();
      rt::Unit("MainWindow", "浏览框EX1").Call("RunScript", {chat::ChatViewTextToUtf16(expression)});
      for (int i = 0; i < 20 && calls.size() == before; ++i) rt::WaitProcessing(25);
      if (calls.size() > before && calls.back().find(expected) != std::string::npos) return calls.back();
    }
    return calls.empty() ? "" : calls.back();
  }

  test::TempDir dir;
  std::vector<rt::Text> calls;
};

TEST_F(TranscriptViewTest, PageRendersGbkWithItsSheetAndRunsOnlyItsOwnScript) {
  chat::ChatView view;
  chat::ChatViewOptions options;
  options.rightStyle = "14", options.leftStyle = "14";
  options.resourceFolder = rt::ProgramPath(dir.Path()) + "/res/";
  options.linkCallback = [this](const rt::Text& href) { calls.push_back(href); };
  view.Setup(rt::Unit("MainWindow", "浏览框EX1"), options);

  rt::Text bubble = chat::BuildChatBubble(
      "1", 1, "", "pic_tl.png", "", "中文<b>粗</b><script>window.pwned=1</script>"
      "<img src=x onerror=\"window.pwned2=1\"><a id=\"js\" href=\"javascript:window.pwned3=1\">x</a>", -1);
  view.AppendHtml(bubble);

  std::string seen = Probe(
      "OpenWithE([document.characterSet, getComputedStyle(document.querySelector('.bubble_left')).cssFloat,"
      "document.querySelector('.bubble_left b').textContent, String(window.pwned), String(window.pwned2)].join('|'))",
      "粗");
  EXPECT_EQ(seen, "GBK|left|粗|undefined|undefined");

  // The link script gives each link its route to the bound routine.
  seen = Probe("document.querySelector('.head_left a').click()", "vuva");
  EXPECT_EQ(seen, "vuva://{1}/");
  // A javascript: link is routed too, never run.
  seen = Probe("document.getElementById('js').click()", "javascript");
  EXPECT_EQ(seen, "javascript:window.pwned3=1");
  seen = Probe("OpenWithE('after:' + String(window.pwned3))", "after:");
  EXPECT_EQ(seen, "after:undefined");
}

}  // namespace
