// skin_b, 蜂鸟: a ruby-throated hummingbird hovering at a trumpet vine that
// hangs from the top edge, a smaller one at the foliage below; a soft garden
// light behind the texts.

#include <QtMath>

#include <array>

#include "registry.h"
#include "scenery.h"

namespace artwork {
namespace {

using namespace scenery;

const QColor kLeaf(0x4E, 0xA8, 0x72), kLeafDeep(0x2F, 0x7D, 0x55), kLeafLight(0x8C, 0xCF, 0x9E);
const QColor kStem(0x4F, 0x7A, 0x4A);

// A pointed blade, leaf or feather, from `base` along `angle` (degrees, 0 to
// the right), `width` at its widest.
QPainterPath Blade(QPointF base, qreal angle, qreal length, qreal width) {
  QPainterPath blade;
  blade.moveTo(0, 0);
  blade.cubicTo(length * 0.3, -width * 0.6, length * 0.8, -width * 0.5, length, 0);
  blade.cubicTo(length * 0.8, width * 0.5, length * 0.3, width * 0.6, 0, 0);
  QTransform place;
  place.translate(base.x(), base.y());
  place.rotate(angle);
  return place.map(blade);
}

QPainterPath LeafShape(QPointF base, qreal angle, qreal length) { return Blade(base, angle, length, length * 0.5); }

// The leaf shaded across and with its midrib.
void Leaf(QPainter& p, QPointF base, qreal angle, qreal length, QColor color) {
  const QPointF across = QPointF(-qSin(qDegreesToRadians(angle)), qCos(qDegreesToRadians(angle))) * length * 0.3;
  const QPointF middle = base + QPointF(qCos(qDegreesToRadians(angle)), qSin(qDegreesToRadians(angle))) * length / 2;
  p.fillPath(LeafShape(base, angle, length),
             Along(middle - across, middle + across, {{0, color.lighter(112)}, {1, color.darker(112)}}));
  const QPointF tip = middle * 2 - base;
  p.setPen(QPen(WithAlpha(Qt::white, 90), qMax(0.8, length / 60)));
  p.drawLine(base + (tip - base) * 0.05, base + (tip - base) * 0.9);
  p.setPen(Qt::NoPen);
}

// A trumpet flower: a tube widening from `base` along `angle` to a lobed mouth.
void Trumpet(QPainter& p, QPointF base, qreal angle, qreal length) {
  p.save();
  p.translate(base);
  p.rotate(angle);
  QPainterPath tube;
  tube.moveTo(0, -2.5);
  tube.cubicTo(length * 0.5, -3, length * 0.8, -length * 0.16, length, -length * 0.26);
  tube.lineTo(length, length * 0.26);
  tube.cubicTo(length * 0.8, length * 0.16, length * 0.5, 3, 0, 2.5);
  tube.closeSubpath();
  QLinearGradient fill(0, 0, length, 0);
  fill.setColorAt(0, QColor(0xE8, 0x5A, 0x2E));
  fill.setColorAt(1, QColor(0xFF, 0x8F, 0x4A));
  p.fillPath(tube, fill);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0x9E, 0x5E));
  p.drawEllipse(QPointF(length, 0), length * 0.12, length * 0.32);
  p.setBrush(QColor(0xC9, 0x3A, 0x22));
  p.drawEllipse(QPointF(length + 1, 0), length * 0.06, length * 0.17);
  p.setBrush(QColor(0xFF, 0xD3, 0x6B));
  p.drawEllipse(QPointF(length - 1, 0), length * 0.03, length * 0.07);
  p.restore();
}

// A closed outline of cubic curves, each given by its two control points and
// its end.
QPainterPath Outline(QPointF start, std::initializer_list<std::array<QPointF, 3>> curves) {
  QPainterPath path;
  path.moveTo(start);
  for (const auto& c : curves) path.cubicTo(c[0], c[1], c[2]);
  path.closeSubpath();
  return path;
}

