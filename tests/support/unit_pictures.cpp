#include "tests/support/unit_pictures.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace test_support {

test::DecodedPicture PaintUnitAlone(const std::string& utf8Name) {
  for (QWidget* w : QApplication::allWidgets()) {
    if (w->objectName() != QString::fromStdString(utf8Name)) continue;
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    test::DecodedPicture out{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) out.pixels.push_back(image.pixel(x, y));
    return out;
  }
  return {};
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

}  // namespace test_support
