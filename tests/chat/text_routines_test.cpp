/*
 * Tests for text helpers the chat view relies on: ReplaceTextPairs with its count, start and case
 * options, SpecialFolderPath for each folder number, EnsureFolder making folders on disk, and
 * ChatViewTextToUtf16. ScopedEnv and OwnRuntimeFolder set environment variables for the length of
 * a test and then put back what was there. The folder lookups therefore read a runtime folder
 * private to the test.
 */
#include "chat/text_routines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/runtime/paths.h"
#include "tests/support/temp_dir.h"

namespace {

using chat::ReplaceTextPairs;

// Each row is one two-pair call. A count of 0 lifts the per-pair limit, start is a byte offset
// before which nothing changes, and an empty find2 leaves the second pair doing nothing.
struct ReplaceCase {
  const char* name;
  rt::Text text;
  int count, start;
  bool caseSensitive;
  rt::Text find1, repl1, find2, repl2;
  rt::Text expected;
};

TEST(ReplaceTextPairs, Table) {
  const ReplaceCase cases[] = {
      {"any case", "a%TIME%b", 0, 0, false, "%time%", "12", "", "", "a12b"},
      {"exact case", "a%TIME%b", 0, 0, true, "%time%", "12", "", "", "a%TIME%b"},
      {"every occurrence", "xaxax", 0, 0, false, "x", "-", "", "", "-a-a-"},
      {"count limits each pair", "xaxax", 2, 0, false, "x", "-", "", "", "-a-ax"},
      {"start keeps the bytes before it", "xaxax", 0, 3, false, "x", "-", "", "", "xa-a-"},
      {"count counted from the start", "xaxax", 1, 2, false, "x", "-", "", "", "xa-ax"},
      {"later pair acts on inserted text", "%a%", 0, 0, false, "%a%", "%b%", "%b%", "x", "x"},
      {"empty find changes nothing", "abc", 0, 0, false, "", "zz", "", "", "abc"},
      {"empty replacement deletes", "a-b-c", 0, 0, false, "-", "", "", "", "abc"},
      // 表 is B1 ED, 中 is D6 D0; 圭 is B9 E7; 鈂 has 5C as second byte.
      {"second byte 5C is no backslash", "\x81\x5C\\", 0, 0, false, "\\", "/", "", "", "\x81\x5C/"},
      {"match begins on a character boundary", "\xB1\x61\x61", 0, 0, false, "a", "b", "", "", "\xB1\x61\x62"},
      {"non-ASCII not folded", "\xC4\xE3", 0, 0, false, "\xC4\xE3", "ok", "", "", "ok"},
      {"start beyond the end", "abc", 0, 9, false, "a", "z", "", "", "abc"},
  };
  // In the count-from-start row, start 2 skips the first x of xaxax, and count 1 stops after the x
  // at offset 2, giving xa-ax.
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceTextPairs(c.text, c.count, c.start, c.caseSensitive, {{c.find1, c.repl1}, {c.find2, c.repl2}}),
              c.expected)
        << c.name;
  }
}

TEST(ReplaceTextPairs, FivePairsInOrderAndInputKept) {
  const rt::Text text = "1";
  // Each pair runs over the output of the one before, so 1 becomes 2 and so on up to 6. The const
  // input stays as it was.
  EXPECT_EQ(ReplaceTextPairs(text, {{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "5"}, {"5", "6"}}), "6");
  EXPECT_EQ(text, "1");
}

// An environment variable set while it lives, then as it was.
class ScopedEnv {
 public:
  // Keeps any earlier value so that the destructor can restore it, or unset the name if it had
  // none.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* given = std::getenv(name)) given_ = given;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (given_) setenv(name_, given_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> given_;
};

// XDG_RUNTIME_DIR names a private folder of the test's own while it lives.
class OwnRuntimeFolder {
 public:
  const std::string& Path() const { return dir_.Path(); }

 private:
  test::TempDir dir_;
  // Declared after dir_, so the folder exists before its path is exported. Members are destroyed
  // in reverse order, so the variable is put back before the folder goes.
  ScopedEnv env_{"XDG_RUNTIME_DIR", dir_.Path()};
};

TEST(SpecialFolderPath, ProgramTempAndRoot) {
  EXPECT_EQ(chat::SpecialFolderPath(43), rt::ProgramDir() + "/");
  EXPECT_EQ(chat::SpecialFolderPath(42), "/");
  // The temporary folder is the user's own, not the shared one.
  OwnRuntimeFolder runtime;
  // TMPDIR points elsewhere to show that folder 35 follows XDG_RUNTIME_DIR and not TMPDIR.
  ScopedEnv tmp("TMPDIR", "/var/tmp");
  EXPECT_EQ(chat::SpecialFolderPath(35), rt::ProgramPath(runtime.Path()) + "/");
}

TEST(SpecialFolderPath, EveryNumberEndsInOneSlash) {
  OwnRuntimeFolder runtime;  // where the temporary folder (35) is made
  setenv("HOME", "/home/tester", 1);
  setenv("XDG_CONFIG_HOME", "/home/tester/.config", 1);
  EXPECT_EQ(chat::SpecialFolderPath(1), "/home/tester/.config/");
  EXPECT_EQ(chat::SpecialFolderPath(38), "/home/tester/");
  for (int n = 1; n <= 43; ++n) {
    rt::Text path = chat::SpecialFolderPath(n);
    ASSERT_FALSE(path.empty()) << n;
    EXPECT_EQ(path.front(), '/') << n;
    EXPECT_EQ(path.back(), '/') << n;
    // Only the root may be a lone slash. Every other path must end in exactly one.
    EXPECT_TRUE(path.size() == 1 || path[path.size() - 2] != '/') << n << " " << path;
  }
}

TEST(EnsureFolder, AppendsSlashAndCreatesParents) {
  test::TempDir dir;
  rt::Text path = rt::ProgramPath(dir.Path()) + "/x/\xD6\xD0";  // 中
  // Edits the path in place. The folder is then checked under a different byte sequence on disk,
  // so the two-byte name is converted before the folder is made.
  chat::EnsureFolder(path);
  EXPECT_EQ(path.back(), '/');
  struct stat st {};
  EXPECT_EQ(stat((dir.Path() + "/x/\xE4\xB8\xAD").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u) << "the transcript's folder is the user's own";
  rt::Text slashed = rt::ProgramPath(dir.Path()) + "/y/";
  chat::EnsureFolder(slashed);
  EXPECT_EQ(slashed, rt::ProgramPath(dir.Path()) + "/y/");
  EXPECT_EQ(stat((dir.Path() + "/y").c_str(), &st), 0);
}

TEST(ChatViewTextToUtf16, ZeroAndDropFlag) {
  // Two bytes per character, low byte first, plus a two-byte zero end that the second argument
  // drops. Empty text gives no bytes at all.
  EXPECT_EQ(chat::ChatViewTextToUtf16("ab"), (rt::Bytes{0x61, 0, 0x62, 0, 0, 0}));
  EXPECT_EQ(chat::ChatViewTextToUtf16("ab", true), (rt::Bytes{0x61, 0, 0x62, 0}));
  EXPECT_TRUE(chat::ChatViewTextToUtf16("").empty());
  EXPECT_EQ(chat::ChatViewTextToUtf16("中"), (rt::Bytes{0x2D, 0x4E, 0, 0}));
}

}  // namespace
