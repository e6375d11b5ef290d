// The chat box on the offscreen platform: the answer clears only the question
// that went out, and a question the transcript's page cannot take stays in
// the box with one message that says why.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "tests/shell/chat_page_app.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

rt::Unit Input() { return rt::Unit("MainWindow", "编辑框EX_输入"); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The page file made a folder, which no write can replace, or made a file again.
void BreakPage(const std::string& page, bool broken) {
  std::filesystem::remove_all(page);
  if (broken) std::filesystem::create_directory(page);
}

// What the person does to the box while the chatbot thinks.
std::string (*edit)(const std::string&) = [](const std::string& box) { return box; };
// Where the page lies, and whether the chatbot breaks it while it thinks.
std::string page;
std::atomic<bool> breakWhileAsked{false};

class ChatInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    chatbot = std::make_unique<test_support::LoopbackHttpServer>([](const test_support::HttpRequest& r) {
      rt::RunOnMainThread([] { Input().SetCaption(edit(Input().Caption())); });
      if (breakWhileAsked) BreakPage(page, true);
      const std::string question = test_support::ChatbotPeer::Field(r.body, "info");
      return test_support::HttpReply(200, test_support::ChatbotPeer::ReplyFor(question));
    });
    dir = std::make_unique<test::TempDir>();
    ASSERT_TRUE(test_support::LoadChatPage(dir->Path(), chatbot->Url("/openapi/api")));
    page = Transcript->GetResourceFolder() + "msg";
  }
  static void TearDownTestSuite() {
    chatbot.reset();
    dir.reset();
  }
  static std::string Trace() { return ReadAll(dir->File("trace")); }

  static inline std::unique_ptr<test_support::LoopbackHttpServer> chatbot;
  static inline std::unique_ptr<test::TempDir> dir;
};

TEST_F(ChatInput, AnswerClearsOnlyWhatWasSent) {
  const struct {
    const char* what;
    std::string (*edit)(const std::string&);
    const char* left;
  } cases[] = {
      {"nothing typed", [](const std::string& box) { return box; }, ""},
      {"typed on after the question", [](const std::string& box) { return box + " and more"; }, " and more"},
      {"typed on in Chinese", [](const std::string& box) { return box + "\xC4\xE3\xBA\xC3"; }, "\xC4\xE3\xBA\xC3"},
      {"the question edited", [](const std::string&) { return std::string("quest"); }, "quest"},
      {"the box emptied", [](const std::string&) { return std::string(); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit = c.edit;
    const std::size_t asked = chatbot->Requests().size();
    Input().SetCaption("question");
    SendChatMessage();
    ASSERT_EQ(chatbot->Requests().size(), asked + 1);
    EXPECT_EQ(test_support::ChatbotPeer::Field(chatbot->Requests().back().body, "info"), "question");
    EXPECT_EQ(Input().Caption(), c.left);
  }
  edit = [](const std::string& box) { return box; };
}

TEST_F(ChatInput, APageThatCannotBeWrittenKeepsTheQuestionAndOneMessageSaysWhy) {
  const struct {
    const char* what;
    const char* question;
    bool whileAsked;    // the page breaks while the answer is awaited, else before Enter
    std::size_t asked;  // questions the chatbot gets
    const char8_t* said;
  } cases[] = {
      {"the page cannot be written when Enter is pressed", "question", false, 0,
       u8"msgbox 信息： 聊天记录无法保存，问题未发送（磁盘已满或不可写）"},
      {"the page cannot be written when the answer comes", "question", true, 1,
       u8"msgbox 信息： 聊天记录无法保存，回答未能显示（磁盘已满或不可写）"},
      // Ten answer bubbles, one message.
      {"ten news bubbles", "news 10", true, 1, u8"msgbox 信息： 聊天记录无法保存，回答未能显示（磁盘已满或不可写）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t asked = chatbot->Requests().size();
    const std::size_t traced = Trace().size();
    const std::string before = Transcript->PageText();
    Input().SetCaption(c.question);
    breakWhileAsked = c.whileAsked;
    if (!c.whileAsked) BreakPage(page, true);
    SendChatMessage();
    breakWhileAsked = false;

    EXPECT_EQ(chatbot->Requests().size(), asked + c.asked);
    EXPECT_EQ(Input().Caption(), c.question) << "the question stays to be sent again";
    const std::string said = Trace().substr(traced);
    EXPECT_EQ(Count(said, "msgbox"), 1) << said;
    EXPECT_NE(said.find(reinterpret_cast<const char*>(c.said)), std::string::npos) << said;
    // What the transcript holds is what it showed: the question's bubble
    // when it went out, no answer.
    const std::string now = Transcript->PageText();
    EXPECT_EQ(Count(now, "bubble_right"), Count(before, "bubble_right") + (c.asked ? 1 : 0));
    EXPECT_EQ(Count(now, "bubble_left"), Count(before, "bubble_left"));

    // With the page writable again the same question goes, and the box empties.
    BreakPage(page, false);
    SendChatMessage();
    EXPECT_EQ(chatbot->Requests().size(), asked + c.asked + 1);
    EXPECT_EQ(Input().Caption(), "");
    EXPECT_EQ(Count(Trace().substr(traced), "msgbox"), 1);
    EXPECT_GT(Count(ReadAll(page), "bubble_left"), Count(before, "bubble_left"));
  }
}

}  // namespace
