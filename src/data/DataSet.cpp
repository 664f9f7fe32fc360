/*
 * Holds a table's rows in memory as one flat array of cells, with a cursor, an edit buffer,
 * filters and a log of changes. A row keeps its number until the rows are loaded again or emptied;
 * order_ gives the sequence of the rows, view_ the part that passes the filter, and View() picks
 * between the two. Edit or BeginInsert fills the edit buffer, AssignValue writes into it, and Post
 * moves it to the cells and marks the row changed. MergeRow and RevertRow settle logged rows one
 * by one, and RowsChanged has to follow them to tidy the log, the view and the cursor. Calculated
 * and lookup values live apart in calc_values_, for one record at a time, and are worked out again
 * when the record read changes.
 */
#include "data/DataSet.h"

#include <algorithm>
#include <unordered_map>

#include "data/DataSource.h"
#include "data/FilterExpression.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace data {
namespace {

// One shared null for the readers that return a reference; being static, it outlives the call,
// which a local null would not.
const rt::Variant& NullValue() {
  static const rt::Variant null = rt::Variant::Null();
  return null;
}

}  // namespace

// --- Construction and fields ------------------------------------------------

TDataSet::TDataSet(std::string name) : name_(std::move(name)) {}

// Takes two passes: the sources lose their pointer to this data set first, so a listener told in
// the second pass cannot reach the object being destroyed through any of them. Close is not run,
// so BeforeClose and AfterClose do not fire here.
TDataSet::~TDataSet() {
  for (TDataSource* source : sources_) source->data_set_ = nullptr;
  for (TDataSource* source : sources_) source->Notify(TDataSource::Change::Active, nullptr);
}

// Does not return; FieldByName relies on that and has no return after the call. A data set named
// "Orders" raises "Orders: Record not found", one without a name the bare message.
void TDataSet::RaiseError(const std::string& message) const {
  throw rt::Exception(name_.empty() ? message : name_ + ": " + message);
}

// Refused while open because fields are bound to columns and slots once, in BindFields. The fields
// are held by pointer, so the returned reference stays good when later additions make the list
// grow.
TField& TDataSet::AddFieldOfKind(const std::string& name, TFieldType type, int size,
                                 TFieldKind kind) {
  if (Active()) RaiseError("Cannot perform this operation on an open dataset");
  if (FindField(name)) RaiseError("Duplicate field name '" + name + "'");
  fields_.push_back(std::make_unique<TField>(*this, name, type, size, kind));
  fields_.back()->index_ = static_cast<int>(fields_.size()) - 1;
  fields_by_name_valid_ = false;
  return *fields_.back();
}

TField& TDataSet::AddField(const std::string& name, TFieldType type, int size) {
  return AddFieldOfKind(name, type, size, TFieldKind::Data);
}

TField& TDataSet::AddCalcField(const std::string& name, TFieldType type, int size) {
  return AddFieldOfKind(name, type, size, TFieldKind::Calculated);
}

TField& TDataSet::AddLookupField(const std::string& name, TFieldType type, int size,
                                 TDataSet& lookupDataSet, const std::string& keyFields,
                                 const std::string& lookupKeyFields,
                                 const std::string& resultField) {
  TField& field = AddFieldOfKind(name, type, size, TFieldKind::Lookup);
  field.SetLookupDataSet(&lookupDataSet);
  field.SetKeyFields(keyFields);
  field.SetLookupKeyFields(lookupKeyFields);
  field.SetLookupResultField(resultField);
  return field;
}

void TDataSet::ClearFields() {
  if (Active()) RaiseError("Cannot perform this operation on an open dataset");
  // The compiled filter refers to the fields, so it has to go before they are destroyed.
  filter_.reset();
  fields_.clear();
  fields_by_name_valid_ = false;
}

// The name map is built at the first search after a change of the fields. Code that adds, removes
// or replaces fields must clear fields_by_name_valid_, or this hands out pointers to fields that
// are gone.
TField* TDataSet::FindField(const std::string& name) const {
  if (!fields_by_name_valid_) {
    fields_by_name_.clear();
    for (const auto& field : fields_) fields_by_name_.emplace(field->FieldName(), field.get());
    fields_by_name_valid_ = true;
  }
  const auto found = fields_by_name_.find(name);
  return found == fields_by_name_.end() ? nullptr : found->second;
}

TField& TDataSet::FieldByName(const std::string& name) const {
  if (TField* field = FindField(name)) return *field;
  RaiseError("Field '" + name + "' not found");
}

// Turns a list such as "ID; Name;" into two fields: blanks around a name are trimmed and empty
// parts skipped, so an empty string gives an empty list. An unknown name raises.
std::vector<TField*> TDataSet::GetFieldList(const std::string& names) const {
  std::vector<TField*> list;
  for (const std::string& name : rt::Split(names, ';')) {
    std::string trimmed = rt::Trim(name);
    if (!trimmed.empty()) list.push_back(&FieldByName(trimmed));
  }
  return list;
}

std::vector<TColumnDesc> TDataSet::DataFieldColumns() const {
  std::vector<TColumnDesc> columns;
  for (const auto& field : fields_) {
    // Calculated and lookup fields have no storage column; their values live in calc_values_.
    if (field->FieldKind() != TFieldKind::Data) continue;
    TColumnDesc c;
    c.Name = field->FieldName();
    c.DataType = field->DataType();
    c.Size = field->Size();
    c.FixedChar = field->FixedChar();
    c.Required = field->Required();
    c.ReadOnly = field->ReadOnly();
    c.AutoIncrement = field->DataType() == TFieldType::AutoInc;
    c.Flags = field->ProviderFlags();
    columns.push_back(std::move(c));
  }
  return columns;
}

// Resolves every field once: data fields to their storage column (making one
// field per column when there are no persistent data fields), calculated and
// lookup fields to their slot of the calculated values.
void TDataSet::BindFields() {
  if (!HasPersistentDataFields()) {
    std::vector<std::unique_ptr<TField>> made;
    for (const TColumnDesc& c : columns_) {
      auto field = std::make_unique<TField>(*this, c.Name, c.DataType, c.Size, TFieldKind::Data);
      field->fixed_char_ = c.FixedChar;
      // A column the server numbers is empty until the record has been applied, so it must not
      // count as required: StorePostedRecord would refuse each new record.
      field->required_ = c.Required && !c.AutoIncrement;
      field->read_only_ = c.ReadOnly;
      made.push_back(std::move(field));
    }
    // The data fields made from the columns come first; calculated and lookup fields declared in
    // code follow in their own order.
    for (auto& f : fields_) made.push_back(std::move(f));
    fields_ = std::move(made);
    fields_by_name_valid_ = false;
    dynamic_fields_ = true;
  }
  std::unordered_map<std::string, int, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual> byName;
  for (size_t i = 0; i < columns_.size(); ++i)
    byName.emplace(columns_[i].Name, static_cast<int>(i));
  int calcSlots = 0;
  for (size_t i = 0; i < fields_.size(); ++i) {
    TField& field = *fields_[i];
    field.index_ = static_cast<int>(i);
    if (field.FieldKind() != TFieldKind::Data) {
      // For a field without storage, column_ is an index into calc_values_, not a column of the
      // cells. With the fields A (data), B (calculated), C (data) and D (lookup), B gets slot 0
      // and D slot 1. Code that uses column_ must therefore look at the field kind first.
      field.column_ = calcSlots++;
      continue;
    }
    auto it = byName.find(field.FieldName());
    if (it == byName.end()) RaiseError("Field '" + field.FieldName() + "' not found");
    field.column_ = it->second;
    // Flags set in code win over those that came with the rows.
    if (!field.provider_flags_set_) field.provider_flags_ = columns_[it->second].Flags;
  }
  for (auto& f : fields_)
    if (f->FieldKind() == TFieldKind::Lookup) {
      // The key fields belong to this data set and are resolved now. The fields on the lookup side
      // are resolved by ComputeLookup, since that data set may be closed at this moment or be
      // reopened later.
      f->key_field_list_ = GetFieldList(f->KeyFields());
      f->lookup_generation_ = 0;
    }
  calc_values_.assign(calcSlots, rt::Variant::Null());
}

