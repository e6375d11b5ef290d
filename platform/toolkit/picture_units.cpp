#include "picture_units.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "style.h"

namespace tk {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), UnitWidget(this) {}

bool PictureBox::Set(rt::Prop prop, const rt::Value& value) {
  if (prop != rt::Prop::Picture) return UnitWidget::Set(prop, value);
  picture_ = PixmapFromBytes(rt::AsBytes(value));
  update();
  return true;
}

rt::Value PictureBox::Call(const std::string& command, const std::vector<rt::Value>& args) {
  if (command != "SetCornerRadius" || args.empty()) return UnitWidget::Call(command, args);
  cornerRadius_ = static_cast<int>(rt::AsNumber(args[0]));
  update();
  return {};
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (cornerRadius_ > 0) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    p.setClipPath(shape);
  }
  p.drawPixmap(rect(), picture_);
}

void PictureBox::enterEvent(QEnterEvent*) { Raise("enter"); }

void PictureBox::leaveEvent(QEvent*) { Raise("leave"); }

void PictureBox::mousePressEvent(QMouseEvent* e) {
  Raise("mousedown", MouseArgs(e));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Raise("click");
}

PictureButton::PictureButton(QWidget* parent, bool highlightable)
    : QWidget(parent), UnitWidget(this), highlightable_(highlightable) {
  setCursor(Qt::PointingHandCursor);
  setFont(style::UnitFont(11));
}

bool PictureButton::Set(rt::Prop prop, const rt::Value& value) {
  switch (prop) {
    case rt::Prop::Picture: normal_ = PixmapFromBytes(rt::AsBytes(value)); break;
    case rt::Prop::HoverPicture: hover_ = PixmapFromBytes(rt::AsBytes(value)); break;
    case rt::Prop::DownPicture: down_ = PixmapFromBytes(rt::AsBytes(value)); break;
    case rt::Prop::Caption: caption_ = FromGbk(rt::AsText(value)); break;
    case rt::Prop::Highlight: highlighted_ = rt::AsNumber(value) != 0; break;
    case rt::Prop::TextColor: textColor_ = ColorFromValue(rt::AsNumber(value)); break;
    default: return UnitWidget::Set(prop, value);
  }
  update();
  return true;
}

rt::Value PictureButton::Get(rt::Prop prop) const {
  if (prop == rt::Prop::Caption) return ToGbk(caption_);
  if (prop == rt::Prop::Highlight) return static_cast<long long>(highlighted_);
  return UnitWidget::Get(prop);
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const bool down = pressed_ || (highlightable_ && highlighted_);
  const QPixmap* face = &normal_;
  if (down && !down_.isNull()) face = &down_;
  else if (hovered_ && !hover_.isNull()) face = &hover_;
  if (!face->isNull()) {
    p.drawPixmap(rect(), *face);
  } else if (!caption_.isEmpty()) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QColor fill = style::Accent();
    if (hovered_) fill = fill.lighter(112);
    if (down) fill = fill.darker(112);
    if (!isEnabled()) fill = QColor(0xB8, 0xC2, 0xC8);
    p.fillPath(path, fill);
  }
  if (!caption_.isEmpty()) {
    // A pictured button that is off dims its caption (a drawn one greys its fill).
    if (!isEnabled() && !face->isNull()) p.setOpacity(0.45);
    p.setPen(textColor_.isValid() ? textColor_ : face->isNull() ? QColor(Qt::white) : style::Text());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
  }
}

void PictureButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
  Raise("enter");
}

void PictureButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
  Raise("leave");
}

void PictureButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    pressed_ = true;
    update();
  }
  Raise("mousedown", MouseArgs(e));
}

void PictureButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  update();
  if (rect().contains(e->position().toPoint())) Raise("click");
}

}  // namespace tk
