#include "tests/support/unit_pictures.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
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
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, path, seen] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen->shown = true;
    seen->title = dialog->windowTitle().toStdString();
    seen->filters = dialog->nameFilters().join('\n').toStdString();
    if (path.empty()) {
      dialog->reject();
    } else {
      dialog->selectFile(QString::fromStdString(path));
      QMetaObject::invokeMethod(dialog, "accept");
    }
    timer->deleteLater();
  });
  timer->start(10);
  return seen;
}

}  // namespace test_support