bool TDataSet::HasPersistentDataFields() const {
  return !dynamic_fields_ && std::any_of(fields_.begin(), fields_.end(), [](const auto& f) {
    return f->FieldKind() == TFieldKind::Data;
  });
}

// Takes away the data fields BindFields made, so that the next open can make them anew from its
// own columns. Calculated and lookup fields stay and are renumbered to close the gaps. Pointers to
// the dropped fields are invalid afterwards.
void TDataSet::DropDynamicFields() {
  if (!dynamic_fields_) return;
  // The compiled filter points at the fields about to go.
  filter_.reset();
  std::erase_if(fields_, [](const auto& f) { return f->FieldKind() == TFieldKind::Data; });
  fields_by_name_valid_ = false;
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = static_cast<int>(i);
  dynamic_fields_ = false;
}

// --- Notifications ----------------------------------------------------------

void TDataSet::Run(const TDataSetNotifyEvent& event) {
  if (event) event(*this);
}

void TDataSet::Notify(Event event, TField* field) {
  // Every change of the data is told: calculated values kept for grids are
  // stale from here on.
  ++data_version_;
  // While controls are disabled a change is merely remembered. Opening and closing are remembered
  // apart, because EnableControls sends a single notification and it must be the wider one.
  // UpdateData is not kept: it asks for pending input just before a post, so a late one would
  // serve nobody.
  if (disable_count_ > 0) {
    if (event != Event::UpdateData) pending_notify_ = true;
    if (event == Event::ActiveChanged) pending_active_ = true;
    return;
  }
  TDataSource::Change change = TDataSource::Change::DataSet;
  switch (event) {
    case Event::ActiveChanged:
      change = TDataSource::Change::Active;
      break;
    case Event::DataSetChanged:
      change = TDataSource::Change::DataSet;
      break;
    case Event::RecordChanged:
      change = TDataSource::Change::Record;
      break;
    case Event::EditingChanged:
      change = TDataSource::Change::Editing;
      break;
    case Event::UpdateData:
      change = TDataSource::Change::UpdateData;
      break;
  }
  // Handlers may add or remove sources: index, and re-read the size.
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Notify(change, field);
}

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  const bool wasEditing = IsEditingState(state_);
  state_ = state;
  // Calculating is a passing state that listeners are not told about.
  if (state == TDataSetState::CalcFields) return;
  if (disable_count_ > 0) {
    pending_notify_ = true;
    return;
  }
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->StateChanged();
  // Sent when editing begins or ends: Browse to Edit counts, Edit to Insert does not.
  if (wasEditing != IsEditingState(state)) Notify(Event::EditingChanged);
}

void TDataSet::DisableControls() {
  ++disable_count_;
}

void TDataSet::EnableControls() {
  if (disable_count_ == 0) return;
  // Calls nest: after two calls of DisableControls the first EnableControls stays silent and the
  // second one notifies. The pending flags are cleared before the listeners run, so that a change
  // made by a listener can be noted afresh.
  if (--disable_count_ > 0 || !pending_notify_) return;
  pending_notify_ = false;
  const bool active = pending_active_;
  pending_active_ = false;
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->StateChanged();
  Notify(active ? Event::ActiveChanged : Event::DataSetChanged);
}

// --- Reading values ---------------------------------------------------------

const std::vector<uint32_t>& TDataSet::View() const {
  // Without a filter order_ is itself the view, so rows have to be taken out of it at once. With a
  // filter on, order_ may lag behind until SyncOrder brings it up to date.
  return view_active_ ? view_ : order_;
}

// The record that field values are read from: a RowScope's row when one is set, else the cursor's,
// or -1 with no record. CursorRow leaves the scope out, as the edit buffer and bookmarks belong to
// the cursor.
int64_t TDataSet::CurrentRow() const {
  if (scoped_row_ >= 0) return scoped_row_;
  if (cursor_ < 0) return -1;
  return View()[cursor_];
}

int64_t TDataSet::CursorRow() const {
  return cursor_ < 0 ? -1 : View()[cursor_];
}

const rt::Variant& TDataSet::CurrentValue(const TField& field) const {
  if (!Active()) return NullValue();
  if (field.FieldKind() != TFieldKind::Data) {
    return static_cast<size_t>(field.column_) < calc_values_.size() ? calc_values_[field.column_]
                                                                    : NullValue();
  }
  const int64_t row = CurrentRow();
  if (row < 0) return NullValue();
  // The edit buffer belongs to the cursor's record, so a scope on another row reads the stored
  // cells even during an edit. Cells lie row after row: with 4 columns, row 2 and column 1 are
  // cell 2 * 4 + 1 = 9.
  if (!edit_buffer_.empty() && row == CursorRow()) return edit_buffer_[field.column_];
  return cells_[row * columns_.size() + field.column_];
}

rt::Variant TDataSet::OldValueOf(const TField& field) const {
  if (!Active() || field.FieldKind() != TFieldKind::Data) return field.Value();
  const int64_t row = CurrentRow();
  if (row < 0) return rt::Variant::Null();
  const RowInfo& info = rows_[row];
  // A new record has no old values. While it is still being entered its stored status is not yet
  // Inserted, so the state is checked as well.
  if (info.status == TUpdateStatus::Inserted ||
      (state_ == TDataSetState::Insert && row == CursorRow()))
    return rt::Variant::Null();
  return OriginalCellAt(row, field.column_);
}

// A packet brings its values in one of two forms, and Cells is used when it holds something. The
// values are moved out, so the packet is of no further use for them.
void TDataSet::TakeCells(TDataPacket& packet) {
  if (packet.Cells.empty())
    cells_ = std::move(packet.Pooled);
  else
    cells_.Assign(std::move(packet.Cells));
}

size_t TDataSet::StorageBytes() const {
  // Counts reserved capacity, not just what is filled. The original values, the change list and
  // the edit buffer are left out of the sum.
  return cells_.BytesUsed() + rows_.capacity() * sizeof(RowInfo) +
         (order_.capacity() + view_.capacity()) * sizeof(uint32_t) +
         position_index_.capacity() * sizeof(int32_t);
}

const rt::Variant& TDataSet::CellAt(int64_t row, int column) const {
  return cells_[row * columns_.size() + column];
}

// Writes the cell directly, past the edit buffer and the change log: no status changes, no
// original is kept and nobody is notified.
void TDataSet::SetCellAt(int64_t row, int column, rt::Variant value) {
  cells_.Set(row * columns_.size() + column, std::move(value));
}

// Originals are saved just for the columns a post has stored, so a column not found in the list
// still has its original value in the cells. If column 2 went from 10 to 15, it gives 10 here and
// the other columns come from the cells.
const rt::Variant& TDataSet::OriginalCellAt(int64_t row, int column) const {
  const RowInfo& info = rows_[row];
  if (info.original >= 0)
    for (const OriginalCell& cell : originals_[info.original])
      if (cell.Column == column) return cell.Value;
  return CellAt(row, column);
}

