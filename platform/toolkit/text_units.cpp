#include "text_units.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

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
                        "QLineEdit:disabled { background: %5; color: #8A949C; }")
                    .arg(style::Field().name(QColor::HexArgb), style::Border().name(), style::Text().name(),
                         style::Accent().name(), style::FieldOff().name()));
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

rt::Value EditBox::Call(const std::string& command, const std::vector<rt::Value>& args) {
  if (command != "SetPlaceholder" || args.empty()) return UnitWidget::Call(command, args);
  setPlaceholderText(FromGbk(rt::AsText(args[0])));
  return {};
}

void EditBox::keyPressEvent(QKeyEvent* e) {
  QLineEdit::keyPressEvent(e);
  if (int vk = VirtualKeyOf(e->key())) Raise("key", {vk});
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), UnitWidget(this) {
  setFont(style::UnitFont(11));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // The list in the field's look: a bordered card of roomy rows, the row under
  // the pointer tinted. The styled delegate lets the sheet reach the rows.
  setItemDelegate(new QStyledItemDelegate(this));
  // The list's window takes the card's rounded outline; its own square frame goes.
  if (auto* box = qobject_cast<QFrame*>(view()->parentWidget())) {
    box->setFrameShape(QFrame::NoFrame);
    box->installEventFilter(this);
  }
  view()->setStyleSheet(QString("QAbstractItemView { background: white; border: 1px solid %1; border-radius: 6px;"
                                " padding: 3px; outline: 0; color: %2; }"
                                "QAbstractItemView::item { min-height: 26px; padding: 0 8px; border-radius: 4px; }"
                                "QAbstractItemView::item:hover, QAbstractItemView::item:selected {"
                                " background: %3; color: %2; }")
                            .arg(style::Accent().name(), style::Text().name(), style::AccentLight().name()));
  // Only the user's choice raises the event, as a programmatic selection does not.
  connect(this, &QComboBox::activated, this, [this](int) { Raise("changed"); });
}

bool ComboBox::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Resize) {
    auto* box = static_cast<QWidget*>(watched);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(box->rect()), 6, 6);
    box->setMask(QRegion(outline.toFillPolygon().toPolygon()));
  }
  return QComboBox::eventFilter(watched, e);
}

// Drawn as a field with the current choice and a chevron at its right end, so
// that it reads as a choice.
void ComboBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool lit = underMouse() || hasFocus() || view()->isVisible();
  p.setPen(QPen(!isEnabled() ? style::Border() : lit ? style::Accent() : style::Border(), 1));
  p.setBrush(isEnabled() ? style::Field() : style::FieldOff());
  p.drawRoundedRect(frame, 6, 6);

  constexpr int kArrowRoom = 20;
  const QRect text = rect().adjusted(8, 0, -kArrowRoom, 0);
  p.setPen(isEnabled() ? style::Text() : style::MutedText());
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(currentText(), Qt::ElideRight, text.width()));

  const QPointF centre(width() - kArrowRoom / 2.0 - 2, height() / 2.0);
  QPainterPath chevron;
  chevron.moveTo(centre + QPointF(-4, -2));
  chevron.lineTo(centre + QPointF(0, 2));
  chevron.lineTo(centre + QPointF(4, -2));
  p.setPen(QPen(isEnabled() ? style::Accent() : style::MutedText(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(chevron);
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

}  // namespace tk
