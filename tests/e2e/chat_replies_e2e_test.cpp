// Replies a person cannot control, seen as a person sees them: markup that
// would hide, swallow or cover the messages after it, followed by an
// ordinary answer that must show in view; and a news reply of 20,000 items,
// which shows a few bubbles while the window goes on answering clicks.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_server.h"
#include "tests/support/page_inspector.h"

namespace {

using namespace e2e;

// The web view covers (10, 144) to (928, 474) of the main window.
const int kViewLeft = 10, kViewTop = 144, kViewWidth = 918, kViewHeight = 330;

class ChatReplies : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveDisplay()) << "no display: this test needs the X display that scripts/test starts";
    program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                  "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" + Endpoint() + "\r\n");
    program.Write("portrait.png", Artwork("avatar_default.png"));
    const int port = test_support::ClosedPort();
    pid = program.Start({"TMPDIR=" + program.Dir(), "XDG_RUNTIME_DIR=" + program.Dir(),
                   "QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:" + std::to_string(port)});
    window = program.WaitWindow("澄翎助手");
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(SettledPage(window, "chat-replies-home").empty()) << "the home page paints";
    Click(window, kNavChat, kNavY);
    page = std::make_unique<test_support::PageInspector>(port, "bubble_massage/msg");
    ASSERT_TRUE(page->Attached());
  }

  virtual std::string Endpoint() const { return peer.Endpoint(); }
  std::string Evaluate(const std::string& expression) const { return page->Evaluate(expression); }

  // Pixels of the web view in the screenshot `name` that `is` picks.
  int ViewPixels(const std::string& name, bool (*is)(const QColor&)) const {
    const QImage image(QString::fromStdString(Screenshot(name)));
    const Rect at = Geometry(window);
    int n = 0;
    for (int y = kViewTop; y < kViewTop + kViewHeight; y += 2)
      for (int x = kViewLeft; x < kViewLeft + kViewWidth; x += 2) n += is(image.pixelColor(at.x + x, at.y + y));
    return n;
  }
  static bool StronglyRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
  static bool Magenta(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() > 200; }
  // The robot's bubbles are drawn in this green.
  static bool BubbleGreen(const QColor& c) {
    return std::abs(c.red() - 169) < 20 && std::abs(c.green() - 232) < 20 && std::abs(c.blue() - 139) < 25;
  }

  test_support::ChatbotPeer peer;
  Program program;
  int pid = 0;
  unsigned long window = 0;
  std::unique_ptr<test_support::PageInspector> page;
};

// Whether the newest answer holds `text` and its end lies in view, uncovered.
std::string NewestAnswerSeen(const std::string& text) {
  return "(function(){var b=document.querySelectorAll('.bubble_left'),l=b[b.length-1];"
         "if(!l||l.textContent.indexOf('" + text + "')<0)return 'not yet';"
         "var r=l.getBoundingClientRect(),top=Math.max(r.top,0),"
         "h=document.elementFromPoint(r.left+r.width/2,(top+r.bottom)/2);"
         "return r.bottom>0&&r.bottom<=innerHeight&&h&&l.contains(h)?'seen':'out of view '+r.top+' '+r.bottom;})()";
}

