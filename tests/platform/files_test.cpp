#include "platform/runtime/files.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/permission_checks.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test::Get;
using test::Names;
using test::Put;

bool HasUserXattrs(const std::string& dir) {
  std::string probe = dir + "/.probe";
  Put(probe, "");
  bool ok = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  unlink(probe.c_str());
  return ok;
}

std::string RawDosAttribute(const std::string& path) {
  char buf[256];
  ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", buf, sizeof buf);
  return n < 0 ? std::string("<none>") : std::string(buf, static_cast<std::size_t>(n));
}

TEST(Files, MissingFile) {
  test::TempDir dir;
  std::string f = dir.File("missing");
  EXPECT_FALSE(rt::FileExists(f));
  EXPECT_TRUE(rt::ReadFile(f).empty());
  EXPECT_EQ(rt::GetFileAttributes(f), rt::kAttrInvalid);
  EXPECT_FALSE(rt::SetFileAttributes(f, rt::kAttrHidden));
  EXPECT_FALSE(rt::DeleteFile(f));
  EXPECT_FALSE(rt::FileExists(""));
  EXPECT_FALSE(rt::WriteFile("", rt::Bytes{1}));
}

TEST(Files, WriteReadDeleteRoundTrip) {
  test::TempDir dir;
  // GBK name on the program's side, UTF-8 on disk.
  const rt::Text name = dir.File("\xC5\xE4\xD6\xC3.bin");
  const rt::Bytes data{'a', 0, 0xFF, '\r', '\n', 0x80};
  ASSERT_TRUE(rt::WriteFile(name, data));
  EXPECT_TRUE(fs::exists(dir.File("配置.bin")));
  EXPECT_TRUE(rt::FileExists(name));
  EXPECT_EQ(rt::ReadFile(name), data);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"配置.bin"}) << "no temporary file is left";

  ASSERT_TRUE(rt::WriteFile(name, rt::Bytes{}));
  EXPECT_TRUE(rt::ReadFile(name).empty());
  EXPECT_TRUE(rt::DeleteFile(name));
  EXPECT_FALSE(rt::FileExists(name));
}

TEST(Files, WriteKeepsPermissionsAndAttributes) {
  test::TempDir dir;
  std::string f = dir.File("kept");
  Put(f, "old");
  chmod(f.c_str(), 0640);
  bool xattrs = HasUserXattrs(dir.Path());
  ASSERT_TRUE(rt::SetFileAttributes(f, rt::kAttrHidden));
  ASSERT_TRUE(rt::WriteFile(f, rt::Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(Get(f), "new");
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (xattrs) {
    EXPECT_EQ(rt::GetFileAttributes(f), rt::kAttrHidden);
  }
}

TEST(Files, AttributesStoredAsDosAttribute) {
  test::TempDir dir;
  if (!HasUserXattrs(dir.Path())) GTEST_SKIP() << "no user extended attributes here";
  std::string f = dir.File("a");
  Put(f, "");
  struct Case {
    unsigned set;
    unsigned got;
    const char* raw;
  };
  const Case cases[] = {
      {rt::kAttrHidden, rt::kAttrHidden, "0x2"},
      {rt::kAttrReadOnly | rt::kAttrHidden | rt::kAttrSystem | rt::kAttrArchive, 0x27, "0x27"},
      {rt::kAttrHidden | rt::kAttrDirectory | rt::kAttrNormal | 0x100, rt::kAttrHidden, "0x2"},
      {rt::kAttrNormal, rt::kAttrNormal, "<none>"},
      {0, rt::kAttrNormal, "<none>"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(rt::SetFileAttributes(f, c.set)) << c.set;
    EXPECT_EQ(rt::GetFileAttributes(f), c.got) << c.set;
    EXPECT_EQ(RawDosAttribute(f), c.raw) << c.set;
  }

  // Forms other programs store: the text alone, the text ended by a zero byte
  // before a binary record, and values that are not the text form.
  struct Stored {
    std::string raw;
    unsigned got;
  };
  const Stored stored[] = {
      {"0x22", 0x22},
      {std::string("0x2\0\x03\x00\x03\x00", 8), rt::kAttrHidden},
      {"0X6", 0x6},
      {"0x", rt::kAttrNormal},
      {"0x2z", rt::kAttrNormal},
      {"2", rt::kAttrNormal},
      {std::string("\x03\x00", 2), rt::kAttrNormal},
  };
  for (const auto& s : stored) {
    ASSERT_EQ(setxattr(f.c_str(), "user.DOSATTRIB", s.raw.data(), s.raw.size(), 0), 0);
    EXPECT_EQ(rt::GetFileAttributes(f), s.got) << s.raw;
  }
}

TEST(Files, DirectoryAndModeBits) {
  test::TempDir dir;
  EXPECT_EQ(rt::GetFileAttributes(dir.Path()) & rt::kAttrDirectory, rt::kAttrDirectory);
  EXPECT_TRUE(rt::FileExists(dir.Path()));
  EXPECT_FALSE(rt::DeleteFile(dir.Path()));
  EXPECT_FALSE(rt::WriteFile(dir.Path(), rt::Bytes{1}));

  std::string f = dir.File("ro");
  Put(f, "keep");
  chmod(f.c_str(), 0444);
  EXPECT_EQ(rt::GetFileAttributes(f), rt::kAttrReadOnly);
  // A read-only file is neither replaced nor deleted, even by a privileged writer.
  EXPECT_FALSE(rt::WriteFile(f, rt::Bytes{'x'}));
  EXPECT_FALSE(rt::DeleteFile(f));
  EXPECT_EQ(Get(f), "keep");
}

TEST(Files, ReadOnlyAttributeRefusesWrites) {
  test::TempDir dir;
  if (!HasUserXattrs(dir.Path())) GTEST_SKIP() << "no user extended attributes here";
  std::string f = dir.File("ro");
  Put(f, "keep");
  ASSERT_TRUE(rt::SetFileAttributes(f, rt::kAttrReadOnly));
  EXPECT_FALSE(rt::WriteFile(f, rt::Bytes{'x'}));
  EXPECT_FALSE(rt::DeleteFile(f));
  ASSERT_TRUE(rt::SetFileAttributes(f, rt::kAttrNormal));
  EXPECT_TRUE(rt::WriteFile(f, rt::Bytes{'x'}));
}

TEST(Files, FailedWriteInReadOnlyFolderLeavesNoTrace) {
  test::TempDir dir;
  std::string f = dir.File("cfg");
  Put(f, "original");
  test::PermissionChecks checks;
  chmod(dir.Path().c_str(), 0555);
  EXPECT_FALSE(rt::WriteFile(f, rt::Bytes{'n', 'e', 'w'}));
  EXPECT_FALSE(rt::WriteFile(dir.File("new"), rt::Bytes{'n'}));
  EXPECT_EQ(Get(f), "original");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"cfg"});
}

}  // namespace
