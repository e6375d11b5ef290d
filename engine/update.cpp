#include "engine/update.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/fold.h"
#include "engine/walk.h"

namespace engine {
namespace {

struct FolderDiff {
  uint32_t folder;
  int64_t mtime;
  std::vector<uint32_t> removed;
  std::vector<std::pair<uint32_t, uint64_t>> resized;
  std::vector<DirEntry> added_files;
  std::vector<std::string> added_folders;
};

}  // namespace

RescanResult Rescan(Index& index, std::shared_mutex& lock, const std::vector<uint32_t>& folders, bool sizes) {
  RescanResult result;
  result.first_new_folder = static_cast<uint32_t>(index.folder_entry.size());
  std::vector<uint32_t> slot(index.folder_entry.size(), kNone);
  std::vector<FolderDiff> diffs;
  std::vector<std::vector<DirEntry>> listings;
  std::vector<std::string> paths;
  for (uint32_t f : folders) {
    if (f >= slot.size() || slot[f] != kNone || (index.flags[index.folder_entry[f]] & kDead)) continue;
    std::string path = index.FolderPath(f);
    std::vector<DirEntry> entries;
    int64_t mtime;
    if (!ListFolder(path, sizes, entries, mtime)) continue;  // gone: its folder's rescan removes it
    slot[f] = static_cast<uint32_t>(diffs.size());
    diffs.push_back({f, mtime, {}, {}, {}, {}});
    listings.push_back(std::move(entries));
    paths.push_back(std::move(path));
  }
  if (diffs.empty()) return result;

  std::vector<std::vector<uint32_t>> children(diffs.size());
  for (uint32_t id = 0; id < index.Count(); ++id) {
    uint32_t p = index.parent[id];
    if (p != kNone && slot[p] != kNone && !(index.flags[id] & kDead)) children[slot[p]].push_back(id);
  }
  for (size_t d = 0; d < diffs.size(); ++d) {
    FolderDiff& diff = diffs[d];
    std::unordered_map<std::string, uint32_t> current;
    for (uint32_t id : children[d]) current.emplace(index.Name(id), id);
    for (DirEntry& e : listings[d]) {
      auto it = current.find(e.name);
      if (it != current.end() && ((index.flags[it->second] & kFolder) != 0) == e.folder) {
        if (!e.folder && index.size[it->second] != e.size) diff.resized.push_back({it->second, e.size});
        current.erase(it);
        continue;
      }
      if (e.folder)
        diff.added_folders.push_back(std::move(e.name));
      else
        diff.added_files.push_back(std::move(e));
    }
    for (auto& [name, id] : current) diff.removed.push_back(id);
    if (!diff.removed.empty() || !diff.added_files.empty() || !diff.added_folders.empty()) result.reshaped = true;
    if (result.reshaped || !diff.resized.empty()) result.changed = true;
  }

  std::unique_lock<std::shared_mutex> write(lock);
  uint32_t first_removed = kNone;
  std::vector<WalkTop> tops;
  std::string folded;
  for (size_t d = 0; d < diffs.size(); ++d) {
    FolderDiff& diff = diffs[d];
    index.folder_mtime[diff.folder] = diff.mtime;
    for (uint32_t id : diff.removed) {
      index.flags[id] |= kDead;
      index.AddToFolders(diff.folder, -static_cast<int64_t>(index.size[id]));
      if (index.flags[id] & kFolder) {
        first_removed = std::min(first_removed, id);
        result.removed_folders.push_back(index.FolderOf(id));
      }
    }
    for (auto& [id, size] : diff.resized) {
      index.AddToFolders(diff.folder, static_cast<int64_t>(size) - static_cast<int64_t>(index.size[id]));
      index.size[id] = size;
    }
    for (const DirEntry& e : diff.added_files) {
      folded.clear();
      FoldName(e.name, folded);
      index.Add(e.name, folded, diff.folder, e.size, 0);
      index.AddToFolders(diff.folder, static_cast<int64_t>(e.size));
    }
    for (std::string& name : diff.added_folders) {
      std::string path = paths[d];
      if (path.back() != '/') path += '/';
      tops.push_back({path + name, std::move(name), diff.folder});
    }
  }
  if (first_removed != kNone) index.BuryOrphans(first_removed + 1, result.removed_folders);
  if (!tops.empty()) {
    std::vector<uint32_t> ids = WalkInto(index, tops, sizes);
    for (size_t t = 0; t < ids.size(); ++t) index.AddToFolders(tops[t].parent, static_cast<int64_t>(index.size[ids[t]]));
  }
  if (result.reshaped) index.Rank();  // sizes alone leave the ranks as they are
  return result;
}

}  // namespace engine
