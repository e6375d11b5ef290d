/*
 * Tests the runtime's INI reader and writer. ReadIni looks up a key in a section and falls back to
 * a default. WriteIni replaces the file through a hidden temporary beside it and keeps every byte
 * it does not change. Cases use files in a temporary folder through Put and Get, and check the
 * folder's names for leftover temporaries. Forked and killed writers check that concurrent writes
 * lose no keys and that dead writers' temporaries are removed. Refusals and waits are checked
 * through trace lines captured from before any test runs, and IniWriters holds one file's lock
 * across a run of writes.
 */
#include "platform/runtime/ini.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "platform/runtime/files.h"
#include "tests/support/permission_checks.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_capture.h"

namespace {

// Before anything is traced.
const test::TraceCapture trace;

namespace fs = std::filesystem;

using test::Get;
using test::Names;
using test::Put;

// A literal with its zero bytes.
template <std::size_t N>
std::string Raw(const char (&s)[N]) {
  // N counts the terminating zero, so N - 1 bytes are kept: Raw("a\0b") gives three bytes, where
  // the const char* constructor would stop after one.
  return std::string(s, N - 1);
}

// One file mixes CR LF and LF endings, quoted values, a repeated key and a repeated section, so a
// single table covers matching, trimming and fallbacks.
TEST(Ini, ReadCases) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  Put(f,
      "; comment\r\n"
      "[Lumvale helper]\r\n"
      "skin=skin_b\r\n"
      "skin1=\r\n"
      "\r\n"
      "  [ sign up ]  \n"
      "ID =  nick  \n"
      "TX=\"/p/portrait.png\"\n"
      "Q='x'\n"
      "Half=\"x\n"
      "Spaced=\" a \"\n"
      "ID=second\n"
      "\x81\x41=upper trail\n"
      "no equals sign\n"
      "[Lumvale helper]\n"
      "late=unseen\n");
  struct Case {
    const char* name;
    std::string file, section, key, def, want;
  };
  // Names match without regard to case, after skipping leading bytes up to space and trailing
  // blanks. The first match wins, so ID reads "nick" and the second [helper] section is never
  // reached. An empty value beats the default. If skipping leaves the file, section or key empty,
  // the result is empty, not the default.
  const Case cases[] = {
      {"plain", f, "Lumvale helper", "skin", "", "skin_b"},
      {"any case", f, "LUMVALE helper", "SKIN", "", "skin_b"},
      {"leading control characters", "\x01\x02 " + f, "\x1f\t Lumvale helper", "\x20\x0dskin", "", "skin_b"},
      {"trailing blanks of names", f, "Lumvale helper ", "skin\t", "", "skin_b"},
      {"LF lines, blanks around name and value", f, "sign up", "ID", "", "nick"},
      {"double quotes", f, "sign up", "TX", "", "/p/portrait.png"},
      {"single quotes", f, "sign up", "Q", "", "x"},
      {"unmatched quote", f, "sign up", "Half", "", "\"x"},
      {"blanks inside quotes", f, "sign up", "Spaced", "", " a "},
      {"empty value is not the default", f, "Lumvale helper", "skin1", "dflt", ""},
      {"missing key", f, "sign up", "none", "dflt", "dflt"},
      {"missing key, no default", f, "sign up", "none", "", ""},
      {"missing section", f, "other", "skin", "dflt", "dflt"},
      {"key of another section", f, "sign up", "skin", "dflt", "dflt"},
      {"only the first section of a name", f, "Lumvale helper", "late", "dflt", "dflt"},
      {"comment is no section", f, "; comment", "skin", "dflt", "dflt"},
      {"line without equals sign", f, "sign up", "no equals sign", "dflt", "dflt"},
      {"trailing blanks of the default", f, "x", "y", "d  \t", "d"},
      {"GBK trail byte is not a letter", f, "sign up", "\x81\x61", "dflt", "dflt"},
      {"GBK name", f, "sign up", "\x81\x41", "", "upper trail"},
      {"missing file", dir.File("none.ini"), "sign up", "ID", "dflt", "dflt"},
      {"folder as file", dir.Path(), "sign up", "ID", "dflt", "dflt"},
      {"empty file name after skipping", "\x01 ", "sign up", "ID", "dflt", ""},
      {"empty section after skipping", f, " \t", "ID", "dflt", ""},
      {"empty key after skipping", f, "sign up", "", "dflt", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::ReadIni(c.file, c.section, c.key, c.def), c.want) << c.name;
  EXPECT_EQ(rt::ReadIni(f, "sign up", "none"), "") << "the default defaults to empty";
}

// The value buffer holds 10239 characters. Values of 10238 and 10239 come back whole, and 10240 or
// 20000 'v's come back as the first 10239. A default that long is cut the same way.
TEST(Ini, LongValuesAreCutToTheBuffer) {
  test::TempDir dir;
  const std::string f = dir.File("long.ini");
  for (std::size_t len : {10238u, 10239u, 10240u, 20000u}) {
    const std::string value(len, 'v');
    Put(f, "[s]\r\nk=" + value + "\r\n");
    EXPECT_EQ(rt::ReadIni(f, "s", "k"), value.substr(0, 10239)) << len;
    EXPECT_EQ(rt::ReadIni(f, "s", "none", value), value.substr(0, 10239)) << "default " << len;
  }
}

// A first write to a missing file creates only the section line and key line, each ending in CR
// LF, and leaves no temporary beside it.
TEST(Ini, FirstRunShape) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  ASSERT_TRUE(rt::WriteIni(f, "Lumvale helper", "skin", "skin_a"));
  ASSERT_TRUE(rt::SetFileAttributes(f, rt::kAttrHidden));
  EXPECT_EQ(Get(f), "[Lumvale helper]\r\nskin=skin_a\r\n");
  EXPECT_EQ(rt::ReadIni(f, "Lumvale helper", "skin"), "skin_a");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"lvconfig.ini"});

  // The hidden attribute is only checked where the file system takes a user extended attribute,
  // probed on a throwaway file that is removed straight after.
  std::string probe = dir.File("probe");
  Put(probe, "");
  bool xattrs = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  unlink(probe.c_str());
  if (xattrs) {
    EXPECT_EQ(rt::GetFileAttributes(f), rt::kAttrHidden);
  }

  // The account's section follows after a blank line; the file stays hidden.
  ASSERT_TRUE(rt::WriteIni(f, "sign up", "ID", "nick"));
  ASSERT_TRUE(rt::WriteIni(f, "sign up", "TX", "/p/portrait.png"));
  // The new section follows a CR LF blank line, and the second key joins the section just made
  // instead of opening another.
  EXPECT_EQ(Get(f), "[Lumvale helper]\r\nskin=skin_a\r\n\r\n[sign up]\r\nID=nick\r\nTX=/p/portrait.png\r\n");
  if (xattrs) {
    EXPECT_EQ(rt::GetFileAttributes(f), rt::kAttrHidden);
  }
}