// A wing raised in its beat: a fan of flight feathers over a green covert.
void Wing(QPainter& p, QPointF shoulder, qreal lift, QColor tone, int alpha) {
  for (int i = 0; i < 7; ++i) {
    const qreal angle = -lift - i * 5.5;
    const QPainterPath f = Blade(shoulder + QPointF(i * 2.5, i * 1.5), angle, 122 - i * 5, 15 - i);
    QLinearGradient fill(shoulder, shoulder + QPointF(110 * qCos(qDegreesToRadians(angle)), 110 * qSin(qDegreesToRadians(angle))));
    fill.setColorAt(0, WithAlpha(tone, alpha));
    fill.setColorAt(1, WithAlpha(tone.lighter(150), alpha * 2 / 3));
    p.fillPath(f, fill);
    p.setPen(QPen(WithAlpha(Qt::white, 70), 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawPath(f);
    p.setPen(Qt::NoPen);
  }
  QPainterPath covert;
  covert.moveTo(shoulder + QPointF(-6, 6));
  covert.cubicTo(shoulder + QPointF(10, -26), shoulder + QPointF(40, -40), shoulder + QPointF(58, -36));
  covert.cubicTo(shoulder + QPointF(40, -14), shoulder + QPointF(22, 6), shoulder + QPointF(-6, 6));
  p.fillPath(covert, WithAlpha(QColor(0x2E, 0x8A, 0x60), alpha));
}

// A hummingbird facing left, head at `head`, its beak reaching to the left;
// `scale` 1 is about 210 pixels from beak to tail. `mirror` faces it right.
void Hummingbird(QPainter& p, QPointF head, qreal scale, qreal tilt, bool mirror = false) {
  p.save();
  p.translate(head);
  p.scale(mirror ? -scale : scale, scale);
  p.rotate(tilt);
  p.setPen(Qt::NoPen);
  Wing(p, QPointF(28, 8), 58, QColor(0x5E, 0x7C, 0x72), 170);
  // Tail: three dark feathers, forked, with pale tips.
  for (int i = 0; i < 3; ++i) {
    const QPainterPath f = Blade(QPointF(66, 62), 38 + i * 9, 56 - i * 4, 12);
    p.fillPath(f, i == 1 ? QColor(0x1F, 0x4A, 0x44) : QColor(0x24, 0x5A, 0x4C));
  }
  // Body: a green back and crown, a pale belly, the ruby throat with its sheen.
  p.fillPath(Outline({-8, 10}, {{{{0, 36}, {24, 58}, {72, 70}}},
                                {{{70, 50}, {52, 22}, {26, 4}}},
                                {{{18, -10}, {6, -18}, {-4, -16}}},
                                {{{-16, -14}, {-20, 2}, {-8, 10}}}}),
             Along({-4, -16}, {40, 60},
                   {{0, QColor(0x4C, 0xC2, 0x86)}, {0.45, QColor(0x2B, 0x93, 0x66)}, {1, QColor(0x1D, 0x66, 0x50)}}));
  p.fillPath(Outline({-4, 16}, {{{{6, 38}, {30, 56}, {70, 69}}},
                                {{{50, 50}, {34, 32}, {22, 16}}},
                                {{{12, 18}, {4, 18}, {-4, 16}}}}),
             Along({0, 16}, {60, 68}, {{0, QColor(0xF4, 0xF5, 0xF0)}, {1, QColor(0xC9, 0xD6, 0xC8)}}));
  p.fillPath(Outline({-13, 4}, {{{{-12, 20}, {2, 28}, {20, 20}}}, {{{14, 12}, {4, 4}, {-13, 4}}}}),
             Along({-12, 4}, {20, 24},
                   {{0, QColor(0xFF, 0x4F, 0x7B)}, {0.5, QColor(0xD4, 0x1A, 0x52)}, {1, QColor(0x8A, 0x10, 0x3A)}}));
  // Beak, eye with its glint, the white spot behind it.
  QPainterPath beak;
  beak.moveTo(-13, 0);
  beak.cubicTo(-34, 3, -56, 8, -80, 17);
  beak.cubicTo(-56, 11, -34, 7, -12, 5);
  beak.closeSubpath();
  p.fillPath(beak, QColor(0x22, 0x26, 0x2A));
  p.setBrush(QColor(0x12, 0x16, 0x1A));
  p.drawEllipse(QPointF(-4, -4), 3.8, 3.8);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(-5.2, -5.2), 1.3, 1.3);
  p.drawEllipse(QPointF(5, -3), 1.8, 1.3);
  // The near wing, in front of the body.
  Wing(p, QPointF(34, 14), 40, QColor(0x6E, 0x8E, 0x84), 215);
  p.restore();
}

// A stem along `path`, a pair of leaves every `step` of its length.
void Stem(QPainter& p, const QPainterPath& path, QColor colour, qreal width, qreal step, qreal size, Dice& dice) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  for (qreal t = step / 2; t < 0.97; t += step) {
    const QPointF at = path.pointAtPercent(t);
    const qreal along = -path.angleAtPercent(t);
    Leaf(p, at, along - dice.Between(40, 80), size * dice.Between(0.8, 1.2), kLeaf);
    Leaf(p, at, along + dice.Between(40, 80), size * dice.Between(0.8, 1.2), t > 0.5 ? kLeafDeep : kLeafLight);
  }
}

