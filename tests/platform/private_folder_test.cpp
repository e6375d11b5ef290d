// The user's own folder for the single-instance lock and temporary files:
// what counts as private, and the series of names two starts both walk.
#include "platform/system/private_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

namespace {

// The effective user id as text, used in the series names `assistant-<uid>` and in the session
// folder `/run/user/<uid>`.
const std::string kUid = std::to_string(geteuid());

// Only a directory owned by this user with mode exactly 0700 counts; extra group, other or sticky
// bits, a missing owner write bit, a plain file and a link all fail.
TEST(PrivateFolder, WhatCountsAsPrivate) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool privateFolder;
  };
  const Case cases[] = {
      {"0700 of this user", [](const std::string& p) { mkdir(p.c_str(), 0700); }, true},
      {"missing", [](const std::string&) {}, false},
      {"0755", [](const std::string& p) { mkdir(p.c_str(), 0700); chmod(p.c_str(), 0755); }, false},
      {"0770", [](const std::string& p) { mkdir(p.c_str(), 0700); chmod(p.c_str(), 0770); }, false},
      {"0500", [](const std::string& p) { mkdir(p.c_str(), 0700); chmod(p.c_str(), 0500); }, false},
      {"0700 with the sticky bit", [](const std::string& p) { mkdir(p.c_str(), 0700); chmod(p.c_str(), 01700); },
       false},
      {"a regular file", [](const std::string& p) { test::Put(p, ""); chmod(p.c_str(), 0700); }, false},
      {"a link to a private folder",
       [](const std::string& p) { mkdir((p + "-real").c_str(), 0700); symlink((p + "-real").c_str(), p.c_str()); },
       false},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string path = dir.File("candidate");
    c.make(path);
    // Each case gets a fresh folder, so no case sees another's leftovers.
    EXPECT_EQ(sys::IsPrivateFolder(path), c.privateFolder) << c.name;
  }
  test::TempDir dir;
  mkdir(dir.File("theirs").c_str(), 0700);
  // Giving a folder to another user needs root, so without it only this last check is skipped.
  if (!test::GiveToAnotherUser(dir.File("theirs"))) GTEST_SKIP() << "another user's folder: " << test::kGivingAwayNeedsRoot;
  EXPECT_FALSE(sys::IsPrivateFolder(dir.File("theirs"))) << "another user's";
}

class Series : public ::testing::Test {
 protected:
  // Clears the runtime folder so that `PrivateFolder` walks the series under `base` unless a test
  // sets one.
  void SetUp() override { unsetenv("XDG_RUNTIME_DIR"); }
  std::string Name(int n) const {
    // For example, `Name(0)` is `base/assistant-<uid>` and `Name(3)` is `base/assistant-<uid>-3`.
    return base.File("assistant-" + kUid + (n == 0 ? std::string() : "-" + std::to_string(n)));
  }
  test::TempDir base;
};

TEST_F(Series, MissingFolderIsMadePrivate) {
  // With this umask a plain `mkdir` at 0700 would leave mode 0400, yet the folder must still come
  // out private.
  mode_t old = umask(0277);  // a umask that would leave the owner without rights
  std::string dir = sys::PrivateFolder(base.Path());
  umask(old);
  EXPECT_EQ(dir, Name(0));
  EXPECT_TRUE(sys::IsPrivateFolder(dir));
  EXPECT_EQ(sys::PrivateFolder(base.Path()), dir) << "a second start meets the first";
}

TEST_F(Series, TakenNamesArePassedOverTheSameWayEveryTime) {
  // Names another local user could have taken before us.
  mkdir(Name(0).c_str(), 0777);
  chmod(Name(0).c_str(), 0777);
  mkdir(base.File("elsewhere").c_str(), 0700);
  symlink(base.File("elsewhere").c_str(), Name(1).c_str());
  test::Put(Name(2), "");
  mkdir(Name(3).c_str(), 0700);
  // Without root, name 3 is removed again and is then free, so the first usable name is 3 instead
  // of 4.
  const bool givenAway = test::GiveToAnotherUser(Name(3));
  if (!givenAway) rmdir(Name(3).c_str());
  const std::string want = Name(givenAway ? 4 : 3);
  EXPECT_EQ(sys::PrivateFolder(base.Path()), want);
  EXPECT_EQ(sys::PrivateFolder(base.Path()), want) << "a second start meets the first";
  struct stat st {};
  ASSERT_EQ(stat(Name(0).c_str(), &st), 0);
  // Passing over a taken name must not change its mode.
  EXPECT_EQ(st.st_mode & 07777, 0777u) << "another's folder is left as it is";
  if (!givenAway) GTEST_SKIP() << "a private folder of another user: " << test::kGivingAwayNeedsRoot;
}

TEST_F(Series, NoneLeftGivesNothing) {
  // Names 0 to 15 are all taken by plain files, which leaves no usable name.
  for (int n = 0; n < 16; ++n) test::Put(Name(n), "");
  EXPECT_EQ(sys::PrivateFolder(base.Path()), "");
  test::Put(Name(16), "");
  // The 16 files plus `Name(16)` account for all 17 entries, so the failed search made no folder.
  EXPECT_EQ(test::Names(base.Path()).size(), 17u) << "no folder beyond the series";
}

// A runtime folder is used first, but only when it is private itself; a link to a private folder
// is refused.
TEST_F(Series, RuntimeFolderFirstWhenPrivate) {
  test::TempDir runtime;
  struct Case {
    const char* name;
    mode_t mode;
    bool link;
    bool used;
  };
  const Case cases[] = {
      {"private", 0700, false, true},
      {"open to others", 0755, false, false},
      {"a link", 0700, true, false},
  };
  for (const auto& c : cases) {
    const std::string real = runtime.File(std::string(c.name) + "-real");
    mkdir(real.c_str(), 0700);
    chmod(real.c_str(), c.mode);
    std::string given = real;
    if (c.link) {
      given = runtime.File(c.name);
      symlink(real.c_str(), given.c_str());
    }
    setenv("XDG_RUNTIME_DIR", given.c_str(), 1);
    EXPECT_EQ(sys::PrivateFolder(base.Path()), c.used ? given : Name(0)) << c.name;
  }
  // An empty runtime folder is treated like an unset one.
  setenv("XDG_RUNTIME_DIR", "", 1);
  EXPECT_EQ(sys::PrivateFolder(base.Path()), Name(0)) << "empty";
}

// The folder of the lock that no environment may move: a runtime folder the
// environment names is passed over.
TEST_F(Series, OwnFolderIsTheSameWhateverTheEnvironment) {
  test::TempDir runtime;
  ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
  // The expected folder is the session folder when it is private on this machine, otherwise the
  // first series name.
  const std::string session = "/run/user/" + kUid;
  const std::string want = sys::IsPrivateFolder(session) ? session : Name(0);
  EXPECT_EQ(sys::OwnFolder(base.Path()), want) << "without a runtime folder";
  // `OwnFolder` must give the same answer after the environment names a private runtime folder.
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  EXPECT_EQ(sys::OwnFolder(base.Path()), want) << "with a private runtime folder";
}

}  // namespace
