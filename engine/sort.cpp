#include "engine/sort.h"

#include <algorithm>

#include "engine/pool.h"

namespace engine {
namespace {

constexpr int kDigitBits = 11;
constexpr size_t kBuckets = size_t(1) << kDigitBits;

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

// Path order from name order: the hits counted out by their folder's place
// in one pass, stable, so each folder's hits stay in name order.
void ByFolder(const Index& index, bool descending, std::vector<uint32_t>& ids) {
  uint32_t folders = static_cast<uint32_t>(index.folder_order.size());
  size_t n = ids.size(), parts = Parts(n);
  std::vector<uint32_t> start(folders + 1, 0), place(n), out(n);
  ParallelFor(parts, [&](size_t p) {  // the lookups are what takes time
    for (size_t k = n * p / parts; k < n * (p + 1) / parts; ++k) {
      uint32_t pos = index.folder_pos[index.parent[ids[k]]];
      place[k] = descending ? folders - 1 - pos : pos;
    }
  });
  for (uint32_t at : place) ++start[at + 1];
  for (uint32_t f = 0; f < folders; ++f) start[f + 1] += start[f];
  for (size_t k = 0; k < ids.size(); ++k) out[start[place[k]]++] = ids[k];
  ids.swap(out);
}

// Size order from name order: a stable radix sort, eleven bits a pass, of
// the sizes (up to 4 GiB) packed with the ids, skipping digits that are the
// same in every size; the few larger sizes, which end up together, are put
// in order after.
void BySize(const Index& index, bool descending, std::vector<uint32_t>& ids) {
  constexpr uint64_t kCap = 0xFFFFFFFFu;
  size_t n = ids.size(), parts = Parts(n);
  std::vector<uint64_t> items(n), out(n), differ(parts, 0);
  std::vector<char> capped(parts, 0);
  uint64_t first = std::min<uint64_t>(index.Size(ids[0]), kCap);
  first = descending ? kCap - first : first;
  ParallelFor(parts, [&](size_t p) {  // the lookups are what takes time
    uint64_t d = 0;
    bool big = false;
    for (size_t k = n * p / parts; k < n * (p + 1) / parts; ++k) {
      uint64_t size = index.Size(ids[k]);
      big |= size >= kCap;
      uint64_t key = std::min(size, kCap);
      key = descending ? kCap - key : key;
      items[k] = key << 32 | ids[k];
      d |= key ^ first;
    }
    differ[p] = d;
    capped[p] = big;
  });
  uint64_t any = 0;
  for (uint64_t d : differ) any |= d;
  std::vector<uint32_t> start(kBuckets + 1);
  for (int shift = 32; shift < 64; shift += kDigitBits) {
    if (((any >> (shift - 32)) & (kBuckets - 1)) == 0) continue;
    std::fill(start.begin(), start.end(), 0);
    for (uint64_t item : items) ++start[((item >> shift) & (kBuckets - 1)) + 1];
    for (size_t d = 0; d < kBuckets; ++d) start[d + 1] += start[d];
    for (uint64_t item : items) out[start[(item >> shift) & (kBuckets - 1)]++] = item;
    items.swap(out);
  }
  for (size_t k = 0; k < n; ++k) ids[k] = static_cast<uint32_t>(items[k]);
  if (std::find(capped.begin(), capped.end(), 1) == capped.end()) return;
  // Ascending, the capped ones are last; descending, first.
  auto big = [&](uint32_t id) { return index.Size(id) >= kCap; };
  auto from = descending ? ids.begin() : std::find_if(ids.begin(), ids.end(), big);
  auto to = descending ? std::find_if_not(ids.begin(), ids.end(), big) : ids.end();
  std::stable_sort(from, to, [&](uint32_t a, uint32_t b) {
    return descending ? index.Size(a) > index.Size(b) : index.Size(a) < index.Size(b);
  });
}

// The key of the path and size orders: ascending, or reversed.
uint64_t Key(const Index& index, uint32_t sort, uint32_t id) {
  uint64_t key = (sort == kPathAscending || sort == kPathDescending) ? index.folder_pos[index.parent[id]]
                                                                       : index.Size(id);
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
  // A pass over the name order costs about what sorting a five-hundredth
  // of the entries by comparing them does.
  if (ids.size() <= std::max<size_t>(256, index.Count() / 512)) {
    SortFew(index, sort, keep, ids);
  } else {
    bool descending = sort % 2 == 0;
    ids = TakeInNameOrder(index, ids, descending);
    if (sort == kPathAscending || sort == kPathDescending) ByFolder(index, descending, ids);
    if (sort == kSizeAscending || sort == kSizeDescending) BySize(index, descending, ids);
  }
  ids.resize(keep);
}

}  // namespace engine
