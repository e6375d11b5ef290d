// A window loaded from a template: borderless, painted with its skin frame.
#pragma once
#include <QWidget>

#include "unit_widget.h"

namespace tk {

class FormWindow : public QWidget, public UnitWidget {
 public:
  FormWindow();
  void SetFrame(const QPixmap& frame);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Get(rt::Prop prop) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QPixmap frame_;
};

}  // namespace tk
