// The transcript in a real web view: the extensionless GBK page and style
// sheet served with their types, the link script's route to a bound program
// routine, and no script that arrives in a message.
#include <gtest/gtest.h>

#include <filesystem>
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
#include "tests/support/loopback_http_server.h"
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
    // The view's event tells each finished load, 1 when it succeeded.
    rt::RegisterHandlers({{"OnTranscriptViewEvent", rt::Handler([](const rt::EventArgs& e) {
                             loads += e.a == 1;
                             failures += e.a == 0;
                             return 0;
                           })}});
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

  // A view as the main window sets it up, its links routed to `calls`.
  void SetUpView(chat::ChatView& view) {
    chat::ChatViewOptions options;
    options.rightStyle = "14", options.leftStyle = "14";
    options.transparent = 1;
    options.resourceFolder = rt::ProgramPath(dir.Path()) + "/res/";
    options.linkCallback = [this](const rt::Text& href) { calls.push_back(href); };
    view.Setup(rt::Unit("MainWindow", "浏览框EX1"), options);
  }

  static inline int loads = 0, failures = 0;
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

// Markup a chatbot or a user could send that names outside addresses or
// restyles the page; "%" stands for a loopback server's address.
const char* const kHostileMarkup[] = {
    "<img src=%/img>",
    "<img srcset=\"%/srcset 2x\">",
    "<picture><source srcset=%/source><img></picture>",
    "<input type=image src=%/input>",
    "<video poster=%/poster src=%/video></video>",
    "<audio autoplay src=%/audio></audio>",
    "<link rel=stylesheet href=%/sheet>",
    "<link rel=prefetch href=%/prefetch>",
    "<link rel=icon href=%/icon>",
    "<iframe src=%/frame></iframe>",
    "<object data=%/object></object>",
    "<embed src=%/embed>",
    "<table background=%/table><tr><td>t</td></tr></table>",
    "<svg><image href=%/svg /></svg>",
    "<base href=%/base/><img src=relative.png>",
    "<style>@import url(%/import);body{background:navy}.bubble_left{display:none}</style>",
    "<div style=\"width:9px;height:9px;background:url(%/inline)\"></div>",
    "<body bgcolor=navy background=%/bodybg hidden class=head_left>",
    "<html hidden dir=rtl>",
    "<meta http-equiv=refresh content=\"0;url=%/refresh\">",
    "<form action=%/form><button id=send>s</button></form>",
};

std::string Fill(std::string markup, const std::string& address) {
  for (std::size_t at = markup.find('%'); at != std::string::npos; at = markup.find('%', at + address.size()))
    markup.replace(at, 1, address);
  return markup;
}

TEST_F(TranscriptViewTest, MessagesLoadNothingFromOutsideAndKeepThePageStyle) {
  test_support::LoopbackHttpServer server([](const test_support::HttpRequest&) {
    return test_support::HttpReply(200, "x", {{"Content-Type", "image/png"}});
  });
  const std::string address = "http://127.0.0.1:" + std::to_string(server.Port());

  chat::ChatView view;
  SetUpView(view);
  test::Put(dir.File("outside.png"), test::Get(dir.File("res/success.png")));

  int bubbles = 0;
  for (const char* markup : kHostileMarkup) {
    rt::Text bubble = chat::BuildChatBubble("1", 1, "", "pic_tl.png", "", Fill(markup, address), -1);
    view.AppendHtml(bubble);
    ++bubbles;
  }
  // The page's own pictures, also named by their file and sized by their
  // style as packed pictures are, still show; a data: picture and a file
  // outside the folder do not.
  rt::Text pictures = chat::BuildChatBubble(
      "1", 1, "", "success.png", "",
      "<img id=data src=\"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\">"
      "<img id=inside style=\"width:64px;height:48px\" src=\"file://" + dir.File("res/success.png") + "\">"
      "<img id=file src=\"file://" + dir.File("outside.png") + "\">", -1);
  view.AppendHtml(pictures);
  ++bubbles;

  const std::string count = "count:" + std::to_string(bubbles);
  EXPECT_EQ(Probe("OpenWithE('count:'+document.querySelectorAll('.bubble_left').length)", count), count);
  Probe("document.getElementById('send').click();OpenWithE('clicked')", "clicked");
  rt::WaitProcessing(1500);

  std::string seen = Probe(
      "var b=document.body,s=getComputedStyle(b),l=document.querySelectorAll('.bubble_left');"
      "OpenWithE(['page',location.href.endsWith('/res/msg'),s.backgroundColor,s.display,b.attributes.length,"
      "document.documentElement.attributes.length,getComputedStyle(l[0]).display,"
      "[].slice.call(document.querySelectorAll('.head_left img')).pop().naturalWidth>0,"
      "document.getElementById('data').naturalWidth,document.getElementById('inside').naturalWidth,"
      "document.getElementById('inside').offsetWidth,"
      "document.getElementById('file').naturalWidth,"
      // A refused picture takes no room (no broken-picture sign), and no frame is left.
      "[].filter.call(document.images,function(i){return !i.naturalWidth&&i.offsetWidth}).length,"
      "document.querySelectorAll('iframe,frame,object').length].join('|'))",
      "page|");
  EXPECT_EQ(seen, "page|true|rgba(0, 0, 0, 0)|block|0|0|block|true|0|14|64|0|0|0");
  std::string requested;
  for (const auto& request : server.Requests()) requested += request.target + " ";
  EXPECT_EQ(requested, "");
}

