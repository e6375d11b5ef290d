#include "engine/engine.h"

#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "engine/database.h"
#include "engine/protocol.h"
#include "engine/query.h"
#include "engine/sort.h"
#include "engine/update.h"
#include "engine/walk.h"

namespace engine {
namespace {

constexpr int kSettleMs = 50;    // changes are gathered this long before they are applied
constexpr int kPollMs = 1000;    // folders without a watch are compared this often,
constexpr size_t kPollBatch = 20000;  // this many at a time, in turn

int64_t FolderMtime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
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

void Engine::Start() { writer_ = std::thread([this] { Writer(); }); }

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

void Engine::Build() {
  Index fresh;
  std::vector<WalkTop> tops;
  for (const std::string& root : config_.roots) tops.push_back({root, root, kNone});
  WalkInto(fresh, tops, config_.sizes);
  fresh.Rank();
  fresh.ShrinkToFit();
  {
    std::unique_lock<std::shared_mutex> write(index_lock_);
    index_ = std::move(fresh);
    ++generation_;
  }
  malloc_trim(0);  // the walk's listings are gone: give their memory back
}

void Engine::Writer() {
  watcher_.Start();
  bool loaded = false;
  {
    Index saved;
    if (LoadDatabase(config_.database, saved) && SameRoots(saved, config_.roots)) {
      std::unique_lock<std::shared_mutex> write(index_lock_);
      index_ = std::move(saved);
      ++generation_;
      loaded = true;
    }
  }
  if (!loaded) {
    Build();
    // A database that was there but refused (corrupt, truncated, other
    // roots) is replaced at once; a missing one waits for a save request.
    if (access(config_.database.c_str(), F_OK) == 0) SaveDatabase(index_, config_.database);
  }
  watcher_.Track(index_, 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_ = true;
    started_by_walk_ = !loaded;
  }
  changed_.notify_all();

  // What changed while the engine did not run, or while the walk ran: every
  // folder is compared once.
  bool compare_all = true;
  size_t poll_next = 0;
  auto last_poll = std::chrono::steady_clock::now();
  for (;;) {
    uint64_t asked;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      asked = rebuilds_asked_;
    }
    if (asked != rebuilds_done_ || TooManyDead()) {
      watcher_.Reset();
      Build();
      watcher_.Track(index_, 0);
      compare_all = true;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        rebuilds_done_ = asked;
      }
      changed_.notify_all();
      continue;
    }
    auto now = std::chrono::steady_clock::now();
    if (compare_all || now - last_poll >= std::chrono::milliseconds(kPollMs)) {
      last_poll = now;
      std::vector<uint32_t> compared;
      if (compare_all) {
        AllFolders(compared);
      } else {
        std::vector<uint32_t> polled;
        watcher_.Polled(index_, polled);
        if (poll_next >= polled.size()) poll_next = 0;
        size_t end = std::min(polled.size(), poll_next + kPollBatch);
        compared.assign(polled.begin() + poll_next, polled.begin() + end);
        poll_next = end;
      }
      compare_all = false;
      ApplyChanges({}, compared);
    }
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - last_poll);
    int wait = std::max<int>(0, kPollMs - static_cast<int>(since.count()));
    struct pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {watcher_.fd(), POLLIN, 0}};
    if (poll(fds, watcher_.fd() >= 0 ? 2 : 1, wait) <= 0) continue;
    uint64_t v;
    ssize_t n = read(wake_fd_, &v, sizeof v);
    (void)n;  // only clears the counter; nothing may have been waiting
    if (watcher_.fd() >= 0 && (fds[1].revents & POLLIN)) {
      // Let a burst of events settle, then take them all.
      std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
      std::vector<uint32_t> listed;
      bool lost = false;
      watcher_.Read(index_, listed, lost);
      std::vector<uint32_t> compared;
      if (lost) AllFolders(compared);
      ApplyChanges(listed, compared);
    }
  }
}

// Removed entries stay (their ids may be in taken results) until a walk
// builds the index anew; after much churn, that walk is due.
bool Engine::TooManyDead() const {
  size_t dead = std::count_if(index_.flags.begin(), index_.flags.end(), [](uint8_t f) { return f & kDead; });
  return dead > std::max<size_t>(100000, index_.Count() / 4);
}

void Engine::AllFolders(std::vector<uint32_t>& out) const {
  for (uint32_t f = 0; f < index_.folder_entry.size(); ++f)
    if (!(index_.flags[index_.folder_entry[f]] & kDead)) out.push_back(f);
}

// Folders named by events are listed again at once; the compared ones only
// when their modification time moved.
void Engine::ApplyChanges(const std::vector<uint32_t>& listed, const std::vector<uint32_t>& compared) {
  std::vector<uint32_t> todo = listed;
  for (uint32_t f : compared)
    if (FolderMtime(index_.FolderPath(f)) != index_.folder_mtime[f]) todo.push_back(f);
  if (todo.empty()) return;
  uint32_t before = static_cast<uint32_t>(index_.folder_entry.size());
  RescanResult r = Rescan(index_, index_lock_, todo, config_.sizes);
  watcher_.Untrack(r.removed_folders);
  if (index_.folder_entry.size() > before) watcher_.Track(index_, before);
}

Results Engine::Query(std::string_view text, uint32_t sort, uint32_t max) {
  WaitReady();
  std::vector<std::string> words = ParseQuery(text);
  std::shared_lock<std::shared_mutex> read(index_lock_);
  Results r;
  r.generation = generation_;
  r.ids = Search(index_, words);
  SortResults(index_, sort, max, r.ids);
  return r;
}

std::string Engine::Rows(const Results& results, uint32_t first, uint32_t count) {
  std::string out;
  std::shared_lock<std::shared_mutex> read(index_lock_);
  if (results.generation != generation_) return out;
  for (uint64_t k = first; k < uint64_t(first) + count && k < results.ids.size(); ++k) {
    uint32_t id = results.ids[k];
    std::string folder = index_.FolderPath(index_.parent[id]);
    std::string name = index_.Name(id);
    PutU64(out, index_.size[id]);
    out += static_cast<char>((index_.flags[id] & kFolder) ? 1 : 0);
    PutU32(out, static_cast<uint32_t>(folder.size()));
    out += folder;
    PutU32(out, static_cast<uint32_t>(name.size()));
    out += name;
  }
  return out;
}

bool Engine::Save() {
  WaitReady();
  std::shared_lock<std::shared_mutex> read(index_lock_);
  return SaveDatabase(index_, config_.database);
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
