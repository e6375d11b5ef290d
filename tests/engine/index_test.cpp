// The index stages in process: walk, query, sort, database and live
// updates, checked against an independent walk of a generated tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <random>
#include <shared_mutex>

#include "engine/check.h"
#include "engine/compact.h"
#include "engine/database.h"
#include "engine/fold.h"
#include "engine/query.h"
#include "engine/sort.h"
#include "engine/update.h"
#include "engine/walk.h"
#include "tests/engine/tree.h"

namespace engine {
namespace {

using enginetest::OracleEntry;

// A generated tree on disk with two views of it: the index built by the engine's walk and then
// ordered, and the oracle, a separate walk by the test helpers that every check compares against.
struct Built {
  enginetest::TempDir dir;
  Index index;
  std::vector<OracleEntry> oracle;
  Built() {
    enginetest::MakeTree(dir.path);
    // The walk has to come before Order, since the name and folder orders are built over entries
    // that are already in the index.
    WalkInto(index, {{dir.path, dir.path, true}}, true);
    index.Order();
    enginetest::Walk(dir.path, oracle);
  }
};

// A query that fails to parse is reported as a failure. The words parsed so far are still
// returned, so the test keeps running and can report more mismatches.
std::vector<std::string> Words(std::string_view query) {
  std::vector<std::string> words;
  EXPECT_TRUE(ParseQuery(query, words)) << query;
  return words;
}

Hits Matches(const Index& index, const std::vector<std::string>& words) {
  Hits hits;
  Search(index, words, hits);
  return hits;
}

// Runs the search and then the sort the way the engine does, through one set of query buffers. At
// most max ids are returned, in the order the sort id asks for.
std::vector<uint32_t> Sorted(const Index& index, const std::vector<std::string>& words, uint32_t sort, uint32_t max) {
  QueryBuffers buffers;
  std::vector<uint32_t> ids;
  Search(index, words, buffers.hits);
  SortResults(index, sort, max, buffers, ids);
  return ids;
}

std::string Fold(std::string_view s) {
  std::string out;
  FoldName(s, out);
  return out;
}

// Folds the entry's name the same way the index does, then needs every word to appear somewhere in
// it. With no words the loop never returns false, so every entry matches.
bool OracleMatch(const OracleEntry& e, const std::vector<std::string>& words) {
  std::string folded = Fold(e.name);
  for (const std::string& w : words)
    if (folded.find(w) == std::string::npos) return false;
  return true;
}

// A multiset keeps duplicates, so an entry returned twice shows up as a mismatch instead of being
// merged away.
std::multiset<std::string> Paths(const Index& index, const std::vector<uint32_t>& ids) {
  std::multiset<std::string> out;
  for (uint32_t id : ids) out.insert(index.FullPath(id));
  return out;
}

std::multiset<std::string> OraclePaths(const std::vector<OracleEntry>& oracle, const std::vector<std::string>& words) {
  std::multiset<std::string> out;
  for (const OracleEntry& e : oracle)
    if (OracleMatch(e, words)) out.insert(e.FullPath());
  return out;
}

TEST(Walk, IndexHoldsEveryEntryWithItsFolderSizeAndKind) {
  Built b;
  std::map<std::string, const OracleEntry*> want;
  for (const OracleEntry& e : b.oracle) want[e.FullPath()] = &e;
  size_t live = 0;
  // Ids run over every slot, including dead ones. Only live entries are compared.
  for (uint32_t id = 0; id < b.index.Count(); ++id) {
    if (!b.index.Live(id)) continue;
    ++live;
    auto it = want.find(b.index.FullPath(id));
    ASSERT_NE(it, want.end()) << b.index.FullPath(id);
    EXPECT_EQ(it->second->is_folder, (b.index.flags[id] & kFolder) != 0) << it->first;
    EXPECT_EQ(it->second->size, b.index.Size(id)) << it->first;
    EXPECT_EQ(std::string(b.index.Name(id)), it->second->name);
  }
  // Every live entry was found in the oracle and the counts are equal, so the index holds the
  // oracle's entries and nothing else.
  EXPECT_EQ(live, b.oracle.size());
  bool long_path = false;
  // Makes sure the generated tree really has a path longer than 511 bytes. Without one, the walk
  // above never meets such a path.
  for (const OracleEntry& e : b.oracle) long_path |= e.FullPath().size() > 511;
  EXPECT_TRUE(long_path);
}

TEST(Query, MatchesPartsOfNamesInAnyCaseWithoutDiacriticsAllWords) {
  Built b;
  // The queries cover non-Latin scripts, case and diacritic variants, words in either order, a
  // lone invalid byte, an empty query and a query of only spaces. Each one must match exactly what
  // the oracle's folded substring test finds.
  const char* queries[] = {"报告", "photo", "PHOTO", "привет", "cafe", "CAFÉ", "angstrom", "naive", "data set",
                           "set data", "_1", ".tar", "txt 报告", "line", "\xff", "bad", "d level", "deep file",
                           "zzz-none", "中文 名字", "e", "", "   ", ".profile", "link"};
  for (const char* q : queries) {
    std::vector<std::string> words = Words(q);
    std::vector<uint32_t> ids;
    Matches(b.index, words).Ids(ids);
    EXPECT_EQ(Paths(b.index, ids), OraclePaths(b.oracle, words)) << "query: " << q;
  }
  // Folding drops case and diacritics, so both spellings must find the same entries.
  EXPECT_EQ(Matches(b.index, Words("cafe")).count, Matches(b.index, Words("Café")).count);
  EXPECT_NE(Matches(b.index, Words("ÅNGSTRÖM")).count, 0u);
}

// The order a sort id asks for, as keys to compare (ties are equal keys).
struct Key {
  // Holds one pair per path component below the root, folded first and raw second. It stays empty
  // for sorts other than path, so those sorts never compare on it.
  std::vector<std::pair<std::string, std::string>> folder;  // path order only
  uint64_t size = 0;                                        // size order only
  // Folded first, so names differing only in case or accents sort together, then raw as the
  // tie-break. Two entries equal on every field form a tie, and either may come first.
  std::pair<std::string, std::string> name;
  bool operator<(const Key& o) const {
    if (folder != o.folder) return folder < o.folder;
    if (size != o.size) return size < o.size;
    return name < o.name;
  }
  bool operator==(const Key& o) const { return !(*this < o) && !(o < *this); }
};

// With root "/t" and folder "/t/a/b", rest is "/a/b". The first pass finds the next '/' at 2 and
// takes "a"; the second finds none, takes j = 4 and takes "b". The root folder itself gives no
// components.
Key KeyOf(uint32_t sort, const std::string& root, const std::string& folder, const std::string& name, uint64_t size) {
  Key k;
  k.name = {Fold(name), name};
  if (sort == kPathAscending || sort == kPathDescending) {
    std::string rest = folder.substr(root.size());
    size_t i = 0;
    while (i < rest.size()) {
      size_t j = rest.find('/', i + 1);
      if (j == std::string::npos) j = rest.size();
      std::string part = rest.substr(i + 1, j - i - 1);
      k.folder.push_back({Fold(part), part});
      i = j;
    }
  }
  if (sort == kSizeAscending || sort == kSizeDescending) k.size = size;
  return k;
}

TEST(Sort, EveryOrderAgreesWithTheOracleAndMaxCuts) {
  Built b;
  for (const char* q : {"", "a", "报告"}) {
    std::vector<std::string> words = Words(q);
    // The loop treats sort ids 1 to 6 as three orders, each ascending at an odd id and descending
    // at the next even id.
    for (uint32_t sort = 1; sort <= 6; ++sort) {
      std::vector<uint32_t> ids = Sorted(b.index, words, sort, 0xFFFFFFFFu);
      std::vector<Key> got, want;
      for (uint32_t id : ids)
        got.push_back(KeyOf(sort, b.dir.path, b.index.FolderPath(b.index.parent[id]), std::string(b.index.Name(id)),
                            b.index.Size(id)));
      for (const OracleEntry& e : b.oracle)
        if (OracleMatch(e, words)) want.push_back(KeyOf(sort, b.dir.path, e.folder, e.name, e.size));
      std::sort(want.begin(), want.end());
      // A descending order is checked as the reverse of the ascending one, ties included.
      if (sort % 2 == 0) std::reverse(want.begin(), want.end());
      ASSERT_EQ(got.size(), want.size());
      // Keys are compared instead of ids, so entries that tie may appear in either order without
      // failing the test.
      for (size_t k = 0; k < got.size(); ++k) ASSERT_TRUE(got[k] == want[k]) << "query " << q << " sort " << sort << " row " << k;

      // A cap of 5 must give the first five rows of the uncapped order, not just any five matches.
      std::vector<uint32_t> cut = Sorted(b.index, words, sort, 5);
      EXPECT_EQ(cut.size(), std::min<size_t>(5, ids.size()));
      EXPECT_TRUE(std::equal(cut.begin(), cut.end(), ids.begin()));
    }
  }
}

TEST(Database, SavedIndexLoadsTheSameAndOnlyItsOwnerMayReadIt) {
  Built b;
  // For a temp dir such as /tmp/x1, dropping the first five characters gives /tmp/x1/../x1.db. The
  // file lands beside the tree, not inside it, and is reached through a ".." component.
  std::string db = b.dir.path + "/../" + b.dir.path.substr(5) + ".db";
  ASSERT_TRUE(SaveDatabase(b.index, db));
  struct stat st;
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  // Only the owner may read or write a saved database.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Index loaded;
  ASSERT_TRUE(LoadDatabase(db, loaded));
  // The loaded index may number its entries differently, so the two results are compared by full
  // path, row by row.
  std::vector<uint32_t> a = Sorted(b.index, Words("photo"), kPathAscending, 100000);
  std::vector<uint32_t> c = Sorted(loaded, Words("photo"), kPathAscending, 100000);
  ASSERT_EQ(a.size(), c.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(b.index.FullPath(a[k]), loaded.FullPath(c[k]));
  unlink(db.c_str());
}

TEST(Database, MissingCorruptOrTruncatedFilesAreRefused) {
  Built b;
  std::string db = "/tmp/engine-test-db-" + std::to_string(getpid());
  Index loaded;
  // Runs before anything has been saved, so the file does not exist yet.
  EXPECT_FALSE(LoadDatabase(db, loaded));
  ASSERT_TRUE(SaveDatabase(b.index, db));
  std::string bytes;
  {
    std::ifstream in(db, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* what;
    std::string content;
  };
  std::string flipped = bytes;
  // Flips one bit of the middle byte. Loading must detect a change that leaves the length as it
  // was.
  flipped[bytes.size() / 2] ^= 0x40;
  // Cutting 100 bytes assumes the saved tree is larger than that. Each corrupt form is written
  // over the same file and loaded into the same index.
  std::vector<Case> cases = {{"truncated", bytes.substr(0, bytes.size() - 100)},
                             {"one byte changed", flipped},
                             {"empty", ""},
                             {"header only", bytes.substr(0, 8)},
                             {"garbage", std::string(4096, 'g')}};
  for (const Case& c : cases) {
    std::ofstream(db, std::ios::binary | std::ios::trunc) << c.content;
    EXPECT_FALSE(LoadDatabase(db, loaded)) << c.what;
  }
  unlink(db.c_str());
}

// Everything a fresh walk and fresh orders would hold: the same entries
// with their kinds and sizes, the same name and path orders, and child
// lists that agree with the parents.
void ExpectLikeFreshWalk(const Index& index, const std::string& root) {
  std::vector<OracleEntry> now;
  // Compares against disk as it is now. The oracle held by Built would be stale after changes.
  enginetest::Walk(root, now);
  std::map<std::string, std::pair<bool, uint64_t>> want, got;
  for (const OracleEntry& e : now) want[e.FullPath()] = {e.is_folder, e.size};
  size_t dead = 0;
  for (uint32_t id = 0; id < index.Count(); ++id) {
    dead += (index.flags[id] & kDead) != 0;
    if (index.Live(id)) {
      // A path held by two live ids fails here, because the second emplace finds the key already
      // present.
      EXPECT_TRUE(got.emplace(index.FullPath(id), std::make_pair((index.flags[id] & kFolder) != 0, index.Size(id))).second)
          << "twice: " << index.FullPath(id);
    }
  }
  for (const auto& [path, what] : want) {
    auto it = got.find(path);
    if (it == got.end())
      ADD_FAILURE() << "missing: " << path;
    else if (it->second != what)
      ADD_FAILURE() << path << ": folder " << it->second.first << " size " << it->second.second << ", on disk folder "
                    << what.first << " size " << what.second;
  }
  for (const auto& [path, what] : got)
    if (!want.count(path)) ADD_FAILURE() << "not on disk: " << path;
  // The dead counter kept by updates must equal the number of entries actually flagged dead.
  EXPECT_EQ(index.dead, dead);
  // A copy ordered from scratch is the reference. Orders that updates kept in step must equal it
  // exactly, down to the triples of each name block.
  Index fresh = index;
  fresh.Order();
  EXPECT_EQ(index.by_name.Flatten(), fresh.by_name.Flatten());
  EXPECT_EQ(index.folder_order, fresh.folder_order);
  EXPECT_EQ(index.folder_pos, fresh.folder_pos);
  EXPECT_TRUE(index.grams == fresh.grams) << "the blocks' triples differ from those made anew";
  // Each live folder's child list must hold exactly the non-dead entries that point to it as
  // parent. That rules out both stale children and missing ones.
  for (uint32_t f = 0; f < index.Folders(); ++f) {
    if (!index.LiveFolder(f)) continue;
    std::vector<uint32_t> kids;
    index.Children(f, kids);
    std::set<uint32_t> listed(kids.begin(), kids.end()), parented;
    for (uint32_t id = 0; id < index.Count(); ++id)
      if (index.parent[id] == f && !(index.flags[id] & kDead)) parented.insert(id);
    EXPECT_EQ(listed, parented) << index.FolderPath(f);
  }
}

// A linear scan over live folders. It returns kNone when no live folder has that path, for example
// a folder created by the change itself.
uint32_t FolderNumber(const Index& index, const std::string& path) {
  for (uint32_t f = 0; f < index.Folders(); ++f)
    if (index.LiveFolder(f) && index.FolderPath(f) == path) return f;
  return kNone;
}

// What changed, as (folder path, entry name): given to the update as a
// watcher with names would (events on folders we know), or as the folders
// to compare whole.
using Touched = std::vector<std::pair<std::string, std::string>>;

// With whole, the named entry is ignored and each known folder is listed again. Otherwise each
// name is checked on its own. Folders the index does not know are skipped, so a new folder is
// reached through the entry name in its parent.
Applied Update(Index& index, const Touched& touched, bool whole) {
  Changes changes;
  for (const auto& [dir, name] : touched) {
    uint32_t f = FolderNumber(index, dir);
    if (f == kNone) continue;
    if (whole)
      changes.relist.push_back(f);
    else
      changes.named.push_back({f, name});
  }
  // A lock local to the call: no other thread touches this index, so Apply takes it without
  // contention.
  std::shared_mutex lock;
  return Apply(index, lock, Check(index, changes, true), true);
}

// A failed ASSERT here only returns from this helper. The test goes on and reports the failure.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// The generated tree and two folders of known shape.
struct LiveTree : Built {
  std::string root = dir.path;
  LiveTree() {
    // Byte counts are 10, 20, 5, 7 and 3. The case comments below rely on these folders and files,
    // such as Beta/deep/deeper.
    Shell("cd '" + root + "' && mkdir -p alpha/inner Beta/deep/deeper && printf 1234567890 > alpha/a1.txt && "
          "printf 12345678901234567890 > alpha/a2.txt && printf 12345 > alpha/inner/i1 && "
          "printf 1234567 > Beta/b1 && printf 123 > Beta/deep/deeper/d1");
    // Throws away Built's index and walks again, so the index includes alpha and Beta.
    index = Index();
    WalkInto(index, {{root, root, true}}, true);
    index.Order();
  }
};

struct UpdateCase {
  const char* what;
  std::string shell;  // run in the root
  Touched touched;    // relative to the root ("" is the root)
};

TEST(Update, WhatChangedOnDiskIsWhatTheIndexHolds) {
  const UpdateCase cases[] = {
      {"files created, deleted, renamed, grown and shrunk",
       "printf abc > 'brand new.txt' && rm alpha/a1.txt && mv alpha/a2.txt alpha/renamed.txt && "
       "printf 123456789012345 > Beta/b1 && : > alpha/inner/i1",
       {{"", "brand new.txt"}, {"alpha", "a1.txt"}, {"alpha", "a2.txt"}, {"alpha", "renamed.txt"}, {"Beta", "b1"},
        {"alpha/inner", "i1"}}},
      {"a folder replaced by a new one of the same name",
       "mv alpha alpha.old && mkdir alpha && printf xy > alpha/new_0.o && printf xyz > alpha/new_1.o",
       {{"", "alpha"}, {"", "alpha.old"}}},
      {"two folders swapped", "mv alpha swap && mv Beta alpha && mv swap Beta",
       {{"", "alpha"}, {"", "Beta"}, {"", "swap"}}},
      {"a folder deleted and made again, with new content",
       "rm -rf Beta && mkdir Beta && printf 1 > Beta/fresh", {{"", "Beta"}}},
      {"a folder replaced by a file and a file by a folder",
       "rm -rf alpha/inner && printf 12 > alpha/inner && rm Beta/b1 && mkdir -p Beta/b1/sub && printf 1 > Beta/b1/sub/x",
       {{"alpha", "inner"}, {"Beta", "b1"}}},
      {"a new subtree and a removed one",
       "mkdir -p 新/子/孙 && printf 12345 > 新/子/孙/文件 && printf 1 > 新/top && rm -rf Beta/deep",
       {{"", "新"}, {"Beta", "deep"}}},
      {"a folder renamed with its tree", "mv Beta/deep alpha/moved", {{"Beta", "deep"}, {"alpha", "moved"}}},
      {"a name that is not there and one that did not change", ": ", {{"alpha", "no such"}, {"alpha", "a1.txt"}}},
      {"a file grown past 4 GiB, one shrunk below it", "truncate -s 6G alpha/a1.txt && truncate -s 100 'sparse 5GiB.bin'",
       {{"alpha", "a1.txt"}, {"", "sparse 5GiB.bin"}}},
  };
  // Each case runs on a new LiveTree, once with named entries and once with whole folders
  // compared. A case cannot see changes left by an earlier one.
  for (bool whole : {false, true}) {
    for (const UpdateCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (whole ? ", compared whole" : ", named"));
      LiveTree t;
      Shell("cd '" + t.root + "' && " + c.shell);
      Touched touched;
      // Case paths are relative. An empty folder means the root itself.
      for (const auto& [dir, name] : c.touched) touched.push_back({dir.empty() ? t.root : t.root + "/" + dir, name});
      Update(t.index, touched, whole);
      ExpectLikeFreshWalk(t.index, t.root);
    }
  }
}

// Every name on disk of a file with several is kept under its inode, and
// only live names are (exact: one compared whole also drops names whose
// link count fell without an event of their own).
void ExpectLinkedAsOnDisk(const Index& index, bool exact) {
  // The reference is every live file whose lstat shows more than one link, grouped by inode
  // number.
  std::map<uint64_t, std::set<std::string>> want, got;
  for (uint32_t id = 0; id < index.Count(); ++id) {
    struct stat st;
    if (index.Live(id) && !(index.flags[id] & kFolder) && lstat(index.FullPath(id).c_str(), &st) == 0 &&
        st.st_nlink > 1)
      want[st.st_ino].insert(index.FullPath(id));
  }
  // Each id the index keeps under an inode must still be live, whether or not the match is exact.
  for (const auto& [ino, names] : index.linked.ByInode())
    for (uint32_t id : names.ids) {
      EXPECT_TRUE(index.Live(id)) << "a removed name kept: " << index.FullPath(id);
      got[ino].insert(index.FullPath(id));
    }
  if (exact) {
    EXPECT_EQ(got, want);
    return;
  }
  // When not exact, only names missing from the index fail. Extra names are allowed, since a name
  // whose link count fell has no event of its own.
  for (const auto& [ino, names] : want)
    for (const std::string& name : names) EXPECT_EQ(got[ino].count(name), 1u) << "not known: " << name;
}

// New names (whose others are found by listing folders, as when an event
// names only the new one), renames, removals, a name replaced by another
// file, compaction and a rebuild.
TEST(Update, FilesWithSeveralNamesAreKeptByInodeThroughEveryChange) {
  LiveTree t;
  std::shared_mutex lock;
  // The named entries changed, then the names of new links looked for, as the writer does.
  auto named = [&](const Touched& touched) {
    // Names of new links can show up only after the first apply. Each round feeds the returned
    // look_for back in, at most three rounds, and stops early once nothing is left to look for.
    Applied applied = Update(t.index, touched, false);
    Changes next;
    next.look_for = applied.look_for;
    for (int round = 0; round < 3 && !next.Empty(); ++round) {
      applied = Apply(t.index, lock, Check(t.index, next, true), true);
      next = Changes();
      next.look_for = applied.look_for;
    }
  };
  const UpdateCase steps[] = {
      {"a second name", "ln alpha/a1.txt Beta/link1", {{"Beta", "link1"}}},
      {"the new name moved", "mv Beta/link1 alpha/inner/moved", {{"Beta", "link1"}, {"alpha/inner", "moved"}}},
      {"two more names at once", "ln alpha/a2.txt alpha/a2.more && ln alpha/a2.txt Beta/a2.third",
       {{"alpha", "a2.more"}, {"Beta", "a2.third"}}},
      {"one removed", "rm alpha/a2.more", {{"alpha", "a2.more"}}},
      {"the first name replaced by another file", "printf new > alpha/t && mv alpha/t alpha/a1.txt",
       {{"alpha", "t"}, {"alpha", "a1.txt"}}},
  };
  for (const UpdateCase& step : steps) {
    SCOPED_TRACE(step.what);
    Shell("cd '" + t.root + "' && " + step.shell);
    Touched touched;
    for (const auto& [dir, name] : step.touched) touched.push_back({dir.empty() ? t.root : t.root + "/" + dir, name});
    named(touched);
    ExpectLinkedAsOnDisk(t.index, false);
  }
  // Every live folder with an empty name. In whole mode the name is ignored, so this relists the
  // entire index.
  Touched all;
  for (uint32_t f = 0; f < t.index.Folders(); ++f)
    if (t.index.LiveFolder(f)) all.push_back({t.index.FolderPath(f), ""});
  Update(t.index, all, true);
  ExpectLinkedAsOnDisk(t.index, true);
  // Compaction and a new walk must keep the same inode groups as the updated index.
  std::vector<uint32_t> folder_map;
  Index compacted = Compact(t.index, folder_map);
  ExpectLinkedAsOnDisk(compacted, true);
  Index rebuilt;
  WalkInto(rebuilt, {{t.root, t.root, true}}, true);
  ExpectLinkedAsOnDisk(rebuilt, true);
}

TEST(Update, RandomChurnKeepsEveryStructureTrue) {
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "compared whole" : "named");
    LiveTree t;
    // Each mode uses its own fixed seed, so any failure can be repeated.
    std::mt19937 rng(whole ? 5 : 9);
    std::vector<std::string> folders = {"", "alpha", "alpha/inner", "Beta", "Beta/deep", "Beta/deep/deeper"};
    for (int round = 0; round < 25; ++round) {
      Touched touched;
      for (int op = 0; op < 6; ++op) {
        std::string dir = folders[rng() % folders.size()];
        std::string path = dir.empty() ? t.root : t.root + "/" + dir;
        struct stat st;
        // The folder may have been removed or moved by an earlier operation in this round. Then
        // the operation is skipped and nothing is touched.
        if (stat(path.c_str(), &st) != 0) continue;
        // Names n0 to n11 are reused on purpose, so operations often hit an entry that already
        // exists. About a third of them end in " ÄB", which tests folding.
        std::string name = "n" + std::to_string(rng() % 12) + (rng() % 3 ? "" : " ÄB");
        std::string entry = path + "/" + name;
        switch (rng() % 5) {
          case 0: enginetest::WriteFile(entry, rng() % 3000); break;  // new or resized file
          case 1: std::system(("rm -rf '" + entry + "'").c_str()); break;
          case 2:
            enginetest::MakeDir(entry);
            enginetest::WriteFile(entry + "/in " + name, rng() % 50);
            // New folders become targets for later operations. The list is capped at 40 entries.
            if (folders.size() < 40) folders.push_back(entry.substr(t.root.size() + 1));
            break;
          default: {  // a move within the tree
            std::string to_dir = folders[rng() % folders.size()];
            std::string to = (to_dir.empty() ? t.root : t.root + "/" + to_dir) + "/m" + std::to_string(rng() % 6);
            // A move into its own subtree, or a rename that fails, changes nothing. The continue
            // skips the touched entry below as well.
            if (to.rfind(entry + "/", 0) == 0 || rename(entry.c_str(), to.c_str()) != 0) continue;
            touched.push_back({to.substr(0, to.rfind('/')), to.substr(to.rfind('/') + 1)});
            break;
          }
        }
        // The source name is touched for every operation that ran, including rm -rf of a name that
        // did not exist.
        touched.push_back({path, name});
      }
      Update(t.index, touched, whole);
      ExpectLikeFreshWalk(t.index, t.root);
      // Stops after the first bad round, because later rounds would only repeat the same mismatch.
      if (HasFailure()) return;
    }
    // Without its dead entries, the index holds the same, each folder renumbered to the same path.
    ASSERT_GT(t.index.dead, 0u);
    std::vector<uint32_t> folder_map;
    Index compacted = Compact(t.index, folder_map);
    EXPECT_EQ(compacted.Count(), t.index.Count() - t.index.dead);
    ExpectLikeFreshWalk(compacted, t.root);
    // The folder map sends dead folders to kNone and each live folder to a new number with the
    // same path.
    for (uint32_t f = 0; f < t.index.Folders(); ++f) {
      if (!t.index.LiveFolder(f)) EXPECT_EQ(folder_map[f], kNone);
      else EXPECT_EQ(compacted.FolderPath(folder_map[f]), t.index.FolderPath(f));
    }
  }
}

// Compaction keeps what lies before the first removed entry as it is: with
// that entry in the first block, deep in the names, or none removed, the
// index holds what a fresh walk gives, its orders and blocks' triples too.
TEST(Update, CompactionAfterAKeptStretchIsLikeAFreshWalk) {
  struct Case {
    const char* what;
    std::string removed;  // shell, in the root
  } cases[] = {
      {"first removed in the first block", "rm alpha/a1.txt && rm -rf many/f1?"},
      {"first removed past many blocks", "rm -rf many/f7?? later"},
      {"a folder removed past many blocks", "rm -rf later"},
      {"nothing removed", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LiveTree t;
    // Adds 1000 files, f1000 to f1999, in many and two in later. Together they spread names across
    // many name blocks before anything is removed.
    Shell("cd '" + t.root + "' && mkdir many later && for i in $(seq 1000 1999); do printf $i > many/f$i; done && "
          "printf 12 > later/x && printf 345 > later/y");
    Update(t.index, {{t.root, "many"}, {t.root, "later"}}, false);
    Shell("cd '" + t.root + "' && " + c.removed);
    // A whole relist of the root, alpha and many. It records whatever the removal step deleted as
    // dead entries before compaction.
    Update(t.index, {{t.root, ""}, {t.root + "/alpha", ""}, {t.root + "/many", ""}}, true);
    std::vector<uint32_t> folder_map;
    Index compacted = Compact(t.index, folder_map);
    EXPECT_EQ(compacted.Count(), t.index.Count() - t.index.dead);
    ExpectLikeFreshWalk(compacted, t.root);
  }
}

TEST(Update, ManyAdditionsSplitNameBlocksInOrder) {
  LiveTree t;
  std::string many = t.root + "/many";
  enginetest::MakeDir(many);
  Update(t.index, {{t.root, "many"}}, false);
  std::mt19937 rng(1);
  for (int round = 0; round < 4; ++round) {
    Touched touched;
    for (int k = 0; k < 900; ++k) {
      // Names are drawn from 100000 values, so some repeat within a round or across rounds. A
      // repeated name is rewritten and touched again.
      std::string name = "f" + std::to_string(rng() % 100000);
      enginetest::WriteFile(many + "/" + name, 0);
      touched.push_back({many, name});
    }
    Update(t.index, touched, false);
  }
  ExpectLikeFreshWalk(t.index, t.root);
  // No block may grow past twice kBlock. Since N names then need at least N / (2 · kBlock) blocks,
  // both bounds on the block count are checked.
  for (const auto& block : t.index.by_name.blocks()) EXPECT_LE(block->size(), 2 * NameOrder::kBlock);
  EXPECT_GE(t.index.by_name.blocks().size(), std::max<size_t>(2, t.index.by_name.size() / (2 * NameOrder::kBlock)));
}

TEST(NameOrder, InsertsAndRemovalsKeepOneSortedSequence) {
  std::mt19937 rng(4);
  // Ranks by id modulo 1000 first, so many ids tie on that key and the id breaks the tie. For
  // example, 5 comes before 1005, and 1005 comes before 1999.
  auto less = [](uint32_t a, uint32_t b) { return a % 1000 != b % 1000 ? a % 1000 < b % 1000 : a < b; };
  std::set<uint32_t, decltype(less)> model(less);
  NameOrder order;
  uint32_t next = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<uint32_t> added, removed;
    // Added ids are always new, and removed ids are picked from those present without repeats.
    // With is never asked to add or remove the same id twice.
    for (int k = rng() % 3000; k > 0; --k) added.push_back(next++);
    std::vector<uint32_t> have(model.begin(), model.end());
    for (int k = rng() % 1500; k > 0 && !have.empty(); --k) {
      size_t at = rng() % have.size();
      removed.push_back(have[at]);
      have.erase(have.begin() + at);
    }
    // With is given its additions already sorted by the same comparator.
    std::sort(added.begin(), added.end(), less);
    order = order.With(added, removed, less);
    for (uint32_t id : removed) model.erase(id);
    model.insert(added.begin(), added.end());
    ASSERT_EQ(order.Flatten(), std::vector<uint32_t>(model.begin(), model.end())) << round;
    ASSERT_EQ(order.size(), model.size());
    // No block may be left empty after removals.
    for (const auto& block : order.blocks()) ASSERT_FALSE(block->empty());
  }
}

TEST(Database, EveryShapeLoadsAsSaved) {
  LiveTree churned;
  Shell("cd '" + churned.root + "' && rm -rf Beta/deep && printf 1 > 'New ONE' && mkdir -p nested/x && printf 1 > alpha/more");
  Update(churned.index, {{churned.root, "Beta"}, {churned.root, "New ONE"}, {churned.root, "nested"},
                         {churned.root + "/Beta", "deep"}, {churned.root + "/alpha", "more"}}, false);
  ASSERT_GT(churned.index.dead, 0u);
  enginetest::TempDir empty_root;
  // nothing is never walked and only ordered. It checks that an index with no entries at all can
  // be saved and loaded.
  Index root_only, nothing;
  WalkInto(root_only, {{empty_root.path, empty_root.path, true}}, true);
  root_only.Order();
  nothing.Order();
  struct Shape {
    const char* what;
    const Index* index;
  } shapes[] = {{"no entries at all", &nothing}, {"an empty root", &root_only}, {"after removals and additions", &churned.index}};
  // The file sits beside the tree, so saving it does not change what a new walk of the root finds.
  std::string db = churned.dir.path + ".db";
  for (const Shape& shape : shapes) {
    ASSERT_TRUE(SaveDatabase(*shape.index, db)) << shape.what;
    Index loaded;
    ASSERT_TRUE(LoadDatabase(db, loaded)) << shape.what;
    EXPECT_EQ(loaded.folded, shape.index->folded) << shape.what;
    EXPECT_EQ(loaded.size, shape.index->size) << shape.what;
    EXPECT_EQ(loaded.big_size, shape.index->big_size) << shape.what;
    EXPECT_EQ(loaded.flags, shape.index->flags) << shape.what;
    EXPECT_EQ(loaded.by_name.Flatten(), shape.index->by_name.Flatten()) << shape.what;
    EXPECT_EQ(loaded.folder_order, shape.index->folder_order) << shape.what;
    EXPECT_EQ(loaded.dead, shape.index->dead) << shape.what;
    // Only the churned shape has a tree on disk to compare with. Its loaded copy must also accept
    // further updates.
    if (shape.index == &churned.index) {
      ExpectLikeFreshWalk(loaded, churned.root);
      // The loaded index takes changes as the saved one did.
      Shell("cd '" + churned.root + "' && printf 12 > alpha/a1.txt && mkdir later");
      Update(loaded, {{churned.root + "/alpha", "a1.txt"}, {churned.root, "later"}}, false);
      ExpectLikeFreshWalk(loaded, churned.root);
    }
    // Every section cut short is refused, never read past.
    std::string bytes;
    {
      std::ifstream in(db, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The early cut points fall inside the start of the file. The last one removes only the final
    // 9 bytes. Every cut must be refused, even for the tiny shapes.
    for (size_t cut : {size_t(9), size_t(16), size_t(24), bytes.size() / 3, bytes.size() - 9}) {
      std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
      EXPECT_FALSE(LoadDatabase(db, loaded)) << shape.what << " cut at " << cut;
    }
  }
  unlink(db.c_str());
}

TEST(Database, StaleSavesOfOursAreRemovedOthersKept) {
  enginetest::TempDir dir;
  std::string db = dir.path + "/Everything.db";
  struct Case {
    const char* name;
    std::string content;
    mode_t mode;
    bool removed;
  } cases[] = {
      {"Everything.db.a1B2c3", "ASTIDX02 a cut save", 0600, true},
      {"Everything.db.Zz9Yy8", "", 0600, true},
      {"Everything.db.backup", "a copy the user made", 0600, false},
      {"Everything.db.Qq1Ww2", "ASTIDX03 but open to others", 0644, false},
      {"Everything.db.12345", "ASTIDX03 five letters", 0600, false},
      {"Everything.db.1234567", "ASTIDX03 seven letters", 0600, false},
      {"Other.db.abcdef", "ASTIDX03 another name", 0600, false},
  };
  for (const Case& c : cases) {
    std::string path = dir.path + "/" + c.name;
    std::ofstream(path, std::ios::binary) << c.content;
    chmod(path.c_str(), c.mode);
  }
  std::ofstream(dir.path + "/target", std::ios::binary) << "ASTIDX03 not ours to remove";
  chmod((dir.path + "/target").c_str(), 0600);
  // A symbolic link with a six-character suffix, pointing at a file that has the same header and
  // mode. The test expects both the link and its target to be kept.
  symlink((dir.path + "/target").c_str(), (dir.path + "/Everything.db.LiNk12").c_str());
  RemoveStaleSaves(db);
  for (const Case& c : cases) EXPECT_EQ(access((dir.path + "/" + c.name).c_str(), F_OK) != 0, c.removed) << c.name;
  EXPECT_EQ(access((dir.path + "/Everything.db.LiNk12").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir.path + "/target").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace engine
