// The transcript as a person sees it: the newest answer stays in view in a
// long conversation, a reply's markup neither loads from its addresses nor
// restyles the page, 清空 shows the page's own ground, Latin text is drawn in
// the program's sans face, the default avatar stands in for a missing
// portrait, the program writes nothing to stderr, and a question the page
// cannot take stays in the input with one message that says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/page_inspector.h"
#include "tests/support/small_disk.h"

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

// What the program says when the page cannot be written, as traced.
const char kQuestionNotSent[] = "msgbox 信息： 聊天记录无法保存，问题未发送（磁盘已满或不可写）";
const char kAnswerNotShown[] = "msgbox 信息： 聊天记录无法保存，回答未能显示（磁盘已满或不可写）";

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

  // Whether the input box shows text (more than a caret).
  bool InputShowsText(const std::string& name) const {
    return test::DarkPixels(WindowArea(window, {kInputX - 96, kInputY - 17, 488, 34}, name)) > 40;
  }
  // The message box that shows `said` (traced), looked at, then answered with Return.
  void AnswerTheMessage(const char* said, const std::string& name) const {
    ASSERT_TRUE(program.WaitTrace(said));
    const unsigned long box = program.WaitWindow("信息：");
    ASSERT_NE(box, 0u);
    ASSERT_FALSE(WaitSettled([&] { return WindowArea(box, {0, 0, Geometry(box).width, Geometry(box).height}, name); })
                     .empty())
        << "the message box paints";
    Key("Return");
    ASSERT_TRUE(WaitUntil([] { return !WindowShown("信息："); }, 10000)) << "the message box closes";
  }
  int Said() const { return Count(program.Trace(), "msgbox"); }
  // Enter on the question the input kept: the chatbot gets it as typed as
  // its second question, the page shows `answers` answers after the two
  // questions, the input empties and nothing more is said.
  void SendTheKeptQuestion(test_support::PageInspector& page,
                           const std::function<std::vector<test_support::HttpRequest>()>& requests,
                           const std::string& question, int answers, const std::string& name) const {
    Click(window, kInputX, kInputY);
    Key("Return");
    ASSERT_TRUE(WaitShown(page, answers));
    const std::vector<test_support::HttpRequest> asked = requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(test_support::ChatbotPeer::Field(asked[1].body, "info"), question);
    EXPECT_EQ(BubblesShown(page, "bubble_right"), 2);
    EXPECT_TRUE(WaitUntil([&] { return !InputShowsText(name + "-input"); }, 10000)) << "the input empties";
    Screen(name);
    EXPECT_EQ(Said(), 1);
  }
  int BubblesShown(test_support::PageInspector& page, const char* side) const {
    return std::atoi(page.Evaluate(std::string("document.querySelectorAll('.") + side + "').length").c_str());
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
  answer += "<img src=tall.png><br>the end of the answer";
  test_support::LoopbackHttpServer talker([&answer](const test_support::HttpRequest&) {
    return test_support::HttpReply(200, "{\"code\":100000,\"text\":\"" + answer + "\"}",
                                   {{"Content-Type", "application/json; charset=utf-8"}});
  });
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" + talker.Url("/openapi/api") + "\r\n");
  program.Write("portrait.png", Artwork("avatar_default.png"));
  auto page = StartInspected();
  program.Write("bubble_massage/tall.png", png.data().toStdString());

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

// With the page file replaced by a folder, Enter sends nothing: the question
// stays in the input, one message says why, and the transcript shows what it
// showed. Once the page can be written, Enter sends the question as typed.
TEST_F(Transcript, AQuestionThePageCannotTakeStaysInTheInputAndOneMessageSaysSo) {
  program.Write("portrait.png", Artwork("avatar_default.png"));
  auto page = StartInspected();
  Ask(window, "before the failure");
  ASSERT_TRUE(WaitShown(*page, 1));

  const std::string msg = program.File("bubble_massage/msg");
  std::filesystem::remove(msg);
  std::filesystem::create_directory(msg);
  Ask(window, "kept question");
  AnswerTheMessage(kQuestionNotSent, "transcript-unwritable-1-said");
  Screen("transcript-unwritable-2-kept");
  EXPECT_TRUE(InputShowsText("transcript-unwritable-2-input")) << "the question stays in the input";
  EXPECT_EQ(peer.Requests().size(), 1u) << "nothing was sent";
  EXPECT_EQ(BubblesShown(*page, "bubble_right"), 1);
  EXPECT_EQ(Said(), 1);

  std::filesystem::remove(msg);
  SendTheKeptQuestion(*page, [&] { return peer.Requests(); }, "kept question", 2, "transcript-unwritable-3-sent");
}

// The transcript's folder on a disk that fills while the chatbot thinks: the
// answer cannot be shown, so the question stays in the input and one message
// says so; with room again Enter asks it again and the answer shows.
TEST_F(Transcript, AnAnswerAFullDiskCannotTakeLeavesTheQuestionInTheInput) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  test_support::SmallDisk disk(program.File("bubble_massage"), "1m");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system: " << disk.Error();
  // The chatbot holds the first answer until the disk is full.
  std::mutex gate;
  std::condition_variable opened;
  bool released = false;
  auto release = [&] {
    std::lock_guard<std::mutex> lock(gate);
    released = true;
    opened.notify_all();
  };
  test_support::LoopbackHttpServer slow([&](const test_support::HttpRequest& r) {
    {
      std::unique_lock<std::mutex> lock(gate);
      opened.wait(lock, [&] { return released; });
    }
    const std::string question = test_support::ChatbotPeer::Field(r.body, "info");
    return test_support::HttpReply(200, test_support::ChatbotPeer::ReplyFor(question),
                                   {{"Content-Type", "application/json; charset=utf-8"}});
  });
  struct ReleaseAtEnd {
    std::function<void()> release;
    ~ReleaseAtEnd() { release(); }  // before the server waits for its handler
  } releaseAtEnd{release};
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" + slow.Url("/openapi/api") + "\r\n");
  program.Write("portrait.png", Artwork("avatar_default.png"));
  auto page = StartInspected();

  Ask(window, "full disk question");
  ASSERT_TRUE(WaitUntil([&] { return slow.Requests().size() == 1; }, 15000));
  ASSERT_TRUE(WaitUntil([&] { return BubblesShown(*page, "bubble_right") == 1; }, 15000));
  ASSERT_TRUE(disk.LeaveFree(0));
  release();
  AnswerTheMessage(kAnswerNotShown, "transcript-full-disk-1-said");
  Screen("transcript-full-disk-2-kept");
  EXPECT_TRUE(InputShowsText("transcript-full-disk-2-input")) << "the question stays in the input";
  EXPECT_EQ(BubblesShown(*page, "bubble_left"), 0);
  EXPECT_EQ(Said(), 1);

  disk.MakeRoom();
  SendTheKeptQuestion(*page, [&] { return slow.Requests(); }, "full disk question", 1, "transcript-full-disk-3-answered");
}

}  // namespace
