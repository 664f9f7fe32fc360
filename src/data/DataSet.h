// A data set: an ordered set of records with a cursor, typed fields and the
// class library's editing life cycle and events. The data set owns its fields
// and its rows; data sources (TDataSource) register with it and are told of
// every change. Single-threaded: everything runs on the caller's thread, and
// every event runs synchronously inside the call that raised it.
//
// Rows are kept in one contiguous block of values, a row per record and a
// column per data field; every field knows its column, resolved once when the
// data set opens, so walking, Locate and filters never look a field up by
// name per row. Calculated and lookup fields are computed for the current
// record on every record fetch and, while AutoCalcFields is on, after every
// field change.
//
// Order of events (the class library's):
//   Open:    BeforeOpen, (rows read), AfterOpen, AfterScroll when not empty
//   Close:   BeforeClose, (pending edit dropped), AfterClose
//   Scroll:  (pending edit posted), BeforeScroll, (move), AfterScroll
//   Insert:  (pending edit posted), BeforeInsert, BeforeScroll, (empty record
//            at the cursor, state Insert), OnNewRecord, AfterInsert, AfterScroll
//   Append:  as Insert, the new record placed after the last one
//   Edit:    BeforeEdit, (state Edit), AfterEdit; on an empty set: Insert
//   Post:    (controls write their pending input), BeforePost, the required
//            field check, (record stored, state Browse), AfterPost; a failure
//            after BeforePost runs OnPostError and goes on
//   Cancel:  BeforeCancel, (record back as it was), AfterCancel; cancelling
//            an insert: BeforeCancel, BeforeScroll, (record removed),
//            AfterCancel, AfterScroll
//   Delete:  BeforeDelete, BeforeScroll, (record removed), AfterDelete,
//            AfterScroll; deleting while inserting cancels the insert (with
//            Cancel's events)
// An exception raised by a Before event stops the operation with nothing
// changed; rt::EAbort is the silent way to do so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/CellStore.h"
#include "data/Field.h"
#include "data/Packet.h"
#include "rt/Text.h"
#include "rt/Variant.h"

namespace data {

class TDataSource;

enum class TDataSetState {
  Inactive,
  Browse,
  Edit,
  Insert,
  CalcFields,  // OnCalcFields is running: only calculated fields are written
};

// Where the current record stands in the change log.
enum class TUpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct TLocateOptions {
  bool CaseInsensitive = false;
  bool PartialKey = false;  // text values match a field that starts with them
};

struct TFilterOptions {
  bool CaseInsensitive = false;
  // When false, a text literal ending in '*' matches fields that start with
  // the text before it.
  bool NoPartialCompare = false;
};

// A position that survives inserts and deletes of other records.
struct TBookmark {
  int64_t Row = -1;
  bool IsSet() const { return Row >= 0; }
};

class TDataSet {
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
  using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;

  explicit TDataSet(std::string name = {});
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // --- Fields -----------------------------------------------------------
  // Persistent fields, declared before the data set opens and kept across
  // Close. A data set opened without persistent data fields makes one field
  // per column it reads and drops them at Close. REQUIRES: closed; the name
  // is not taken (raises rt::Exception otherwise).
  TField& AddField(const std::string& name, TFieldType type, int size = 0);
  TField& AddCalcField(const std::string& name, TFieldType type, int size = 0);
  TField& AddLookupField(const std::string& name, TFieldType type, int size,
                         TDataSet& lookupDataSet, const std::string& keyFields,
                         const std::string& lookupKeyFields, const std::string& resultField);
  // Removes every field. REQUIRES: closed.
  void ClearFields();

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // Fields in their order. REQUIRES: 0 <= index < FieldCount().
  TField& Fields(int index) const { return *fields_.at(index); }
  // Without regard to case; nullptr when missing.
  TField* FindField(const std::string& name) const;
  // Raises rt::Exception "<name>: Field '<field>' not found".
  TField& FieldByName(const std::string& name) const;
  // The fields named in "A;B" (blanks around names ignored), each resolved
  // once; raises as FieldByName.
  std::vector<TField*> GetFieldList(const std::string& names) const;

