// The toolkit's units: each kind is a Qt widget that also answers the
// runtime's property and command calls and reports its events.
#pragma once
#include <QMouseEvent>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/values.h"

namespace tk {

QString FromGbk(const rt::Text& text);
rt::Text ToGbk(const QString& text);
QPixmap PixmapFromBytes(const rt::Bytes& bytes);
// The runtime's colour value (red | green << 8 | blue << 16).
QColor ColorFromValue(long long value);
// A mouse event's arguments: button (1 left, 2 other), x, y.
rt::EventArgs MouseArgs(const QMouseEvent* e);
// The platform's virtual-key code of a key, 0 for keys the program never asks about.
int VirtualKeyOf(int qtKey);

class UnitWidget {
 public:
  using EventSink = std::function<void(const char* event, const rt::EventArgs& args)>;

  explicit UnitWidget(QWidget* self) : self_(self) {}
  virtual ~UnitWidget() = default;

  QWidget* widget() const { return self_; }
  // Geometry, visibility and enabling are common; kinds add their own.
  virtual bool Set(rt::Prop prop, const rt::Value& value);
  virtual rt::Value Get(rt::Prop prop) const;
  // Every kind takes "SetFocus"; kinds add their own commands.
  virtual rt::Value Call(const std::string& command, const std::vector<rt::Value>& args);
  virtual void SetItemTextCallback(rt::ItemTextCallback callback) {}
  virtual void BindFunction(const rt::Text& name, rt::PageFunction fn) {}
  // Where child units of page `page` (from 1) go.
  virtual QWidget* ChildHost(int page) { return self_; }

  void SetEventSink(EventSink sink) { sink_ = std::move(sink); }

 protected:
  void Raise(const char* event, rt::EventArgs args = {}) const {
    if (sink_) sink_(event, args);
  }

 private:
  QWidget* self_;
  EventSink sink_;
};

// Creates a unit of `kind` (the template's kind name) under `parent`;
// nullptr for an unknown kind.
UnitWidget* CreateUnit(const std::string& kind, QWidget* parent);

}  // namespace tk
