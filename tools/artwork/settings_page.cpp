// The settings page: a side column of three sub-page buttons over a plain
// column end, the dot that marks the chosen one, and the page's pictures.

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

constexpr int kColumnWidth = 150;
const QColor kColumn = WithAlpha(QColor(0xEE, 0xF6, 0xF7), 236);

// The column's own corner follows the group panel's rounded corner.
QPainterPath Column(const QRectF& r, bool round_top, bool round_bottom) {
  QPainterPath path;
  const qreal top = round_top ? 14 : 0;
  const qreal bottom = round_bottom ? 14 : 0;
  path.moveTo(r.left() + top, r.top());
  path.lineTo(r.right(), r.top());
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left() + bottom, r.bottom());
  path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bottom);
  path.lineTo(r.left(), r.top() + top);
  path.quadTo(r.left(), r.top(), r.left() + top, r.top());
  path.closeSubpath();
  return path;
}

void ColumnEdge(QPainter& p, int height) {
  p.fillRect(QRectF(kColumnWidth - 1, 0, 1, height), kLine);
}

QImage SubPageButton(Icon icon, bool first, bool down) {
  QImage image = NewImage(kColumnWidth, 62);
  QPainter p(&image);
  Prepare(p);
  p.fillPath(Column(QRectF(0, 0, kColumnWidth, 62), first, false), kColumn);
  ColumnEdge(p, 62);
  // The label covers x 46..122; the icon keeps left of the marking dot at 34.
  if (down) {
    Card(p, QRectF(6, 7, 136, 48), 10, kSurface, WithAlpha(kAccent, 70), 30);
    p.fillPath(Rounded(QRectF(6, 19, 3, 24), 1.5), kAccent);
  }
  DrawIcon(p, icon, QRectF(12, 22, 18, 18), down ? kAccent : kInkSoft, 2.0);
  return image;
}

QImage SideEnd() {
  QImage image = NewImage(kColumnWidth, 200);
  QPainter p(&image);
  Prepare(p);
  p.fillPath(Column(QRectF(0, 0, kColumnWidth, 200), false, true), kColumn);
  ColumnEdge(p, 200);
  DrawIcon(p, Icon::kSettings, QRectF(43, 92, 64, 64), WithAlpha(kAccent, 34), 1.4);
  return image;
}

QImage Dot() {
  QImage image = NewImage(8, 17);
  QPainter p(&image);
  Prepare(p);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(kAccent, 60));
  p.drawEllipse(QPointF(4, 8.5), 4, 4);
  p.setBrush(kAccent);
  p.drawEllipse(QPointF(4, 8.5), 2.6, 2.6);
  return image;
}

QImage SettingsIcon() {
  QImage image = NewImage(56, 56);
  QPainter p(&image);
  Prepare(p);
  const QRectF badge(4, 3, 48, 48);
  const QPainterPath shape = Rounded(badge, 14);
  Shadow(p, shape, WithAlpha(kAccentDeep, 80), 4, 0, 2);
  QLinearGradient fill(badge.topLeft(), badge.bottomRight());
  fill.setColorAt(0, kAccent);
  fill.setColorAt(1, kAccentBlue);
  p.fillPath(shape, fill);
  DrawIcon(p, Icon::kSettings, badge.adjusted(10, 10, -10, -10), Qt::white, 1.9);
  return image;
}

QImage SettingsTile() {
  QImage image = NewImage(84, 84);
  QPainter p(&image);
  Prepare(p);
  Card(p, QRectF(4, 3, 76, 76), 14, kSurface, kLine, 26);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccentMist);
  p.drawEllipse(QPointF(42, 30), 16, 16);
  DrawIcon(p, Icon::kDocument, QRectF(32, 20, 20, 20), kAccent, 1.9);
  return image;
}

const Register kPictures{
    {"settings_basic_normal.png", {150, 62}, [] { return SubPageButton(Icon::kSliders, true, false); }},
    {"settings_basic_down.png", {150, 62}, [] { return SubPageButton(Icon::kSliders, true, true); }},
    {"settings_advanced_normal.png", {150, 62}, [] { return SubPageButton(Icon::kSettings, false, false); }},
    {"settings_advanced_down.png", {150, 62}, [] { return SubPageButton(Icon::kSettings, false, true); }},
    {"settings_independent_normal.png", {150, 62}, [] { return SubPageButton(Icon::kLayers, false, false); }},
    {"settings_independent_down.png", {150, 62}, [] { return SubPageButton(Icon::kLayers, false, true); }},
    {"settings_side.png", {150, 200}, SideEnd},
    {"dot.png", {8, 17}, Dot},
    {"settings_icon.png", {56, 56}, SettingsIcon},
    {"settings_tile.png", {84, 84}, SettingsTile},
};

}  // namespace
}  // namespace artwork
