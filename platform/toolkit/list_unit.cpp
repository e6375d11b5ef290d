#include "list_unit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "style.h"

namespace tk {
namespace {
// Rows whose texts are kept; beyond that the oldest are asked for again.
constexpr std::size_t kKeptRows = 20000;
}

QVariant VirtualRows::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  int row = index.row() + 1;
  auto it = cells_.find(row);
  if (it == cells_.end() && callback_ && filling_ != row) {
    if (cells_.size() > kKeptRows) cells_.clear();
    filling_ = row;
    cells_[row];  // an empty row stays empty when the callback sets nothing
    callback_(1, row);
    filling_ = -1;
    it = cells_.find(row);
  }
  if (it == cells_.end() || index.column() >= it->second.size()) return QString();
  return it->second[index.column()];
}

QVariant VirtualRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= titles_.size()) return {};
  return titles_[section];
}

void VirtualRows::AddColumn(const QString& title) {
  beginInsertColumns({}, titles_.size(), titles_.size());
  titles_ << title;
  endInsertColumns();
}

void VirtualRows::SetRows(int rows) {
  beginResetModel();
  rows_ = rows < 0 ? 0 : rows;
  cells_.clear();
  endResetModel();
}

void VirtualRows::Forget() {
  cells_.clear();
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, std::max(0, static_cast<int>(titles_.size()) - 1)));
}

void VirtualRows::SetCell(int row, int column, const QString& text) {
  if (row < 1 || row > rows_ || column < 1 || column > titles_.size()) return;
  QStringList& cells = cells_[row];
  while (cells.size() < titles_.size()) cells << QString();
  cells[column - 1] = text;
  // A cell set after its row was shown (its texts came later) shows now.
  if (filling_ != row) emit dataChanged(index(row - 1, column - 1), index(row - 1, column - 1));
}

ListBox::ListBox(QWidget* parent) : QTableView(parent), UnitWidget(this) {
  setModel(&model_);
  setFont(style::UnitFont(10));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setAlternatingRowColors(true);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(26);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setStretchLastSection(true);
  setStyleSheet(QString("QTableView { background: rgba(255,255,255,235); alternate-background-color: #F3F8F9;"
                        " border: 1px solid %1; border-radius: 6px; color: %2; }"
                        "QTableView::item:selected { background: %3; color: white; }"
                        "QHeaderView::section { background: #EAF3F4; color: %2; border: none;"
                        " border-bottom: 1px solid %1; padding: 4px 8px; }")
                    .arg(style::Border().name(), style::Text().name(), style::Accent().name()));
  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex&) { Raise("activate"); });
}

rt::Value ListBox::Get(rt::Prop prop) const {
  if (prop == rt::Prop::CurrentItem) {
    QModelIndex current = currentIndex();
    return static_cast<long long>(current.isValid() ? current.row() + 1 : -1);
  }
  return UnitWidget::Get(prop);
}

bool ListBox::Set(rt::Prop prop, const rt::Value& value) {
  if (prop != rt::Prop::CurrentItem) return UnitWidget::Set(prop, value);
  int row = static_cast<int>(rt::AsNumber(value));
  if (row >= 1 && row <= model_.rowCount()) setCurrentIndex(model_.index(row - 1, 0));
  else clearSelection(), setCurrentIndex({});
  return true;
}

rt::Value ListBox::Call(const std::string& command, const std::vector<rt::Value>& args) {
  auto number = [&](std::size_t i) { return i < args.size() ? static_cast<int>(rt::AsNumber(args[i])) : 0; };
  if (command == "InsertColumn") {
    // title, width, then the font's face and size
    model_.AddColumn(FromGbk(args.empty() ? rt::Text() : rt::AsText(args[0])));
    int column = model_.columnCount() - 1;
    if (number(1) > 0) setColumnWidth(column, number(1));
    return static_cast<long long>(column + 1);
  }
  if (command == "DeleteAllRows") {
    model_.SetRows(0);
    return {};
  }
  if (command == "AddRows") {
    model_.SetRows(model_.rowCount() + number(0));
    return {};
  }
  if (command == "Refresh") {
    model_.Forget();
    viewport()->update();
    return {};
  }
  if (command == "SetCellText") {
    model_.SetCell(number(0), number(1), FromGbk(args.size() > 2 ? rt::AsText(args[2]) : rt::Text()));
    return {};
  }
  if (command == "RowCount") return static_cast<long long>(model_.rowCount());
  return {};
}

void ListBox::mousePressEvent(QMouseEvent* e) {
  QTableView::mousePressEvent(e);
  if (e->button() == Qt::RightButton) {
    QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid()) setCurrentIndex(at);
    Raise("rightclick");
  }
}

void ListBox::keyPressEvent(QKeyEvent* e) {
  QTableView::keyPressEvent(e);
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) Raise("activate");
}

}  // namespace tk
