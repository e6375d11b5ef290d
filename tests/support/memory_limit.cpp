#include "memory_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace test {
namespace {

// The address space the process holds now (VmSize), in bytes.
std::size_t AddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

}  // namespace

int RunWithinMemory(std::size_t extraBytes, const std::function<int()>& work) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const std::size_t used = AddressSpace();
    const rlimit limit{used + extraBytes, used + extraBytes};
    if (!used || setrlimit(RLIMIT_AS, &limit) != 0) _exit(255);
    _exit(work() & 0xFF);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test
