// The index stages in process: walk, query, sort, database and rescan,
// checked against an independent walk of a generated tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>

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

struct Built {
  enginetest::TempDir dir;
  Index index;
  std::vector<OracleEntry> oracle;
  Built() {
    enginetest::MakeTree(dir.path);
    WalkInto(index, {{dir.path, dir.path, kNone}}, true);
    index.Rank();
    enginetest::Walk(dir.path, oracle);
  }
};

std::string Fold(std::string_view s) {
  std::string out;
  FoldName(s, out);
  return out;
}

bool OracleMatch(const OracleEntry& e, const std::vector<std::string>& words) {
  std::string folded = Fold(e.name);
  for (const std::string& w : words)
    if (folded.find(w) == std::string::npos) return false;
  return true;
}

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
  for (uint32_t id = 0; id < b.index.Count(); ++id) {
    if (!b.index.Live(id)) continue;
    ++live;
    auto it = want.find(b.index.FullPath(id));
    ASSERT_NE(it, want.end()) << b.index.FullPath(id);
    EXPECT_EQ(it->second->is_folder, (b.index.flags[id] & kFolder) != 0) << it->first;
    EXPECT_EQ(it->second->size, b.index.size[id]) << it->first;
    EXPECT_EQ(std::string(b.index.Name(id)), it->second->name);
  }
  EXPECT_EQ(live, b.oracle.size());
  bool long_path = false;
  for (const OracleEntry& e : b.oracle) long_path |= e.FullPath().size() > 511;
  EXPECT_TRUE(long_path);
}

TEST(Query, MatchesPartsOfNamesInAnyCaseWithoutDiacriticsAllWords) {
  Built b;
  const char* queries[] = {"报告", "photo", "PHOTO", "привет", "cafe", "CAFÉ", "angstrom", "naive", "data set",
                           "set data", "_1", ".tar", "txt 报告", "line", "\xff", "bad", "d level", "deep file",
                           "zzz-none", "中文 名字", "e", "", "   ", ".profile", "link"};
  for (const char* q : queries) {
    std::vector<std::string> words = ParseQuery(q);
    EXPECT_EQ(Paths(b.index, Search(b.index, words)), OraclePaths(b.oracle, words)) << "query: " << q;
  }
  EXPECT_EQ(Search(b.index, ParseQuery("cafe")).size(), Search(b.index, ParseQuery("Café")).size());
  EXPECT_FALSE(Search(b.index, ParseQuery("ÅNGSTRÖM")).empty());
}

// The order a sort id asks for, as keys to compare (ties are equal keys).
struct Key {
  std::vector<std::pair<std::string, std::string>> folder;  // path order only
  uint64_t size = 0;                                        // size order only
  std::pair<std::string, std::string> name;
  bool operator<(const Key& o) const {
    if (folder != o.folder) return folder < o.folder;
    if (size != o.size) return size < o.size;
    return name < o.name;
  }
  bool operator==(const Key& o) const { return !(*this < o) && !(o < *this); }
};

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
    std::vector<std::string> words = ParseQuery(q);
    for (uint32_t sort = 1; sort <= 6; ++sort) {
      std::vector<uint32_t> ids = Search(b.index, words);
      SortResults(b.index, sort, 0xFFFFFFFFu, ids);
      std::vector<Key> got, want;
      for (uint32_t id : ids)
        got.push_back(KeyOf(sort, b.dir.path, b.index.FolderPath(b.index.parent[id]), std::string(b.index.Name(id)),
                            b.index.size[id]));
      for (const OracleEntry& e : b.oracle)
        if (OracleMatch(e, words)) want.push_back(KeyOf(sort, b.dir.path, e.folder, e.name, e.size));
      std::sort(want.begin(), want.end());
      if (sort % 2 == 0) std::reverse(want.begin(), want.end());
      ASSERT_EQ(got.size(), want.size());
      for (size_t k = 0; k < got.size(); ++k) ASSERT_TRUE(got[k] == want[k]) << "query " << q << " sort " << sort << " row " << k;

      std::vector<uint32_t> cut = Search(b.index, words);
      SortResults(b.index, sort, 5, cut);
      EXPECT_EQ(cut.size(), std::min<size_t>(5, ids.size()));
      EXPECT_TRUE(std::equal(cut.begin(), cut.end(), ids.begin()));
    }
  }
}

TEST(Database, SavedIndexLoadsTheSameAndOnlyItsOwnerMayReadIt) {
  Built b;
  std::string db = b.dir.path + "/../" + b.dir.path.substr(5) + ".db";
  ASSERT_TRUE(SaveDatabase(b.index, db));
  struct stat st;
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Index loaded;
  ASSERT_TRUE(LoadDatabase(db, loaded));
  std::vector<uint32_t> a = Search(b.index, ParseQuery("photo")), c = Search(loaded, ParseQuery("photo"));
  SortResults(b.index, kPathAscending, 100000, a);
  SortResults(loaded, kPathAscending, 100000, c);
  ASSERT_EQ(a.size(), c.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(b.index.FullPath(a[k]), loaded.FullPath(c[k]));
  unlink(db.c_str());
}

TEST(Database, MissingCorruptOrTruncatedFilesAreRefused) {
  Built b;
  std::string db = "/tmp/engine-test-db-" + std::to_string(getpid());
  Index loaded;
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
  flipped[bytes.size() / 2] ^= 0x40;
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

TEST(Rescan, CreatedDeletedRenamedAndResizedEntriesAreApplied) {
  Built b;
  std::shared_mutex lock;
  std::string root = b.dir.path;
  std::string sub = root + "/新 文件夹";
  enginetest::MakeDir(sub);
  enginetest::MakeDir(sub + "/inner");
  enginetest::WriteFile(sub + "/inner/fresh Ünïcode.txt", 40);
  enginetest::WriteFile(root + "/brand new.txt", 10);
  ASSERT_EQ(rename((root + "/new\nline.txt").c_str(), (root + "/renamed line.txt").c_str()), 0);
  enginetest::WriteFile(root + "/.profile", 1000);
  std::string deep_top;
  for (const OracleEntry& e : b.oracle)
    if (e.is_folder && e.folder == root && e.name.rfind("level 0", 0) == 0) deep_top = e.FullPath();
  ASSERT_EQ(std::system(("rm -rf '" + deep_top + "'").c_str()), 0);

  RescanResult r = Rescan(b.index, lock, {0}, true);  // the root folder
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.removed_folders.size(), 10u);
  std::vector<OracleEntry> now;
  enginetest::Walk(root, now);
  for (const char* q : {"fresh unicode", "brand", "line", "profile", "deep", "level", "inner", "新"}) {
    std::vector<std::string> words = ParseQuery(q);
    EXPECT_EQ(Paths(b.index, Search(b.index, words)), OraclePaths(now, words)) << q;
  }
  std::vector<uint32_t> root_size = Search(b.index, ParseQuery("新 文件夹"));
  ASSERT_EQ(root_size.size(), 1u);
  EXPECT_EQ(b.index.size[root_size[0]], 40u);
  uint64_t total = 0;
  for (const OracleEntry& e : now)
    if (e.folder == root) total += e.size;
  EXPECT_EQ(b.index.size[b.index.folder_entry[0]], total);
  // Ranks stay a total order after the change.
  std::vector<uint32_t> all = Search(b.index, {});
  SortResults(b.index, kNameAscending, 0xFFFFFFFFu, all);
  for (size_t k = 1; k < all.size(); ++k) EXPECT_TRUE(NameLess(b.index, all[k - 1], all[k]));
}

}  // namespace
}  // namespace engine
