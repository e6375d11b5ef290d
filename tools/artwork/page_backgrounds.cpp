// The six built-in backgrounds of the main page control (skin_a .. skin_f);
// skin_d is stored as a JPEG, the others as PNG.
// The home page's text and search row lie over the middle, so the scenery
// keeps to the lower edge and the far corners.

#include <QRadialGradient>
#include <QtMath>

#include <initializer_list>

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

constexpr int kW = 918;
constexpr int kH = 527;
const QRectF kPage(0, 0, kW, kH);

struct Wave {
  qreal amplitude, period, phase;
};

// A smooth ridge line closed down to the bottom edge.
QPainterPath Ridge(qreal base, std::initializer_list<Wave> waves) {
  QPainterPath path;
  path.moveTo(0, kH);
  for (int x = 0; x <= kW; x += 4) {
    qreal y = base;
    for (const Wave& w : waves) y += w.amplitude * qSin(2 * M_PI * x / w.period + w.phase);
    path.lineTo(x, y);
  }
  path.lineTo(kW, kH);
  path.closeSubpath();
  return path;
}

// Peaks through the given (x, y) points, closed down to the bottom edge.
QPainterPath Peaks(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.moveTo(0, kH);
  for (const QPointF& point : points) path.lineTo(point);
  path.lineTo(kW, kH);
  path.closeSubpath();
  return path;
}

void Glow(QPainter& p, QPointF centre, qreal radius, QColor color) {
  QRadialGradient glow(centre, radius);
  glow.setColorAt(0, color);
  glow.setColorAt(1, WithAlpha(color, 0));
  p.fillRect(kPage, glow);
}

void Sky(QPainter& p, std::initializer_list<std::pair<qreal, QColor>> stops) {
  QLinearGradient sky(0, 0, 0, kH);
  for (const auto& [at, color] : stops) sky.setColorAt(at, color);
  p.fillRect(kPage, sky);
}

void Cloud(QPainter& p, qreal x, qreal y, qreal scale, int alpha) {
  QPainterPath cloud;
  cloud.addRoundedRect(QRectF(x, y, 120 * scale, 26 * scale), 13 * scale, 13 * scale);
  cloud.addEllipse(QPointF(x + 42 * scale, y + 4 * scale), 24 * scale, 20 * scale);
  cloud.addEllipse(QPointF(x + 74 * scale, y + 6 * scale), 17 * scale, 15 * scale);
  cloud.setFillRule(Qt::WindingFill);
  p.fillPath(cloud, WithAlpha(Qt::white, alpha));
}

void Bird(QPainter& p, qreal x, qreal y, qreal size, QColor color) {
  QPainterPath bird;
  bird.moveTo(x - size, y - size * 0.35);
  bird.quadTo(x - size * 0.45, y - size * 0.55, x, y);
  bird.quadTo(x + size * 0.45, y - size * 0.55, x + size, y - size * 0.35);
  p.save();
  p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(bird);
  p.restore();
}

QImage Canvas() {
  QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

// skin_a: calm and light, the default.
QImage Calm() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0xF2, 0xFA, 0xFA)}, {1, QColor(0xE4, 0xF0, 0xF4)}});
  Glow(p, QPointF(830, 40), 330, WithAlpha(kAccent, 60));
  Glow(p, QPointF(60, 540), 360, WithAlpha(kAccentBlue, 46));
  Glow(p, QPointF(520, 300), 260, WithAlpha(Qt::white, 120));
  p.setPen(QPen(WithAlpha(Qt::white, 150), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(850, 40), 120, 120);
  p.drawEllipse(QPointF(850, 40), 165, 165);
  p.setPen(Qt::NoPen);
  p.fillPath(Ridge(458, {{14, 520, 0.4}, {6, 230, 1.3}}), WithAlpha(kAccent, 24));
  p.fillPath(Ridge(478, {{12, 610, 2.2}, {5, 260, 0.2}}), WithAlpha(kAccentBlue, 22));
  p.fillPath(Ridge(498, {{9, 700, 4.0}, {4, 190, 1.1}}), WithAlpha(kAccent, 34));
  p.setPen(QPen(WithAlpha(Qt::white, 150), 1.4));
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    QPainterPath line;
    for (int x = 0; x <= kW; x += 4) {
      const qreal y = 430 + i * 11 + 10 * qSin(2 * M_PI * x / 560 + 0.6 * i);
      x == 0 ? line.moveTo(x, y) : line.lineTo(x, y);
    }
    p.drawPath(line);
  }
  return image;
}

