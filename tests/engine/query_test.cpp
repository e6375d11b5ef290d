// Queries over an index made in memory, large enough that the scan and the
// sorts split their work, checked against the plain search and sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <shared_mutex>

#include "engine/fold.h"
#include "engine/query.h"
#include "engine/sort.h"
#include "engine/update.h"
#include "tests/engine/plain_order.h"

namespace engine {
namespace {

// Names of short pieces in mixed case (their upper-case letters are noted
// after the folded name), a few long ones (past the 32 bytes a hit's check
// looks back over), some holding a word many times, some whose shown form
// differs by more than case (kept whole after the folded name); sizes from
// 0 to past 4 GiB; every fiftieth entry removed.
Index Synthetic(uint32_t entries, uint32_t folders, uint32_t seed) {
  static const char* kPieces[] = {"ab", "Cd", "png", "PNG", ".Png", "x", "Ü", "é", "文", "档", "_0", "9", " ",
                                  "qz"};
  std::mt19937 rng(seed);
  Index index;
  uint32_t root;
  index.Add("/synthetic", "", kNone, 0, kFolder | kRoot, 0, 0, &root);
  std::vector<uint32_t> dirs = {root};
  auto name = [&] {
    std::string n;
    size_t pieces = rng() % 40 == 0 ? 40 + rng() % 60 : 1 + rng() % 8;
    for (size_t k = 0; k < pieces; ++k) n += kPieces[rng() % std::size(kPieces)];
    if (rng() % 100 == 0) n = std::string(1 + rng() % 200, 'a');
    return n;
  };
  auto size = [&]() -> uint64_t {
    switch (rng() % 5) {
      case 0: return 0;
      case 1: return rng() % 100;
      case 2: return rng() % 100000;
      case 3: return uint64_t(rng()) * (1 + rng() % 16);
      default: return rng() % 50 == 0 ? (uint64_t(4) << 30) + rng() % 3 : rng() % 7;
    }
  };
  for (uint32_t k = 0; k < entries; ++k) {
    std::string shown = name(), folded;
    FoldName(shown, folded);
    uint32_t parent = dirs[rng() % dirs.size()];
    if (k < folders) {
      uint32_t folder;
      index.Add(shown, folded, parent, size(), kFolder, 0, k, &folder);
      dirs.push_back(folder);
    } else {
      index.Add(shown, folded, parent, size(), 0);
    }
  }
  for (uint32_t id = 1; id < index.Count(); id += 50) {
    if (index.flags[id] & kFolder) continue;  // a removed folder takes its entries along
    index.flags[id] |= kDead;
    ++index.dead;
  }
  index.Order();
  return index;
}

TEST(LargeQuery, EveryOrderAgreesWithAPlainSortAndMaxCuts) {
  Index index = Synthetic(150000, 6000, 5);
  struct Case {
    const char* query;
    const char* what;
  } cases[] = {
      {"", "every entry"},
      {"png", "many hits, several in one name"},
      {"cd x", "two words"},
      {"aaaa", "a word held many times in a long name"},
      {"ü 文", "folded letters and CJK"},
      {"qzqzqzqz", "few hits: compared directly"},
      {"\x05", "a byte that only the upper-case places after a name hold"},
      {"\xc3", "a byte that only a shown name kept after the folded one holds"},
      {"zzzz", "nothing"},
  };
  QueryBuffers buffers;  // kept from case to case, as the engine keeps them
  for (const Case& c : cases) {
    std::vector<std::string> words;
    ASSERT_TRUE(ParseQuery(c.query, words)) << c.what;
    Search(index, words, buffers.hits);
    for (uint32_t sort = kNameAscending; sort <= kSizeDescending; ++sort) {
      std::vector<uint32_t> want = enginetest::PlainResults(index, words, sort), got;
      SortResults(index, sort, 0xFFFFFFFFu, buffers, got);
      ASSERT_EQ(got.size(), want.size()) << c.what << ", sort " << sort;
      EXPECT_TRUE(got == want) << c.what << ", sort " << sort;
      for (uint32_t max : {1u, 1000u, static_cast<uint32_t>(want.size() * 2 / 3)}) {
        SortResults(index, sort, max, buffers, got);
        std::vector<uint32_t> cut(want.begin(), want.begin() + std::min<size_t>(want.size(), max));
        EXPECT_TRUE(got == cut) << c.what << ", sort " << sort << ", max " << max;
      }
    }
  }
}

// Names of words from a vocabulary, so that a word's triples are in some
// blocks and not others: queries that pass over blocks (looked at by the
// caller alone when few are left, by the workers otherwise) find what a
// plain search finds; also after entries are appended and removed.
TEST(LargeQuery, PassingOverBlocksWithoutTheTriplesLosesNoHit) {
  std::mt19937 rng(17);
  std::vector<std::string> vocabulary;
  for (int k = 0; k < 2000; ++k) {
    std::string w;
    for (int c = 0; c < 5; ++c) w += static_cast<char>('a' + rng() % 26);
    vocabulary.push_back(w);
  }
  Index index;
  uint32_t root;
  index.Add("/words", "", kNone, 0, kFolder | kRoot, 0, 0, &root);
  auto add = [&](Index& into, uint32_t parent) {
    std::string name;
    for (int k = 0; k < 6; ++k) name += (k ? " " : "") + vocabulary[rng() % vocabulary.size()];
    if (rng() % 3 == 0) name[rng() % name.size()] = 'A' + rng() % 26;  // its shown form differs
    std::string folded;
    FoldName(name, folded);
    into.Add(name, folded, parent, 1, 0);
  };
  for (int k = 0; k < 300000; ++k) add(index, root);
  for (uint32_t id = 7; id < index.Count(); id += 13) index.flags[id] |= kDead;
  index.Order();
  ASSERT_TRUE(index.HasGrams());

  auto check = [&](const char* when) {
    const std::string queries[] = {vocabulary[0], vocabulary[1] + " " + vocabulary[2], vocabulary[3].substr(1, 3),
                                   vocabulary[4].substr(0, 4) + " " + vocabulary[5].substr(2), "qqqqq", "ab"};
    Hits hits;
    for (const std::string& q : queries) {
      std::vector<std::string> words;
      ASSERT_TRUE(ParseQuery(q, words));
      Search(index, words, hits);
      std::vector<uint32_t> got, want;
      hits.Ids(got);
      for (uint32_t id = 0; id < index.Count(); ++id) {
        if (!index.Live(id)) continue;
        std::string_view name = index.Folded(id);
        bool all = true;
        for (const std::string& w : words) all = all && name.find(w) != std::string_view::npos;
        if (all) want.push_back(id);
      }
      EXPECT_EQ(hits.count, want.size()) << when << ": " << q;
      EXPECT_TRUE(got == want) << when << ": " << q;
    }
  };
  check("as built");

  // Appended as an update appends (the last block so far filled up, new
  // ones made), some removed.
  Index staged;
  for (int k = 0; k < 5000; ++k) add(staged, kNone);
  std::shared_mutex lock;
  Diff diff;
  for (uint32_t id = 3; id < index.Count(); id += 1001) diff.removed.push_back(id);
  Apply(index, lock, diff, false, Staged{std::move(staged), std::vector<uint32_t>(5000, root)});
  Index fresh = index;
  fresh.Order();
  EXPECT_TRUE(index.grams == fresh.grams);
  check("after an update");
}

}  // namespace
}  // namespace engine
