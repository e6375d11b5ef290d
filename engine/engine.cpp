#include "engine/engine.h"

#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "engine/compact.h"
#include "engine/database.h"
#include "engine/protocol.h"
#include "engine/query.h"
#include "engine/update.h"
#include "engine/walk.h"

namespace engine {
namespace {

constexpr int kSettleMs = 50;            // changes are gathered this long before they are applied,
constexpr int kReadStepMs = 5;           // read every this often meanwhile
constexpr int kPollMs = 1000;            // folders without a watch have their times compared this often,
constexpr size_t kPollBatch = 20000;     // this many at a time, in turn,
constexpr size_t kSweepEntries = 5000;   // and the sizes of this many of their entries
constexpr size_t kVerifyEntries = 20000; // entries compared per step of the whole comparison
constexpr size_t kLostEntries = 20000;   // after lost events, entries whose sizes are compared per tick
constexpr auto kQuietBeforeTrim = std::chrono::seconds(2);  // buffers kept while searching goes on

uint64_t ThreadCpuNs() {
  struct timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return uint64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool SameRoots(const Index& index, const std::vector<std::string>& roots) {
  std::vector<std::string> have;
  for (uint32_t id = 0; id < index.Count(); ++id)
    if (index.flags[id] & kRoot) have.emplace_back(index.Name(id));
  std::vector<std::string> want = roots;
  std::sort(have.begin(), have.end());
  std::sort(want.begin(), want.end());
  return have == want;
}

}  // namespace

Engine::Engine(Config config) : config_(std::move(config)), watcher_(config_.watch, config_.roots) {
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Engine::~Engine() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  Wake();
  if (writer_.joinable()) writer_.join();
  if (wake_fd_ >= 0) close(wake_fd_);
}

void Engine::Start() {
  writer_ = std::thread([this] { Writer(); });
  pthread_setname_np(writer_.native_handle(), "engine-writer");
}

void Engine::Wake() {
  uint64_t one = 1;
  ssize_t n = write(wake_fd_, &one, sizeof one);
  (void)n;  // a counter that is already set wakes the writer as well
}

bool Engine::Ready() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_;
}

void Engine::WaitReady() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return ready_; });
}

UpdateStats Engine::Stats() {
  std::lock_guard<std::mutex> lock(mutex_);
  UpdateStats stats = stats_;
  stats.lookups += watcher_.Lookups();
  return stats;
}

void Engine::Build() {
  auto fresh = std::make_shared<Index>();
  std::vector<WalkTop> tops;
  for (const std::string& root : config_.roots) tops.push_back({root, root, true});
  WalkInto(*fresh, tops, config_.sizes);
  fresh->Order();
  fresh->ShrinkToFit();
  {
    std::unique_lock<std::shared_mutex> write(index_lock_);
    std::swap(index_, fresh);
  }
  fresh.reset();  // the old index goes now, or with the last result taken from it
  malloc_trim(0);  // the walk's listings (and the old index) are gone: give their memory back
  NoteBusy();      // and again once what follows a build (the first comparison) is over
}

