#include "engine/sort.h"

#include <algorithm>
#include <array>

#include "engine/pool.h"

namespace engine {
namespace {

constexpr int kDigitBits = 11;
constexpr uint64_t kCap = 0xFFFFFFFFu;  // sizes from here on share a key and are put in order apart
constexpr size_t kChunk = 256;          // ids looked at before the hits among them are kept
constexpr size_t kRanges = 256;         // key ranges the keyed hits are first dealt into
constexpr size_t kFewItems = 32;        // a range this small is sorted by comparing

// The first n places of v, which grows to hold them (its size is the most
// it was asked for: what is past n is not used).
template <typename T>
T* Room(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

bool ByPath(uint32_t sort) { return sort == kPathAscending || sort == kPathDescending; }
bool BySize(uint32_t sort) { return sort == kSizeAscending || sort == kSizeDescending; }

// The key of the path and size orders: the folder's place in the path
// order, or the size.
uint64_t Key(const Index& index, uint32_t sort, uint32_t id) {
  return ByPath(sort) ? index.folder_pos[index.parent[id]] : index.Size(id);
}

// The path and size keys in 32 bits (sizes up to kCap), reversed for
// descending, and the range each falls in: ranges of equal width for the
// folders' places, eight a power of two for sizes (as sizes spread).
class ShortKeys {
 public:
  ShortKeys(const Index& index, uint32_t sort) : index_(index), by_path_(ByPath(sort)), descending_(sort % 2 == 0) {
    uint64_t folders = index.folder_order.size();
    while ((std::max<uint64_t>(folders, 1) - 1) >> place_shift_ >= kRanges) ++place_shift_;
  }

  // The keys of n ids. The lookups of one step are independent of each
  // other, so that the memory reads they wait for overlap.
  void Get(const uint32_t* ids, size_t n, uint64_t* keys) const {
    if (by_path_) {
      for (size_t k = 0; k < n; ++k) keys[k] = index_.parent[ids[k]];
      for (size_t k = 0; k < n; ++k) keys[k] = index_.folder_pos[keys[k]];
    } else {
      for (size_t k = 0; k < n; ++k) keys[k] = index_.size[ids[k]];  // kBigSize is kCap
    }
    if (descending_)
      for (size_t k = 0; k < n; ++k) keys[k] = kCap - keys[k];
  }

  size_t Range(uint64_t key) const {
    uint64_t v = descending_ ? kCap - key : key;
    size_t r;
    if (by_path_) {
      r = static_cast<size_t>(v >> place_shift_);
    } else if (v < 8) {
      r = static_cast<size_t>(v);
    } else {
      int top = 63 - __builtin_clzll(v);  // 3 .. 31
      r = static_cast<size_t>((top - 2) * 8 + ((v >> (top - 3)) & 7));
    }
    return descending_ ? kRanges - 1 - r : r;
  }

 private:
  const Index& index_;
  bool by_path_, descending_;
  int place_shift_ = 0;
};

// The hits in name order, a run of it per task: each task passes over a run
// of the presorted blocks and notes every id, keeping it when its bit is
// set (no branch on that: whether an id is a hit is as good as random).
// Keyed, each id comes with its key above it, and each run counts how many
// of its items fall in each key range.
template <typename Item>
struct Runs {
  std::vector<std::vector<Item>>& items;  // the buffers'
  std::vector<std::array<uint32_t, kRanges>> ranges;
  size_t total = 0;
};

template <typename Item>
Runs<Item> InNameOrder(const Index& index, const Hits& hits, const ShortKeys* keys,
                       std::vector<std::vector<Item>>& items) {
  const auto& blocks = index.by_name.blocks();
  size_t tasks = std::min<size_t>(PoolSize() * 2, blocks.size());
  Runs<Item> runs{items, {}, 0};
  runs.items.resize(tasks);
  if (keys) runs.ranges.resize(tasks);
  ParallelFor(tasks, [&](size_t t) {
    std::vector<Item> out;  // out of runs meanwhile: its neighbours there share a cache line
    out.swap(runs.items[t]);
    out.clear();
    out.reserve(size_t(hits.count) / tasks + kChunk);
    std::array<uint32_t, kRanges> ranges{};
    uint32_t kept[kChunk];
    for (size_t k = blocks.size() * t / tasks; k < blocks.size() * (t + 1) / tasks; ++k) {
      const std::vector<uint32_t>& block = *blocks[k];
      for (size_t i = 0; i < block.size(); i += kChunk) {
        size_t n = 0;
        for (size_t j = i, e = std::min(block.size(), i + kChunk); j < e; ++j) {
          kept[n] = block[j];
          n += hits.Has(block[j]);
        }
        if constexpr (sizeof(Item) == 4) {
          out.insert(out.end(), kept, kept + n);
        } else {
          uint64_t key[kChunk];
          keys->Get(kept, n, key);
          for (size_t j = 0; j < n; ++j) {
            ++ranges[keys->Range(key[j])];
            out.push_back(key[j] << 32 | kept[j]);
          }
        }
      }
    }
    runs.items[t].swap(out);
    if (keys) runs.ranges[t] = ranges;
  });
  for (auto& run : runs.items) runs.total += run.size();
  return runs;
}

// Items (key << 32 | id) sorted by key, stably: radix passes over the
// key less the smallest key, as few as its span allows (at most eleven bits
// a pass), between items and spare; the result ends in items.
void SortByKey(uint64_t* items, uint64_t* spare, size_t n) {
  if (n < 2) return;
  uint64_t low = items[0] >> 32, high = low;
  for (size_t k = 1; k < n; ++k) low = std::min(low, items[k] >> 32), high = std::max(high, items[k] >> 32);
  if (low == high) return;
  if (n <= kFewItems) {
    for (size_t k = 1; k < n; ++k) {
      uint64_t item = items[k];
      size_t j = k;
      for (; j > 0 && items[j - 1] >> 32 > item >> 32; --j) items[j] = items[j - 1];
      items[j] = item;
    }
    return;
  }
  int bits = 64 - __builtin_clzll(high - low);
  int passes = (bits + kDigitBits - 1) / kDigitBits, width = (bits + passes - 1) / passes;
  uint64_t mask = (uint64_t(1) << width) - 1;
  std::vector<uint32_t> start((size_t(1) << width) + 1);
  uint64_t *from = items, *to = spare;
  for (int shift = 0; shift < bits; shift += width) {
    auto digit = [&](uint64_t item) { return (((item >> 32) - low) >> shift) & mask; };
    std::fill(start.begin(), start.end(), 0);
    for (size_t k = 0; k < n; ++k) ++start[digit(from[k]) + 1];
    for (size_t d = 0; d + 1 < start.size(); ++d) start[d + 1] += start[d];
    for (size_t k = 0; k < n; ++k) to[start[digit(from[k])]++] = from[k];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + n, items);
}

// The keyed hits in key order, stable, so that equal keys keep the name
// order (reversed for descending): each run deals its items into the key
// ranges, then each range is sorted on its own.
void ByKey(const Index& index, uint32_t sort, const ShortKeys& keys, Runs<uint64_t>& runs, size_t keep,
           QueryBuffers& buffers, std::vector<uint32_t>& ids) {
  bool descending = sort % 2 == 0;
  size_t tasks = runs.items.size();
  auto run_at = [&](size_t k) { return descending ? tasks - 1 - k : k; };  // the runs in the order dealt
  std::vector<std::array<uint32_t, kRanges>> at(tasks);
  std::array<size_t, kRanges + 1> range_start{};
  size_t place = 0;
  for (size_t r = 0; r < kRanges; ++r) {
    range_start[r] = place;
    for (size_t k = 0; k < tasks; ++k) {
      at[run_at(k)][r] = static_cast<uint32_t>(place);
      place += runs.ranges[run_at(k)][r];
    }
  }
  range_start[kRanges] = place;
  uint64_t* items = Room(buffers.items, runs.total);
  uint64_t* spare = Room(buffers.spare, runs.total);
  ParallelFor(tasks, [&](size_t t) {
    const std::vector<uint64_t>& run = runs.items[t];
    std::array<uint32_t, kRanges>& next = at[t];
    if (descending)
      for (auto it = run.rbegin(); it != run.rend(); ++it) items[next[keys.Range(*it >> 32)]++] = *it;
    else
      for (uint64_t item : run) items[next[keys.Range(item >> 32)]++] = item;
  });
  // Ranges in groups of about equal size, each group sorted by one task;
  // only the ranges that start before the cut.
  std::vector<size_t> group_start = {0};
  size_t target = std::max<size_t>(1, runs.total / (PoolSize() * 2));
  for (size_t r = 1; r < kRanges; ++r)
    if (range_start[r] < keep && range_start[r] - range_start[group_start.back()] >= target) group_start.push_back(r);
  size_t last = kRanges;
  while (last > group_start.back() && range_start[last - 1] >= keep) --last;
  group_start.push_back(std::max(last, group_start.back()));
  ids.resize(std::min(keep, runs.total));
  bool big_sizes = BySize(sort) && !index.big_size.empty();
  ParallelFor(group_start.size() - 1, [&](size_t g) {
    for (size_t r = group_start[g]; r < group_start[g + 1]; ++r) {
      size_t a = range_start[r], b = range_start[r + 1];
      SortByKey(items + a, spare + a, b - a);
      if (big_sizes) {
        // 4 GiB and more share the key kCap (reversed: 0): put in order by the whole size.
        uint64_t capped = descending ? 0 : kCap;
        auto lo = std::partition_point(items + a, items + b, [&](uint64_t i) { return (i >> 32) < capped; });
        auto hi = std::partition_point(lo, items + b, [&](uint64_t i) { return (i >> 32) == capped; });
        std::stable_sort(lo, hi, [&](uint64_t x, uint64_t y) {
          uint64_t sx = index.Size(static_cast<uint32_t>(x)), sy = index.Size(static_cast<uint32_t>(y));
          return descending ? sx > sy : sx < sy;
        });
      }
      for (size_t k = a; k < std::min(b, ids.size()); ++k) ids[k] = static_cast<uint32_t>(items[k]);
    }
  });
}

// The runs one after another, all reversed for descending: the first keep.
void Join(const Runs<uint32_t>& runs, bool descending, size_t keep, std::vector<uint32_t>& ids) {
  ids.resize(std::min(keep, runs.total));
  size_t place = 0;  // of the run's first id, ascending
  for (const auto& run : runs.items) {
    if (descending) {
      // Its ids go to total - place - 1 down to total - place - size.
      size_t last = runs.total - place;  // one past its highest place
      if (last - run.size() < ids.size()) {
        size_t n = std::min(last, ids.size()) - (last - run.size());
        std::reverse_copy(run.end() - n, run.end(), ids.begin() + (last - run.size()));
      }
    } else if (place < ids.size()) {
      std::copy_n(run.begin(), std::min(run.size(), ids.size() - place), ids.begin() + place);
    }
    place += run.size();
  }
}

void SortFew(const Index& index, uint32_t sort, size_t keep, std::vector<uint32_t>& ids) {
  bool by_name = !ByPath(sort) && !BySize(sort);
  bool descending = sort % 2 == 0;
  auto less = [&](uint32_t a, uint32_t b) {
    if (!by_name) {
      uint64_t ka = Key(index, sort, a), kb = Key(index, sort, b);
      if (ka != kb) return (ka < kb) != descending;
    }
    return descending ? NameLess(index, b, a) : NameLess(index, a, b);
  };
  if (keep < ids.size())
    std::partial_sort(ids.begin(), ids.begin() + keep, ids.end(), less);
  else
    std::sort(ids.begin(), ids.end(), less);
}

}  // namespace

void SortResults(const Index& index, uint32_t sort, uint32_t max, QueryBuffers& buffers, std::vector<uint32_t>& ids) {
  if (sort < kNameAscending || sort > kSizeDescending) sort = kNameAscending;
  const Hits& hits = buffers.hits;
  size_t keep = std::min<size_t>(max, hits.count);
  // A pass over the name order (on the pool) costs about what sorting a
  // two-thousandth of the entries by comparing their names does.
  if (hits.count <= std::max<size_t>(256, index.Count() / 2048)) {
    hits.Ids(ids);
    SortFew(index, sort, keep, ids);
  } else if (ByPath(sort) || BySize(sort)) {
    ShortKeys keys(index, sort);
    Runs<uint64_t> runs = InNameOrder<uint64_t>(index, hits, &keys, buffers.key_runs);
    ByKey(index, sort, keys, runs, keep, buffers, ids);
  } else {
    Runs<uint32_t> runs = InNameOrder<uint32_t>(index, hits, nullptr, buffers.name_runs);
    Join(runs, sort % 2 == 0, keep, ids);
  }
  ids.resize(keep);
}

}  // namespace engine
