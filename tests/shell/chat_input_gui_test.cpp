// The chat box while an answer is awaited, on the offscreen platform: the
// answer clears only the question that went out.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "shell/chat_page.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/gui_app.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

rt::Unit Input() { return rt::Unit("MainWindow", "编辑框EX_输入"); }

// What the person does to the box while the chatbot thinks.
std::string (*edit)(const std::string&) = nullptr;

TEST(ChatInput, AnswerClearsOnlyWhatWasSent) {
  test_support::LoopbackHttpServer chatbot([](const test_support::HttpRequest& r) {
    rt::RunOnMainThread([] { Input().SetCaption(edit(Input().Caption())); });
    const std::string question = test_support::ChatbotPeer::Field(r.body, "info");
    return test_support::HttpReply(200, test_support::ChatbotPeer::ReplyFor(question));
  });
  test::TempDir dir;
  test_support::UseProgramDir(dir.Path(), "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n"
                                           "[sign up]\r\nID=xiao\r\n[chatbot]\r\nendpoint=" +
                                               chatbot.Url("/openapi/api") + "\r\n");
  test_support::EnsureGuiApplication();
  test_support::AnswerMessageBoxes();
  InitAllGlobals();
  RegisterMainWindowHandlers();
  RegisterChatPageHandlers();
  ASSERT_TRUE(rt::LoadWindow("MainWindow"));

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
    const std::size_t asked = chatbot.Requests().size();
    Input().SetCaption("question");
    SendChatMessage();
    ASSERT_EQ(chatbot.Requests().size(), asked + 1);
    EXPECT_EQ(test_support::ChatbotPeer::Field(chatbot.Requests().back().body, "info"), "question");
    EXPECT_EQ(Input().Caption(), c.left);
  }
}

}  // namespace