// skin_b: a city skyline at midday.
QImage City() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0xC9, 0xE6, 0xF5)}, {0.75, QColor(0xEF, 0xF8, 0xFB)}, {1, QColor(0xF8, 0xFB, 0xFC)}});
  Glow(p, QPointF(858, 66), 150, QColor(0xFF, 0xF1, 0xD0, 200));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xF4, 0xDC));
  p.drawEllipse(QPointF(858, 66), 30, 30);
  Cloud(p, 90, 70, 1.0, 200);
  Cloud(p, 560, 46, 0.7, 170);
  Cloud(p, 330, 118, 0.55, 150);

  Dice dice(7);
  struct Layer {
    QColor tone;
    qreal tallest;
    bool windows;
  };
  const Layer layers[] = {{QColor(0xD2, 0xE4, 0xEE), 270, false},
                          {QColor(0xAC, 0xC8, 0xD8), 190, false},
                          {QColor(0x7C, 0xA2, 0xB8), 120, true}};
  for (const Layer& layer : layers) {
    qreal x = dice.Between(-30, 0);
    while (x < kW) {
      const qreal width = dice.Between(30, 66);
      // The middle stays low under the page's text; the sides rise.
      const qreal edge = qAbs(x + width / 2 - kW / 2.0) / (kW / 2.0);
      const qreal height = dice.Between(0.4, 0.75) * layer.tallest * (0.45 + 0.55 * edge * edge);
      const QRectF block(x, kH - height, width, height + 1);
      QPainterPath shape = Rounded(block, 2);
      const double style = dice.Between(0, 1);
      if (style < 0.25) {
        // A stepped crown.
        shape.addRect(QRectF(x + width * 0.2, block.top() - 12, width * 0.6, 14));
      } else if (style < 0.4) {
        // A mast.
        shape.addRect(QRectF(x + width / 2 - 1, block.top() - 22, 2, 24));
      } else if (style < 0.5) {
        // A rounded roof.
        shape.addEllipse(QRectF(x, block.top() - width * 0.2, width, width * 0.4));
      }
      shape.setFillRule(Qt::WindingFill);
      p.fillPath(shape, layer.tone);
      if (layer.windows) {
        for (qreal wy = block.top() + 9; wy < kH - 8; wy += 12) {
          for (qreal wx = block.left() + 7; wx < block.right() - 9; wx += 11) {
            const bool lit = dice.Between(0, 1) < 0.3;
            p.fillRect(QRectF(wx, wy, 5, 6),
                       lit ? WithAlpha(QColor(0xFF, 0xF1, 0xCF), 220) : WithAlpha(Qt::white, 60));
          }
        }
      } else {
        // Far towers show only faint glass bands.
        for (qreal wy = block.top() + 8; wy < kH; wy += 9) {
          p.fillRect(QRectF(block.left() + 5, wy, width - 10, 2), WithAlpha(Qt::white, 50));
        }
      }
      x += width + dice.Between(0, 10);
    }
  }
  // Street trees and the road.
  for (qreal x = 6; x < kW; x += dice.Between(40, 90)) {
    const qreal r = dice.Between(9, 14);
    p.setBrush(QColor(0x6F, 0xAF, 0x96));
    p.drawEllipse(QPointF(x, kH - 10 - r * 0.8), r, r);
  }
  p.fillRect(QRectF(0, kH - 12, kW, 12), QColor(0x5F, 0x84, 0x9A));
  p.fillRect(QRectF(0, kH - 12, kW, 2), QColor(0x8F, 0xB0, 0xC2));
  return image;
}

