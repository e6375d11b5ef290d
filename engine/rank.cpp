// Name and path order, kept as ranks so that sorting a result is sorting numbers.
#include <algorithm>
#include <cstring>

#include "engine/index.h"
#include "engine/pool.h"

namespace engine {
namespace {

// The first eight folded bytes, big-endian: most comparisons end there.
uint64_t Prefix(std::string_view s) {
  unsigned char b[8] = {};
  std::memcpy(b, s.data(), std::min<size_t>(8, s.size()));
  uint64_t key = 0;
  for (unsigned char c : b) key = (key << 8) | c;
  return key;
}

struct Keyed {
  uint64_t prefix;
  const char* folded;
  uint32_t length;
  uint32_t id;
};

std::vector<uint32_t> SortAll(const Index& index) {
  std::vector<uint32_t> live;
  live.reserve(index.Count());
  for (uint32_t id = 0; id < index.Count(); ++id)
    if (index.Live(id)) live.push_back(id);
  std::vector<Keyed> items(live.size());
  size_t parts = std::min<size_t>(PoolSize() * 2, std::max<size_t>(1, live.size() / 4096));
  auto less = [&](const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    int c = std::memcmp(a.folded, b.folded, std::min(a.length, b.length));
    if (c != 0) return c < 0;
    if (a.length != b.length) return a.length < b.length;
    return NameLess(index, a.id, b.id);
  };
  std::vector<size_t> bounds(parts + 1);
  for (size_t p = 0; p <= parts; ++p) bounds[p] = live.size() * p / parts;
  ParallelFor(parts, [&](size_t p) {
    for (size_t k = bounds[p]; k < bounds[p + 1]; ++k) {
      std::string_view f = index.Folded(live[k]);
      items[k] = {Prefix(f), f.data(), static_cast<uint32_t>(f.size()), live[k]};
    }
    std::sort(items.begin() + bounds[p], items.begin() + bounds[p + 1], less);
  });
  std::vector<Keyed> buffer(items.size());
  for (size_t width = 1; width < parts; width *= 2) {
    size_t pairs = (parts + 2 * width - 1) / (2 * width);
    ParallelFor(pairs, [&](size_t k) {
      size_t a = bounds[2 * width * k], m = bounds[std::min(parts, 2 * width * k + width)],
             e = bounds[std::min(parts, 2 * width * (k + 1))];
      std::merge(items.begin() + a, items.begin() + m, items.begin() + m, items.begin() + e, buffer.begin() + a, less);
    });
    items.swap(buffer);
  }
  for (size_t k = 0; k < live.size(); ++k) live[k] = items[k].id;
  return live;
}

void RankFolders(Index& index, const std::vector<uint32_t>& by_name) {
  size_t folders = index.folder_entry.size();
  std::vector<uint32_t> start(folders + 1, 0);
  std::vector<uint32_t> child_folder;
  for (uint32_t id : by_name)
    if (index.flags[id] & kFolder) ++start[index.parent[id] + 1];
  for (size_t f = 0; f < folders; ++f) start[f + 1] += start[f];
  child_folder.resize(start[folders]);
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (uint32_t id : by_name)
    if (index.flags[id] & kFolder) child_folder[fill[index.parent[id]]++] = index.FolderOf(id);

  std::vector<uint32_t> roots;
  for (uint32_t f = 0; f < folders; ++f) {
    index.folder_rank[f] = kNone;
    uint32_t e = index.folder_entry[f];
    if ((index.flags[e] & kRoot) && !(index.flags[e] & kDead)) roots.push_back(f);
  }
  std::sort(roots.begin(), roots.end(), [&](uint32_t a, uint32_t b) {
    return index.Name(index.folder_entry[a]) < index.Name(index.folder_entry[b]);
  });
  uint32_t next = 0;
  std::vector<uint32_t> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    uint32_t f = stack.back();
    stack.pop_back();
    index.folder_rank[f] = next++;
    for (uint32_t k = start[f + 1]; k-- > start[f];) stack.push_back(child_folder[k]);
  }
}

}  // namespace

void Index::Rank() {
  std::vector<uint32_t> by_name;
  if (ranked == 0) {
    by_name = SortAll(*this);
  } else {
    // The last order, read back from the ranks, without what died since.
    std::vector<uint32_t> kept(ranked, kNone);
    for (uint32_t id = 0; id < ranked; ++id)
      if (name_rank[id] != kNone) kept[name_rank[id]] = id;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](uint32_t id) { return id == kNone || !Live(id); }),
               kept.end());
    std::vector<uint32_t> added;
    for (uint32_t id = ranked; id < Count(); ++id)
      if (Live(id)) added.push_back(id);
    std::sort(added.begin(), added.end(), [&](uint32_t a, uint32_t b) { return NameLess(*this, a, b); });
    by_name.reserve(kept.size() + added.size());
    std::merge(kept.begin(), kept.end(), added.begin(), added.end(), std::back_inserter(by_name),
               [&](uint32_t a, uint32_t b) { return NameLess(*this, a, b); });
  }
  ranked = Count();
  for (uint32_t id = 0; id < Count(); ++id)
    if (!Live(id)) name_rank[id] = kNone;
  for (uint32_t k = 0; k < by_name.size(); ++k) name_rank[by_name[k]] = k;
  RankFolders(*this, by_name);
}

}  // namespace engine
