#include "picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "paths.h"

namespace rt {

Bytes ReadPictureFile(const Text& file) { return file.empty() ? Bytes{} : ReadPictureFileAt(NativePath(file)); }

Bytes ReadPictureFileAt(const std::string& nativePath) {
  // Without O_NONBLOCK, opening a pipe waits for a writer.
  const int fd = open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  Bytes data;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxPictureFileBytes) {
    try {
      data.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
      close(fd);
      return {};
    }
    std::size_t done = 0;
    // One byte past the size tells a file that grew while it was read.
    char extra;
    for (;;) {
      const bool inside = done < data.size();
      const ssize_t n = inside ? read(fd, data.data() + done, data.size() - done) : read(fd, &extra, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (!inside && n > 0)) {
        data.clear();
        break;
      }
      if (n == 0) {
        data.resize(done);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return data;
}

}  // namespace rt
