#include "file_within.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/runtime/paths.h"

namespace sys {

namespace {

std::optional<std::string> Resolved(const rt::Text& path) {
  char buf[PATH_MAX];
  if (path.empty() || !realpath(rt::NativePath(path).c_str(), buf)) return std::nullopt;
  return std::string(buf);
}

}  // namespace

std::optional<rt::Bytes> ReadFileWithin(const rt::Text& folder, const rt::Text& path, std::size_t maxBytes) {
  auto root = Resolved(folder);
  auto file = Resolved(path);
  if (!root || !file) return std::nullopt;
  if (root->back() != '/') *root += '/';
  if (file->compare(0, root->size(), *root) != 0) return std::nullopt;
  // The resolved name holds no link any more: one that appears now is refused.
  int fd = open(file->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<rt::Bytes> data;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= maxBytes) {
    rt::Bytes bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    bool failed = false;
    while (done < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // A file that shrank while it was read keeps what was there.
    bytes.resize(done);
    if (!failed) data = std::move(bytes);
  }
  close(fd);
  return data;
}

}  // namespace sys
