// The watcher's folder numbers by inode or watch number, against a plain map
// under random batches, single sets, replacements and removals.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/folder_map.h"

namespace engine {
namespace {

TEST(FolderMap, AgreesWithAPlainMapThroughSetsRemovalsAndSweeps) {
  std::mt19937 rng(3);
  FolderMap map;
  std::map<uint64_t, uint32_t> want;
  uint64_t rising = 0;
  std::vector<uint64_t> erased;  // set again one at a time, while still marked
  auto key = [&] { return rng() % 3 == 0 ? uint64_t(rng()) << 32 | rng() : rng() % 5000; };
  for (int step = 0; step < 4000; ++step) {
    switch (rng() % 4) {
      case 0: {  // a batch, with keys repeated inside it: the last one wins
        erased.clear();
        std::vector<std::pair<uint64_t, uint32_t>> batch;
        for (int k = rng() % 300; k > 0; --k) {
          uint64_t at = rng() % 4 == 0 && !batch.empty() ? batch[rng() % batch.size()].first : key();
          batch.push_back({at, static_cast<uint32_t>(rng() % 100000)});
        }
        for (const auto& [k, f] : batch) want[k] = f;
        map.Set(batch);
        break;
      }
      case 1: {  // one at a time, mostly rising as watch numbers come
        uint64_t at = rng() % 3 ? (rising += 1 + rng() % 3) + (1ull << 40) : key();
        if (!erased.empty() && rng() % 2) at = erased[rng() % erased.size()];
        uint32_t f = rng() % 100000;
        want[at] = f;
        map.Set(at, f);
        break;
      }
      default: {  // removals, of keys there and not there, until sweeps happen
        for (int k = rng() % 200; k > 0; --k) {
          uint64_t at = want.empty() || rng() % 5 == 0 ? key() : std::next(want.begin(), rng() % want.size())->first;
          want.erase(at);
          map.Erase(at);
          erased.push_back(at);
        }
      }
    }
    ASSERT_EQ(map.size(), want.size()) << "step " << step;
    for (int probe = 0; probe < 20; ++probe) {
      uint64_t at = rng() % 2 && !want.empty() ? std::next(want.begin(), rng() % want.size())->first : key();
      auto it = want.find(at);
      ASSERT_EQ(map.Find(at), it == want.end() ? FolderMap::kAbsent : it->second) << "step " << step << " key " << at;
    }
  }
  std::map<uint64_t, uint32_t> seen;
  map.ForEach([&](uint64_t k, uint32_t f) { seen[k] = f; });
  EXPECT_EQ(seen, want);
  map.Clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.Find(want.empty() ? 1 : want.begin()->first), FolderMap::kAbsent);
}

}  // namespace
}  // namespace engine