void Engine::Writer() {
  watcher_.Start();
  bool loaded = false;
  {
    Index saved;
    if (LoadDatabase(config_.database, saved) && SameRoots(saved, config_.roots)) {
      std::unique_lock<std::shared_mutex> write(index_lock_);
      *index_ = std::move(saved);
      loaded = true;
    }
  }
  if (!loaded) {
    Build();
    // A database that was there but refused (corrupt, truncated, other
    // roots) is replaced at once; a missing one waits for a save request.
    if (access(config_.database.c_str(), F_OK) == 0) SaveDatabase(*index_, config_.database);
  }
  watcher_.Track(*index_, 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_ = true;
    started_by_walk_ = !loaded;
  }
  changed_.notify_all();

  // What changed while the engine did not run is found by comparing every
  // folder whole (names, kinds, inodes, sizes), a step at a time; what
  // changed while a walk ran, by comparing every folder's time. Folders
  // added since were listed when they came: the comparison ends before them.
  uint32_t verify = loaded ? 0 : index_->Folders(), verify_end = index_->Folders();
  bool compare_times = !loaded;
  uint32_t poll_cursor = 0, sweep_cursor = 0;
  std::vector<uint32_t> recheck;  // folders watched only after they were listed
  // After events were lost, what was made, removed or renamed shows in its
  // folder's time: every folder's is compared (at most once a tick). A file
  // that grew leaves it as it was: sizes are compared a share each tick,
  // until every folder has had its turn since the last loss.
  bool times_due = false;
  auto last_times = Clock::time_point();
  uint32_t lost_cursor = 0;
  size_t lost_left = 0;
  auto note_lost = [&] {
    times_due = true;
    lost_left = index_->Folders();
  };
  auto times_ready = [&](Clock::time_point now) {
    return times_due && now - last_times >= std::chrono::milliseconds(kPollMs);
  };
  auto last_tick = Clock::now();
  Clock::duration worked{};  // the writer's last piece of work, which waiting events settled through
  for (;;) {
    uint64_t asked;
    bool stop;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop = stop_;
      asked = rebuilds_asked_;
    }
    if (stop) {
      aside_.reset();
      return;
    }
    // Folder numbers stay as they are while new folders are walked aside.
    if (TooManyDead() && asked == rebuilds_done_ && !aside_) {
      auto start = Clock::now();
      Compact(verify, verify_end, recheck);
      worked = Clock::now() - start;
      continue;
    }
    if (asked != rebuilds_done_) {
      aside_.reset();  // the new walk takes in what it was walking
      watcher_.Reset();
      Build();
      watcher_.Track(*index_, 0);
      compare_times = true;
      verify = verify_end = index_->Folders();
      recheck.clear();
      look_for_.clear();
      times_due = false;
      lost_left = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        rebuilds_done_ = asked;
      }
      changed_.notify_all();
      continue;
    }
    auto now = Clock::now();
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_tick).count();
    bool tick = since >= kPollMs;
    bool busy = tick || compare_times || verify < verify_end || !recheck.empty() || !look_for_.empty() ||
                times_ready(now);
    int wait = busy ? 0 : static_cast<int>(kPollMs - since);
    struct pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {watcher_.fd(), POLLIN, 0}};
    Changes changes;
    bool lost = false;
    if (poll(fds, watcher_.fd() >= 0 ? 2 : 1, wait) > 0) {
      uint64_t v;
      ssize_t n = read(wake_fd_, &v, sizeof v);
      (void)n;  // only clears the counter; nothing may have been waiting
      if (watcher_.fd() >= 0 && (fds[1].revents & POLLIN)) {
        // Let a burst of events settle, then apply them all; what came
        // while the writer worked has settled that long already. Events
        // are read as they come, so that a flood (most of it outside the
        // roots, dropped as read) does not overflow the queue.
        Clock::duration settle = std::chrono::milliseconds(kSettleMs);
        if (Clock::now() - now < std::chrono::milliseconds(1)) settle -= std::min(settle, worked);  // no wait: they were there
        for (auto until = Clock::now() + settle;;) {
          watcher_.Read(*index_, changes, lost);
          auto left = until - Clock::now();
          if (left <= Clock::duration::zero()) break;
          std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(kReadStepMs)));
        }
      }
    }
    auto work_start = Clock::now();
    if (lost) note_lost();
    if (times_ready(now)) {
      times_due = false;
      compare_times = true;
      last_times = now;
    }
    if (compare_times) {
      std::vector<uint32_t> all;
      for (uint32_t f = 0; f < index_->Folders(); ++f)
        if (index_->LiveFolder(f)) all.push_back(f);
      ChangedTimes(all, changes.relist);
      compare_times = false;
    }
    if (tick) {
      last_tick = now;
      TrimWhenQuiet(now);
      std::vector<uint32_t> polled;
      if (watcher_.Polls()) {
        NextInTurn(poll_cursor, kPollBatch, SIZE_MAX, true, polled);
        ChangedTimes(polled, changes.relist);
        // A file that grows leaves its folder's time as it was: without a
        // watch, sizes are compared on this slower round.
        NextInTurn(sweep_cursor, SIZE_MAX, kSweepEntries, true, changes.relist);
      }
      if (lost_left > 0)
        lost_left -= std::min(lost_left, NextInTurn(lost_cursor, SIZE_MAX, kLostEntries, false, changes.relist));
    }
    if (verify < verify_end) NextFolders(verify, verify_end, kVerifyEntries, changes.relist);
    changes.relist.insert(changes.relist.end(), recheck.begin(), recheck.end());
    recheck.clear();
    changes.look_for.swap(look_for_);
    Update(changes, recheck);
    if (aside_ && aside_->done) {
      // After the small changes that waited, so that they show first.
      Changes merged;
      lost = false;
      MergeAside(merged, recheck, lost);
      if (lost) note_lost();
      Update(merged, recheck);
    }
    worked = Clock::now() - work_start;
  }
}

