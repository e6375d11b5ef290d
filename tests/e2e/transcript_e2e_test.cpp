// The transcript as a person sees it: the newest answer stays in view in a
// long conversation, a reply's markup neither loads from its addresses nor
// restyles the page, 清空 shows the page's own ground, Latin text is drawn in
// the program's sans face, the default avatar stands in for a missing
// portrait, and the program writes nothing to stderr.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/page_inspector.h"

namespace {

using namespace e2e;

// The web view covers (10, 144) to (928, 474) of the main window. Points
// below the first exchange, where only the page's ground shows.
const int kGroundPoints[][2] = {{40, 452}, {470, 458}, {880, 452}};
const int kViewLeft = 10, kViewTop = 144, kViewWidth = 918, kViewHeight = 330;

// The screen as a picture, with the main window's position.
struct Shot {
  QImage image;
  Rect window;
  QColor At(int x, int y) const { return image.pixelColor(window.x + x, window.y + y); }
  // Pixels of the web view in the bubbles' green.
  int GreenPixels() const {
    int n = 0;
    for (int y = kViewTop; y < kViewTop + kViewHeight; y += 2)
      for (int x = kViewLeft; x < kViewLeft + kViewWidth; x += 2) {
        QColor c = At(x, y);
        n += c.green() > 170 && c.green() > c.red() + 40 && c.green() > c.blue() + 40;
      }
    return n;
  }
};

bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
}

class Transcript : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                  "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" + peer.Endpoint() + "\r\n");
  }

  // Starts the program on its chat page; the transcript's folder lies under
  // the user's temporary (or runtime) folder, the program's own folder here.
  // `env` adds to the environment.
  void StartOnChatPage(std::vector<std::string> env = {}, const std::string& errorFile = "") {
    env.push_back("TMPDIR=" + program.Dir());
    env.push_back("XDG_RUNTIME_DIR=" + program.Dir());
    program.Start(env, errorFile);
    window = program.WaitWindow("澄翎助手");
    ASSERT_NE(window, 0u);
    const std::vector<test::Argb> home = SettledPage(window, "transcript-home");
    ASSERT_FALSE(home.empty()) << "the home page paints";
    Click(window, kNavChat, kNavY);
    ASSERT_FALSE(SettledPage(window, "transcript-chat-page", [&](const auto& page) { return page != home; }).empty())
        << "the chat page shows";
  }
  // The same with the page open to a PageInspector on `port`.
  std::unique_ptr<test_support::PageInspector> StartInspected() {
    const int port = test_support::ClosedPort();
    StartOnChatPage({"QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:" + std::to_string(port)});
    auto inspector = std::make_unique<test_support::PageInspector>(port, "bubble_massage/msg");
    EXPECT_TRUE(inspector->Attached());
    return inspector;
  }

  bool WaitPage(const std::string& part, int times = 1) const { return WaitChatPage(program, part, times); }
  // Waits until the shown page holds `answers` answer bubbles and has loaded.
  static bool WaitShown(test_support::PageInspector& page, int answers) {
    const std::string expected = std::to_string(answers) + " complete";
    return WaitUntil(
        [&] {
          return page.Evaluate("document.querySelectorAll('.bubble_left').length+' '+document.readyState") == expected;
        },
        15000);
  }
  Shot Screen(const std::string& name) const {
    return Shot{QImage(QString::fromStdString(Screenshot(name))), Geometry(window)};
  }
  // The screen once `fits` says yes of it, within 15 s; the last one seen.
  Shot WaitScreen(const std::string& name, const std::function<bool(const Shot&)>& fits, bool* fitted) const {
    Shot shot;
    *fitted = WaitUntil(
        [&] {
          shot = Screen(name);
          return fits(shot);
        },
        15000);
    return shot;
  }

  test_support::ChatbotPeer peer;
  Program program;
  unsigned long window = 0;
};

TEST_F(Transcript, NewestAnswerStaysInViewInALongConversation) {
  // A chatbot that answers at length, each answer closed by a tall picture
  // whose height is known only once it has loaded: such a page takes longer
  // to load than any fixed wait.
  QImage tall(2, 400, QImage::Format_RGB32);
  tall.fill(Qt::darkCyan);
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  tall.save(&png, "PNG");
  std::string answer;
  for (int i = 0; i < 3000; ++i) answer += "line " + std::to_string(i) + " of a long answer<br>";
  answer += "<img src=data:image/png;base64," + png.data().toBase64().toStdString() + "><br>the end of the answer";
  test_support::LoopbackHttpServer talker([&answer](const test_support::HttpRequest&) {
    return test_support::HttpReply(200, "{\"code\":100000,\"text\":\"" + answer + "\"}",
                                   {{"Content-Type", "application/json; charset=utf-8"}});
  });
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" + talker.Url("/openapi/api") + "\r\n");
  program.Write("portrait.png", Artwork("avatar_default.png"));
  auto page = StartInspected();

  for (int answers = 1; answers <= 6; ++answers) {
    Ask(window, "question " + std::to_string(answers));
    ASSERT_TRUE(WaitShown(*page, answers)) << answers;
    EXPECT_TRUE(WaitUntil(
        [&] {
          return page->Evaluate("(function(e){return e.scrollTop+e.clientHeight>=e.scrollHeight-1})"
                                "(document.scrollingElement)") == "true";
        },
        15000))
        << "after answer " << answers << ": "
        << page->Evaluate("(function(e){return [e.scrollTop,e.clientHeight,e.scrollHeight]})(document.scrollingElement)");
  }
  Screen("transcript-long-conversation");
}

