// The AI assistant page as a person uses it: a question typed and sent with
// Enter, the chatbot's answers as bubbles, Enter on another page, Delete.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"

namespace {

using namespace e2e;

class Chat : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
    program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\n"
                                  "endpoint=" + peer.Endpoint() + "\r\n");
    // The user's portrait becomes the head picture of the user's bubbles.
    std::ifstream portrait(std::string(std::getenv("ASSISTANT_PROGRAM_DIR")) + "/../artwork/avatar_default.png",
                           std::ios::binary);
    std::stringstream bytes;
    bytes << portrait.rdbuf();
    program.Write("portrait.png", bytes.str());
    // The transcript's folder lies under the temporary folder: the program's own here.
    program.Start({"TMPDIR=" + program.Dir()});
    window = program.WaitWindow("澄翎助手");
    ASSERT_NE(window, 0u);
    e2e::Pause(1500);
  }

  std::string Page() const { return program.Read("bubble_massage/msg"); }
  // Waits until the page holds `part` `times` times.
  bool WaitPage(const std::string& part, int times = 1) const {
    for (int i = 0; i < 150; ++i, e2e::Pause(100))
      if (Count(Page(), part) >= times) return true;
    return false;
  }
  void Ask(const std::string& question) const { e2e::Ask(window, question); }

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
  e2e::Pause(1500);
  EXPECT_EQ(Count(Page(), "bubble_left"), 5);
  e2e::Key("Return");  // the input was emptied: nothing to send
  e2e::Pause(800);
  EXPECT_EQ(peer.Requests().size(), 4u);
  e2e::Screenshot("chat-conversation");

  // Delete clears the transcript but not the input box.
  e2e::Click(window, kInputX, kInputY);
  e2e::Type("keep me");
  e2e::Key("Delete");
  bool cleared = false;
  for (int i = 0; i < 50 && !cleared; ++i, e2e::Pause(100)) cleared = Page().find("bubble_") == std::string::npos;
  EXPECT_TRUE(cleared);
  e2e::Key("Return");
  ASSERT_TRUE(WaitPage("bubble_right\">keep me<"));

  // Enter on the home page sends nothing, though the input holds a question.
  e2e::Click(window, kInputX, kInputY);
  e2e::Type("not sent");
  e2e::Click(window, kNavHome, kNavY);
  e2e::Key("Return");
  e2e::Pause(1000);
  EXPECT_EQ(peer.Requests().size(), 5u);

  // Delete clears the transcript from any page, also with the window hidden.
  e2e::Run("xdotool windowunmap --sync " + std::to_string(window));
  e2e::Key("Delete");
  cleared = false;
  for (int i = 0; i < 50 && !cleared; ++i, e2e::Pause(100)) cleared = Page().find("bubble_") == std::string::npos;
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(Page().ends_with("</script></body></html>"));
}

}  // namespace
