/*
 * Finds the names of files known only by inode by listing folders on the same file system.
 * FindNames groups the wanted inodes by device and derives each folder's device from its root
 * downward. It then hands each device's live folders to FindOnDevice, which ranks them by inode
 * distance to the nearest wanted inode and lists them in growing rounds on the pool. After each
 * round, the hits go to found on the calling thread, and listing stops once no inode still needs
 * names within its bound.
 */
#include "engine/name_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/pool.h"
#include "engine/update.h"
#include "engine/walk.h"

namespace engine {
namespace {

// Rounds start at 64 folders and double up to 4096 (64, 128, ..., 4096, 4096, ...), so a search
// whose names sit in the nearest folders ends after few listings.
constexpr size_t kFirstRound = 64;    // folders listed before the first look at what was found
constexpr size_t kLargestRound = 4096;

struct Hit {
  uint64_t ino;
  uint32_t folder;
  std::string name;
};

// The files among a folder's entries whose inode is wanted.
void ListFolder(const Index& index, uint32_t folder, const std::unordered_map<uint64_t, WantedInode*>& by_ino,
                std::vector<Hit>& hits) {
  PathAt at(index.FolderPath(folder));
  // O_NOFOLLOW makes a folder that has been replaced by a link fail to open. A folder that cannot
  // be opened adds no hits.
  int fd = at.dir == -1 ? -1 : openat(at.dir, at.rest, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<DirEntry> entries;
  ReadFolder(fd, false, entries);
  close(fd);
  for (DirEntry& e : entries)
    if (!e.folder && by_ino.count(e.ino)) hits.push_back({e.ino, folder, std::move(e.name)});
}

size_t FindOnDevice(const Index& index, const std::vector<uint32_t>& folders, std::vector<WantedInode*>& wanted,
                    const std::function<bool(uint64_t, uint32_t, const std::string&)>& found) {
  std::unordered_map<uint64_t, WantedInode*> by_ino;
  std::vector<uint64_t> inos;
  for (WantedInode* w : wanted) {
    by_ino.emplace(w->ino, w);
    inos.push_back(w->ino);
  }
  // The inodes are sorted so that lower_bound gives the nearest wanted inode above a folder's,
  // with the one before it as the nearest below.
  std::sort(inos.begin(), inos.end());
  // Each folder with its distance (in inode numbers) to the nearest wanted inode.
  std::vector<std::pair<uint64_t, uint32_t>> order;
  order.reserve(folders.size());
  for (uint32_t f : folders) {
    uint64_t ino = index.folder_ino[f];
    auto next = std::lower_bound(inos.begin(), inos.end(), ino);
    uint64_t d = UINT64_MAX;
    // With wanted inodes 100 and 500, folder inode 450 gets d = min(50, 350) = 50. Folder inode
    // 600 has no inode above it, so d = 600 - 500 = 100.
    if (next != inos.end()) d = *next - ino;
    if (next != inos.begin()) d = std::min(d, ino - *(next - 1));
    order.push_back({d, f});
  }
  size_t listed = 0;
  std::vector<std::vector<Hit>> hits(kLiveWalkThreads);
  for (size_t at = 0, round = kFirstRound; at < order.size(); at += round, round = std::min(round * 2, kLargestRound)) {
    size_t end = std::min(order.size(), at + round);
    // nth_element puts the round's nearest folders, by distance then folder id, into [at, end)
    // without fully sorting the rest.
    if (end < order.size()) std::nth_element(order.begin() + at, order.begin() + end, order.end());
    ParallelFor(kLiveWalkThreads, [&](size_t part) {
      // Each part lists every kLiveWalkThreads-th folder of the round into its own hits vector, so
      // no lock is needed.
      for (size_t k = at + part; k < end; k += kLiveWalkThreads) ListFolder(index, order[k].second, by_ino, hits[part]);
    });
    listed += end - at;
    for (std::vector<Hit>& part : hits) {
      for (const Hit& hit : part) {
        WantedInode* w = by_ino.at(hit.ino);
        // found runs only here, on the calling thread. need drops only when found accepts the
        // name, and it never goes below zero.
        if (found(hit.ino, hit.folder, hit.name) && w->need > 0) --w->need;
      }
      part.clear();
    }
    bool open = false;  // some inode still wants names, and may still be looked for
    // The bound is checked after each whole round, so a bounded inode stays open while listed is
    // still under kBoundedFolders.
    for (WantedInode* w : wanted) open = open || (w->need > 0 && (!w->bounded || listed < kBoundedFolders));
    if (!open) break;
  }
  return listed;
}

}  // namespace

size_t FindNames(const Index& index, const std::function<uint64_t(uint32_t root)>& root_device,
                 std::vector<WantedInode>& wanted,
                 const std::function<bool(uint64_t ino, uint32_t folder, const std::string& name)>& found) {
  std::map<uint64_t, std::vector<WantedInode*>> by_device;
  for (WantedInode& w : wanted)
    if (w.need > 0) by_device[w.dev].push_back(&w);
  // When no inode needs a name, nothing is listed.
  if (by_device.empty()) return 0;
  std::map<uint64_t, std::vector<uint32_t>> folders;  // the live folders on each device wanted
  std::vector<uint64_t> device(index.Folders());      // a folder's, from its root's (a folder comes after its own)
  for (uint32_t f = 0; f < index.Folders(); ++f) {
    uint32_t up = index.parent[index.folder_entry[f]];
    // A root takes its device from root_device. Any other folder copies its parent folder's
    // device, which is already set because a parent comes before its subfolders.
    device[f] = up == kNone ? root_device(f) : device[up];
    if (index.LiveFolder(f) && by_device.count(device[f])) folders[device[f]].push_back(f);
  }
  size_t listed = 0;
  // Each device is searched on its own. A device with no live folders gets an empty list and adds
  // 0.
  for (auto& [dev, on_device] : by_device) listed += FindOnDevice(index, folders[dev], on_device, found);
  return listed;
}

}  // namespace engine
