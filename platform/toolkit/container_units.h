// Units that hold other units: the group box, the page control, the window
// skin unit and the runtime's timer.
#pragma once
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include "unit_widget.h"

namespace tk {

// MinutesboxEx: a plain area with an optional background picture.
class GroupBox : public QWidget, public UnitWidget {
 public:
  explicit GroupBox(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QPixmap background_;
};

// SelectthefolderEx: pages without visible tabs over a background picture;
// "SetPageCount" n makes its pages.
class PageControl : public QWidget, public UnitWidget {
 public:
  explicit PageControl(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Get(rt::Prop prop) const override;
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;
  QWidget* ChildHost(int page) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QStackedWidget* pages_;
  QPixmap background_;
};

// WindowEx: gives its window the skinned frame picture.
class WindowSkin : public QWidget, public UnitWidget {
 public:
  explicit WindowSkin(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;
};

// The runtime's timer: ticks every Period milliseconds while Period > 0.
class TimerUnit : public QWidget, public UnitWidget {
 public:
  explicit TimerUnit(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Get(rt::Prop prop) const override;

 private:
  QTimer timer_;
};

}  // namespace tk
