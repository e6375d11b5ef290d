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

// The child's results are told from the exit codes of a process that was
// ended for it (a sanitizer ends one with 1).
constexpr int kReturned = 100;

}  // namespace

int RunWithinMemory(std::size_t extraBytes, const std::function<int()>& work, int processorSeconds) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const std::size_t used = AddressSpace();
    const rlimit limit{used + extraBytes, used + extraBytes};
    if (!used || setrlimit(RLIMIT_AS, &limit) != 0) _exit(255);
    const rlimit processor{static_cast<rlim_t>(processorSeconds), static_cast<rlim_t>(processorSeconds)};
    if (processorSeconds > 0 && setrlimit(RLIMIT_CPU, &processor) != 0) _exit(255);
    const int result = work();
    _exit(result >= 0 && result < kReturned ? kReturned + result : 255);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return code >= kReturned && code < 2 * kReturned ? code - kReturned : -1;
}

}  // namespace test
