#include "private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace sys {
namespace {

constexpr int kCandidates = 16;

// A folder this process has just made is its own: give it exactly 0700
// whatever the umask took away.
void MakePrivate(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0) return;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  fchmod(fd, 0700);
  close(fd);
}

std::string FirstOfSeries(const std::string& base) {
  const std::string first = base + "/assistant-" + std::to_string(geteuid());
  for (int n = 0; n < kCandidates; ++n) {
    std::string dir = n == 0 ? first : first + "-" + std::to_string(n);
    MakePrivate(dir);
    if (IsPrivateFolder(dir)) return dir;
  }
  return {};
}

}  // namespace

bool IsPrivateFolder(const std::string& dir) {
  struct stat link {};
  if (dir.empty() || lstat(dir.c_str(), &link) != 0 || !S_ISDIR(link.st_mode)) return false;
  // The folder opened is the one looked at, not one swapped in since.
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && st.st_dev == link.st_dev && st.st_ino == link.st_ino &&
            st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
  close(fd);
  return ok;
}

std::string PrivateFolder(const std::string& base) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && IsPrivateFolder(runtime))
    return runtime;
  return FirstOfSeries(base);
}

std::string OwnFolder(const std::string& base) {
  const std::string session = "/run/user/" + std::to_string(geteuid());
  return IsPrivateFolder(session) ? session : FirstOfSeries(base);
}

}  // namespace sys
