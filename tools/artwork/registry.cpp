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

Register::Register(std::initializer_list<Picture> pictures) {
  Table().insert(Table().end(), pictures.begin(), pictures.end());
}

}  // namespace artwork
