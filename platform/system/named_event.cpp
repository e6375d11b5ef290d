#include "named_event.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/runtime/paths.h"
#include "private_folder.h"

namespace sys {
namespace {

std::mutex lock;
std::map<std::string, std::vector<int>> held;  // name -> descriptors whose locks this process holds

// The user's folder for the marker: the session's runtime folder, also for
// a start whose environment does not name it.
std::string UserFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string session = "/run/user/" + std::to_string(geteuid());
  if ((!runtime || !*runtime) && IsPrivateFolder(session)) return session;
  return PrivateFolder();
}

enum class Place { kTaken, kBusy, kNone };

// An exclusive lock on the file at `path` (made 0600 when missing), on its
// one `byte` when given, else on the whole file; its descriptor goes to `fds`.
Place LockAt(const std::string& path, std::optional<off_t> byte, std::vector<int>& fds) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return Place::kNone;
  bool taken;
  if (byte) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = *byte;
    range.l_len = 1;
    taken = fcntl(fd, F_OFD_SETLK, &range) == 0;
  } else {
    taken = flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
  if (!taken) {
    close(fd);
    return Place::kBusy;
  }
  fds.push_back(fd);
  return Place::kTaken;
}

// Where the program folder's own byte lies in the user's lock file: a mix
// of its device and inode, below the largest offset a lock may have.
std::optional<off_t> ProgramFolderByte() {
  struct stat st;
  if (stat(rt::ProgramDirUtf8().c_str(), &st) != 0) return std::nullopt;
  std::uint64_t x = static_cast<std::uint64_t>(st.st_dev) * 0x9E3779B97F4A7C15u;
  x ^= static_cast<std::uint64_t>(st.st_ino);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return static_cast<off_t>((x ^ (x >> 31)) >> 2);
}

// The name is held in three places: a folder only the user can reach, as
// the environment names it, so that the user runs one instance; the
// program's folder, so that two instances (also of two users) never share
// its files; and the program folder's own byte in a file of the user's
// folder that no environment moves, so that this holds also where the
// program folder's file cannot be opened (a folder or a link in its place, a
// folder without write access, a file another user left). The kernel drops
// the locks when the process dies. A place that cannot be had is passed
// over: the program starts rather than never.
bool Take(const std::string& name, bool* busy) {
  *busy = false;
  if (held.count(name)) return true;
  std::vector<int> fds;
  Place place = Place::kNone;
  if (std::string dir = UserFolder(); !dir.empty()) place = LockAt(dir + "/" + name + ".lock", std::nullopt, fds);
  if (std::string dir = OwnFolder(); place != Place::kBusy && !dir.empty())
    if (std::optional<off_t> byte = ProgramFolderByte()) place = LockAt(dir + "/" + name + "-folders.lock", byte, fds);
  if (place != Place::kBusy) place = LockAt(rt::ProgramDirUtf8() + "/." + name + ".lock", std::nullopt, fds);
  *busy = place == Place::kBusy;
  if (*busy || fds.empty()) {
    for (int fd : fds) close(fd);
    return false;
  }
  held[name] = std::move(fds);
  return true;
}

}  // namespace

std::intptr_t OpenNamedEvent(const rt::Text& name) {
  std::lock_guard<std::mutex> guard(lock);
  bool busy = false;
  Take(codepage::GbkToUtf8(name), &busy);
  return busy ? 1 : 0;
}

std::intptr_t CreateNamedEvent(const rt::Text& name) {
  std::lock_guard<std::mutex> guard(lock);
  std::string key = codepage::GbkToUtf8(name);
  bool busy = false;
  if (Take(key, &busy)) return held[key].front() + 0x100;
  return busy ? 1 : 0;
}

}  // namespace sys
