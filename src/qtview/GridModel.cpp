/*
 * Serves a grid's visible columns and its rows to a Qt table, reading text, colour and alignment
 * from the grid on request. The list visible_ maps view columns to grid columns, and rows_ is the
 * row count last announced to Qt; both change only inside a model reset. Column numbers coming
 * from Qt go through visible_ before the grid is asked. Changes of the grid enter through the
 * three Changed methods, and a person's edits leave through setData.
 */
#include "qtview/GridModel.h"

#include <QBrush>

#include "data/Field.h"
#include "qtview/FormView.h"
#include "ui/Application.h"

namespace qtview {

GridModel::GridModel(ui::TDBGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
  ColumnsChanged();
}

int GridModel::ViewColumn(int index) const {
  // With grid columns 0, 2 and 3 visible, index 2 gives 1 and the hidden index 1 gives -1.
  for (size_t i = 0; i < visible_.size(); ++i)
    if (visible_[i] == index) return static_cast<int>(i);
  return -1;
}

void GridModel::ColumnsChanged() {
  // The reset makes views drop their current cell; GridBinding restores it afterwards.
  beginResetModel();
  visible_.clear();
  for (int i = 0; i < grid_.ColumnCount(); ++i)
    if (grid_.Column(i).Visible()) visible_.push_back(i);
  rows_ = grid_.RowCount();
  endResetModel();
}

void GridModel::RowsChanged() {
  int rows = grid_.RowCount();
  // dataChanged covers only rows Qt already knows, so a different count needs a reset.
  if (rows != rows_) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
    return;
  }
  // Without rows or columns there are no corner cells to name in the signal.
  if (rows_ > 0 && !visible_.empty())
    emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(visible_.size()) - 1));
}

void GridModel::CurrentRowChanged() {
  int row = grid_.CurrentRow();
  // A row outside the announced range means the count may have changed, so RowsChanged compares
  // it.
  if (row < 0 || row >= rows_ || visible_.empty()) {
    RowsChanged();
    return;
  }
  emit dataChanged(index(row, 0), index(row, static_cast<int>(visible_.size()) - 1));
}

int GridModel::rowCount(const QModelIndex& parent) const {
  // A table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= static_cast<int>(visible_.size())) return {};
  int column = visible_[index.column()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // An editor starts from the text the cell shows, and GridDelegate compares with the same
      // text to detect a change.
      return QString::fromStdString(grid_.CellText(index.row(), column));
    case Qt::BackgroundRole:
      return QBrush(ToQColor(grid_.CellColor(index.row(), column)));
    case Qt::TextAlignmentRole: {
      data::TField* field = grid_.Column(column).Field();
      // A column without a field falls through to left alignment.
      if (field && field->Alignment() == data::TAlignment::Right)
        return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole ||
      section >= static_cast<int>(visible_.size()))
    return {};
  return QString::fromStdString(grid_.Column(visible_[section]).Title());
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.isValid() && grid_.CanEditColumn(visible_[index.column()])) flags |= Qt::ItemIsEditable;
  return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  int column = visible_[index.column()];
  std::string text = value.toString().toStdString();
  // Emits no dataChanged itself; a redraw follows when the grid reports the change to its binding.
  // Gives false when the action failed.
  return ui::Application().RunUserAction([&] { grid_.EditCell(index.row(), column, text); });
}

}  // namespace qtview