QPainterPath Polyline(std::initializer_list<QPointF> points) {
  QPainterPath line;
  line.addPolygon(QPolygonF(points));
  return line;
}

QImage Garden() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  QLinearGradient light(0, 0, kW, kH);
  light.setColorAt(0, QColor(0xF2, 0xFA, 0xF4));
  light.setColorAt(0.6, QColor(0xF6, 0xFA, 0xF2));
  light.setColorAt(1, QColor(0xFC, 0xF0, 0xE6));
  p.fillRect(kPage, light);
  Dice dice(17);
  // The garden out of focus behind: big pale leaves and spots of light.
  for (int i = 0; i < 14; ++i) {
    const QPointF at(dice.Between(-40, kW), dice.Between(-40, kH));
    const qreal length = dice.Between(160, 300), angle = dice.Between(-180, 180);
    Soft(p, LeafShape(at, angle, length), WithAlpha(QColor(0xCB, 0xEA, 0xD3), int(dice.Between(60, 110))), 12);
  }
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 22; ++i) {
    const QPointF at(dice.Between(0, kW), dice.Between(0, kH));
    const qreal r = dice.Between(12, 40);
    const bool warm = i % 3 == 0;
    p.setBrush(WithAlpha(warm ? QColor(0xFF, 0xE4, 0xD0) : QColor(0xE0, 0xF4, 0xE6), int(dice.Between(70, 130))));
    p.drawEllipse(at, r, r);
  }

  // The vine hanging from the top edge, its trumpets open to the bird.
  QPainterPath vine;
  vine.moveTo(430, -6);
  vine.cubicTo(520, 30, 610, 6, 714, 36);
  Stem(p, vine, QColor(0x6B, 0x5A, 0x3E), 3, 0.07, 30, dice);
  Trumpet(p, QPointF(520, 18), 80, 44);
  Trumpet(p, QPointF(566, 20), 105, 38);
  Trumpet(p, QPointF(618, 16), 70, 46);
  Trumpet(p, QPointF(664, 26), 95, 40);
  Trumpet(p, QPointF(704, 36), 42, 48);
  Hummingbird(p, QPointF(802, 50), 0.72, -10);

  // Along the right edge a flowering stem, and a young bird at it.
  Stem(p, Polyline({{880, kH}, {866, 400}, {852, 300}, {848, 230}}), kStem, 2.4, 0.16, 25, dice);
  Trumpet(p, QPointF(848, 232), -20, 26);
  Trumpet(p, QPointF(852, 262), 20, 24);
  Hummingbird(p, QPointF(890, 262), 0.26, 4);

  // Foliage along the bottom edge, taller at the sides, with its flowers.
  for (int i = 0; i < 80; ++i) {
    const qreal x = dice.Between(-20, kW + 20);
    const bool side = x < 70 || x > 850;
    const bool under = x > 220 && x < 556;
    const qreal length = side ? dice.Between(100, 180) : under ? dice.Between(40, 70) : dice.Between(70, 140);
    const QColor tone = i % 3 == 0 ? kLeafDeep : i % 3 == 1 ? kLeaf : kLeafLight;
    Leaf(p, QPointF(x, kH + 10), dice.Between(-125, -55), length, tone);
  }
  Stem(p, Polyline({{36, kH}, {40, 420}, {30, 330}}), kStem, 2.4, 0.16, 25, dice);
  Trumpet(p, QPointF(30, 332), -60, 34);
  Trumpet(p, QPointF(38, 372), -20, 30);
  Trumpet(p, QPointF(620, 470), -60, 34);
  Trumpet(p, QPointF(700, 476), -110, 32);
  Trumpet(p, QPointF(150, 470), -80, 30);
  return image;
}

const Register kPictures{{"skin_b.png", {kW, kH}, Garden}};

}  // namespace
}  // namespace artwork
