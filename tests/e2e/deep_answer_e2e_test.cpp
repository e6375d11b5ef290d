// Answers shaped to crash or freeze the program through its markup
// rewriting: a million unclosed tags (the parser freed its tree by
// recursion and overflowed the stack) and one tag with 100,000 attributes
// (the parser's work grew with their square). The program lives, keeps
// the answer shallow, and answers the next question.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"

namespace {

using namespace e2e;

std::string HostileText(const std::string& question) {
  std::string text;
  if (question == "deep") {
    for (int i = 0; i < 1000000; ++i) text += "<x>";
  } else {
    text = "<p";
    for (int i = 0; i < 100000; ++i) text += " a" + std::to_string(i) + "=1";
    text += ">";
  }
  return text + "hostile end";
}

class DeepAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveDisplay()) << "no display: this test needs the X display that scripts/test starts";
    program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                  "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" +
                                      chatbot.Url("/openapi/api") + "\r\n");
    program.Write("portrait.png", Artwork("avatar_default.png"));
    pid = program.Start({"XDG_RUNTIME_DIR=" + program.Dir()});
    window = program.WaitWindow("澄翎助手");
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(SettledPage(window, "deep-answer-home").empty()) << "the home page paints";
    Click(window, kNavChat, kNavY);
  }

  // Answers "deep" and "wide" with hostile markup; echoes anything else.
  test_support::LoopbackHttpServer chatbot{[](const test_support::HttpRequest& r) {
    const std::string question = test_support::ChatbotPeer::Field(r.body, "info");
    const std::string reply = question == "deep" || question == "wide"
                                  ? "{\"code\":100000,\"text\":\"" + HostileText(question) + "\"}"
                                  : test_support::ChatbotPeer::ReplyFor(question);
    return test_support::HttpReply(200, reply, {{"Content-Type", "application/json; charset=utf-8"}});
  }};
  Program program;
  int pid = 0;
  unsigned long window = 0;
};

TEST_F(DeepAnswer, TheProgramLivesAndAnswersTheNextQuestion) {
  int hostileAnswers = 0;
  for (const char* hostile : {"deep", "wide"}) {
    Ask(window, hostile);
    ++hostileAnswers;
    const auto shownOrEnded = [&] {
      return Count(ChatPage(program), "hostile end") == hostileAnswers || !program.Running(pid);
    };
    ASSERT_TRUE(WaitUntil(shownOrEnded, 60000)) << hostile;
    ASSERT_TRUE(program.Running(pid)) << hostile;
    const std::string question = std::string("after") + hostile;
    Ask(window, question);
    EXPECT_TRUE(WaitChatPage(program, Gbk("你好！你说的是：") + question)) << hostile;
    EXPECT_TRUE(program.Running(pid)) << hostile;
  }
  Screenshot("deep-answer-after-hostile-answers");
  // The page keeps each answer shallow and its tags within their bounds.
  const std::string page = ChatPage(program);
  EXPECT_LE(Count(page, "<x>"), 128);
  EXPECT_NE(page.find(" a63=1"), std::string::npos);
  EXPECT_EQ(page.find(" a64=1"), std::string::npos);
  EXPECT_EQ(Count(page, "bubble_left"), 2 * hostileAnswers);
}

}  // namespace
