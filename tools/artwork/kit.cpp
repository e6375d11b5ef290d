#include "kit.h"

#include <QLinearGradient>
#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace artwork {

QImage NewImage(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void Prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
}

QColor WithAlpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

QFont Font(int pixel_size, QFont::Weight weight) {
  QFont font;
  // The CJK family when installed; otherwise the platform picks quietly.
  font.setFamilies(QStringList{"Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC",
                               "WenQuanYi Micro Hei", "Sans Serif"});
  font.setPixelSize(pixel_size);
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QPainterPath Rounded(const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

namespace {

// One box-blur pass along rows (horizontal) or columns of premultiplied pixels.
void BoxPass(QImage& image, int radius, bool horizontal) {
  const int width = image.width();
  const int height = image.height();
  const int lines = horizontal ? height : width;
  const int length = horizontal ? width : height;
  const int window = 2 * radius + 1;
  std::vector<QRgb> line(length);
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> QRgb& {
      return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                        : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
    };
    for (int i = 0; i < length; ++i) line[i] = at(i);
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
      if (i < 0 || i >= length) return;
      const QRgb p = line[i];
      sum[0] += sign * qAlpha(p);
      sum[1] += sign * qRed(p);
      sum[2] += sign * qGreen(p);
      sum[3] += sign * qBlue(p);
    };
    for (int i = -radius; i <= radius; ++i) add(i, 1);
    for (int i = 0; i < length; ++i) {
      at(i) = qRgba((sum[1] + window / 2) / window, (sum[2] + window / 2) / window,
                    (sum[3] + window / 2) / window, (sum[0] + window / 2) / window);
      add(i - radius, -1);
      add(i + radius + 1, 1);
    }
  }
}

}  // namespace

void Blur(QImage& image, int radius) {
  if (radius <= 0) return;
  // Three box passes come close to a Gaussian of the same reach.
  const int step = std::max(1, radius / 3);
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(image, step, true);
    BoxPass(image, step, false);
  }
}

void Shadow(QPainter& painter, const QPainterPath& shape, QColor color, int blur,
            qreal dx, qreal dy) {
  const QPainterPath mapped = painter.worldTransform().map(shape);
  const QRect bounds = mapped.boundingRect().toAlignedRect().adjusted(-blur * 2, -blur * 2,
                                                                      blur * 2, blur * 2);
  QImage layer = NewImage(bounds.width(), bounds.height());
  {
    QPainter p(&layer);
    Prepare(p);
    p.translate(-bounds.topLeft());
    p.fillPath(mapped, color);
  }
  Blur(layer, blur);
  painter.save();
  painter.resetTransform();
  painter.drawImage(QPointF(bounds.left() + dx, bounds.top() + dy), layer);
  painter.restore();
}

QLinearGradient Vertical(const QRectF& rect, QColor top, QColor bottom) {
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return gradient;
}

QLinearGradient Along(QPointF from, QPointF to, std::initializer_list<std::pair<qreal, QColor>> stops) {
  QLinearGradient gradient(from, to);
  for (const auto& [at, color] : stops) gradient.setColorAt(at, color);
  return gradient;
}

void Card(QPainter& painter, const QRectF& rect, qreal radius, QColor fill,
          QColor border, int shadow_alpha) {
  const QPainterPath shape = Rounded(rect, radius);
  if (shadow_alpha > 0) {
    Shadow(painter, shape, QColor(0x1B, 0x3A, 0x4B, shadow_alpha), 6, 0, 2);
  }
  painter.fillPath(shape, fill);
  if (border.alpha() > 0) {
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius));
  }
}

double Dice::Between(double lo, double hi) {
  // Numerical Recipes' linear congruential step: fixed and portable.
  state_ = state_ * 1664525u + 1013904223u;
  return lo + (hi - lo) * (state_ >> 8) / double(1u << 24);
}

void DrawText(QPainter& painter, const QRectF& rect, const QString& text,
              const QFont& font, QColor color, int flags) {
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(rect, flags, text);
  painter.restore();
}

namespace {

QPointF Polar(qreal radius, qreal degrees) {
  const qreal a = qDegreesToRadians(degrees);
  return {12 + radius * qCos(a), 12 + radius * qSin(a)};
}

QPainterPath Gear() {
  QPainterPath path;
  const int teeth = 8;
  for (int k = 0; k < teeth; ++k) {
    const qreal a = k * 360.0 / teeth;
    const QPointF points[] = {Polar(7.0, a - 13), Polar(9.6, a - 8), Polar(9.6, a + 8),
                              Polar(7.0, a + 13)};
    if (k == 0) {
      path.moveTo(points[0]);
    } else {
      path.lineTo(points[0]);
    }
    for (int i = 1; i < 4; ++i) path.lineTo(points[i]);
  }
  path.closeSubpath();
  return path;
}

void Line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2) {
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void Dot(QPainter& p, QColor color, qreal x, qreal y, qreal r) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QPointF(x, y), r, r);
  p.restore();
}

}  // namespace