const std::vector<TDataSet::OriginalCell>& TDataSet::OriginalCells(int64_t row) const {
  static const std::vector<OriginalCell> none;
  const RowInfo& info = rows_[row];
  return info.original >= 0 ? originals_[info.original] : none;
}

void TDataSet::DropOriginals(RowInfo& info) {
  if (info.original < 0) return;
  // The list is emptied but its place in originals_ stays, because other rows refer to theirs by
  // index. RowsChanged clears the outer list once nothing is pending.
  std::vector<OriginalCell>().swap(originals_[info.original]);
  info.original = -1;
}

// Makes another row the one that is read, without moving the cursor or firing scroll events, and
// calculates its fields. Scopes can be nested, as each puts back what it found.
TDataSet::RowScope::RowScope(TDataSet& dataSet, int64_t row)
    : data_set_(dataSet), saved_row_(dataSet.scoped_row_) {
  saved_calc_ = dataSet.calc_values_;
  dataSet.scoped_row_ = row;
  try {
    dataSet.CalculateFields();
  } catch (...) {
    // A constructor that raises gets no destructor call, so the old record and its values are put
    // back here.
    dataSet.scoped_row_ = saved_row_;
    dataSet.calc_values_ = std::move(saved_calc_);
    throw;
  }
}

TDataSet::RowScope::~RowScope() {
  data_set_.scoped_row_ = saved_row_;
  data_set_.calc_values_ = std::move(saved_calc_);
}

TDataSet::HandlerRowScope::HandlerRowScope(TDataSet& dataSet, int64_t row)
    : data_set_(dataSet),
      saved_row_(dataSet.CursorRow()),
      saved_scoped_row_(dataSet.scoped_row_),
      saved_eof_(dataSet.eof_),
      saved_bof_(dataSet.bof_),
      saved_calc_(dataSet.calc_values_) {
  // A row in the view gets the real cursor, which lets the handler edit it. A deleted or
  // filtered-out row is read through scoped_row_ instead, and Edit then refuses it. The old place
  // is remembered as a row number because a handler may post or delete and so shift positions.
  const int position = dataSet.rows_[row].live ? dataSet.PositionOf(row) : -1;
  if (position >= 0) {
    dataSet.cursor_ = position;
    dataSet.eof_ = dataSet.bof_ = false;
  } else {
    dataSet.scoped_row_ = row;
  }
  try {
    dataSet.CalculateFields();
  } catch (...) {
    dataSet.scoped_row_ = saved_scoped_row_;
    const int back = saved_row_ >= 0 ? dataSet.PositionOf(saved_row_) : -1;
    if (back >= 0) dataSet.cursor_ = back;
    dataSet.eof_ = saved_eof_;
    dataSet.bof_ = saved_bof_;
    dataSet.calc_values_ = std::move(saved_calc_);
    throw;
  }
}

void TDataSet::HandlerRowScope::PostEdit() {
  if (!IsEditingState(data_set_.state_)) return;
  try {
    data_set_.Post();
  } catch (...) {
    // A refused post would leave the data set in edit state when the scope ends; the edit is
    // dropped first and the exception goes on.
    data_set_.Cancel();
    throw;
  }
}

TDataSet::HandlerRowScope::~HandlerRowScope() {
  TDataSet& ds = data_set_;
  ds.scoped_row_ = saved_scoped_row_;
  const int count = static_cast<int>(ds.View().size());
  const int back = saved_row_ >= 0 ? ds.PositionOf(saved_row_) : -1;
  // If the old record has left the view meanwhile, the cursor is held within it: position 5 with 3
  // records left becomes 2, and with none left -1.
  ds.cursor_ = back >= 0 ? back : std::min(ds.cursor_, count - 1);
  ds.eof_ = count == 0 || saved_eof_;
  ds.bof_ = count == 0 || saved_bof_;
  ds.calc_values_ = std::move(saved_calc_);
}

const rt::Variant& TDataSet::StoredValueAt(int64_t row, const TField& field) const {
  if (!edit_buffer_.empty() && row == CursorRow()) return edit_buffer_[field.column_];
  return cells_[row * columns_.size() + field.column_];
}

// Keeps the calculated values of one row, for a grid that asks for its cells one at a time. Three
// calculated columns of a row take one calculation as long as no notification comes between them,
// since Notify raises data_version_. The values are copied because the scope puts the former ones
// back when it ends.
const rt::Variant& TDataSet::CalculatedValueAt(int64_t row, const TField& field) {
  if (row != grid_calc_row_ || grid_calc_version_ != data_version_) {
    RowScope scope(*this, row);
    grid_calc_values_ = calc_values_;
    grid_calc_row_ = row;
    grid_calc_version_ = data_version_;
  }
  return grid_calc_values_[field.column_];
}

rt::Variant TDataSet::FieldValueAt(int recNo, const TField& field) {
  if (!Active() || recNo < 1 || recNo > RecordCount()) return rt::Variant::Null();
  const int64_t row = View()[recNo - 1];
  if (field.FieldKind() == TFieldKind::Data) return StoredValueAt(row, field);
  // calc_values_ already belongs to the cursor's record unless a scope is set, so no calculation
  // is needed.
  if (recNo - 1 == cursor_ && scoped_row_ < 0) return field.Value();
  return CalculatedValueAt(row, field);
}

std::string TDataSet::DisplayTextAt(int recNo, const TField& field) {
  if (!Active() || recNo < 1 || recNo > RecordCount()) return "";
  if (recNo - 1 == cursor_ && scoped_row_ < 0) return field.DisplayText();
  const int64_t row = View()[recNo - 1];
  // Without a handler the text depends on this one value, so it is formatted without a scope. An
  // OnGetText handler may read other fields of the record, so the whole row has to be made current
  // for it.
  if (!field.OnGetText) {
    if (field.FieldKind() == TFieldKind::Data) return field.FormatValue(StoredValueAt(row, field));
    return field.FormatValue(CalculatedValueAt(row, field));
  }
  RowScope scope(*this, row);
  return field.DisplayText();
}

// --- Calculated and lookup fields -------------------------------------------

void TDataSet::RecalculateFields(TField& shown) {
  CalculateFields();
  Notify(Event::RecordChanged, &shown);
}

void TDataSet::CalculateFields() {
  // A handler or lookup that leads back here during a calculation returns at once, which prevents
  // endless recursion.
  if (calc_values_.empty() || calculating_) return;
  std::fill(calc_values_.begin(), calc_values_.end(), rt::Variant::Null());
  if (CurrentRow() < 0) return;
  calculating_ = true;
  const TDataSetState saved = state_;
  // The state is set directly, not through SetState, so that listeners hear nothing of it. It lets
  // AssignValue accept calculated fields outside an edit and keeps those assignments silent.
  state_ = TDataSetState::CalcFields;
  try {
    // Lookups come first, in field order, so that OnCalcFields can read their results. A lookup
    // keyed on a field that OnCalcFields fills finds that key still null and stays null.
    for (auto& f : fields_)
      if (f->FieldKind() == TFieldKind::Lookup) ComputeLookup(*f);
    Run(OnCalcFields);
  } catch (...) {
    state_ = saved;
    calculating_ = false;
    throw;
  }
  state_ = saved;
  calculating_ = false;
}

