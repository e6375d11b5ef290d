#pragma once
// The parallel walk that fills the index: workers list folders with
// getdents64 and statx, then one pass appends the listings in breadth order,
// so every entry comes after its folder.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/index.h"

namespace engine {

struct WalkTop {
  std::string path;               // the folder to walk
  std::string name;               // its entry name (an index root's is its path)
  uint32_t parent = kNone;        // folder number it goes under; kNone: a new index root
};

// Appends each top folder and everything under it; sub-mounts are entered
// only when they are on the same device as their top. Fills folder sizes of
// what it added; returns the entry ids of the tops.
std::vector<uint32_t> WalkInto(Index& index, const std::vector<WalkTop>& tops, bool sizes);

// One entry of a folder, as a rescan sees it.
struct DirEntry {
  std::string name;
  bool folder = false;
  uint64_t size = 0;
};

// Lists one folder (without its subfolders' content); false if it cannot be opened.
bool ListFolder(const std::string& path, bool sizes, std::vector<DirEntry>& out, int64_t& mtime);

}  // namespace engine
