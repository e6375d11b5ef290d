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

#include "engine/config.h"
#include "engine/protocol.h"
#include "tests/engine/tree.h"

namespace engine {
namespace {

Config ConfigFrom(const std::string& ini) {
  enginetest::TempDir dir;
  std::ofstream(dir.path + "/Everything.ini", std::ios::binary) << ini;
  return LoadConfig(dir.path);
}

TEST(Config, IniKeysOfTheEverythingSectionAreRead) {
  setenv("ASSISTANT_ENGINE_ROOT", "/some/root", 1);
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
  unsetenv("ASSISTANT_ENGINE_DB");
  EXPECT_EQ(LoadConfig("/prog").database, "/prog/Everything.db");
  setenv("ASSISTANT_ENGINE_DB", "/elsewhere.db", 1);
  EXPECT_EQ(LoadConfig("/prog").database, "/elsewhere.db");
  unsetenv("ASSISTANT_ENGINE_DB");
}

TEST(Config, SocketFolderOfAnotherUserOrOpenToOthersIsRefused) {
  unsetenv("ASSISTANT_ENGINE_SOCKET");
  enginetest::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
  std::string path = SocketPath(true);
  EXPECT_EQ(path, runtime.path + "/assistant-engine/engine.sock");
  struct stat st;
  ASSERT_EQ(stat((runtime.path + "/assistant-engine").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  chmod((runtime.path + "/assistant-engine").c_str(), 0755);
  EXPECT_EQ(SocketPath(true), "");
  rmdir((runtime.path + "/assistant-engine").c_str());
  symlink("/tmp", (runtime.path + "/assistant-engine").c_str());
  EXPECT_EQ(SocketPath(true), "");
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(Peer, OtherUsersAreToldApart) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  enginetest::TempDir dir;
  chmod(dir.path.c_str(), 0755);
  std::string path = dir.path + "/peer.sock";
  int server = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  chmod(path.c_str(), 0666);
  ASSERT_EQ(listen(server, 2), 0);
  for (uid_t uid : {0u, 65534u}) {
    pid_t child = fork();
    if (child == 0) {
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
