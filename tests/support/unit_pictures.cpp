#include "tests/support/unit_pictures.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

namespace test_support {
namespace {

QWidget* Window(const std::string& utf8Window) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == QString::fromStdString(utf8Window)) return w;
  return nullptr;
}

test::DecodedPicture Pixels(const QImage& image) {
  test::DecodedPicture out{image.width(), image.height(), {}};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.pixels.push_back(image.pixel(x, y));
  return out;
}

QImage PaintWhole(QWidget* window) { return window->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

}  // namespace

test::DecodedPicture PaintUnitAlone(const std::string& utf8Name) {
  for (QWidget* w : QApplication::allWidgets()) {
    if (w->objectName() != QString::fromStdString(utf8Name)) continue;
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return Pixels(image);
  }
  return {};
}

test::DecodedPicture PaintUnit(const std::string& utf8Name) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == QString::fromStdString(utf8Name)) return Pixels(PaintWhole(w));
  return {};
}

UnitAndBehind PaintUnitAndBehind(const std::string& utf8Window, const std::string& utf8Unit) {
  QWidget* window = Window(utf8Window);
  QWidget* unit = window ? window->findChild<QWidget*>(QString::fromStdString(utf8Unit)) : nullptr;
  if (!unit) return {};
  const QRect place(unit->mapTo(window, QPoint(0, 0)), unit->size());
  const QImage shown = PaintWhole(window).copy(place);
  const bool visible = unit->isVisible();
  unit->hide();
  const QImage behind = PaintWhole(window).copy(place);
  unit->setVisible(visible);
  return {Pixels(shown), Pixels(behind)};
}

void SaveWindowPicture(const std::string& utf8Window, const std::string& name) {
  QWidget* window = Window(utf8Window);
  if (!window) return;
  const char* dir = std::getenv("ASSISTANT_SCREENSHOT_DIR");
  const std::string folder = dir ? dir : "/tmp";
  std::filesystem::create_directories(folder);
  PaintWhole(window).save(QString::fromStdString(folder + "/" + name + ".png"), "PNG");
}

std::shared_ptr<FileDialogSeen> AnswerNextFileDialog(const std::string& path) {
  auto seen = std::make_shared<FileDialogSeen>();
  auto answered = std::make_shared<QPointer<QFileDialog>>();
  auto* timer = new QTimer(qApp);
  // Answers the first dialog that shows, again on every tick while it stays,
  // and stops once that dialog is gone, before it could meet the next one.
  QObject::connect(timer, &QTimer::timeout, [timer, path, seen, answered] {
    if (seen->shown && answered->isNull()) {
      timer->deleteLater();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || (seen->shown && dialog != answered->data())) return;
    *answered = dialog;
    seen->shown = true;
    seen->title = dialog->windowTitle().toStdString();
    seen->filters = dialog->nameFilters().join('\n').toStdString();
    if (path.empty()) {
      dialog->reject();
    } else {
      // As a person types it: the dialog's own selection may still be
      // cleared while it reads the folder.
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(path));
      QMetaObject::invokeMethod(dialog, "accept");
    }
  });
  timer->start(10);
  return seen;
}

bool RequestClose(const std::string& utf8Window) {
  QWidget* window = Window(utf8Window);
  if (!window) return false;
  window->close();
  return true;
}

bool PressEscape(const std::string& utf8Window) {
  QWidget* window = Window(utf8Window);
  if (!window) return false;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window, &press);
  QApplication::sendEvent(window, &release);
  return true;
}

}  // namespace test_support
