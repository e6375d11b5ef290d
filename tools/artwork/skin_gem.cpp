// skin_c, 宝石: a cut sapphire catching the light at the top right, its
// rainbow scattered over a pearl-white ground, and a few more stones lying
// along the bottom edge.

#include <QtMath>

#include <vector>

#include "registry.h"
#include "scenery.h"

namespace artwork {
namespace {

using namespace scenery;

// A facet: its corners and how much light it throws back (0 dark .. 1
// bright); `depth` below 1 keeps its shade close to the base colour.
void Facet(QPainter& p, std::initializer_list<QPointF> corners, QColor base, qreal light, qreal depth) {
  QPolygonF polygon(corners);
  const qreal d = (light - 0.5) * depth;
  QColor shade = d >= 0 ? base.lighter(int(100 + d * 160)) : base.darker(int(100 - d * 180));
  p.setPen(QPen(WithAlpha(Qt::white, 110), 0.8));
  p.setBrush(shade);
  p.drawPolygon(polygon);
}

// A round brilliant seen from the side: `top` is the middle of its table,
// `width` its girdle's width.
void Brilliant(QPainter& p, QPointF top, qreal width, QColor base, qreal depth = 1) {
  auto at = [&](qreal x, qreal y) { return top + QPointF(x * width, y * width); };
  const QPointF t[] = {at(-0.3, 0), at(-0.1, 0), at(0.1, 0), at(0.3, 0)};
  const QPointF g[] = {at(-0.5, 0.26), at(-0.25, 0.26), at(0, 0.26), at(0.25, 0.26), at(0.5, 0.26)};
  const QPointF culet = at(0, 0.86);
  // The crown: triangles up and down between table and girdle; light from the top left.
  const qreal crown[] = {0.85, 0.95, 0.6, 0.8, 0.45, 0.6, 0.3};
  Facet(p, {t[0], g[0], g[1]}, base, crown[0], depth);
  Facet(p, {t[0], t[1], g[1]}, base, crown[1], depth);
  Facet(p, {t[1], g[1], g[2]}, base, crown[2], depth);
  Facet(p, {t[1], t[2], g[2]}, base, crown[3], depth);
  Facet(p, {t[2], g[2], g[3]}, base, crown[4], depth);
  Facet(p, {t[2], t[3], g[3]}, base, crown[5], depth);
  Facet(p, {t[3], g[3], g[4]}, base, crown[6], depth);
  // The pavilion: a fan of facets down to the culet.
  const qreal pavilion[] = {0.55, 0.35, 0.7, 0.2, 0.5, 0.15, 0.4, 0.1};
  for (int i = 0; i < 4; ++i) {
    const QPointF middle = (g[i] + g[i + 1]) / 2;
    Facet(p, {g[i], middle, culet}, base, pavilion[2 * i], depth);
    Facet(p, {middle, g[i + 1], culet}, base, pavilion[2 * i + 1], depth);
  }
  // The table's glint and the girdle's edge.
  p.setPen(QPen(WithAlpha(Qt::white, 230), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(t[0] + QPointF(2, 0), t[3] - QPointF(2, 0));
  p.setPen(QPen(WithAlpha(Qt::white, 160), 1.2));
  p.drawLine(g[0], g[4]);
}

// A step-cut stone from above: bands of facets around a flat table.
void StepCut(QPainter& p, const QRectF& outer, QColor base) {
  auto octagon = [](const QRectF& r, qreal cut) {
    return QPolygonF({QPointF(r.left() + cut, r.top()), QPointF(r.right() - cut, r.top()),
                      QPointF(r.right(), r.top() + cut), QPointF(r.right(), r.bottom() - cut),
                      QPointF(r.right() - cut, r.bottom()), QPointF(r.left() + cut, r.bottom()),
                      QPointF(r.left(), r.bottom() - cut), QPointF(r.left(), r.top() + cut)});
  };
  const qreal cut = outer.width() * 0.16;
  const QPolygonF rings[] = {octagon(outer, cut), octagon(outer.adjusted(6, 6, -6, -6), cut * 0.7),
                             octagon(outer.adjusted(13, 13, -13, -13), cut * 0.45)};
  const qreal light[] = {0.35, 0.6, 0.8};
  p.setPen(QPen(WithAlpha(Qt::white, 120), 0.8));
  for (int i = 0; i < 3; ++i) {
    p.setBrush(light[i] >= 0.5 ? base.lighter(int(100 + (light[i] - 0.5) * 160)) : base.darker(130));
    p.drawPolygon(rings[i]);
  }
  for (int i = 0; i < 8; ++i) p.drawLine(rings[0][i], rings[2][i]);
  p.setPen(QPen(WithAlpha(Qt::white, 200), 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(rings[2][0] + QPointF(2, 3), rings[2][7] + QPointF(3, -2));
}

// An oval stone from above: facets in a star around the table.
void Oval(QPainter& p, QPointF centre, qreal rx, qreal ry, QColor base) {
  p.setPen(QPen(WithAlpha(Qt::white, 110), 0.8));
  const int n = 12;
  for (int i = 0; i < n; ++i) {
    const qreal a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
    const QPointF o0 = centre + QPointF(rx * qCos(a0), ry * qSin(a0));
    const QPointF o1 = centre + QPointF(rx * qCos(a1), ry * qSin(a1));
    const qreal light = 0.5 + 0.45 * qCos(a0 + 2.3);
    p.setBrush(light >= 0.5 ? base.lighter(int(100 + (light - 0.5) * 150)) : base.darker(int(100 + (0.5 - light) * 160)));
    p.drawPolygon(QPolygonF({centre, o0, o1}));
  }
  p.setBrush(base.lighter(125));
  p.drawEllipse(centre, rx * 0.45, ry * 0.45);
  Sparkle(p, centre + QPointF(-rx * 0.2, -ry * 0.25), rx * 0.3, WithAlpha(Qt::white, 230));
}

void Rainbow(QPainter& p, QPointF from, QPointF to, qreal width, int alpha) {
  const QColor colours[] = {QColor(0xFF, 0x8A, 0x8A), QColor(0xFF, 0xC9, 0x7A), QColor(0xF6, 0xF0, 0x86),
                            QColor(0x9A, 0xE6, 0x9E), QColor(0x8A, 0xC8, 0xFF), QColor(0xB8, 0x9C, 0xFF)};
  const QPointF along = to - from;
  const QPointF normal = QPointF(-along.y(), along.x()) / qSqrt(QPointF::dotProduct(along, along));
  QLinearGradient band(from, from + normal * width);
  for (int i = 0; i < 6; ++i) band.setColorAt(i / 5.0, WithAlpha(colours[i], alpha));
  QPainterPath path;
  path.moveTo(from);
  path.lineTo(to);
  path.lineTo(to + normal * width * 1.6);
  path.lineTo(from + normal * width);
  path.closeSubpath();
  Soft(p, path, band, 6);
}

QImage Gem() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0xF5, 0xF3, 0xFB)}, {0.6, QColor(0xF1, 0xF6, 0xFA)}, {1, QColor(0xE9, 0xEF, 0xF6)}});
  const QPointF stone(792, 26);
  const qreal width = 112;
  // A great stone, pale as glass, behind everything.
  p.setOpacity(0.85);
  Brilliant(p, QPointF(450, 12), 640, QColor(0xD6, 0xE0, 0xF7), 0.28);
  p.setOpacity(1);
  // Light from the stone: faint rays, and its rainbow thrown across the page.
  for (int i = 0; i < 7; ++i) {
    QPainterPath ray;
    const qreal spread = -0.9 + i * 0.3;
    const QPointF from = stone + QPointF(0, 40);
    ray.moveTo(from);
    ray.lineTo(from + QPointF(-1000 * qCos(spread * 0.5), 1000 * qSin(spread * 0.5 + 0.3)));
    ray.lineTo(from + QPointF(-1000 * qCos(spread * 0.5 + 0.05), 1000 * qSin(spread * 0.5 + 0.35)));
    ray.closeSubpath();
    Soft(p, ray, WithAlpha(Qt::white, 120), 8);
  }
  Rainbow(p, stone + QPointF(-40, 110), QPointF(0, 440), 46, 60);
  Glow(p, stone + QPointF(0, 50), 120, QColor(0xD6, 0xE6, 0xFF, 200));

