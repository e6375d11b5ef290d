#include "app.h"

#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "exit_signals.h"
#include "fatal.h"
#include "paths.h"
#include "qt_messages.h"
#include "platform/toolkit/style.h"
#include "platform/toolkit/toolkit.h"
#include "trace.h"
#include "window_registry.h"

namespace rt {
namespace {

std::atomic<bool> exiting{false};
std::mutex callbacksLock;
std::vector<void (*)()> exitCallbacks;
std::vector<void (*)()> urgentCallbacks;

// Runs the callbacks of `list` as they stand now, traces `line` and ends the
// process. Worker threads may still run; ending here keeps them from touching
// what the callbacks freed.
[[noreturn]] void RunThenEnd(const std::vector<void (*)()>& list, int code, const std::string& line) {
  std::vector<void (*)()> callbacks;
  {
    std::lock_guard<std::mutex> guard(callbacksLock);
    callbacks = list;
  }
  for (auto cb : callbacks) cb();
  Trace(line);
  std::fflush(nullptr);
  _exit(code);
}

void ShowFatal(const std::string& message) {
  if (qApp && IsMainThread()) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8("错误"), QString::fromStdString(message));
    box.exec();
  }
}

}  // namespace

void Run(int argc, char** argv, int (*entry)()) {
  // The web view's renderer refuses to start sandboxed as root.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  RouteQtMessages();
  static QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  app.setFont(tk::style::UnitFont(10));
  InstallQtTranslations();
  if (chdir(ProgramDirUtf8().c_str()) != 0) FatalError("无法进入程序目录");
  SetFatalHandler(ShowFatal);
  tk::Startup();
  RouteExitSignals();
  // A loop that ends by itself ends the program as the exit operation does:
  // returning would tear the application object down under the web view.
  Exit(entry());
}

void InstallQtTranslations() {
  static QTranslator chinese;
  if (chinese.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&chinese);
}

void AddExitCallback(void (*callback)()) {
  std::lock_guard<std::mutex> guard(callbacksLock);
  exitCallbacks.push_back(callback);
}

void AddUrgentExitCallback(void (*callback)()) {
  std::lock_guard<std::mutex> guard(callbacksLock);
  urgentCallbacks.push_back(callback);
}

int RunMessageLoop() {
  if (!qApp || LoadedWindowCount() == 0) return 0;
  return qApp->exec();
}

bool Exiting() { return exiting.load(); }

void Exit(int code) {
  if (qApp && !IsMainThread()) {
    RunOnMainThread([code] { Exit(code); });
    std::fflush(nullptr);
    _exit(code);
  }
  exiting.store(true);
  RunThenEnd(exitCallbacks, code, "exit " + std::to_string(code));
}

void ExitAtOnce(int code) { RunThenEnd(urgentCallbacks, code, "exit " + std::to_string(code) + " at once"); }

void ProcessPendingMessages() {
  if (qApp && IsMainThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitProcessing(int ms) {
  if (ms <= 0) {
    ProcessPendingMessages();
    return;
  }
  if (!qApp || !IsMainThread()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void RunWhileProcessing(const std::function<void()>& work, const std::function<void()>& cancel) {
  if (!qApp || !IsMainThread()) {
    work();
    return;
  }
  QEventLoop loop;
  std::exception_ptr failure;  // raised again here, as if the work had run here
  std::atomic<bool> finished{false};
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      finished = true;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    work();  // no thread to be had: the windows wait
    return;
  }
  // A message loop that is ending returns at once; the work is then asked to
  // end and waited for.
  loop.exec();
  if (!finished && cancel) cancel();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

unsigned TickCount() {
  using namespace std::chrono;
  return static_cast<unsigned>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsMainThread() { return !qApp || QThread::currentThread() == qApp->thread(); }

void RunOnMainThread(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

void StartThread(void (*routine)()) { std::thread(routine).detach(); }

}  // namespace rt
