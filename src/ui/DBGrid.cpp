/*
 * Shows a data set as rows and columns and turns a person's input back into cursor moves and field
 * edits. Each column caches a field pointer found by name, so the link looks the fields up again
 * when the data set opens or closes, before the view is told. Rows and cell text are read from the
 * data set on demand. Column changes reach the view as TChange::Items, and data changes as Data or
 * Record. A cell edit goes in a fixed order: row, column, edit state, field.
 */
#include "ui/DBGrid.h"

#include <algorithm>

#include "data/DataSet.h"
#include "data/Field.h"
#include "rt/Exception.h"

namespace ui {

// Finds the column by its address. A column that is not in the list would give the column count,
// not -1.
int TColumn::Index() const {
  const auto& columns = grid_.columns_;
  auto found = std::find_if(columns.begin(), columns.end(),
                            [this](const auto& c) { return c.get() == this; });
  return static_cast<int>(found - columns.begin());
}

void TColumn::Changed() {
  grid_.ColumnsChanged();
}

// Leaves the pointer null unless the data set is active and the name is set, so callers test
// Field() rather than the data set's state.
void TColumn::Resolve() {
  data::TDataSet* dataSet = grid_.DataSet();
  field_ = dataSet && dataSet->Active() && !fieldName_.empty() ? dataSet->FindField(fieldName_)
                                                               : nullptr;
}

void TColumn::SetFieldName(std::string name) {
  fieldName_ = std::move(name);
  Resolve();
  Changed();
}

std::string TColumn::Title() const {
  if (!title_.empty()) return title_;
  return field_ ? field_->DisplayLabel() : fieldName_;
}

void TColumn::SetTitle(std::string title) {
  title_ = std::move(title);
  Changed();
}

void TColumn::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
}

int TColumn::Width() const {
  // Zero and negative widths both mean unset; with no field either, the width is 10.
  if (width_ > 0) return width_;
  return field_ ? field_->DisplayWidth() : 10;
}

void TColumn::SetWidth(int width) {
  width_ = width;
  Changed();
}

void TColumn::SetReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  Changed();
}

void TColumn::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TColumn::SetButtonStyle(TColumnButtonStyle style) {
  if (buttonStyle_ == style) return;
  buttonStyle_ = style;
  Changed();
}

TDBGrid::TDBGrid() : link_(*this) {}

TDBGrid::~TDBGrid() {
  // The view reads the columns and rows: it goes while they still exist.
  ReleaseView();
}

void TDBGrid::ColumnsChanged() {
  Changed(TChange::Items);
}

TColumn& TDBGrid::AddColumn(std::string fieldName) {
  // The first added column replaces the whole generated set, so references to generated columns
  // end here. With five of them and index 4 selected, one column is left and the index clamps to
  // 0.
  if (defaultColumns_) {
    columns_.clear();
    defaultColumns_ = false;
  }
  auto column = std::make_unique<TColumn>(*this);
  TColumn& result = *column;
  columns_.push_back(std::move(column));
  result.pickList_.OnChange = [this] { ColumnsChanged(); };
  result.fieldName_ = std::move(fieldName);
  result.Resolve();
  // The columns made from the fields may have been more than there are now.
  selectedIndex_ = std::clamp(selectedIndex_, 0, ColumnCount() - 1);
  ColumnsChanged();
  return result;
}

// Clears the selection without running OnColExit. With the list empty, the next opening makes
// columns from the fields again.
void TDBGrid::ClearColumns() {
  columns_.clear();
  defaultColumns_ = false;
  selectedIndex_ = -1;
  ColumnsChanged();
}

void TDBGrid::ResolveColumns() {
  for (auto& column : columns_) column->Resolve();
}

void TDBGrid::MakeDefaultColumns() {
  data::TDataSet* dataSet = DataSet();
  // Added columns are kept; only an empty or generated list is rebuilt. On closing this returns
  // early, so generated columns stay, with the null fields ResolveColumns gave them.
  if (!dataSet || !dataSet->Active() || (!columns_.empty() && !defaultColumns_)) return;
  columns_.clear();
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    data::TField& field = dataSet->Fields(i);
    if (!field.Visible()) continue;
    auto column = std::make_unique<TColumn>(*this);
    column->fieldName_ = field.FieldName();
    column->field_ = &field;
    column->pickList_.OnChange = [this] { ColumnsChanged(); };
    columns_.push_back(std::move(column));
  }
  defaultColumns_ = true;
  // The empty case is split off because std::clamp needs its low bound not above its high one, and
  // the high one would be -1.
  selectedIndex_ = columns_.empty() ? -1 : std::clamp(selectedIndex_, 0, ColumnCount() - 1);
}

