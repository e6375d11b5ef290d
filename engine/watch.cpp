#include "engine/watch.h"

#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/walk.h"

namespace engine {
namespace {

// A change of mode or owner (ATTRIB) may open a folder that could not be read.
constexpr uint64_t kFanMask =
    FAN_CREATE | FAN_DELETE | FAN_MOVED_FROM | FAN_MOVED_TO | FAN_MODIFY | FAN_ATTRIB | FAN_ONDIR;
constexpr uint32_t kInMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr size_t kMaxHandles = 65536;  // resolved directory handles kept
constexpr size_t kMaxHeld = 65536;     // events kept during a walk aside; beyond, they count as lost
constexpr uint32_t kIgnoreAfter = 256; // events from a folder not ours before the kernel is told to drop its events
constexpr size_t kMaxIgnored = 4096;   // folders so dropped (each mark holds its folder in the kernel's cache)
constexpr size_t kMaxOutside = 4096;   // changes of linked files outside our folders kept per read
// What changes the size of a file outside our folders (a write, or a cut,
// also by opening it to be written anew). A new name there changes nothing
// here: a copy made of links beside the root costs no look-up.
constexpr uint64_t kOutsideMask = FAN_MODIFY;

uint64_t Fsid(const fsid_t& id) {
  uint64_t v;
  static_assert(sizeof id == sizeof v);
  std::memcpy(&v, &id, sizeof v);
  return v;
}

uint64_t InodeKey(size_t mount, uint64_t ino) { return ino ^ (static_cast<uint64_t>(mount) << 56); }

// An event's entry name: a plain name, or empty for the folder itself.
std::string EventName(const char* p, const char* end) {
  const char* zero = static_cast<const char*>(std::memchr(p, 0, end - p));
  std::string name(p, zero ? zero : end);
  return name == "." ? std::string() : name;
}

void Note(uint32_t folder, std::string name, Changes& changes) {
  if (name.empty())
    changes.relist.push_back(folder);
  else
    changes.named.push_back({folder, std::move(name)});
}

}  // namespace

Watcher::Watcher(std::string kind, std::vector<std::string> roots) : roots_(std::move(roots)) {
  if (kind.rfind("inotify", 0) == 0) {
    kind_ = kInotify;
    if (kind.size() > 8 && kind[7] == ':') {
      budget_ = std::strtoul(kind.c_str() + 8, nullptr, 10);
      budget_forced_ = true;
    }
  } else if (kind == "poll") {
    kind_ = kPoll;
  } else {
    kind_ = kFanotify;  // the best; falls back in Start
  }
}

Watcher::~Watcher() {
  for (auto& m : mounts_) close(m.second);
  if (fd_ >= 0) close(fd_);
}

const char* Watcher::kind() const {
  return kind_ == kFanotify ? "fanotify" : kind_ == kInotify ? "inotify" : "poll";
}

void Watcher::Start() {
  if (kind_ == kFanotify) {
    fd_ = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    bool ok = fd_ >= 0;
    for (size_t r = 0; ok && r < roots_.size(); ++r) {
      int root = open(roots_[r].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      struct statfs sfs;
      ok = root >= 0 && fstatfs(root, &sfs) == 0 &&
           fanotify_mark(fd_, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, kFanMask, root, nullptr) == 0;
      if (root >= 0) mounts_.push_back({ok ? Fsid(sfs.f_fsid) : 0, root});
    }
    if (ok) return;
    for (auto& m : mounts_) close(m.second);
    mounts_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    kind_ = kInotify;  // not allowed here: CAP_SYS_ADMIN is needed
  }
  if (kind_ == kInotify) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
      kind_ = kPoll;
      return;
    }
    if (!budget_forced_) {
      size_t max = 8192;
      std::ifstream("/proc/sys/fs/inotify/max_user_watches") >> max;
      budget_ = max / 2;  // leave the other half to the user's other programs
    }
  }
}

