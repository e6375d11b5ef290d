// Enter and Delete as a person meets them beside another program: keys
// pressed in the other program's window stay there, whether the main window
// shows or sits in the tray; in the main window a text box keeps the Delete
// typed into it, while Delete elsewhere clears the transcript and Enter sends;
// a message box answers to Enter and Space.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/chat_driver.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using namespace e2e;

const char kTitle[] = "澄翎助手";
const char kOtherTitle[] = "another program";
constexpr int kNavSettingsX = 562 + 92;
constexpr int kCloseX = 906 + 5, kCloseY = 23 + 5;

// A plain X client of its own (key_logger beside this test) that notes the
// keys pressed in its window.
class OtherProgram {
 public:
  OtherProgram() {
    std::string exe = Run("dirname \"$(readlink /proc/" + std::to_string(getpid()) + "/exe)\"") + "/key_logger";
    std::string title = kOtherTitle, log = LogPath();
    char* argv[] = {exe.data(), title.data(), log.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~OtherProgram() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return pid_ > 0; }
  std::string LogPath() const { return dir_.File("keys"); }
  // The names of the keys noted so far, each followed by a blank.
  std::string Keys() const {
    std::ifstream log(LogPath());
    std::string keys, name;
    while (std::getline(log, name)) keys += name + " ";
    return keys;
  }
  // Waits until the keys it noted are `keys` (names separated by blanks).
  bool WaitKeys(const std::string& keys) const {
    return WaitUntil([&] { return Keys() == keys; }, 10000);
  }

 private:
  test::TempDir dir_;
  pid_t pid_ = 0;
};

std::string ActiveWindow() { return Run("xdotool getactivewindow 2>/dev/null"); }

// Gives the window the focus through the window manager, as a click on it would.
bool Activate(unsigned long window) {
  Run("xdotool windowactivate " + std::to_string(window) + " 2>/dev/null");
  return WaitUntil([&] { return ActiveWindow() == std::to_string(window); }, 10000);
}

class HotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n"
                                  "[sign up]\r\nID=xiao\r\n\r\n[chatbot]\r\nendpoint=" + peer.Endpoint() + "\r\n");
    program.Start({"XDG_RUNTIME_DIR=" + program.Dir()});
    window = program.WaitWindow(kTitle);
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(SettledPage(window, "hot-keys-home").empty()) << "the home page paints";
    Click(window, kNavChat, kNavY);
  }

  std::string Page() const { return ChatPage(program); }
  // Asks `question` on the chat page and waits for its answer.
  void AskAndWait(const std::string& question) {
    const int answers = Count(Page(), "bubble_left");
    Ask(window, question);
    ASSERT_TRUE(WaitChatPage(program, "bubble_left", answers + 1)) << question;
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> questions;
    for (const auto& r : peer.Requests()) questions.push_back(test_support::ChatbotPeer::Field(r.body, "info"));
    return questions;
  }

  test_support::ChatbotPeer peer;
  Program program;
  unsigned long window = 0;
};

