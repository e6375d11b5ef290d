#include "style.h"

namespace tk::style {

QFont UnitFont(int pointSize) {
  QFont font(QStringList{"Noto Sans CJK SC", "WenQuanYi Zen Hei", "Sans Serif"});
  font.setPointSize(pointSize);
  return font;
}

}  // namespace tk::style