// The result stays null when the lookup data set is missing or closed, when a key is null, or when
// no row matches. The search walks the source's view, so rows its filter hides are not found, and
// the first match wins.
void TDataSet::ComputeLookup(TField& field) {
  TDataSet* source = field.LookupDataSet();
  if (!source || !source->Active()) return;
  // The source may build new field objects at each open, so the pointers kept here are renewed
  // when its open count has changed.
  if (field.lookup_generation_ != source->open_generation_) {
    field.lookup_key_list_ = source->GetFieldList(field.LookupKeyFields());
    field.lookup_result_ = &source->FieldByName(field.LookupResultField());
    field.lookup_generation_ = source->open_generation_;
  }
  std::vector<rt::Variant> keys;
  keys.reserve(field.key_field_list_.size());
  for (TField* key : field.key_field_list_) {
    if (key->IsNull()) return;
    keys.push_back(key->Value());
  }
  const int position = source->FindRow(field.lookup_key_list_, keys, {});
  if (position < 0) return;
  const int64_t row = source->View()[position];
  rt::Variant result;
  if (field.lookup_result_->FieldKind() == TFieldKind::Data) {
    // Reads the stored cell, so a value still in the source's edit buffer is not seen before it is
    // posted.
    result = source->CellAt(row, field.lookup_result_->column_);
  } else {
    RowScope scope(*source, row);
    result = field.lookup_result_->Value();
  }
  calc_values_[field.column_] = field.Convert(result);
}

// --- Assigning values -------------------------------------------------------

void TDataSet::AssignValue(TField& field, rt::Variant value) {
  if (!Active()) RaiseError("Cannot perform this operation on a closed dataset");
  // A calculated field takes its value without setting modified_, so assigning it alone does not
  // make a record worth posting. The value lasts until the fields are calculated again.
  if (field.FieldKind() != TFieldKind::Data) {
    if (state_ != TDataSetState::CalcFields && !IsEditingState(state_))
      RaiseError("Dataset not in edit or insert mode");
    calc_values_[field.column_] = std::move(value);
    if (state_ == TDataSetState::CalcFields) return;
    if (field.OnChange) field.OnChange(field);
    Notify(Event::RecordChanged, &field);
    return;
  }
  if (!IsEditingState(state_)) RaiseError("Dataset not in edit or insert mode");
  if (field.ReadOnly())
    throw rt::Exception("Field '" + field.DisplayLabel() + "' cannot be modified");
  const size_t column = field.column_;
  // The new value is put in place before OnValidate, which can therefore read it from the field;
  // if the handler raises, the old one returns. The size is tested because the handler may have
  // posted or cancelled and so emptied the buffer.
  rt::Variant old = std::move(edit_buffer_[column]);
  edit_buffer_[column] = std::move(value);
  if (field.OnValidate) {
    try {
      field.OnValidate(field);
    } catch (...) {
      if (column < edit_buffer_.size()) edit_buffer_[column] = std::move(old);
      throw;
    }
  }
  modified_ = true;
  // Notes a column at its first assignment: assigning columns 3, 1 and 3 leaves 3, 1 in touched_.
  // Post stores just these for an edited record, while a new record is stored whole.
  if (column < touched_flags_.size() && !touched_flags_[column]) {
    touched_flags_[column] = 1;
    touched_.push_back(static_cast<int>(column));
  }
  // Calculated first, so that OnChange sees values that fit the new one.
  if (auto_calc_fields_) CalculateFields();
  if (field.OnChange) field.OnChange(field);
  Notify(Event::RecordChanged, &field);
}

// --- Open and close ---------------------------------------------------------

TDataPacket TDataSet::ReadRows() {
  // Gives no rows, just the columns of the declared data fields, so a plain data set opens empty.
  // TClientDataSet overrides this to bring its own.
  TDataPacket packet;
  packet.Columns = DataFieldColumns();
  return packet;
}

void TDataSet::Open() {
  if (Active()) return;
  Run(BeforeOpen);
  // Rows are fetched before anything is changed here, so when reading raises, the data set is
  // still closed and there is nothing to undo.
  TDataPacket packet = ReadRows();
  columns_ = std::move(packet.Columns);
  TakeCells(packet);
  try {
    BindFields();
    InitRows();
    ++open_generation_;
    // The filter reads field values while the view is built, and a closed data set reads as null,
    // so the state is Browse for this step. It is set back to Inactive further down so that
    // SetState sees a real change and tells the listeners.
    state_ = TDataSetState::Browse;
    RebuildView();
  } catch (...) {
    state_ = TDataSetState::Inactive;
    ClearStorage();
    DropDynamicFields();
    throw;
  }
  // The first record is current, with its calculated fields, before anyone
  // hears of the new state.
  cursor_ = View().empty() ? -1 : 0;
  bof_ = true;
  eof_ = View().empty();
  CalculateFields();
  state_ = TDataSetState::Inactive;
  SetState(TDataSetState::Browse);
  Notify(Event::ActiveChanged);
  Run(AfterOpen);
  if (!IsEmpty()) Run(AfterScroll);
}

void TDataSet::InitRows() {
  const size_t width = columns_.size();
  // 12 cells in 4 columns make 3 rows; without columns there are none. Row numbers start again at
  // 0 and the log is emptied, so a row number kept from before must not be used afterwards.
  const size_t count = width == 0 ? 0 : cells_.size() / width;
  rows_.assign(count, RowInfo{});
  order_.resize(count);
  for (size_t i = 0; i < count; ++i) order_[i] = static_cast<uint32_t>(i);
  order_has_dead_ = false;
  inserted_before_.clear();
  revived_.clear();
  originals_.clear();
  change_list_.clear();
  pending_count_ = 0;
}

void TDataSet::ClearStorage() {
  cells_.Clear();
  rows_ = {};
  order_ = {};
  order_has_dead_ = false;
  inserted_before_.clear();
  revived_ = {};
  position_index_ = {};
  view_ = {};
  view_active_ = false;
  originals_ = {};
  change_list_ = {};
  pending_count_ = 0;
  edit_buffer_.clear();
  calc_values_.clear();
  cursor_ = -1;
  eof_ = bof_ = true;
}

void TDataSet::ReplaceRows(TDataPacket packet, int recNo) {
  bool same = packet.Columns.size() == columns_.size();
  // Fields are not bound again here, so the new columns must agree in number, order and name with
  // those the fields already point at. This is checked before the present rows are touched.
  for (size_t c = 0; same && c < columns_.size(); ++c)
    same = rt::SameText(packet.Columns[c].Name, columns_[c].Name);
  if (!same) RaiseError("The columns read differ from the data set's");
  TakeCells(packet);
  edit_buffer_.clear();
  modified_ = false;
  InitRows();
  RebuildView();
  if (state_ != TDataSetState::Browse) SetState(TDataSetState::Browse);
  const int count = static_cast<int>(View().size());
  // Asking for record 12 when 5 were read gives the fifth, asking for 0 the first.
  cursor_ = count == 0 ? -1 : std::clamp(recNo, 1, count) - 1;
  bof_ = cursor_ <= 0;
  eof_ = count == 0;
  CalculateFields();
  Notify(Event::DataSetChanged);
}

void TDataSet::Close() {
  if (!Active()) return;
  Run(BeforeClose);
  // A pending edit is dropped, not posted. The state changes before the storage goes, so a
  // listener that reads a field by then gets null.
  edit_buffer_.clear();
  modified_ = false;
  SetState(TDataSetState::Inactive);
  ClearStorage();
  columns_.clear();
  // The filter is compiled again against the columns of the next open.
  filter_.reset();
  Notify(Event::ActiveChanged);
  // Comes after the notification, so that listeners have heard of the close before the fields they
  // may point at are destroyed.
  DropDynamicFields();
  Run(AfterClose);
}