// Removed entries go by compacting the index beside the one in use: a
// matter of copying, so changes keep coming in and queries keep going.
void Engine::Compact(uint32_t& verify, uint32_t& verify_end, std::vector<uint32_t>& recheck) {
  std::vector<uint32_t> folder_map;
  auto compacted = std::make_shared<Index>(engine::Compact(*index_, folder_map));
  {
    std::unique_lock<std::shared_mutex> write(index_lock_);
    std::swap(index_, compacted);
  }
  watcher_.Renumber(*index_, folder_map);
  auto renumbered = [&](uint32_t f) {  // the first folder kept at or after f
    while (f < folder_map.size() && folder_map[f] == kNone) ++f;
    return f < folder_map.size() ? folder_map[f] : index_->Folders();
  };
  verify = renumbered(verify);
  verify_end = renumbered(verify_end);
  std::erase_if(recheck, [&](uint32_t& f) { return (f = folder_map[f]) == kNone; });
  std::erase_if(look_for_, [&](LookFor& l) { return (l.folder = folder_map[l.folder]) == kNone; });
  compacted.reset();  // the old index goes now, or with the last result taken from it
  NoteBusy();
}

void Engine::NoteBusy() {
  last_busy_ns_ = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The buffers of queries and the arrays an update outgrew stay for reuse
// while searching goes on; once it has stopped, they go, and what is free
// goes back to the system.
void Engine::TrimWhenQuiet(Clock::time_point now) {
  int64_t last = last_busy_ns_.load();
  if (last == 0 || now.time_since_epoch() - std::chrono::nanoseconds(last) <= kQuietBeforeTrim ||
      !last_busy_ns_.compare_exchange_strong(last, 0))
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    spare_buffers_.clear();
  }
  malloc_trim(0);
}

// Removed entries stay (their ids may be in taken results) until the
// index is compacted; after much churn, that is due.
bool Engine::TooManyDead() const { return index_->dead > std::max<size_t>(100000, index_->Count() / 4); }

// Folders whose modification time moved since they were listed.
void Engine::ChangedTimes(const std::vector<uint32_t>& folders, std::vector<uint32_t>& out) const {
  for (uint32_t f : folders)
    if (FolderMtime(index_->FolderPath(f)) != index_->folder_mtime[f]) out.push_back(f);
}

void Engine::NextFolders(uint32_t& cursor, uint32_t end, size_t max_entries, std::vector<uint32_t>& out) const {
  for (size_t entries = 0; cursor < end && entries < max_entries; ++cursor) {
    if (!index_->LiveFolder(cursor)) continue;
    out.push_back(cursor);
    entries += 1 + index_->child_count[cursor];
  }
}

