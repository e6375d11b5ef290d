// Settings files as they are found on real systems: written by other editors
// (any line end), replaced by things that are no settings file, reached
// through links, shared with other names or owners, and locked by a writer
// that does not let go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/runtime/ini.h"
#include "tests/support/other_user.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

namespace {

using test::Get;
using test::Put;

// Runs `call` on a thread of its own; whether it came back within two
// minutes (one that hangs fails the test instead of holding it up).
bool ComesBack(const std::function<void()>& call) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> returned = done->get_future();
  std::thread([call, done] {
    call();
    done->set_value();
  }).detach();
  return returned.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
}

TEST(IniFiles, CrLfAndALoneCrEachEndALine) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"a lone CR mid-file", "[S]\r\nA=1\r[T]\r\nC=3\r\n"},
      {"LF only", "[S]\nA=1\n[T]\nC=3\n"},
      {"CR only", "[S]\rA=1\r[T]\rC=3\r"},
      {"LF CR is two line ends", "[S]\n\rA=1\n\r[T]\n\rC=3"},
  };
  for (const auto& c : cases) {
    Put(f, c.text);
    EXPECT_EQ(rt::ReadIni(f, "S", "A"), "1") << c.name;
    EXPECT_EQ(rt::ReadIni(f, "T", "C"), "3") << c.name;
    EXPECT_EQ(rt::ReadIni(f, "S", "C", "none"), "none") << c.name << ": T's key is not S's";
    // A new key of T lands in T, on a line of its own, ended by CR LF.
    ASSERT_TRUE(rt::WriteIni(f, "T", "D", "4")) << c.name;
    EXPECT_NE(Get(f).find("D=4\r\n"), std::string::npos) << c.name;
    EXPECT_EQ(rt::ReadIni(f, "T", "D"), "4") << c.name;
    EXPECT_EQ(rt::ReadIni(f, "T", "C"), "3") << c.name;
    EXPECT_EQ(rt::ReadIni(f, "S", "A"), "1") << c.name;
  }
}

// Whatever stands in the settings file's place that is no regular file of a
// settings file's size reads as missing and is left as it is.
TEST(IniFiles, WhatIsNoSettingsFileReadsAsMissing) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  struct Case {
    const char* name;
    std::function<void()> make;
    std::function<bool()> unchanged;
  };
  const std::string oversize = "[sign up]\r\nID=nick\r\n; " + std::string(2 * 1024 * 1024, 'x') + "\r\n";
  auto kind = [&](mode_t want) {
    struct stat st;
    return lstat(f.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == want;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, [&] { return kind(S_IFIFO); }},
      {"a link to /dev/zero", [&] { ASSERT_EQ(symlink("/dev/zero", f.c_str()), 0); },
       [&] {
         struct stat st;
         return kind(S_IFLNK) && stat("/dev/zero", &st) == 0 && S_ISCHR(st.st_mode);
       }},
      {"a folder", [&] { ASSERT_EQ(mkdir(f.c_str(), 0700), 0); }, [&] { return kind(S_IFDIR); }},
      {"an oversize file", [&] { Put(f, oversize); }, [&] { return Get(f) == oversize; }},
  };
  for (const auto& c : cases) {
    c.make();
    rt::Text id = "?";
    bool written = true;
    ASSERT_TRUE(ComesBack([&] {
      id = rt::ReadIni(f, "sign up", "ID", "default");
      written = rt::WriteIni(f, "sign up", "ID", "new");
    })) << c.name << ": reading or writing never came back";
    EXPECT_EQ(id, "default") << c.name;
    EXPECT_FALSE(written) << c.name;
    EXPECT_TRUE(c.unchanged()) << c.name;
    std::filesystem::remove_all(f);
  }
}

// A settings file kept elsewhere, reached through a link, of another owner
// and with a second name: a write changes its text and nothing else.
TEST(IniFiles, ALinkedFileKeepsItsOwnerModeAndNames) {
  test::TempDir dir;
  ASSERT_EQ(mkdir(dir.File("prog").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0755), 0);
  const std::string real = dir.File("elsewhere/real.ini"), other = dir.File("elsewhere/other-name.ini");
  const std::string config = dir.File("prog/lvconfig.ini");
  Put(real, "[sign up]\r\nID=nick\r\n");
  // Without root the file stays ours: the rest is tested all the same.
  const bool givenAway = test::GiveToAnotherUser(real);
  const test::OtherUser owner = givenAway ? test::AnotherUser() : test::OtherUser{geteuid(), getegid()};
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(link(real.c_str(), other.c_str()), 0);
  ASSERT_EQ(symlink(real.c_str(), config.c_str()), 0);
  struct stat before;
  ASSERT_EQ(stat(real.c_str(), &before), 0);

  ASSERT_TRUE(rt::WriteIni(config, "sign up", "TX", "/p/portrait.png"));
  EXPECT_EQ(Get(real), "[sign up]\r\nID=nick\r\nTX=/p/portrait.png\r\n");
  EXPECT_EQ(Get(other), Get(real)) << "the other name sees the same file";
  struct stat after;
  ASSERT_EQ(stat(real.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, owner.uid);
  EXPECT_EQ(after.st_gid, owner.gid);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_nlink, 2u);
  struct stat link;
  ASSERT_EQ(lstat(config.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(test::Names(dir.File("elsewhere")), (std::vector<std::string>{"other-name.ini", "real.ini"}))
      << "no temporary file is left";

  // A link that points nowhere creates nothing there.
  ASSERT_EQ(unlink(config.c_str()), 0);
  ASSERT_EQ(symlink(dir.File("elsewhere/new.ini").c_str(), config.c_str()), 0);
  EXPECT_FALSE(rt::WriteIni(config, "sign up", "ID", "nick"));
  EXPECT_EQ(test::Names(dir.File("elsewhere")), (std::vector<std::string>{"other-name.ini", "real.ini"}));
  if (!givenAway) GTEST_SKIP() << test::kGivingAwayNeedsRoot << " (the file was this user's)";
}

// Another process holds the writers' lock and does not let go: the write
// fails and the file stays as it was; once it lets go, writes work again.
TEST(IniFiles, AWriterThatNeverLetsGoFailsTheWrite) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  const std::string original = "[sign up]\r\nID=nick\r\n";
  Put(f, original);
  const pid_t holder = test::HoldFolderLock(dir.Path());
  ASSERT_GT(holder, 0) << "the other writer took the lock";
  EXPECT_FALSE(rt::WriteIni(f, "sign up", "ID", "other"));
  EXPECT_EQ(Get(f), original);
  test::Reap(holder);
  EXPECT_TRUE(rt::WriteIni(f, "sign up", "ID", "other"));
  EXPECT_EQ(rt::ReadIni(f, "sign up", "ID"), "other");
}

}  // namespace