TEST(Ini, WritesKeepEveryOtherByte) {
  test::TempDir dir;
  const std::string f = dir.File("kept.ini");
  Put(f, "; top\n[a]\n  x = 1 \n; note\n\n[b]\ny=2");
  struct Step {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    std::string want;
  };
  // Each step builds on the file the previous one left, so the steps must run in order. Only the
  // written line gets CR LF. An existing key keeps its indent and name as found and only the text
  // after '=' is replaced: "  x = 1 " becomes "  x =10". A new key goes after the section's last
  // line, even a comment, and before the blank line. A value is cut at its first line end, so it
  // cannot add a section.
  const Step steps[] = {
      {"new key after the section's last line", "a", "z", "3",
       "; top\n[a]\n  x = 1 \n; note\nz=3\r\n\n[b]\ny=2"},
      {"existing key in any case", "A", "X", "10", "; top\n[a]\n  x =10\n; note\nz=3\r\n\n[b]\ny=2"},
      {"last line without line end", "b", "w", "4", "; top\n[a]\n  x =10\n; note\nz=3\r\n\n[b]\ny=2\r\nw=4\r\n"},
      {"new section", "c", "k", " v ",
       "; top\n[a]\n  x =10\n; note\nz=3\r\n\n[b]\ny=2\r\nw=4\r\n\r\n[c]\r\nk= v \r\n"},
      {"empty value", "c", "k", "", "; top\n[a]\n  x =10\n; note\nz=3\r\n\n[b]\ny=2\r\nw=4\r\n\r\n[c]\r\nk=\r\n"},
      {"a value is one line", "c", "k", "evil\r\n[sign up]\r\nID=x",
       "; top\n[a]\n  x =10\n; note\nz=3\r\n\n[b]\ny=2\r\nw=4\r\n\r\n[c]\r\nk=evil\r\n"},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(rt::WriteIni(f, s.section, s.key, s.value)) << s.name;
    EXPECT_EQ(Get(f), s.want) << s.name;
  }
  EXPECT_EQ(rt::ReadIni(f, "a", "x"), "10");
  EXPECT_EQ(rt::ReadIni(f, "sign up", "ID", "none"), "none");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"kept.ini"}) << "no temporary file is left";

  // A file without a line end gets one before the new section's blank line.
  Put(f, "k=v");
  // Here k=v stands before any section, so it is not key k of section s, and a new section is
  // added.
  ASSERT_TRUE(rt::WriteIni(f, "s", "k", "1"));
  EXPECT_EQ(Get(f), "k=v\r\n\r\n[s]\r\nk=1\r\n");
  // An empty section, a key of only blanks, or an empty file name makes the write fail.
  EXPECT_FALSE(rt::WriteIni(f, "", "k", "1"));
  EXPECT_FALSE(rt::WriteIni(f, "s", " ", "1"));
  EXPECT_FALSE(rt::WriteIni("", "s", "k", "1"));
}