void TDBGrid::SetSelectedIndex(int index) {
  if (index < 0 || index >= ColumnCount() || index == selectedIndex_) return;
  if (OnColExit) OnColExit(*this);
  selectedIndex_ = index;
  Changed();
  if (OnColEnter) OnColEnter(*this);
}

data::TField* TDBGrid::SelectedField() const {
  return selectedIndex_ >= 0 && selectedIndex_ < ColumnCount() ? columns_[selectedIndex_]->Field()
                                                               : nullptr;
}

int TDBGrid::RowCount() const {
  data::TDataSet* dataSet = DataSet();
  return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

int TDBGrid::CurrentRow() const {
  data::TDataSet* dataSet = DataSet();
  // RecNo counts from 1 and rows from 0: record 3 is row 2.
  return dataSet && dataSet->Active() ? dataSet->RecNo() - 1 : -1;
}

void TDBGrid::SetCurrentRow(int row) {
  data::TDataSet* dataSet = DataSet();
  if (!dataSet || !dataSet->Active() || row < 0 || row >= dataSet->RecordCount()) return;
  // Skips the move when the record is already current, so no scroll events run for nothing.
  if (dataSet->RecNo() != row + 1) dataSet->SetRecNo(row + 1);
}

std::string TDBGrid::CellText(int row, int column) const {
  data::TDataSet* dataSet = DataSet();
  if (!dataSet || column < 0 || column >= ColumnCount()) return {};
  data::TField* field = columns_[column]->Field();
  if (!field || row < 0 || row >= RowCount()) return {};
  return dataSet->DisplayTextAt(row + 1, *field);
}

bool TDBGrid::Editable() const {
  data::TDataSet* dataSet = DataSet();
  return !ReadOnly() && dataSet && dataSet->Active() && !dataSet->ReadOnly();
}

bool TDBGrid::CanEditColumn(int column) const {
  if (!Editable() || column < 0 || column >= ColumnCount()) return false;
  const TColumn& c = *columns_[column];
  data::TField* field = c.Field();
  if (c.ReadOnly() || !field || field->ReadOnly() || field->Calculated() || field->Lookup())
    return false;
  // Without auto-edit, a cell opens only when the data set is already being edited.
  return DataSet()->Editing() || DataSource()->AutoEdit();
}

char TDBGrid::KeyPress(char key) {
  if (OnKeyPress) OnKeyPress(*this, key);
  return key;
}

void TDBGrid::EditCell(int row, int column, const std::string& text) {
  if (row < 0 || row >= RowCount()) return;
  SetCurrentRow(row);
  // If the cursor did not arrive at the row, the text would go into another record.
  if (CurrentRow() != row) return;
  SetSelectedIndex(column);
  // Tested after the move, which may have changed the edit state. It also rejects a column out of
  // range, which SetSelectedIndex ignores, so the indexing below holds.
  if (!CanEditColumn(column)) return;
  data::TDataSet& dataSet = *DataSet();
  if (dataSet.State() == data::TDataSetState::Browse) link_.Edit();
  columns_[column]->Field()->SetText(text);
}

void TDBGrid::EditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(*this);
}

// Fields are resolved before the view hears of it, and Items goes before Data so that the columns
// are current when cells are read.
void TDBGrid::Link::ActiveChanged() {
  grid_.ResolveColumns();
  grid_.MakeDefaultColumns();
  grid_.Changed(TChange::Items);
  grid_.Changed(TChange::Data);
}

void TDBGrid::Link::DataSetChanged() {
  grid_.Changed(TChange::Data);
}

void TDBGrid::Link::RecordChanged(data::TField*) {
  grid_.Changed(TChange::Record);
}

void TDBGrid::Link::EditingChanged() {
  grid_.Changed();
}

}  // namespace ui
