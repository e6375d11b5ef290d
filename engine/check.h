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

struct Changes {
  std::vector<uint32_t> relist;                         // folders to compare whole
  std::vector<std::pair<uint32_t, std::string>> named;  // (folder, entry name) that an event named
  // (inode, size) of files with several names that changed through a name
  // outside our folders
  std::vector<std::pair<uint64_t, uint64_t>> outside;
  bool Empty() const { return relist.empty() && named.empty() && outside.empty(); }
};

struct Diff {
  std::vector<uint32_t> removed;                       // gone, or replaced by another entry of its name
  std::vector<std::pair<uint32_t, uint64_t>> resized;  // files and their size now
  std::vector<std::pair<uint32_t, DirEntry>> added;    // (folder, the entry there now)
  std::vector<std::pair<uint32_t, int64_t>> listed;    // folders compared whole, with their time then
  std::vector<std::pair<uint32_t, uint64_t>> moved_roots;  // a root folder made anew: its inode now
  std::vector<std::pair<uint64_t, uint32_t>> linked;   // (inode, file) a file found to have other names
  std::vector<uint64_t> searched;                      // inodes whose names were looked for
  std::map<uint32_t, uint64_t> devices;                // each root met, and its file system (walks stay on it)
  bool Empty() const { return removed.empty() && resized.empty() && added.empty() && moved_roots.empty(); }
};

Diff Check(const Index& index, const Changes& changes, bool sizes);

}  // namespace engine