TEST(Ini, NewEntriesStartOnTheirOwnLine) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  // 张三 in GBK.
  const std::string name = "\xD5\xC5\xC8\xFD";
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    std::string want;
  };
  // A new key goes right after the line end that closes the section's last line, whatever that end
  // is. With two lone CRs, the second CR is an empty line, so the key lands between them. A new
  // section's blank line is CR LF even after a lone CR.
  const Case cases[] = {
      // A lone CR ends its line as CR LF and LF do.
      {"last line ends in a lone CR", "[sign up]\r\nID=" + name + "\r", "sign up", "TX",
       "[sign up]\r\nID=" + name + "\rTX=/p/portrait.png\r\n"},
      {"two lone CRs", "[sign up]\r\nID=" + name + "\r\r", "sign up", "TX",
       "[sign up]\r\nID=" + name + "\rTX=/p/portrait.png\r\n\r"},
      {"lone CR before a new section", "[sign up]\r\nID=" + name + "\r", "other", "TX",
       "[sign up]\r\nID=" + name + "\r\r\n[other]\r\nTX=/p/portrait.png\r\n"},
      {"section line ends in a lone CR", "[sign up]\r", "sign up", "TX", "[sign up]\rTX=/p/portrait.png\r\n"},
      {"LF alone ends a line", "[sign up]\nID=" + name + "\n", "sign up", "TX",
       "[sign up]\nID=" + name + "\nTX=/p/portrait.png\r\n"},
  };
  for (const auto& c : cases) {
    Put(f, c.before);
    ASSERT_TRUE(rt::WriteIni(f, c.section, c.key, "/p/portrait.png")) << c.name;
    EXPECT_EQ(Get(f), c.want) << c.name;
    EXPECT_EQ(rt::ReadIni(f, c.section, c.key), "/p/portrait.png") << c.name;
  }
  // Rewriting the first case's file must leave ID's two-byte characters unchanged, byte for byte.
  Put(f, cases[0].before);
  ASSERT_TRUE(rt::WriteIni(f, "sign up", "TX", "/p/portrait.png"));
  EXPECT_EQ(rt::ReadIni(f, "sign up", "ID"), name);
}

// Each writer adds keys of its own; a write that lost another's shows as a
// missing key at the end.
void WriteKeys(const std::string& file, const std::string& writer, int count) {
  // Write results are not checked here: a lost write shows up only as a missing key in
  // ExpectAllKeys.
  for (int i = 0; i < count; ++i) rt::WriteIni(file, "keys", writer + std::to_string(i), std::to_string(i));
}

// An ASSERT inside a void helper returns from the helper at the first missing key, so it ends the
// scan but not the calling test.
void ExpectAllKeys(const std::string& file, const std::vector<std::string>& writers, int count) {
  for (const auto& writer : writers)
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(rt::ReadIni(file, "keys", writer + std::to_string(i)), std::to_string(i)) << writer << i;
}

