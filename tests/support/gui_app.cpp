#include "tests/support/gui_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace test_support {

void UseProgramDir(const std::string& dir, const std::string& config) {
  setenv("ASSISTANT_PROGRAM_DIR", dir.c_str(), 1);
  setenv("ASSISTANT_TRACE", (dir + "/trace").c_str(), 1);
  std::ofstream(dir + "/lvconfig.ini", std::ios::binary) << config;
  std::ofstream(dir + "/main.dll") << "#!/bin/sh\n";
  chmod((dir + "/main.dll").c_str(), 0755);
  UseRuntimeDirIn(dir);
}

void UseRuntimeDirIn(const std::string& dir) {
  const std::string runtime = dir + "/runtime";
  mkdir(runtime.c_str(), 0700);
  chmod(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

void EnsureGuiApplication() {
  if (qApp) return;
  // Qt makes a runtime folder in the shared temporary folder when none is
  // named; the process's own goes when it ends.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); !runtime || !*runtime) {
    static test::TempDir own;
    UseRuntimeDirIn(own.Path());
  }
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

void AnswerMessageBoxes() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  timer->start(20);
}

}  // namespace test_support
