#include "engine/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/fold.h"
#include "engine/pool.h"

namespace engine {
namespace {

struct Child {
  uint32_t text_off;   // shown name, then its folded form, in Listing::text
  uint16_t name_len;
  uint16_t fold_len;
  uint32_t sub;        // listing number of a folder, kNone for a file
  bool linked;         // a file with other names; its inode and links are in Listing::linked
  uint64_t size;
};

struct Listing {
  std::string text;
  std::vector<Child> children;
  std::vector<std::pair<uint64_t, uint32_t>> linked;
  int64_t mtime = 0;
  uint64_t ino = 0;
  bool found = false;  // a folder, listed if it could be read
};

struct Task {
  uint32_t listing;
  std::string path;
  dev_t dev;
  uint64_t listed_ino;  // as its folder lists it; 0 for a top
};

int64_t Nanos(const struct statx_timestamp& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

template <typename OnEntry>
bool ReadDir(int fd, OnEntry on_entry) {
  alignas(8) char buf[64 * 1024];
  for (;;) {
    long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n < 0) return false;
    if (n == 0) return true;
    for (long off = 0; off < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buf + off);
      off += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      on_entry(name, d->d_type, static_cast<uint64_t>(d->d_ino));
    }
  }
}

// Type, size and number of names of one entry; d_type tells the type on
// most file systems. Sizes (and names) are asked for files only.
bool Inspect(int dir, const char* name, unsigned char type, bool sizes, bool& folder, uint64_t& size,
             uint32_t& links) {
  folder = type == DT_DIR;
  size = 0;
  links = 1;
  if (type != DT_UNKNOWN && (folder || !sizes)) return true;
  struct statx st;
  if (statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT,
            STATX_TYPE | STATX_SIZE | STATX_NLINK, &st) != 0)
    return type != DT_UNKNOWN;
  folder = S_ISDIR(st.stx_mode);
  if (!folder && sizes) size = st.stx_size, links = st.stx_nlink;
  return true;
}

class Walker {
 public:
  Walker(bool sizes, size_t threads) : sizes_(sizes), threads_(std::max<size_t>(1, std::min<size_t>(threads, 16))) {}

  uint32_t AddTop(const std::string& path, uint64_t dev, uint64_t ino) {
    struct stat st;
    if (dev == 0) dev = stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
    return Push(path, static_cast<dev_t>(dev), ino);
  }

  void Run() {
    std::vector<std::thread> threads;
    for (size_t i = 1; i < threads_; ++i) threads.emplace_back([this] { Work(); });
    Work();
    for (auto& t : threads) t.join();
  }

  std::deque<Listing>& listings() { return listings_; }

