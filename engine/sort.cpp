#include "engine/sort.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/pool.h"

namespace engine {
namespace {

constexpr int kDigitBits = 11;
constexpr size_t kBuckets = size_t(1) << kDigitBits;

struct Item {
  uint64_t key;
  uint32_t id;
};

// Splits n items into parts for the pool.
size_t Parts(size_t n) { return std::min<size_t>(PoolSize(), std::max<size_t>(1, n / 16384)); }

// The hits in name order (reversed for descending), from the presorted order.
std::vector<uint32_t> TakeInNameOrder(const Index& index, const std::vector<uint32_t>& ids, bool descending) {
  // A bitmap of the hits; ids come in id order, so parts that start on a
  // new word never share one.
  std::vector<uint64_t> hit((index.Count() + 63) / 64, 0);
  size_t parts = Parts(ids.size());
  std::vector<size_t> from(parts + 1, ids.size());
  from[0] = 0;
  for (size_t p = 1; p < parts; ++p) {
    size_t k = std::max(from[p - 1], ids.size() * p / parts);
    while (k > 0 && k < ids.size() && ids[k] / 64 == ids[k - 1] / 64) ++k;
    from[p] = k;
  }
  ParallelFor(parts, [&](size_t p) {
    for (size_t k = from[p]; k < from[p + 1]; ++k) hit[ids[k] / 64] |= uint64_t(1) << (ids[k] % 64);
  });
  const auto& blocks = index.by_name.blocks();
  size_t walks = std::min<size_t>(PoolSize() * 2, blocks.size());
  std::vector<std::vector<uint32_t>> found(walks);
  ParallelFor(walks, [&](size_t p) {
    size_t a = blocks.size() * p / walks, b = blocks.size() * (p + 1) / walks;
    std::vector<uint32_t>& out = found[p];
    for (size_t k = a; k < b; ++k)
      for (uint32_t id : *blocks[k])
        if (hit[id / 64] >> (id % 64) & 1) out.push_back(id);
  });
  std::vector<uint32_t> out;
  out.reserve(ids.size());
  for (auto& f : found) out.insert(out.end(), f.begin(), f.end());
  if (descending) std::reverse(out.begin(), out.end());
  return out;
}

// Stable LSD radix sort on the keys, in parallel; digits that are the same
// in every key are skipped.
Item* StableRadix(Item* items, Item* buffer, size_t n, uint64_t differ) {
  size_t parts = Parts(n);
  std::vector<std::array<uint32_t, kBuckets>> counts(parts);
  auto range = [&](size_t p) { return std::make_pair(n * p / parts, n * (p + 1) / parts); };
  for (int shift = 0; shift < 64; shift += kDigitBits) {
    if (((differ >> shift) & (kBuckets - 1)) == 0) continue;
    auto digit = [&](const Item& item) { return (item.key >> shift) & (kBuckets - 1); };
    ParallelFor(parts, [&](size_t p) {
      counts[p].fill(0);
      auto [a, b] = range(p);
      for (size_t k = a; k < b; ++k) ++counts[p][digit(items[k])];
    });
    uint32_t sum = 0;
    for (size_t d = 0; d < kBuckets; ++d)
      for (size_t p = 0; p < parts; ++p) {
        uint32_t c = counts[p][d];
        counts[p][d] = sum;
        sum += c;
      }
    ParallelFor(parts, [&](size_t p) {
      auto [a, b] = range(p);
      for (size_t k = a; k < b; ++k) buffer[counts[p][digit(items[k])]++] = items[k];
    });
    std::swap(items, buffer);
  }
  return items;  // where the last pass left them
}

// A key for each sort id other than name: ascending, or reversed.
uint64_t Key(const Index& index, uint32_t sort, uint32_t id) {
  uint64_t key = (sort == kPathAscending || sort == kPathDescending) ? index.folder_pos[index.parent[id]]
                                                                       : index.Size(id);
  return sort % 2 == 0 ? ~key : key;
}

// Puts ids in name order into the sort's key order, keeping the first keep.
void SortByKey(const Index& index, uint32_t sort, size_t keep, std::vector<uint32_t>& ids) {
  size_t n = ids.size(), parts = Parts(n);
  // Left uninitialised: every item is written before it is read.
  std::unique_ptr<Item[]> items(new Item[n]), buffer(new Item[n]);
  uint64_t first = Key(index, sort, ids[0]);
  std::vector<uint64_t> differ(parts, 0);
  ParallelFor(parts, [&](size_t p) {
    for (size_t k = n * p / parts; k < n * (p + 1) / parts; ++k) {
      items[k] = {Key(index, sort, ids[k]), ids[k]};
      differ[p] |= items[k].key ^ first;
    }
  });
  uint64_t any = 0;
  for (uint64_t d : differ) any |= d;
  Item* sorted = StableRadix(items.get(), buffer.get(), n, any);
  ParallelFor(parts, [&](size_t p) {
    for (size_t k = keep * p / parts; k < keep * (p + 1) / parts; ++k) ids[k] = sorted[k].id;
  });
}

void SortFew(const Index& index, uint32_t sort, size_t keep, std::vector<uint32_t>& ids) {
  bool by_name = sort == kNameAscending || sort == kNameDescending;
  auto less = [&](uint32_t a, uint32_t b) {
    if (!by_name) {
      uint64_t ka = Key(index, sort, a), kb = Key(index, sort, b);
      if (ka != kb) return ka < kb;
    }
    return sort % 2 == 0 ? NameLess(index, b, a) : NameLess(index, a, b);
  };
  if (keep < ids.size())
    std::partial_sort(ids.begin(), ids.begin() + keep, ids.end(), less);
  else
    std::sort(ids.begin(), ids.end(), less);
}

}  // namespace

void SortResults(const Index& index, uint32_t sort, uint32_t max, std::vector<uint32_t>& ids) {
  if (sort < kNameAscending || sort > kSizeDescending) sort = kNameAscending;
  size_t keep = std::min<size_t>(max, ids.size());
  // A pass over the name order costs about what comparing a sixty-fourth
  // of the entries does.
  if (ids.size() <= std::max<size_t>(256, index.Count() / 64)) {
    SortFew(index, sort, keep, ids);
  } else {
    ids = TakeInNameOrder(index, ids, sort % 2 == 0);
    if (sort != kNameAscending && sort != kNameDescending) SortByKey(index, sort, keep, ids);
  }
  ids.resize(keep);
}

}  // namespace engine
