// The settings file as a person may leave it: something that is no settings
// file in its place, a link to a file of another user, lines ended by a lone
// CR. The program starts, keeps to one instance, and writes only text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/other_user.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

namespace {

// The greeting asks a closed port on this machine, never the outside service.
const char kQuote[] = "quote=http://127.0.0.1:9/?encode=text";
const char kAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=tester\r\n";

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::HaveDisplay()) << "these tests drive the program on a display (scripts/display)";
  }
  // Ends a running program by TERM, as a session does.
  static void End(e2e::Program& program, int pid) {
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(program.Wait(pid, 60000), 0);
  }
};

TEST_F(SettingsFile, WhatIsNoSettingsFileStartsWithDefaultsAndOneInstance) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    mode_t kind;  // what stays in the file's place
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, S_IFIFO},
      {"a link to /dev/zero", [](const std::string& f) { ASSERT_EQ(symlink("/dev/zero", f.c_str()), 0); }, S_IFLNK},
      {"a folder", [](const std::string& f) { ASSERT_EQ(mkdir(f.c_str(), 0700), 0); }, S_IFDIR},
      {"a file of 64 MiB",
       [](const std::string& f) {
         test::Put(f, std::string(kAccount) + "; " + std::string(64 << 20, 'x') + "\r\n");
       },
       S_IFREG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Program program;
    const std::string f = program.File("lvconfig.ini");
    c.make(f);
    // No account is read: the login window shows.
    const int first = program.Start();
    ASSERT_NE(program.WaitWindow("登录", 30000), 0u);
    e2e::Screenshot(std::string("settings-file-") + std::to_string(&c - cases));

    // A second start meets the first and is refused.
    const int second = program.Start();
    ASSERT_TRUE(program.WaitTrace("msgbox 信息： 不能重复运行", 30000));
    const unsigned long box = program.WaitWindow("信息：");
    ASSERT_NE(box, 0u);
    e2e::Run("xdotool windowactivate --sync " + std::to_string(box) + " key space");
    EXPECT_EQ(program.Wait(second, 30000), 0);
    EXPECT_TRUE(program.Running(first)) << "the refused start left the first alone";
    End(program, first);

    // Once the first has ended, a start is not refused.
    const int third = program.Start();
    ASSERT_NE(program.WaitWindow("登录", 30000), 0u);
    End(program, third);
    const std::string trace = program.Trace();
    EXPECT_EQ(trace.find("不能重复运行"), trace.rfind("不能重复运行")) << "refused once only";
    struct stat st;
    ASSERT_EQ(lstat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "the file's place is left as it was";
  }
}

TEST_F(SettingsFile, ALinkToAnotherUsersFileKeepsItsOwnerAndNames) {
  e2e::Program program;
  test::TempDir elsewhere;
  const std::string real = elsewhere.File("settings.ini"), other = elsewhere.File("other-name.ini");
  test::Put(real, kAccount);
  // Without root the file stays ours: the rest is tested all the same.
  const bool givenAway = test::GiveToAnotherUser(real);
  ASSERT_EQ(chmod(real.c_str(), 0644), 0);
  ASSERT_EQ(link(real.c_str(), other.c_str()), 0);
  ASSERT_EQ(symlink(real.c_str(), program.File("lvconfig.ini").c_str()), 0);
  struct stat before;
  ASSERT_EQ(stat(real.c_str(), &before), 0);

  const int pid = program.Start();
  const unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u) << "the account was read through the link";
  // Closing the main window saves the account.
  e2e::Run("xdotool windowactivate --sync " + std::to_string(main) + " key --clearmodifiers alt+F4");
  EXPECT_EQ(program.Wait(pid, 60000), 0);

  EXPECT_NE(test::Get(real).find("TX=" + program.Dir() + "/portrait.png\r\n"), std::string::npos) << test::Get(real);
  EXPECT_EQ(test::Get(other), test::Get(real));
  struct stat after;
  ASSERT_EQ(stat(real.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, givenAway ? test::AnotherUser().uid : geteuid());
  EXPECT_EQ(after.st_mode & 07777, 0644u);
  EXPECT_EQ(after.st_nlink, 2u);
  struct stat link;
  ASSERT_EQ(lstat(program.File("lvconfig.ini").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  if (!givenAway) GTEST_SKIP() << test::kGivingAwayNeedsRoot << " (the file was this user's)";
}

TEST_F(SettingsFile, ALoneCrEndsItsLine) {
  e2e::Program program;
  // Saved by an editor that ends one line with a lone CR: the account after it counts.
  program.Write("lvconfig.ini", std::string("[Lumvale helper]\r\nskin=skin_a\r\n") + kQuote + "\r[sign up]\r\nID=tester\r\n");
  const int pid = program.Start();
  ASSERT_NE(program.WaitWindow("澄翎助手", 30000), 0u) << "the recorded account goes straight to the main window";
  EXPECT_FALSE(e2e::WindowShown("登录"));
  e2e::Screenshot("settings-file-lone-cr");
  End(program, pid);
}

// Another process holds the settings writers' lock and does not let go:
// closing the window waits for it once (not once per key) while the window
// keeps painting, then ends the program with the file as it was.
TEST_F(SettingsFile, ALockHeldElsewhereAtExitIsWaitedForOnce) {
  e2e::Program program;
  program.Write("lvconfig.ini", kAccount);
  const int pid = program.Start();
  const unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  ASSERT_FALSE(e2e::SettledPage(main, "settings-lock-start").empty()) << "the home page paints";

  const pid_t holder = test::HoldFolderLock(program.Dir());
  ASSERT_GT(holder, 0) << "the other writer took the lock";
  const std::string before = program.Read("lvconfig.ini");

  // The title bar's minimise button, without and then under the pointer.
  const e2e::Rect at = e2e::Geometry(main);
  const e2e::Rect button{887 - 8, 28 - 8, 16, 16};
  e2e::MoveTo(at.x + 400, at.y + 300);
  const std::vector<test::Argb> plain = e2e::WindowArea(main, button, "settings-lock-plain");
  e2e::Run("xdotool windowactivate --sync " + std::to_string(main) + " key --clearmodifiers alt+F4");
  e2e::MoveTo(at.x + 887, at.y + 28);
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::WindowArea(main, button, "settings-lock-hover") != plain; }, 4000))
      << "the window painted the button under the pointer while it waited";
  EXPECT_EQ(program.Wait(pid, 60000), 0);
  test::Reap(holder);

  const std::string trace = program.Trace();
  EXPECT_NE(trace.find("ini busy"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("ini busy"), trace.rfind("ini busy")) << "waited once: " << trace;
  EXPECT_EQ(program.Read("lvconfig.ini"), before) << "the file stays as it was";
}

}  // namespace
