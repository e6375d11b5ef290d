#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "app.h"
#include "platform/codepage/codepage.h"
#include "platform/toolkit/style.h"
#include "trace.h"

namespace rt {
namespace {

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct Button {
  QMessageBox::StandardButton qt;
  int id;
};

std::vector<Button> ButtonsOf(unsigned flags) {
  switch (flags & 0x0F) {
    case 1: return {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
    case 2: return {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
    case 3: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
    case 4: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
    case 5: return {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
    default: return {{QMessageBox::Ok, 1}};
  }
}

// The window the box belongs to: the active one, else the first shown.
QWidget* Owner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() == Qt::Window) return w;
  return nullptr;
}

// The box draws its own title strip: a window manager's frame would give the
// dialog minimise and maximise buttons and cut a short caption to dots.
class TitleStrip : public QWidget {
 public:
  static constexpr int kHeight = 32, kCloseWidth = 36;

  explicit TitleStrip(QMessageBox* box) : QWidget(box), box_(box) {
    setFont(tk::style::UnitFont(10));
    box->installEventFilter(this);
  }
  // Caption, close button and margins.
  int WidthNeeded() const {
    return 12 + fontMetrics().horizontalAdvance(box_->windowTitle()) + 12 + kCloseWidth;
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) setGeometry(0, 0, box_->width(), kHeight);
    if (e->type() == QEvent::Paint) {
      QPainter p(box_);
      p.setPen(tk::style::Border());
      p.drawRect(box_->rect().adjusted(0, 0, -1, -1));
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), tk::style::Accent());
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(12, 0, -kCloseWidth, 0), Qt::AlignVCenter | Qt::AlignLeft, box_->windowTitle());
    const QPointF centre(width() - kCloseWidth / 2.0, kHeight / 2.0);
    p.setPen(QPen(QColor(255, 255, 255, closeHovered_ ? 255 : 210), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-5, -5), centre + QPointF(5, 5));
    p.drawLine(centre + QPointF(-5, 5), centre + QPointF(5, -5));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    if (e->position().x() >= width() - kCloseWidth) {
      box_->close();  // as the frame's close button: the box's escape answer, if it has one
    } else if (QWindow* w = box_->windowHandle()) {
      w->startSystemMove();
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const bool over = e->position().x() >= width() - kCloseWidth;
    if (over != closeHovered_) closeHovered_ = over, update();
  }
  void leaveEvent(QEvent*) override { closeHovered_ = false, update(); }

 private:
  QMessageBox* box_;
  bool closeHovered_ = false;
};

// The message box with its own title strip, as wide as the strip needs and
// centred over its owner (or the screen) once the box has taken its size.
class TitledBox : public QMessageBox {
 public:
  TitledBox(Icon icon, const QString& caption, const QString& text, QWidget* owner)
      : QMessageBox(icon, caption, text, NoButton, owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
        strip_(new TitleStrip(this)) {
    strip_->setMouseTracking(true);
    setContentsMargins(0, TitleStrip::kHeight, 0, 0);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    if (width() < strip_->WidthNeeded()) setFixedWidth(strip_->WidthNeeded());
    const QRect over = parentWidget() ? parentWidget()->window()->frameGeometry() : screen()->availableGeometry();
    move(over.center() - QPoint(width() / 2, height() / 2));
  }

 private:
  TitleStrip* strip_;
};

}  // namespace

int MessageBox(const Text& text, unsigned flags, const Text& caption) {
  const std::string utf8Text = codepage::GbkToUtf8(text);
  const std::string utf8Caption = codepage::GbkToUtf8(caption);
  Trace("msgbox " + utf8Caption + " " + utf8Text);
  if (!qApp) return 1;
  int result = 1;
  RunOnMainThread([&] {
    TitledBox box(IconOf(flags), QString::fromStdString(utf8Caption), QString::fromStdString(utf8Text), Owner());
    auto buttons = ButtonsOf(flags);
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.qt;
    box.setStandardButtons(set);
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    result = buttons.back().id;  // closing the box counts as its last button
    for (const Button& b : buttons)
      if (b.qt == pressed) result = b.id;
  });
  return result;
}

}  // namespace rt
