#include "exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "app.h"

namespace rt {
namespace {

int wakeFds[2] = {-1, -1};

// Only a write here: the exit itself runs on the main thread.
void OnSignal(int signo) {
  int saved = errno;
  auto byte = static_cast<unsigned char>(signo);
  (void)!write(wakeFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

void RouteExitSignals() {
  if (wakeFds[0] >= 0 || pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    unsigned char bytes[16];
    while (read(wakeFds[0], bytes, sizeof bytes) > 0) {
    }
    if (!Exiting()) Exit(0);
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // One-shot, so a program stuck away from its event loop still dies on the next one.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) sigaction(signo, &action, nullptr);
}

}  // namespace rt
