// The open verb: programs start, everything else goes to the desktop's opener.
#include "platform/system/shell_exec.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string WaitForContent(const std::string& path) {
  for (int i = 0; i < 200 && ReadAll(path).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ReadAll(path);
}

void Write(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop's opener notes what it was given.
    Write(dir.File("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + dir.File("opened") + "'\n", 0755);
    path = getenv("PATH");
    setenv("PATH", (dir.Path() + ":" + path).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", path.c_str(), 1); }
  test::TempDir dir;
  std::string path;
};

TEST_F(ShellOpen, AProgramStartsItself) {
  Write(dir.File("run.sh"), "#!/bin/sh\necho \"$1\" > '" + dir.File("ran") + "'\n", 0755);
  EXPECT_TRUE(sys::ShellOpen(dir.File("run.sh"), "now"));
  EXPECT_EQ(WaitForContent(dir.File("ran")), "now\n");
  EXPECT_EQ(ReadAll(dir.File("opened")), "");
}

TEST_F(ShellOpen, DocumentsAndFoldersGoToTheOpener) {
  Write(dir.File("plain.txt"), "text", 0644);
  Write(dir.File("marked.txt"), "text with the execute bit", 0755);
  mkdir(dir.File("folder").c_str(), 0755);
  for (const char* name : {"plain.txt", "marked.txt", "folder"}) {
    unlink(dir.File("opened").c_str());
    EXPECT_TRUE(sys::ShellOpen(dir.File(name))) << name;
    EXPECT_EQ(WaitForContent(dir.File("opened")), dir.File(name) + "\n") << name;
  }
}

TEST_F(ShellOpen, NothingThereOpensNothing) {
  EXPECT_FALSE(sys::ShellOpen(dir.File("missing.txt")));
  EXPECT_FALSE(sys::ShellOpen(""));
}

}  // namespace
