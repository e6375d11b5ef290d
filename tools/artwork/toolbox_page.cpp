// The toolbox page: the panel behind every page's group box, the eight
// placeholder tiles, the four launcher tiles and the paging arrows.

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

const QRectF kTile(7, 6, 216, 90);

QImage GroupPanel() {
  QImage image = NewImage(918, 395);
  QPainter p(&image);
  Prepare(p);
  const QRectF r(0, 0, 918, 395);
  const QPainterPath shape = Rounded(r, 14);
  p.fillPath(shape, Vertical(r, WithAlpha(Qt::white, 232), WithAlpha(QColor(0xF6, 0xFA, 0xFB), 220)));
  p.setPen(QPen(WithAlpha(Qt::white, 235), 1));
  p.drawPath(Rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), 14));
  p.setPen(QPen(WithAlpha(kAccentDeep, 30), 1));
  p.drawPath(Rounded(r.adjusted(1.5, 1.5, -1.5, -1.5), 13));
  return image;
}

void TileCard(QPainter& p, bool hover) {
  Card(p, kTile, 12, kSurface, hover ? WithAlpha(kAccent, 150) : kLine, hover ? 46 : 24);
}

QImage Placeholder(bool hover) {
  QImage image = NewImage(230, 102);
  QPainter p(&image);
  Prepare(p);
  TileCard(p, hover);
  p.setPen(Qt::NoPen);
  p.setBrush(hover ? kAccentMist : kSurfaceDim);
  p.drawEllipse(QPointF(55, 51), 24, 24);
  DrawIcon(p, Icon::kClock, QRectF(41, 37, 28, 28), hover ? kAccent : kInkFaint, 1.8);
  // Quiet bars where a tool's name will stand once it opens.
  p.fillPath(Rounded(QRectF(96, 37, 86, 10), 5), hover ? kAccentSoft : kSurfaceDim);
  p.fillPath(Rounded(QRectF(96, 56, 56, 8), 4), hover ? kAccentMist : kSurfaceDim);
  return image;
}

QImage Launcher(Icon icon, QColor from, QColor to, bool hover) {
  QImage image = NewImage(230, 102);
  QPainter p(&image);
  Prepare(p);
  TileCard(p, hover);
  const QRectF badge(24, 23, 56, 56);
  const QPainterPath shape = Rounded(badge, 16);
  Shadow(p, shape, WithAlpha(to, hover ? 110 : 70), 5, 0, 3);
  QLinearGradient fill(badge.topLeft(), badge.bottomRight());
  fill.setColorAt(0, from);
  fill.setColorAt(1, to);
  p.fillPath(shape, fill);
  p.fillPath(Rounded(badge.adjusted(1, 1, -1, -28), 15),
             Vertical(badge, WithAlpha(Qt::white, 50), WithAlpha(Qt::white, 0)));
  DrawIcon(p, icon, badge.adjusted(14, 14, -14, -14), Qt::white, 1.9);
  // The label sits at x 95..155; the right end carries a quiet chevron.
  DrawIcon(p, Icon::kChevronRight, QRectF(190, 41, 20, 20), hover ? kAccent : kLineStrong, 2.2);
  return image;
}

QImage Arrow(Icon chevron) {
  QImage image = NewImage(30, 50);
  QPainter p(&image);
  Prepare(p);
  const QRectF chip(3, 4, 24, 42);
  Card(p, chip, 11, WithAlpha(Qt::white, 236), kLine, 40);
  DrawIcon(p, chevron, QRectF(5, 15, 20, 20), kInkSoft, 2.4);
  return image;
}

#define LAUNCHER(id, icon, from, to)                                                \
  {"launcher_" id ".png", {230, 102}, [] { return Launcher(icon, from, to, false); }}, \
  {"launcher_" id "_hover.png", {230, 102}, [] { return Launcher(icon, from, to, true); }}

const Register kPictures{
    {"group_panel.png", {918, 395}, GroupPanel},
    {"tile_placeholder.png", {230, 102}, [] { return Placeholder(false); }},
    {"tile_placeholder_hover.png", {230, 102}, [] { return Placeholder(true); }},
    LAUNCHER("music", Icon::kMusic, kViolet, kRose),
    LAUNCHER("news", Icon::kNews, QColor(0x4F, 0xA3, 0xF5), QColor(0x2F, 0x6F, 0xDB)),
    LAUNCHER("password", Icon::kLock, kAmber, kCoral),
    LAUNCHER("ocr", Icon::kScan, QColor(0x2C, 0xC4, 0xB0), kAccentDeep),
    {"arrow_left.png", {30, 50}, [] { return Arrow(Icon::kChevronLeft); }},
    {"arrow_right.png", {30, 50}, [] { return Arrow(Icon::kChevronRight); }},
};

}  // namespace
}  // namespace artwork
