// The AI assistant page as a person uses it: a question typed and sent with
// Enter, the chatbot's answers as bubbles, Enter on another page, Delete, and
// a chatbot that takes its time.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"

namespace {

using namespace e2e;

const int kSendX = 10 + 714 + 100, kSendY = kInputY;

class Chat : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
    program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\n"
                                  "endpoint=" + Endpoint() + "\r\n");
    // The user's portrait becomes the head picture of the user's bubbles.
    program.Write("portrait.png", e2e::Artwork("avatar_default.png"));
    // The transcript's folder lies under the user's own runtime folder: the program's folder here.
    program.Start({"XDG_RUNTIME_DIR=" + program.Dir()});
    window = program.WaitWindow("澄翎助手");
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(e2e::SettledPage(window, "chat-home").empty()) << "the home page paints";
  }

  virtual std::string Endpoint() const { return peer.Endpoint(); }
  std::string Page() const { return ChatPage(program); }
  bool WaitPage(const std::string& part, int times = 1) const { return WaitChatPage(program, part, times); }
  void Ask(const std::string& question) const { e2e::Ask(window, question); }
  // Types `question` and presses Enter until the chatbot has it: Enter is
  // ignored while the answer before it is still being shown.
  bool AskWhenReady(const std::string& question) const {
    const std::size_t before = peer.Requests().size();
    e2e::Click(window, kInputX, kInputY);
    e2e::Type(question);
    for (int tries = 0; tries < 10; ++tries) {
      e2e::Key("Return");
      if (e2e::WaitUntil([&] { return peer.Requests().size() > before; }, 3000)) return true;
    }
    return false;
  }
  // Whether the input box shows no text (a caret at most).
  bool InputLooksEmpty() const {
    return test::DarkPixels(e2e::WindowArea(window, {kInputX - 96, kInputY - 17, 488, 34}, "chat-input")) < 40;
  }
  // The question the chatbot was asked last.
  std::string LastQuestion() const {
    const auto requests = peer.Requests();
    return requests.empty() ? "" : test_support::ChatbotPeer::Field(requests.back().body, "info");
  }

  test_support::ChatbotPeer peer;
  e2e::Program program;
  unsigned long window = 0;
};

TEST_F(Chat, EnterSendsOnTheChatPageOnlyAndDeleteClears) {
  e2e::Click(window, kNavChat, kNavY);
  // xdotool types only ASCII reliably; the answers bring the Chinese.
  Ask("Hi <b>there</b>");
  ASSERT_TRUE(WaitPage("bubble_right\">Hi <b>there</b>"));
  ASSERT_TRUE(WaitPage("bubble_left\">" + Gbk("你好！你说的是：Hi <b>there</b>")));
  EXPECT_EQ(Count(Page(), "bubble_right"), 1);
  EXPECT_NE(Page().find("<div class=\"time\">"), std::string::npos);
  ASSERT_EQ(peer.Requests().size(), 1u);
  EXPECT_EQ(test_support::ChatbotPeer::Field(peer.Requests()[0].body, "info"), "Hi <b>there</b>");
  EXPECT_TRUE(peer.Requests()[0].body.ends_with("&loc="));

  Ask("news 3");
  ASSERT_TRUE(WaitPage("bubble_left", 4));
  EXPECT_NE(Page().find(Gbk("新闻标题2\r\n链接：http://news.example/2\r\n来自：来源2\r\n")), std::string::npos);
  Ask("a link please");
  ASSERT_TRUE(WaitPage(Gbk("[链接]http://127.0.0.1/page?a=1&b=2")));
  Ask("recipe");  // a recipe reply shows no answer
  ASSERT_TRUE(WaitPage("bubble_right", 4));
  // The next question goes once the recipe's reply is in (the input then
  // holds it alone); its answer is the only one the page gains.
  ASSERT_TRUE(AskWhenReady("next please"));
  EXPECT_EQ(LastQuestion(), "next please");
  ASSERT_TRUE(WaitPage("bubble_left\">" + Gbk("你好！你说的是：next please")));
  EXPECT_EQ(Count(Page(), "bubble_left"), 6);
  ASSERT_TRUE(e2e::WaitUntil([&] { return InputLooksEmpty(); }, 10000)) << "the input empties";
  e2e::Key("Return");  // nothing to send
  e2e::Screenshot("chat-conversation");

  // Delete outside the input clears the transcript but not the input box.
  e2e::Click(window, kInputX, kInputY);
  e2e::Type("keep me");
  e2e::Click(window, kTranscriptX, kTranscriptY);
  e2e::Key("Delete");
  EXPECT_TRUE(WaitChatPageCleared(program));
  e2e::Key("Return");
  ASSERT_TRUE(WaitPage("bubble_right\">keep me<"));
  ASSERT_TRUE(WaitPage("bubble_left\">" + Gbk("你好！你说的是：keep me")));
  EXPECT_EQ(peer.Requests().size(), 6u) << "the Enter on the emptied input sent nothing";
  EXPECT_EQ(LastQuestion(), "keep me");

  // Enter on the home page sends nothing, though the input holds a question:
  // back on the chat page, the question and what is added to it go as one.
  e2e::Click(window, kInputX, kInputY);
  e2e::Type("not sent");
  e2e::Click(window, kNavHome, kNavY);
  e2e::Key("Return");
  e2e::Click(window, kNavChat, kNavY);
  Ask(" but now");
  ASSERT_TRUE(WaitPage("bubble_left\">" + Gbk("你好！你说的是：not sent but now")));
  EXPECT_EQ(peer.Requests().size(), 7u);
  EXPECT_EQ(LastQuestion(), "not sent but now");

  // Delete clears the transcript from any page where no text box has the
  // focus (with the window hidden it stays with the program that has it).
  e2e::Click(window, 378 + 92, kNavY);  // 工具箱
  e2e::Key("Delete");
  EXPECT_TRUE(WaitChatPageCleared(program));
  EXPECT_TRUE(Page().ends_with("</script></body></html>"));
}

