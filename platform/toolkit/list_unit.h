// SuperlistboxEx: a report list whose rows are empty until shown; the
// item-text callback is told when the view first needs a row, and fills its
// cells then or later (a cell set later shows at once).
#pragma once
#include <QAbstractTableModel>
#include <QTableView>
#include <unordered_map>

#include "unit_widget.h"

namespace tk {

class VirtualRows : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : titles_.size(); }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void AddColumn(const QString& title) ;
  void SetRows(int rows);
  void Forget();  // cells are asked for again when next shown
  void SetCell(int row, int column, const QString& text);
  void SetCallback(rt::ItemTextCallback callback) { callback_ = std::move(callback); }

 private:
  QStringList titles_;
  int rows_ = 0;
  mutable std::unordered_map<int, QStringList> cells_;
  mutable int filling_ = -1;
  rt::ItemTextCallback callback_;
};

class ListBox : public QTableView, public UnitWidget {
 public:
  explicit ListBox(QWidget* parent);
  rt::Value Get(rt::Prop prop) const override;
  bool Set(rt::Prop prop, const rt::Value& value) override;
  rt::Value Call(const std::string& command, const std::vector<rt::Value>& args) override;
  void SetItemTextCallback(rt::ItemTextCallback callback) override { model_.SetCallback(std::move(callback)); }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  VirtualRows model_;
};

}  // namespace tk