// Two threads of one process write the same file at once. Each write replaces the whole file, so a
// write based on an older reading would drop the other thread's keys. All 300 keys and the
// untouched skin must survive.
TEST(Ini, TwoThreadsKeepEachOthersKeys) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  Put(f, "[Lumvale helper]\r\nskin=skin_a\r\n");
  constexpr int kRounds = 150;
  std::thread skin([&] { WriteKeys(f, "skin", kRounds); });
  std::thread account([&] { WriteKeys(f, "ID", kRounds); });
  skin.join();
  account.join();
  ExpectAllKeys(f, {"skin", "ID"}, kRounds);
  EXPECT_EQ(rt::ReadIni(f, "Lumvale helper", "skin"), "skin_a");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"lvconfig.ini"});
}

// Each child writes 100 keys and leaves through _exit, which skips the parent's copied gtest state
// and static destructors. The parent reaps both children and requires a clean exit.
TEST(Ini, TwoProcessesKeepEachOthersKeys) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  Put(f, "[Lumvale helper]\r\nskin=skin_a\r\n");
  constexpr int kRounds = 100;
  std::vector<pid_t> writers;
  for (const char* writer : {"first", "second"}) {
    pid_t pid = fork();
    if (pid == 0) {
      WriteKeys(f, writer, kRounds);
      _exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ExpectAllKeys(f, {"first", "second"}, kRounds);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"lvconfig.ini"});
}

// A writer killed during a write leaves its temporary file; the next write
// takes it away, and only files of writers that are gone.
TEST(Ini, TemporariesOfDeadWritersGoAtTheNextWrite) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  Put(f, "[s]\r\nk=old\r\n");
  // Kills until five have landed during a write (its temporary file is left).
  int landed = 0, kill9 = 0;
  // The loop stops after five kills have left a temporary, or after 2000 tries. The sleep steps
  // from 2 ms up to 15.3 ms across each 20 rounds, so kills land at different points of a write.
  for (; landed < 5 && kill9 < 2000; ++kill9) {
    pid_t writer = fork();
    if (writer == 0) {
      // The child never returns from this loop. It alternates between two values of about 4 KiB,
      // so each write has enough bytes to be caught part way.
      for (int i = 0;; ++i) rt::WriteIni(f, "s", "k", "v" + std::to_string(i % 2) + std::string(4096, 'x'));
    }
    usleep(static_cast<useconds_t>(2000 + kill9 % 20 * 700));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    if (Names(dir.Path()).size() > 1) ++landed;
    // This write must remove any temporary the killed child left. It also stores the round number
    // so the last one can be read back.
    ASSERT_TRUE(rt::WriteIni(f, "s", "n", std::to_string(kill9)));
    ASSERT_EQ(Names(dir.Path()), std::vector<std::string>{"lvconfig.ini"}) << kill9;
  }
  EXPECT_EQ(landed, 5) << "kills that landed during a write, of " << kill9;
  // kill9 is incremented once more after the last round's body, so the value last written is kill9
  // - 1.
  EXPECT_EQ(rt::ReadIni(f, "s", "n"), std::to_string(kill9 - 1));

  // An already reaped child gives a process id known to be gone. getppid is a living process, and
  // getpid is this process.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), living = std::to_string(getppid()), own = std::to_string(getpid());
  // A temporary is removed only when it is hidden, has this file's name, has the id of a process
  // that is gone, and ends in a count of digits. Each name here differs in one of those parts, so
  // each must stay.
  const std::vector<std::string> kept = {
      ".lvconfig.ini.tmp" + living + "-1",  // a writer still at work
      ".lvconfig.ini.tmp" + own + "-2",     // this process's own
      ".lvconfig.ini.tmpabc-1",             // not a writer's id
      ".lvconfig.ini.tmp" + dead + "-",     // no count
      ".lvconfig.ini.tmp" + dead + "-1x",   // more than a count
      ".other.ini.tmp" + dead + "-1",       // another file's
      "lvconfig.ini.tmp" + dead + "-1",     // not hidden: not ours
      "victim",
  };
  for (const auto& name : kept) Put(dir.File(name), "x");
  Put(dir.File("victim"), "keep");
  // Removable leftovers: a plain file, and a symbolic link, which is removed itself while its
  // target victim keeps its text. The folder made after it must stay.
  Put(dir.File(".lvconfig.ini.tmp" + dead + "-3"), "half a write");
  symlink(dir.File("victim").c_str(), dir.File(".lvconfig.ini.tmp" + dead + "-4").c_str());
  mkdir(dir.File(".lvconfig.ini.tmp" + dead + "-5").c_str(), 0700);
  ASSERT_TRUE(rt::WriteIni(f, "s", "k", "new"));
  std::vector<std::string> want = kept;
  want.push_back(".lvconfig.ini.tmp" + dead + "-5");  // a folder is never ours
  want.push_back("lvconfig.ini");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(dir.Path()), want);
  // victim still holds "keep", so the link was removed, not followed and written through.
  EXPECT_EQ(Get(dir.File("victim")), "keep");
}

