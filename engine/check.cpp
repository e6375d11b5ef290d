#include "engine/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/fold.h"
#include "engine/pool.h"
#include "engine/update.h"

namespace engine {
namespace {

constexpr int kMaxRounds = 3;  // a folder checked again (its children named it) at most this often
constexpr size_t kMaxLookups = 150000;  // names asked for their inode in one check

struct Request {
  bool whole = false;
  std::set<std::string> names;
};

bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

class Checker {
 public:
  Checker(const Index& index, bool sizes) : index_(index), sizes_(sizes) {}

  Diff Run(const Changes& changes) {
    for (uint32_t f : changes.relist) pending_[f].whole = true;
    for (const auto& [f, name] : changes.named)
      if (PlainName(name)) pending_[f].names.insert(name);
    for (const auto& [ino, size] : changes.outside) Resized(ino, size, kUnknown);
    std::map<uint32_t, int> rounds;
    while (!pending_.empty() || !wanted_.empty()) {
      if (pending_.empty()) {
        FindNames();
        continue;
      }
      auto node = pending_.extract(pending_.begin());
      uint32_t f = node.key();
      if (f >= index_.Folders() || !index_.LiveFolder(f) || ++rounds[f] > kMaxRounds) continue;
      Folder(f, node.mapped());
    }
    return std::move(diff_);
  }

 private:
  // The file system a root is on; its folders are listed only when on it.
  uint64_t RootDevice(uint32_t root) {
    auto it = diff_.devices.find(root);
    if (it != diff_.devices.end()) return it->second;
    uint64_t ino, dev = 0;
    int64_t mtime;
    int fd = OpenFolder(index_.FolderPath(root), ino, mtime, dev);
    if (fd >= 0) close(fd);
    return diff_.devices[root] = dev;
  }

  void Remove(uint32_t id) {
    if (removed_.insert(id).second) diff_.removed.push_back(id);
  }

  void Add(uint32_t folder, DirEntry e) {
    if (e.folder) RootDevice(index_.RootOf(folder));  // its walk stays on that file system
    if (added_.insert({folder, e.name}).second) diff_.added.push_back({folder, std::move(e)});
  }

  // When the names of a file are looked for: never (met in a comparison,
  // they are noted as met), when nothing is known of its inode (a change
  // outside the root), or when it has no live name noted (a new name made
  // for it; its inode may be one freed by a file removed before).
  enum Look { kNever, kUnknown, kNoneLive };

  // The names of a file with several, when their size is not the file's.
  void Resized(uint64_t ino, uint64_t size, Look look, uint32_t id = kNone, bool* noted = nullptr) {
    auto it = index_.linked.find(ino);
    bool live = false;
    if (it != index_.linked.end()) {
      for (uint32_t other : it->second) {
        if (other == id) {
          *noted = true;
        } else if (index_.Live(other) && !(index_.flags[other] & kFolder)) {
          live = true;
          if (size != index_.Size(other)) pending_[index_.parent[other]].names.insert(index_.Name(other));
        }
      }
    }
    // Only dead names noted: the inode was freed and is another file's now.
    bool unknown = it == index_.linked.end() || (!live && !it->second.empty());
    bool wanted = look == kNoneLive ? !live : look == kUnknown && unknown;
    if (wanted && !searched_.count(ino)) wanted_.insert(ino);
  }

  // A file with other names: noted, and when its size moved, the other
  // names are looked at too. (Names that were there before are noted as
  // they are compared: after a load, every folder is.)
  void Linked(uint32_t id, const DirEntry& e) {
    bool noted = false;
    Resized(e.ino, e.size, kNever, id, &noted);
    if (!noted) diff_.linked.push_back({e.ino, id});
  }

  // The names of the wanted inodes: those with their inode's hash are each
  // asked for their inode, a folder at a time, up to a bound per check (a
  // name missed takes the size when it is written through); the names
  // found are then compared as if named by an event.
  void FindNames() {
    std::unordered_set<uint64_t> wanted;
    wanted.swap(wanted_);
    uint32_t hashes = 0;
    for (uint64_t ino : wanted) {
      hashes |= 1u << (InodeHash(ino) >> 4);
      searched_.insert(ino);
      diff_.searched.push_back(ino);
    }
    std::vector<uint32_t> candidates;
    for (uint32_t id = 0; id < index_.Count(); ++id) {
      uint8_t fl = index_.flags[id];
      if (!(fl & (kFolder | kDead | kRoot)) && (hashes >> (fl >> 4) & 1)) candidates.push_back(id);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](uint32_t a, uint32_t b) { return index_.parent[a] < index_.parent[b]; });
    if (candidates.size() > kMaxLookups) candidates.resize(kMaxLookups);
    // Looked at by as many threads as a folder moved in is walked by, each
    // from the start of a folder's run on.
    std::vector<size_t> bounds{0};
    for (size_t p = 1; p < kLiveWalkThreads; ++p) {
      size_t at = std::max(bounds.back(), candidates.size() * p / kLiveWalkThreads);
      while (at > 0 && at < candidates.size() && index_.parent[candidates[at]] == index_.parent[candidates[at - 1]]) ++at;
      bounds.push_back(at);
    }
    bounds.push_back(candidates.size());
    std::vector<std::vector<uint32_t>> found(kLiveWalkThreads);
    ParallelFor(kLiveWalkThreads, [&](size_t part) {
      for (size_t k = bounds[part]; k < bounds[part + 1];) {
        uint32_t folder = index_.parent[candidates[k]];
        size_t end = k;
        while (end < bounds[part + 1] && index_.parent[candidates[end]] == folder) ++end;
        PathAt at(index_.FolderPath(folder));
        int fd = at.dir == -1 ? -1 : openat(at.dir, at.rest, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        for (; fd >= 0 && k < end; ++k) {
          struct statx st;
          if (statx(fd, index_.Name(candidates[k]).c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT,
                    STATX_INO, &st) == 0 &&
              wanted.count(st.stx_ino))
            found[part].push_back(candidates[k]);
        }
        if (fd >= 0) close(fd);
        k = end;
      }
    });
    for (const std::vector<uint32_t>& ids : found)
      for (uint32_t id : ids) pending_[index_.parent[id]].names.insert(index_.Name(id));
  }

