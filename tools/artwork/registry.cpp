#include "registry.h"

#include <algorithm>

namespace artwork {

namespace {
std::vector<Picture>& Table() {
  static std::vector<Picture> table;
  return table;
}
}  // namespace

const std::vector<Picture>& Pictures() {
  auto& table = Table();
  // Static objects register in link order; sorting makes the output order fixed.
  std::sort(table.begin(), table.end(),
            [](const Picture& a, const Picture& b) { return a.name < b.name; });
  return table;
}

QImage Draw(const QString& name) {
  for (const Picture& picture : Table())
    if (picture.name == name) return picture.draw();
  return {};
}

Register::Register(std::initializer_list<Picture> pictures) {
  Table().insert(Table().end(), pictures.begin(), pictures.end());
}

}  // namespace artwork
