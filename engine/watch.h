#pragma once
// Tells which folders changed: fanotify file-system marks where the engine
// may use them, else inotify watches within a budget, else (and for the
// folders beyond the budget) a comparison of folder modification times.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/index.h"

namespace engine {

class Watcher {
 public:
  // kind: "fanotify", "inotify", "poll" or empty for the best available.
  Watcher(std::string kind, std::vector<std::string> roots);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Set up before the first walk (fanotify marks then catch what changes
  // during it); call Track after every build and every rescan.
  void Start();
  // Starts watching the folders from first_folder on (all after a build).
  void Track(const Index& index, uint32_t first_folder);
  void Untrack(const std::vector<uint32_t>& folders);
  void Reset();  // forget all folders (before a new index)

  int fd() const { return fd_; }  // readable when events wait; -1 when polling only
  // Reads the waiting events; adds the changed folders, or sets everything
  // when events were lost.
  void Read(const Index& index, std::vector<uint32_t>& dirty, bool& everything);
  // Folders whose modification time must be compared (none with fanotify).
  void Polled(const Index& index, std::vector<uint32_t>& out) const;
  const char* kind() const;

 private:
  enum Kind { kFanotify, kInotify, kPoll };
  void ReadFanotify(const Index& index, std::vector<uint32_t>& dirty, bool& everything);
  void ReadInotify(std::vector<uint32_t>& dirty, bool& everything);

  Kind kind_ = kPoll;
  std::vector<std::string> roots_;
  int fd_ = -1;
  // fanotify: directories by device and inode; one open folder per file system
  std::unordered_map<uint64_t, uint32_t> by_inode_;
  std::vector<std::pair<uint64_t, int>> mounts_;  // fsid, fd
  // inotify
  std::unordered_map<int, uint32_t> by_wd_;
  std::vector<int> wd_;  // per folder, -1 when not watched
  size_t budget_ = 0;
};

}  // namespace engine