// skin_c: sea and beach.
QImage Sea() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0xBD, 0xE8, 0xF6)}, {0.76, QColor(0xF1, 0xFA, 0xFC)}});
  Glow(p, QPointF(46, 104), 150, QColor(0xFF, 0xF3, 0xD4, 210));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xF6, 0xE0));
  p.drawEllipse(QPointF(46, 104), 26, 26);
  Cloud(p, 640, 80, 0.9, 190);
  Cloud(p, 420, 140, 0.5, 150);
  Bird(p, 700, 190, 9, WithAlpha(kInkSoft, 150));
  Bird(p, 730, 176, 6, WithAlpha(kInkSoft, 130));

  const QRectF sea(0, 420, kW, kH - 420);
  p.fillRect(sea, Vertical(sea, QColor(0x7F, 0xD0, 0xDE), QColor(0x2F, 0xA2, 0xC0)));
  p.setPen(QPen(WithAlpha(Qt::white, 120), 1.5, Qt::SolidLine, Qt::RoundCap));
  Dice dice(11);
  for (int i = 0; i < 26; ++i) {
    const qreal y = dice.Between(428, 470);
    const qreal x = dice.Between(0, kW);
    const qreal w = dice.Between(14, 40);
    p.drawLine(QPointF(x, y), QPointF(x + w, y));
  }
  p.setPen(Qt::NoPen);
  p.fillPath(Ridge(484, {{10, 520, 0.8}, {5, 210, 2.0}}), WithAlpha(Qt::white, 190));
  p.fillPath(Ridge(490, {{10, 520, 0.8}, {5, 210, 2.0}}),
             Vertical(QRectF(0, 470, kW, 57), QColor(0xF8, 0xE7, 0xC6), QColor(0xEE, 0xD3, 0xA5)));
  return image;
}

// A pine: three stacked triangles on a short trunk.
void Pine(QPainter& p, qreal x, qreal base, qreal height, QColor color) {
  p.fillRect(QRectF(x - height * 0.04, base - height * 0.14, height * 0.08, height * 0.16),
             color.darker(130));
  QPainterPath tree;
  for (int i = 0; i < 3; ++i) {
    const qreal top = base - height + i * height * 0.24;
    const qreal bottom = base - height * 0.1 - (2 - i) * height * 0.2;
    const qreal half = height * (0.2 + 0.07 * i);
    tree.moveTo(x, top);
    tree.lineTo(x + half, bottom);
    tree.lineTo(x - half, bottom);
    tree.closeSubpath();
  }
  tree.setFillRule(Qt::WindingFill);
  p.fillPath(tree, color);
}

// skin_d: forest.
QImage Forest() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0xDC, 0xF1, 0xE6)}, {0.8, QColor(0xF5, 0xFB, 0xF6)}});
  Glow(p, QPointF(700, 80), 220, QColor(0xFF, 0xF8, 0xDC, 180));
  p.setPen(Qt::NoPen);
  p.fillPath(Peaks({{0, 392}, {110, 350}, {200, 396}, {300, 378}, {460, 410}, {620, 372},
                    {760, 330}, {860, 384}, {918, 360}}),
             QColor(0xD6, 0xEC, 0xDF));
  p.fillPath(Ridge(430, {{22, 700, 0.5}, {8, 260, 1.7}}), QColor(0xC1, 0xE1, 0xCB));
  Dice dice(5);
  for (qreal x = 10; x < kW; x += dice.Between(26, 44)) {
    const qreal edge = qAbs(x - kW / 2.0) / (kW / 2.0);
    Pine(p, x, 486, dice.Between(50, 80) * (0.7 + 0.5 * edge), QColor(0x8C, 0xC6, 0xA2));
  }
  p.fillPath(Ridge(478, {{12, 640, 2.6}, {5, 230, 0.3}}), QColor(0x6F, 0xB3, 0x8A));
  for (qreal x = 0; x < kW; x += dice.Between(36, 64)) {
    const qreal edge = qAbs(x - kW / 2.0) / (kW / 2.0);
    Pine(p, x, kH + 4, dice.Between(50, 76) * (0.65 + 0.75 * edge), QColor(0x3F, 0x8F, 0x67));
  }
  p.fillPath(Ridge(514, {{6, 500, 1.1}}), QColor(0x35, 0x7E, 0x5B));
  return image;
}

