// A chatbot endpoint that sends the question on to another server, with
// every 3xx status: the other server never hears of it (the key travels in
// the question's body) and the transcript shows no answer of its, while the
// endpoint's own answers to the questions after it show as usual.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"

namespace {

using namespace e2e;

const int kStatuses[] = {300, 301, 302, 303, 304, 305, 306, 307, 308, 399};

TEST(ChatbotRedirect, NoStatusTakesTheQuestionToAnotherServer) {
  ASSERT_TRUE(HaveDisplay()) << "no display: this test needs the X display that scripts/test starts";
  test_support::ChatbotPeer elsewhere;
  // "moved N" is sent on with status N; anything else is answered here.
  test_support::LoopbackHttpServer endpoint([&](const test_support::HttpRequest& r) {
    const std::string question = test_support::ChatbotPeer::Field(r.body, "info");
    if (question.rfind("moved ", 0) == 0)
      return test_support::HttpReply(std::stoi(question.substr(6)), "", {{"Location", elsewhere.Endpoint()}});
    return test_support::HttpReply(200, test_support::ChatbotPeer::ReplyFor(question),
                                   {{"Content-Type", "application/json; charset=utf-8"}});
  });
  Program program;
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" +
                                    endpoint.Url("/openapi/api") + "\r\n");
  // The transcript's folder lies under the user's own runtime folder: the program's folder here.
  program.Start({"XDG_RUNTIME_DIR=" + program.Dir()});
  const unsigned long window = program.WaitWindow("澄翎助手");
  ASSERT_NE(window, 0u);
  ASSERT_FALSE(SettledPage(window, "chatbot-redirect-home").empty()) << "the home page paints";
  Click(window, kNavChat, kNavY);

  int round = 0;
  for (int status : kStatuses) {
    SCOPED_TRACE(status);
    ++round;
    const std::string moved = "moved " + std::to_string(status);
    Ask(window, moved);
    ASSERT_TRUE(WaitChatPage(program, moved));
    // A send while the last question still waits is ignored and its text stays
    // in the box: Enter again until the question shows.
    const std::string after = "after " + std::to_string(status);
    Ask(window, after);
    ASSERT_TRUE(WaitUntil(
        [&] {
          if (Count(ChatPage(program), after) > 0) return true;
          Key("Return");
          return false;
        },
        20000));
    // The question and the endpoint's answer that echoes it; the moved
    // question got no answer (the other server's would echo it).
    ASSERT_TRUE(WaitChatPage(program, after, 2));
    EXPECT_EQ(Count(ChatPage(program), moved), 1);
    EXPECT_EQ(Count(ChatPage(program), "bubble_left"), round);
  }
  Screenshot("chatbot-redirect-transcript");
  EXPECT_EQ(endpoint.Requests().size(), 2 * std::size(kStatuses));
  EXPECT_TRUE(elsewhere.Requests().empty());
}

}  // namespace