void Watcher::Reset() {
  Unignore();
  by_inode_.Clear();
  if (kind_ == kInotify) {
    by_wd_.ForEach([&](uint64_t wd, uint32_t) { inotify_rm_watch(fd_, static_cast<int>(wd)); });
    by_wd_.Clear();
  }
  wd_.clear();
  rewatch_.clear();
  holding_ = false;
  held_.clear();
}

void Watcher::Hold() { holding_ = kind_ == kFanotify; }

void Watcher::Replay(const Index& index, Changes& changes, bool& lost) {
  if (held_.size() > kMaxHeld) lost = true;
  else
    for (Held& h : held_) {
      uint32_t folder = FolderOfHandle(index, h.key, h.fsid);
      if (folder != kNone) Note(folder, std::move(h.name), changes);
    }
  holding_ = false;
  held_.clear();
}

void Watcher::Renumber(const Index& index, const std::vector<uint32_t>& folder_map) {
  auto renumber = [&](FolderMap& map) {
    std::vector<std::pair<uint64_t, uint32_t>> pairs;
    map.ForEach([&](uint64_t key, uint32_t f) {
      if (f < folder_map.size() && folder_map[f] != kNone) pairs.push_back({key, folder_map[f]});
    });
    map.Clear();
    map.Set(std::move(pairs));
  };
  renumber(by_inode_);
  renumber(by_wd_);
  handles_.clear();
  wd_.assign(index.Folders(), -1);
  by_wd_.ForEach([&](uint64_t wd, uint32_t f) { wd_[f] = static_cast<int>(wd); });
  std::erase_if(rewatch_, [&](uint32_t& f) { return f >= folder_map.size() || (f = folder_map[f]) == kNone; });
}

size_t Watcher::RootPlace(const Index& index, uint32_t root) const {
  std::string name = index.Name(index.folder_entry[root]);
  return std::find(roots_.begin(), roots_.end(), name) - roots_.begin();
}

std::vector<uint32_t> Watcher::Track(const Index& index, uint32_t first_folder) {
  std::vector<uint32_t> fresh;
  uint32_t folders = index.Folders();
  wd_.resize(folders, -1);
  if (kind_ == kFanotify) {
    if (first_folder < folders) handles_.clear();  // a handle not ours may be a new folder's now
    std::vector<std::pair<uint64_t, uint32_t>> added;
    std::unordered_map<uint32_t, size_t> mount_of;  // root folder -> its place in roots_
    for (uint32_t f = first_folder; f < folders; ++f) {
      if (!index.LiveFolder(f)) continue;
      uint32_t root = index.RootOf(f);
      auto m = mount_of.find(root);
      if (m == mount_of.end()) m = mount_of.emplace(root, RootPlace(index, root)).first;
      if (m->second < roots_.size()) added.push_back({InodeKey(m->second, index.folder_ino[f]), f});
    }
    by_inode_.Set(std::move(added));
    return fresh;
  }
  if (kind_ != kInotify) return fresh;
  std::vector<uint32_t> todo;
  todo.swap(rewatch_);
  for (uint32_t f = first_folder; f < folders; ++f) todo.push_back(f);
  for (uint32_t f : todo) {
    if (by_wd_.size() >= budget_) break;
    if (f >= folders || wd_[f] >= 0 || !index.LiveFolder(f)) continue;
    int wd = AddWatch(index.FolderPath(f));
    if (wd < 0) continue;
    uint32_t old = by_wd_.Find(wd);  // the same folder under another number: the new one has it
    if (old != FolderMap::kAbsent) wd_[old] = -1;
    wd_[f] = wd;
    by_wd_.Set(wd, f);
    fresh.push_back(f);
  }
  return fresh;
}

