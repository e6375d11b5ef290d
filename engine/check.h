#pragma once
// What changed on disk: the folders a watcher names are compared with the
// index, whole (listed again) or only for the entries that events named.
// An entry of the same name but another kind, or a folder with another
// inode, is a removed entry plus a new one. Runs on the writer without the
// lock: it only reads the index.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/index.h"
#include "engine/walk.h"

namespace engine {

// A file with several names that changed through a name outside our folders.
struct OutsideChange {
  uint64_t ino, size;
  uint32_t links;
  uint64_t dev;
};

// A file given names in our folders (by a walk, which compares nothing
// with the names it had): its names are compared, and those not known yet
// looked for.
struct LookFor {
  uint64_t ino;
  uint32_t links;
  uint32_t folder;  // one holding a name of it (its file system is the one looked at)
};

struct Changes {
  std::vector<uint32_t> relist;                         // folders to compare whole
  std::vector<std::pair<uint32_t, std::string>> named;  // (folder, entry name) that an event named
  std::vector<OutsideChange> outside;
  std::vector<LookFor> look_for;
  bool Empty() const { return relist.empty() && named.empty() && outside.empty() && look_for.empty(); }
};

struct Diff {
  std::vector<uint32_t> removed;                       // gone, or replaced by another entry of its name
  std::vector<std::pair<uint32_t, uint64_t>> resized;  // files and their size now
  std::vector<std::pair<uint32_t, DirEntry>> added;    // (folder, the entry there now)
  std::vector<std::pair<uint32_t, int64_t>> listed;    // folders compared whole, with their time then
  std::vector<std::pair<uint32_t, uint64_t>> moved_roots;  // a root folder made anew: its inode now
  struct Linked {
    uint64_t ino;
    uint32_t id, links;
  };
  std::vector<Linked> linked;                          // files seen with other names
  std::vector<uint32_t> unlinked;                      // files noted with other names, seen with none now
  struct Searched {
    uint64_t ino;
    uint32_t links;
    bool whole;  // in every folder, else in the nearest
  };
  std::vector<Searched> searched;                      // inodes whose names were looked for
  std::map<uint32_t, uint64_t> devices;                // each root met, and its file system (walks stay on it)
  size_t folders_listed = 0;                           // to find names of wanted inodes
  bool Empty() const { return removed.empty() && resized.empty() && added.empty() && moved_roots.empty(); }
  // Nothing for the index at all.
  bool Nothing() const { return Empty() && listed.empty() && linked.empty() && unlinked.empty() && searched.empty(); }
};

Diff Check(const Index& index, const Changes& changes, bool sizes);

}  // namespace engine
