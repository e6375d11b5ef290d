// Units that show or take text: labels, the edit box and the combo box.
#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "unit_widget.h"

namespace tk {

// LabelEx, and the runtime's own label (which is simply kept invisible).
class Label : public QWidget, public UnitWidget {
 public:
  explicit Label(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Get(rt::Prop prop) const override;
  // "SetAlignment" "left", "center" or "right".
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString caption_;
  QColor color_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
};

// EditboxEx. "SetPlaceholder" text: shown greyed while the box is empty.
class EditBox : public QLineEdit, public UnitWidget {
 public:
  explicit EditBox(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Get(rt::Prop prop) const override;
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// ComboboxEx: items with a number each ("AddItem" text, value; "ItemValue"
// index; "Clear"), the current item counted from 1.
class ComboBox : public QComboBox, public UnitWidget {
 public:
  explicit ComboBox(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Get(rt::Prop prop) const override;
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace tk
