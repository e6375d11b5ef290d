#include "exit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <thread>

#include "app.h"

namespace rt {
namespace {

// How long the main thread has to end the program once a signal asked it.
constexpr int kMainThreadMs = 5000;

int wakeFds[2] = {-1, -1};

// Only a write here: the exit itself runs elsewhere.
void OnSignal(int signo) {
  int saved = errno;
  auto byte = static_cast<unsigned char>(signo);
  (void)!write(wakeFds[1], &byte, 1);
  errno = saved;
}

// The signals that came within `ms` (-1: waits for one), at most a few.
int Signals(int ms) {
  struct pollfd p = {wakeFds[0], POLLIN, 0};
  int r;
  while ((r = poll(&p, 1, ms)) < 0 && errno == EINTR) {
  }
  if (r <= 0) return 0;
  unsigned char bytes[16];
  ssize_t n;
  while ((n = read(wakeFds[0], bytes, sizeof bytes)) < 0 && errno == EINTR) {
  }
  return n > 0 ? static_cast<int>(n) : 0;
}

// A thread of its own, so a main thread held up anywhere (start-up before the
// loop, a wait on a peer) still ends in time.
void Watch() {
  int seen;
  while ((seen = Signals(-1)) == 0) {
  }
  if (seen == 1) {
    QMetaObject::invokeMethod(qApp, [] { if (!Exiting()) Exit(0); }, Qt::QueuedConnection);
    Signals(kMainThreadMs);  // the main thread ends the process meanwhile, or not
  }
  ExitAtOnce(0);
}

}  // namespace

void RouteExitSignals() {
  if (wakeFds[0] >= 0 || pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  std::thread(Watch).detach();
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) sigaction(signo, &action, nullptr);
}

}  // namespace rt