size_t Engine::NextInTurn(uint32_t& cursor, size_t max_folders, size_t max_entries, bool unwatched,
                          std::vector<uint32_t>& out) const {
  uint32_t folders = index_->Folders(), seen = 0;
  size_t taken = 0, entries = 0;
  for (; seen < folders && taken < max_folders && entries < max_entries; ++seen) {
    if (cursor >= folders) cursor = 0;
    uint32_t f = cursor++;
    if (!index_->LiveFolder(f) || (unwatched && watcher_.Watched(f))) continue;
    out.push_back(f);
    ++taken;
    entries += 1 + index_->child_count[f];
  }
  return seen;
}

void Engine::Update(const Changes& changes, std::vector<uint32_t>& recheck) {
  if (changes.Empty()) return;
  uint64_t cpu = ThreadCpuNs();
  Diff diff = Check(*index_, changes, config_.sizes);
  // A new folder may be one whose events the kernel was told to drop (a
  // busy folder moved in): it is walked once they come again.
  if (std::any_of(diff.added.begin(), diff.added.end(), [](const auto& add) { return add.second.folder; }))
    watcher_.Unignore();
  if (!aside_) {
    NewFolders folders = TakeNewFolders(*index_, diff);
    if (!folders.Empty()) WalkAside(std::move(folders));
  } else {
    // Those being walked aside are looked at again when they are merged.
    const NewFolders& walking = aside_->folders;
    std::erase_if(diff.added, [&](const std::pair<uint32_t, DirEntry>& add) {
      for (size_t t = 0; t < walking.tops.size(); ++t)
        if (walking.parents[t] == add.first && walking.tops[t].name == add.second.name) return true;
      return false;
    });
  }
  if (diff.folders_listed > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    stats_.lookups += diff.folders_listed;
  }
  if (diff.Nothing()) return;
  Applied applied = Apply(*index_, index_lock_, diff, config_.sizes);
  look_for_.insert(look_for_.end(), applied.look_for.begin(), applied.look_for.end());
  watcher_.Untrack(*index_, applied.removed_folders);
  std::vector<uint32_t> listed;
  for (const auto& [f, mtime] : diff.listed) listed.push_back(f);
  watcher_.Retry(listed);
  std::vector<uint32_t> fresh = watcher_.Track(*index_, applied.first_new_folder);
  recheck.insert(recheck.end(), fresh.begin(), fresh.end());
  Count(applied, cpu);
}

void Engine::WalkAside(NewFolders folders) {
  watcher_.Hold();
  aside_ = std::make_unique<Aside>();
  aside_->folders = std::move(folders);
  Aside* aside = aside_.get();
  aside->thread = std::thread([this, aside] {
    WalkNew(aside->folders, config_.sizes, aside->staged);
    aside->done = true;
    Wake();
  });
  pthread_setname_np(aside->thread.native_handle(), "engine-aside");
}

// The folders walked aside go in with the usual short swap. What changed
// in them during their walk comes from the held events (or, with inotify,
// from listing them again once watched); a top that went or was replaced
// meanwhile is looked at again.
void Engine::MergeAside(Changes& changes, std::vector<uint32_t>& recheck, bool& lost) {
  std::unique_ptr<Aside> aside = std::move(aside_);
  aside->thread.join();
  uint64_t cpu = ThreadCpuNs();
  const NewFolders& folders = aside->folders;
  bool placed = std::all_of(folders.parents.begin(), folders.parents.end(),
                            [&](uint32_t f) { return index_->LiveFolder(f); });
  if (!placed) {
    for (size_t t = 0; t < folders.tops.size(); ++t)
      if (index_->LiveFolder(folders.parents[t])) changes.named.push_back({folders.parents[t], folders.tops[t].name});
  } else {
    Applied applied = Apply(*index_, index_lock_, Diff{}, config_.sizes, std::move(aside->staged));
    look_for_.insert(look_for_.end(), applied.look_for.begin(), applied.look_for.end());
    std::vector<uint32_t> fresh = watcher_.Track(*index_, applied.first_new_folder);
    recheck.insert(recheck.end(), fresh.begin(), fresh.end());
    Count(applied, cpu);
    for (uint32_t f = applied.first_new_folder; f < index_->Folders(); ++f) {
      uint32_t e = index_->folder_entry[f], parent = index_->parent[e];
      if (parent >= applied.first_new_folder) continue;  // under a top
      uint64_t ino, dev;
      int64_t mtime;
      int fd = OpenFolder(index_->FolderPath(f), ino, mtime, dev);
      if (fd >= 0) close(fd);
      if (ino != index_->folder_ino[f]) changes.named.push_back({parent, index_->Name(e)});
    }
  }
  watcher_.Replay(*index_, changes, lost);
}

