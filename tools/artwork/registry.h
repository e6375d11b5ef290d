#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <initializer_list>
#include <vector>

namespace artwork {

// One picture: its file name, the size the program's layout expects, and the
// routine that draws it. The generator refuses a drawing of another size.
struct Picture {
  QString name;
  QSize size;
  QImage (*draw)();
};

// Every picture added by the source files, sorted by name.
const std::vector<Picture>& Pictures();

// Draws the registered picture of that name (a null image when there is none),
// so one picture can be made from another.
QImage Draw(const QString& name);

// A source file adds its pictures with one static `Register` object.
struct Register {
  Register(std::initializer_list<Picture> pictures);
};

}  // namespace artwork