// A watch on the folder itself, not through a link: opened first (by pieces
// when the path is long), then watched through its descriptor.
int Watcher::AddWatch(const std::string& path) {
  PathAt at(path);
  if (at.dir == AT_FDCWD) return inotify_add_watch(fd_, path.c_str(), kInMask | IN_DONT_FOLLOW);
  int dir = at.dir < 0 ? -1 : openat(at.dir, at.rest, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return -1;
  int wd = inotify_add_watch(fd_, ("/proc/self/fd/" + std::to_string(dir)).c_str(), kInMask);
  close(dir);
  return wd;
}

void Watcher::Retry(const std::vector<uint32_t>& folders) {
  if (kind_ != kInotify) return;
  for (uint32_t f : folders)
    if (f >= wd_.size() || wd_[f] < 0) rewatch_.push_back(f);
}

void Watcher::Untrack(const Index& index, const std::vector<uint32_t>& folders) {
  if (kind_ == kFanotify) {
    for (uint32_t f : folders) {
      size_t m = RootPlace(index, index.RootOf(f));
      uint64_t key = InodeKey(m, index.folder_ino[f]);
      if (m < roots_.size() && by_inode_.Find(key) == f) by_inode_.Erase(key);
    }
    return;
  }
  if (kind_ != kInotify) return;
  for (uint32_t f : folders) {
    if (f >= wd_.size() || wd_[f] < 0) continue;
    if (by_wd_.Find(wd_[f]) == f) {
      inotify_rm_watch(fd_, wd_[f]);
      by_wd_.Erase(wd_[f]);
    }
    wd_[f] = -1;
  }
}

void Watcher::Read(const Index& index, Changes& changes, bool& lost) {
  if (kind_ == kFanotify) ReadFanotify(index, changes, lost);
  else if (kind_ == kInotify) ReadInotify(index, changes, lost);
}

void Watcher::ReadInotify(const Index& index, Changes& changes, bool& lost) {
  alignas(struct inotify_event) char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
      auto* ev = reinterpret_cast<struct inotify_event*>(buf + off);
      off += sizeof(struct inotify_event) + ev->len;
      if (ev->mask & IN_Q_OVERFLOW) lost = true;
      uint32_t f = ev->wd >= 0 ? by_wd_.Find(ev->wd) : FolderMap::kAbsent;
      if (f == FolderMap::kAbsent) continue;
      if (ev->mask & IN_IGNORED) {
        // Removed, or made anew under the same name: its folder is checked,
        // and a folder still there is watched again.
        wd_[f] = -1;
        by_wd_.Erase(ev->wd);
        if (f < index.Folders() && index.LiveFolder(f)) {
          changes.relist.push_back(f);
          rewatch_.push_back(f);
        }
        continue;
      }
      Note(f, ev->len ? EventName(ev->name, ev->name + ev->len) : std::string(), changes);
    }
  }
}

uint32_t Watcher::FolderOfHandle(const Index& index, std::string_view key, uint64_t fsid) {
  auto hit = handles_.find(key);
  if (hit != handles_.end() && (hit->second.folder == kNone || index.LiveFolder(hit->second.folder))) {
    Handle& h = hit->second;
    // A folder not ours sending a flood: the kernel drops the rest. Not
    // while holding: events of folders walked aside are not ours yet.
    if (h.folder == kNone && ++h.events == kIgnoreAfter && !holding_) Ignore(key, fsid);
    return h.folder;
  }
  uint32_t folder = kNone;
  for (size_t m = 0; m < mounts_.size() && folder == kNone; ++m) {
    if (mounts_[m].first != fsid) continue;
    // The handle may sit unaligned in the buffer: open a copy.
    std::string copy(key.substr(sizeof(fsid_t)));
    int dir = open_by_handle_at(mounts_[m].second, reinterpret_cast<struct file_handle*>(copy.data()), O_PATH);
    if (dir < 0) continue;
    struct stat st;
    if (fstat(dir, &st) == 0) {
      uint32_t found = by_inode_.Find(InodeKey(m, st.st_ino));
      if (found < index.Folders() && index.LiveFolder(found)) folder = found;
    }
    close(dir);
  }
  if (handles_.size() >= kMaxHandles) handles_.clear();
  handles_.insert_or_assign(std::string(key), Handle{folder});
  return folder;
}

