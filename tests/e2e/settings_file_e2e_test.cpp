// The settings file as a person may leave it: something that is no settings
// file in its place, a link to a file of another user or to a full disk,
// lines ended by a lone CR, no room left under its cap, another writer's
// lock at the first start. The program starts, keeps to one instance, writes
// only text, never cuts the file short and says what it could not save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "login_points.h"
#include "tests/support/e2e.h"
#include "tests/support/other_user.h"
#include "tests/support/processes.h"
#include "tests/support/small_disk.h"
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
  // Logs in on the login window with a local name, as a person does.
  static void LogInLocally(unsigned long login, const std::string& name) {
    using namespace login_points;
    e2e::Click(login, kLocalX, kLocalY);
    const e2e::Rect at = e2e::Geometry(login);
    EXPECT_FALSE(e2e::WaitSettled([&] { return e2e::WindowArea(login, {0, 0, at.width, at.height}, "settings-login"); })
                     .empty())
        << "the input page comes to rest";
    e2e::Type(name);
    e2e::Click(login, kNextX, kNextY);
  }
  // Alt+F4 on the main window: the account is saved on the way out.
  static void CloseMain(e2e::Program& program, int pid, unsigned long main) {
    e2e::Run("xdotool windowactivate --sync " + std::to_string(main) + " key --clearmodifiers alt+F4");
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
  CloseMain(program, pid, main);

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

// A first start while another process holds the settings writers' lock: the
// login window shows with the lock still held; once it is let go the file
// gets its defaults, and the login after it records the account, with the
// skin read right.
TEST_F(SettingsFile, AFirstStartShowsTheLoginWhileAnotherWriterHoldsTheLock) {
  e2e::Program program;
  const pid_t holder = test::HoldFolderLock(program.Dir());
  ASSERT_GT(holder, 0) << "the other writer took the lock";
  const int pid = program.Start();
  const unsigned long login = program.WaitWindow("登录", 30000);
  ASSERT_NE(login, 0u);
  e2e::Screenshot("settings-first-start-lock-held");
  test::Reap(holder);
  const std::string defaults = "[Lumvale helper]\r\nskin=skin_a\r\n";
  ASSERT_TRUE(e2e::WaitUntil([&] { return program.Read("lvconfig.ini") == defaults; }, 20000))
      << "the first-run write waited for the lock, not in vain: " << program.Read("lvconfig.ini");
  // The greeting asks this machine, never the outside service.
  program.Write("lvconfig.ini", defaults + kQuote + "\r\n");

  LogInLocally(login, "tester");
  const unsigned long main = program.WaitWindow("澄翎助手", 30000);
  ASSERT_NE(main, 0u);
  ASSERT_FALSE(e2e::SettledPage(main, "settings-first-start-main").empty()) << "the home page paints";
  const std::string config = program.Read("lvconfig.ini");
  EXPECT_NE(config.find("skin=skin_a\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("ID=tester\r\n"), std::string::npos) << config;
  const std::string trace = program.Trace();
  EXPECT_EQ(trace.find("msgbox"), std::string::npos) << "no message, no unknown skin: " << trace;
  EXPECT_EQ(trace.find("ini refused"), std::string::npos) << trace;
  End(program, pid);
}

// A file so near its cap that the account does not fit: the login says so,
// the trace says why, the main window opens and the file stays as it was.
TEST_F(SettingsFile, AnAccountRefusedAtTheCapIsSaid) {
  e2e::Program program;
  std::string text = std::string("[Lumvale helper]\r\nskin=skin_a\r\n") + kQuote + "\r\n; ";
  text += std::string((1 << 20) - text.size() - 2, 'x') + "\r\n";
  program.Write("lvconfig.ini", text);
  const int pid = program.Start();
  const unsigned long login = program.WaitWindow("登录", 30000);
  ASSERT_NE(login, 0u);
  LogInLocally(login, "tester");
  ASSERT_TRUE(program.WaitTrace("msgbox 信息： 账号保存失败", 30000)) << program.Trace();
  const unsigned long box = program.WaitWindow("信息：");
  ASSERT_NE(box, 0u);
  e2e::Screenshot("settings-account-refused");
  e2e::Run("xdotool windowactivate --sync " + std::to_string(box) + " key space");
  EXPECT_NE(program.WaitWindow("澄翎助手", 30000), 0u) << "the main window opens all the same";
  EXPECT_NE(program.Trace().find("ini refused " + program.File("lvconfig.ini") + " [sign up] ID: over 1 MiB"),
            std::string::npos)
      << program.Trace();
  EXPECT_TRUE(program.Read("lvconfig.ini") == text) << "the file stays as it was";
  End(program, pid);
}

// The settings file on a full disk, as a symbolic link into a dotfiles
// folder there or with a second name beside it: the account saved at the
// exit finds no room, and every key stays.
TEST_F(SettingsFile, ALinkedFileOnAFullDiskKeepsEveryKeyAtExit) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  // Just under one page, so that the exit's new key needs a page more; the
  // keys a cut would lose come last.
  std::string text = std::string("[sign up]\r\nID=tester\r\n; ");
  const std::string tail = std::string("\r\n[Lumvale helper]\r\nskin=skin_a\r\nskin1=\r\n") + kQuote +
                           "\r\nhomepage=http://127.0.0.1:9/\r\n";
  text += std::string(4090 - text.size() - tail.size(), 'x') + tail;
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "a symbolic link" : "a second hard link");
    e2e::Program program;
    test_support::SmallDisk disk(program.File("disk"), "256k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system: " << disk.Error();
    // A hard link lies beside the file, so the program folder goes on the disk.
    const std::string folder = symbolic ? program.File("disk/dotfiles") : program.File("disk/program");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string real = folder + "/" + (symbolic ? "assistant.ini" : "lvconfig.ini");
    test::Put(real, text);
    std::vector<std::string> env;
    if (symbolic) {
      ASSERT_EQ(symlink(real.c_str(), program.File("lvconfig.ini").c_str()), 0);
    } else {
      ASSERT_EQ(link(real.c_str(), (folder + "/backup.ini").c_str()), 0);
      for (const char* engine : {"main.dll", "everything32.dll"})
        std::filesystem::copy_symlink(program.File(engine), folder + "/" + engine);
      env.push_back("ASSISTANT_PROGRAM_DIR=" + folder);
    }
    const int pid = program.Start(env);
    const unsigned long main = program.WaitWindow("澄翎助手", 30000);
    ASSERT_NE(main, 0u);
    ASSERT_FALSE(e2e::SettledPage(main, "settings-full-disk").empty()) << "the home page paints";
    ASSERT_TRUE(disk.LeaveFree(0));
    CloseMain(program, pid, main);
    EXPECT_TRUE(test::Get(real) == text) << "every key stays; now " << test::Get(real).size() << " bytes";
    if (!symbolic) {
      EXPECT_TRUE(test::Get(folder + "/backup.ini") == text) << "the other name too";
    }
    EXPECT_NE(program.Trace().find("ini refused " + real + " [sign up] TX: not written"), std::string::npos)
        << program.Trace();
    struct stat st;
    ASSERT_EQ(lstat(symbolic ? program.File("lvconfig.ini").c_str() : real.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), symbolic) << "a link stays a link";
    EXPECT_EQ(st.st_nlink, symbolic ? 1u : 2u) << "two names stay one file";
  }
}

}  // namespace