// skin_e: sunset over layered hills.
QImage Sunset() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0xF6, 0xC6, 0xC0)}, {0.55, QColor(0xFD, 0xE2, 0xC4)}, {0.85, QColor(0xFF, 0xEE, 0xD6)}});
  Glow(p, QPointF(470, 430), 300, QColor(0xFF, 0xC9, 0x8E, 170));
  p.setPen(Qt::NoPen);
  QRadialGradient sun(QPointF(470, 430), 78);
  sun.setColorAt(0, QColor(0xFF, 0xD0, 0x8A));
  sun.setColorAt(1, QColor(0xFF, 0xAE, 0x7A));
  p.setBrush(sun);
  p.drawEllipse(QPointF(470, 430), 76, 76);
  Bird(p, 640, 150, 10, WithAlpha(QColor(0x7A, 0x4C, 0x6E), 140));
  Bird(p, 668, 168, 7, WithAlpha(QColor(0x7A, 0x4C, 0x6E), 120));
  Bird(p, 612, 172, 6, WithAlpha(QColor(0x7A, 0x4C, 0x6E), 110));
  p.fillPath(Peaks({{0, 410}, {120, 372}, {230, 430}, {330, 400}, {420, 446}, {560, 420},
                    {690, 364}, {800, 412}, {918, 380}}),
             QColor(0xD9, 0x9C, 0xAE));
  p.fillPath(Ridge(468, {{16, 600, 1.0}, {7, 240, 2.4}}), QColor(0xA9, 0x71, 0x97));
  p.fillPath(Ridge(500, {{10, 520, 3.0}, {4, 200, 0.7}}), QColor(0x73, 0x51, 0x7E));
  return image;
}

// skin_f: a starry night.
QImage Night() {
  QImage image = Canvas();
  QPainter p(&image);
  Prepare(p);
  Sky(p, {{0, QColor(0x17, 0x24, 0x45)}, {0.7, QColor(0x2D, 0x3F, 0x6C)}, {1, QColor(0x3B, 0x4C, 0x78)}});
  Glow(p, QPointF(858, 72), 190, QColor(0x9F, 0xB8, 0xF0, 70));
  Dice dice(3);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 110; ++i) {
    const QPointF at(dice.Between(0, kW), dice.Between(0, 400));
    const qreal r = dice.Between(0.5, 1.6);
    p.setBrush(WithAlpha(Qt::white, int(dice.Between(90, 230))));
    p.drawEllipse(at, r, r);
  }
  // A crescent: a full moon with a sky-coloured bite.
  QPainterPath moon;
  moon.addEllipse(QPointF(858, 72), 27, 27);
  QPainterPath bite;
  bite.addEllipse(QPointF(871, 63), 24, 24);
  p.fillPath(moon.subtracted(bite), QColor(0xFD, 0xF3, 0xD0));
  p.fillPath(Ridge(452, {{18, 620, 0.9}, {7, 230, 2.0}}), QColor(0x27, 0x36, 0x5E));
  p.fillPath(Ridge(486, {{12, 540, 2.5}, {5, 180, 0.4}}), QColor(0x1B, 0x27, 0x47));
  for (int i = 0; i < 14; ++i) {
    const QPointF at(dice.Between(20, kW - 20), dice.Between(498, 520));
    p.setBrush(WithAlpha(QColor(0xFF, 0xD9, 0x8A), 200));
    p.drawEllipse(at, 1.8, 1.8);
  }
  return image;
}

const Register kPictures{
    {"skin_a.png", {kW, kH}, Calm},  {"skin_b.png", {kW, kH}, City},
    {"skin_c.png", {kW, kH}, Sea},   {"skin_d.jpg", {kW, kH}, Forest},
    {"skin_e.png", {kW, kH}, Sunset}, {"skin_f.png", {kW, kH}, Night},
};

}  // namespace
}  // namespace artwork
