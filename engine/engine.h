#pragma once
// The running engine: owns the index, answers queries under a shared lock,
// and keeps one writer thread that builds, loads, rebuilds and applies the
// watcher's changes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/check.h"
#include "engine/config.h"
#include "engine/index.h"
#include "engine/sort.h"
#include "engine/update.h"
#include "engine/watch.h"

namespace engine {

using Clock = std::chrono::steady_clock;

// The rows of a result stay readable until the next query: a result keeps
// the index its ids belong to, also when a rebuild has put another in place.
struct Results {
  std::shared_ptr<const Index> index;
  std::vector<uint32_t> ids;
};

// What live updates have cost so far (read by the benchmark).
struct UpdateStats {
  uint64_t updates = 0;         // batches applied
  uint64_t entries = 0;         // entries added, removed or resized
  uint64_t writer_cpu_ns = 0;   // the writer's processor time for them
  uint64_t longest_hold_ns = 0; // the longest time queries were locked out
  // Asked of the file system for files with several names: folders listed
  // to find names, and files outside the roots asked for their inode.
  uint64_t lookups = 0;
};

class Engine {
 public:
  explicit Engine(Config config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void Start();  // loads the database or walks, then watches, on the writer thread
  bool Ready();
  void WaitReady();

  // Runs a query into results (whose buffer is reused).
  void Query(std::string_view text, uint32_t sort, uint32_t max, Results& results);
  // Rows first .. first + count - 1 of the results, in the protocol's form.
  std::string Rows(const Results& results, uint32_t first, uint32_t count);
  bool Save();
  bool Rebuild();  // returns when a new walk has finished (the start's own walk, if under way)
  UpdateStats Stats();

  const char* WatchKind() const { return watcher_.kind(); }

 private:
  void Writer();
  void Build();
  bool TooManyDead() const;
  void Compact(uint32_t& verify, uint32_t& verify_end, std::vector<uint32_t>& recheck);
  void ChangedTimes(const std::vector<uint32_t>& folders, std::vector<uint32_t>& out) const;
  // The next folders of the whole comparison (up to end), about max_entries entries' worth.
  void NextFolders(uint32_t& cursor, uint32_t end, size_t max_entries, std::vector<uint32_t>& out) const;
  // The next live folders in turn from cursor on (only those without a
  // watch, when unwatched), up to so many folders or entries; returns the
  // folders passed.
  size_t NextInTurn(uint32_t& cursor, size_t max_folders, size_t max_entries, bool unwatched,
                    std::vector<uint32_t>& out) const;
  void Update(const Changes& changes, std::vector<uint32_t>& recheck);
  void WalkAside(NewFolders folders);
  void MergeAside(Changes& changes, std::vector<uint32_t>& recheck, bool& lost);
  void Count(const Applied& applied, uint64_t cpu);
  void NoteBusy();
  void TrimWhenQuiet(Clock::time_point now);
  void Wake();
  std::unique_ptr<QueryBuffers> TakeBuffers();
  void GiveBack(std::unique_ptr<QueryBuffers> buffers);

  Config config_;
  Watcher watcher_;
  std::shared_mutex index_lock_;
  std::shared_ptr<Index> index_ = std::make_shared<Index>();  // replaced whole by a build

  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  bool started_by_walk_ = false;
  bool stop_ = false;
  uint64_t rebuilds_asked_ = 0, rebuilds_done_ = 0;
  UpdateStats stats_;
  // Queries' buffers, kept while searching goes on. Freed memory (these
  // too) is given back once queries and updates have been quiet a while.
  std::vector<std::unique_ptr<QueryBuffers>> spare_buffers_;  // guarded by mutex_
  std::atomic<int64_t> last_busy_ns_{0};  // steady clock; 0 when given back since
  int wake_fd_ = -1;
  // New folders (a large one moved in) walked beside the writer, so that
  // the changes that come meanwhile are not held back behind the walk.
  struct Aside {
    NewFolders folders;
    Staged staged;
    std::atomic<bool> done{false};
    std::thread thread;
    ~Aside() {
      if (thread.joinable()) thread.join();
    }
  };
  std::unique_ptr<Aside> aside_;  // the writer's
  std::vector<LookFor> look_for_;  // the writer's: names to look for on its next round
  std::thread writer_;
};

}  // namespace engine
