#include "child_process.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/codepage/codepage.h"

extern char** environ;

namespace sys {
namespace {

// A started child: its pidfd stays bound to that process, so a signal sent
// through it can never reach whoever gets the id after it.
struct Child {
  int pidfd = -1;
  bool ended = false;
};
std::mutex lock;
std::map<int, Child> children;

// Through the system calls: this C library's header declares them without C linkage.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
bool PidfdKill(int pidfd) { return syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0; }

struct Launch {
  std::string program, directory;
  std::vector<std::string> args;
};

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void RunChild(char* const* argv, const char* directory, pid_t parent, int report) {
  // The program's own handlers must not run in the child.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int signo = 1; signo < NSIG; ++signo) {
    struct sigaction old {};
    if (sigaction(signo, nullptr, &old) == 0 && old.sa_handler != SIG_IGN && old.sa_handler != SIG_DFL)
      sigaction(signo, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Checked after the call: the parent may have died before it.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent && (!*directory || chdir(directory) == 0))
    execve(argv[0], argv, environ);
  int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

// The kernel sends the death signal when the thread that forked the child
// ends, not the process: this thread forks, then waits as long as the child runs.
void Keep(Launch launch, std::promise<int> started) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  std::vector<char*> argv{launch.program.data()};
  for (auto& a : launch.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    started.set_value(0);
    return;
  }
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) RunChild(argv.data(), launch.directory.c_str(), parent, report[1]);
  close(report[1]);
  int error = 0;
  ssize_t n = -1;
  if (pid > 0)
    do n = read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
  close(report[0]);
  if (pid < 0 || n != 0) {  // the exec did not happen
    if (pid > 0) waitpid(pid, nullptr, 0);
    started.set_value(0);
    return;
  }
  int pidfd = PidfdOpen(pid);
  {
    std::lock_guard<std::mutex> guard(lock);
    Child& child = children[pid];
    if (child.pidfd >= 0) close(child.pidfd);
    child = {pidfd, false};
  }
  started.set_value(pid);
  siginfo_t info{};
  while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> guard(lock);
  Child& child = children[pid];
  child.ended = true;
  if (child.pidfd >= 0) close(child.pidfd);
  child.pidfd = -1;
  // Reaped only once nothing will signal it: until then the id stays its own.
  waitpid(pid, nullptr, WNOHANG);
}

}  // namespace

int StartProcess(const rt::Text& program, const std::vector<rt::Text>& arguments, const rt::Text& directory) {
  Launch launch{codepage::GbkToUtf8(program), codepage::GbkToUtf8(directory), {}};
  if (launch.program.empty()) return 0;
  for (const auto& a : arguments) launch.args.push_back(codepage::GbkToUtf8(a));
  std::promise<int> started;
  std::future<int> pid = started.get_future();
  std::thread(Keep, std::move(launch), std::move(started)).detach();
  return pid.get();
}

bool ChildRunning(int pid) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = children.find(pid);
  return it != children.end() && !it->second.ended;
}

bool WaitChildEnded(int pid, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (ChildRunning(pid)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool TerminateProcess(int pid) {
  if (pid <= 0) return false;
  std::lock_guard<std::mutex> guard(lock);
  auto it = children.find(pid);
  if (it == children.end()) return kill(pid, SIGKILL) == 0;
  if (it->second.ended) return false;
  if (it->second.pidfd < 0) return kill(pid, SIGKILL) == 0;  // not reaped yet, so the id is still its own
  return PidfdKill(it->second.pidfd);
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

}  // namespace sys
