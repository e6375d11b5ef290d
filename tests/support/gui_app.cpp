#include "tests/support/gui_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace test_support {

void EnsureGuiApplication() {
  if (qApp) return;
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