// A message is added to the shown page: it neither reloads the page nor,
// with a refresh of its own, makes the page reload itself.
TEST_F(TranscriptViewTest, AMessageNeitherReloadsThePageNorMakesItReload) {
  chat::ChatView view;
  loads = 0;
  SetUpView(view);
  for (int i = 0; i < 200 && loads == 0; ++i) rt::WaitProcessing(25);
  ASSERT_EQ(loads, 1);
  rt::Text refresh = chat::BuildChatBubble("1", 1, "", "", "", "<meta http-equiv=refresh content=0>", -1);
  view.AppendHtml(refresh);
  rt::Text after = chat::BuildChatBubble("1", 1, "", "", "", "after", -1);
  view.AppendHtml(after);
  EXPECT_EQ(Probe("OpenWithE('shown:'+document.querySelectorAll('.bubble_left').length)", "shown:2"), "shown:2");
  EXPECT_EQ(loads, 1);
}

// Markup that, copied into the page as it came, hides, swallows or moves
// the messages after it.
const char* const kHidingMarkup[] = {
    "<!--", "<plaintext>", "<textarea>", "<xmp>", "<title>", "<style>", "<script>", "<noscript>",
    "<iframe>", "<div style=\"position:fixed;left:0;top:0;width:100%;height:100%;background:red\">fixed",
    "</div></div></div>", "<table><tr><td>", "<select>", "<a href=x>", "<img name=body src=x>",
    "x</div></div></div><div style=\"position:fixed;left:0;top:0;width:100%;height:100%;background:red;z-index:9\">",
    "<embed name=body><embed name=scrollingElement><embed name=getElementsByTagName>",
};

TEST_F(TranscriptViewTest, EachMessageEndsInsideItsOwnBubble) {
  chat::ChatView view;
  SetUpView(view);
  for (const char* markup : kHidingMarkup) {
    rt::Text bubble = chat::BuildChatBubble("1", 1, "", "pic_tl.png", "", markup, -1);
    view.AppendHtml(bubble);
    rt::Text next = chat::BuildChatBubble("1", 1, "", "pic_tl.png", "", "<b>next</b>", -1);
    view.AppendHtml(next);
  }
  view.ScrollToBottom();
  // Every message is a child of the page's body, every "next" shows bold in
  // a bubble of its own, and the last one lies inside the view, where
  // nothing of a fixed message covers it (once the page shows them all: the
  // window went on with its events while they were rewritten).
  const std::size_t count = std::size(kHidingMarkup);
  const std::string wanted = "page|" + std::to_string(2 * count) + "|" + std::to_string(count) + "|true|next";
  const std::string seen = Probe(
      "var n=document.querySelectorAll('body>.msg').length,b=[].slice.call(document.querySelectorAll('.bubble_left'))"
      ".filter(function(e){return e.innerHTML=='<b>next</b>'}),last=b[b.length-1].getBoundingClientRect(),"
      "hit=document.elementFromPoint(last.left+last.width/2,last.top+last.height/2);"
      "OpenWithE(['page',n,b.length,last.bottom<=innerHeight&&last.top>=0,hit&&hit.textContent].join('|'))",
      wanted);
  EXPECT_EQ(seen, wanted);
}

// A load of the page that fails (its file is a folder when the transcript
// is cleared) shows no page about the failure, and the next messages load
// the page again and show.
TEST_F(TranscriptViewTest, AfterAFailedLoadTheNextMessagesShow) {
  chat::ChatView view;
  loads = 0, failures = 0;
  SetUpView(view);
  for (int i = 0; i < 400 && loads == 0; ++i) rt::WaitProcessing(25);
  ASSERT_EQ(loads, 1);
  rt::Text first = chat::BuildChatBubble("1", 1, "", "", "", "first", -1);
  view.AppendHtml(first);
  std::filesystem::remove(dir.File("res/msg"));
  std::filesystem::create_directory(dir.File("res/msg"));
  view.Clear();
  for (int i = 0; i < 400 && failures == 0; ++i) rt::WaitProcessing(25);
  ASSERT_EQ(failures, 1);
  // The cleared transcript shows empty, not the engine's page about the failure.
  EXPECT_EQ(Probe("OpenWithE('shown|'+location.protocol+'|'+document.documentElement.innerText+'|')", "shown|lvpage:||"),
            "shown|lvpage:||");

  std::filesystem::remove(dir.File("res/msg"));
  for (const char* text : {"second", "third"}) {
    rt::Text bubble = chat::BuildChatBubble("1", 1, "", "", "", text, -1);
    view.AppendHtml(bubble);
  }
  EXPECT_EQ(Probe("OpenWithE('bubbles|'+[].map.call(document.querySelectorAll('.bubble_left'),"
                  "function(b){return b.textContent}).join(','))", "bubbles|second,third"),
            "bubbles|second,third");
}

}  // namespace
