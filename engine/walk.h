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
  std::string path;         // the folder to walk
  std::string name;         // its entry name (an index root's is its path)
  bool root = false;        // a new index root, else the top of a subtree its caller places
  uint64_t dev = 0;         // the file system walked (0: the top's own)
  uint64_t ino = 0;         // as its folder lists it: kept when the top cannot be reached
};

// Appends each top folder and everything under it; sub-mounts are entered
// only when they are on the same device as their top. Fills folder sizes of
// what it added; returns the entry ids of the tops, kNone for a top that is
// not a root and could not be opened (it is left out). At most threads
// list at once (0: as many as the pool has).
std::vector<uint32_t> WalkInto(Index& index, const std::vector<WalkTop>& tops, bool sizes, size_t threads = 0);

// The time of a folder that is there but cannot be reached: it lies in a
// folder that may be read but not searched.
constexpr int64_t kUnreachable = -2;

// One entry of a folder, as a check sees it.
struct DirEntry {
  std::string name;
  bool folder = false;
  uint64_t size = 0;
  uint32_t links = 1;  // a file's names, when sizes are kept
  uint64_t ino = 0;    // as the folder lists it (a mount point's may differ from its root's)
  int64_t mtime = -1;  // a folder's, from StatEntry only
};

// Where the last name of a path can be reached by the *at calls: the path
// itself from the working folder when the kernel takes it whole, else the
// rest of it from a folder on the way, opened a piece at a time (so the
// length of a path does not matter).
struct PathAt {
  explicit PathAt(const std::string& path);
  ~PathAt();
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;
  int dir;           // AT_FDCWD, an open folder, or -1 when the way is closed
  const char* rest;  // relative to dir
 private:
  std::string path_;
};

// Opens a folder (not through a symbolic link) with its inode and
// modification time; -1 when it cannot be opened. A folder that is there
// but may not be read still gives its inode, time and device (ino is 0
// when there is no folder).
int OpenFolder(const std::string& path, uint64_t& ino, int64_t& mtime, uint64_t& dev);
// Modification time of a folder in ns; -1 when none, kUnreachable when it
// cannot be reached.
int64_t FolderMtime(const std::string& path);
// Reads the entries of an open folder; false on a read error. In a folder
// that may be read but not searched, entries have their listed kind and
// inode only.
bool ReadFolder(int fd, bool sizes, std::vector<DirEntry>& out);
// Whether the names in an open folder may be looked up (it may be read but
// not searched: then only its listing tells what it holds).
bool Searchable(int fd);
// Type, size and inode of one entry of an open folder; false when it is not there.
bool StatEntry(int fd, const std::string& name, bool sizes, DirEntry& out);

}  // namespace engine