  // --- Open and close ---------------------------------------------------
  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::Inactive; }
  // A record is being edited or inserted (state Edit or Insert).
  bool Editing() const { return IsEditingState(state_); }
  static bool IsEditingState(TDataSetState state) {
    return state == TDataSetState::Edit || state == TDataSetState::Insert;
  }
  void SetActive(bool active) { active ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  // --- Cursor -----------------------------------------------------------
  void First();
  void Next();
  void Prior();
  void Last();
  // Moves by `distance` records (negative: backwards); returns how many
  // records it moved.
  int MoveBy(int distance);
  // True after Next on the last record, after Last, and on an empty set.
  bool Eof() const { return eof_; }
  // True after Open, First, and Prior on the first record.
  bool Bof() const { return bof_; }
  // Records visible through the filter; a record being inserted counts from
  // the moment Insert or Append placed it.
  int RecordCount() const;
  // Bytes the rows take: their cells with the values they hold, and each
  // row's state and place in the order.
  size_t StorageBytes() const;
  bool IsEmpty() const { return RecordCount() == 0; }
  // 1-based position of the current record, 0 when empty. Setting it moves
  // the cursor (posting a pending edit, with the scroll events).
  int RecNo() const;
  void SetRecNo(int recNo);

  // Finds the first record whose fields ("COD_EMPR;COD_ARBO") equal
  // `values` (one value, or a Variant array with one value per field) and
  // makes it current. Exact and case-sensitive unless `options` say
  // otherwise. BeforeScroll runs before the search; when no record matches
  // Locate returns false with the cursor where it was and no AfterScroll.
  bool Locate(const std::string& keyFields, const rt::Variant& values, TLocateOptions options = {});
  // The value of `resultField` in the first record matching as Locate does
  // (exact), without moving the cursor; null when none matches.
  rt::Variant Lookup(const std::string& keyFields, const rt::Variant& values,
                     const std::string& resultField);

  TBookmark GetBookmark() const;
  // Raises rt::Exception "Record not found" when the record is gone or
  // filtered out.
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark) const;

  // --- Reading any record without moving the cursor (grids) ------------
  // `recNo` is 1-based as RecNo. Data fields read the record's cell.
  // Calculated and lookup fields are computed once for that record
  // (OnCalcFields runs; it must not move the cursor) and kept until another
  // record is read this way or the data set's data changes. OnGetText runs
  // with the field reading that record. The record being edited reads its
  // pending values.
  rt::Variant FieldValueAt(int recNo, const TField& field);
  std::string DisplayTextAt(int recNo, const TField& field);

  // --- Editing ------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  // Stores the record being edited or inserted. Raises rt::Exception
  // "Field '<DisplayLabel>' must have a value" when a required data field is
  // null; the data set then stays in its editing state.
  void Post();
  void Cancel();
  void Delete();
  // True once a field of the record being edited or inserted was assigned.
  bool Modified() const { return modified_; }
  // A read-only data set refuses Edit, Insert, Append and Delete.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool readOnly) { read_only_ = readOnly; }
  // The change-log status of the current record.
  TUpdateStatus UpdateStatus() const;

  // --- Filters ------------------------------------------------------------
  // An expression over field names: comparisons (= <> < > <= >=) of fields
  // and literals ('text' with '' for a quote, numbers, NULL), AND, OR, NOT and
  // parentheses: "IND_ACTI = 'A' AND (COD_EMPR = 1 OR NOT SUE_BASI > 1000)".
  // Raises rt::Exception on a malformed expression or an unknown field when
  // the filter is set while the data set is open, or at Open.
  const std::string& Filter() const { return filter_text_; }
  void SetFilter(const std::string& expression);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  const TFilterOptions& FilterOptions() const { return filter_options_; }
  void SetFilterOptions(TFilterOptions options);
  // Runs per record while Filtered, after the expression; `accept` starts
  // true.
  TFilterRecordEvent OnFilterRecord;

  // --- Controls -----------------------------------------------------------
  // While disabled (calls nest), data sources are not told of changes;
  // EnableControls at the outermost level tells them the whole set changed.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disable_count_ > 0; }

  bool AutoCalcFields() const { return auto_calc_fields_; }
  void SetAutoCalcFields(bool on) { auto_calc_fields_ = on; }
  // Computes the calculated fields of the current record again (OnCalcFields
  // runs) and tells the data sources that `shown`, one of them, changed: for
  // a value the calculation reads that changed outside the record.
  void RecalculateFields(TField& shown);

  // --- Events -------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  // Around a client data set's Refresh.
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord;
  // A Post that BeforePost let through failed after it (the required field
  // check, or storing the record: a client data set's automatic apply). Runs
  // before the error goes on to the caller; the handler does not stop it.
  TDataSetNotifyEvent OnPostError;
  // Sets the calculated fields of the current record (state CalcFields).
  TDataSetNotifyEvent OnCalcFields;

 protected:
  // How a subclass fills the rows at Open: the columns and the row-major
  // cells, taken over (moved) as the data set's storage.
  virtual TDataPacket ReadRows();
  // Called after a record was stored by Post, and after a record was
  // removed by Delete, before AfterPost and AfterDelete.
  virtual void RecordPosted() {}
  virtual void RecordDeleted() {}

