// Text typed into the chat box while an answer is awaited: the answer clears
// only the question that went out, and what was typed since stays to be sent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"
#include "tests/support/loopback_http_server.h"

namespace {

using namespace e2e;
using test_support::ChatbotPeer;
using test_support::HttpReply;
using test_support::HttpRequest;

TEST(TypedDuringAnswer, StaysInTheBoxWhenTheAnswerArrives) {
  if (!HaveDisplay()) FAIL() << "no display to test on";
  // The first answer waits until the test lets it go; later ones come at once.
  std::atomic<bool> release{false};
  test_support::LoopbackHttpServer chatbot([&](const HttpRequest& r) {
    const std::string question = ChatbotPeer::Field(r.body, "info");
    if (question == "first")
      for (int i = 0; i < 1200 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return HttpReply(200, ChatbotPeer::ReplyFor(question), {{"Content-Type", "application/json; charset=utf-8"}});
  });
  Program program;
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" + chatbot.Url("/openapi/api") + "\r\n");
  // The user's bubbles show the default avatar on the transcript's ground.
  program.Write("portrait.png", Artwork("avatar_default.png"));
  program.Start({"XDG_RUNTIME_DIR=" + program.Dir()});
  const unsigned long window = program.WaitWindow("澄翎助手");
  ASSERT_NE(window, 0u);
  ASSERT_FALSE(SettledPage(window, "typed-0-home").empty()) << "the home page paints";
  Click(window, kNavChat, kNavY);

  Ask(window, "first");
  ASSERT_TRUE(WaitUntil([&] { return !chatbot.Requests().empty(); }, 15000));
  // The question has gone out; the person types on while the answer is awaited.
  Type("second");
  Pause(300);
  Screenshot("typed-1-while-waiting");
  release = true;
  ASSERT_TRUE(WaitChatPage(program, "bubble_left\">" + Gbk("你好！你说的是：first")));
  Pause(800);
  Screenshot("typed-2-answered");

  // What was typed since is still in the box: Enter sends it as it stands.
  Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return chatbot.Requests().size() >= 2; }, 15000));
  EXPECT_EQ(ChatbotPeer::Field(chatbot.Requests()[0].body, "info"), "first");
  EXPECT_EQ(ChatbotPeer::Field(chatbot.Requests()[1].body, "info"), "second");
  ASSERT_TRUE(WaitChatPage(program, "bubble_left\">" + Gbk("你好！你说的是：second")));
  Pause(800);
  Screenshot("typed-3-second-answered");
}

}  // namespace