TEST_F(ChatReplies, AnAnswerAfterHidingMarkupIsSeenInView) {
  // The peer echoes each question, so both bubbles carry the markup.
  const char* const hiding[] = {
      "<!--",
      "<plaintext>",
      "<textarea>",
      "<div style=\"position:fixed;left:0;top:0;width:100%;height:100%;background:red\">cover",
      "</div></div></div>",
      // End tags for the bubble's own elements, then a cover over the whole window.
      "x</div></div></div><div style=\"position:fixed;left:0;top:0;width:100%;height:100%;background:#f0f;"
      "z-index:9999\">",
  };
  int asked = 0;
  for (const char* markup : hiding) {
    Ask(window, markup);
    ASSERT_TRUE(WaitChatPage(program, "bubble_left", 2 * asked + 1)) << markup;
    const std::string plain = "plain answer " + std::to_string(++asked);
    Ask(window, plain);
    EXPECT_TRUE(WaitUntil([&] { return Evaluate(NewestAnswerSeen(plain)) == "seen"; }, 20000))
        << markup << ": " << Evaluate(NewestAnswerSeen(plain));
    Screenshot("chat-replies-after-hiding-" + std::to_string(asked));
  }
  EXPECT_EQ(Evaluate("document.querySelectorAll('body>.msg').length"), std::to_string(4 * asked));
  // The red cover stays inside its own two bubbles, scrolled above the view.
  EXPECT_LT(ViewPixels("chat-replies-after-hiding-markup", StronglyRed), kViewWidth * kViewHeight / 4 / 20);
  EXPECT_LT(ViewPixels("chat-replies-after-hiding-markup", Magenta), kViewWidth * kViewHeight / 4 / 20);
  // The page file, which a reload reads, holds each message closed: no
  // comment or literal text runs on into the messages after it.
  const std::string file = ChatPage(program);
  EXPECT_EQ(Count(file, "<!--"), 0);
  EXPECT_EQ(Count(file, "<plaintext"), 0);
  EXPECT_EQ(Count(file, "<textarea>"), Count(file, "</textarea>"));
  EXPECT_EQ(Count(file, "<div"), Count(file, "</div>"));
}

// Elements named for the document's own properties stand for them in a
// page's scripts (document.body is the first embed); the view follows the
// newest answer all the same.
TEST_F(ChatReplies, NamedElementsDoNotStopTheViewFollowingNewAnswers) {
  Ask(window, "<embed name=body><embed name=documentElement><embed name=scrollingElement>"
              "<embed name=getElementsByTagName><embed name=images>named");
  ASSERT_TRUE(WaitChatPage(program, "bubble_left"));
  ASSERT_EQ(Evaluate("document.body instanceof HTMLBodyElement"), "false");  // the names do stand for them
  for (int i = 1; i <= 6; ++i) {
    const std::string plain = "later answer " + std::to_string(i);
    Ask(window, plain);
    EXPECT_TRUE(WaitUntil([&] { return Evaluate(NewestAnswerSeen(plain)) == "seen"; }, 20000))
        << plain << ": " << Evaluate(NewestAnswerSeen(plain));
  }
  Screenshot("chat-replies-after-named-elements");
}

TEST_F(ChatReplies, ALongNewsReplyShowsItsFirstItemsAndTheWindowAnswers) {
  Ask(window, "news 20000");
  ASSERT_TRUE(WaitChatPage(program, "bubble_left", 10));
  // As the user sees them: the bubbles drawn in the view, not only written.
  EXPECT_TRUE(WaitUntil([&] { return ViewPixels("chat-replies-long-news", BubbleGreen) > 2000; }, 30000));
  // 首页: the chat page, and its web view with it, goes out of sight.
  Click(window, kNavHome, kNavY);
  EXPECT_TRUE(WaitUntil([&] { return Evaluate("document.visibilityState") == "hidden"; }, 30000));
  Screenshot("chat-replies-home-after-long-news");
  EXPECT_EQ(Count(ChatPage(program), "bubble_left"), 10);
  EXPECT_NE(ChatPage(program).find(Gbk("新闻标题10\r\n")), std::string::npos);
  EXPECT_EQ(ChatPage(program).find(Gbk("新闻标题11\r\n")), std::string::npos);
}

// A chatbot whose answer to "big" is 2 MB of text and to "deep" 300,000
// nested elements; it echoes anything else.
class AfterALongAnswer : public ChatReplies {
 protected:
  std::string Endpoint() const override { return talker.Url("/openapi/api"); }
  test_support::LoopbackHttpServer talker{[](const test_support::HttpRequest& r) {
    const std::string question = test_support::ChatbotPeer::Field(r.body, "info");
    std::string reply = test_support::ChatbotPeer::ReplyFor(question);
    if (question == "big") {
      std::string text;
      for (int i = 0; text.size() < (2u << 20); ++i) text += "line " + std::to_string(i) + " of a long answer<br>";
      reply = "{\"code\":100000,\"text\":\"" + text + "the end\"}";
    } else if (question == "deep") {
      std::string text;
      for (int i = 0; i < 300000; ++i) text += "<x>";
      reply = "{\"code\":100000,\"text\":\"" + text + "\"}";
    }
    return test_support::HttpReply(200, reply, {{"Content-Type", "application/json; charset=utf-8"}});
  }};
};