  // The columns of the storage and the definitions of the data fields; a
  // packet for ReadRows of an empty set with the persistent data fields.
  std::vector<TColumnDesc> DataFieldColumns() const;
  // Takes `packet` as the open data set's rows, keeping the fields; every
  // record unmodified, the cursor on `recNo` (or the last record), without
  // scroll events. Raises when the packet's columns are not the storage's.
  // REQUIRES: Active().
  void ReplaceRows(TDataPacket packet, int recNo = 1);
  // True when the data set has data fields declared in code (not made from
  // the rows of the last open).
  bool HasPersistentDataFields() const;
  // The columns of the storage (meaningful while open).
  const std::vector<TColumnDesc>& StorageColumns() const { return columns_; }
  // The storage column of a data field.
  static int ColumnOf(const TField& field) { return field.column_; }
  // Storage rows of every record (not deleted), in order, filter ignored.
  const std::vector<uint32_t>& LiveRows() const;

  // --- Change log, for client data sets ---------------------------------
  struct ChangedRow {
    int64_t Row;
    TUpdateStatus Status;
  };
  // Rows with a pending change (modified, inserted or deleted), oldest first.
  std::vector<ChangedRow> PendingChanges() const;
  int PendingChangeCount() const;
  // Current and original cells of a storage row (REQUIRES: the row exists;
  // original: modified rows only).
  const rt::Variant& CellAt(int64_t row, int column) const;
  void SetCellAt(int64_t row, int column, rt::Variant value);
  const rt::Variant& OriginalCellAt(int64_t row, int column) const;
  // The columns of a modified row that were changed, with the values read.
  struct OriginalCell {
    int Column;
    rt::Variant Value;
  };
  const std::vector<OriginalCell>& OriginalCells(int64_t row) const;
  // Accepts a row's pending change as stored: unmodified from now on (a
  // deleted row is dropped for good).
  void MergeRow(int64_t row);
  // Backs out a row's pending change: original values back, an inserted row
  // removed, a deleted row shown again.
  void RevertRow(int64_t row);
  // RevertRow for every row pending, in one pass over the records.
  void RevertAllRows();
  // Makes `row` the record that fields read, without moving the cursor or
  // firing events, until the returned scope ends.
  class RowScope {
   public:
    RowScope(TDataSet& dataSet, int64_t row);
    ~RowScope();
    RowScope(const RowScope&) = delete;
    RowScope& operator=(const RowScope&) = delete;

   private:
    TDataSet& data_set_;
    int64_t saved_row_;
    std::vector<rt::Variant> saved_calc_;
  };
  // Makes `row` the current record for an event handler of the change log
  // until the scope ends: the cursor moves onto it without scroll events, or,
  // when the row is deleted or filtered out, fields read it as in a RowScope
  // and Edit is refused. PostEdit posts an edit the handler left pending into
  // that row (cancelling it when the post raises). The scope puts the cursor
  // back on the record it was on.
  class HandlerRowScope {
   public:
    HandlerRowScope(TDataSet& dataSet, int64_t row);
    ~HandlerRowScope();
    HandlerRowScope(const HandlerRowScope&) = delete;
    HandlerRowScope& operator=(const HandlerRowScope&) = delete;
    void PostEdit();

   private:
    TDataSet& data_set_;
    int64_t saved_row_;
    int64_t saved_scoped_row_;
    bool saved_eof_;
    bool saved_bof_;
    std::vector<rt::Variant> saved_calc_;
  };
  // Tells data sources that the whole set changed (after a change-log
  // merge or revert) and keeps the cursor in range.
  void RowsChanged();
  // Posts or cancels a pending edit as a scroll does.
  void CheckBrowseMode();
  // Removes every row and clears the change log. REQUIRES: Active().
  void EmptyRows();
  // Runs an event when it is bound.
  void Run(const TDataSetNotifyEvent& event);
  [[noreturn]] void RaiseError(const std::string& message) const;

 private:
  // Post after BeforePost: the required field check and storing the record.
  void StorePostedRecord();
  friend class TField;
  friend class TDataSource;
  class FilterExpression;

  struct RowInfo {
    TUpdateStatus status = TUpdateStatus::Unmodified;
    int64_t original = -1;  // index into originals_, modified rows
    bool in_log = false;    // the row has a pending change
    bool live = true;       // the row is in order_
  };

  enum class Event { ActiveChanged, DataSetChanged, RecordChanged, EditingChanged, UpdateData };

  TField& AddFieldOfKind(const std::string& name, TFieldType type, int size, TFieldKind kind);
  void BindFields();
  void DropDynamicFields();
  void InitRows();
  // Takes the packet's cells (pooled or not) as the storage.
  void TakeCells(TDataPacket& packet);
  void ClearStorage();
  void Notify(Event event, TField* field = nullptr);
  void SetState(TDataSetState state);
  void CheckActive() const;
  void CheckCanModify() const;

