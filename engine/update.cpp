#include "engine/update.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_set>

#include "engine/fold.h"
#include "engine/order.h"
#include "engine/walk.h"

namespace engine {
namespace {

// A folder's place in the path order is given by the names of the folders
// from its root down to it.
struct Link {
  const Index* index;
  uint32_t entry;   // in that index
  uint64_t global;  // the entry's id once appended
};

void Chain(const Index& index, uint32_t folder, std::vector<Link>& out) {
  out.clear();
  for (uint32_t f = folder; f != kNone; f = index.parent[index.folder_entry[f]])
    out.push_back({&index, index.folder_entry[f], index.folder_entry[f]});
  std::reverse(out.begin(), out.end());
}

bool PathLess(const std::vector<Link>& a, const std::vector<Link>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i].global == b[i].global) continue;
    int c = i == 0 ? a[i].index->Name(a[i].entry).compare(b[i].index->Name(b[i].entry))
                   : CompareNames(*a[i].index, a[i].entry, *b[i].index, b[i].entry);
    return c != 0 ? c < 0 : a[i].global < b[i].global;
  }
  return a.size() < b.size();  // a folder comes before what it holds
}

// Every entry under the removed ones (and they), each once.
std::vector<uint32_t> WithSubtrees(const Index& index, const std::vector<uint32_t>& removed) {
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> out, stack, kids;
  for (uint32_t id : removed) {
    stack.push_back(id);
    while (!stack.empty()) {
      uint32_t e = stack.back();
      stack.pop_back();
      if (!seen.insert(e).second) continue;
      out.push_back(e);
      if (!(index.flags[e] & kFolder)) continue;
      kids.clear();
      index.Children(index.FolderOf(e), kids);
      stack.insert(stack.end(), kids.begin(), kids.end());
    }
  }
  return out;
}

// The path order with the removed folders out and the staged trees in:
// each staged top goes where its path falls among the kept folders, with
// its tree after it.
std::vector<uint32_t> NewFolderOrder(const Index& index, const std::unordered_set<uint32_t>& dead_folders,
                                     const Index& staged, const std::vector<uint32_t>& staged_names,
                                     const std::vector<uint32_t>& outer) {
  std::vector<uint32_t> kept;
  kept.reserve(index.folder_order.size());
  for (uint32_t f : index.folder_order)
    if (!dead_folders.count(f)) kept.push_back(f);
  uint32_t base_id = index.Count(), base_folder = index.Folders();
  struct Top {
    uint32_t folder;  // staged
    std::vector<Link> chain;
  };
  std::vector<Top> tops;
  for (uint32_t f = 0; f < staged.Folders(); ++f) {
    uint32_t e = staged.folder_entry[f];
    if (staged.parent[e] != kNone) continue;
    Top top{f, {}};
    Chain(index, outer[e], top.chain);
    top.chain.push_back({&staged, e, uint64_t(base_id) + e});
    tops.push_back(std::move(top));
  }
  std::sort(tops.begin(), tops.end(), [](const Top& a, const Top& b) { return PathLess(a.chain, b.chain); });
  std::vector<uint32_t> top_folders;
  for (const Top& t : tops) top_folders.push_back(t.folder);
  std::vector<uint32_t> trees = FolderPreorder(staged, staged_names, top_folders);

  std::vector<uint32_t> order;
  order.reserve(kept.size() + trees.size());
  std::vector<Link> probe;
  size_t k = 0, tree = 0;
  for (const Top& t : tops) {
    auto at = std::partition_point(kept.begin() + k, kept.end(), [&](uint32_t f) {
      Chain(index, f, probe);
      return PathLess(probe, t.chain);
    });
    order.insert(order.end(), kept.begin() + k, at);
    k = at - kept.begin();
    do order.push_back(trees[tree++] + base_folder);
    while (tree < trees.size() && staged.parent[staged.folder_entry[trees[tree]]] != kNone);
  }
  order.insert(order.end(), kept.begin() + k, kept.end());
  return order;
}

void AddTop(const Index& index, const Diff& diff, uint32_t f, const DirEntry& e, NewFolders& out) {
  std::string path = index.FolderPath(f);
  if (path.back() != '/') path += '/';
  auto dev = diff.devices.find(index.RootOf(f));
  out.tops.push_back({path + e.name, e.name, false, dev != diff.devices.end() ? dev->second : 0, e.ino});
  out.parents.push_back(f);
}

}  // namespace

NewFolders TakeNewFolders(const Index& index, Diff& diff) {
  NewFolders out;
  std::erase_if(diff.added, [&](const std::pair<uint32_t, DirEntry>& add) {
    if (add.second.folder) AddTop(index, diff, add.first, add.second, out);
    return add.second.folder;
  });
  return out;
}

void WalkNew(const NewFolders& folders, bool sizes, Staged& staged) {
  if (folders.Empty()) return;
  std::vector<uint32_t> ids = WalkInto(staged.entries, folders.tops, sizes, kLiveWalkThreads);
  staged.outer.resize(staged.entries.Count(), kNone);
  for (size_t t = 0; t < ids.size(); ++t)
    if (ids[t] != kNone) staged.outer[ids[t]] = folders.parents[t];
}