// A configuration file that is a symbolic link stays one; the text changes
// where it points.
TEST(Ini, SymbolicLinksAreWrittenThrough) {
  test::TempDir dir;
  mkdir(dir.File("real").c_str(), 0700);
  mkdir(dir.File("prog").c_str(), 0700);
  const std::string link = dir.File("prog/lvconfig.ini");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> its text
    std::string target;                                    // the file written, empty for none
  };
  // Link text is resolved relative to the link's own folder, one hop at a time. A loop makes the
  // write fail.
  const Case cases[] = {
      {"absolute", {{link, dir.File("real/a.ini")}}, dir.File("real/a.ini")},
      {"relative to the link's folder", {{link, "../real/b.ini"}}, dir.File("real/b.ini")},
      {"a chain of links",
       {{link, dir.File("real/hop")}, {dir.File("real/hop"), "c.ini"}},
       dir.File("real/c.ini")},
      {"a loop", {{link, dir.File("prog/loop")}, {dir.File("prog/loop"), link}}, ""},
  };
  for (const auto& c : cases) {
    for (const auto& [from, to] : c.links) {
      // This clears a link left by an earlier case; when there is nothing to remove, the failure
      // is ignored.
      unlink(from.c_str());
      ASSERT_EQ(symlink(to.c_str(), from.c_str()), 0) << c.name;
    }
    if (c.target.empty()) {
      EXPECT_FALSE(rt::WriteIni(link, "sign up", "TX", "/p/portrait.png")) << c.name;
    } else {
      Put(c.target, "[sign up]\r\nID=nick\r\n");
      ASSERT_TRUE(rt::WriteIni(link, "sign up", "TX", "/p/portrait.png")) << c.name;
      EXPECT_EQ(rt::ReadIni(link, "sign up", "TX"), "/p/portrait.png") << c.name;
      EXPECT_NE(Get(c.target).find("TX=/p/portrait.png\r\n"), std::string::npos) << c.name;
    }
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name << ": the link stays a link";
    for (const auto& [from, to] : c.links) unlink(from.c_str());
  }
  // Each case removes its own links, so any name left in prog would be a temporary made beside the
  // link instead of beside its target.
  EXPECT_EQ(Names(dir.File("prog")), std::vector<std::string>{}) << "no temporary file beside the link";
  EXPECT_EQ(Names(dir.File("real")), (std::vector<std::string>{"a.ini", "b.ini", "c.ini"}));
}

TEST(Ini, ReadOnlyFolder) {
  test::TempDir dir;
  const std::string existing = dir.File("lvconfig.ini");
  const std::string original = "[Lumvale helper]\r\nskin=skin_c\r\n";
  Put(existing, original);
  test::PermissionChecks checks;
  // With the folder at mode 0555, no new name can be created in it. Changing a key, adding a
  // section and creating a file all fail, and the existing file keeps its text and still reads.
  chmod(dir.Path().c_str(), 0555);
  EXPECT_FALSE(rt::WriteIni(existing, "Lumvale helper", "skin", "skin_d"));
  EXPECT_FALSE(rt::WriteIni(existing, "sign up", "ID", "nick"));
  EXPECT_FALSE(rt::WriteIni(dir.File("new.ini"), "s", "k", "v"));
  EXPECT_EQ(Get(existing), original);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"lvconfig.ini"});
  EXPECT_EQ(rt::ReadIni(existing, "Lumvale helper", "skin"), "skin_c");
}

