// A picture file named by a setting is read only when it is a regular file
// within the size bound; a pipe nobody writes to, a device without end or a
// file past the bound gives nothing, at once.
#include "platform/runtime/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

// A file of `size` zero bytes that takes no room on disk.
std::string Sparse(const test::TempDir& dir, const char* name, off_t size) {
  const std::string path = dir.File(name);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(ftruncate(fd, size), 0);
  close(fd);
  return path;
}

TEST(PictureFile, OnlyARegularFileWithinTheBoundIsRead) {
  const test::TempDir dir;
  test::Put(dir.File("avatar.png"), "picture bytes");
  test::Put(dir.File("empty.png"), "");
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink(dir.File("avatar.png").c_str(), dir.File("link.png").c_str()), 0);
  const off_t bound = static_cast<off_t>(rt::kMaxPictureFileBytes);
  const struct {
    const char* name;
    std::string path;
    std::size_t size;  // of what is read
  } cases[] = {
      {"a regular file", dir.File("avatar.png"), 13},
      {"a link to one", dir.File("link.png"), 13},
      {"an empty file", dir.File("empty.png"), 0},
      {"a missing file", dir.File("missing.png"), 0},
      {"a folder", dir.Path(), 0},
      {"a pipe nobody writes to", dir.File("pipe"), 0},
      {"a device without end", "/dev/zero", 0},
      {"a file at the bound", Sparse(dir, "bound.png", bound), rt::kMaxPictureFileBytes},
      {"a file past the bound", Sparse(dir, "past.png", bound + 1), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::ReadPictureFileAt(c.path).size(), c.size);
  }
  EXPECT_EQ(rt::ReadPictureFileAt(dir.File("avatar.png")), rt::ToBytes("picture bytes"));
}

TEST(PictureFile, TheProgramsPathsAreGbk) {
  const test::TempDir dir;
  test::Put(dir.File("\xE5\xA4\xB4\xE5\x83\x8F.png"), "avatar");  // 头像.png in UTF-8
  EXPECT_EQ(rt::ReadPictureFile(dir.Path() + "/\xCD\xB7\xCF\xF1.png"), rt::ToBytes("avatar"));
  EXPECT_TRUE(rt::ReadPictureFile("").empty());
}

}  // namespace
