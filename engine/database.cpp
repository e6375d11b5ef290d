#include "engine/database.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/order.h"

namespace engine {
namespace {

constexpr char kMagic[8] = {'A', 'S', 'T', 'I', 'D', 'X', '0', '5'};
constexpr size_t kFamily = 6;  // "ASTIDX": a database of any version

uint64_t Checksum(const char* data, size_t n) {
  const uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full;
  uint64_t h[4] = {k1, k2, k1 ^ k2, n};
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int l = 0; l < 4; ++l) {
      uint64_t w;
      std::memcpy(&w, data + i + 8 * l, 8);
      h[l] = (h[l] ^ w) * k1;
      h[l] = (h[l] << 31 | h[l] >> 33) * k2;
    }
  }
  uint64_t r = h[0] ^ (h[1] * k1) ^ (h[2] * k2) ^ (h[3] << 7 | h[3] >> 57);
  for (; i < n; ++i) r = (r ^ static_cast<unsigned char>(data[i])) * k1;
  return r ^ (r >> 29);
}

// Each array is saved as its length in bytes and its bytes; the sum at the
// end of the file is made of each array's checksum in turn.
uint64_t Fold(uint64_t sum, const void* data, uint64_t bytes) {
  sum = (sum ^ Checksum(static_cast<const char*>(data), bytes) ^ bytes) * 0x9E3779B185EBCA87ull;
  return sum ^ (sum >> 31);
}

class Writer {
 public:
  template <typename V>
  void Vec(const V& v) {
    uint64_t bytes = v.size() * sizeof(typename V::value_type);
    buf_.append(reinterpret_cast<const char*>(&bytes), 8);
    buf_.append(reinterpret_cast<const char*>(v.data()), bytes);
    sum_ = Fold(sum_, v.data(), bytes);
  }
  uint64_t sum() const { return sum_; }
  std::string& buf() { return buf_; }

 private:
  std::string buf_;
  uint64_t sum_ = 0;
};

// Reads the arrays straight into place, each length checked against what
// the file still holds.
class Reader {
 public:
  Reader(int fd, uint64_t size) : fd_(fd), left_(size) {}
  bool Bytes(void* p, uint64_t n) {
    if (n > left_) return false;
    left_ -= n;
    for (char* at = static_cast<char*>(p); n > 0;) {
      ssize_t got = read(fd_, at, n);
      if (got <= 0) return false;
      at += got, n -= got;
    }
    return true;
  }
  template <typename V>
  bool Vec(V& v) {
    uint64_t bytes;
    if (!Bytes(&bytes, 8)) return false;
    using T = typename V::value_type;
    if (bytes % sizeof(T) != 0 || bytes > left_) return false;
    v.resize(bytes / sizeof(T));
    if (bytes > 0 && !Bytes(v.data(), bytes)) return false;  // an empty vector's data() may be null
    sum_ = Fold(sum_, v.data(), bytes);
    return true;
  }
  uint64_t left() const { return left_; }
  uint64_t sum() const { return sum_; }

 private:
  int fd_;
  uint64_t left_;
  uint64_t sum_ = 0;
};

// Each id of a list below n, each once, each taken by want, and all of those.
template <typename Want>
bool Permutation(const std::vector<uint32_t>& list, size_t n, Want want) {
  std::vector<bool> taken(n, false);
  size_t wanted = 0;
  for (size_t i = 0; i < n; ++i) wanted += want(i);
  if (list.size() != wanted) return false;
  for (uint32_t id : list) {
    if (id >= n || taken[id] || !want(id)) return false;
    taken[id] = true;
  }
  return true;
}

