/*
 * Builds from scratch the orders that Index::Order stores. SortedByName keys every live entry,
 * sorts slices on the pool, then merges neighbouring slices pairwise until one run is left.
 * FolderPreorder groups each folder's subfolders in name order with a counting pass and walks the
 * tree depth first from the given tops. PlaceFolders inverts that walk into positions. Order runs
 * these in sequence, then fills by_name and calls MakeGrams.
 */
#include "engine/order.h"

#include <algorithm>
#include <cstring>

#include "engine/pool.h"

namespace engine {
namespace {

// The first eight folded bytes, big-endian: most comparisons end there.
uint64_t Prefix(std::string_view s) {
  // Names shorter than eight bytes are padded with zero bytes, so integer order agrees with the
  // byte order of the first eight bytes.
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

}  // namespace

std::vector<uint32_t> SortedByName(const Index& index, size_t threads) {
  std::vector<uint32_t> live;
  live.reserve(index.Count());
  for (uint32_t id = 0; id < index.Count(); ++id)
    if (index.Live(id)) live.push_back(id);
  std::vector<Keyed> items(live.size());
  // One slice per thread is allowed (or twice the pool size), but never more than one per 4096
  // names and never fewer than one. With 10000 live names and a pool of 8, that is min(16, 2) = 2
  // slices.
  size_t parts = std::min<size_t>(threads ? threads : PoolSize() * 2, std::max<size_t>(1, live.size() / 4096));
  auto less = [&](const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    int c = std::memcmp(a.folded, b.folded, std::min(a.length, b.length));
    if (c != 0) return c < 0;
    // When the folded bytes agree, the shorter name comes first. Equal folded names fall back to
    // NameLess, so ties still get a fixed order.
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
    // With 3 slices and width 1, pair 0 merges slices 0 and 1, while pair 1 has m = e and just
    // copies slice 2. At width 2, one pair merges [0, 2) with [2, 3).
    size_t pairs = (parts + 2 * width - 1) / (2 * width);
    ParallelFor(pairs, [&](size_t k) {
      size_t a = bounds[2 * width * k], m = bounds[std::min(parts, 2 * width * k + width)],
             e = bounds[std::min(parts, 2 * width * (k + 1))];
      std::merge(items.begin() + a, items.begin() + m, items.begin() + m, items.begin() + e, buffer.begin() + a, less);
    });
    // Every range is rewritten each round, so swapping leaves the merged result in items.
    items.swap(buffer);
  }
  for (size_t k = 0; k < live.size(); ++k) live[k] = items[k].id;
  return live;
}

std::vector<uint32_t> FolderPreorder(const Index& index, const std::vector<uint32_t>& by_name,
                                     const std::vector<uint32_t>& tops) {
  // Each folder's subfolders in name order, as one array cut by start.
  size_t folders = index.Folders();
  // Counts go in start[parent + 2] and are prefix-summed. The fill then advances start[parent + 1]
  // until it reaches the next folder's first slot, leaving folder f's subfolders in [start[f],
  // start[f + 1]). With folder 0 having two subfolders and folder 1 none, start goes from [0, 0,
  // 2, 2] to [0, 2, 2, 2].
  std::vector<uint32_t> start(folders + 2, 0);
  for (uint32_t id : by_name)
    if ((index.flags[id] & kFolder) && index.parent[id] != kNone) ++start[index.parent[id] + 2];
  for (size_t f = 0; f < folders; ++f) start[f + 2] += start[f + 1];
  std::vector<uint32_t> child_folder(start[folders + 1]);
  for (uint32_t id : by_name)
    if ((index.flags[id] & kFolder) && index.parent[id] != kNone)
      child_folder[start[index.parent[id] + 1]++] = index.FolderOf(id);

  std::vector<uint32_t> order;
  // Tops are pushed reversed and subfolders are pushed last-to-first, so the first top and each
  // smallest name are popped first, which gives a preorder in name order.
  std::vector<uint32_t> stack(tops.rbegin(), tops.rend());
  while (!stack.empty()) {
    uint32_t f = stack.back();
    stack.pop_back();
    order.push_back(f);
    for (uint32_t k = start[f + 1]; k-- > start[f];) stack.push_back(child_folder[k]);
  }
  return order;
}

void PlaceFolders(const std::vector<uint32_t>& order, size_t folders, std::vector<uint32_t>& pos) {
  // Folders not reached from any top keep kNone.
  pos.assign(folders, kNone);
  for (uint32_t k = 0; k < order.size(); ++k) pos[order[k]] = k;
}

void Index::Order() {
  std::vector<uint32_t> names = SortedByName(*this);
  std::vector<uint32_t> roots;
  for (uint32_t f = 0; f < Folders(); ++f)
    if ((flags[folder_entry[f]] & kRoot) && LiveFolder(f)) roots.push_back(f);
  // Roots are ordered by their shown name, not their folded one.
  std::sort(roots.begin(), roots.end(),
            [&](uint32_t a, uint32_t b) { return Name(folder_entry[a]) < Name(folder_entry[b]); });
  folder_order = FolderPreorder(*this, names, roots);
  PlaceFolders(folder_order, Folders(), folder_pos);
  by_name.Assign(names);
  MakeGrams();
}

}  // namespace engine