TEST_F(AfterALongAnswer, LaterAnswersShowAtOnceWithoutReloadingThePage) {
  Ask(window, "big");
  ASSERT_TRUE(WaitUntil([&] { return Evaluate(NewestAnswerSeen("the end")) == "seen"; }, 60000))
      << Evaluate(NewestAnswerSeen("the end"));
  // A mark in the shown page goes with it if the page is loaded again.
  ASSERT_EQ(Evaluate("window.shownSince=1"), "1");
  for (const char* question : {"after it", "and again"}) {
    Ask(window, question);
    EXPECT_TRUE(WaitUntil([&] { return Evaluate(NewestAnswerSeen(question)) == "seen"; }, 20000))
        << question << ": " << Evaluate(NewestAnswerSeen(question));
    EXPECT_EQ(Evaluate("String(window.shownSince)"), "1") << question;
  }
  EXPECT_EQ(Evaluate("getComputedStyle(document.querySelectorAll('.bubble_left')[2]).borderImageSource"),
            Evaluate("'url(\"'+new URL('left.png',location.href)+'\")'"));
  Screenshot("chat-replies-after-a-long-answer");
}

TEST_F(AfterALongAnswer, TheProgramLivesThroughADeeplyNestedAnswerAndAnswersTheNextQuestion) {
  Ask(window, "deep");
  WaitUntil([&] { return !program.Running(pid) || Count(ChatPage(program), "bubble_left") >= 1; }, 60000);
  ASSERT_TRUE(program.Running(pid)) << "the program ended on the answer";
  ASSERT_EQ(Count(ChatPage(program), "bubble_left"), 1);
  Ask(window, "alive after it");
  EXPECT_TRUE(WaitUntil([&] { return Evaluate(NewestAnswerSeen("alive after it")) == "seen"; }, 60000))
      << Evaluate(NewestAnswerSeen("alive after it"));
  Screenshot("chat-replies-after-a-deep-answer");
}

// A chatbot whose answers to "lidd tags" and "lidd size" nest a list item in
// a definition in a list item, short (248 tags) and behind 16,300 bytes of
// text, before a magenta cover over the whole window; to "table" an honest
// table of 12,000 rows of ten numbers; to "paragraphs" 750,000 of them,
// which take seconds to rewrite; it echoes anything else.
class NestedAnswers : public ChatReplies {
 protected:
  std::string Endpoint() const override { return talker.Url("/openapi/api"); }
  static std::string Answer(const std::string& question) {
    const std::string nested = "<ul><li><dd><div><li>x</li></div></dd></li></ul>";
    const std::string cover = "<div style=\\\"position:fixed;left:0;top:0;width:100%;height:100%;background:#f0f;"
                              "z-index:9999\\\">X</div>";
    std::string text;
    if (question == "lidd tags") {
      text = "M ";
      for (int i = 0; i < 118; ++i) text += "<b>x</b>";
      text += nested + cover;
    } else if (question == "lidd size") {
      text = std::string(16300, 'a') + nested + cover;
    } else if (question == "paragraphs") {
      for (int i = 0; i < 750000; ++i) text += "<p>x";
    } else if (question == "table") {
      text = "<table>";
      for (int r = 0; r < 12000; ++r) {
        text += "<tr>";
        for (int c = 0; c < 10; ++c) text += "<td>" + std::to_string(r * 10 + c) + "</td>";
        text += "</tr>";
      }
      text += "</table>";
    }
    return text;
  }
  test_support::LoopbackHttpServer talker{[](const test_support::HttpRequest& r) {
    const std::string question = test_support::ChatbotPeer::Field(r.body, "info");
    const std::string text = Answer(question);
    const std::string reply = text.empty() ? test_support::ChatbotPeer::ReplyFor(question)
                                           : "{\"code\":100000,\"text\":\"" + text + "\"}";
    return test_support::HttpReply(200, reply, {{"Content-Type", "application/json; charset=utf-8"}});
  }};
};

