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
  p.drawEllipse(centre, 23, 23);
  p.setBrush(kAccentMist);
  p.drawEllipse(centre, 20, 20);

  // Two feathers crossing: a warm one behind, the teal one in front.
  auto feather = [&](QPointF at, qreal angle, qreal length, QColor tip, QColor root) {
    p.save();
    p.translate(centre + at);
    p.rotate(angle);
    QPainterPath vane;
    vane.moveTo(0, -length);
    vane.cubicTo(length * 0.62, -length * 0.55, length * 0.5, length * 0.45, 0, length * 0.9);
    vane.cubicTo(-length * 0.5, length * 0.45, -length * 0.62, -length * 0.55, 0, -length);
    QLinearGradient fill(0, -length, 0, length);
    fill.setColorAt(0, tip);
    fill.setColorAt(1, root);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(vane);
    p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -length * 0.62), QPointF(0, length * 1.05));
    p.setPen(QPen(WithAlpha(Qt::white, 190), 0.9, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
      const qreal y = -length * 0.3 + i * length * 0.33;
      p.drawLine(QPointF(0, y + 2.4), QPointF(length * 0.3, y - 1));
      p.drawLine(QPointF(0, y + 2.4), QPointF(-length * 0.3, y - 1));
    }
    p.restore();
  };
  feather({-5.5, 0}, -24, 14, kAmber, kRose);
  feather({4, -1}, 26, 16.5, kAccentBlue, kAccent);
  return image;
}

// A white figure on a teal card deep enough that the figure, and the card's
// edge, stand out on the white of the chat transcript as on the home page.
QImage DefaultAvatar() {
  QImage image = NewImage(115, 122);
  QPainter p(&image);
  Prepare(p);
  const QRectF card(0, 0, 115, 122);
  const QPainterPath shape = Rounded(card, 16);
  p.setClipPath(shape);
  p.fillRect(card, Vertical(card, QColor(0x5F, 0xBC, 0xC6), kAccentDeep));
  QRadialGradient glow(QPointF(30, 20), 80);
  glow.setColorAt(0, WithAlpha(Qt::white, 70));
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
  p.setPen(QPen(WithAlpha(kAccentDeep, 160), 1));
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