 private:
  uint32_t Push(std::string path, dev_t dev, uint64_t listed_ino) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t k = static_cast<uint32_t>(listings_.size());
    listings_.emplace_back();
    tasks_.push_back({k, std::move(path), dev, listed_ino});
    ++outstanding_;
    wake_.notify_one();
    return k;
  }

  void Work() {
    std::vector<std::pair<uint32_t, std::string>> subdirs;
    for (;;) {
      Task task;
      Listing* listing;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return !tasks_.empty() || outstanding_ == 0; });
        if (tasks_.empty()) return;
        task = std::move(tasks_.back());
        tasks_.pop_back();
        listing = &listings_[task.listing];
      }
      List(task, *listing);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--outstanding_ == 0) wake_.notify_all();
    }
  }

  void List(const Task& task, Listing& out) {
    uint64_t dev;
    int fd = OpenFolder(task.path, out.ino, out.mtime, dev);
    if (out.ino == 0) {
      // In a folder that may be read but not searched: there, by its listing.
      if (errno == EACCES && task.listed_ino != 0) out.ino = task.listed_ino, out.mtime = kUnreachable, out.found = true;
      return;
    }
    out.found = true;
    if (dev != task.dev || fd < 0) {
      if (fd >= 0) close(fd);  // another file system mounted here: walked as its own root, if at all
      return;                  // or a folder we may not read: listed, empty
    }
    std::string names;
    std::vector<Entry> entries;
    ReadDir(fd, [&](const char* name, unsigned char type, uint64_t ino) {
      entries.push_back({static_cast<uint32_t>(names.size()), type, false, false, 1, ino, 0});
      names.append(name);
      names += '\0';
    });
    // The entries of a large folder (a walk may be of that one folder
    // alone) are looked at by several threads.
    auto inspect = [&](size_t part, size_t parts) {
      for (size_t k = entries.size() * part / parts; k < entries.size() * (part + 1) / parts; ++k) {
        Entry& e = entries[k];
        e.ok = Inspect(fd, names.data() + e.name, e.type, sizes_, e.folder, e.size, e.links);
      }
    };
    size_t parts = std::min<size_t>(threads_, entries.size() / kShare);
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < parts; ++part) helpers.emplace_back(inspect, part, parts);
    inspect(0, std::max<size_t>(parts, 1));
    for (auto& t : helpers) t.join();
    close(fd);

    std::string folded;
    for (const Entry& e : entries) {
      if (!e.ok) continue;
      std::string_view n(names.data() + e.name);
      folded.clear();
      FoldName(n, folded);
      Child c{static_cast<uint32_t>(out.text.size()), static_cast<uint16_t>(n.size()),
              static_cast<uint16_t>(std::min<size_t>(folded.size(), 0xFFFF)), kNone, e.links > 1, e.size};
      if (e.links > 1) out.linked.push_back({e.ino, e.links});
      out.text.append(n);
      out.text.append(folded, 0, c.fold_len);
      if (e.folder) {
        std::string sub = task.path;
        if (sub.back() != '/') sub += '/';
        sub += n;
        c.sub = Push(std::move(sub), task.dev, e.ino);
      }
      out.children.push_back(c);
    }
  }

  struct Entry {
    uint32_t name;  // in the folder's names, zero-terminated
    unsigned char type;
    bool ok, folder;
    uint32_t links;
    uint64_t ino, size;
  };
  static constexpr size_t kShare = 4096;  // entries a thread looks at, at least

  bool sizes_;
  size_t threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Task> tasks_;
  std::deque<Listing> listings_;
  size_t outstanding_ = 0;
};

}  // namespace

std::vector<uint32_t> WalkInto(Index& index, const std::vector<WalkTop>& tops, bool sizes, size_t threads) {
  Walker walker(sizes, threads ? threads : PoolSize());
  std::vector<uint32_t> top_listing;
  for (const WalkTop& top : tops) top_listing.push_back(walker.AddTop(top.path, top.dev, top.ino));
  walker.Run();
  std::deque<Listing>& listings = walker.listings();

  size_t entries = 0, bytes = 0;
  for (const Listing& l : listings) entries += l.children.size(), bytes += l.text.size();
  uint32_t first = index.Count();
  index.Reserve(first + entries + tops.size(), index.folded.size() + bytes / 2 + bytes / 8,
                index.folder_entry.size() + listings.size());

  // Breadth order: (listing, folder number) pairs, appended as folders are added.
  std::vector<std::pair<uint32_t, uint32_t>> queue;
  queue.reserve(listings.size());
  std::vector<uint32_t> ids;
  std::string folded;
  for (size_t t = 0; t < tops.size(); ++t) {
    const Listing& l = listings[top_listing[t]];
    bool root = tops[t].root;
    if (!root && !l.found) {
      ids.push_back(kNone);  // gone before it was walked
      continue;
    }
    folded.clear();
    if (!root) FoldName(tops[t].name, folded);
    uint32_t folder;
    ids.push_back(index.Add(tops[t].name, folded, kNone, 0, kFolder | (root ? kRoot : 0), l.mtime, l.ino,
                            &folder));
    queue.push_back({top_listing[t], folder});
  }
  for (size_t q = 0; q < queue.size(); ++q) {
    Listing& l = listings[queue[q].first];
    size_t linked = 0;
    for (const Child& c : l.children) {
      std::string_view name(l.text.data() + c.text_off, c.name_len);
      std::string_view fold(l.text.data() + c.text_off + c.name_len, c.fold_len);
      if (c.sub == kNone) {
        uint32_t id = index.Add(name, fold, queue[q].second, c.size, 0);
        if (c.linked) {
          const auto& [ino, links] = l.linked[linked++];
          index.linked.Note(id, ino, links);
        }
      } else {
        const Listing& s = listings[c.sub];
        uint32_t folder;
        index.Add(name, fold, queue[q].second, 0, kFolder, s.mtime, s.ino, &folder);
        queue.push_back({c.sub, folder});
      }
    }
    l = Listing();  // free as we go
  }
  // Sum the new sizes bottom-up into the new folders.
  for (uint32_t id = index.Count(); id-- > first;) {
    uint32_t p = index.parent[id];
    if (p != kNone && index.folder_entry[p] >= first && index.size[id] != 0)
      index.SetSize(index.folder_entry[p], index.Size(index.folder_entry[p]) + index.Size(id));
  }
  return ids;
}

