#include "named_event.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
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

// The name is held in two places: a folder only the user can reach, so that
// the user runs one instance, and the program's folder, so that two
// instances never share its files whatever runtime folder each was given.
// The kernel drops the locks when the process dies. A place without a lock
// file is passed over: the program starts rather than never.
std::vector<std::string> LockPaths(const std::string& name) {
  std::vector<std::string> paths;
  if (std::string dir = UserFolder(); !dir.empty()) paths.push_back(dir + "/" + name + ".lock");
  paths.push_back(rt::ProgramDirUtf8() + "/." + name + ".lock");
  return paths;
}

// Takes the name's locks for this process; false when another process has
// one of them (then none is kept) or none could be made.
bool Take(const std::string& name, bool* busy) {
  *busy = false;
  if (held.count(name)) return true;
  std::vector<int> fds;
  for (const std::string& path : LockPaths(name)) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      *busy = true;
      break;
    }
    fds.push_back(fd);
  }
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
