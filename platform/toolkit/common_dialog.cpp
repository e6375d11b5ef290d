#include "common_dialog.h"

#include <QFileDialog>

namespace tk {

CommonDialog::CommonDialog(QWidget* parent) : QWidget(parent), UnitWidget(this) { hide(); }

bool CommonDialog::Set(rt::Prop prop, const rt::Value& value) {
  if (prop == rt::Prop::Caption) {
    title_ = FromGbk(rt::AsText(value));
    return true;
  }
  if (prop == rt::Prop::Visible) return true;  // not visible at run time
  return UnitWidget::Set(prop, value);
}

rt::Value CommonDialog::Get(rt::Prop prop) const {
  if (prop == rt::Prop::Caption) return ToGbk(title_);
  return UnitWidget::Get(prop);
}

rt::Value CommonDialog::Call(const std::string& command, const std::vector<rt::Value>& args) {
  if (command == "SetFilter") {
    filter_ = args.empty() ? QString() : FromGbk(rt::AsText(args[0]));
    return {};
  }
  if (command == "FileName") return ToGbk(fileName_);
  if (command != "Open") return {};
  QFileDialog dialog(window(), title_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!filter_.isEmpty()) dialog.setNameFilters(NameFilters(filter_));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0LL;
  fileName_ = dialog.selectedFiles().first();
  return 1LL;
}

QStringList CommonDialog::NameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    filters << parts[i] + " (" + patterns.replace(';', ' ') + ")";
  }
  return filters;
}

}  // namespace tk
