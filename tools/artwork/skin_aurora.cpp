// skin_d, 极光: the northern lights over a snowy valley at night. The
// curtain glows where the upper texts lie and its light falls on the snow
// where the lower ones lie; the starry sky shows above it. Stored as a JPEG.

#include <QtMath>

#include <algorithm>
#include <cmath>

#include "registry.h"
#include "scenery.h"

namespace artwork {
namespace {

using namespace scenery;

constexpr qreal kHorizon = 206;

qreal Smooth(qreal a, qreal b, qreal x) {
  const qreal t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

QColor Mix(QColor a, QColor b, qreal f) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
                          a.blueF() + (b.blueF() - a.blueF()) * f);
}

// The curtain hangs from beyond the top left corner down to just above the
// hills, lower toward the right, its lower edge in gentle folds.
qreal Edge(qreal x) { return 192 + 9 * qSin(x / 64 + 0.5) + 4 * qSin(x / 23) - 6 * Smooth(760, 900, x); }
qreal Height(qreal x) { return 236 - 140 * Smooth(380, 760, x); }

// A smooth random value in [0, 1) that changes over about `period` pixels.
qreal Noise(qreal x, qreal period, unsigned seed) {
  auto hash = [seed](int i) {
    unsigned h = unsigned(i) * 2654435761u ^ seed * 40503u;
    h ^= h >> 13;
    h *= 1274126177u;
    return (h >> 8) / double(1u << 24);
  };
  const qreal u = x / period;
  const int i = int(std::floor(u));
  const qreal f = u - i, s = f * f * (3 - 2 * f);
  return hash(i) + (hash(i + 1) - hash(i)) * s;
}

// Fine vertical rays: how bright the curtain is at `x`, 0.9 to 1.
qreal Rays(qreal x) { return 0.9 + 0.05 * Noise(x, 4, 7) + 0.03 * Noise(x, 15, 8) + 0.02 * Noise(x, 53, 9); }

// The curtain's colour at `t` of its height (0 the lower edge, 1 the top):
// a white-green seam, green low, aqua higher, a violet fringe at the top.
QColor AuroraColour(qreal t) {
  const QColor seam(0xE6, 0xFF, 0xF0), low(0xC0, 0xFF, 0xDE), middle(0xB4, 0xF6, 0xEC), high(0xDE, 0xD0, 0xFF);
  if (t < 0.05) return Mix(seam, low, t / 0.05);
  return t < 0.88 ? Mix(low, middle, (t - 0.05) / 0.83) : Mix(middle, high, (t - 0.88) / 0.12);
}

// How much the curtain covers the sky at (x, y): whole inside, fading out
// fast below its lower edge and more slowly above its top.
qreal Cover(qreal x, qreal y) {
  const qreal along = 1 - Smooth(880, 940, x);
  const qreal edge = Edge(x), t = (edge - y) / Height(x);
  if (y > edge) return along * std::exp(-(y - edge) / 5.0);
  return along * (t < 1 ? 1.0 : std::exp(-(t - 1) * 5));
}

void Aurora(QImage& image) {
  const QColor yellowish(0xDC, 0xFF, 0xC4), bluish(0xB8, 0xEE, 0xFF);
  for (int x = 0; x < kW; ++x) {
    // Each ray leans a little to yellow-green or to blue; some folds glow more.
    const qreal hue = Noise(x, 9, 11) - 0.5, fold = Smooth(0.6, 0.9, Noise(x, 70, 12));
    const qreal rays = Rays(x) * (0.95 + 0.05 * Noise(x, 140, 3));
    for (int y = 0; y < kH; ++y) {
      const qreal cover = std::min(1.0, Cover(x, y));
      if (cover <= 0.002) continue;
      const qreal t = std::clamp((Edge(x) - y) / Height(x), 0.0, 1.0);
      const QColor glow = Mix(AuroraColour(t), hue > 0 ? yellowish : bluish, std::abs(hue) * 0.8 * (1 - t));
      const qreal light = std::min(1.06, rays * (1.03 - 0.08 * t) + 0.06 * fold * (1 - t));
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      const QRgb sky = line[x];
      auto blend = [&](int from, int to) { return std::clamp(int(from * (1 - cover) + to * light * cover), 0, 255); };
      line[x] = qRgb(blend(qRed(sky), glow.red()), blend(qGreen(sky), glow.green()), blend(qBlue(sky), glow.blue()));
    }
  }
}

// A snowy cabin with a lit window and smoke from its chimney.
void Cabin(QPainter& p, qreal x, qreal base) {
  const QColor wood(0x3A, 0x2E, 0x34);
  p.fillRect(QRectF(x, base - 34, 70, 34), wood);
  p.fillRect(QRectF(x + 48, base - 64, 10, 26), wood.darker(110));
  QPainterPath roof;
  roof.moveTo(x - 10, base - 30);
  roof.lineTo(x + 35, base - 62);
  roof.lineTo(x + 80, base - 30);
  roof.lineTo(x + 80, base - 25);
  roof.lineTo(x - 10, base - 25);
  roof.closeSubpath();
  p.fillPath(roof, QColor(0xEE, 0xF5, 0xFA));
  Glow(p, QPointF(x + 22, base - 16), 34, QColor(0xFF, 0xC8, 0x6A, 120));
  p.fillRect(QRectF(x + 14, base - 22, 16, 12), QColor(0xFF, 0xD2, 0x7A));
  p.fillRect(QRectF(x + 21, base - 22, 2, 12), wood);
  p.fillRect(QRectF(x + 44, base - 24, 12, 24), wood.darker(130));
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    p.setBrush(WithAlpha(QColor(0xE4, 0xEC, 0xF4), 150 - i * 30));
    p.drawEllipse(QPointF(x + 54 + i * 9, base - 72 - i * 14), 6 + i * 2.5, 5 + i * 2);
  }
}