  // The sapphire, below the window's buttons and above the search status.
  QPainterPath outline;
  outline.addPolygon(QPolygonF({stone + QPointF(-0.3 * width, 0), stone + QPointF(0.3 * width, 0),
                                stone + QPointF(0.5 * width, 0.26 * width), stone + QPointF(0, 0.86 * width),
                                stone + QPointF(-0.5 * width, 0.26 * width)}));
  Shadow(p, outline, QColor(0x1D, 0x3C, 0x80, 90), 10, 6, 8);
  Brilliant(p, stone, width, QColor(0x2A, 0x62, 0xC9));
  Sparkle(p, stone + QPointF(-30, 4), 12, WithAlpha(Qt::white, 240));
  Sparkle(p, stone + QPointF(36, 34), 8, WithAlpha(Qt::white, 220));
  Dice dice(23);
  for (int i = 0; i < 10; ++i) {
    const QRectF at(dice.Between(470, 720), dice.Between(6, 92), 8, 8);
    if (!InTextArea(at)) Sparkle(p, at.center(), dice.Between(3, 7), WithAlpha(QColor(0xB9, 0xCB, 0xF2), 200));
  }

  // A satin cloth along the bottom, and the stones lying on it.
  QPainterPath cloth;
  cloth.moveTo(0, 452);
  cloth.cubicTo(260, 440, 560, 470, kW, 446);
  cloth.lineTo(kW, kH);
  cloth.lineTo(0, kH);
  cloth.closeSubpath();
  p.fillPath(cloth, Vertical(QRectF(0, 440, kW, 87), QColor(0xE4, 0xE2, 0xF2), QColor(0xCF, 0xD3, 0xE8)));
  QPainterPath hem;
  hem.moveTo(0, 452);
  hem.cubicTo(260, 440, 560, 470, kW, 446);
  p.setPen(QPen(WithAlpha(Qt::white, 190), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hem);
  p.setPen(Qt::NoPen);
  auto shadowUnder = [&](const QRectF& r) {
    QPainterPath s;
    s.addEllipse(r.adjusted(4, r.height() * 0.7, -4, r.height() * 0.2));
    Shadow(p, s, QColor(0x33, 0x40, 0x66, 80), 8);
  };
  const QRectF emerald(40, 450, 100, 66);
  shadowUnder(emerald);
  StepCut(p, emerald, QColor(0x1E, 0x9E, 0x6A));
  shadowUnder(QRectF(160, 470, 52, 40));
  Oval(p, QPointF(186, 488), 26, 18, QColor(0xC8, 0x1E, 0x4A));
  shadowUnder(QRectF(590, 474, 60, 42));
  Oval(p, QPointF(620, 492), 30, 21, QColor(0x8E, 0x4C, 0xC8));
  shadowUnder(QRectF(694, 450, 96, 70));
  Brilliant(p, QPointF(742, 444), 92, QColor(0x2C, 0xA8, 0xB8));
  const QRectF topaz(818, 456, 80, 58);
  shadowUnder(topaz);
  StepCut(p, topaz, QColor(0xE0, 0x9A, 0x2A));
  return image;
}

const Register kPictures{{"skin_c.png", {kW, kH}, Gem}};

}  // namespace
}  // namespace artwork
