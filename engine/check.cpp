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
#include "engine/name_search.h"

namespace engine {
namespace {

constexpr int kMaxRounds = 3;  // a folder checked again (its children named it) at most this often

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
    for (const OutsideChange& c : changes.outside) {
      Resized(c.ino, c.size);
      Want(c.ino, c.links, c.dev, true);
    }
    for (const LookFor& l : changes.look_for) {
      if (l.folder >= index_.Folders() || !index_.LiveFolder(l.folder)) continue;
      if (const LinkedFiles::Names* names = index_.linked.Find(l.ino))
        for (uint32_t id : names->ids) pending_[index_.parent[id]].names.insert(index_.Name(id));
      Want(l.ino, l.links, RootDevice(index_.RootOf(l.folder)), false);
    }
    std::map<uint32_t, int> rounds;
    while (!pending_.empty() || !wanted_.empty()) {
      if (pending_.empty()) {
        // Once per check (nothing is wanted after): the folders holding the
        // names found are compared even if already compared as often as a
        // folder may be.
        FindAll();
        rounds.clear();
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

  // The other names noted for a file with several: those whose size is not
  // the file's are looked at.
  void Resized(uint64_t ino, uint64_t size, uint32_t self = kNone) {
    const LinkedFiles::Names* names = index_.linked.Find(ino);
    if (!names) return;
    for (uint32_t other : names->ids)
      if (other != self && !removed_.count(other) && size != index_.Size(other))
        pending_[index_.parent[other]].names.insert(index_.Name(other));
  }

  // An inode some of whose names in our folders are not known: looked for
  // once the folders that events named are done.
  void Want(uint64_t ino, uint32_t links, uint64_t dev, bool bounded) {
    if (!index_.linked.Missing(ino, links, bounded)) return;
    const LinkedFiles::Names* names = index_.linked.Find(ino);
    uint32_t known = names ? static_cast<uint32_t>(names->ids.size()) : 0;
    auto [it, fresh] = wanted_.emplace(ino, WantedInode{ino, dev, links - std::min(known, links), bounded});
    if (!fresh) {
      it->second.need = std::max(it->second.need, links - std::min(known, links));
      it->second.bounded = it->second.bounded && bounded;
    }
    links_[ino] = std::max(links_[ino], links);
  }

  // Whether a name found for ino is one not known yet.
  bool NewName(uint64_t ino, uint32_t folder, const std::string& name) {
    const LinkedFiles::Names* names = index_.linked.Find(ino);
    if (names)
      for (uint32_t id : names->ids)
        if (index_.parent[id] == folder && index_.Name(id) == name) return false;
    return true;
  }

  void FindAll() {
    std::vector<WantedInode> wanted;
    for (auto& [ino, w] : wanted_) wanted.push_back(w);
    wanted_.clear();
    diff_.folders_listed += FindNames(
        index_, [&](uint32_t root) { return RootDevice(root); }, wanted,
        [&](uint64_t ino, uint32_t folder, const std::string& name) {
          pending_[folder].names.insert(name);  // compared as if an event named it
          return NewName(ino, folder, name);
        });
    // All found, or every folder (bounded: the nearest) listed.
    for (const WantedInode& w : wanted) diff_.searched.push_back({w.ino, links_[w.ino], !w.bounded});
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
        // A new name of a file: its other names take its size (those not
        // known yet are looked for once it is in).
        if (!e.folder && e.links > 1) Resized(e.ino, e.size);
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
        if (e.links > 1) {
          if (!index_.linked.Has(id) || index_.linked.InodeOf(id) != e.ino) diff_.linked.push_back({e.ino, id, e.links});
          Resized(e.ino, e.size, id);
        } else if (index_.linked.Has(id)) {
          diff_.unlinked.push_back(id);
        }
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
  std::map<uint64_t, WantedInode> wanted_;  // inodes whose names are to be looked for
  std::unordered_map<uint64_t, uint32_t> links_;  // their link counts
  std::set<std::pair<uint32_t, std::string>> added_;
  Diff diff_;
};

}  // namespace

Diff Check(const Index& index, const Changes& changes, bool sizes) { return Checker(index, sizes).Run(changes); }

}  // namespace engine