QImage AuroraNight() {
  QImage image = Canvas();
  {
    QPainter p(&image);
    Prepare(p);
    Sky(p, {{0, QColor(0x06, 0x12, 0x2A)}, {0.3, QColor(0x0C, 0x22, 0x40)}, {0.4, QColor(0x1A, 0x38, 0x56)},
            {1, QColor(0x1A, 0x38, 0x56)}});
    Dice dice(29);
    Stars(p, QRectF(0, 0, kW, kHorizon), 240, dice);
  }
  Aurora(image);
  QPainter p(&image);
  Prepare(p);
  Dice dice(31);
  // Far hills under the curtain, then the snow lit by it.
  p.fillPath(Ridge(kHorizon - 6, {{6, 300, 0.8}, {3, 90, 2.1}}), QColor(0x24, 0x3F, 0x5C));
  p.fillPath(Ridge(kHorizon + 2, {{3, 260, 1.7}}),
             Vertical(QRectF(0, kHorizon, kW, kH - kHorizon), QColor(0xD6, 0xF0, 0xE8), QColor(0xF0, 0xF5, 0xFA)));
  // Far spruces along the shore.
  const QColor pine(0x12, 0x24, 0x30);
  for (qreal x = 190; x < 880; x += dice.Between(8, 30)) Pine(p, x, kHorizon + 6, dice.Between(9, 17), pine, 0.7);
  // The frozen lake gives the curtain back.
  QPainterPath lake;
  lake.addEllipse(QRectF(470, kHorizon + 12, 430, 52));
  p.fillPath(lake, Vertical(lake.boundingRect(), QColor(0xB4, 0xEE, 0xD6), QColor(0xD4, 0xEA, 0xF0)));
  p.save();
  p.setClipPath(lake);
  for (qreal x = 470; x < 900; x += dice.Between(3, 9))
    p.fillRect(QRectF(x, kHorizon + 12, 1.5, 52), WithAlpha(Qt::white, int(dice.Between(40, 120))));
  p.restore();
  p.setPen(QPen(WithAlpha(Qt::white, 200), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(470, kHorizon + 12, 430, 52), 200 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  // Drifts: soft blue shadows.
  for (int i = 0; i < 5; ++i) {
    const qreal y = 270 + i * 52;
    Soft(p, Ridge(y, {{10, dice.Between(260, 420), dice.Between(0, 6)}, {4, 130, dice.Between(0, 6)}}),
         WithAlpha(QColor(0xA4, 0xBC, 0xD6), 60), 10);
  }
  // Spruces: tall at the sides, low under the credits, dark against the snow;
  // the cabin in a clearing.
  for (qreal x = -6; x < 40; x += dice.Between(12, 18))
    Pine(p, x, dice.Between(300, 340), dice.Between(170, 230), pine, 0.55);
  for (qreal x = 880; x < kW + 10; x += dice.Between(14, 22))
    Pine(p, x, dice.Between(320, 350), dice.Between(120, 160), pine, 0.62);
  for (qreal x = -4; x < kW + 10; x += dice.Between(12, 22)) {
    if (x > 630 && x < 760) continue;
    const bool under = x > 210 && x < 560;
    Pine(p, x, kH + 8, under ? dice.Between(50, 76) : dice.Between(70, 130), pine, 0.7);
  }
  Cabin(p, 660, 488);
  return image;
}

const Register kPictures{{"skin_d.jpg", {kW, kH}, AuroraNight}};

}  // namespace
}  // namespace artwork
