// skin_e, 白天: a sunny day in the country: the sun and fair-weather clouds,
// green hills with a farmhouse, a windmill and a winding path.

#include <QtMath>

#include "registry.h"
#include "scenery.h"

namespace artwork {
namespace {

using namespace scenery;

void Sun(QPainter& p, QPointF c) {
  Glow(p, c, 230, QColor(0xFF, 0xF1, 0xC2, 210));
  p.save();
  p.setPen(QPen(QColor(0xFF, 0xD9, 0x6A, 160), 3, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 12; ++i) {
    const qreal a = i * M_PI / 6 + 0.12;
    p.drawLine(c + QPointF(44 * qCos(a), 44 * qSin(a)), c + QPointF(58 * qCos(a), 58 * qSin(a)));
  }
  p.setPen(Qt::NoPen);
  QRadialGradient disc(c, 34);
  disc.setColorAt(0, QColor(0xFF, 0xF6, 0xC4));
  disc.setColorAt(1, QColor(0xFF, 0xD0, 0x4A));
  p.setBrush(disc);
  p.drawEllipse(c, 34, 34);
  p.restore();
}

void FairCloud(QPainter& p, const QRectF& body, Dice& dice) {
  Dice same = dice;
  Soft(p, Cloud(body, same).translated(0, 5), WithAlpha(QColor(0x9C, 0xC4, 0xDE), 90), 6);
  PaintCloud(p, body, dice, Qt::white, QColor(0xDD, 0xEB, 0xF5));
}

void Tree(QPainter& p, qreal x, qreal base, qreal size, QColor leaves) {
  p.fillRect(QRectF(x - size * 0.07, base - size * 0.9, size * 0.14, size * 0.9), QColor(0x7A, 0x5A, 0x3C));
  p.setPen(Qt::NoPen);
  p.setBrush(leaves);
  p.drawEllipse(QPointF(x, base - size * 1.15), size * 0.5, size * 0.55);
  p.drawEllipse(QPointF(x - size * 0.3, base - size * 0.85), size * 0.36, size * 0.34);
  p.drawEllipse(QPointF(x + size * 0.32, base - size * 0.88), size * 0.36, size * 0.34);
  p.setBrush(WithAlpha(Qt::white, 50));
  p.drawEllipse(QPointF(x - size * 0.12, base - size * 1.35), size * 0.2, size * 0.16);
}

void Farmhouse(QPainter& p, qreal x, qreal base) {
  p.fillRect(QRectF(x, base - 34, 58, 34), QColor(0xFB, 0xF3, 0xE6));
  p.fillRect(QRectF(x, base - 34, 14, 34), QColor(0xEB, 0xDF, 0xCC));
  QPainterPath roof;
  roof.moveTo(x - 6, base - 32);
  roof.lineTo(x + 29, base - 60);
  roof.lineTo(x + 64, base - 32);
  roof.closeSubpath();
  p.fillPath(roof, QColor(0xD2, 0x4F, 0x3C));
  p.fillRect(QRectF(x + 22, base - 18, 13, 18), QColor(0x8A, 0x5A, 0x3A));
  p.fillRect(QRectF(x + 42, base - 26, 10, 10), QColor(0x8E, 0xC6, 0xE6));
  p.fillRect(QRectF(x + 6, base - 26, 10, 10), QColor(0x8E, 0xC6, 0xE6));
}

void Windmill(QPainter& p, qreal x, qreal base, qreal height) {
  QPainterPath body;
  body.moveTo(x - height * 0.14, base);
  body.lineTo(x - height * 0.07, base - height);
  body.lineTo(x + height * 0.07, base - height);
  body.lineTo(x + height * 0.14, base);
  body.closeSubpath();
  p.fillPath(body, QColor(0xF4, 0xEE, 0xE4));
  p.fillRect(QRectF(x - height * 0.04, base - height * 0.3, height * 0.08, height * 0.3), QColor(0x9A, 0x6E, 0x4A));
  const QPointF hub(x, base - height + 6);
  p.save();
  p.translate(hub);
  p.rotate(18);
  for (int i = 0; i < 4; ++i) {
    p.fillRect(QRectF(-1.5, -height * 0.62, 3, height * 0.62), QColor(0x8A, 0x6A, 0x50));
    const QRectF sail(2, -height * 0.6, height * 0.13, height * 0.46);
    p.fillRect(sail, QColor(0xFF, 0xFF, 0xFF, 235));
    p.setPen(QPen(QColor(0xA8, 0x8C, 0x72), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(sail);
    for (qreal y = sail.top() + 8; y < sail.bottom(); y += 8) p.drawLine(QPointF(sail.left(), y), QPointF(sail.right(), y));
    p.setPen(Qt::NoPen);
    p.rotate(90);
  }
  p.restore();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x6E, 0x56, 0x44));
  p.drawEllipse(hub, 4, 4);
}

QImage Day() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0xA9, 0xD9, 0xF4)}, {0.3, QColor(0xCD, 0xEA, 0xF8)}, {0.6, QColor(0xEC, 0xF7, 0xFB)},
          {1, QColor(0xF4, 0xFA, 0xF2)}});
  Sun(p, QPointF(772, 56));
  Dice dice(13);
  FairCloud(p, QRectF(-30, -8, 250, 60), dice);
  FairCloud(p, QRectF(480, 18, 170, 48), dice);
  FairCloud(p, QRectF(560, 186, 120, 36), dice);
  Bird(p, QPointF(700, 112), 8, QColor(0x5E, 0x7A, 0x8E));
  Bird(p, QPointF(726, 100), 6, QColor(0x5E, 0x7A, 0x8E));

  // Hills, far to near: the far ones pale in the haze.
  p.setPen(Qt::NoPen);
  p.fillPath(Ridge(330, {{26, 620, 0.5}, {10, 260, 2.2}}), QColor(0xD6, 0xEE, 0xD6));
  p.fillPath(Ridge(388, {{22, 540, 2.6}, {8, 230, 0.4}}), QColor(0xB8, 0xE0, 0xAE));
  Windmill(p, 878, 372, 118);
  QPainterPath middle = Ridge(438, {{14, 640, 1.4}, {6, 200, 0.9}});
  p.fillPath(middle, QColor(0x8D, 0xCB, 0x7E));
  Farmhouse(p, 716, 452);
  Tree(p, 690, 458, 40, QColor(0x4F, 0xA5, 0x5A));
  Tree(p, 800, 456, 34, QColor(0x5C, 0xB0, 0x62));
  Tree(p, 46, 420, 70, QColor(0x4A, 0x9E, 0x58));
  Tree(p, 120, 436, 48, QColor(0x58, 0xAC, 0x60));
  QPainterPath near = Ridge(482, {{10, 500, 0.2}, {5, 170, 1.6}});
  p.fillPath(near, QColor(0x68, 0xB5, 0x5E));
  // The path winding down from the farmhouse.
  QPainterPath path;
  path.moveTo(742, 452);
  path.cubicTo(700, 470, 780, 496, 620, kH + 2);
  path.lineTo(680, kH + 2);
  path.cubicTo(820, 494, 736, 470, 754, 452);
  path.closeSubpath();
  p.fillPath(path, QColor(0xF1, 0xE2, 0xBE));
  // Flowers in the grass.
  const QColor blossoms[] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xD8, 0x4D), QColor(0xF7, 0x8C, 0xA8)};
  for (int i = 0; i < 90; ++i) {
    const QPointF at(dice.Between(0, kW), dice.Between(494, kH));
    p.setBrush(blossoms[i % 3]);
    p.drawEllipse(at, 2.2, 2.2);
  }
  return image;
}

const Register kPictures{{"skin_e.png", {kW, kH}, Day}};

}  // namespace
}  // namespace artwork
