#include "unit_widget.h"

#include <QImage>

#include "platform/codepage/codepage.h"
#include "platform/imaging/image.h"

namespace tk {

QString FromGbk(const rt::Text& text) { return QString::fromStdString(codepage::GbkToUtf8(text)); }
rt::Text ToGbk(const QString& text) { return codepage::Utf8ToGbk(text.toStdString()); }

// Only the image library's own decoders, within its bounds for pictures that
// are shown: Qt would pick a decoder (SVG among them) by the bytes.
QPixmap PixmapFromBytes(const rt::Bytes& bytes) {
  img::Image image;
  if (bytes.empty() || !image.DecodeToShow(bytes)) return {};
  static_assert(sizeof(img::RgbQuad) == 4);
  const QImage view(reinterpret_cast<const uchar*>(image.Pixels().data()), image.GetWidth(), image.GetHeight(),
                    static_cast<qsizetype>(image.GetWidth()) * 4, QImage::Format_ARGB32);
  return QPixmap::fromImage(view);
}

QColor ColorFromValue(long long value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

rt::EventArgs MouseArgs(const QMouseEvent* e) {
  return {e->button() == Qt::LeftButton ? 1 : 2, static_cast<long long>(e->position().x()),
          static_cast<long long>(e->position().y())};
}

int VirtualKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Down: return 0x28;
    default:
      if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
      if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
      return 0;
  }
}

bool UnitWidget::Set(rt::Prop prop, const rt::Value& value) {
  QRect g = self_->geometry();
  int n = static_cast<int>(rt::AsNumber(value));
  switch (prop) {
    case rt::Prop::Left: g.moveLeft(n); break;
    case rt::Prop::Top: g.moveTop(n); break;
    case rt::Prop::Width: g.setWidth(n); break;
    case rt::Prop::Height: g.setHeight(n); break;
    case rt::Prop::Visible: self_->setVisible(n != 0); return true;
    case rt::Prop::Enabled: self_->setEnabled(n != 0); return true;
    case rt::Prop::DisplaySetting: return true;
    default: return false;
  }
  self_->setGeometry(g);
  return true;
}

rt::Value UnitWidget::Get(rt::Prop prop) const {
  switch (prop) {
    case rt::Prop::Left: return static_cast<long long>(self_->x());
    case rt::Prop::Top: return static_cast<long long>(self_->y());
    case rt::Prop::Width: return static_cast<long long>(self_->width());
    case rt::Prop::Height: return static_cast<long long>(self_->height());
    case rt::Prop::Visible: return static_cast<long long>(self_->isVisibleTo(self_->parentWidget()) || self_->isVisible());
    case rt::Prop::Enabled: return static_cast<long long>(self_->isEnabled());
    default: return {};
  }
}

rt::Value UnitWidget::Call(const std::string& command, const std::vector<rt::Value>&) {
  if (command == "SetFocus") self_->setFocus(Qt::OtherFocusReason);
  return {};
}

}  // namespace tk
