#include "platform/system/file_within.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

using test::Put;

class FileWithin : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir.File("res").c_str(), 0700);
    mkdir(dir.File("res/sub").c_str(), 0700);
    Put(dir.File("res/pic"), "inside");
    Put(dir.File("res/sub/pic"), "deeper");
    Put(dir.File("private"), "secret");
    symlink(dir.File("private").c_str(), dir.File("res/out").c_str());
    symlink(dir.File("res/pic").c_str(), dir.File("res/in").c_str());
    symlink(dir.Path().c_str(), dir.File("res/up").c_str());
    mkfifo(dir.File("res/fifo").c_str(), 0600);
  }
  std::optional<rt::Bytes> Read(const std::string& path, std::size_t max = 1 << 20) const {
    return sys::ReadFileWithin(dir.File("res/"), path, max);
  }
  test::TempDir dir;
};

TEST_F(FileWithin, ReadsOnlyRegularFilesThatResolveInsideTheFolder) {
  struct Case {
    std::string path;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {dir.File("res/pic"), "inside"},
      {dir.File("res/sub/pic"), "deeper"},
      {dir.File("res//sub/../pic"), "inside"},
      {dir.File("res/in"), "inside"},  // a link that stays inside
      {dir.File("private"), nullptr},
      {dir.File("res/../private"), nullptr},
      {dir.File("res/out"), nullptr},  // a link leading out
      {dir.File("res/up/private"), nullptr},
      {dir.File("res/sub"), nullptr},   // a folder
      {dir.File("res/fifo"), nullptr},  // never blocks on a pipe
      {dir.File("res/missing"), nullptr},
      {dir.File("res"), nullptr},
      {"", nullptr},
      {"/etc/passwd", nullptr},
      {"C:/Users/x/a.png", nullptr},
  };
  for (const Case& c : cases) {
    auto bytes = Read(c.path);
    // The size is told of exactly the files that are read.
    auto size = sys::FileSizeWithin(dir.File("res/"), c.path);
    if (!c.expected) {
      EXPECT_FALSE(bytes) << c.path;
      EXPECT_FALSE(size) << c.path;
    } else {
      ASSERT_TRUE(bytes) << c.path;
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.expected) << c.path;
      EXPECT_EQ(size, std::string(c.expected).size()) << c.path;
    }
  }
}

TEST_F(FileWithin, AFileLargerThanAllowedIsRefused) {
  EXPECT_TRUE(Read(dir.File("res/pic"), 6));
  EXPECT_FALSE(Read(dir.File("res/pic"), 5));
}

TEST_F(FileWithin, AFolderGivenWithoutItsSlashDoesNotAdmitItsSiblings) {
  mkdir(dir.File("res2").c_str(), 0700);
  Put(dir.File("res2/pic"), "sibling");
  EXPECT_FALSE(sys::ReadFileWithin(dir.File("res"), dir.File("res2/pic"), 100));
  EXPECT_TRUE(sys::ReadFileWithin(dir.File("res"), dir.File("res/pic"), 100));
}

}  // namespace
