// The engine's settings from the ini file the program writes, and the
// user check on the engine's socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "engine/config.h"
#include "engine/protocol.h"
#include "tests/engine/tree.h"
#include "tests/support/other_user.h"

namespace engine {
namespace {

// Loading makes the engine's socket folder in the runtime folder: one of the
// test's own, removed with it.
Config LoadIn(const std::string& programDir) {
  // The variable is cleared again after loading, so no later test finds a runtime folder that this
  // TempDir removes when it goes out of scope at return.
  enginetest::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
  Config config = LoadConfig(programDir);
  unsetenv("XDG_RUNTIME_DIR");
  return config;
}

Config ConfigFrom(const std::string& ini) {
  enginetest::TempDir dir;
  // Written in binary so the ini's \r\n line ends reach the file unchanged; LoadConfig looks for
  // Everything.ini in the program directory it is given.
  std::ofstream(dir.path + "/Everything.ini", std::ios::binary) << ini;
  return LoadIn(dir.path);
}

TEST(Config, IniKeysOfTheEverythingSectionAreRead) {
  // Every case expects roots to be exactly this one entry, so the roots come from this variable
  // and not from the ini.
  setenv("ASSISTANT_ENGINE_ROOT", "/some/root", 1);
  // The last two cases show the defaults: keys under another section, or an empty file, give
  // match_case and match_diacritics off and sizes on.
  struct Case {
    const char* ini;
    bool match_case, diacritics, sizes;
  } cases[] = {
      {"; comment\r\n[Everything]\r\nmatch_case=0\r\nmatch_diacritics=0\r\nindex_size=1\r\n", false, false, true},
      {"[Everything]\r\nmatch_case=1\r\nmatch_diacritics=1\r\nindex_size=0\r\n", true, true, false},
      {"[Other]\r\nmatch_case=1\r\n[Everything]\r\n", false, false, true},
      {"", false, false, true},
  };
  for (const Case& c : cases) {
    Config config = ConfigFrom(c.ini);
    EXPECT_EQ(config.fold.match_case, c.match_case) << c.ini;
    EXPECT_EQ(config.fold.match_diacritics, c.diacritics) << c.ini;
    EXPECT_EQ(config.sizes, c.sizes) << c.ini;
    EXPECT_EQ(config.roots, std::vector<std::string>{"/some/root"});
  }
  unsetenv("ASSISTANT_ENGINE_ROOT");
}

TEST(Config, DatabaseSitsInTheProgramDirectoryUnlessPointedElsewhere) {
  // Cleared first so the default, the program directory plus "/Everything.db", is checked whatever
  // the runner's environment holds.
  unsetenv("ASSISTANT_ENGINE_DB");
  EXPECT_EQ(LoadIn("/prog").database, "/prog/Everything.db");
  setenv("ASSISTANT_ENGINE_DB", "/elsewhere.db", 1);
  EXPECT_EQ(LoadIn("/prog").database, "/elsewhere.db");
  unsetenv("ASSISTANT_ENGINE_DB");
}

TEST(Config, SocketFolderIsMadeOwnerOnly) {
  // Cleared so the path is built from XDG_RUNTIME_DIR; SocketPath(true) makes the folder, while
  // false only finds one already made.
  unsetenv("ASSISTANT_ENGINE_SOCKET");
  enginetest::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
  EXPECT_EQ(SocketPath(false), "");  // not made yet
  std::string path = SocketPath(true);
  EXPECT_EQ(path, runtime.path + "/assistant-engine/engine.sock");
  EXPECT_EQ(SocketPath(false), path);
  struct stat st;
  ASSERT_EQ(stat((runtime.path + "/assistant-engine").c_str(), &st), 0);
  // Only the permission bits are compared: 0700 leaves the folder to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  unsetenv("XDG_RUNTIME_DIR");
}

// A folder of the preferred name that is not safe (another user's, open to
// others, a link, a file) is refused and left alone; a fresh folder of ours
// beside it is used, and found again by both sides.
TEST(Config, UnsafeSocketFolderGivesWayToAFreshOneOfOurs) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool another_user;
  } cases[] = {
      {"open to others", [](const std::string& p) { mkdir(p.c_str(), 0755); }, false},
      {"a link to an open folder", [](const std::string& p) { symlink("/tmp", p.c_str()); }, false},
      {"a file", [](const std::string& p) { std::ofstream(p) << "x"; }, false},
      {"another user's", [](const std::string& p) { mkdir(p.c_str(), 0700); }, true},
  };
  std::string untested;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enginetest::TempDir parent;
    std::string preferred = parent.path + "/assistant-engine-1000";
    c.make(preferred);
    // Handing files to another user needs root; without it the case is noted and skipped, so the
    // other cases still run.
    if (c.another_user) {  // a fallback name another user took first is passed over too
      std::string taken = preferred + ".AAAAAA";
      mkdir(taken.c_str(), 0700);
      if (!test::GiveToAnotherUser(preferred) || !test::GiveToAnotherUser(taken)) {
        untested += std::string(" ") + c.what;
        continue;
      }
    }
    // lstat describes a link itself, not /tmp behind it; this is compared with the state after, to
    // show the refused entry was left as it was.
    struct stat before;
    ASSERT_EQ(lstat(preferred.c_str(), &before), 0);
    std::string folder = SocketFolder(parent.path, "assistant-engine-1000", true);
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, preferred);
    EXPECT_NE(folder, preferred + ".AAAAAA");
    // rfind with position 0 tests a prefix: the folder used is named preferred + "." plus
    // something more.
    EXPECT_EQ(folder.rfind(preferred + ".", 0), 0u) << folder;
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Both the side that only looks and a second start that may make folders land on the same
    // fresh folder.
    EXPECT_EQ(SocketFolder(parent.path, "assistant-engine-1000", false), folder);  // the SDK's side
    EXPECT_EQ(SocketFolder(parent.path, "assistant-engine-1000", true), folder);   // the next start
    struct stat after;
    ASSERT_EQ(lstat(preferred.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
  }
  if (!untested.empty()) GTEST_SKIP() << "left out:" << untested << " (" << test::kGivingAwayNeedsRoot << ")";
}

TEST(Peer, OtherUsersAreToldApart) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  enginetest::TempDir dir;
  // The folder and, below, the socket are opened to all so the child running as another user can
  // reach and connect to it.
  chmod(dir.path.c_str(), 0755);
  std::string path = dir.path + "/peer.sock";
  int server = socket(AF_UNIX, SOCK_STREAM, 0);
  // Zero-initialised, so the copied path keeps a terminating zero byte after it.
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  chmod(path.c_str(), 0666);
  ASSERT_EQ(listen(server, 2), 0);
  // Root first, the test's own user since euid is 0, then another user; PeerAllowed must accept
  // only the first.
  for (uid_t uid : {uid_t{0}, test::AnotherUser().uid}) {
    pid_t child = fork();
    if (child == 0) {
      // The child's exit status (2 when setuid fails, 1 when connect fails) is never read; accept
      // below blocks until a connection arrives.
      if (setuid(uid) != 0) _exit(2);
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      _exit(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : 1);
    }
    int fd = accept(server, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PeerAllowed(fd), uid == 0) << uid;
    close(fd);
    waitpid(child, nullptr, 0);
  }
  close(server);
}

}  // namespace
}  // namespace engine
