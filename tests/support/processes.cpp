#include "tests/support/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

extern char** environ;

namespace test {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// State and parent from /proc/<pid>/stat; the name before them may hold
// spaces and parentheses, so they are read after its last ")".
bool Status(pid_t pid, char* state, pid_t* parent) {
  std::string text = Read("/proc/" + std::to_string(pid) + "/stat");
  auto close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return false;
  *state = text[close + 2];
  *parent = static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
  return true;
}

bool NextIdWillBe(pid_t pid) {
  int fd = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string last = std::to_string(pid - 1);
  bool ok = write(fd, last.data(), last.size()) == static_cast<ssize_t>(last.size());
  close(fd);
  return ok;
}

}  // namespace

bool Gone(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  return !Status(pid, &state, &parent) || state == 'Z';
}

std::string CommandName(pid_t pid) {
  std::string name = Read("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::vector<pid_t> Descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      char state = 0;
      pid_t parent = 0;
      if (pid > 0 && Status(pid, &state, &parent) && state != 'Z') children.emplace(parent, pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> next{root};
  while (!next.empty()) {
    pid_t pid = next.back();
    next.pop_back();
    auto [from, to] = children.equal_range(pid);
    for (auto it = from; it != to; ++it) {
      found.push_back(it->second);
      next.push_back(it->second);
    }
  }
  return found;
}

pid_t StartWithId(pid_t pid) {
  char sleep[] = "sleep", seconds[] = "600";
  char* argv[] = {sleep, seconds, nullptr};
  // Another process or thread may take the id first on a busy machine (the
  // tests run side by side): many tries within a minute, each waiting until
  // whatever holds the id meanwhile has let it go.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  const std::string held = "/proc/" + std::to_string(pid);
  for (int attempt = 0; attempt < 500 && std::chrono::steady_clock::now() < deadline; ++attempt) {
    while (access(held.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!NextIdWillBe(pid)) return 0;
    pid_t started = 0;
    if (posix_spawn(&started, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) return 0;
    if (started == pid) return started;
    Reap(started);
  }
  return 0;
}

void Reap(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

pid_t HoldFolderLock(const std::string& dir) {
  int ready[2];
  if (pipe(ready) != 0) return 0;
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte;
  const bool held = holder > 0 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!held && holder > 0) Reap(holder);
  return held ? holder : 0;
}

}  // namespace test