TEST_F(HotKeys, KeysPressedInAnotherProgramStayThere) {
  AskAndWait("first");

  OtherProgram other;
  ASSERT_TRUE(other.Started());
  const unsigned long otherWindow = program.WaitWindow(kOtherTitle);
  ASSERT_NE(otherWindow, 0u);

  // The main window shows behind the other program, then sits in the tray.
  struct Case {
    const char* name;
    bool inTray;
  };
  std::string expected;
  std::vector<std::string> sent = {"first"};
  for (const Case& c : {Case{"shown", false}, Case{"in-tray", true}}) {
    SCOPED_TRACE(c.name);
    // The input holds a question that an Enter taken from the other program would send.
    const std::string pending = std::string("pending ") + c.name;
    ASSERT_TRUE(Activate(window));
    Click(window, kInputX, kInputY);
    Type(pending);
    if (c.inTray) {
      Click(window, kCloseX, kCloseY);
      ASSERT_TRUE(WaitUntil([] { return !WindowShown(kTitle); }, 10000));
    }
    ASSERT_TRUE(Activate(otherWindow));
    Key("Return");
    Key("Delete");
    expected += "Return Delete ";
    EXPECT_TRUE(other.WaitKeys(expected)) << other.Keys();
    Screenshot(std::string("hot-keys-other-program-") + c.name);

    // Nothing was sent and nothing cleared: Enter in the main window sends
    // the whole input, finished only now, as the one question since, and
    // the transcript holds its answer beside the earlier bubbles.
    if (c.inTray) {
      unsigned long icon = 0;
      ASSERT_TRUE(WaitUntil([&] { return (icon = TrayIcon()) != 0; }, 10000)) << "the tray icon shows";
      const Rect r = Geometry(icon);
      DoubleClick(icon, r.width / 2, r.height / 2);
      ASSERT_TRUE(WaitUntil([] { return WindowShown(kTitle); }, 10000));
    }
    ASSERT_TRUE(Activate(window));
    Click(window, kInputX, kInputY);
    Key("End");
    Type(" sent");
    Key("Return");
    sent.push_back(pending + " sent");
    const int bubbles = static_cast<int>(sent.size());
    ASSERT_TRUE(WaitChatPage(program, "bubble_left", bubbles));
    EXPECT_EQ(Questions(), sent);
    EXPECT_EQ(Count(Page(), "bubble_right"), bubbles);
    EXPECT_EQ(Count(Page(), "bubble_left"), bubbles);
    Screenshot(std::string("hot-keys-sent-after-other-program-") + c.name);
  }
}

TEST_F(HotKeys, ATextBoxKeepsItsDeleteAndEnterStillSends) {
  AskAndWait("first");
  // Delete in the input deletes the character after the cursor.
  Click(window, kInputX, kInputY);
  Type("xkeep");
  Key("Home");
  Key("Delete");
  Key("Return");
  ASSERT_TRUE(WaitChatPage(program, "bubble_left", 2));
  EXPECT_EQ(Questions(), (std::vector<std::string>{"first", "keep"}));
  EXPECT_EQ(Count(Page(), "bubble_right"), 2);
  Screenshot("hot-keys-delete-in-the-input");

  // Delete anywhere else in the window clears the transcript, and leaves the input.
  Click(window, kInputX, kInputY);
  Type("still here");
  Click(window, kTranscriptX, kTranscriptY);
  Key("Delete");
  EXPECT_TRUE(WaitChatPageCleared(program));
  Screenshot("hot-keys-delete-in-the-transcript");
  Click(window, kInputX, kInputY);
  Key("Return");
  ASSERT_TRUE(WaitChatPage(program, "bubble_left", 1));
  EXPECT_EQ(Questions().back(), "still here");
}

TEST_F(HotKeys, EnterAndSpaceAnswerAMessageBox) {
  Click(window, kInputX, kInputY);
  Type("not yet");
  for (const char* key : {"Return", "space"}) {
    SCOPED_TRACE(key);
    Click(window, kNavSettingsX, kNavY);
    ASSERT_NE(program.WaitWindow("信息："), 0u);
    ASSERT_TRUE(WaitUntil([] { return ActiveWindow() == e2e::Run("xdotool search --onlyvisible --name '^信息：$' | head -1"); },
                          10000));
    Screenshot(std::string("hot-keys-message-box-") + key);
    Key(key);
    EXPECT_TRUE(WaitUntil([] { return !WindowShown("信息："); }, 10000));
  }
  // The box took the Enter: the question goes only now.
  EXPECT_TRUE(peer.Requests().empty());
  Click(window, kInputX, kInputY);
  Key("Return");
  ASSERT_TRUE(WaitChatPage(program, "bubble_left", 1));
  EXPECT_EQ(Questions(), std::vector<std::string>{"not yet"});
}

}  // namespace
