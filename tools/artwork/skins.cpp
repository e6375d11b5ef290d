// The skin window: its frame, the thumbnails of the six skins (drawn by their
// own routines and reduced), the mark over the current one and the custom
// picture button.

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

constexpr int kWidth = 226;
constexpr int kHeight = 132;
constexpr QSize kThumbnail(69, 43);

QImage Frame() {
  QImage image = NewImage(kWidth, kHeight);
  QPainter p(&image);
  Prepare(p);
  const QRectF whole(0, 0, kWidth, kHeight);
  p.fillPath(Rounded(whole, 6), kSurface);
  QLinearGradient band(0, 0, kWidth, 0);
  band.setColorAt(0, kAccent);
  band.setColorAt(1, kAccentBlue);
  p.setClipPath(Rounded(whole, 6));
  p.fillRect(QRectF(0, 0, kWidth, 3), band);
  p.setClipping(false);
  // The tray the thumbnails sit in.
  p.fillPath(Rounded(QRectF(7, 14, 211, 91), 3), kSurfaceDim);
  p.setPen(QPen(kLineStrong, 1));
  p.drawPath(Rounded(whole.adjusted(0.5, 0.5, -0.5, -0.5), 6));
  return image;
}

template <const char* kSkin>
QImage Thumbnail() {
  return Draw(kSkin).scaled(kThumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
constexpr char kSkinA[] = "skin_a.png", kSkinB[] = "skin_b.png", kSkinC[] = "skin_c.png",
               kSkinD[] = "skin_d.jpg", kSkinE[] = "skin_e.png", kSkinF[] = "skin_f.png";

// A white tick on an accent disc with a white rim.
QImage Mark() {
  QImage image = NewImage(23, 23);
  QPainter p(&image);
  Prepare(p);
  QPainterPath disc;
  disc.addEllipse(QRectF(2, 2, 19, 19));
  Shadow(p, disc, QColor(0x0B, 0x2F, 0x3A, 110), 2, 0, 1);
  p.setPen(QPen(Qt::white, 1.6));
  QLinearGradient fill(2, 2, 21, 21);
  fill.setColorAt(0, kAccent);
  fill.setColorAt(1, kAccentDeep);
  p.setBrush(fill);
  p.drawPath(disc);
  QPainterPath tick;
  tick.moveTo(7, 11.8);
  tick.lineTo(10.2, 14.8);
  tick.lineTo(16, 8.6);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
  return image;
}

QImage CustomButton() {
  QImage image = NewImage(76, 22);
  QPainter p(&image);
  Prepare(p);
  const QRectF pill(0.5, 0.5, 75, 21);
  QLinearGradient fill(pill.topLeft(), pill.topRight());
  fill.setColorAt(0, kAccent);
  fill.setColorAt(1, kAccentBlue);
  p.fillPath(Rounded(pill, 10.5), fill);
  DrawText(p, pill, "自定义", Font(12, QFont::Medium), Qt::white);
  return image;
}

const Register kPictures{
    {"skin_window_frame.png", {kWidth, kHeight}, Frame},
    {"skin_thumb_a.png", kThumbnail, Thumbnail<kSkinA>},
    {"skin_thumb_b.png", kThumbnail, Thumbnail<kSkinB>},
    {"skin_thumb_c.png", kThumbnail, Thumbnail<kSkinC>},
    {"skin_thumb_d.png", kThumbnail, Thumbnail<kSkinD>},
    {"skin_thumb_e.png", kThumbnail, Thumbnail<kSkinE>},
    {"skin_thumb_f.png", kThumbnail, Thumbnail<kSkinF>},
    {"skin_mark.png", {23, 23}, Mark},
    {"skin_custom_button.png", {76, 22}, CustomButton},
};

}  // namespace
}  // namespace artwork
