// skin_a, 城市, the default: a city on a clear morning. The far towers fade
// into the haze behind the texts; the near ones stand at the sides and along
// the bottom edge.

#include <QtMath>

#include "registry.h"
#include "scenery.h"

namespace artwork {
namespace {

using namespace scenery;

struct Layer {
  QColor tone;
  QColor glass;  // window bands or panes
  bool panes;
};

// How tall the near buildings may stand at `x`: high at the sides, low under
// the texts, lowest under the credits.
qreal NearTop(qreal x) {
  if (x < 78) return 150;
  if (x < 220) return 372;
  if (x < 552) return 450;
  if (x < 840) return 366;
  return 186;
}

void Building(QPainter& p, const QRectF& block, const Layer& layer, Dice& dice) {
  QPainterPath shape;
  shape.addRect(block);
  const double crown = dice.Between(0, 1);
  const qreal w = block.width();
  if (crown < 0.2) {
    shape.addRect(QRectF(block.left() + w * 0.2, block.top() - 10, w * 0.6, 11));
  } else if (crown < 0.32) {
    shape.addRect(QRectF(block.center().x() - 1, block.top() - 24, 2, 25));
  } else if (crown < 0.42) {
    QPainterPath roof;
    roof.moveTo(block.left(), block.top() + 1);
    roof.lineTo(block.center().x(), block.top() - w * 0.35);
    roof.lineTo(block.right(), block.top() + 1);
    shape.addPath(roof);
  }
  shape.setFillRule(Qt::WindingFill);
  p.fillPath(shape, layer.tone);
  // Light falls from the right: the left face is a shade darker.
  p.fillRect(QRectF(block.left(), block.top(), w * 0.28, block.height()), layer.tone.darker(106));
  if (layer.panes) {
    for (qreal wy = block.top() + 8; wy < kH - 10; wy += 11) {
      for (qreal wx = block.left() + 5; wx < block.right() - 7; wx += 9) {
        const bool bright = dice.Between(0, 1) < 0.25;
        p.fillRect(QRectF(wx, wy, 5, 6), bright ? QColor(0xFF, 0xF4, 0xD8, 230) : layer.glass);
      }
    }
  } else {
    for (qreal wy = block.top() + 7; wy < kH; wy += 8)
      p.fillRect(QRectF(block.left() + 4, wy, w - 8, 2), layer.glass);
  }
}

// A row of buildings from the left to the right edge, each no taller than `top`(x).
template <typename Top>
void Skyline(QPainter& p, const Layer& layer, Dice& dice, qreal narrow, qreal wide, Top top) {
  for (qreal x = dice.Between(-20, 0); x < kW;) {
    const qreal w = dice.Between(narrow, wide);
    const qreal limit = std::max(top(x), top(x + w));
    const qreal y = limit + dice.Between(0, 0.35) * (kH - limit);
    Building(p, QRectF(x, y, w, kH - y + 1), layer, dice);
    x += w + dice.Between(0, 6);
  }
}

// A television tower: a slim shaft with a sphere and an antenna.
void Tower(QPainter& p, qreal x, qreal top, QColor tone) {
  QPainterPath shaft;
  shaft.moveTo(x - 7, kH);
  shaft.lineTo(x - 3, top + 60);
  shaft.lineTo(x + 3, top + 60);
  shaft.lineTo(x + 7, kH);
  shaft.closeSubpath();
  p.fillPath(shaft, tone);
  p.setPen(Qt::NoPen);
  p.setBrush(tone);
  p.drawEllipse(QPointF(x, top + 52), 13, 13);
  p.drawEllipse(QPointF(x, top + 100), 8, 8);
  p.fillRect(QRectF(x - 1.2, top, 2.4, 40), tone);
}

QImage City() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0xC4, 0xE2, 0xF4)}, {0.45, QColor(0xE4, 0xF2, 0xFA)}, {1, QColor(0xF6, 0xFA, 0xFC)}});
  Glow(p, QPointF(790, 40), 260, QColor(0xFF, 0xF3, 0xD6, 200));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xF8, 0xE6));
  p.drawEllipse(QPointF(790, 40), 26, 26);
  Dice dice(7);
  p.fillPath(Cloud(QRectF(470, 20, 150, 40), dice), WithAlpha(Qt::white, 210));
  p.fillPath(Cloud(QRectF(250, 170, 110, 30), dice), WithAlpha(Qt::white, 170));
  Bird(p, QPointF(560, 120), 7, QColor(0x7C, 0x94, 0xA8));
  Bird(p, QPointF(584, 110), 5, QColor(0x7C, 0x94, 0xA8));

  // The far city, pale in the haze, and its tower.
  const Layer far{QColor(0xD8, 0xE8, 0xF1), WithAlpha(Qt::white, 70), false};
  Tower(p, 640, 196, far.tone);
  Skyline(p, far, dice, 34, 70, [](qreal x) { return 250 + 40 * qSin(x / 90); });
  const Layer middle{QColor(0xBB, 0xD2, 0xE1), WithAlpha(Qt::white, 60), false};
  Skyline(p, middle, dice, 30, 60, [](qreal x) { return std::max(340.0, NearTop(x) - 60); });
  const Layer near{QColor(0x6E, 0x93, 0xAB), QColor(0x9F, 0xBE, 0xD0), true};
  Skyline(p, near, dice, 32, 64, NearTop);

  // Street trees and the road.
  for (qreal x = 6; x < kW; x += dice.Between(36, 70)) {
    const qreal r = dice.Between(8, 12);
    p.setBrush(QColor(0x5E, 0xA4, 0x84));
    p.drawEllipse(QPointF(x, kH - 10 - r * 0.8), r, r);
  }
  p.fillRect(QRectF(0, kH - 12, kW, 12), QColor(0x52, 0x74, 0x8A));
  p.fillRect(QRectF(0, kH - 12, kW, 2), QColor(0x8F, 0xB0, 0xC2));
  for (qreal x = 10; x < kW; x += 34) p.fillRect(QRectF(x, kH - 6, 16, 1.5), WithAlpha(Qt::white, 150));
  return image;
}

const Register kPictures{{"skin_a.png", {kW, kH}, City}};

}  // namespace
}  // namespace artwork
