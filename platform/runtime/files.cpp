#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "paths.h"

namespace rt {
namespace {

// The attribute file servers and Windows compatibility layers share; its
// simple form is the text "0x" + hex digits (newer servers add a binary
// record after a terminating zero byte).
constexpr const char* kDosAttrName = "user.DOSATTRIB";
constexpr unsigned kStoredBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

unsigned StoredBits(const std::string& native) {
  char buf[4096];
  ssize_t n = getxattr(native.c_str(), kDosAttrName, buf, sizeof buf);
  if (n <= 2 || buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return 0;
  unsigned value = 0;
  ssize_t i = 2;
  for (; i < n && i < 10; ++i) {
    char c = buf[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value << 4 | digit;
  }
  if (i == 2 || (i < n && buf[i] != '\0')) return 0;
  return value & kStoredBits;
}

unsigned Attributes(const std::string& native, const struct stat& st) {
  unsigned bits = StoredBits(native);
  if (S_ISDIR(st.st_mode)) bits |= kAttrDirectory;
  else if (!(st.st_mode & S_IWUSR)) bits |= kAttrReadOnly;
  return bits ? bits : kAttrNormal;
}

bool WriteAll(int fd, const Bytes& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Folder (with its "/", or empty) and name of a path.
std::pair<std::string, std::string> SplitPath(const std::string& native) {
  auto slash = native.rfind('/');
  if (slash == std::string::npos) return {std::string(), native};
  return {native.substr(0, slash + 1), native.substr(slash + 1)};
}

// Temporary files are named "." + name + ".tmp" + writer's id + "-" + count.
std::string TemporaryPrefix(const std::string& base) { return "." + base + ".tmp"; }

// The writer's id of a temporary file's name, or 0 when it is none of ours.
pid_t TemporaryWriter(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return 0;
  name.remove_prefix(prefix.size());
  auto dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == name.size()) return 0;
  auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
  if (!digits(name.substr(0, dash)) || !digits(name.substr(dash + 1))) return 0;
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

// A new file beside `native`, created with the umask's permissions.
int CreateTemporary(const std::string& native, std::string& tmp) {
  static std::atomic<unsigned> counter{0};
  auto [dir, base] = SplitPath(native);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = dir + TemporaryPrefix(base) + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncDirectoryOf(const std::string& native) {
  int fd = open(NativeFolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The original's permissions and DOS attribute go to its replacement.
void CopyMetadata(const std::string& native, const struct stat& st, int fd) {
  fchmod(fd, st.st_mode & 07777);
  char buf[4096];
  ssize_t n = getxattr(native.c_str(), kDosAttrName, buf, sizeof buf);
  if (n > 0) fsetxattr(fd, kDosAttrName, buf, static_cast<std::size_t>(n), 0);
}

}  // namespace

bool FileExists(const Text& file) {
  struct stat st;
  return !file.empty() && stat(NativePath(file).c_str(), &st) == 0;
}

std::optional<Bytes> TryReadFile(const Text& file) {
  if (file.empty()) return Bytes{};
  int fd = open(NativePath(file).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Bytes{};
    return std::nullopt;
  }
  Bytes data;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  close(fd);
  return data;
}

Bytes ReadFile(const Text& file) { return TryReadFile(file).value_or(Bytes{}); }

bool WriteFile(const Text& file, const Bytes& data) {
  if (file.empty()) return false;
  std::string native = NativePath(file);
  struct stat st;
  bool exists = stat(native.c_str(), &st) == 0;
  if (exists && (S_ISDIR(st.st_mode) || (Attributes(native, st) & kAttrReadOnly) ||
                 access(native.c_str(), W_OK) != 0))
    return false;
  std::string tmp;
  int fd = CreateTemporary(native, tmp);
  if (fd < 0) return false;
  if (exists) CopyMetadata(native, st, fd);
  bool ok = WriteAll(fd, data) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(tmp.c_str(), native.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  SyncDirectoryOf(native);
  return true;
}

void RemoveStaleTemporaries(const Text& file) {
  if (file.empty()) return;
  auto [dir, base] = SplitPath(NativePath(file));
  const std::string prefix = TemporaryPrefix(base);
  DIR* folder = opendir(dir.empty() ? "." : dir.c_str());
  if (!folder) return;
  while (dirent* entry = readdir(folder)) {
    pid_t writer = TemporaryWriter(entry->d_name, prefix);
    if (writer <= 0 || writer == getpid()) continue;
    if (kill(writer, 0) != 0 && errno == ESRCH) unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

bool DeleteFile(const Text& file) {
  if (file.empty()) return false;
  std::string native = NativePath(file);
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (Attributes(native, st) & kAttrReadOnly) return false;
  return unlink(native.c_str()) == 0;
}

bool SetFileAttributes(const Text& file, unsigned attributes) {
  if (file.empty()) return false;
  std::string native = NativePath(file);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return false;
  unsigned bits = attributes & kStoredBits;
  int rc;
  if (bits) {
    char text[16];
    int len = std::snprintf(text, sizeof text, "0x%x", bits);
    rc = setxattr(native.c_str(), kDosAttrName, text, static_cast<std::size_t>(len), 0);
  } else {
    rc = removexattr(native.c_str(), kDosAttrName);
    if (rc != 0 && errno == ENODATA) rc = 0;
  }
  return rc == 0 || errno == ENOTSUP;
}

unsigned GetFileAttributes(const Text& file) {
  if (file.empty()) return kAttrInvalid;
  std::string native = NativePath(file);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return kAttrInvalid;
  return Attributes(native, st);
}

}  // namespace rt
