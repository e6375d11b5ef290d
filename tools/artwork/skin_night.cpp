// skin_f, 夜晚: a full moon over a sleeping village; moonlit clouds drift
// where the program's texts lie, the starry sky shows between them.

#include <QtMath>

#include "registry.h"
#include "scenery.h"

namespace artwork {
namespace {

using namespace scenery;

const QColor kMoonlight(0xF6, 0xF7, 0xFC);
const QColor kCloudShade(0xD2, 0xD9, 0xEE);

// A cloud in the moonlight, with the soft shadow it throws.
void MoonlitCloud(QPainter& p, const QRectF& body, Dice& dice) {
  Dice same = dice;
  Soft(p, Cloud(body, same).translated(-4, 8), WithAlpha(QColor(0x05, 0x0B, 0x22), 90), 8);
  PaintCloud(p, body, dice, kMoonlight, kCloudShade);
}

void Moon(QPainter& p, QPointF c, qreal r) {
  Glow(p, c, r * 4.2, QColor(0xC9, 0xD4, 0xF5, 90));
  Glow(p, c, r * 1.7, QColor(0xFF, 0xF6, 0xDD, 120));
  QRadialGradient disc(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
  disc.setColorAt(0, QColor(0xFF, 0xFB, 0xEC));
  disc.setColorAt(1, QColor(0xF2, 0xE6, 0xC4));
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(c, r, r);
  // The seas of the moon.
  p.setBrush(QColor(0xE0, 0xD4, 0xB2, 150));
  p.drawEllipse(c + QPointF(-r * 0.3, -r * 0.2), r * 0.28, r * 0.22);
  p.drawEllipse(c + QPointF(r * 0.15, r * 0.25), r * 0.34, r * 0.2);
  p.drawEllipse(c + QPointF(r * 0.35, -r * 0.3), r * 0.16, r * 0.14);
}

void House(QPainter& p, qreal x, qreal base, qreal w, qreal h, Dice& dice) {
  const QColor wall(0x1E, 0x27, 0x4A), roof(0x16, 0x1D, 0x3A);
  p.fillRect(QRectF(x, base - h, w, h + 4), wall);
  QPainterPath top;
  top.moveTo(x - 4, base - h);
  top.lineTo(x + w / 2, base - h - w * 0.45);
  top.lineTo(x + w + 4, base - h);
  top.closeSubpath();
  p.fillPath(top, roof);
  p.fillRect(QRectF(x + w * 0.7, base - h - w * 0.42, 5, 12), roof);
  for (qreal wx = x + 5; wx + 7 < x + w - 3; wx += 11) {
    const bool lit = dice.Between(0, 1) < 0.7;
    p.fillRect(QRectF(wx, base - h + 7, 6, 8), lit ? QColor(0xFF, 0xD5, 0x7E) : QColor(0x2C, 0x38, 0x62));
  }
}

QImage Night() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0x0E, 0x17, 0x36)}, {0.55, QColor(0x1A, 0x28, 0x55)}, {1, QColor(0x2A, 0x3A, 0x6E)}});
  Dice dice(3);
  Stars(p, kPage, 260, dice);
  // A shooting star in the gap between the clouds.
  QLinearGradient trail(QPointF(520, 196), QPointF(640, 186));
  trail.setColorAt(0, WithAlpha(Qt::white, 0));
  trail.setColorAt(1, WithAlpha(Qt::white, 220));
  p.setPen(QPen(QBrush(trail), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(520, 200), QPointF(640, 188));
  p.setPen(Qt::NoPen);
  Moon(p, QPointF(660, 50), 38);

  MoonlitCloud(p, QRectF(-40, -40, 520, 176), dice);
  MoonlitCloud(p, QRectF(196, 96, 690, 84), dice);
  MoonlitCloud(p, QRectF(70, 220, 780, 140), dice);
  MoonlitCloud(p, QRectF(216, 300, 344, 152), dice);

  // The hills rise at the sides, under the clouds, and the village sleeps on them.
  auto hills = [](qreal base, qreal rise, qreal phase) {
    QPainterPath path;
    path.moveTo(0, kH);
    for (qreal x = 0; x <= kW; x += 4) {
      const qreal side = 1 - qMin(1.0, qMax(0.0, (x - 150) / 90)) * qMin(1.0, qMax(0.0, (640 - x) / 90));
      path.lineTo(x, base - rise * side + 7 * qSin(x / 60 + phase));
    }
    path.lineTo(kW, kH);
    path.closeSubpath();
    return path;
  };
  p.fillPath(hills(462, 70, 0.5), QColor(0x23, 0x30, 0x5C));
  const struct {
    qreal x, w, h;
  } houses[] = {{18, 44, 30}, {70, 36, 24}, {128, 50, 34}, {660, 40, 26}, {712, 56, 36}, {780, 38, 24},
                {836, 48, 30}};
  for (const auto& h : houses) House(p, h.x, 470, h.w, h.h, dice);
  for (qreal x = 6; x < kW; x += dice.Between(22, 40)) {
    if (x > 190 && x < 640) continue;
    Pine(p, x, 480, dice.Between(46, 70), QColor(0x14, 0x1C, 0x38));
  }
  p.fillPath(hills(492, 24, 2.0), QColor(0x12, 0x19, 0x33));
  // Fireflies over the meadow.
  for (int i = 0; i < 18; ++i) {
    const QPointF at(dice.Between(10, kW - 10), dice.Between(492, 520));
    Glow(p, at, 6, QColor(0xFF, 0xDC, 0x8A, 160));
  }
  return image;
}

const Register kPictures{{"skin_f.png", {kW, kH}, Night}};

}  // namespace
}  // namespace artwork
