// Windows built from templates, their units and the handlers of their events.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "values.h"

namespace rt {

// A handler the templates name. Registered once, before the window loads; an
// event whose handler was never registered does nothing.
struct HandlerEntry {
  const char* name;
  Handler fn;
  HandlerEntry(const char* n, void (*f)()) : name(n), fn([f](const EventArgs&) { f(); return 0; }) {}
  HandlerEntry(const char* n, int (*f)(const EventArgs&)) : name(n), fn(f) {}
  HandlerEntry(const char* n, Handler f) : name(n), fn(std::move(f)) {}
};
void RegisterHandlers(std::initializer_list<HandlerEntry> entries);

// Loads a window from its template and shows it when the template says so;
// the created event runs before this returns. False when no such template.
bool LoadWindow(const Text& name, const Text& parent = {}, bool modal = false);
// Destroys a loaded window: its about-to-be-destroyed event runs first.
void DestroyWindow(const Text& name);
bool IsWindowLoaded(const Text& name);

// A window unit reference: a window template plus a unit name (an empty unit
// name means the window itself). All calls may come from any thread; the
// runtime carries them over to the main thread and waits for them.
class Unit {
 public:
  Unit(Text window, Text unit = {}) : window_(std::move(window)), unit_(std::move(unit)) {}

  Value Get(Prop prop) const;
  void Set(Prop prop, const Value& value) const;
  // A kind's own command (a combo box's "AddItem", a list's "SetCellText", ...).
  Value Call(const char* command, std::vector<Value> args = {}) const;

  Text Caption() const { return AsText(Get(Prop::Caption)); }
  void SetCaption(const Text& t) const { Set(Prop::Caption, t); }
  void SetPicture(const Bytes& b) const { Set(Prop::Picture, b); }
  void SetVisible(bool v) const { Set(Prop::Visible, static_cast<long long>(v)); }
  bool Visible() const { return AsNumber(Get(Prop::Visible)) != 0; }
  void SetEnabled(bool v) const { Set(Prop::Enabled, static_cast<long long>(v)); }
  void SetHighlight(bool v) const { Set(Prop::Highlight, static_cast<long long>(v)); }
  void SetNumber(Prop p, long long v) const { Set(p, v); }
  long long Number(Prop p) const { return AsNumber(Get(p)); }

  // A list's item-text callback.
  void SetItemTextCallback(ItemTextCallback callback) const;
  // A web view's page-callable function `name`: a call from the page runs
  // `fn` on the main thread with the call's one text argument.
  void BindFunction(const Text& name, PageFunction fn) const;

  // The native window handle of the unit's window (0 when not loaded).
  std::intptr_t WindowHandle() const;

  const Text& window() const { return window_; }
  const Text& name() const { return unit_; }

 private:
  Text window_;
  Text unit_;
};

// Pops up a template menu at the pointer, moved by (dx, dy); with
// `alignRight` the menu's right edge is there instead of its left.
void PopupMenu(const Text& window, const Text& menu, int dx = 0, int dy = 0, bool alignRight = false);

// Window messages, as far as the program speaks them: each window has a window
// procedure that can be replaced; messages go through the current one.
using WindowProc = std::intptr_t (*)(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);
constexpr std::intptr_t kBroadcast = 0xFFFF;
constexpr unsigned kWmNull = 0x0000, kWmDestroy = 0x0002, kWmGetIcon = 0x007F, kWmNcLButtonDown = 0x00A1,
                   kWmHotKey = 0x0312;
constexpr std::uintptr_t kHtCaption = 2;

std::intptr_t SendWindowMessage(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);
void PostWindowMessage(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);
// Installs `proc` and returns the one it replaces (0 when hwnd is no window).
WindowProc SetWindowProc(std::intptr_t hwnd, WindowProc proc);
std::intptr_t CallWindowProc(WindowProc proc, std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam,
                             std::intptr_t lparam);
// A message id for a name, the same for every caller (from 0xC000 up).
unsigned RegisterWindowMessage(const Text& name);
// Raises a unit's event (the hot-key library raises a label's feedback event).
void RaiseEvent(const Unit& unit, const char* event, const EventArgs& args);
// The unit behind a window handle's window, or an empty window name.
Text WindowNameOf(std::intptr_t hwnd);

}  // namespace rt
