// The three built-in pictures the program writes or shows on its own: the
// logo, the default avatar and the chatbot's avatar.

#include <QConicalGradient>
#include <QRadialGradient>

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

// A feather on a ring of colours: the assistant's emblem.
QImage Logo() {
  QImage image = NewImage(55, 55);
  QPainter p(&image);
  Prepare(p);
  const QPointF centre(27.5, 27.5);
  QConicalGradient ring(centre, 90);
  ring.setColorAt(0.0, kAccent);
  ring.setColorAt(0.2, kAccentBlue);
  ring.setColorAt(0.4, kViolet);
  ring.setColorAt(0.6, kRose);
  ring.setColorAt(0.8, kAmber);
  ring.setColorAt(1.0, kAccent);
  p.setPen(Qt::NoPen);
  p.setBrush(ring);
  p.drawEllipse(centre, 27, 27);
  p.setBrush(Qt::white);
  p.drawEllipse(centre, 20.5, 20.5);

  p.translate(centre);
  p.rotate(40);
  QPainterPath feather;
  feather.moveTo(0, -15);
  feather.cubicTo(9, -9, 8.5, 6, 0, 14);
  feather.cubicTo(-8.5, 6, -9, -9, 0, -15);
  QLinearGradient fill(0, -15, 0, 14);
  fill.setColorAt(0, kAccentBlue);
  fill.setColorAt(1, kAccent);
  p.setBrush(fill);
  p.drawPath(feather);
  p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, -10), QPointF(0, 15.5));
  p.setPen(QPen(WithAlpha(Qt::white, 200), 1.0, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    const qreal y = -5 + i * 5.5;
    p.drawLine(QPointF(0, y + 2.5), QPointF(4.6, y - 1));
    p.drawLine(QPointF(0, y + 2.5), QPointF(-4.6, y - 1));
  }
  return image;
}

QImage DefaultAvatar() {
  QImage image = NewImage(115, 122);
  QPainter p(&image);
  Prepare(p);
  const QRectF card(0, 0, 115, 122);
  const QPainterPath shape = Rounded(card, 16);
  p.setClipPath(shape);
  p.fillRect(card, Vertical(card, QColor(0xDF, 0xF2, 0xF3), QColor(0xB5, 0xDB, 0xE2)));
  QRadialGradient glow(QPointF(30, 20), 80);
  glow.setColorAt(0, WithAlpha(Qt::white, 120));
  glow.setColorAt(1, WithAlpha(Qt::white, 0));
  p.fillRect(card, glow);

  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(Qt::white, 240));
  p.drawEllipse(QPointF(57.5, 50), 21, 21);
  QPainterPath body;
  body.moveTo(12, 124);
  body.cubicTo(14, 92, 34, 80, 57.5, 80);
  body.cubicTo(81, 80, 101, 92, 103, 124);
  body.closeSubpath();
  p.drawPath(body);
  p.setClipping(false);
  p.setPen(QPen(WithAlpha(kAccentDeep, 40), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(Rounded(card.adjusted(0.5, 0.5, -0.5, -0.5), 16));
  return image;
}

QImage ChatbotAvatar() {
  QImage image = NewImage(100, 100);
  QPainter p(&image);
  Prepare(p);
  const QRectF disc(0, 0, 100, 100);
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(disc, QColor(0xE8, 0xF7, 0xF7), QColor(0xCF, 0xEC, 0xEE)));
  p.drawEllipse(disc);

  // Antenna and ears behind the head.
  p.setPen(QPen(kAccentDeep, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(50, 33), QPointF(50, 20));
  p.setPen(Qt::NoPen);
  p.setBrush(kAmber);
  p.drawEllipse(QPointF(50, 18), 5, 5);
  p.setBrush(kAccentDeep);
  p.drawPath(Rounded(QRectF(15, 47, 10, 18), 4));
  p.drawPath(Rounded(QRectF(75, 47, 10, 18), 4));

  const QRectF head(21, 31, 58, 50);
  const QPainterPath head_shape = Rounded(head, 18);
  Shadow(p, head_shape, WithAlpha(kAccentDeep, 80), 5, 0, 3);
  QLinearGradient shell(head.topLeft(), head.bottomRight());
  shell.setColorAt(0, QColor(0x2C, 0xBF, 0xBB));
  shell.setColorAt(1, kAccentBlue);
  p.fillPath(head_shape, shell);

  const QRectF face(28, 40, 44, 32);
  p.fillPath(Rounded(face, 13), QColor(0xF4, 0xFC, 0xFC));
  p.setBrush(kInk);
  p.drawEllipse(QPointF(41, 54), 4.6, 5.2);
  p.drawEllipse(QPointF(59, 54), 4.6, 5.2);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(42.6, 52.2), 1.5, 1.5);
  p.drawEllipse(QPointF(60.6, 52.2), 1.5, 1.5);
  p.setBrush(WithAlpha(kCoral, 90));
  p.drawEllipse(QPointF(34, 62), 3.6, 2.4);
  p.drawEllipse(QPointF(66, 62), 3.6, 2.4);
  p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath smile;
  smile.moveTo(45, 63);
  smile.quadTo(50, 67.5, 55, 63);
  p.drawPath(smile);
  return image;
}

const Register kPictures{
    {"logo.png", {55, 55}, Logo},
    {"avatar_default.png", {115, 122}, DefaultAvatar},
    {"chatbot_avatar.png", {100, 100}, ChatbotAvatar},
};

}  // namespace
}  // namespace artwork
