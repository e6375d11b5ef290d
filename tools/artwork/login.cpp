// The login window: its frame, the wordmark, the light-blue button bars, the
// three account-kind icons and the input underline.

#include <QConicalGradient>
#include <QRadialGradient>

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

constexpr int kWidth = 380;
constexpr int kHeight = 520;
const QRectF kBody(6, 7, 368, 506);
// The avatar box inside the body, and the page area below it.
const QPointF kAvatarCentre(6 + 139 + 45, 7 + 111 + 45);

QImage LoginFrame() {
  QImage image = NewImage(kWidth, kHeight);
  QPainter p(&image);
  Prepare(p);
  const QRectF whole(0, 0, kWidth, kHeight);
  const QPainterPath shape = Rounded(whole, 10);
  p.setClipPath(shape);
  p.fillRect(whole, Vertical(whole, QColor(0xE6, 0xF4, 0xF6), QColor(0xF4, 0xF7, 0xF9)));

  // The body: a white card whose upper part holds a soft accent wash.
  const QPainterPath body = Rounded(kBody, 8);
  Shadow(p, body, QColor(0x12, 0x3A, 0x48, 40), 6, 0, 1);
  p.fillPath(body, kSurface);
  p.save();
  p.setClipPath(body);
  const QRectF wash(kBody.left(), kBody.top(), kBody.width(), 230);
  QLinearGradient tint(wash.topLeft(), wash.bottomLeft());
  tint.setColorAt(0, QColor(0xD9, 0xF0, 0xF1));
  tint.setColorAt(0.7, QColor(0xF1, 0xF9, 0xFA));
  tint.setColorAt(1, WithAlpha(kSurface, 0));
  p.fillRect(wash, tint);
  QLinearGradient line(kBody.left(), 0, kBody.right(), 0);
  line.setColorAt(0, kAccent);
  line.setColorAt(1, kAccentBlue);
  p.fillRect(QRectF(kBody.left(), kBody.top(), kBody.width(), 3), line);
  p.restore();

  // A halo behind the avatar box.
  QRadialGradient halo(kAvatarCentre, 62);
  halo.setColorAt(0, WithAlpha(Qt::white, 255));
  halo.setColorAt(0.75, WithAlpha(Qt::white, 200));
  halo.setColorAt(1, WithAlpha(Qt::white, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(kAvatarCentre, 62, 62);
  p.setPen(QPen(WithAlpha(kAccent, 70), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(kAvatarCentre, 51, 51);

  p.setClipping(false);
  p.setPen(QPen(kLineStrong, 1));
  p.drawPath(Rounded(whole.adjusted(0.5, 0.5, -0.5, -0.5), 10));
  return image;
}

// The emblem on the left, the name and a small latin line beside it.
QImage Wordmark() {
  QImage image = NewImage(175, 44);
  QPainter p(&image);
  Prepare(p);
  const QPointF centre(22, 22);
  QConicalGradient ring(centre, 90);
  ring.setColorAt(0.0, kAccent);
  ring.setColorAt(0.25, kAccentBlue);
  ring.setColorAt(0.5, kViolet);
  ring.setColorAt(0.75, kAmber);
  ring.setColorAt(1.0, kAccent);
  p.setPen(Qt::NoPen);
  p.setBrush(ring);
  p.drawEllipse(centre, 20, 20);
  p.setBrush(Qt::white);
  p.drawEllipse(centre, 16.5, 16.5);
  // One feather across the disc.
  p.save();
  p.translate(centre);
  p.rotate(24);
  QPainterPath vane;
  vane.moveTo(0, -12);
  vane.cubicTo(7.5, -6.6, 6, 5.4, 0, 10.8);
  vane.cubicTo(-6, 5.4, -7.5, -6.6, 0, -12);
  QLinearGradient fill(0, -12, 0, 12);
  fill.setColorAt(0, kAccentBlue);
  fill.setColorAt(1, kAccent);
  p.setBrush(fill);
  p.drawPath(vane);
  p.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, -7), QPointF(0, 12.5));
  p.restore();

  DrawText(p, QRectF(50, 2, 125, 26), QString::fromUtf8("澄翎助手"), Font(21, QFont::DemiBold), kInk,
           Qt::AlignLeft | Qt::AlignVCenter);
  QFont latin = Font(9, QFont::Medium);
  latin.setLetterSpacing(QFont::AbsoluteSpacing, 2.6);
  DrawText(p, QRectF(51, 28, 124, 14), "LUMVALE", latin, kAccentDeep, Qt::AlignLeft | Qt::AlignVCenter);
  return image;
}

// The bar behind a button: a light-blue gradient, lighter under the pointer.
QImage Backdrop(bool hover) {
  QImage image = NewImage(200, 42);
  QPainter p(&image);
  Prepare(p);
  const QRectF bar(0.5, 0.5, 199, 41);
  const QPainterPath shape = Rounded(bar, 8);
  QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
  fill.setColorAt(0, hover ? QColor(0x8E, 0xCB, 0xF7) : QColor(0x6F, 0xB6, 0xF0));
  fill.setColorAt(1, hover ? QColor(0x66, 0xB0, 0xEE) : QColor(0x44, 0x96, 0xE2));
  p.fillPath(shape, fill);
  QLinearGradient sheen(bar.topLeft(), bar.bottomLeft());
  sheen.setColorAt(0, WithAlpha(Qt::white, hover ? 70 : 50));
  sheen.setColorAt(0.55, WithAlpha(Qt::white, 0));
  p.fillPath(shape, sheen);
  p.setPen(QPen(WithAlpha(QColor(0x2A, 0x78, 0xC8), hover ? 70 : 110), 1));
  p.drawPath(shape);
  return image;
}

// A button's own face: clear, so that its bar shows and its caption lies on it.
QImage ClearFace() { return NewImage(200, 42); }

// A white disc with the kind's mark, for the left end of an account button.
QImage KindIcon(int kind) {
  QImage image = NewImage(32, 32);
  QPainter p(&image);
  Prepare(p);
  const QPointF centre(16, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(Qt::white, 235));
  p.drawEllipse(centre, 15, 15);
  if (kind == 0) {  // a person: the local name
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(16, 12), 5, 5);
    QPainterPath body;
    body.moveTo(7, 25);
    body.cubicTo(8, 19, 12, 17.5, 16, 17.5);
    body.cubicTo(20, 17.5, 24, 19, 25, 25);
    body.closeSubpath();
    p.drawPath(body);
  } else if (kind == 1) {  // a chat bubble with two letters
    p.setBrush(kAccentBlue);
    QPainterPath bubble = Rounded(QRectF(6, 7.5, 20, 14.5), 5);
    QPainterPath tail;
    tail.moveTo(11, 21);
    tail.lineTo(9.5, 26.5);
    tail.lineTo(16, 21.5);
    tail.closeSubpath();
    p.drawPath(bubble.united(tail));
    DrawText(p, QRectF(6, 7.5, 20, 14.5), "QQ", Font(9, QFont::Bold), Qt::white);
  } else {  // a paw
    p.setBrush(QColor(0x2F, 0x6F, 0xE0));
    p.drawEllipse(QPointF(16, 20.5), 6, 5);
    const QPointF toes[] = {{9.5, 14}, {13.5, 9.5}, {18.5, 9.5}, {22.5, 14}};
    for (const QPointF& toe : toes) p.drawEllipse(toe, 2.6, 3.2);
  }
  p.setPen(QPen(WithAlpha(kAccentDeep, 50), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 15, 15);
  return image;
}

// The line under an input: strongest in the middle, fading at both ends.
QImage Underline() {
  QImage image = NewImage(268, 1);
  QPainter p(&image);
  QLinearGradient line(0, 0, 268, 0);
  line.setColorAt(0, WithAlpha(kAccent, 0));
  line.setColorAt(0.15, WithAlpha(kAccent, 200));
  line.setColorAt(0.85, WithAlpha(kAccentBlue, 200));
  line.setColorAt(1, WithAlpha(kAccentBlue, 0));
  p.fillRect(QRectF(0, 0, 268, 1), line);
  return image;
}

const Register kPictures{
    {"login_frame.png", {kWidth, kHeight}, LoginFrame},
    {"login_wordmark.png", {175, 44}, Wordmark},
    {"login_bar.png", {200, 42}, [] { return Backdrop(false); }},
    {"login_bar_hover.png", {200, 42}, [] { return Backdrop(true); }},
    {"login_button_clear.png", {200, 42}, ClearFace},
    {"login_kind_local.png", {32, 32}, [] { return KindIcon(0); }},
    {"login_kind_qq.png", {32, 32}, [] { return KindIcon(1); }},
    {"login_kind_baidu.png", {32, 32}, [] { return KindIcon(2); }},
    {"login_underline.png", {268, 1}, Underline},
};

}  // namespace
}  // namespace artwork
