#include "hotkey.h"

// Qt first: the X headers define names Qt also uses.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef KeyPress  // X's event number would stand for Qt's event type
#include <map>
#include <string>

#include "platform/runtime/app.h"
#include "platform/toolkit/form_window.h"

namespace sys {
namespace {

struct Key {
  int qt = 0;          // Qt::Key
  KeySym x = NoSymbol;
};

struct Registration {
  std::intptr_t hwnd;
  rt::Unit label;
  int key;  // Qt::Key
  Qt::KeyboardModifiers modifiers;
};

struct HotKeys {
  int nextId = kFirstHotKeyId;
  std::map<int, Registration> registrations;
  std::map<std::intptr_t, rt::WindowProc> savedProcs;
  QObject* filter = nullptr;
};

HotKeys& State() {
  static HotKeys state;
  return state;
}

Key KeyOf(unsigned vk) {
  switch (vk) {
    case 0x08: return {Qt::Key_Backspace, XK_BackSpace};
    case 0x09: return {Qt::Key_Tab, XK_Tab};
    case 0x0D: return {Qt::Key_Return, XK_Return};
    case 0x1B: return {Qt::Key_Escape, XK_Escape};
    case 0x20: return {Qt::Key_Space, XK_space};
    case 0x2D: return {Qt::Key_Insert, XK_Insert};
    case 0x2E: return {Qt::Key_Delete, XK_Delete};
    default:
      // Qt's codes of digits and letters are their upper-case ASCII codes, as the virtual keys.
      if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return {static_cast<int>(vk), XStringToKeysym(std::string(1, static_cast<char>(vk | 0x20)).c_str())};
      if (vk >= 0x70 && vk <= 0x87)
        return {Qt::Key_F1 + static_cast<int>(vk - 0x70), static_cast<KeySym>(XK_F1 + (vk - 0x70))};
      return {};
  }
}

Qt::KeyboardModifiers QtModifiers(unsigned mods) {
  Qt::KeyboardModifiers m;
  if (mods & 1) m |= Qt::AltModifier;
  if (mods & 2) m |= Qt::ControlModifier;
  if (mods & 4) m |= Qt::ShiftModifier;
  if (mods & 8) m |= Qt::MetaModifier;
  return m;
}

unsigned XModifiers(unsigned mods) {
  unsigned x = 0;
  if (mods & 1) x |= Mod1Mask;
  if (mods & 2) x |= ControlMask;
  if (mods & 4) x |= ShiftMask;
  if (mods & 8) x |= Mod4Mask;
  return x;
}

bool grabFailed = false;
int OnGrabError(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) grabFailed = true;
  return 0;
}

// Whether another client of the display holds the key system-wide: then the
// display gives it to that client, wherever the focus is. Tried by grabbing
// it for a moment (lock keys included, as such a client grabs them too).
bool HeldElsewhere(KeySym sym, unsigned modifiers) {
  if (QGuiApplication::platformName() != "xcb") return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const int keycode = XKeysymToKeycode(display, sym);
  const Window root = DefaultRootWindow(display);
  const unsigned locks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
  auto previous = XSetErrorHandler(OnGrabError);
  grabFailed = false;
  if (keycode) {
    for (unsigned l : locks) XGrabKey(display, keycode, modifiers | l, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    for (unsigned l : locks) XUngrabKey(display, keycode, modifiers | l, root);
    XSync(display, False);
  }
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return grabFailed;
}

// Sees a key press on its way up from the focused unit: one that reaches a
// template window was taken by no unit beneath (a text box keeps Delete and
// passes Enter on). Message boxes and menus are windows of their own, so
// their keys never come here.
class KeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
    auto* window = dynamic_cast<tk::FormWindow*>(static_cast<QWidget*>(receiver));
    if (!window || !window->isActiveWindow()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter is the same key to the program.
    const int code = key->key() == Qt::Key_Enter ? Qt::Key_Return : key->key();
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    bool taken = false;
    for (const auto& [id, r] : State().registrations) {
      if (r.key != code || r.modifiers != modifiers) continue;
      rt::PostWindowMessage(r.hwnd, rt::kWmHotKey, static_cast<std::uintptr_t>(id), 0);
      taken = true;
    }
    return taken;
  }
};

std::intptr_t HotKeyProc(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  HotKeys& s = State();
  if (msg == rt::kWmHotKey) {
    auto it = s.registrations.find(static_cast<int>(wparam));
    if (it != s.registrations.end()) rt::RaiseEvent(it->second.label, "feedback", {static_cast<long long>(wparam)});
  }
  return rt::CallWindowProc(s.savedProcs[hwnd], hwnd, msg, wparam, lparam);
}

}  // namespace

int RegisterHotKey(const rt::Unit& window, unsigned modifiers, unsigned virtualKey, const rt::Unit& label) {
  int result = 0;
  rt::RunOnMainThread([&] {
    HotKeys& s = State();
    const int id = s.nextId++;
    const std::intptr_t hwnd = window.WindowHandle();
    const Key key = KeyOf(virtualKey);
    if (!hwnd || !key.qt || !qApp || HeldElsewhere(key.x, XModifiers(modifiers))) return;
    if (!s.filter) {
      s.filter = new KeyFilter(qApp);
      qApp->installEventFilter(s.filter);
    }
    if (!s.savedProcs.count(hwnd)) s.savedProcs[hwnd] = rt::SetWindowProc(hwnd, HotKeyProc);
    s.registrations.emplace(id, Registration{hwnd, label, key.qt, QtModifiers(modifiers)});
    result = id;
  });
  return result;
}

}  // namespace sys
