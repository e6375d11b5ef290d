#pragma once
// A benchmark case run in a child process of its own, so that its peak
// memory is its own and a case that crashes or runs too long ends only
// itself.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace bench {

struct ChildRun {
  std::string found;  // what the case wrote back
  int status = 0;     // as wait4 gives it
  long peakMb = 0;
};

// Runs `run` in a child that `alarm`s after `limitSeconds` (0: no limit).
inline ChildRun RunInChild(const std::function<std::string()>& run, unsigned limitSeconds = 0) {
  ChildRun result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    if (limitSeconds) alarm(limitSeconds);
    const std::string found = run();
    if (write(pipeFds[1], found.data(), found.size()) < 0) _exit(1);
    _exit(0);
  }
  close(pipeFds[1]);
  char buffer[256];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    result.found.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  rusage usage{};
  wait4(pid, &result.status, 0, &usage);
  result.peakMb = usage.ru_maxrss / 1024;
  return result;
}

}  // namespace bench
