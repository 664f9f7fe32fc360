// A grid showing the rows of its data source's data set, one column per
// TColumn. It copies nothing: a cell is read from the data set when the view
// asks for it (TDataSet::DisplayTextAt), so showing a grid costs the rows on
// screen, not the rows of the set. The current row is the data set's cursor.
//
// Columns are added at run time (or, when none are, made from the data set's
// visible fields when it opens). A column carries field name, title, pick
// list, visibility, width, read-only, colour and button style. The selected
// column is the one with the focus; moving off it runs OnColExit, where an
// exception keeps it selected.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DataSource.h"
#include "ui/Controls.h"

namespace ui {

class TDBGrid;

enum class TColumnButtonStyle { Auto, Ellipsis, None };

class TColumn {
 public:
  explicit TColumn(TDBGrid& grid) : grid_(grid) {}
  TColumn(const TColumn&) = delete;
  TColumn& operator=(const TColumn&) = delete;

  TDBGrid& Grid() const { return grid_; }
  // Position among the grid's columns, from 0.
  int Index() const;

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name);
  // The field, or null while the data set is closed or has no such field.
  data::TField* Field() const { return field_; }
  // The title: the set one, else the field's display label, else the field name.
  std::string Title() const;
  void SetTitle(std::string title);
  // Choices of the cell editor. Changing it redraws the grid.
  TStrings& PickList() { return pickList_; }
  const TStrings& PickList() const { return pickList_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // In characters; 0: the field's display width.
  int Width() const;
  void SetWidth(int width);
  // Also read-only when its field is.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // Ellipsis shows a button in the cell that runs the grid's OnEditButtonClick.
  TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TColumnButtonStyle style);

 private:
  friend class TDBGrid;
  void Resolve();
  void Changed();

  TDBGrid& grid_;
  std::string fieldName_;
  data::TField* field_ = nullptr;
  std::string title_;
  TStrings pickList_;
  bool visible_ = true;
  int width_ = 0;
  bool readOnly_ = false;
  TColor color_ = clWindow;
  TColumnButtonStyle buttonStyle_ = TColumnButtonStyle::Auto;
};

class TDBGrid : public TControl {
 public:
  TDBGrid();
  ~TDBGrid() override;

  data::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(data::TDataSource* source) { link_.SetDataSource(source); }
  data::TDataSet* DataSet() const { return link_.DataSet(); }

  // --- Columns ----------------------------------------------------------
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // REQUIRES: 0 <= index < ColumnCount().
  TColumn& Column(int index) const { return *columns_.at(index); }
  // The colour the cell of `row` (from 0) in `column` is drawn in: the
  // column's. A grid that colours its rows says otherwise.
  virtual TColor CellColor(int row, int column) const {
    (void)row;
    return Column(column).Color();
  }
  // Appends a column (dropping the columns made from the fields, if any);
  // the selected column stays one of the columns.
  TColumn& AddColumn(std::string fieldName = {});
  void ClearColumns();
  // Whether the columns were made from the data set's fields.
  bool DefaultColumns() const { return defaultColumns_; }

  // The column with the focus (-1 with no columns) and its field.
  int SelectedIndex() const { return selectedIndex_; }
  // Moves the focus to another column: runs OnColExit (an exception keeps the
  // column and reaches the caller), then OnColEnter.
  void SetSelectedIndex(int index);
  data::TField* SelectedField() const;

  // --- Rows -------------------------------------------------------------
  // Rows of the data set (0 when closed).
  int RowCount() const;
  // The current record as a row, from 0; -1 when empty.
  int CurrentRow() const;
  // Makes `row` the current record (the data set scrolls, with its events).
  void SetCurrentRow(int row);
  // The display text of a cell, read from the data set without moving it.
  std::string CellText(int row, int column) const;
  // Whether a person may edit the cell of this column now.
  bool CanEditColumn(int column) const;

  // --- A person's input -------------------------------------------------
  // A key typed in the selected cell: runs OnKeyPress with the key by
  // reference and returns what is left of it (0: discarded).
  char KeyPress(char key);
  // A person typed `text` into the cell (row, column) and left it: the row
  // becomes current, the column selected, the data set enters edit state
  // (auto-edit) and the field takes the text through SetText. Refused, with
  // nothing changed, when the cell is read-only or the row is not one of the
  // data set's (nor when the data set does not move to it).
  void EditCell(int row, int column, const std::string& text);
  // The ellipsis button of the selected cell was pressed.
  void EditButtonClick();

  bool Editable() const override;

  std::function<void(TDBGrid&)> OnColEnter;
  std::function<void(TDBGrid&)> OnColExit;
  std::function<void(TDBGrid&)> OnEditButtonClick;
  std::function<void(TDBGrid&, char& key)> OnKeyPress;

  // For the view: the grid's rows or cells changed (TChange::Data) or its
  // columns did (TChange::Items).
  using TControl::Changed;

 protected:
  bool Focusable() const override { return true; }

 private:
  friend class TColumn;
  class Link : public data::TDataLink {
   public:
    explicit Link(TDBGrid& grid) : grid_(grid) {}
    void ActiveChanged() override;
    void DataSetChanged() override;
    void RecordChanged(data::TField* field) override;
    void EditingChanged() override;

   private:
    TDBGrid& grid_;
  };

  void ResolveColumns();
  void MakeDefaultColumns();
  void ColumnsChanged();

  Link link_;
  std::vector<std::unique_ptr<TColumn>> columns_;
  bool defaultColumns_ = false;
  int selectedIndex_ = -1;
};

}  // namespace ui
