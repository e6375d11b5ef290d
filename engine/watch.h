#pragma once
// Tells what changed: fanotify file-system marks where the engine may use
// them, else inotify watches within a budget, else (and for the folders
// beyond the budget) a comparison of folder modification times. Events
// name the entry that changed, so only that entry is looked at.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/check.h"
#include "engine/folder_map.h"
#include "engine/index.h"

namespace engine {

class Watcher {
 public:
  // kind: "fanotify", "inotify", "poll" or empty for the best available;
  // "inotify:N" watches at most N folders.
  Watcher(std::string kind, std::vector<std::string> roots);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Set up before the first walk (fanotify marks then catch what changes
  // during it).
  void Start();
  // Starts watching the folders from first_folder on (0 after a build) and
  // again those whose watch went away. Returns the folders an inotify watch
  // was put on only now: what changed in them before is not reported.
  std::vector<uint32_t> Track(const Index& index, uint32_t first_folder);
  void Untrack(const Index& index, const std::vector<uint32_t>& folders);
  // Tries again, on the next Track, to watch those of these folders that
  // have no watch (one that could not be read may be readable now).
  void Retry(const std::vector<uint32_t>& folders);
  void Reset();  // forget all folders (before a new index)
  // The index was compacted: folder f is now folder_map[f] (kNone: gone).
  void Renumber(const Index& index, const std::vector<uint32_t>& folder_map);

  // While new folders are walked aside, events in folders not yet in the
  // index are kept (fanotify: nothing else would report them), and looked
  // at again once those folders are tracked.
  void Hold();
  void Replay(const Index& index, Changes& changes, bool& lost);
  // Folders not ours that sent many events are left out by the kernel
  // (fanotify ignore marks); before a folder is walked into the index
  // (it may be one of them, moved in), they are all taken back.
  void Unignore();

  int fd() const { return fd_; }  // readable when events wait; -1 when polling only
  // Reads the waiting events into changes; sets lost when events were lost.
  void Read(const Index& index, Changes& changes, bool& lost);
  // Whether some folders have no events (their times and sizes are compared
  // in turn), and whether this one has.
  bool Polls() const { return kind_ != kFanotify; }
  bool Watched(uint32_t folder) const { return kind_ == kFanotify || (folder < wd_.size() && wd_[folder] >= 0); }
  const char* kind() const;
  // Files outside our folders asked for their inode so far.
  uint64_t Lookups() const { return lookups_; }

 private:
  enum Kind { kFanotify, kInotify, kPoll };
  void ReadFanotify(const Index& index, Changes& changes, bool& lost);
  void ReadInotify(const Index& index, Changes& changes, bool& lost);
  int AddWatch(const std::string& path);
  uint32_t FolderOfHandle(const Index& index, std::string_view key, uint64_t fsid);
  int OpenHandle(std::string_view key, uint64_t fsid, int flags) const;
  void Outside(std::string_view key, uint64_t fsid, const std::string& name, Changes& changes);
  void Ignore(std::string_view key, uint64_t fsid);
  // The place of an index root folder in roots_ (its mark's file system); roots_.size() when none.
  size_t RootPlace(const Index& index, uint32_t root) const;

  Kind kind_ = kPoll;
  std::vector<std::string> roots_;
  int fd_ = -1;
  // fanotify: folders by root and inode; one open root per file system;
  // directory handles already resolved (kNone: not ours)
  FolderMap by_inode_;
  std::vector<std::pair<uint64_t, int>> mounts_;  // fsid, fd
  // Looked up by the bytes in the event buffer: an event (most are on
  // folders not ours) costs no copy.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  struct Handle {
    uint32_t folder;      // kNone: not ours
    uint32_t events = 0;  // read since, for one not ours
  };
  std::unordered_map<std::string, Handle, KeyHash, std::equal_to<>> handles_;
  size_t ignored_ = 0;  // ignore marks put
  std::atomic<uint64_t> lookups_{0};
  struct Held {
    std::string key;
    uint64_t fsid;
    std::string name;
  };
  bool holding_ = false;
  std::vector<Held> held_;
  // inotify
  FolderMap by_wd_;
  std::vector<int> wd_;              // per folder, -1 when not watched
  std::vector<uint32_t> rewatch_;    // folders whose watch went away
  size_t budget_ = 0;
  bool budget_forced_ = false;
};

}  // namespace engine
