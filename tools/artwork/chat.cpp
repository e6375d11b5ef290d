// The chat page's pictures: the fourteen bubble styles for both sides, the
// three message marks, the system-message frame and the send and clear bars.

#include <QPainterPath>

#include "kit.h"
#include "registry.h"

namespace artwork {
namespace {

using namespace palette;

struct BubbleStyle {
  QColor top, bottom, border;
  bool dotted;
};

// Light fills, since the transcript's text is black.
BubbleStyle StyleOf(int style) {
  switch (style) {
    case 1: return {QColor(0xFF, 0xFF, 0xFF), QColor(0xF6, 0xF8, 0xFA), kLineStrong, false};
    case 2: return {QColor(0xE3, 0xF0, 0xFF), QColor(0xCF, 0xE4, 0xFD), QColor(0x9F, 0xC3, 0xEE), false};
    case 3: return {kAccentSoft, QColor(0xC4, 0xEA, 0xE8), QColor(0x8C, 0xCF, 0xCC), false};
    case 4: return {QColor(0xFF, 0xF3, 0xD6), QColor(0xFD, 0xE6, 0xB3), QColor(0xEE, 0xC8, 0x76), false};
    case 5: return {QColor(0xFF, 0xE6, 0xF0), QColor(0xFB, 0xD1, 0xE2), QColor(0xEC, 0xA2, 0xC2), false};
    case 6: return {QColor(0xEE, 0xE9, 0xFF), QColor(0xDC, 0xD4, 0xFD), QColor(0xB3, 0xA6, 0xF0), false};
    case 7: return {QColor(0xE6, 0xFA, 0xEE), QColor(0xCC, 0xF1, 0xDB), QColor(0x93, 0xD9, 0xB0), false};
    case 8: return {QColor(0xF1, 0xF3, 0xF5), QColor(0xE2, 0xE6, 0xEA), QColor(0xBC, 0xC5, 0xCD), false};
    case 9: return {QColor(0xFF, 0xE9, 0xE6), QColor(0xFC, 0xD3, 0xCE), QColor(0xF0, 0xA0, 0x98), false};
    case 10: return {QColor(0xE4, 0xF6, 0xFD), QColor(0xCB, 0xEC, 0xFA), QColor(0x8E, 0xCF, 0xEB), true};
    case 11: return {QColor(0xDF, 0xF6, 0xF4), QColor(0xD3, 0xE6, 0xFB), QColor(0x8F, 0xC6, 0xE0), false};
    case 12: return {QColor(0xF4, 0xF0, 0xFF), QColor(0xF4, 0xF0, 0xFF), kViolet, false};
    case 13: return {QColor(0xFF, 0xF1, 0xE6), QColor(0xFF, 0xF1, 0xE6), kAmber, false};
    default: return {QColor(0xA9, 0xE8, 0x8B), QColor(0xA9, 0xE8, 0x8B), QColor(0xA9, 0xE8, 0x8B), false};
  }
}

QSize BubbleSize(int style) {
  if (style == 11 || style == 14) return {142, 120};
  if (style == 12 || style == 13) return {119, 100};
  return {116, 102};
}

// A rounded body with a pointer near the top of its own side, which lies in
// the corner slice so that stretching leaves it whole.
QImage Bubble(int style, bool right) {
  const QSize size = BubbleSize(style);
  const BubbleStyle look = StyleOf(style);
  QImage image = NewImage(size.width(), size.height());
  QPainter p(&image);
  Prepare(p);
  if (!right) {  // left pictures mirror the right ones
    p.translate(size.width(), 0);
    p.scale(-1, 1);
  }
  const qreal w = size.width(), h = size.height();
  const qreal tip = 14;
  const QRectF body(3, 3, w - 3 - tip - 2, h - 7);
  QPainterPath shape = Rounded(body, 16);
  QPainterPath pointer;
  pointer.moveTo(body.right() - 6, 20);
  pointer.quadTo(body.right() + 4, 22, w - 2, 16);
  pointer.quadTo(body.right() + 2, 32, body.right() - 6, 36);
  pointer.closeSubpath();
  shape = shape.united(pointer);
  Shadow(p, shape, WithAlpha(kInk, 40), 3, 0, 1.5);
  p.fillPath(shape, Vertical(body, look.top, look.bottom));
  if (look.border != look.top) {
    p.setPen(QPen(look.border, style >= 12 && style <= 13 ? 2.0 : 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
  }
  if (look.dotted) {
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(Qt::white, 170));
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(body.left() + 14 + i * 9, body.bottom() - 10), 2.2, 2.2);
  }
  if (style == 11) {  // a soft highlight along the top
    p.setPen(QPen(WithAlpha(Qt::white, 200), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(body.left() + 16, body.top() + 6), QPointF(body.right() - 22, body.top() + 6));
  }
  return image;
}

enum class Mark { kSuccess, kFailed, kInfo };

QImage MessageMark(Mark mark) {
  QImage image = NewImage(14, 14);
  QPainter p(&image);
  Prepare(p);
  const QColor fill = mark == Mark::kSuccess ? QColor(0x3C, 0xB3, 0x71) : mark == Mark::kFailed ? kCoral : kAccentBlue;
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (mark == Mark::kSuccess) {
    QPainterPath tick;
    tick.moveTo(4, 7.2);
    tick.lineTo(6.2, 9.4);
    tick.lineTo(10.2, 4.8);
    p.drawPath(tick);
  } else if (mark == Mark::kFailed) {
    p.drawLine(QPointF(4.6, 4.6), QPointF(9.4, 9.4));
    p.drawLine(QPointF(9.4, 4.6), QPointF(4.6, 9.4));
  } else {
    p.drawLine(QPointF(7, 6.4), QPointF(7, 10.2));
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(7, 4));
  }
  return image;
}

QImage SystemMessageFrame() {
  QImage image = NewImage(90, 55);
  QPainter p(&image);
  Prepare(p);
  const QRectF frame(1, 1, 88, 53);
  p.setPen(QPen(kLineStrong, 1.5));
  p.setBrush(WithAlpha(kSurface, 230));
  p.drawPath(Rounded(frame, 12));
  return image;
}

enum class BarIcon { kSend, kClear };

// A blue bar with a white round icon at its left end; the button above it
// draws the caption.
QImage Bar(BarIcon icon, bool hover) {
  QImage image = NewImage(199, 42);
  QPainter p(&image);
  Prepare(p);
  const QRectF bar(0.5, 0.5, 198, 41);
  const QColor top = hover ? QColor(0x5A, 0xA2, 0xF2) : kAccentBlue;
  const QColor bottom = hover ? QColor(0x3F, 0x8C, 0xE8) : QColor(0x2A, 0x6F, 0xC6);
  p.fillPath(Rounded(bar, 8), Vertical(bar, top, bottom));
  const QPointF centre(22, 21);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(centre, 14, 14);
  const QColor ink = hover ? QColor(0x3F, 0x8C, 0xE8) : QColor(0x2A, 0x6F, 0xC6);
  if (icon == BarIcon::kSend) {  // a paper plane
    QPainterPath plane;
    plane.moveTo(14, 21);
    plane.lineTo(31, 13);
    plane.lineTo(26, 30);
    plane.lineTo(21.5, 24);
    plane.closeSubpath();
    p.setBrush(ink);
    p.drawPath(plane);
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.5, 24), QPointF(31, 13));
  } else {  // a waste bin
    p.setBrush(ink);
    p.drawPath(Rounded(QRectF(16.5, 16, 11, 13), 1.8));
    p.drawPath(Rounded(QRectF(14.5, 13, 15, 2.4), 1));
    p.drawPath(Rounded(QRectF(19.5, 11, 5, 2.6), 1));
    p.setPen(QPen(Qt::white, 1.1, Qt::SolidLine, Qt::RoundCap));
    for (qreal x : {19.5, 22.0, 24.5}) p.drawLine(QPointF(x, 18.5), QPointF(x, 26.5));
  }
  return image;
}