TEST(Ini, BadFiles) {
  test::TempDir dir;
  const std::string f = dir.File("bad.ini");

  // The text starts with non-text bytes, holds zero bytes inside a value and a key, and ends with
  // a section whose name is a zero byte.
  const std::string binary = Raw("\xFF\xFE\0junk\x01\r\n[s]\r\nk=v\0tail\r\n\0\x01\x02=\x7F\r\n[\0]\r\n");
  Put(f, binary);
  EXPECT_EQ(rt::ReadIni(f, "s", "k"), "v") << "a value ends at its zero byte";
  EXPECT_EQ(rt::ReadIni(f, "s", "none", "d"), "d");
  ASSERT_TRUE(rt::WriteIni(f, "s", "n", "1"));
  // n=1 goes after the last line of [s], the one holding zero bytes, and every other byte, zeros
  // included, is copied unchanged.
  EXPECT_EQ(Get(f), Raw("\xFF\xFE\0junk\x01\r\n[s]\r\nk=v\0tail\r\n\0\x01\x02=\x7F\r\nn=1\r\n[\0]\r\n"));

  Put(f, "k=v\r\nplain text\r\n");
  EXPECT_EQ(rt::ReadIni(f, "s", "k", "d"), "d") << "keys before any section belong to none";

  // An empty file reads as missing and is written as a new one would be.
  Put(f, "");
  EXPECT_EQ(rt::ReadIni(f, "s", "k", "d"), "d");
  ASSERT_TRUE(rt::WriteIni(f, "s", "k", "v"));
  EXPECT_EQ(Get(f), "[s]\r\nk=v\r\n");
}

// A settings file is small: one of up to 1 MiB is read and written whole,
// and anything larger reads as missing and is never rewritten.
TEST(Ini, SizeCap) {
  test::TempDir dir;
  const std::string f = dir.File("big.ini");
  const std::string tail = "k=last\r\nbig=" + std::string(20000, 'y') + "\r\n";
  const std::size_t cap = 1024 * 1024;
  // Each text is filled with 99-byte filler lines, then padded to the exact size by a comment line
  // of n + 4 bytes, then the tail. So the first file is exactly 1 MiB and the second is one byte
  // over.
  for (std::size_t size : {cap, cap + 1}) {
    std::string text = "[s]\r\n";
    const std::string line = "filler=" + std::string(90, 'x') + "\r\n";
    while (text.size() + line.size() + tail.size() <= size) text += line;
    text += "; " + std::string(size - text.size() - tail.size() - 4, 'z') + "\r\n";
    text += tail;
    ASSERT_EQ(text.size(), size);
    Put(f, text);
    if (size == cap) {
      EXPECT_EQ(rt::ReadIni(f, "s", "k"), "last");
      // The 20000-byte big value reads back cut to the 10239-character buffer.
      EXPECT_EQ(rt::ReadIni(f, "s", "big").size(), 10239u);
      ASSERT_TRUE(rt::WriteIni(f, "s", "k", "new"));
      EXPECT_EQ(rt::ReadIni(f, "s", "k"), "new");
      EXPECT_EQ(fs::file_size(f), size - 1) << "\"last\" became \"new\"";
    } else {
      EXPECT_EQ(rt::ReadIni(f, "s", "k", "d"), "d") << "over the cap";
      EXPECT_FALSE(rt::WriteIni(f, "s", "k", "new"));
      EXPECT_EQ(Get(f), text) << "a file over the cap stays as it was";
    }
  }
}