Applied Apply(Index& index, std::shared_mutex& lock, const Diff& diff, bool sizes, Staged staged) {
  Applied out;
  out.first_new_folder = index.Folders();

  std::vector<uint32_t> dead = WithSubtrees(index, diff.removed);
  std::unordered_set<uint32_t> dead_set(dead.begin(), dead.end()), dead_folders;
  for (uint32_t id : dead)
    if (index.flags[id] & kFolder) {
      dead_folders.insert(index.FolderOf(id));
      out.removed_folders.push_back(index.FolderOf(id));
    }
  auto gone = [&](uint32_t folder) { return dead_folders.count(folder) != 0; };

  // New files are staged as they are, new folders by walking them.
  NewFolders folders;
  Index& entries = staged.entries;
  std::vector<uint32_t>& outer = staged.outer;
  std::string folded;
  for (const auto& [f, e] : diff.added) {
    if (gone(f)) continue;
    if (e.folder) {
      AddTop(index, diff, f, e, folders);
      continue;
    }
    folded.clear();
    FoldName(e.name, folded);
    uint32_t id = entries.Add(e.name, folded, kNone, e.size, 0);
    if (e.links > 1) entries.linked.Note(id, e.ino, e.links);
    outer.push_back(f);
  }
  WalkNew(folders, sizes, staged);

  // Both orders, made without the lock; the unchanged name blocks are shared.
  uint32_t base = index.Count();
  std::vector<uint32_t> staged_names = SortedByName(entries, kLiveWalkThreads);
  std::vector<uint32_t> added(staged_names.size());
  for (size_t k = 0; k < added.size(); ++k) added[k] = base + staged_names[k];
  auto entry = [&](uint32_t id) { return id < base ? std::make_pair(&index, id) : std::make_pair(&entries, id - base); };
  NameOrder by_name = index.by_name.With(added, dead, [&](uint32_t a, uint32_t b) {
    auto [ia, la] = entry(a);
    auto [ib, lb] = entry(b);
    int c = CompareNames(*ia, la, *ib, lb);
    return c != 0 ? c < 0 : a < b;
  });
  bool folders_changed = entries.Folders() > 0 || !dead_folders.empty();
  std::vector<uint32_t> folder_order, folder_pos;
  if (folders_changed) {
    folder_order = NewFolderOrder(index, dead_folders, entries, staged_names, outer);
    PlaceFolders(folder_order, index.Folders() + entries.Folders(), folder_pos);
  }
  // The triples of the blocks that change: the last one so far (when not
  // full) and those the new entries fill.
  uint32_t first_block = base / kGramBlock, total = base + entries.Count();
  std::vector<uint64_t> grams;
  bool gram = index.HasGrams();
  if (gram) {
    grams.resize((size_t(total) + kGramBlock - 1) / kGramBlock * kGramWords - size_t(first_block) * kGramWords);
    for (uint32_t id = first_block * kGramBlock; id < total; ++id)
      AddGrams(id < base ? index.Folded(id) : entries.Folded(id - base), &grams[(id / kGramBlock - first_block) * kGramWords]);
  }
  Growth growth = index.Grow(entries.Count(), entries.folded.size(), entries.Folders());
  index.Prefault(growth, entries.Count(), entries.folded.size(), entries.Folders());

  {
    std::unique_lock<std::shared_mutex> write(lock);
    auto held = std::chrono::steady_clock::now();
    index.Use(growth);
    index.Append(entries, outer);
    if (gram) {
      index.grams.resize(size_t(first_block) * kGramWords);
      index.grams.insert(index.grams.end(), grams.begin(), grams.end());
    }
    for (uint32_t id : diff.removed)
      if (!gone(index.parent[id])) index.AddToFolders(index.parent[id], -static_cast<int64_t>(index.Size(id)));
    for (uint32_t id : dead) index.flags[id] |= kDead;
    index.dead += static_cast<uint32_t>(dead.size());
    for (const auto& [id, size] : diff.resized) {
      if (dead_set.count(id)) continue;
      index.AddToFolders(index.parent[id], static_cast<int64_t>(size) - static_cast<int64_t>(index.Size(id)));
      index.SetSize(id, size);
    }
    for (uint32_t s = 0; s < entries.Count(); ++s)
      if (entries.parent[s] == kNone) index.AddToFolders(outer[s], static_cast<int64_t>(entries.Size(s)));
    for (const auto& [f, mtime] : diff.listed) index.folder_mtime[f] = mtime;
    for (const auto& [f, ino] : diff.moved_roots) index.folder_ino[f] = ino;
    std::swap(index.by_name, by_name);
    if (folders_changed) {
      index.folder_order.swap(folder_order);
      index.folder_pos.swap(folder_pos);
    }
    out.hold_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - held).count();
  }
  // What the old arrays held goes when this returns, outside the lock.

  for (uint32_t id : diff.removed) {
    auto more = index.more_children.find(index.parent[id]);
    if (more != index.more_children.end())
      std::erase_if(more->second, [&](uint32_t child) { return index.flags[child] & kDead; });
  }
  for (uint32_t f : out.removed_folders) index.more_children.erase(f);
  for (uint32_t id : dead) index.linked.Forget(id);
  for (uint32_t id : diff.unlinked) index.linked.Forget(id);
  for (const Diff::Linked& l : diff.linked)
    if (!dead_set.count(l.id)) index.linked.Note(l.id, l.ino, l.links);
  for (const Diff::Searched& s : diff.searched) index.linked.LookedFor(s.ino, s.links, s.whole);
  // New names whose inode had names before, or has names here not known
  // yet: all are compared next, and those looked for.
  for (const auto& [ino, names] : entries.linked.ByInode()) {
    const LinkedFiles::Names* all = index.linked.Find(ino);
    if (index.linked.Missing(ino, names.links) || (all && all->ids.size() > names.ids.size()))
      out.look_for.push_back({ino, names.links, index.parent[base + names.ids.front()]});
  }
  out.entries = dead.size() + diff.resized.size() + entries.Count();
  return out;
}

}  // namespace engine
