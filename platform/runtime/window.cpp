#include "window.h"

#include <QApplication>
#include <QCursor>
#include <QJsonArray>
#include <QMenu>
#include <map>
#include <memory>
#include <mutex>

#include "app.h"
#include "message_bus.h"
#include "platform/codepage/codepage.h"
#include "platform/toolkit/form_window.h"
#include "resources/resources.h"
#include "trace.h"
#include "window_drag.h"
#include "window_registry.h"
#include "window_template.h"

namespace rt {
namespace {

struct LoadedWindow {
  Text name;
  std::intptr_t hwnd = 0;
  tk::FormWindow* form = nullptr;
  std::map<Text, tk::UnitWidget*> units;            // "" is the window itself
  std::map<Text, QMap<QString, QString>> events;    // unit -> event -> handler
  std::map<Text, QMenu*> menus;
  WindowProc proc = nullptr;
  bool destroying = false;  // its destroy handler runs (and may process messages)
};

// Everything here is touched on the main thread only.
std::map<std::string, Handler>& Handlers() {
  static std::map<std::string, Handler> handlers;
  return handlers;
}
std::map<Text, std::unique_ptr<LoadedWindow>>& Windows() {
  static std::map<Text, std::unique_ptr<LoadedWindow>> windows;
  return windows;
}
std::intptr_t nextHandle = 0x10010;

Text Gbk(const QString& s) { return codepage::Utf8ToGbk(s.toStdString()); }

LoadedWindow* FindWindow(const Text& name) {
  auto it = Windows().find(name);
  return it == Windows().end() ? nullptr : it->second.get();
}

LoadedWindow* FindByHandle(std::intptr_t hwnd) {
  for (auto& [name, w] : Windows())
    if (w->hwnd == hwnd) return w.get();
  return nullptr;
}

tk::UnitWidget* FindUnit(const Unit& unit) {
  LoadedWindow* w = FindWindow(unit.window());
  if (!w) return nullptr;
  auto it = w->units.find(unit.name());
  return it == w->units.end() ? nullptr : it->second;
}

void Dispatch(const Text& window, const Text& unit, const char* event, const EventArgs& args) {
  if (Exiting()) return;
  LoadedWindow* w = FindWindow(window);
  if (!w) return;
  auto units = w->events.find(unit);
  if (units == w->events.end()) return;
  QString handlerName = units->second.value(QString::fromLatin1(event));
  if (handlerName.isEmpty()) return;
  auto h = Handlers().find(handlerName.toStdString());
  if (h != Handlers().end()) h->second(args);
}

void ApplyPicture(tk::UnitWidget* unit, Prop prop, const QJsonValue& name) {
  if (!name.isString()) return;
  std::string_view bytes = res::Find(name.toString().toStdString());
  if (!bytes.empty()) unit->Set(prop, Bytes(bytes.begin(), bytes.end()));
}

void ApplyProperties(tk::UnitWidget* unit, const UnitTemplate& t) {
  const QJsonObject& p = t.properties;
  if (p.contains("pages")) unit->Call("SetPageCount", {static_cast<long long>(p["pages"].toInt())});
  if (p.contains("caption")) unit->Set(Prop::Caption, Gbk(p["caption"].toString()));
  ApplyPicture(unit, Prop::Picture, p["picture"]);
  ApplyPicture(unit, Prop::HoverPicture, p["hover"]);
  ApplyPicture(unit, Prop::DownPicture, p["down"]);
  if (p.contains("color")) unit->Set(Prop::TextColor, static_cast<long long>(p["color"].toInteger()));
  if (p.contains("align")) unit->Call("SetAlignment", {Gbk(p["align"].toString())});
  if (p.contains("fontsize")) unit->Set(Prop::FontSize, static_cast<long long>(p["fontsize"].toInt()));
  if (p.contains("highlight")) unit->Set(Prop::Highlight, static_cast<long long>(p["highlight"].toBool()));
  if (p.contains("period")) unit->Set(Prop::Period, static_cast<long long>(p["period"].toInt()));
  if (p.contains("enabled")) unit->Set(Prop::Enabled, static_cast<long long>(p["enabled"].toBool()));
  if (p.contains("current")) unit->Set(Prop::CurrentPage, static_cast<long long>(p["current"].toInt()));
  if (p.contains("items"))
    for (const QJsonValue& item : p["items"].toArray()) unit->Call("AddItem", {Gbk(item.toString())});
  if (p["visible"].toBool(true) == false) unit->widget()->hide();
  // A unit that only marks what lies beneath lets the mouse through to it.
  if (p["clickthrough"].toBool(false)) unit->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::intptr_t DefaultWindowProc(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t) {
  LoadedWindow* w = FindByHandle(hwnd);
  if (!w) return 0;
  if (msg == kWmNcLButtonDown && wparam == kHtCaption) {
    DragWindow(w->form);
    return 0;
  }
  if (msg == kWmGetIcon) return w->hwnd;  // the window's icon stands for itself
  return 0;
}

void BuildMenus(LoadedWindow& w, const WindowTemplate& t) {
  for (const MenuTemplate& m : t.menus) {
    auto* menu = new QMenu(w.form);
    Text menuName = Gbk(m.name);
    for (const MenuTemplate::Item& item : m.items) {
      if (item.name.isEmpty()) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(item.caption.isEmpty() ? item.name : item.caption);
      Text itemName = Gbk(item.name);
      if (!item.click.isEmpty()) w.events[itemName]["click"] = item.click;
      Text windowName = w.name;
      QObject::connect(action, &QAction::triggered, [windowName, itemName] {
        Dispatch(windowName, itemName, "click", {});
      });
    }
    w.menus[menuName] = menu;
  }
}

bool Load(const Text& name) {
  if (FindWindow(name)) return true;
  auto t = ReadWindowTemplate(QString::fromStdString(codepage::GbkToUtf8(name)));
  if (!t) return false;
  auto w = std::make_unique<LoadedWindow>();
  w->name = name;
  w->hwnd = nextHandle += 0x10;
  w->proc = DefaultWindowProc;
  w->form = new tk::FormWindow();
  w->form->setWindowTitle(t->caption);
  w->form->setGeometry(t->geometry);
  w->form->setFixedSize(t->geometry.size());
  w->units[""] = w->form;
  w->events[""] = t->events;
  Text windowName = name;
  // A close request (the window manager's, Alt+F4) destroys the window unless
  // its template binds the request to a handler: such a window stays loaded,
  // and the handler decides what closing means (hiding it, for one).
  const bool closeBound = t->events.contains("close");
  w->form->SetEventSink([windowName, closeBound](const char* e, const EventArgs& a) {
    if (std::string_view(e) == "close" && !closeBound) {
      DestroyWindow(windowName);
      return;
    }
    Dispatch(windowName, "", e, a);
  });
  for (const UnitTemplate& u : t->units) {
    QWidget* host = w->form;
    if (!u.parent.isEmpty()) {
      auto parent = w->units.find(Gbk(u.parent));
      if (parent == w->units.end()) continue;
      host = parent->second->ChildHost(u.page);
    }
    tk::UnitWidget* unit = tk::CreateUnit(u.kind.toStdString(), host);
    if (!unit) continue;
    Text unitName = Gbk(u.name);
    unit->widget()->setGeometry(u.geometry);
    unit->widget()->setObjectName(u.name);
    unit->SetEventSink([windowName, unitName](const char* e, const EventArgs& a) {
      Dispatch(windowName, unitName, e, a);
    });
    ApplyProperties(unit, u);
    w->units[unitName] = unit;
    w->events[unitName] = u.events;
  }
  BuildMenus(*w, *t);
  LoadedWindow* loaded = w.get();
  Windows()[name] = std::move(w);
  if (t->visible) loaded->form->show();
  Dispatch(name, "", "created", {});
  return true;
}

}  // namespace

std::size_t LoadedWindowCount() { return Windows().size(); }

void RegisterHandlers(std::initializer_list<HandlerEntry> entries) {
  for (const HandlerEntry& e : entries) Handlers()[e.name] = e.fn;
}

bool LoadWindow(const Text& name, const Text& parent, bool modal) {
  bool ok = false;
  RunOnMainThread([&] { ok = Load(name); });
  return ok;
}

void DestroyWindow(const Text& name) {
  RunOnMainThread([&] {
    LoadedWindow* w = FindWindow(name);
    if (!w || w->destroying) return;
    w->destroying = true;
    Dispatch(name, "", "destroy", {});
    SendWindowMessage(w->hwnd, kWmDestroy, 0, 0);
    auto node = Windows().extract(name);
    node.mapped()->form->hide();
    node.mapped()->form->deleteLater();
    Trace("unloaded " + codepage::GbkToUtf8(name));
    if (Windows().empty() && qApp) qApp->quit();
  });
}

bool IsWindowLoaded(const Text& name) {
  bool loaded = false;
  RunOnMainThread([&] { loaded = FindWindow(name) != nullptr; });
  return loaded;
}

Value Unit::Get(Prop prop) const {
  Value v;
  RunOnMainThread([&] {
    if (tk::UnitWidget* u = FindUnit(*this)) v = u->Get(prop);
  });
  return v;
}

void Unit::Set(Prop prop, const Value& value) const {
  RunOnMainThread([&] {
    if (tk::UnitWidget* u = FindUnit(*this)) u->Set(prop, value);
  });
}

Value Unit::Call(const char* command, std::vector<Value> args) const {
  Value v;
  RunOnMainThread([&] {
    if (tk::UnitWidget* u = FindUnit(*this)) v = u->Call(command, args);
  });
  return v;
}

void Unit::SetItemTextCallback(ItemTextCallback callback) const {
  RunOnMainThread([&] {
    if (tk::UnitWidget* u = FindUnit(*this)) u->SetItemTextCallback(std::move(callback));
  });
}

void Unit::BindFunction(const Text& name, PageFunction fn) const {
  RunOnMainThread([&] {
    if (tk::UnitWidget* u = FindUnit(*this)) u->BindFunction(name, std::move(fn));
  });
}

std::intptr_t Unit::WindowHandle() const {
  std::intptr_t h = 0;
  RunOnMainThread([&] {
    if (LoadedWindow* w = FindWindow(window())) h = w->hwnd;
  });
  return h;
}

void PopupMenu(const Text& window, const Text& menu, int dx, int dy, bool alignRight) {
  RunOnMainThread([&] {
    LoadedWindow* w = FindWindow(window);
    if (!w) return;
    auto it = w->menus.find(menu);
    if (it == w->menus.end()) return;
    QPoint at = QCursor::pos() + QPoint(dx, dy);
    if (alignRight) at.rx() -= it->second->sizeHint().width();
    it->second->popup(at);
  });
}

std::intptr_t SendWindowMessage(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  std::intptr_t result = 0;
  RunOnMainThread([&] {
    if (hwnd == kBroadcast) {
      std::vector<std::pair<std::intptr_t, WindowProc>> targets;
      for (auto& [name, w] : Windows()) targets.emplace_back(w->hwnd, w->proc);
      for (auto& [h, proc] : targets) proc(h, msg, wparam, lparam);
      return;
    }
    if (LoadedWindow* w = FindByHandle(hwnd)) result = w->proc(hwnd, msg, wparam, lparam);
  });
  return result;
}

void PostWindowMessage(std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!qApp) return;
  QMetaObject::invokeMethod(qApp, [=] { SendWindowMessage(hwnd, msg, wparam, lparam); }, Qt::QueuedConnection);
}

WindowProc SetWindowProc(std::intptr_t hwnd, WindowProc proc) {
  WindowProc old = nullptr;
  RunOnMainThread([&] {
    if (LoadedWindow* w = FindByHandle(hwnd)) {
      old = w->proc;
      w->proc = proc;
    }
  });
  return old;
}

std::intptr_t CallWindowProc(WindowProc proc, std::intptr_t hwnd, unsigned msg, std::uintptr_t wparam,
                             std::intptr_t lparam) {
  return proc ? proc(hwnd, msg, wparam, lparam) : 0;
}

namespace {
std::mutex messageIdsLock;
std::map<std::string, unsigned> messageIds;  // by lower-case name

std::string MessageKey(const Text& name) {
  std::string key;
  for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}
}  // namespace

unsigned RegisterWindowMessage(const Text& name) {
  unsigned id = 0;
  {
    std::lock_guard<std::mutex> guard(messageIdsLock);
    auto [it, added] = messageIds.try_emplace(MessageKey(name), 0xC000 + static_cast<unsigned>(messageIds.size()));
    id = it->second;
  }
  ListenForBroadcasts();
  return id;
}

bool IsRegisteredWindowMessage(const Text& name) {
  std::lock_guard<std::mutex> guard(messageIdsLock);
  return messageIds.count(MessageKey(name)) != 0;
}

void RaiseEvent(const Unit& unit, const char* event, const EventArgs& args) {
  RunOnMainThread([&] { Dispatch(unit.window(), unit.name(), event, args); });
}

Text WindowNameOf(std::intptr_t hwnd) {
  Text name;
  RunOnMainThread([&] {
    if (LoadedWindow* w = FindByHandle(hwnd)) name = w->name;
  });
  return name;
}

}  // namespace rt