QImage TransparentBar() { return NewImage(199, 42); }

#define BUBBLES(n)                                                                 \
  {"chat_bubble_right_" #n ".png", BubbleSize(n), [] { return Bubble(n, true); }}, \
  {"chat_bubble_left_" #n ".png", BubbleSize(n), [] { return Bubble(n, false); }}

const Register kPictures{
    BUBBLES(1), BUBBLES(2), BUBBLES(3), BUBBLES(4), BUBBLES(5), BUBBLES(6), BUBBLES(7),
    BUBBLES(8), BUBBLES(9), BUBBLES(10), BUBBLES(11), BUBBLES(12), BUBBLES(13), BUBBLES(14),
    {"chat_success.png", {14, 14}, [] { return MessageMark(Mark::kSuccess); }},
    {"chat_failed.png", {14, 14}, [] { return MessageMark(Mark::kFailed); }},
    {"chat_info.png", {14, 14}, [] { return MessageMark(Mark::kInfo); }},
    {"chat_sysmsg.png", {90, 55}, SystemMessageFrame},
    {"chat_send.png", {199, 42}, [] { return Bar(BarIcon::kSend, false); }},
    {"chat_send_hover.png", {199, 42}, [] { return Bar(BarIcon::kSend, true); }},
    {"chat_clear.png", {199, 42}, [] { return Bar(BarIcon::kClear, false); }},
    {"chat_clear_hover.png", {199, 42}, [] { return Bar(BarIcon::kClear, true); }},
    {"chat_button_face.png", {199, 42}, TransparentBar},
};

}  // namespace
}  // namespace artwork
