// The Qt item model over a grid of the form model: rows are the data set's
// records, columns the grid's visible columns. It holds no copy of the data:
// every cell is read from the data set when Qt asks for it, so a view asks
// only for the rows it shows.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "ui/DBGrid.h"

namespace qtview {

class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(ui::TDBGrid& grid, QObject* parent = nullptr);

  ui::TDBGrid& Grid() const { return grid_; }
  // The grid column shown at view column `column`.
  int GridColumn(int column) const { return visible_.at(column); }
  // The view column of grid column `index`, or -1 when it is hidden.
  int ViewColumn(int index) const;

  // The columns changed (added, hidden, retitled, recoloured).
  void ColumnsChanged();
  // The rows changed: a new row count resets the model, else every shown
  // cell is redrawn.
  void RowsChanged();
  // The current record's values changed.
  void CurrentRowChanged();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  ui::TDBGrid& grid_;
  std::vector<int> visible_;
  int rows_ = 0;
};

}  // namespace qtview
