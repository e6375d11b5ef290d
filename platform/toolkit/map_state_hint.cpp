#include "map_state_hint.h"

#include <QGuiApplication>
#include <QWidget>

// After Qt: the X headers define names Qt also uses.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tk {

void MapNormallyNextTime(QWidget* window) {
  // Only windows of an X display have such hints.
  if (QGuiApplication::platformName() != "xcb" || !window->testAttribute(Qt::WA_WState_Created) ||
      window->isVisible())
    return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return;
  const Window id = static_cast<Window>(window->winId());
  XWMHints* hints = XGetWMHints(display, id);
  if (!hints) return;
  if ((hints->flags & StateHint) && hints->initial_state == IconicState && !(window->windowState() & Qt::WindowMinimized)) {
    hints->initial_state = NormalState;
    XSetWMHints(display, id, hints);
    XSync(display, False);
  }
  XFree(hints);
}

}  // namespace tk
