// The main window's frame, its five page buttons and its title-bar buttons.

#include <QFontMetricsF>

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

constexpr int kWidth = 940;
constexpr int kHeight = 621;
const QRectF kPageArea(10, 12, 918, 527);

QImage MainFrame() {
  QImage image = NewImage(kWidth, kHeight);
  QPainter p(&image);
  Prepare(p);
  const QPainterPath shape = Rounded(QRectF(0, 0, kWidth, kHeight), 8);
  p.setClipPath(shape);

  const QRectF whole(0, 0, kWidth, kHeight);
  QLinearGradient body(whole.topLeft(), whole.bottomLeft());
  body.setColorAt(0, QColor(0xE3, 0xF3, 0xF3));
  body.setColorAt(0.07, QColor(0xF6, 0xFA, 0xFB));
  body.setColorAt(0.86, QColor(0xFB, 0xFD, 0xFD));
  body.setColorAt(1, QColor(0xF1, 0xF6, 0xF8));
  p.fillRect(whole, body);

  // The header band: a thin accent line over a soft tint.
  QLinearGradient band(0, 0, kWidth, 0);
  band.setColorAt(0, kAccent);
  band.setColorAt(1, kAccentBlue);
  p.fillRect(QRectF(0, 0, kWidth, 3), band);

  // The page control floats on a soft shadow; skins cover its face.
  Shadow(p, Rounded(kPageArea, 4), QColor(0x12, 0x3A, 0x48, 46), 9, 0, 2);
  p.fillRect(kPageArea, kSurfaceDim);

  // The page-button band: a faint line above it and a light floor.
  p.fillRect(QRectF(0, 539, kWidth, kHeight - 539),
             Vertical(QRectF(0, 539, kWidth, kHeight - 539), QColor(0xFF, 0xFF, 0xFF),
                      QColor(0xF0, 0xF5, 0xF7)));
  p.fillRect(QRectF(24, 612, kWidth - 48, 1), WithAlpha(kLine, 120));

  p.setClipping(false);
  p.setPen(QPen(WithAlpha(Qt::white, 200), 1));
  p.drawPath(Rounded(whole.adjusted(1.5, 1.5, -1.5, -1.5), 7));
  p.setPen(QPen(kLineStrong, 1));
  p.drawPath(Rounded(whole.adjusted(0.5, 0.5, -0.5, -0.5), 8));
  return image;
}

enum class NavState { kNormal, kHover, kDown };

QImage NavButton(Icon icon, const QString& label, NavState state) {
  QImage image = NewImage(184, 71);
  QPainter p(&image);
  Prepare(p);
  const QRectF pill(8, 9, 168, 53);
  QColor ink = kInkSoft;
  QFont font = Font(15, QFont::Medium);
  if (state == NavState::kHover) {
    p.fillPath(Rounded(pill, 14), kAccentMist);
    p.setPen(QPen(kAccentSoft, 1));
    p.drawPath(Rounded(pill.adjusted(0.5, 0.5, -0.5, -0.5), 14));
    ink = kAccentDeep;
  } else if (state == NavState::kDown) {
    const QPainterPath shape = Rounded(pill, 14);
    Shadow(p, shape, WithAlpha(kAccentDeep, 90), 6, 0, 3);
    QLinearGradient fill(pill.topLeft(), pill.bottomRight());
    fill.setColorAt(0, kAccent);
    fill.setColorAt(1, kAccentBlue);
    p.fillPath(shape, fill);
    // A soft sheen fading out towards the middle.
    QLinearGradient sheen(pill.topLeft(), pill.bottomLeft());
    sheen.setColorAt(0, WithAlpha(Qt::white, 44));
    sheen.setColorAt(0.6, WithAlpha(Qt::white, 0));
    p.fillPath(shape, sheen);
    ink = Qt::white;
    font = Font(15, QFont::DemiBold);
  }
  const qreal icon_size = 22;
  const qreal gap = 9;
  const qreal text_width = QFontMetricsF(font).horizontalAdvance(label);
  const qreal left = (184 - (icon_size + gap + text_width)) / 2;
  DrawIcon(p, icon, QRectF(left, 35.5 - icon_size / 2, icon_size, icon_size), ink, 1.9);
  DrawText(p, QRectF(left + icon_size + gap, 9, text_width + 4, 53), label, font, ink,
           Qt::AlignLeft | Qt::AlignVCenter);
  return image;
}

// Coloured dots for close and minimise: readable on every skin; the glyph
// shows on hover.
QImage WindowDot(QColor color, Icon glyph, bool hover) {
  QImage image = NewImage(11, 11);
  QPainter p(&image);
  Prepare(p);
  p.setPen(QPen(color.darker(118), 0.8));
  p.setBrush(hover ? color.darker(108) : color);
  p.drawEllipse(QRectF(0.5, 0.5, 10, 10));
  if (hover) DrawIcon(p, glyph, QRectF(1.5, 1.5, 8, 8), WithAlpha(QColor(0x5A, 0x1E, 0x10), 210), 2.6);
  return image;
}

QImage SkinButton(bool hover) {
  QImage image = NewImage(18, 13);
  QPainter p(&image);
  Prepare(p);
  const QRectF chip(0.5, 0.5, 17, 12);
  QLinearGradient fill(chip.topLeft(), chip.bottomRight());
  fill.setColorAt(0, hover ? kAccent.lighter(112) : kAccent);
  fill.setColorAt(1, hover ? kAccentBlue.lighter(112) : kAccentDeep);
  p.setPen(QPen(WithAlpha(kAccentDeep, 200), 0.8));
  p.setBrush(fill);
  p.drawPath(Rounded(chip, 4));
  DrawIcon(p, Icon::kShirt, QRectF(4, 1.5, 10, 10), Qt::white, 0.8);
  return image;
}

#define NAV_FACES(id, icon, label)                                                   \
  {"nav_" id "_normal.png", {184, 71},                                               \
   [] { return NavButton(icon, QString::fromUtf8(label), NavState::kNormal); }},     \
  {"nav_" id "_hover.png", {184, 71},                                                \
   [] { return NavButton(icon, QString::fromUtf8(label), NavState::kHover); }},      \
  {"nav_" id "_down.png", {184, 71},                                                 \
   [] { return NavButton(icon, QString::fromUtf8(label), NavState::kDown); }}

const Register kPictures{
    {"main_frame.png", {kWidth, kHeight}, MainFrame},
    NAV_FACES("home", Icon::kHome, "首页"),
    NAV_FACES("chat", Icon::kChat, "AI助手"),
    NAV_FACES("tools", Icon::kTools, "工具箱"),
    NAV_FACES("settings", Icon::kSettings, "设置"),
    NAV_FACES("about", Icon::kAbout, "关于"),
    {"btn_close.png", {11, 11}, [] { return WindowDot(kCoral, Icon::kClose, false); }},
    {"btn_close_hover.png", {11, 11}, [] { return WindowDot(kCoral, Icon::kClose, true); }},
    {"btn_min.png", {11, 11}, [] { return WindowDot(kAmber, Icon::kMinus, false); }},
    {"btn_min_hover.png", {11, 11}, [] { return WindowDot(kAmber, Icon::kMinus, true); }},
    {"btn_skin.png", {18, 13}, [] { return SkinButton(false); }},
    {"btn_skin_hover.png", {18, 13}, [] { return SkinButton(true); }},
};

}  // namespace
}  // namespace artwork
