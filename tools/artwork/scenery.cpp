#include "scenery.h"

#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace artwork::scenery {

const std::vector<QRectF>& TextAreas() {
  static const std::vector<QRectF> areas = {
      {30, 4, 150, 34},     // the title beside the logo
      {104, 48, 118, 52},   // 软件设置
      {82, 58, 380, 72},    // the about page's title
      {208, 100, 540, 72},  // the greeting
      {712, 126, 160, 48},  // the search status
      {410, 134, 190, 48},  // the toolbox's heading, on its panel
      {184, 144, 90, 38},   // the settings' heading, on its panel
      {82, 226, 756, 126},  // the quotation
      {226, 246, 322, 198}, // the credits
  };
  return areas;
}

bool InTextArea(const QRectF& r) {
  for (const QRectF& area : TextAreas())
    if (area.intersects(r)) return true;
  return false;
}

QImage Canvas() {
  QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

void Sky(QPainter& p, std::initializer_list<std::pair<qreal, QColor>> stops) {
  p.fillRect(kPage, Along({0, 0}, {0, kH}, stops));
}

void Glow(QPainter& p, QPointF centre, qreal radius, QColor color) {
  QRadialGradient glow(centre, radius);
  glow.setColorAt(0, color);
  glow.setColorAt(1, WithAlpha(color, 0));
  p.fillRect(kPage, glow);
}

void Soft(QPainter& p, const QPainterPath& shape, const QBrush& brush, int blur) {
  QImage layer = NewImage(kW, kH);
  {
    QPainter l(&layer);
    Prepare(l);
    l.fillPath(shape, brush);
  }
  Blur(layer, blur);
  p.drawImage(0, 0, layer);
}

QPainterPath Ridge(qreal base, std::initializer_list<Wave> waves, qreal from, qreal to) {
  QPainterPath path;
  path.moveTo(from, kH);
  for (qreal x = from; x <= to; x += 4) {
    qreal y = base;
    for (const Wave& w : waves) y += w.amplitude * qSin(2 * M_PI * x / w.period + w.phase);
    path.lineTo(x, y);
  }
  path.lineTo(to, kH);
  path.closeSubpath();
  return path;
}

namespace {

struct Heap {
  QPointF centre;
  qreal r;
};

// The heaps of a cloud over `body`: big ones along the top, highest toward
// the middle, smaller ones along the base and at the ends.
std::vector<Heap> Heaps(const QRectF& body, Dice& dice) {
  const qreal w = body.width(), h = body.height();
  std::vector<Heap> heaps;
  const int count = std::max(2, int(w / (h * 1.05)));
  for (int i = 0; i < count; ++i) {
    const qreal u = (i + 0.5) / count;
    const qreal r = h * (0.48 + 0.3 * qSin(M_PI * u)) * dice.Between(0.8, 1.15);
    heaps.push_back({{body.left() + u * w + dice.Between(-0.15, 0.15) * w / count, body.top() + r * 0.72}, r});
  }
  for (qreal x = body.left() + h * 0.4; x < body.right() - h * 0.3; x += h * dice.Between(0.7, 1.1))
    heaps.push_back({{x, body.bottom() - h * 0.3}, h * dice.Between(0.3, 0.38)});
  heaps.push_back({{body.left() + h * 0.2, body.center().y() + h * 0.1}, h * 0.4});
  heaps.push_back({{body.right() - h * 0.2, body.center().y() + h * 0.1}, h * 0.4});
  return heaps;
}

// The rounded body and its heaps as one shape.
QPainterPath Outline(const QRectF& body, const std::vector<Heap>& heaps) {
  QPainterPath cloud;
  cloud.addRoundedRect(body, body.height() * 0.3, body.height() * 0.3);
  for (const Heap& heap : heaps) cloud.addEllipse(heap.centre, heap.r, heap.r);
  cloud.setFillRule(Qt::WindingFill);
  return cloud;
}

}  // namespace

QPainterPath Cloud(const QRectF& body, Dice& dice) { return Outline(body, Heaps(body, dice)).simplified(); }

void PaintCloud(QPainter& p, const QRectF& body, Dice& dice, QColor light, QColor shade) {
  const std::vector<Heap> heaps = Heaps(body, dice);
  const QPainterPath cloud = Outline(body, heaps);
  QImage layer = NewImage(kW, kH);
  {
    QPainter l(&layer);
    Prepare(l);
    l.fillPath(cloud, Vertical(cloud.boundingRect(), light, shade));
    // Each heap is lit on its upper side: the light falls from above right.
    l.setPen(Qt::NoPen);
    for (const Heap& heap : heaps) {
      QRadialGradient lit(heap.centre + QPointF(heap.r * 0.25, -heap.r * 0.35), heap.r * 1.1);
      lit.setColorAt(0, WithAlpha(light.lighter(104), 170));
      lit.setColorAt(0.6, WithAlpha(light, 50));
      lit.setColorAt(1, WithAlpha(light, 0));
      l.setBrush(lit);
      l.drawEllipse(heap.centre, heap.r, heap.r);
    }
    l.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    l.fillPath(cloud, Qt::black);
  }
  Blur(layer, 3);
  p.drawImage(0, 0, layer);
}

void Pine(QPainter& p, qreal x, qreal base, qreal height, QColor color, qreal breadth) {
  p.fillRect(QRectF(x - height * 0.035, base - height * 0.14, height * 0.07, height * 0.16), color.darker(130));
  QPainterPath tree;
  for (int i = 0; i < 4; ++i) {
    const qreal top = base - height + i * height * 0.2;
    const qreal bottom = base - height * 0.1 - (3 - i) * height * 0.16;
    const qreal half = height * (0.14 + 0.06 * i) * breadth;
    tree.moveTo(x, top);
    tree.quadTo(x + half * 0.5, bottom - height * 0.08, x + half, bottom);
    tree.lineTo(x - half, bottom);
    tree.quadTo(x - half * 0.5, bottom - height * 0.08, x, top);
    tree.closeSubpath();
  }
  tree.setFillRule(Qt::WindingFill);
  p.fillPath(tree, color);
}

void Stars(QPainter& p, const QRectF& area, int count, Dice& dice, const QPainterPath& keepClear) {
  p.save();
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    const QPointF at(dice.Between(area.left(), area.right()), dice.Between(area.top(), area.bottom()));
    const qreal r = dice.Between(0.5, 1.5);
    const int alpha = int(dice.Between(110, 250));
    if (keepClear.contains(at)) continue;
    if (r > 1.35) {
      Sparkle(p, at, r * 4, WithAlpha(Qt::white, alpha));
    } else {
      p.setBrush(WithAlpha(Qt::white, alpha));
      p.drawEllipse(at, r, r);
    }
  }
  p.restore();
}

void Sparkle(QPainter& p, QPointF c, qreal size, QColor color) {
  QPainterPath star;
  const qreal w = size * 0.18;
  star.moveTo(c.x(), c.y() - size);
  star.quadTo(c.x() + w, c.y() - w, c.x() + size, c.y());
  star.quadTo(c.x() + w, c.y() + w, c.x(), c.y() + size);
  star.quadTo(c.x() - w, c.y() + w, c.x() - size, c.y());
  star.quadTo(c.x() - w, c.y() - w, c.x(), c.y() - size);
  p.fillPath(star, color);
}

void Bird(QPainter& p, QPointF at, qreal size, QColor color) {
  QPainterPath bird;
  bird.moveTo(at.x() - size, at.y() - size * 0.35);
  bird.quadTo(at.x() - size * 0.45, at.y() - size * 0.55, at.x(), at.y());
  bird.quadTo(at.x() + size * 0.45, at.y() - size * 0.55, at.x() + size, at.y() - size * 0.35);
  p.save();
  p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(bird);
  p.restore();
}

}  // namespace artwork::scenery
