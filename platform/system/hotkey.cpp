#include "hotkey.h"

// Qt first: the X headers define names Qt also uses.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <map>
#include <vector>

#include "platform/runtime/app.h"

namespace sys {
namespace {

struct Registration {
  std::intptr_t hwnd;
  rt::Unit label;
  std::vector<unsigned> keycodes;
  unsigned modifiers;  // X modifier mask
};

struct HotKeys {
  Display* display = nullptr;
  QSocketNotifier* notifier = nullptr;
  int nextId = kFirstHotKeyId;
  std::map<int, Registration> registrations;
  std::map<std::intptr_t, rt::WindowProc> savedProcs;
};

HotKeys& State() {
  static HotKeys state;
  return state;
}

bool grabFailed = false;
int OnGrabError(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) grabFailed = true;
  return 0;
}

// Lock keys must not keep a hot key from working.
const unsigned kLockCombinations[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

KeySym KeySymOf(unsigned vk) {
  switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0D: return XK_Return;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    default:
      if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return XStringToKeysym(std::string(1, static_cast<char>(vk | 0x20)).c_str());
      if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
      return NoSymbol;
  }
}

unsigned XModifiers(unsigned mods) {
  unsigned x = 0;
  if (mods & 1) x |= Mod1Mask;
  if (mods & 2) x |= ControlMask;
  if (mods & 4) x |= ShiftMask;
  if (mods & 8) x |= Mod4Mask;
  return x;
}

void ReadEvents() {
  HotKeys& s = State();
  while (XPending(s.display)) {
    XEvent event;
    XNextEvent(s.display, &event);
    if (event.type != KeyPress) continue;
    unsigned state = event.xkey.state & ~(LockMask | Mod2Mask);
    for (const auto& [id, r] : s.registrations) {
      bool ours = false;
      for (unsigned k : r.keycodes) ours |= k == event.xkey.keycode;
      if (ours && r.modifiers == state) {
        rt::PostWindowMessage(r.hwnd, rt::kWmHotKey, static_cast<std::uintptr_t>(id), 0);
      }
    }
  }
}

bool Connect() {
  HotKeys& s = State();
  if (s.display) return true;
  if (!qApp) return false;
  s.display = XOpenDisplay(nullptr);
  if (!s.display) return false;
  XkbSetDetectableAutoRepeat(s.display, True, nullptr);
  s.notifier = new QSocketNotifier(ConnectionNumber(s.display), QSocketNotifier::Read, qApp);
  QObject::connect(s.notifier, &QSocketNotifier::activated, [] { ReadEvents(); });
  // Xlib may already have read events into its queue (while syncing), which
  // the socket no longer announces: look at the queue before the loop sleeps.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   [] { ReadEvents(); });
  return true;
}

std::intptr_t HotKeyProc(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  HotKeys& s = State();
  if (msg == rt::kWmHotKey) {
    auto it = s.registrations.find(static_cast<int>(wparam));
    if (it != s.registrations.end()) {
      rt::RaiseEvent(it->second.label, "feedback", {static_cast<long long>(wparam)});
    }
  }
  return rt::CallWindowProc(s.savedProcs[hwnd], hwnd, msg, wparam, lparam);
}

bool Grab(unsigned keycode, unsigned modifiers) {
  HotKeys& s = State();
  Window root = DefaultRootWindow(s.display);
  auto previous = XSetErrorHandler(OnGrabError);
  grabFailed = false;
  for (unsigned locks : kLockCombinations)
    XGrabKey(s.display, static_cast<int>(keycode), modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
  XSync(s.display, False);
  bool ok = !grabFailed;
  if (!ok) {
    for (unsigned locks : kLockCombinations) XUngrabKey(s.display, static_cast<int>(keycode), modifiers | locks, root);
    XSync(s.display, False);
  }
  XSetErrorHandler(previous);
  return ok;
}

}  // namespace

int RegisterHotKey(const rt::Unit& window, unsigned modifiers, unsigned virtualKey, const rt::Unit& label) {
  int result = 0;
  rt::RunOnMainThread([&] {
    HotKeys& s = State();
    const int id = s.nextId++;
    std::intptr_t hwnd = window.WindowHandle();
    KeySym sym = KeySymOf(virtualKey);
    if (!hwnd || sym == NoSymbol || !Connect()) return;
    unsigned keycode = XKeysymToKeycode(s.display, sym);
    unsigned mods = XModifiers(modifiers);
    if (!keycode || !Grab(keycode, mods)) return;
    if (!s.savedProcs.count(hwnd)) s.savedProcs[hwnd] = rt::SetWindowProc(hwnd, HotKeyProc);
    Registration r{hwnd, label, {keycode}, mods};
    // The keypad's Enter is the same key to the program.
    if (sym == XK_Return) {
      unsigned keypad = XKeysymToKeycode(s.display, XK_KP_Enter);
      if (keypad && Grab(keypad, mods)) r.keycodes.push_back(keypad);
    }
    s.registrations.emplace(id, r);
    result = id;
  });
  return result;
}

}  // namespace sys