// Pieces short of the kernel's PATH_MAX (4096), cut after a '/'.
constexpr size_t kPathPiece = 4000;

PathAt::PathAt(const std::string& path) : dir(AT_FDCWD), path_(path) {
  rest = path_.c_str();
  while (std::strlen(rest) >= kPathPiece) {
    std::string_view left(rest);
    size_t cut = left.rfind('/', kPathPiece - 1);
    if (cut == std::string_view::npos || cut == 0) break;  // a name longer than any file system takes
    std::string piece(left.substr(0, cut));
    int next = openat(dir, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) close(dir);
    dir = next;
    rest += cut + 1;
    if (dir < 0) break;
  }
}

PathAt::~PathAt() {
  if (dir >= 0) close(dir);
}

int OpenFolder(const std::string& path, uint64_t& ino, int64_t& mtime, uint64_t& dev) {
  ino = 0;
  PathAt at(path);
  if (at.dir == -1) return -1;
  int fd = openat(at.dir, at.rest, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct statx st;
  bool known = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_MTIME | STATX_INO, &st) == 0
                       : statx(at.dir, at.rest, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                               STATX_TYPE | STATX_MTIME | STATX_INO, &st) == 0 && S_ISDIR(st.stx_mode);
  if (!known) {
    if (fd >= 0) close(fd);
    return -1;
  }
  ino = st.stx_ino;
  mtime = Nanos(st.stx_mtime);
  dev = makedev(st.stx_dev_major, st.stx_dev_minor);
  return fd;
}

bool Searchable(int fd) {
  struct statx st;
  return statx(fd, ".", AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0 || errno != EACCES;
}

int64_t FolderMtime(const std::string& path) {
  PathAt at(path);
  struct statx st;
  if (at.dir == -1 || statx(at.dir, at.rest, AT_NO_AUTOMOUNT, STATX_MTIME, &st) != 0)
    return errno == EACCES ? kUnreachable : -1;
  return Nanos(st.stx_mtime);
}

bool ReadFolder(int fd, bool sizes, std::vector<DirEntry>& out) {
  out.clear();
  return ReadDir(fd, [&](const char* name, unsigned char type, uint64_t ino) {
    DirEntry e;
    if (!Inspect(fd, name, type, sizes, e.folder, e.size, e.links)) return;
    e.name = name;
    e.ino = ino;
    out.push_back(std::move(e));
  });
}

bool StatEntry(int fd, const std::string& name, bool sizes, DirEntry& out) {
  struct statx st;
  if (statx(fd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT,
            STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MTIME | STATX_NLINK, &st) != 0)
    return false;
  out.name = name;
  out.folder = S_ISDIR(st.stx_mode);
  out.size = out.folder || !sizes ? 0 : st.stx_size;
  out.links = out.folder || !sizes ? 1 : st.stx_nlink;
  out.ino = st.stx_ino;
  out.mtime = Nanos(st.stx_mtime);
  return true;
}

}  // namespace engine
