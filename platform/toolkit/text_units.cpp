#include "text_units.h"

#include <QKeyEvent>
#include <QPainter>

#include "style.h"

namespace tk {

Label::Label(QWidget* parent) : QWidget(parent), UnitWidget(this), color_(style::Text()) {
  setFont(style::UnitFont(11));
  // Labels lie on tiles and buttons; a click goes to what is beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool Label::Set(rt::Prop prop, const rt::Value& value) {
  switch (prop) {
    case rt::Prop::Caption: caption_ = FromGbk(rt::AsText(value)); break;
    case rt::Prop::TextColor: color_ = ColorFromValue(rt::AsNumber(value)); break;
    case rt::Prop::FontSize: {
      QFont f = font();
      f.setPointSize(static_cast<int>(rt::AsNumber(value)));
      setFont(f);
      break;
    }
    default: return UnitWidget::Set(prop, value);
  }
  update();
  return true;
}

rt::Value Label::Get(rt::Prop prop) const {
  if (prop == rt::Prop::Caption) return ToGbk(caption_);
  return UnitWidget::Get(prop);
}

rt::Value Label::Call(const std::string& command, const std::vector<rt::Value>& args) {
  if (command != "SetAlignment" || args.empty()) return UnitWidget::Call(command, args);
  const rt::Text side = rt::AsText(args[0]);
  alignment_ = side == "right" ? Qt::AlignRight : side == "center" ? Qt::AlignHCenter : Qt::AlignLeft;
  update();
  return {};
}

void Label::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(color_);
  QString text = caption_;
  text.replace("\r\n", "\n");
  p.drawText(rect(), alignment_ | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

EditBox::EditBox(QWidget* parent) : QLineEdit(parent), UnitWidget(this) {
  setFont(style::UnitFont(11));
  setStyleSheet(QString("QLineEdit { background: %1; border: 1px solid %2; border-radius: 6px; padding: 0 10px;"
                        " color: %3; selection-background-color: %4; }"
                        "QLineEdit:focus { border: 1px solid %4; }"
                        "QLineEdit:disabled { background: #EEF1F3; color: #8A949C; }")
                    .arg(style::Field().name(QColor::HexArgb), style::Border().name(), style::Text().name(),
                         style::Accent().name()));
}

bool EditBox::Set(rt::Prop prop, const rt::Value& value) {
  if (prop != rt::Prop::Caption) return UnitWidget::Set(prop, value);
  setText(FromGbk(rt::AsText(value)));
  return true;
}

rt::Value EditBox::Get(rt::Prop prop) const {
  if (prop == rt::Prop::Caption) return ToGbk(text());
  return UnitWidget::Get(prop);
}

void EditBox::keyPressEvent(QKeyEvent* e) {
  QLineEdit::keyPressEvent(e);
  if (int vk = VirtualKeyOf(e->key())) Raise("key", {vk});
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), UnitWidget(this) {
  setFont(style::UnitFont(11));
  setStyleSheet(QString("QComboBox { background: %1; border: 1px solid %2; border-radius: 6px; padding: 0 8px;"
                        " color: %3; }"
                        "QComboBox::drop-down { border: none; width: 18px; }"
                        "QComboBox QAbstractItemView { background: white; selection-background-color: %4;"
                        " selection-color: white; border: 1px solid %2; }")
                    .arg(style::Field().name(QColor::HexArgb), style::Border().name(), style::Text().name(),
                         style::Accent().name()));
  // Only the user's choice raises the event, as a programmatic selection does not.
  connect(this, &QComboBox::activated, this, [this](int) { Raise("changed"); });
}

bool ComboBox::Set(rt::Prop prop, const rt::Value& value) {
  if (prop != rt::Prop::CurrentItem) return UnitWidget::Set(prop, value);
  setCurrentIndex(static_cast<int>(rt::AsNumber(value)) - 1);
  return true;
}

rt::Value ComboBox::Get(rt::Prop prop) const {
  if (prop == rt::Prop::CurrentItem) return static_cast<long long>(currentIndex() + 1);
  if (prop == rt::Prop::Caption) return ToGbk(currentText());
  return UnitWidget::Get(prop);
}

rt::Value ComboBox::Call(const std::string& command, const std::vector<rt::Value>& args) {
  if (command == "AddItem" && !args.empty()) {
    addItem(FromGbk(rt::AsText(args[0])), args.size() > 1 ? rt::AsNumber(args[1]) : 0);
    return static_cast<long long>(count());
  }
  if (command == "ItemValue" && !args.empty()) {
    return itemData(static_cast<int>(rt::AsNumber(args[0])) - 1).toLongLong();
  }
  if (command == "Clear") {
    clear();
    return {};
  }
  return {};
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

}  // namespace tk
