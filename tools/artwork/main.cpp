// artwork <out-dir> [--sheet <file.png>] [--mock <file.png>]
// Draws every built-in picture into <out-dir> (PNG, or JPEG for a .jpg name). The output is the same bytes on
// every run; a picture whose size differs from the layout's ends the run with 1.

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <map>

#include "preview.h"
#include "registry.h"

int main(int argc, char** argv) {
  // Text needs a platform; the offscreen one needs no display at build time.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QStringList args = app.arguments();
  QString out_dir, sheet, mock;
  for (int i = 1; i < args.size(); ++i) {
    if ((args[i] == "--sheet" || args[i] == "--mock") && i + 1 < args.size()) {
      (args[i] == "--sheet" ? sheet : mock) = args[i + 1];
      ++i;
    } else if (out_dir.isEmpty() && !args[i].startsWith("--")) {
      out_dir = args[i];
    } else {
      out_dir.clear();
      break;
    }
  }
  if (out_dir.isEmpty()) {
    std::fprintf(stderr, "usage: artwork <out-dir> [--sheet <file.png>] [--mock <file.png>]\n");
    return 2;
  }
  if (!QDir().mkpath(out_dir)) {
    std::fprintf(stderr, "artwork: cannot create %s\n", qPrintable(out_dir));
    return 1;
  }

  artwork::Drawn drawn;
  for (const artwork::Picture& picture : artwork::Pictures()) {
    if (drawn.count(picture.name)) {
      std::fprintf(stderr, "artwork: %s is registered twice\n", qPrintable(picture.name));
      return 1;
    }
    const QImage image = picture.draw().convertToFormat(QImage::Format_ARGB32);
    if (image.size() != picture.size) {
      std::fprintf(stderr, "artwork: %s is %dx%d, the layout needs %dx%d\n",
                   qPrintable(picture.name), image.width(), image.height(),
                   picture.size.width(), picture.size.height());
      return 1;
    }
    const QString path = QDir(out_dir).filePath(picture.name);
    const bool jpeg = picture.name.endsWith(".jpg");
    if (!image.save(path, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1)) {
      std::fprintf(stderr, "artwork: cannot write %s\n", qPrintable(path));
      return 1;
    }
    drawn.emplace(picture.name, image);
  }

  if (!sheet.isEmpty() && !artwork::ContactSheet(drawn).save(sheet, "PNG")) {
    std::fprintf(stderr, "artwork: cannot write %s\n", qPrintable(sheet));
    return 1;
  }
  if (!mock.isEmpty() && !artwork::WindowMock(drawn).save(mock, "PNG")) {
    std::fprintf(stderr, "artwork: cannot write %s\n", qPrintable(mock));
    return 1;
  }
  return 0;
}
