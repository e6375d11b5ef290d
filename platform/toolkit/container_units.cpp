#include "container_units.h"

#include <QMouseEvent>
#include <QPainter>

#include "form_window.h"

namespace tk {

GroupBox::GroupBox(QWidget* parent) : QWidget(parent), UnitWidget(this) {}

bool GroupBox::Set(rt::Prop prop, const rt::Value& value) {
  if (prop != rt::Prop::Picture) return UnitWidget::Set(prop, value);
  background_ = PixmapFromBytes(rt::AsBytes(value));
  update();
  return true;
}

void GroupBox::paintEvent(QPaintEvent*) {
  if (background_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(rect(), background_);
}

void GroupBox::mousePressEvent(QMouseEvent* e) { Raise("mousedown", MouseArgs(e)); }

PageControl::PageControl(QWidget* parent) : QWidget(parent), UnitWidget(this), pages_(new QStackedWidget(this)) {
  pages_->setAttribute(Qt::WA_TranslucentBackground);
  pages_->setStyleSheet("background: transparent;");
}

QWidget* PageControl::ChildHost(int page) {
  while (pages_->count() < page) {
    auto* host = new QWidget(pages_);
    host->setAttribute(Qt::WA_TranslucentBackground);
    pages_->addWidget(host);
  }
  return page >= 1 ? pages_->widget(page - 1) : this;
}

bool PageControl::Set(rt::Prop prop, const rt::Value& value) {
  switch (prop) {
    case rt::Prop::CurrentPage: {
      int page = static_cast<int>(rt::AsNumber(value));
      if (page >= 1 && page <= pages_->count()) pages_->setCurrentIndex(page - 1);
      return true;
    }
    case rt::Prop::Picture:
      background_ = PixmapFromBytes(rt::AsBytes(value));
      update();
      return true;
    default: return UnitWidget::Set(prop, value);
  }
}

rt::Value PageControl::Get(rt::Prop prop) const {
  if (prop == rt::Prop::CurrentPage) return static_cast<long long>(pages_->currentIndex() + 1);
  return UnitWidget::Get(prop);
}

rt::Value PageControl::Call(const std::string& command, const std::vector<rt::Value>& args) {
  if (command == "SetPageCount" && !args.empty()) ChildHost(static_cast<int>(rt::AsNumber(args[0])));
  return {};
}

void PageControl::paintEvent(QPaintEvent*) {
  if (background_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(rect(), background_);
}

void PageControl::mousePressEvent(QMouseEvent* e) {
  Raise("mousedown", MouseArgs(e));
}

void PageControl::resizeEvent(QResizeEvent*) { pages_->setGeometry(rect()); }

WindowSkin::WindowSkin(QWidget* parent) : QWidget(parent), UnitWidget(this) { hide(); }

bool WindowSkin::Set(rt::Prop prop, const rt::Value& value) {
  if (prop == rt::Prop::Picture) {
    if (auto* form = dynamic_cast<FormWindow*>(window())) form->SetFrame(PixmapFromBytes(rt::AsBytes(value)));
    return true;
  }
  if (prop == rt::Prop::Visible) return true;  // never shown itself: it draws through its window
  return UnitWidget::Set(prop, value);
}

TimerUnit::TimerUnit(QWidget* parent) : QWidget(parent), UnitWidget(this) {
  hide();
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Raise("tick"); });
}

bool TimerUnit::Set(rt::Prop prop, const rt::Value& value) {
  if (prop == rt::Prop::Visible) return true;
  if (prop != rt::Prop::Period) return UnitWidget::Set(prop, value);
  int ms = static_cast<int>(rt::AsNumber(value));
  if (ms > 0) timer_.start(ms);
  else timer_.stop();
  return true;
}

rt::Value TimerUnit::Get(rt::Prop prop) const {
  if (prop == rt::Prop::Period) return static_cast<long long>(timer_.isActive() ? timer_.interval() : 0);
  return UnitWidget::Get(prop);
}

}  // namespace tk