TEST_F(Transcript, AReplyLoadsNothingRestylesNothingAndClearShowsTheGround) {
  test_support::LoopbackHttpServer watcher([](const test_support::HttpRequest&) {
    return test_support::HttpReply(200, Artwork("avatar_default.png"), {{"Content-Type", "image/png"}});
  });
  program.Write("portrait.png", Artwork("avatar_default.png"));
  StartOnChatPage();
  const Shot empty = Screen("transcript-empty");

  // The peer echoes the question, so both bubbles carry the markup.
  Ask(window, "<img src=" + watcher.Url("/seen.png") + "><style>body{background:navy}.bubble_left{display:none}"
              "</style><body bgcolor=navy>styled");
  ASSERT_TRUE(WaitPage("bubble_left"));
  bool fitted = false;
  const Shot styled = WaitScreen("transcript-styled-reply", [](const Shot& s) { return s.GreenPixels() > 2000; }, &fitted);
  EXPECT_TRUE(fitted) << "both bubbles show: " << styled.GreenPixels();
  for (const auto& [x, y] : kGroundPoints)
    EXPECT_TRUE(Near(styled.At(x, y), empty.At(x, y))) << x << "," << y << " " << styled.At(x, y).name().toStdString();

  Click(window, kClearX, kClearY);
  ASSERT_TRUE(WaitPage("</head><body><script"));
  auto ground = [&](const Shot& s) {
    for (const auto& [x, y] : kGroundPoints)
      if (!Near(s.At(x, y), empty.At(x, y))) return false;
    return s.GreenPixels() == 0;
  };
  const Shot cleared = WaitScreen("transcript-cleared", ground, &fitted);
  EXPECT_EQ(cleared.GreenPixels(), 0);
  for (const auto& [x, y] : kGroundPoints)
    EXPECT_TRUE(Near(cleared.At(x, y), empty.At(x, y))) << x << "," << y << " " << cleared.At(x, y).name().toStdString();
  // The page shown since was loaded after the reply's: anything that page
  // asked for has come by now.
  std::string requested;
  for (const auto& request : watcher.Requests()) requested += request.target + " ";
  EXPECT_EQ(requested, "");
}

TEST_F(Transcript, WithoutAPortraitTheUserHasTheDefaultAvatarAndLatinTextIsSans) {
  auto page = StartInspected();  // no portrait.png
  Ask(window, "Hello World");
  ASSERT_TRUE(WaitShown(*page, 1));
  EXPECT_TRUE(program.Read("bubble_massage/pic_ai.png") == Artwork("avatar_default.png"));
  EXPECT_EQ(page->Evaluate("document.querySelector('.head_right img').naturalWidth"), "115");
  for (const char* bubble : {".bubble_right", ".bubble_left"}) {
    const std::vector<std::string> fonts = page->Fonts(bubble);
    EXPECT_EQ(fonts, std::vector<std::string>{"Noto Sans CJK SC"}) << bubble;
  }
  Screen("transcript-default-avatar");
}

TEST_F(Transcript, NothingReachesStderrWithoutTheTrace) {
  program.Write("portrait.png", Artwork("avatar_default.png"));
  const std::string errors = program.File("stderr.txt");
  StartOnChatPage({"ASSISTANT_TRACE="}, errors);
  // Blocked loads and scripts make the page report to its console, with the address.
  Ask(window, "<img src=http://127.0.0.1:9/x.png><script>console.log('from the page')</script>quiet");
  ASSERT_TRUE(WaitPage("bubble_left"));
  bool fitted = false;
  WaitScreen("transcript-quiet", [](const Shot& s) { return s.GreenPixels() > 100; }, &fitted);
  ASSERT_TRUE(fitted) << "the bubbles show";
  // A page loaded after it has shown: what the first one reported has come by now.
  Click(window, kClearX, kClearY);
  WaitScreen("transcript-quiet-cleared", [](const Shot& s) { return s.GreenPixels() == 0; }, &fitted);
  ASSERT_TRUE(fitted) << "the cleared page shows";
  EXPECT_EQ(program.Read("stderr.txt"), "");
}

// A load of the transcript that fails (its page file is a folder when 清空
// is clicked) shows the page's empty ground, not the engine's page about the
// failure; the next two answers load the page again and show.
TEST_F(Transcript, AfterAFailedLoadTheNextAnswersShow) {
  program.Write("portrait.png", Artwork("avatar_default.png"));
  auto page = StartInspected();
  const Shot empty = Screen("transcript-before-failed-load");
  Ask(window, "before the failure");
  ASSERT_TRUE(WaitShown(*page, 1));

  const std::string msg = program.File("bubble_massage/msg");
  std::filesystem::remove(msg);
  std::filesystem::create_directory(msg);
  Click(window, kClearX, kClearY);
  ASSERT_TRUE(WaitUntil([&] { return page->Evaluate("document.documentElement.childElementCount") == "0"; }, 15000));
  const Shot failed = Screen("transcript-failed-load");
  EXPECT_EQ(failed.GreenPixels(), 0);
  for (const auto& [x, y] : kGroundPoints)
    EXPECT_TRUE(Near(failed.At(x, y), empty.At(x, y))) << x << "," << y << " " << failed.At(x, y).name().toStdString();

  std::filesystem::remove(msg);
  Ask(window, "first after the failure");
  ASSERT_TRUE(WaitShown(*page, 1));
  Ask(window, "second after the failure");
  ASSERT_TRUE(WaitShown(*page, 2));
  EXPECT_EQ(page->Evaluate("[].map.call(document.querySelectorAll('.bubble_left'),function(b){return b.textContent})"
                           ".join('|')"),
            "你好！你说的是：first after the failure|你好！你说的是：second after the failure");
  const Shot after = Screen("transcript-after-failed-load");
  EXPECT_GT(after.GreenPixels(), 2000);
}

}  // namespace