// A write that would take the file past the cap fails and leaves it as it
// was, still readable; one that stays within it goes through.
TEST(Ini, AWritePastTheCapIsRefused) {
  test::TempDir dir;
  const std::string f = dir.File("lvconfig.ini");
  const std::size_t cap = 1024 * 1024;
  const std::string head = "[sign up]\r\nID=nick\r\n";
  // Two bytes short of the cap.
  const std::string text = head + "; " + std::string(cap - 2 - head.size() - 4, 'z') + "\r\n";
  ASSERT_EQ(text.size(), cap - 2);
  const struct {
    const char* what;
    const char* section;
    const char* key;
    std::string value;
    bool fits;
  } cases[] = {
      {"a longer value", "sign up", "ID", "nickname", false},
      {"a new key", "sign up", "TX", "p", false},
      {"a new section", "other", "k", "v", false},
      {"a value of the same length", "sign up", "ID", "abcd", true},
      {"a value two bytes longer", "sign up", "ID", "nick12", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(f, text);
    // Mark and Since limit the check to what this case traces. A refusal traces one line naming
    // the file, section, key and reason; a fitting write traces nothing.
    const std::size_t mark = trace.Mark();
    EXPECT_EQ(rt::WriteIni(f, c.section, c.key, c.value), c.fits);
    if (c.fits) {
      EXPECT_EQ(rt::ReadIni(f, c.section, c.key), c.value);
      EXPECT_LE(fs::file_size(f), cap);
      EXPECT_EQ(trace.Since(mark), "");
    } else {
      // Comparing with == inside EXPECT_TRUE keeps a failure from printing both megabyte texts.
      EXPECT_TRUE(Get(f) == text) << "the old file stays";
      EXPECT_EQ(rt::ReadIni(f, "sign up", "ID"), "nick") << "and still reads";
      EXPECT_EQ(trace.Since(mark), "ini refused " + f + " [" + c.section + "] " + c.key + ": over 1 MiB\n")
          << "and the refusal is said";
    }
  }
}

// Another process holds the writers' lock: a run of writes under one turn
// waits for it once and then fails whole, leaving the file as it was; once
// the lock is free, the run goes through.
TEST(Ini, ARunOfWritesWaitsForOtherWritersOnce) {
  test::TempDir dir;
  const std::size_t mark = trace.Mark();
  const std::string f = dir.File("lvconfig.ini");
  const std::string original = "[sign up]\r\nID=nick\r\n";
  Put(f, original);
  const pid_t holder = test::HoldFolderLock(dir.Path());
  ASSERT_GT(holder, 0) << "the other writer took the lock";
  {
    // Within one IniWriters turn, the first write waits for the held lock and fails, and the
    // second fails without waiting again, so exactly one "ini busy" line is traced.
    rt::IniWriters turn(f);
    EXPECT_FALSE(rt::WriteIni(f, "sign up", "ID", "other"));
    EXPECT_FALSE(rt::WriteIni(f, "sign up", "TX", "portrait.png"));
  }
  const std::string traced = trace.Since(mark);
  std::size_t waits = 0;
  // The search resumes one byte past each hit, so every "ini busy" is counted once.
  for (std::size_t at = traced.find("ini busy"); at != std::string::npos; at = traced.find("ini busy", at + 1)) ++waits;
  EXPECT_EQ(waits, 1u) << traced;
  EXPECT_EQ(Get(f), original);
  test::Reap(holder);
  {
    rt::IniWriters turn(f);
    EXPECT_TRUE(rt::WriteIni(f, "sign up", "ID", "other"));
    EXPECT_TRUE(rt::WriteIni(f, "sign up", "TX", "portrait.png"));
  }
  // Once the lock is free, both writes of the run land, with TX added after ID in the existing
  // section.
  EXPECT_EQ(Get(f), "[sign up]\r\nID=other\r\nTX=portrait.png\r\n");
}

// A run of writes holds its own file only: writes to other files, beside it
// or in another folder, from this thread or another, and a run on another
// file, go through meanwhile.
TEST(Ini, ARunOfWritesHoldsItsOwnFileOnly) {
  test::TempDir dir, otherDir;
  const std::string held = dir.File("lvconfig.ini");
  // turn lives until the test ends, so every write below happens while a run on held is open.
  rt::IniWriters turn(held);
  ASSERT_TRUE(rt::WriteIni(held, "s", "k", "1"));
  for (const std::string& other : {dir.File("other.ini"), otherDir.File("other.ini")}) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(rt::WriteIni(other, "s", "this thread", "1"));
    bool written = false;
    // The thread is joined at once, so written is read only after its write has finished. Passing
    // shows that the run on held does not block another thread writing a different file.
    std::thread([&] { written = rt::WriteIni(other, "s", "another thread", "1"); }).join();
    EXPECT_TRUE(written);
    {
      rt::IniWriters inner(other);
      EXPECT_TRUE(rt::WriteIni(other, "s", "a run of its own", "1"));
      // held is written again from inside the inner run on another file, so runs on two files can
      // be open at the same time.
      EXPECT_TRUE(rt::WriteIni(held, "s", "k", "2")) << "the outer run still holds its file";
    }
    // The three keys appear in the order they were written, each added after the section's last
    // line.
    EXPECT_EQ(Get(other), "[s]\r\nthis thread=1\r\nanother thread=1\r\na run of its own=1\r\n");
  }
  EXPECT_EQ(rt::ReadIni(held, "s", "k"), "2");
}

}  // namespace
