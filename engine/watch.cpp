#include "engine/watch.h"

#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace engine {
namespace {

constexpr uint64_t kFanMask = FAN_CREATE | FAN_DELETE | FAN_MOVED_FROM | FAN_MOVED_TO | FAN_MODIFY | FAN_ONDIR;
constexpr uint32_t kInMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ONLYDIR |
                             IN_DONT_FOLLOW | IN_EXCL_UNLINK;

uint64_t Fsid(const fsid_t& id) {
  uint64_t v;
  static_assert(sizeof id == sizeof v);
  std::memcpy(&v, &id, sizeof v);
  return v;
}

uint64_t InodeKey(size_t mount, uint64_t ino) { return ino ^ (static_cast<uint64_t>(mount) << 56); }

}  // namespace

Watcher::Watcher(std::string kind, std::vector<std::string> roots) : roots_(std::move(roots)) {
  if (kind == "inotify") kind_ = kInotify;
  else if (kind == "poll") kind_ = kPoll;
  else kind_ = kFanotify;  // the best; falls back in Start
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
    size_t max = 8192;
    std::ifstream("/proc/sys/fs/inotify/max_user_watches") >> max;
    budget_ = max / 2;  // leave the other half to the user's other programs
  }
}

void Watcher::Reset() {
  by_inode_.clear();
  if (kind_ == kInotify) {
    for (auto& [wd, f] : by_wd_) inotify_rm_watch(fd_, wd);
    by_wd_.clear();
  }
  wd_.clear();
}

void Watcher::Track(const Index& index, uint32_t first_folder) {
  size_t folders = index.folder_entry.size();
  wd_.resize(folders, -1);
  if (kind_ == kFanotify) {
    // The root (and so the file system) of every new folder, through its parent.
    for (uint32_t f = first_folder; f < folders; ++f) {
      uint32_t e = index.folder_entry[f];
      if (index.flags[e] & kDead) continue;
      uint32_t top = f;
      while (index.parent[index.folder_entry[top]] != kNone) top = index.parent[index.folder_entry[top]];
      std::string root = index.Name(index.folder_entry[top]);
      for (size_t m = 0; m < roots_.size(); ++m)
        if (roots_[m] == root) by_inode_[InodeKey(m, index.folder_ino[f])] = f;
    }
    return;
  }
  if (kind_ != kInotify) return;
  for (uint32_t f = first_folder; f < folders && by_wd_.size() < budget_; ++f) {
    if (index.flags[index.folder_entry[f]] & kDead) continue;
    int wd = inotify_add_watch(fd_, index.FolderPath(f).c_str(), kInMask);
    if (wd < 0) continue;
    wd_[f] = wd;
    by_wd_[wd] = f;
  }
}

void Watcher::Untrack(const std::vector<uint32_t>& folders) {
  if (kind_ != kInotify) return;
  for (uint32_t f : folders) {
    if (f >= wd_.size() || wd_[f] < 0) continue;
    auto it = by_wd_.find(wd_[f]);
    if (it != by_wd_.end() && it->second == f) {
      inotify_rm_watch(fd_, wd_[f]);
      by_wd_.erase(it);
    }
    wd_[f] = -1;
  }
}

void Watcher::Read(const Index& index, std::vector<uint32_t>& dirty, bool& everything) {
  if (kind_ == kFanotify) ReadFanotify(index, dirty, everything);
  else if (kind_ == kInotify) ReadInotify(dirty, everything);
}

void Watcher::ReadInotify(std::vector<uint32_t>& dirty, bool& everything) {
  alignas(struct inotify_event) char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t off = 0; off < n;) {
      auto* ev = reinterpret_cast<struct inotify_event*>(buf + off);
      off += sizeof(struct inotify_event) + ev->len;
      if (ev->mask & IN_Q_OVERFLOW) everything = true;
      auto it = by_wd_.find(ev->wd);
      if (it == by_wd_.end()) continue;
      if (ev->mask & IN_IGNORED) {
        wd_[it->second] = -1;
        by_wd_.erase(it);
        continue;
      }
      dirty.push_back(it->second);
    }
  }
}

void Watcher::ReadFanotify(const Index& index, std::vector<uint32_t>& dirty, bool& everything) {
  char buf[64 * 1024];
  std::unordered_map<std::string, uint32_t> seen;  // handles resolved in this read
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return;
    // Records follow each other without padding: read them through copies.
    for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(struct fanotify_event_metadata)) <= n;) {
      struct fanotify_event_metadata ev;
      std::memcpy(&ev, buf + off, sizeof ev);
      if (ev.event_len < sizeof ev || ev.event_len > n - off) break;
      const char* record = buf + off;
      off += ev.event_len;
      if (ev.mask & FAN_Q_OVERFLOW) {
        everything = true;
        continue;
      }
      if (ev.fd >= 0) close(ev.fd);
      struct fanotify_event_info_fid info;
      struct file_handle fh;
      if (ev.event_len < ev.metadata_len + sizeof info + sizeof fh) continue;
      std::memcpy(&info, record + ev.metadata_len, sizeof info);
      std::memcpy(&fh, record + ev.metadata_len + sizeof info, sizeof fh);
      if (info.hdr.info_type != FAN_EVENT_INFO_TYPE_DFID_NAME ||
          ev.metadata_len + sizeof info + sizeof fh + fh.handle_bytes > ev.event_len)
        continue;
      std::string key(record + ev.metadata_len, sizeof info + sizeof fh + fh.handle_bytes);
      auto hit = seen.find(key);
      if (hit != seen.end()) {
        if (hit->second != kNone) dirty.push_back(hit->second);
        continue;
      }
      uint32_t folder = kNone;
      uint64_t fsid;
      std::memcpy(&fsid, &info.fsid, sizeof fsid);
      for (size_t m = 0; m < mounts_.size() && folder == kNone; ++m) {
        if (mounts_[m].first != fsid) continue;
        // The handle may sit unaligned in the buffer: open a copy.
        std::string copy(key.substr(sizeof info));
        int dir = open_by_handle_at(mounts_[m].second, reinterpret_cast<struct file_handle*>(copy.data()), O_PATH);
        if (dir < 0) continue;
        struct stat st;
        if (fstat(dir, &st) == 0) {
          auto it = by_inode_.find(InodeKey(m, st.st_ino));
          if (it != by_inode_.end() && it->second < index.folder_entry.size() &&
              !(index.flags[index.folder_entry[it->second]] & kDead))
            folder = it->second;
        }
        close(dir);
      }
      seen.emplace(std::move(key), folder);
      if (folder != kNone) dirty.push_back(folder);
    }
  }
}

void Watcher::Polled(const Index& index, std::vector<uint32_t>& out) const {
  if (kind_ == kFanotify) return;
  for (uint32_t f = 0; f < index.folder_entry.size(); ++f) {
    if (index.flags[index.folder_entry[f]] & kDead) continue;
    if (kind_ == kPoll || f >= wd_.size() || wd_[f] < 0) out.push_back(f);
  }
}

}  // namespace engine