  void Folder(uint32_t f, const Request& r) {
    uint32_t entry = index_.folder_entry[f];
    bool root = index_.parent[entry] == kNone;
    uint64_t ino, dev;
    int64_t mtime;
    int fd = OpenFolder(index_.FolderPath(f), ino, mtime, dev);
    if (!root && (ino != index_.folder_ino[f] || dev != RootDevice(index_.RootOf(f)))) {
      // Gone, or another folder by now: the folder holding it decides.
      if (fd >= 0) close(fd);
      pending_[index_.parent[entry]].names.insert(index_.Name(entry));
      return;
    }
    if (fd < 0) return;  // a root that cannot be opened, or a folder we may not read, stays as it was
    // Names in a folder that may not be searched cannot be looked up one by one.
    bool searchable = Searchable(fd);
    bool whole = r.whole || !searchable;
    if (root && ino != index_.folder_ino[f]) {
      diff_.moved_roots.push_back({f, ino});
      whole = true;
    }
    std::vector<uint32_t> kids;
    index_.Children(f, kids);
    std::vector<DirEntry> found;
    std::unordered_map<std::string, uint32_t> existing;
    if (whole) {
      if (!ReadFolder(fd, sizes_, found)) {
        close(fd);
        return;
      }
      diff_.listed.push_back({f, mtime});
      for (uint32_t id : kids)
        if (!existing.emplace(index_.Name(id), id).second) Remove(id);  // a name twice: keep one
    } else {
      std::unordered_set<std::string> wanted;
      for (const std::string& name : r.names) {
        std::string folded;
        FoldName(name, folded);
        wanted.insert(std::move(folded));
      }
      for (uint32_t id : kids)
        if (wanted.count(std::string(index_.Folded(id))) && !existing.emplace(index_.Name(id), id).second) Remove(id);
      for (const std::string& name : r.names) {
        DirEntry e;
        if (StatEntry(fd, name, sizes_, e)) found.push_back(std::move(e));
      }
    }
    for (DirEntry& e : found) {
      auto it = existing.find(e.name);
      if (it == existing.end()) {
        // A new name of a file: its other names take its size.
        if (!e.folder && e.links > 1) Resized(e.ino, e.size, kNoneLive);
        Add(f, std::move(e));
        continue;
      }
      uint32_t id = it->second;
      existing.erase(it);
      if (removed_.count(id)) continue;  // decided in an earlier round
      if (((index_.flags[id] & kFolder) != 0) != e.folder) {
        Remove(id);
        Add(f, std::move(e));
      } else if (e.folder) {
        // A listing gives the inode under a mount point, and no times: ask the
        // entry itself. One that cannot be reached has nothing to list.
        uint32_t sub = index_.FolderOf(id);
        if (!searchable)
          e.mtime = kUnreachable;
        else if (whole)
          StatEntry(fd, e.name, sizes_, e);
        // One that can be reached now and could not before, or the other
        // way round, is walked anew, as a walk would find it.
        bool reach_changed = (e.mtime == kUnreachable) != (index_.folder_mtime[sub] == kUnreachable);
        if (e.ino != index_.folder_ino[sub] || reach_changed) {
          Remove(id);
          Add(f, std::move(e));
        } else if (e.mtime != kUnreachable && (!whole || e.mtime != index_.folder_mtime[sub])) {
          // Named again, or changed: made anew under the same inode, it may hold other things now.
          pending_[sub].whole = true;
        }
      } else {
        if (e.links > 1) Linked(id, e);
        if (e.size != index_.Size(id)) diff_.resized.push_back({id, e.size});
      }
    }
    for (const auto& [name, id] : existing)
      if (whole || r.names.count(name)) Remove(id);
    close(fd);
  }

  const Index& index_;
  bool sizes_;
  std::map<uint32_t, Request> pending_;
  std::unordered_set<uint32_t> removed_;
  std::unordered_set<uint64_t> wanted_, searched_;  // inodes whose names are to be, or were, looked for
  std::set<std::pair<uint32_t, std::string>> added_;
  Diff diff_;
};

}  // namespace

Diff Check(const Index& index, const Changes& changes, bool sizes) { return Checker(index, sizes).Run(changes); }

}  // namespace engine