// --- Cursor -----------------------------------------------------------------

void TDataSet::CheckActive() const {
  if (!Active()) RaiseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (!IsEditingState(state_)) return;
  // Controls hand over typed input first, which may set modified_; testing it earlier could
  // discard that input. An edit without changes is cancelled, so an untouched new record
  // disappears. If Post raises, the caller's move or search does not take place.
  Notify(Event::UpdateData);
  if (modified_)
    Post();
  else
    Cancel();
}

int TDataSet::RecordCount() const {
  return Active() ? static_cast<int>(View().size()) : 0;
}

int TDataSet::RecNo() const {
  return cursor_ < 0 ? 0 : cursor_ + 1;
}

// The bare move: it checks no range and leaves bof_ and eof_ to the callers.
void TDataSet::MoveTo(int position) {
  cursor_ = position;
  CalculateFields();
  Notify(Event::DataSetChanged);
}

void TDataSet::First() {
  CheckBrowseMode();
  Run(BeforeScroll);
  MoveTo(View().empty() ? -1 : 0);
  bof_ = true;
  eof_ = View().empty();
  Run(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Run(BeforeScroll);
  MoveTo(static_cast<int>(View().size()) - 1);
  eof_ = true;
  bof_ = View().empty();
  Run(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  Run(BeforeScroll);
  const int count = static_cast<int>(View().size());
  int moved = 0;
  if (count == 0) {
    eof_ = bof_ = true;
  } else if (distance > 0) {
    bof_ = false;
    // From position 3 of 5 records, MoveBy(4) is held at position 4: moved is 1, less than the 4
    // asked for, so eof_ is set. Landing exactly on the last record does not set it, which lets a
    // loop that runs until the end still visit that record.
    const int target = std::min(cursor_ + distance, count - 1);
    moved = target - cursor_;
    eof_ = moved < distance;
    if (moved != 0) MoveTo(target);
  } else if (distance < 0) {
    eof_ = false;
    // From position 1, MoveBy(-3) stops at 0: moved is -1, greater than -3, so bof_ is set.
    const int target = std::max(cursor_ + distance, 0);
    moved = target - cursor_;
    bof_ = moved > distance;
    if (moved != 0) MoveTo(target);
  }
  Run(AfterScroll);
  return moved;
}

void TDataSet::Next() {
  MoveBy(1);
}
void TDataSet::Prior() {
  MoveBy(-1);
}

void TDataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  const int count = static_cast<int>(View().size());
  // Asking for the record already current fires no scroll events.
  if (count == 0 || recNo == cursor_ + 1) return;
  recNo = std::clamp(recNo, 1, count);
  Run(BeforeScroll);
  MoveTo(recNo - 1);
  eof_ = bof_ = false;
  Run(AfterScroll);
}

TBookmark TDataSet::GetBookmark() const {
  // The bookmark is the row number, not the position, so inserts, deletes of other rows and filter
  // changes do not shift it.
  return TBookmark{CursorRow()};
}

// The index is taken as a guess and checked against the view, so code that moves rows need not
// keep it up to date. A row that is not in the view gives -1, at the price of one full rebuild for
// the call.
int TDataSet::PositionOf(int64_t row) const {
  const auto& view = View();
  const auto seen = [&] {
    if (row < 0 || static_cast<size_t>(row) >= position_index_.size()) return -1;
    const int32_t p = position_index_[row];
    return p >= 0 && static_cast<size_t>(p) < view.size() && view[p] == row ? p : -1;
  };
  if (const int p = seen(); p >= 0) return p;
  // The index is stale: build it again in one pass.
  position_index_.assign(rows_.size(), -1);
  for (size_t p = 0; p < view.size(); ++p) position_index_[view[p]] = static_cast<int32_t>(p);
  return seen();
}

const std::vector<uint32_t>& TDataSet::LiveRows() const {
  SyncOrder();
  return order_;
}

// Carries out what was put off: drops dead rows, places rows inserted under a filter and puts back
// rows whose delete was reverted. Returns where the row at trackIndex now stands, so an unfiltered
// caller can keep its cursor on the same record.
int TDataSet::SyncOrder(int trackIndex) const {
  if (!order_has_dead_ && inserted_before_.empty() && revived_.empty()) return trackIndex;
  std::sort(revived_.begin(), revived_.end());
  size_t revived = 0;
  const int64_t tracked =
      trackIndex >= 0 && static_cast<size_t>(trackIndex) < order_.size() ? order_[trackIndex] : -1;
  int trackedAt = -1;
  std::vector<uint32_t> out;
  out.reserve(order_.size() + revived_.size());
  // A deleted row shown again goes before the first row after it in the
  // order the rows were read in.
  const auto push = [&](uint32_t row) {
    while (revived < revived_.size() && revived_[revived] < row) out.push_back(revived_[revived++]);
    out.push_back(row);
  };
  // Emits `first` after the rows inserted before it (and theirs), without
  // recursion however long the chain.
  std::vector<std::pair<uint32_t, bool>> stack;
  const auto emit = [&](uint32_t first) {
    // The flag tells whether the rows inserted before this one have been pushed yet. If 8 and then
    // 9 were inserted before 5, they are pushed in reverse on top of 5 and come off as 8, 9, 5.
    // The list is erased once taken, so it is placed a single time.
    stack.push_back({first, false});
    while (!stack.empty()) {
      if (!stack.back().second) {
        stack.back().second = true;
        auto it = inserted_before_.find(stack.back().first);
        if (it == inserted_before_.end()) continue;
        const std::vector<uint32_t> list = std::move(it->second);
        inserted_before_.erase(it);
        for (auto r = list.rbegin(); r != list.rend(); ++r) stack.push_back({*r, false});
        continue;
      }
      const uint32_t row = stack.back().first;
      stack.pop_back();
      if (row == kEndOfOrder) continue;
      const bool live = rows_[row].live;
      // A tracked row that is dead gives the position where the next row will land.
      if (row == tracked && !live) trackedAt = static_cast<int>(out.size());
      if (live) push(row);
      if (row == tracked && live) trackedAt = static_cast<int>(out.size()) - 1;
    }
  };
  for (uint32_t row : order_) emit(row);
  // Rows appended under a filter are filed under kEndOfOrder and go last. The loop after this
  // takes up lists whose row is not in the order, so that no inserted row is lost.
  emit(kEndOfOrder);
  while (!inserted_before_.empty()) emit(inserted_before_.begin()->first);
  while (revived < revived_.size()) out.push_back(revived_[revived++]);
  order_ = std::move(out);
  order_has_dead_ = false;
  revived_.clear();
  if (trackIndex < 0 || order_.empty()) return order_.empty() ? -1 : trackIndex;
  // If the last of three rows was tracked and is dead, its place would be 2, which is held to 1,
  // the last row left.
  return std::min(trackedAt < 0 ? trackIndex : trackedAt, static_cast<int>(order_.size()) - 1);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  return Active() && bookmark.IsSet() && PositionOf(bookmark.Row) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  // Looked up after CheckBrowseMode, as a post may take records out of the view. A record that is
  // deleted or hidden by the filter counts as not found.
  const int position = bookmark.IsSet() ? PositionOf(bookmark.Row) : -1;
  if (position < 0) RaiseError("Record not found");
  Run(BeforeScroll);
  MoveTo(position);
  eof_ = bof_ = false;
  Run(AfterScroll);
}

// --- Locate -----------------------------------------------------------------

namespace {

// One key of a search, converted once before the rows are walked.
struct SearchKey {
  const TField* field = nullptr;
  bool null = false;
  // Tells which of string and number the comparison uses; null takes precedence over both.
  bool text = false;
  std::string string;
  double number = 0;
};

std::vector<SearchKey> PrepareKeys(const std::vector<TField*>& fields,
                                   const std::vector<rt::Variant>& values) {
  std::vector<SearchKey> keys;
  keys.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    SearchKey key;
    key.field = fields[i];
    const TFieldType type = fields[i]->DataType();
    key.text = IsTextType(type) || type == TFieldType::Blob || type == TFieldType::Unknown;
    const rt::Variant& value = values[i];
    if (key.text) {
      key.string = value.AsString();
      // Trailing blanks of a fixed-length field's key do not count, and a text key that is empty
      // after this looks for null. For the other types a blank string means null as well, as it
      // has no number to compare.
      if (fields[i]->FixedChar()) key.string = rt::TrimRight(key.string);
      key.null = key.string.empty();
    } else if (value.IsNullOrEmpty() ||
               (value.kind() == rt::Variant::Kind::String && rt::Trim(value.StringRef()).empty())) {
      key.null = true;
    } else {
      key.number = filter::NumberForField(*fields[i], value);
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

bool KeyMatches(const SearchKey& key, const rt::Variant& cell, TLocateOptions options) {
  // Null and empty are the same here: a null key finds just such cells, and another key does not
  // find them, not even as a partial match.
  if (cell.IsNullOrEmpty()) return key.null;
  if (key.null) return false;
  if (!key.text) return cell.AsFloat() == key.number;
  if (cell.kind() != rt::Variant::Kind::String) {
    const std::string s = cell.AsString();
    // Goes through once more with the cell as text; that call gets a string, so it does not come
    // back here.
    return KeyMatches(key, rt::Variant(s), options);
  }
  const std::string& s = cell.StringRef();
  if (options.PartialKey) {
    if (options.CaseInsensitive) return rt::StartsText(key.string, s);
    return s.compare(0, key.string.size(), key.string) == 0;
  }
  return options.CaseInsensitive ? rt::SameText(s, key.string) : s == key.string;
}

}  // namespace

// Walks the view from its start and returns a position, not a row number, or -1. With an empty
// field list there is nothing to compare and the first record matches.
int TDataSet::FindRow(const std::vector<TField*>& fields, const std::vector<rt::Variant>& values,
                      TLocateOptions options) {
  if (fields.size() != values.size()) RaiseError("Wrong number of values for the fields searched");
  const std::vector<SearchKey> keys = PrepareKeys(fields, values);
  // Calculated and lookup fields have no cells to compare, so a search on one of them makes each
  // row current in turn and calculates it. That costs far more than the plain search.
  const bool needsRecord = std::any_of(fields.begin(), fields.end(), [](const TField* f) {
    return f->FieldKind() != TFieldKind::Data;
  });
  const auto& view = View();
  const size_t width = columns_.size();
  for (size_t position = 0; position < view.size(); ++position) {
    const int64_t row = view[position];
    bool match = true;
    if (needsRecord) {
      RowScope scope(*this, row);
      for (const SearchKey& key : keys)
        if (!KeyMatches(key, key.field->Value(), options)) {
          match = false;
          break;
        }
    } else {
      const bool editing = !edit_buffer_.empty() && row == CursorRow();
      for (const SearchKey& key : keys) {
        const rt::Variant& cell =
            editing ? edit_buffer_[key.field->column_] : cells_[row * width + key.field->column_];
        if (!KeyMatches(key, cell, options)) {
          match = false;
          break;
        }
      }
    }
    if (match) return static_cast<int>(position);
  }
  return -1;
}

namespace {

std::vector<rt::Variant> SearchValues(size_t fieldCount, const rt::Variant& values) {
  // An array supplies one value per field, and a single value is wrapped as a list of one. An
  // empty array given for one field is kept as that field's value, so the counts still agree.
  if (values.IsArray() && (fieldCount != 1 || !values.AsArray().empty())) return values.AsArray();
  return {values};
}

}  // namespace

bool TDataSet::Locate(const std::string& keyFields, const rt::Variant& values,
                      TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  // Runs before the search, so it fires even when nothing is found; the cursor and the end flags
  // then stay as they are and AfterScroll does not run.
  Run(BeforeScroll);
  const int position = FindRow(fields, SearchValues(fields.size(), values), options);
  if (position < 0) return false;
  MoveTo(position);
  eof_ = bof_ = false;
  Run(AfterScroll);
  return true;
}

rt::Variant TDataSet::Lookup(const std::string& keyFields, const rt::Variant& values,
                             const std::string& resultField) {
  CheckActive();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  TField& result = FieldByName(resultField);
  // Neither posts a pending edit nor moves the cursor, and no scroll event fires. Not found and a
  // null result look the same to the caller. FieldValueAt counts records from 1, hence the added
  // 1.
  const int position = FindRow(fields, SearchValues(fields.size(), values), {});
  if (position < 0) return rt::Variant::Null();
  return FieldValueAt(position + 1, result);
}

// --- Editing ----------------------------------------------------------------

void TDataSet::CheckCanModify() const {
  if (read_only_) RaiseError("Cannot modify a read-only dataset");
}

void TDataSet::Edit() {
  if (IsEditingState(state_)) return;
  CheckActive();
  // A handler reading a record in place of the cursor's cannot edit it.
  if (scoped_row_ >= 0 && scoped_row_ != CursorRow())
    RaiseError(rows_[scoped_row_].live ? "Cannot edit a record that is not the current one"
                                       : "Cannot edit a deleted record");
  if (View().empty()) {
    Insert();
    return;
  }
  CheckCanModify();
  Run(BeforeEdit);
  // Taken after BeforeEdit, whose handler may have moved the cursor. The whole record is copied
  // and the cells stay as they are, so Cancel has just to drop the buffer.
  const int64_t row = CursorRow();
  const size_t width = columns_.size();
  edit_buffer_.clear();
  edit_buffer_.reserve(width);
  for (size_t c = 0; c < width; ++c) edit_buffer_.push_back(cells_[row * width + c]);
  touched_.clear();
  touched_flags_.assign(width, 0);
  modified_ = false;
  SetState(TDataSetState::Edit);
  Notify(Event::RecordChanged);
  Run(AfterEdit);
}

int64_t TDataSet::NewRow() {
  // New rows go to the end of the storage whatever their place in the view, so the existing row
  // numbers stay. rows_ and cells_ must grow together, since a row's cells are found by its
  // number.
  const int64_t row = static_cast<int64_t>(rows_.size());
  cells_.AppendNulls(columns_.size());
  rows_.push_back(RowInfo{});
  return row;
}

void TDataSet::BeginInsert(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  Run(BeforeInsert);
  Run(BeforeScroll);
  const int64_t row = NewRow();
  // Insert places the record before the current one; Append, or an insert with no current record,
  // places it at the end.
  const int position = append || cursor_ < 0 ? static_cast<int>(View().size()) : cursor_;
  // Place the row in the order of all rows next to the row it goes before
  // (at the next read of that order when filtered).
  if (view_active_) {
    const uint32_t before =
        position < static_cast<int>(view_.size()) ? view_[position] : kEndOfOrder;
    inserted_before_[before].push_back(static_cast<uint32_t>(row));
    view_.insert(view_.begin() + position, static_cast<uint32_t>(row));
  } else {
    order_.insert(order_.begin() + position, static_cast<uint32_t>(row));
  }
  cursor_ = position;
  eof_ = bof_ = false;
  edit_buffer_.assign(columns_.size(), rt::Variant::Null());
  // Set before OnNewRecord so that its handler may assign defaults. If the handler raises, the new
  // row is taken out again.
  SetState(TDataSetState::Insert);
  std::fill(calc_values_.begin(), calc_values_.end(), rt::Variant::Null());
  try {
    Run(OnNewRecord);
  } catch (...) {
    DiscardInsertedRow();
    SetState(TDataSetState::Browse);
    CalculateFields();
    Notify(Event::DataSetChanged);
    throw;
  }
  // Defaults set by OnNewRecord do not count as changes, so a new record the user leaves without
  // entering anything is cancelled, not posted.
  modified_ = false;
  CalculateFields();
  Notify(Event::DataSetChanged);
  Run(AfterInsert);
  Run(AfterScroll);
}

void TDataSet::Insert() {
  BeginInsert(false);
}
void TDataSet::Append() {
  BeginInsert(true);
}

void TDataSet::DiscardInsertedRow() {
  const int64_t row = CursorRow();
  edit_buffer_.clear();
  modified_ = false;
  if (row < 0) return;
  RemoveFromView(row);
  FreeRow(row);
}

// Empties the row and takes it out of the log, but its number is not given out again. The caller
// takes it out of the view. Its entry in change_list_ stays until RowsChanged and is passed over
// because in_log is off.
void TDataSet::FreeRow(int64_t row) {
  RowInfo& info = rows_[row];
  info.live = false;
  info.status = TUpdateStatus::Unmodified;
  const size_t width = columns_.size();
  for (size_t c = 0; c < width; ++c) cells_.Set(row * width + c, rt::Variant());
  DropOriginals(info);
  if (info.in_log) {
    info.in_log = false;
    --pending_count_;
  }
}

void TDataSet::RemoveFromView(int64_t row) {
  // The caller takes the row out of the live ones. Most often it is the
  // cursor's: no search needed then. While filtered, the order of all rows
  // drops it at its next read.
  std::vector<uint32_t>& list = view_active_ ? view_ : order_;
  const bool atCursor = cursor_ >= 0 && static_cast<size_t>(cursor_) < list.size() &&
                        list[cursor_] == static_cast<uint32_t>(row);
  const int position = atCursor ? cursor_ : PositionOf(row);
  if (position >= 0) list.erase(list.begin() + position);
  if (view_active_) order_has_dead_ = true;
  // The cursor keeps its position and so stands on the following record; when the last one went,
  // it steps back to the new last.
  const int count = static_cast<int>(View().size());
  if (cursor_ >= count) cursor_ = count - 1;
  if (count == 0) eof_ = bof_ = true;
}

void TDataSet::MarkChanged(int64_t row, TUpdateStatus status) {
  RowInfo& info = rows_[row];
  info.status = status;
  // A row is listed once, at the place of its first change. One that is modified and later deleted
  // keeps that place, counts as one pending change and has the status Deleted.
  if (!info.in_log) {
    info.in_log = true;
    ++pending_count_;
    change_list_.push_back(row);
  }
}

void TDataSet::Post() {
  CheckActive();
  if (!IsEditingState(state_)) return;
  // Comes before BeforePost, so that its handler sees what was typed in the controls.
  Notify(Event::UpdateData);
  Run(BeforePost);
  try {
    StorePostedRecord();
  } catch (...) {
    // The handler is told and the exception still goes on. A missing required value leaves the
    // edit open; an exception from RecordPosted arrives here too, when the record is already
    // stored.
    if (OnPostError) OnPostError(*this);
    throw;
  }
  Notify(Event::DataSetChanged);
  Run(AfterPost);
}

void TDataSet::StorePostedRecord() {
  // Checked before a value is moved out of the buffer, so that a refused record can be corrected
  // and posted again.
  for (const auto& f : fields_)
    if (f->FieldKind() == TFieldKind::Data && f->Required() &&
        edit_buffer_[f->column_].IsNullOrEmpty())
      throw rt::Exception("Field '" + f->DisplayLabel() + "' must have a value");
  const int64_t row = CursorRow();
  const size_t width = columns_.size();
  const size_t first = row * width;
  if (state_ == TDataSetState::Insert) {
    for (size_t c = 0; c < width; ++c) cells_.Set(first + c, std::move(edit_buffer_[c]));
    MarkChanged(row, TUpdateStatus::Inserted);
  } else if (modified_) {
    RowInfo& info = rows_[row];
    // The list of originals is opened at the first change since the row was read or merged. A row
    // whose insert is still pending keeps the status Inserted and gets no originals, as it has no
    // old values.
    if (info.status == TUpdateStatus::Unmodified) {
      info.original = static_cast<int64_t>(originals_.size());
      originals_.emplace_back();
      MarkChanged(row, TUpdateStatus::Modified);
    }
    // Keep the value read of each column assigned for the first time, then
    // store the assigned columns.
    for (int column : touched_) {
      if (info.original >= 0) {
        std::vector<OriginalCell>& saved = originals_[info.original];
        // Two posts that take a column from 10 to 15 and then to 20 keep 10, the value to return
        // to, not 15.
        if (std::none_of(saved.begin(), saved.end(),
                         [column](const OriginalCell& c) { return c.Column == column; }))
          saved.push_back({column, cells_[first + column]});
      }
      cells_.Set(first + column, std::move(edit_buffer_[column]));
    }
  }
  edit_buffer_.clear();
  modified_ = false;
  SetState(TDataSetState::Browse);
  // A record that no longer passes the filter leaves the view but stays live in order_. The buffer
  // is emptied before this, so the handler of the filter reads the stored values.
  if (view_active_ && !Accepts(row)) {
    view_.erase(view_.begin() + cursor_);
    if (cursor_ >= static_cast<int>(view_.size())) cursor_ = static_cast<int>(view_.size()) - 1;
    if (view_.empty()) eof_ = bof_ = true;
  }
  CalculateFields();
  RecordPosted();
}

void TDataSet::Cancel() {
  if (!IsEditingState(state_)) return;
  Run(BeforeCancel);
  // Dropping an inserted record moves the cursor to another one.
  const bool scrolls = state_ == TDataSetState::Insert;
  if (scrolls) Run(BeforeScroll);
  if (scrolls) {
    DiscardInsertedRow();
  } else {
    edit_buffer_.clear();
    modified_ = false;
  }
  SetState(TDataSetState::Browse);
  CalculateFields();
  Notify(Event::DataSetChanged);
  Run(AfterCancel);
  if (scrolls) Run(AfterScroll);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == TDataSetState::Insert) {
    // The record was not stored yet, so this is a cancel, with the cancel events and without those
    // of a delete.
    Cancel();
    return;
  }
  if (View().empty()) RaiseError("Cannot perform this operation on an empty dataset");
  CheckCanModify();
  Run(BeforeDelete);
  Run(BeforeScroll);
  const int64_t row = CursorRow();
  edit_buffer_.clear();
  modified_ = false;
  if (state_ == TDataSetState::Edit) SetState(TDataSetState::Browse);
  RemoveFromView(row);
  // A record whose insert was not applied leaves no trace in the log. Another one keeps its cells
  // and originals and is just no longer live, because the delta needs its old values and RevertRow
  // may bring it back.
  if (rows_[row].status == TUpdateStatus::Inserted) {
    FreeRow(row);
  } else {
    rows_[row].live = false;
    MarkChanged(row, TUpdateStatus::Deleted);
  }
  CalculateFields();
  RecordDeleted();
  Notify(Event::DataSetChanged);
  Run(AfterDelete);
  Run(AfterScroll);
}

TUpdateStatus TDataSet::UpdateStatus() const {
  const int64_t row = CurrentRow();
  if (row < 0) return TUpdateStatus::Unmodified;
  if (state_ == TDataSetState::Insert && row == CursorRow()) return TUpdateStatus::Inserted;
  return rows_[row].status;
}

// --- Change log -------------------------------------------------------------

std::vector<TDataSet::ChangedRow> TDataSet::PendingChanges() const {
  std::vector<ChangedRow> changes;
  changes.reserve(pending_count_);
  for (int64_t row : change_list_)
    if (rows_[row].in_log) changes.push_back({row, rows_[row].status});
  return changes;
}

int TDataSet::PendingChangeCount() const {
  return pending_count_;
}

// Accepts the present values as the original ones. A deleted row is already out of the view, so it
// has merely to be freed. RowsChanged must follow once the batch is done.
void TDataSet::MergeRow(int64_t row) {
  RowInfo& info = rows_[row];
  if (!info.in_log) return;
  if (info.status == TUpdateStatus::Deleted) {
    FreeRow(row);
    return;
  }
  DropOriginals(info);
  info.status = TUpdateStatus::Unmodified;
  info.in_log = false;
  --pending_count_;
}

void TDataSet::RevertRow(int64_t row) {
  RowInfo& info = rows_[row];
  if (!info.in_log) return;
  if (info.status == TUpdateStatus::Inserted) {
    RemoveFromView(row);
    FreeRow(row);
    return;
  }
  // Done for deleted rows too: one that was modified before its delete returns with the values it
  // was read with.
  if (info.original >= 0)
    for (OriginalCell& cell : originals_[info.original])
      SetCellAt(row, cell.Column, std::move(cell.Value));
  DropOriginals(info);
  if (info.status == TUpdateStatus::Deleted) {
    // Back in the order the rows were read in; the cursor stays on its
    // record.
    info.live = true;
    revived_.push_back(static_cast<uint32_t>(row));
    // With a filter on, the view is built again in RowsChanged. Without one the order is itself
    // the view, so the row is put in now and the cursor follows its record.
    if (view_active_)
      view_dirty_ = true;
    else
      cursor_ = SyncOrder(cursor_);
  }
  info.status = TUpdateStatus::Unmodified;
  info.in_log = false;
  --pending_count_;
}

void TDataSet::RevertAllRows() {
  for (int64_t row : change_list_) {
    RowInfo& info = rows_[row];
    if (!info.in_log) continue;
    if (info.original >= 0)
      for (OriginalCell& cell : originals_[info.original])
        SetCellAt(row, cell.Column, std::move(cell.Value));
    DropOriginals(info);
    if (info.status == TUpdateStatus::Inserted) {
      FreeRow(row);
      // FreeRow has already lowered the pending count, hence the continue. The freed rows are
      // taken out of the order together at the end, in one pass instead of a search and an erase
      // for each.
      order_has_dead_ = true;
      continue;
    }
    if (info.status == TUpdateStatus::Deleted) {
      info.live = true;
      revived_.push_back(static_cast<uint32_t>(row));
    }
    info.status = TUpdateStatus::Unmodified;
    info.in_log = false;
    --pending_count_;
  }
  if (view_active_) {
    view_dirty_ = true;
    SyncOrder();
  } else {
    cursor_ = SyncOrder(cursor_);
  }
}

void TDataSet::RowsChanged() {
  // Without this, a row that left the log and is changed again would be listed twice. The
  // originals can be cleared just when nothing is pending, since the logged rows refer to them by
  // index.
  std::erase_if(change_list_, [this](int64_t row) { return !rows_[row].in_log; });
  if (pending_count_ == 0) originals_.clear();
  if (view_dirty_) {
    // The row number is kept across the rebuild because positions shift. If the record is no
    // longer shown, the cursor goes to the first one.
    const int64_t current = CursorRow();
    RebuildView();
    const int position = current >= 0 ? PositionOf(current) : -1;
    cursor_ = position >= 0 ? position : (View().empty() ? -1 : 0);
  }
  const int count = static_cast<int>(View().size());
  if (cursor_ >= count) cursor_ = count - 1;
  if (cursor_ < 0 && count > 0) cursor_ = 0;
  if (count == 0) eof_ = bof_ = true;
  CalculateFields();
  Notify(Event::DataSetChanged);
}

void TDataSet::EmptyRows() {
  edit_buffer_.clear();
  modified_ = false;
  if (IsEditingState(state_)) SetState(TDataSetState::Browse);
  cells_.Clear();
  // The rows go without being logged as deletes, so there is nothing left to apply or to revert.
  InitRows();
  view_.clear();
  cursor_ = -1;
  eof_ = bof_ = true;
  CalculateFields();
  Notify(Event::DataSetChanged);
}

// --- Filters ----------------------------------------------------------------

void TDataSet::SetFilter(const std::string& expression) {
  if (expression == filter_text_) return;
  filter_text_ = expression;
  // The expression is compiled when the filter takes effect, so a text set while the filter is off
  // or the data set is closed is not compiled here.
  filter_.reset();
  if (Active() && filtered_) ApplyFilterChange();
}

void TDataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  filtered_ = filtered;
  if (Active()) ApplyFilterChange();
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
  filter_options_ = options;
  filter_.reset();
  if (Active() && filtered_) ApplyFilterChange();
}

void TDataSet::ApplyFilterChange() {
  // A pending edit is posted first, since its record may drop out of the new view. The cursor
  // stays on its record if that is still shown, else it goes to the first.
  CheckBrowseMode();
  const int64_t current = CursorRow();
  RebuildView();
  const int position = current >= 0 ? PositionOf(current) : -1;
  cursor_ = position >= 0 ? position : (View().empty() ? -1 : 0);
  bof_ = cursor_ <= 0;
  eof_ = View().empty();
  CalculateFields();
  Notify(Event::DataSetChanged);
}

void TDataSet::CompileFilter() {
  // A compiled filter is kept until the text, the options or the fields change.
  if (filter_ || rt::Trim(filter_text_).empty()) return;
  filter_ = std::make_unique<FilterExpression>(*this, filter_text_, filter_options_);
}

void TDataSet::RebuildView() {
  view_dirty_ = false;
  view_.clear();
  view_active_ = false;
  // order_ must be up to date before it is used, both as the source of the filtered rows and as
  // the view itself. Filtering without an expression or a handler leaves view_ unused.
  SyncOrder();
  if (!filtered_ || (rt::Trim(filter_text_).empty() && !OnFilterRecord)) return;
  CompileFilter();
  view_active_ = true;
  view_.reserve(order_.size());
  for (uint32_t row : order_)
    if (Accepts(row)) view_.push_back(row);
}

bool TDataSet::Accepts(int64_t row) {
  // The expression goes first, so that the handler, which needs the row made current and its
  // fields calculated, is called just for rows that passed it. A handler that does not touch
  // accept lets the row through.
  if (filter_ && !filter_->Matches(row)) return false;
  if (!OnFilterRecord) return true;
  RowScope scope(*this, row);
  bool accept = true;
  OnFilterRecord(*this, accept);
  return accept;
}

}  // namespace data
