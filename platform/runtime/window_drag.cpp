#include "window_drag.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace rt {
namespace {

// Follows the pointer by the events themselves: a release that comes before
// the move would have started cannot leave the window stuck to the pointer.
class Drag;
Drag* current = nullptr;

class Drag : public QObject {
 public:
  explicit Drag(QWidget* form) : form_(form), grab_(QCursor::pos() - form->pos()) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (current != this) return false;
    if (event->type() == QEvent::MouseMove) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!(mouse->buttons() & Qt::LeftButton) || !form_) End();
      else form_->move(mouse->globalPosition().toPoint() - grab_);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) End();
    }
    return false;
  }

 private:
  void End() {
    if (current == this) current = nullptr;
    qApp->removeEventFilter(this);
    deleteLater();
  }

  QPointer<QWidget> form_;
  QPoint grab_;  // the pointer's place on the window
};

}  // namespace

void DragWindow(QWidget* form) {
  if (!form || current || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
  current = new Drag(form);
}

}  // namespace rt
