#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>

#include "app.h"
#include "platform/codepage/codepage.h"
#include "trace.h"

namespace rt {
namespace {

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct Button {
  QMessageBox::StandardButton qt;
  int id;
};

std::vector<Button> ButtonsOf(unsigned flags) {
  switch (flags & 0x0F) {
    case 1: return {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
    case 2: return {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
    case 3: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
    case 4: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
    case 5: return {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
    default: return {{QMessageBox::Ok, 1}};
  }
}

}  // namespace

int MessageBox(const Text& text, unsigned flags, const Text& caption) {
  const std::string utf8Text = codepage::GbkToUtf8(text);
  const std::string utf8Caption = codepage::GbkToUtf8(caption);
  Trace("msgbox " + utf8Caption + " " + utf8Text);
  if (!qApp) return 1;
  int result = 1;
  RunOnMainThread([&] {
    QMessageBox box(IconOf(flags), QString::fromStdString(utf8Caption), QString::fromStdString(utf8Text));
    auto buttons = ButtonsOf(flags);
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.qt;
    box.setStandardButtons(set);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    result = buttons.back().id;  // closing the box counts as its last button
    for (const Button& b : buttons)
      if (b.qt == pressed) result = b.id;
  });
  return result;
}

}  // namespace rt