// A chatbot that holds each answer until the test lets it go.
class SlowChat : public Chat {
 protected:
  ~SlowChat() override { Release(); }  // before the server waits for its handlers

  void Release() {
    {
      std::lock_guard<std::mutex> lock(gate);
      released = true;
    }
    opened.notify_all();
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> questions;
    for (const auto& r : slow.Requests()) questions.push_back(test_support::ChatbotPeer::Field(r.body, "info"));
    return questions;
  }

  std::string Endpoint() const override { return slow.Url("/openapi/api"); }
  std::mutex gate;
  std::condition_variable opened;
  bool released = false;
  std::atomic<bool> answered{false};
  test_support::LoopbackHttpServer slow{[this](const test_support::HttpRequest& r) {
    {
      std::unique_lock<std::mutex> lock(gate);
      opened.wait(lock, [this] { return released; });
    }
    answered = true;
    const std::string question = test_support::ChatbotPeer::Field(r.body, "info");
    return test_support::HttpReply(200, test_support::ChatbotPeer::ReplyFor(question),
                                   {{"Content-Type", "application/json; charset=utf-8"}});
  }};
};

TEST_F(SlowChat, WindowAnswersWhileAQuestionWaitsAndASecondSendIsIgnored) {
  e2e::Click(window, kNavChat, kNavY);
  Ask("Hi slow");
  ASSERT_TRUE(WaitPage("bubble_right\">Hi slow<"));
  // While the chatbot thinks: the page shows the question, and neither Enter
  // nor the send button sends it again.
  e2e::Key("Return");
  e2e::Click(window, kSendX, kSendY);
  e2e::Screenshot("chat-slow-1-waiting");
  // Delete, handled after them, clears the transcript before the answer has come.
  e2e::Click(window, kTranscriptX, kTranscriptY);
  e2e::Key("Delete");
  EXPECT_TRUE(WaitChatPageCleared(program));
  EXPECT_FALSE(answered);

  Release();
  ASSERT_TRUE(WaitPage("bubble_left"));
  e2e::Screenshot("chat-slow-2-answered");
  EXPECT_EQ(Count(Page(), "bubble_right"), 0);
  EXPECT_EQ(Count(Page(), "bubble_left\">" + Gbk("你好！你说的是：Hi slow")), 1);
  // A question sent now is answered after anything sent before it: by then
  // a second send of the first would have been asked and answered too.
  Ask("Hi again");
  ASSERT_TRUE(WaitPage("bubble_left\">" + Gbk("你好！你说的是：Hi again")));
  EXPECT_EQ(Questions(), (std::vector<std::string>{"Hi slow", "Hi again"}));
  EXPECT_EQ(Count(Page(), "bubble_left\">" + Gbk("你好！你说的是：Hi slow")), 1);
}

// A news reply whose text holds the word detailurl once more than its list
// has items shows the list's items only, without an empty bubble.
TEST_F(Chat, StrayDetailUrlWordMakesNoEmptyBubble) {
  e2e::Click(window, kNavChat, kNavY);
  Ask("more");
  ASSERT_TRUE(WaitPage("bubble_left", 2));
  // The list's bubbles all came before the next answer.
  ASSERT_TRUE(AskWhenReady("then this"));
  ASSERT_TRUE(WaitPage("bubble_left\">" + Gbk("你好！你说的是：then this")));
  EXPECT_EQ(Count(Page(), "bubble_left"), 3);
  EXPECT_NE(Page().find(Gbk("新闻标题2\r\n链接：http://news.example/2")), std::string::npos);
  EXPECT_EQ(Page().find(Gbk("链接：\r\n")), std::string::npos);
  e2e::Screenshot("chat-news-without-empty-bubble");
}

}  // namespace