// The folder an event's handle names, opened with flags; -1 when none.
int Watcher::OpenHandle(std::string_view key, uint64_t fsid, int flags) const {
  for (const auto& [mount_fsid, mount_fd] : mounts_) {
    if (mount_fsid != fsid) continue;
    std::string copy(key.substr(sizeof(fsid_t)));  // the handle may sit unaligned in the buffer
    return open_by_handle_at(mount_fd, reinterpret_cast<struct file_handle*>(copy.data()), flags);
  }
  return -1;
}

// A file changed in a folder not ours: when it has other names (some may
// be ours), its inode and size.
void Watcher::Outside(std::string_view key, uint64_t fsid, const std::string& name, Changes& changes) {
  if (name.empty()) return;
  int dir = OpenHandle(key, fsid, O_PATH | O_CLOEXEC);
  if (dir < 0) return;
  struct statx st;
  ++lookups_;
  if (statx(dir, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT,
            STATX_TYPE | STATX_INO | STATX_NLINK | STATX_SIZE, &st) == 0 &&
      S_ISREG(st.stx_mode) && st.stx_nlink > 1)
    changes.outside.push_back(
        {st.stx_ino, st.stx_size, st.stx_nlink, static_cast<uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor))});
  close(dir);
}

void Watcher::Ignore(std::string_view key, uint64_t fsid) {
  if (ignored_ >= kMaxIgnored) return;
  int dir = OpenHandle(key, fsid, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  if (fanotify_mark(fd_, FAN_MARK_ADD | FAN_MARK_IGNORE_SURV, kFanMask | FAN_EVENT_ON_CHILD, dir, nullptr) == 0)
    ++ignored_;
  close(dir);
}

void Watcher::Unignore() {
  handles_.clear();  // their counts start again
  if (ignored_ == 0) return;
  fanotify_mark(fd_, FAN_MARK_FLUSH, 0, AT_FDCWD, nullptr);  // folder marks only: ours are file-system marks
  ignored_ = 0;
}

void Watcher::ReadFanotify(const Index& index, Changes& changes, bool& lost) {
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return;
    // Records follow each other without padding: read them through copies.
    for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(struct fanotify_event_metadata)) <= n;) {
      struct fanotify_event_metadata ev;
      std::memcpy(&ev, buf + off, sizeof ev);
      if (ev.event_len < sizeof ev || ev.event_len > n - off) break;
      const char* record = buf + off;
      const char* end = record + ev.event_len;
      off += ev.event_len;
      if (ev.mask & FAN_Q_OVERFLOW) {
        lost = true;
        continue;
      }
      if (ev.fd >= 0) close(ev.fd);
      struct fanotify_event_info_fid info;
      struct file_handle fh;
      const char* at = record + ev.metadata_len;
      if (ev.metadata_len < sizeof ev || end - at < static_cast<ptrdiff_t>(sizeof info + sizeof fh)) continue;
      std::memcpy(&info, at, sizeof info);
      std::memcpy(&fh, at + sizeof info, sizeof fh);
      if (info.hdr.info_type != FAN_EVENT_INFO_TYPE_DFID_NAME || fh.handle_bytes > MAX_HANDLE_SZ ||
          info.hdr.len > end - at || info.hdr.len < sizeof info + sizeof fh + fh.handle_bytes)
        continue;
      const char* name = at + sizeof info + sizeof fh + fh.handle_bytes;
      const char* info_end = at + info.hdr.len;
      uint64_t fsid;
      std::memcpy(&fsid, &info.fsid, sizeof fsid);
      // The directory: its file system and handle.
      std::string_view key(at + sizeof info.hdr, sizeof info.fsid + sizeof fh + fh.handle_bytes);
      uint32_t folder = FolderOfHandle(index, key, fsid);
      if (folder != kNone) {
        Note(folder, EventName(name, info_end), changes);
        continue;
      }
      if (holding_ && held_.size() <= kMaxHeld) held_.push_back({std::string(key), fsid, EventName(name, info_end)});
      if ((ev.mask & kOutsideMask) && !(ev.mask & FAN_ONDIR) && changes.outside.size() < kMaxOutside)
        Outside(key, fsid, EventName(name, info_end), changes);
    }
  }
}

}  // namespace engine