bool Consistent(const Index& x, const std::vector<uint32_t>& by_name) {
  size_t n = x.flags.size(), folders = x.folder_entry.size();
  if (x.fold_off.size() != n + 1 || x.parent.size() != n || x.size.size() != n) return false;
  if (x.fold_off[0] != 0 || x.fold_off[n] != x.folded.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    if (x.fold_off[i + 1] <= x.fold_off[i]) return false;
    const char* start = x.folded.data() + x.fold_off[i];
    const char* end = x.folded.data() + x.fold_off[i + 1];
    const char* zero = static_cast<const char*>(std::memchr(start, 0, end - start));
    if (!zero || std::memchr(zero + 1, 0, end - zero - 1)) return false;  // one zero an entry
    if (!(x.flags[i] & kRawName)) {
      if (zero != end - 1) return false;
    } else if (zero + 1 == end || (zero[1] != 1 && zero[1] != 2)) {
      return false;
    } else if (zero[1] == 1) {
      for (const char* p = zero + 2; p < end; ++p) {
        size_t k = static_cast<uint8_t>(*p) - size_t(1);  // no zero: at least 1
        if (k >= static_cast<size_t>(zero - start) || start[k] < 'a' || start[k] > 'z') return false;
      }
    }
  }
  if (x.folder_mtime.size() != folders || x.folder_ino.size() != folders) return false;
  for (size_t f = 0; f < folders; ++f) {
    if (x.folder_entry[f] >= n || (f > 0 && x.folder_entry[f] <= x.folder_entry[f - 1])) return false;
    if (!(x.flags[x.folder_entry[f]] & kFolder)) return false;
  }
  // A size too big for its place is there whole, and only such a size.
  size_t big = 0;
  for (size_t i = 0; i < n; ++i) big += x.size[i] == kBigSize;
  if (big != x.big_size.size()) return false;
  for (const auto& [id, value] : x.big_size)
    if (id >= n || x.size[id] != kBigSize || value < kBigSize) return false;
  size_t folder_flags = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t fl = x.flags[i];
    folder_flags += (fl & kFolder) != 0;
    if (fl & kRoot) {
      if (x.parent[i] != kNone || !(fl & kFolder)) return false;
    } else if (x.parent[i] >= folders || x.folder_entry[x.parent[i]] >= i) {
      return false;
    }
  }
  if (folder_flags != folders) return false;
  // The orders: each live entry (folder) in them once, and nothing else.
  return Permutation(by_name, n, [&](size_t i) { return x.Live(static_cast<uint32_t>(i)); }) &&
         Permutation(x.folder_order, folders, [&](size_t f) { return x.LiveFolder(static_cast<uint32_t>(f)); });
}

}  // namespace

std::string SerializeDatabase(const Index& index) {
  Writer w;
  w.buf().append(kMagic, 8);
  w.Vec(index.folded);
  w.Vec(index.fold_off);
  w.Vec(index.parent);
  w.Vec(index.size);
  std::vector<std::pair<uint32_t, uint64_t>> big(index.big_size.begin(), index.big_size.end());
  std::sort(big.begin(), big.end());
  std::vector<uint32_t> big_ids;
  std::vector<uint64_t> big_values;
  for (const auto& [id, value] : big) big_ids.push_back(id), big_values.push_back(value);
  w.Vec(big_ids);
  w.Vec(big_values);
  w.Vec(index.flags);
  w.Vec(index.folder_entry);
  w.Vec(index.folder_mtime);
  w.Vec(index.folder_ino);
  w.Vec(index.by_name.Flatten());
  w.Vec(index.folder_order);
  uint64_t sum = w.sum();
  w.buf().append(reinterpret_cast<const char*>(&sum), 8);
  return std::move(w.buf());
}

bool WriteDatabase(const std::string& bytes, const std::string& path) {
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());  // created 0600
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += n;
  }
  bool ok = done == bytes.size() && fchmod(fd, 0600) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool SaveDatabase(const Index& index, const std::string& path) { return WriteDatabase(SerializeDatabase(index), path); }

void RemoveStaleSaves(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  int dfd = dirfd(d);
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // mkstemp's six letters or digits after the database's name and a dot
    if (name.size() != base.size() + 7 || name.compare(0, base.size() + 1, base + ".") != 0 ||
        !std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    int fd = openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    char head[kFamily] = {};
    bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0600 &&
                (st.st_size == 0 || (read(fd, head, kFamily) == static_cast<ssize_t>(kFamily) &&
                                     std::memcmp(head, kMagic, kFamily) == 0));
    close(fd);
    if (ours) unlinkat(dfd, name.c_str(), 0);
  }
  closedir(d);
}

bool LoadDatabase(const std::string& path, Index& index) {
  // Without blocking: a pipe or device in its place is no database, not a wait.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  Index x;
  std::vector<uint32_t> by_name, big_ids;
  std::vector<uint64_t> big_values;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 16;
  char magic[8];
  uint64_t sum = 0;
  if (ok) {
    Reader r(fd, st.st_size);
    ok = r.Bytes(magic, 8) && std::memcmp(magic, kMagic, 8) == 0 && r.Vec(x.folded) && r.Vec(x.fold_off) &&
         r.Vec(x.parent) && r.Vec(x.size) && r.Vec(big_ids) && r.Vec(big_values) && r.Vec(x.flags) &&
         r.Vec(x.folder_entry) && r.Vec(x.folder_mtime) && r.Vec(x.folder_ino) && r.Vec(by_name) &&
         r.Vec(x.folder_order) && r.left() == 8 && r.Bytes(&sum, 8) && sum == r.sum();
  }
  close(fd);
  if (!ok || big_ids.size() != big_values.size()) return false;
  for (size_t k = 0; k < big_ids.size(); ++k) x.big_size[big_ids[k]] = big_values[k];
  if (!Consistent(x, by_name)) return false;
  x.by_name.Assign(by_name);
  PlaceFolders(x.folder_order, x.Folders(), x.folder_pos);
  x.CountChildren();
  x.MakeGrams();
  index = std::move(x);
  return true;
}

}  // namespace engine
