// The runtime's common dialog as far as the program uses it: an open-file
// dialog with a title (the caption) and a filter in "name|patterns|..." form.
// It is never shown as a unit itself.
#pragma once
#include <QString>
#include <QWidget>

#include "unit_widget.h"

namespace tk {

class CommonDialog : public QWidget, public UnitWidget {
 public:
  explicit CommonDialog(QWidget* parent);
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Get(rt::Prop prop) const override;
  // "SetFilter" text; "Open" shows the dialog and gives 1 when the user chose
  // a file, else 0; "FileName" gives the file chosen last.
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;

  // " Pictures|*.png;*.jpg|All|*" -> {" Pictures (*.png *.jpg)", "All (*)"}.
  static QStringList NameFilters(const QString& filter);

 private:
  QString title_, filter_, fileName_;
};

}  // namespace tk
