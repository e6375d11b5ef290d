#include "named_event.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/codepage/codepage.h"
#include "private_folder.h"

namespace sys {
namespace {

std::mutex lock;
std::map<std::string, int> held;  // name -> descriptor whose lock this process holds

// The lock file lives in a folder only the user can reach; the kernel drops
// the lock when the process dies. Without such a folder there is no lock,
// and the program starts rather than never.
std::string LockPath(const std::string& name) {
  std::string dir = PrivateFolder();
  return dir.empty() ? std::string() : dir + "/" + name + ".lock";
}

// Takes the name's lock for this process; false when another process has it.
bool Take(const std::string& name, bool* busy) {
  *busy = false;
  if (held.count(name)) return true;
  std::string path = LockPath(name);
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    *busy = true;
    return false;
  }
  held[name] = fd;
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
  if (Take(key, &busy)) return held[key] + 0x100;
  return busy ? 1 : 0;
}

}  // namespace sys