void Engine::Count(const Applied& applied, uint64_t cpu) {
  if (applied.entries == 0) return;
  NoteBusy();
  std::lock_guard<std::mutex> lock(mutex_);
  ++stats_.updates;
  stats_.entries += applied.entries;
  stats_.writer_cpu_ns += ThreadCpuNs() - cpu;
  stats_.longest_hold_ns = std::max(stats_.longest_hold_ns, applied.hold_ns);
}

std::unique_ptr<QueryBuffers> Engine::TakeBuffers() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spare_buffers_.empty()) return std::make_unique<QueryBuffers>();
  std::unique_ptr<QueryBuffers> buffers = std::move(spare_buffers_.back());
  spare_buffers_.pop_back();
  return buffers;
}

void Engine::GiveBack(std::unique_ptr<QueryBuffers> buffers) {
  std::lock_guard<std::mutex> lock(mutex_);
  spare_buffers_.push_back(std::move(buffers));
}

void Engine::Query(std::string_view text, uint32_t sort, uint32_t max, Results& r) {
  WaitReady();
  std::vector<std::string> words;
  bool can_match = ParseQuery(text, words);
  std::unique_ptr<QueryBuffers> buffers = TakeBuffers();
  {
    std::shared_lock<std::shared_mutex> read(index_lock_);
    r.index = index_;
    r.ids.clear();
    if (can_match) {
      Search(*index_, words, buffers->hits);
      SortResults(*index_, sort, max, *buffers, r.ids);
    }
  }
  GiveBack(std::move(buffers));
  NoteBusy();
}

std::string Engine::Rows(const Results& results, uint32_t first, uint32_t count) {
  std::string out;
  if (!results.index) return out;
  const Index& index = *results.index;
  std::shared_lock<std::shared_mutex> read(index_lock_);
  for (uint64_t k = first; k < uint64_t(first) + count && k < results.ids.size(); ++k) {
    uint32_t id = results.ids[k];
    std::string folder = index.FolderPath(index.parent[id]);
    std::string name = index.Name(id);
    PutU64(out, index.Size(id));
    out += static_cast<char>((index.flags[id] & kFolder) ? 1 : 0);
    PutU32(out, static_cast<uint32_t>(folder.size()));
    out += folder;
    PutU32(out, static_cast<uint32_t>(name.size()));
    out += name;
  }
  return out;
}

bool Engine::Save() {
  WaitReady();
  std::string bytes;
  {
    std::shared_lock<std::shared_mutex> read(index_lock_);
    bytes = SerializeDatabase(*index_);
  }
  return WriteDatabase(bytes, config_.database);
}

bool Engine::Rebuild() {
  uint64_t ticket;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_) {
      // The start's own walk, under way when asked, is the rebuild.
      changed_.wait(lock, [&] { return ready_; });
      if (started_by_walk_) return true;
    }
    ticket = ++rebuilds_asked_;
  }
  Wake();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return rebuilds_done_ >= ticket || stop_; });
  return rebuilds_done_ >= ticket;
}

}  // namespace engine
