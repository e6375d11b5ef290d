#include "bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace rt {

std::optional<Bytes> ReadBoundedFileAt(const std::string& nativePath, std::size_t maxBytes, int openFlags) {
  // Without O_NONBLOCK, opening a pipe waits for a writer.
  const int fd = open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | openFlags);
  if (fd < 0) return std::nullopt;
  std::optional<Bytes> result;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= maxBytes) {
    try {
      Bytes data(static_cast<std::size_t>(st.st_size));
      std::size_t done = 0;
      // One byte past the size tells a file that grew while it was read.
      char extra;
      for (;;) {
        const bool inside = done < data.size();
        const ssize_t n = inside ? read(fd, data.data() + done, data.size() - done) : read(fd, &extra, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (!inside && n > 0)) break;
        if (n == 0) {
          data.resize(done);  // a file that shrank keeps what was there
          result = std::move(data);
          break;
        }
        done += static_cast<std::size_t>(n);
      }
    } catch (const std::bad_alloc&) {
    }
  }
  close(fd);
  return result;
}

}  // namespace rt
