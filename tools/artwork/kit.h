#pragma once

// The shared drawing kit: one palette, one font, soft shadows, rounded panels
// and line icons, so every picture of the program looks of one hand.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <initializer_list>
#include <utility>

namespace artwork {

namespace palette {
inline const QColor kAccent{0x17, 0xA2, 0xA4};      // calm teal
inline const QColor kAccentDeep{0x0F, 0x7C, 0x8C};
inline const QColor kAccentBlue{0x35, 0x84, 0xE4};
inline const QColor kAccentSoft{0xDD, 0xF3, 0xF2};
inline const QColor kAccentMist{0xEE, 0xF8, 0xF8};
inline const QColor kSurface{0xFF, 0xFF, 0xFF};
inline const QColor kSurfaceDim{0xF4, 0xF7, 0xF9};
inline const QColor kLine{0xD9, 0xE2, 0xE7};
inline const QColor kLineStrong{0xC3, 0xD0, 0xD7};
inline const QColor kInk{0x1E, 0x2B, 0x37};
inline const QColor kInkSoft{0x5E, 0x6E, 0x7C};
inline const QColor kInkFaint{0x98, 0xA6, 0xB1};
inline const QColor kCoral{0xF2, 0x6D, 0x64};
inline const QColor kAmber{0xF4, 0xA9, 0x2C};
inline const QColor kViolet{0x84, 0x6E, 0xF0};
inline const QColor kRose{0xEC, 0x5B, 0x9A};
}  // namespace palette

// A transparent canvas of the given size, ready for anti-aliased drawing.
QImage NewImage(int width, int height);

// Sets up a painter with anti-aliasing and smooth transforms.
void Prepare(QPainter& painter);

// `color` with the given alpha (0..255).
QColor WithAlpha(QColor color, int alpha);

// The program's font at a pixel size; the CJK family when it is installed.
QFont Font(int pixel_size, QFont::Weight weight = QFont::Normal);

// A rounded rectangle as a path.
QPainterPath Rounded(const QRectF& rect, qreal radius);

// A blur of the whole premultiplied image in place, close to a Gaussian of
// that reach.
void Blur(QImage& image, int radius);

// A soft shadow of `shape`, blurred by `blur` pixels and moved by (dx, dy).
void Shadow(QPainter& painter, const QPainterPath& shape, QColor color, int blur,
            qreal dx = 0, qreal dy = 0);

// A vertical gradient from `top` to `bottom` over `rect`.
QLinearGradient Vertical(const QRectF& rect, QColor top, QColor bottom);

// A gradient from `from` to `to` through the given (position, colour) stops.
QLinearGradient Along(QPointF from, QPointF to, std::initializer_list<std::pair<qreal, QColor>> stops);

// A white card with a hairline border and a soft shadow.
void Card(QPainter& painter, const QRectF& rect, qreal radius, QColor fill,
          QColor border, int shadow_alpha);

// Line icons drawn on a 24 x 24 grid, scaled into `box`.
enum class Icon {
  kHome, kChat, kTools, kSettings, kAbout, kClock, kMusic, kNews, kLock, kScan,
  kSliders, kLayers, kDocument, kChevronDown, kChevronLeft,
  kChevronRight, kShirt, kClose, kMinus,
};
void DrawIcon(QPainter& painter, Icon icon, const QRectF& box, QColor color,
              qreal stroke = 1.8);

// Text centred (by default) in `rect`.
void DrawText(QPainter& painter, const QRectF& rect, const QString& text,
              const QFont& font, QColor color,
              int flags = Qt::AlignCenter);

// A small deterministic number generator for scattered shapes (stars, windows).
class Dice {
 public:
  explicit Dice(unsigned seed) : state_(seed) {}
  // A number in [lo, hi).
  double Between(double lo, double hi);

 private:
  unsigned state_;
};

}  // namespace artwork
