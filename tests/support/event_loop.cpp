#include "tests/support/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace test_support {
namespace {
thread_local QEventLoop* innermost = nullptr;
}

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

void RunEventLoop(int limitMs) {
  QEventLoop loop;
  QEventLoop* outer = innermost;
  innermost = &loop;
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  loop.exec();
  innermost = outer;
}

void QuitEventLoop() {
  if (innermost) innermost->quit();
}

void RunOnThreadWithEventLoop(const std::function<void()>& fn) {
  QThread* thread = QThread::create(fn);
  thread->start();
  thread->wait();
  delete thread;
}

}  // namespace test_support