void DrawIcon(QPainter& p, Icon icon, const QRectF& box, QColor color, qreal stroke) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 24.0, box.height() / 24.0);
  p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  switch (icon) {
    case Icon::kHome:
      path.moveTo(3, 11.2);
      path.lineTo(12, 3.6);
      path.lineTo(21, 11.2);
      path.moveTo(5.6, 9.4);
      path.lineTo(5.6, 18.4);
      path.quadTo(5.6, 20.6, 7.8, 20.6);
      path.lineTo(16.2, 20.6);
      path.quadTo(18.4, 20.6, 18.4, 18.4);
      path.lineTo(18.4, 9.4);
      path.moveTo(9.8, 20.6);
      path.lineTo(9.8, 15.6);
      path.quadTo(9.8, 14.2, 11.2, 14.2);
      path.lineTo(12.8, 14.2);
      path.quadTo(14.2, 14.2, 14.2, 15.6);
      path.lineTo(14.2, 20.6);
      p.drawPath(path);
      break;
    case Icon::kChat:
      path.moveTo(7.5, 4);
      path.lineTo(16.5, 4);
      path.quadTo(21, 4, 21, 8.5);
      path.lineTo(21, 12.5);
      path.quadTo(21, 17, 16.5, 17);
      path.lineTo(11, 17);
      path.lineTo(6.5, 20.5);
      path.lineTo(6.8, 17);
      path.quadTo(3, 16.5, 3, 12.5);
      path.lineTo(3, 8.5);
      path.quadTo(3, 4, 7.5, 4);
      path.closeSubpath();
      p.drawPath(path);
      Dot(p, color, 8.2, 10.5, 1.3);
      Dot(p, color, 12, 10.5, 1.3);
      Dot(p, color, 15.8, 10.5, 1.3);
      break;
    case Icon::kTools:
      p.drawPath(Rounded(QRectF(3, 8, 18, 12.5), 2.6));
      path.moveTo(8.6, 8);
      path.lineTo(8.6, 6);
      path.quadTo(8.6, 4.2, 10.4, 4.2);
      path.lineTo(13.6, 4.2);
      path.quadTo(15.4, 4.2, 15.4, 6);
      path.lineTo(15.4, 8);
      path.moveTo(3, 13.2);
      path.lineTo(10, 13.2);
      path.moveTo(14, 13.2);
      path.lineTo(21, 13.2);
      p.drawPath(path);
      p.drawPath(Rounded(QRectF(10, 11.4, 4, 3.8), 1));
      break;
    case Icon::kSettings:
      p.drawPath(Gear());
      p.drawEllipse(QPointF(12, 12), 3.1, 3.1);
      break;
    case Icon::kAbout:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      Line(p, 12, 11, 12, 16.4);
      Dot(p, color, 12, 7.7, 1.25);
      break;
    case Icon::kClock:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      path.moveTo(12, 7);
      path.lineTo(12, 12);
      path.lineTo(15.4, 14.2);
      p.drawPath(path);
      break;
    case Icon::kMusic:
      path.moveTo(9, 17.5);
      path.lineTo(9, 6);
      path.lineTo(19.5, 3.8);
      path.lineTo(19.5, 15.5);
      p.drawPath(path);
      Line(p, 9, 9.6, 19.5, 7.4);
      p.setBrush(color);
      p.drawEllipse(QPointF(6.6, 17.6), 2.4, 2.1);
      p.drawEllipse(QPointF(17.1, 15.6), 2.4, 2.1);
      break;
    case Icon::kNews:
      path.moveTo(17, 20);
      path.lineTo(5.5, 20);
      path.quadTo(3.5, 20, 3.5, 18);
      path.lineTo(3.5, 5.5);
      path.quadTo(3.5, 4, 5, 4);
      path.lineTo(15.5, 4);
      path.quadTo(17, 4, 17, 5.5);
      path.lineTo(17, 18);
      path.quadTo(17, 20, 19, 20);
      path.quadTo(20.5, 20, 20.5, 18.5);
      path.lineTo(20.5, 9);
      path.lineTo(17, 9);
      p.drawPath(path);
      p.drawPath(Rounded(QRectF(6.8, 7.4, 6.8, 4.2), 0.8));
      Line(p, 6.8, 14.6, 13.6, 14.6);
      Line(p, 6.8, 17.2, 11.4, 17.2);
      break;
    case Icon::kLock:
      path.moveTo(7.6, 10.8);
      path.lineTo(7.6, 8);
      path.cubicTo(7.6, 2.8, 16.4, 2.8, 16.4, 8);
      path.lineTo(16.4, 10.8);
      p.drawPath(path);
      p.drawPath(Rounded(QRectF(4.6, 10.8, 14.8, 10.2), 2.6));
      Dot(p, color, 12, 15.2, 1.5);
      Line(p, 12, 15.6, 12, 17.6);
      break;
    case Icon::kScan:
      path.moveTo(3.5, 8);
      path.lineTo(3.5, 5.5);
      path.quadTo(3.5, 3.5, 5.5, 3.5);
      path.lineTo(8, 3.5);
      path.moveTo(16, 3.5);
      path.lineTo(18.5, 3.5);
      path.quadTo(20.5, 3.5, 20.5, 5.5);
      path.lineTo(20.5, 8);
      path.moveTo(20.5, 16);
      path.lineTo(20.5, 18.5);
      path.quadTo(20.5, 20.5, 18.5, 20.5);
      path.lineTo(16, 20.5);
      path.moveTo(8, 20.5);
      path.lineTo(5.5, 20.5);
      path.quadTo(3.5, 20.5, 3.5, 18.5);
      path.lineTo(3.5, 16);
      p.drawPath(path);
      Line(p, 8, 8.5, 16, 8.5);
      Line(p, 12, 8.5, 12, 15.5);
      Line(p, 6.5, 12, 17.5, 12);
      break;
    case Icon::kSliders:
      Line(p, 4, 7, 20, 7);
      Line(p, 4, 12, 20, 12);
      Line(p, 4, 17, 20, 17);
      p.setBrush(color);
      p.drawEllipse(QPointF(15, 7), 2.2, 2.2);
      p.drawEllipse(QPointF(8.5, 12), 2.2, 2.2);
      p.drawEllipse(QPointF(13, 17), 2.2, 2.2);
      break;
    case Icon::kLayers:
      path.moveTo(12, 3.5);
      path.lineTo(21, 8.2);
      path.lineTo(12, 12.9);
      path.lineTo(3, 8.2);
      path.closeSubpath();
      path.moveTo(3, 12.2);
      path.lineTo(12, 16.9);
      path.lineTo(21, 12.2);
      path.moveTo(3, 16.2);
      path.lineTo(12, 20.9);
      path.lineTo(21, 16.2);
      p.drawPath(path);
      break;
    case Icon::kDocument:
      path.moveTo(14, 3.5);
      path.lineTo(7, 3.5);
      path.quadTo(5, 3.5, 5, 5.5);
      path.lineTo(5, 18.5);
      path.quadTo(5, 20.5, 7, 20.5);
      path.lineTo(17, 20.5);
      path.quadTo(19, 20.5, 19, 18.5);
      path.lineTo(19, 8.5);
      path.closeSubpath();
      path.moveTo(14, 3.5);
      path.lineTo(14, 8.5);
      path.lineTo(19, 8.5);
      p.drawPath(path);
      Line(p, 8.5, 12.5, 15.5, 12.5);
      Line(p, 8.5, 16, 13, 16);
      break;
    case Icon::kChevronDown:
      path.moveTo(6, 9.5);
      path.lineTo(12, 15.5);
      path.lineTo(18, 9.5);
      p.drawPath(path);
      break;
    case Icon::kChevronLeft:
      path.moveTo(14.5, 6);
      path.lineTo(8.5, 12);
      path.lineTo(14.5, 18);
      p.drawPath(path);
      break;
    case Icon::kChevronRight:
      path.moveTo(9.5, 6);
      path.lineTo(15.5, 12);
      path.lineTo(9.5, 18);
      p.drawPath(path);
      break;
    case Icon::kShirt:
      path.moveTo(8.5, 3);
      path.cubicTo(9.5, 5.6, 14.5, 5.6, 15.5, 3);
      path.lineTo(21.5, 6.2);
      path.lineTo(19.2, 11);
      path.lineTo(17, 10);
      path.lineTo(17, 20);
      path.quadTo(17, 21, 16, 21);
      path.lineTo(8, 21);
      path.quadTo(7, 21, 7, 20);
      path.lineTo(7, 10);
      path.lineTo(4.8, 11);
      path.lineTo(2.5, 6.2);
      path.closeSubpath();
      p.setBrush(color);
      p.drawPath(path);
      break;
    case Icon::kClose:
      Line(p, 7, 7, 17, 17);
      Line(p, 17, 7, 7, 17);
      break;
    case Icon::kMinus:
      Line(p, 6.5, 12, 17.5, 12);
      break;
  }
  p.restore();
}

}  // namespace artwork