  const std::vector<uint32_t>& View() const;
  // The row fields read now (a RowScope's, else the cursor's), or -1.
  int64_t CurrentRow() const;
  // The cursor's row, or -1.
  int64_t CursorRow() const;
  const rt::Variant& CurrentValue(const TField& field) const;
  rt::Variant OldValueOf(const TField& field) const;
  void AssignValue(TField& field, rt::Variant value);
  // A data field's value in a storage row (the pending one for the record
  // being edited), and a calculated field's value there, kept for grids.
  const rt::Variant& StoredValueAt(int64_t row, const TField& field) const;
  const rt::Variant& CalculatedValueAt(int64_t row, const TField& field);
  void CalculateFields();
  void ComputeLookup(TField& field);

  void MoveTo(int position);
  void BeginInsert(bool append);
  int64_t NewRow();
  void DiscardInsertedRow();
  void FreeRow(int64_t row);
  void DropOriginals(RowInfo& info);
  void MarkChanged(int64_t row, TUpdateStatus status);
  void RemoveFromView(int64_t row);
  int PositionOf(int64_t row) const;
  // Carries out the changes kept for order_ (see below) in one pass; returns
  // the new position of the record at `trackIndex` of the old order (or of
  // the record after it when it is gone), -1 when none is left.
  int SyncOrder(int trackIndex = -1) const;
  void ApplyFilterChange();
  void CompileFilter();
  void RebuildView();
  bool Accepts(int64_t row);
  // Position in the view of the first row matching, or -1.
  int FindRow(const std::vector<TField*>& fields, const std::vector<rt::Variant>& values,
              TLocateOptions options);

  std::string name_;
  std::vector<std::unique_ptr<TField>> fields_;
  // The fields by name, built on the first search after the fields changed:
  // rules find fields by name on every event, so a search is no walk.
  mutable std::unordered_map<std::string, TField*, rt::CaseInsensitiveHash,
                             rt::CaseInsensitiveEqual>
      fields_by_name_;
  mutable bool fields_by_name_valid_ = false;
  std::vector<TDataSource*> sources_;
  TDataSetState state_ = TDataSetState::Inactive;
  // Counts opens, so that lookup fields of other sets know when to resolve
  // this set's fields again.
  uint64_t open_generation_ = 0;

  // Storage: row r, column c at cells_[r * width + c]; rows are never moved,
  // so a row number is a stable bookmark. Each distinct value is kept once
  // (CellStore.h).
  std::vector<TColumnDesc> columns_;
  TCellStore cells_;
  std::vector<RowInfo> rows_;
  // Per modified row (RowInfo::original), the columns changed since the
  // row was read, with the values read.
  std::vector<std::vector<OriginalCell>> originals_;
  // Rows in the order they first changed (entries no longer in the log are
  // skipped and swept out after an apply).
  std::vector<int64_t> change_list_;
  int pending_count_ = 0;
  // Live rows in order, and the rows visible through the filter.
  mutable std::vector<uint32_t> order_;
  std::vector<uint32_t> view_;
  // Changes to order_ kept while filtered (the cursor then walks view_) and
  // carried out in one pass at its next read: rows no longer live still in
  // it, rows inserted (listed by the row they go before; kEndOfOrder: at the
  // end) and deleted rows shown again.
  static constexpr uint32_t kEndOfOrder = UINT32_MAX;
  mutable bool order_has_dead_ = false;
  mutable std::unordered_map<uint32_t, std::vector<uint32_t>> inserted_before_;
  mutable std::vector<uint32_t> revived_;
  // Position in View() of each row, as last seen; checked on every use.
  mutable std::vector<int32_t> position_index_;
  bool view_active_ = false;
  bool view_dirty_ = false;
  int cursor_ = -1;  // position in View(), -1 when empty
  bool eof_ = true;
  bool bof_ = true;

  // The record being edited or inserted; empty otherwise. An edit stores
  // the columns assigned (touched_) when it posts.
  std::vector<rt::Variant> edit_buffer_;
  std::vector<int> touched_;
  std::vector<char> touched_flags_;
  bool modified_ = false;
  // Calculated values of the record fields read now.
  std::vector<rt::Variant> calc_values_;
  // A row read in place of the cursor's (RowScope), or -1.
  int64_t scoped_row_ = -1;
  bool calculating_ = false;
  // Counts changes told to data sources; the calculated values of the row a
  // grid read last are kept while it holds.
  uint64_t data_version_ = 0;
  int64_t grid_calc_row_ = -1;
  uint64_t grid_calc_version_ = 0;
  std::vector<rt::Variant> grid_calc_values_;

  std::string filter_text_;
  bool filtered_ = false;
  TFilterOptions filter_options_;
  std::unique_ptr<FilterExpression> filter_;

  int disable_count_ = 0;
  bool pending_notify_ = false;
  bool pending_active_ = false;
  bool auto_calc_fields_ = true;
  bool read_only_ = false;
  bool dynamic_fields_ = false;
};

}  // namespace data
