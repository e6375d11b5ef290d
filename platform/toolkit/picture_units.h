// Units that show pictures: picture box, picture buttons (with hover and
// pressed faces, and a highlighted state for the super button).
#pragma once
#include <QWidget>

#include "unit_widget.h"

namespace tk {

// PictureEx. "SetCornerRadius" n clips the picture to a rectangle with
// corners of radius n (half the side or more: a round picture); 0 shows it whole.
class PictureBox : public QWidget, public UnitWidget {
 public:
  explicit PictureBox(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QPixmap picture_;
  int cornerRadius_ = 0;
};

// ButtonEx and SuperbuttonEx: a face picture per state, or a drawn rounded
// button with its caption when no picture is given.
class PictureButton : public QWidget, public UnitWidget {
 public:
  PictureButton(QWidget* parent, bool highlightable);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Get(rt::Prop prop) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool highlightable_;
  QPixmap normal_, hover_, down_;
  QString caption_;
  QColor textColor_;
  bool hovered_ = false, pressed_ = false, highlighted_ = false;
};

}  // namespace tk
