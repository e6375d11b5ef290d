#include "engine/sort.h"

#include <algorithm>
#include <array>

#include "engine/pool.h"

namespace engine {
namespace {

constexpr int kDigitBits = 11;
constexpr size_t kBuckets = size_t(1) << kDigitBits;

struct Item {
  uint64_t key;
  uint32_t id;
};

// The hits in name order (reversed for descending), from the presorted order.
std::vector<uint32_t> TakeInNameOrder(const Index& index, const std::vector<uint32_t>& ids, bool descending) {
  std::vector<uint64_t> hit((index.Count() + 63) / 64, 0);
  for (uint32_t id : ids) hit[id / 64] |= uint64_t(1) << (id % 64);
  const auto& blocks = index.by_name.blocks();
  size_t parts = std::min<size_t>(PoolSize() * 2, blocks.size());
  std::vector<std::vector<uint32_t>> found(parts);
  ParallelFor(parts, [&](size_t p) {
    size_t a = blocks.size() * p / parts, b = blocks.size() * (p + 1) / parts;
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
void StableRadix(std::vector<Item>& items) {
  if (items.empty()) return;
  uint64_t differ = 0;
  for (const Item& item : items) differ |= item.key ^ items[0].key;
  size_t parts = std::min<size_t>(PoolSize(), std::max<size_t>(1, items.size() / 16384));
  std::vector<Item> buffer(items.size());
  std::vector<std::array<uint32_t, kBuckets>> counts(parts);
  for (int shift = 0; shift < 64; shift += kDigitBits) {
    if (((differ >> shift) & (kBuckets - 1)) == 0) continue;
    auto digit = [&](const Item& item) { return (item.key >> shift) & (kBuckets - 1); };
    auto range = [&](size_t p) { return std::make_pair(items.size() * p / parts, items.size() * (p + 1) / parts); };
    ParallelFor(parts, [&](size_t p) {
      counts[p].fill(0);
      auto [a, b] = range(p);
      for (size_t k = a; k < b; ++k) ++counts[p][digit(items[k])];
    });
    uint32_t sum = 0;
    for (size_t d = 0; d < kBuckets; ++d)
      for (size_t p = 0; p < parts; ++p) {
        uint32_t n = counts[p][d];
        counts[p][d] = sum;
        sum += n;
      }
    ParallelFor(parts, [&](size_t p) {
      auto [a, b] = range(p);
      for (size_t k = a; k < b; ++k) buffer[counts[p][digit(items[k])]++] = items[k];
    });
    items.swap(buffer);
  }
}

// A key for each sort id other than name: ascending, or reversed.
uint64_t Key(const Index& index, uint32_t sort, uint32_t id) {
  uint64_t key = (sort == kPathAscending || sort == kPathDescending) ? index.folder_pos[index.parent[id]]
                                                                       : index.size[id];
  return sort % 2 == 0 ? ~key : key;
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
    if (sort != kNameAscending && sort != kNameDescending) {
      std::vector<Item> items(ids.size());
      for (size_t k = 0; k < ids.size(); ++k) items[k] = {Key(index, sort, ids[k]), ids[k]};
      StableRadix(items);
      for (size_t k = 0; k < keep; ++k) ids[k] = items[k].id;
    }
  }
  ids.resize(keep);
}

}  // namespace engine
