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
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_capture.h"

namespace {

// Before anything is traced.
const test::TraceCapture trace;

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

// A settings file on a full disk, kept the ways a person keeps one: a write
// that has no room is refused, said, and leaves every key; once there is room
// it lands, a link stays a link and two names stay one file.
TEST(IniFiles, AWriteWithoutRoomLeavesEveryKeyWhereverTheFileLies) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const struct {
    const char* what;
    bool throughALink;  // from outside the disk, as to a dotfiles folder
    bool secondName;
  } cases[] = {
      {"a plain file", false, false},
      {"a symbolic link", true, false},
      {"a second hard link", false, true},
      {"a symbolic link to a file of two names", true, true},
  };
  // Just under one page, so that a longer text needs a page more; the keys
  // a cut would lose come last.
  std::string text = "[sign up]\r\nID=nick\r\n; ";
  const std::string tail = "\r\n[Lumvale helper]\r\nskin=skin_c\r\nhomepage=http://127.0.0.1/\r\n";
  text += std::string(4090 - text.size() - tail.size(), 'x') + tail;
  const std::string portrait = "/p/" + std::string(60, 'p') + "/portrait.png";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test_support::SmallDisk disk(dir.File("disk"), "64k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system: " << disk.Error();
    ASSERT_EQ(mkdir(dir.File("disk/dotfiles").c_str(), 0700), 0);
    const std::string real = dir.File("disk/dotfiles/lvconfig.ini"), other = dir.File("disk/dotfiles/backup.ini");
    const std::string config = c.throughALink ? dir.File("lvconfig.ini") : real;
    Put(real, text);
    if (c.secondName) {
      ASSERT_EQ(link(real.c_str(), other.c_str()), 0);
    }
    if (c.throughALink) {
      ASSERT_EQ(symlink(real.c_str(), config.c_str()), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(real.c_str(), &before), 0);
    const std::vector<std::string> names = test::Names(dir.File("disk/dotfiles"));

    ASSERT_TRUE(disk.LeaveFree(0));
    const std::size_t mark = trace.Mark();
    EXPECT_FALSE(rt::WriteIni(config, "sign up", "TX", portrait));
    // Sizes, not bytes, in a failure: the text is a page long.
    EXPECT_TRUE(Get(real) == text) << "every key stays; now " << Get(real).size() << " bytes of " << text.size();
    if (c.secondName) {
      EXPECT_TRUE(Get(other) == text) << "the other name too";
    }
    EXPECT_NE(trace.Since(mark).find("ini refused " + real + " [sign up] TX: not written"), std::string::npos)
        << trace.Since(mark);
    EXPECT_EQ(test::Names(dir.File("disk/dotfiles")), names) << "nothing is left beside it";

    std::filesystem::remove(dir.File("disk/filler"));
    ASSERT_TRUE(rt::WriteIni(config, "sign up", "TX", portrait));
    EXPECT_EQ(rt::ReadIni(config, "sign up", "TX"), portrait);
    EXPECT_EQ(rt::ReadIni(config, "sign up", "ID"), "nick");
    EXPECT_EQ(rt::ReadIni(config, "Lumvale helper", "homepage"), "http://127.0.0.1/");
    struct stat after, seen;
    ASSERT_EQ(stat(real.c_str(), &after), 0);
    EXPECT_EQ(after.st_nlink, c.secondName ? 2u : 1u);
    if (c.secondName) {
      EXPECT_EQ(after.st_ino, before.st_ino) << "the names stay one file";
      EXPECT_TRUE(Get(other) == Get(real)) << "the other name sees the same text";
    }
    ASSERT_EQ(lstat(config.c_str(), &seen), 0);
    EXPECT_EQ(S_ISLNK(seen.st_mode), c.throughALink) << "a link stays a link";
    EXPECT_EQ(test::Names(dir.File("disk/dotfiles")), names);
  }
}

}  // namespace
