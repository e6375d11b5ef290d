#include "form_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "map_state_hint.h"
#include "style.h"

namespace tk {

FormWindow::FormWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window), UnitWidget(this) {
  setFont(style::UnitFont(10));
  setAutoFillBackground(false);
}

void FormWindow::SetFrame(const QPixmap& frame) {
  frame_ = frame;
  update();
}

bool FormWindow::Set(rt::Prop prop, const rt::Value& value) {
  switch (prop) {
    case rt::Prop::Caption: setWindowTitle(FromGbk(rt::AsText(value))); return true;
    case rt::Prop::Position:
      switch (rt::AsNumber(value)) {
        case 1: showMinimized(); break;
        case 2: showMaximized(); break;
        case 3: {
          if (isMinimized() || isMaximized()) {
            showNormal();
            raise();
            activateWindow();
          }
          QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
          move(screen.center() - QPoint(width() / 2, height() / 2));
          break;
        }
        default: showNormal(); break;
      }
      return true;
    case rt::Prop::Visible:
      if (rt::AsNumber(value)) {
        MapNormallyNextTime(this);
        show();
        raise();
        activateWindow();
      } else {
        hide();
      }
      return true;
    default: return UnitWidget::Set(prop, value);
  }
}

rt::Value FormWindow::Get(rt::Prop prop) const {
  switch (prop) {
    case rt::Prop::Caption: return ToGbk(windowTitle());
    case rt::Prop::Visible: return static_cast<long long>(isVisible());
    case rt::Prop::Position: return static_cast<long long>(isMinimized() ? 1 : isMaximized() ? 2 : 0);
    default: return UnitWidget::Get(prop);
  }
}

void FormWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (frame_.isNull()) {
    p.fillRect(rect(), QColor(0xF4, 0xF7, 0xF9));
    return;
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(rect(), frame_);
}

void FormWindow::mousePressEvent(QMouseEvent* e) {
  Raise("mousedown", MouseArgs(e));
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The system's close command: the runtime decides what it does.
  e->ignore();
  Raise("close");
}

// Keys that no unit of the window took.
void FormWindow::keyPressEvent(QKeyEvent* e) {
  if (int vk = VirtualKeyOf(e->key())) Raise("key", {vk});
  QWidget::keyPressEvent(e);
}

void FormWindow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) Raise("deactivate");
  QWidget::changeEvent(e);
}

}  // namespace tk