// Whether every message of the page holds the bubble's five parts, and
// nothing else, in the template's order.
const char kBubblesWhole[] =
    "[].every.call(document.querySelectorAll('.usermsg'),function(u){"
    "return [].map.call(u.children,function(c){return c.className.replace(/_(left|right)$/,'')}).join()=="
    "'time,head,nick,bubble,msgmark'})&&document.querySelectorAll('body>.msg').length";

TEST_F(NestedAnswers, AnOrdinaryAnswerAfterANestedListIsSeenUncovered) {
  int asked = 0;
  for (const char* nested : {"lidd tags", "lidd size"}) {
    Ask(window, nested);
    ASSERT_TRUE(WaitChatPage(program, "bubble_left", 2 * asked + 1)) << nested;
    const std::string plain = "plain answer " + std::to_string(++asked);
    Ask(window, plain);
    EXPECT_TRUE(WaitUntil([&] { return Evaluate(NewestAnswerSeen(plain)) == "seen"; }, 20000))
        << nested << ": " << Evaluate(NewestAnswerSeen(plain));
    // The cover stays in its own bubble, drawn there and nowhere else.
    const std::string shot = "nested-answers-after-" + std::string(nested == std::string("lidd tags") ? "tags" : "size");
    const std::string box = Evaluate(
        "(function(){var b=[].filter.call(document.querySelectorAll('.bubble_left'),function(e){"
        "return e.querySelector('div[style*=fixed]')}),r=b[b.length-1].getBoundingClientRect();"
        "return [r.left,r.top,r.right,r.bottom].map(Math.round).join(' ')})()");
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "%d %d %d %d", &left, &top, &right, &bottom), 4) << box;
    const QImage image(QString::fromStdString(Screenshot(shot)));
    const Rect at = Geometry(window);
    int inside = 0, outside = 0;
    for (int y = kViewTop; y < kViewTop + kViewHeight; ++y)
      for (int x = kViewLeft; x < kViewLeft + kViewWidth; ++x) {
        if (!Magenta(image.pixelColor(at.x + x, at.y + y))) continue;
        const int px = x - kViewLeft, py = y - kViewTop;
        (px >= left && px < right && py >= top && py < bottom ? inside : outside) += 1;
      }
    EXPECT_GT(inside, 0) << nested << ": " << box;
    EXPECT_EQ(outside, 0) << nested << ": " << box;
  }
  // Eight messages, each with the bubble's own parts as the template has them.
  EXPECT_EQ(Evaluate(kBubblesWhole), "8");
  const std::string file = ChatPage(program);
  EXPECT_EQ(Count(file, "<div"), Count(file, "</div>"));
}

TEST_F(NestedAnswers, AnHonestTableKeepsEveryCell) {
  Ask(window, "table");
  EXPECT_TRUE(WaitUntil([&] { return Evaluate("document.querySelectorAll('td').length") == "120000"; }, 60000))
      << Evaluate("document.querySelectorAll('td').length");
  EXPECT_EQ(Count(ChatPage(program), "<td>"), 120000);
  Ask(window, "after the table");
  EXPECT_TRUE(WaitUntil([&] { return Evaluate(NewestAnswerSeen("after the table")) == "seen"; }, 30000))
      << Evaluate(NewestAnswerSeen("after the table"));
  EXPECT_EQ(Evaluate(kBubblesWhole), "4");
  Screenshot("nested-answers-after-the-table");
}

// Ended while it rewrites a long answer (off the window's thread), the
// program ends as it always does, with code 0.
TEST_F(NestedAnswers, TermWhileALongAnswerIsRewrittenEndsTheProgram) {
  Ask(window, "paragraphs");
  ASSERT_TRUE(WaitUntil([&] { return talker.Requests().size() == 1; }, 30000));
  ASSERT_EQ(Count(ChatPage(program), "bubble_left"), 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(program.Wait(pid, 60000), 0);
}

}  // namespace
