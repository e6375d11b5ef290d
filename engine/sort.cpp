#include "engine/sort.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Primary key, then name rank (unique, so the order is total).
struct Item {
  uint64_t key;
  uint32_t rank;
  uint32_t id;
};

uint8_t Digit(const Item& item, int d) {
  return d < 4 ? static_cast<uint8_t>(item.rank >> (8 * d)) : static_cast<uint8_t>(item.key >> (8 * (d - 4)));
}

// Least significant digit first, skipping digits that are the same in every item.
void RadixSort(std::vector<Item>& items) {
  std::vector<std::array<uint32_t, 256>> counts(12);
  for (auto& c : counts) c.fill(0);
  for (const Item& item : items)
    for (int d = 0; d < 12; ++d) ++counts[d][Digit(item, d)];
  std::vector<Item> buffer(items.size());
  for (int d = 0; d < 12; ++d) {
    auto& c = counts[d];
    if (std::find(c.begin(), c.end(), items.size()) != c.end()) continue;
    uint32_t sum = 0;
    for (auto& v : c) {
      uint32_t n = v;
      v = sum;
      sum += n;
    }
    for (const Item& item : items) buffer[c[Digit(item, d)]++] = item;
    items.swap(buffer);
  }
}

}  // namespace

void SortResults(const Index& index, uint32_t sort, uint32_t max, std::vector<uint32_t>& ids) {
  if (sort < kNameAscending || sort > kSizeDescending) sort = kNameAscending;
  std::vector<Item> items(ids.size());
  for (size_t k = 0; k < ids.size(); ++k) {
    uint32_t id = ids[k];
    uint64_t key = 0;
    if (sort == kPathAscending || sort == kPathDescending) {
      key = index.folder_rank[index.parent[id]];
    } else if (sort == kSizeAscending || sort == kSizeDescending) {
      key = index.size[id];
    }
    items[k] = {key, index.name_rank[id], id};
  }
  if (items.size() < 512) {
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.key != b.key ? a.key < b.key : a.rank < b.rank; });
  } else {
    RadixSort(items);
  }
  bool descending = sort % 2 == 0;
  size_t n = std::min<size_t>(max, items.size());
  for (size_t k = 0; k < n; ++k) ids[k] = items[descending ? items.size() - 1 - k : k].id;
  ids.resize(n);
}

}  // namespace engine
