#include "data/ClientDataSet.h"

#include "rt/Exception.h"

namespace data {

TClientDataSet::TClientDataSet(std::string name) : TDataSet(std::move(name)) {
  sql_.OnChange = [this] { sql_set_last_ = true; };
}

void TClientDataSet::SetCommandText(std::string text) {
  command_text_ = std::move(text);
  sql_set_last_ = false;
}

std::string TClientDataSet::StatementText() const {
  if (!sql_set_last_) return command_text_;
  std::string text;
  for (int i = 0; i < sql_.Count(); ++i) {
    if (i > 0) text += '\n';
    text += sql_.Strings(i);
  }
  return text;
}

// --- Opening ----------------------------------------------------------------

TDataPacket TClientDataSet::ReadRows() {
  if (has_pending_packet_) {
    has_pending_packet_ = false;
    in_memory_ = true;
    return std::move(pending_packet_);
  }
  if (!remote_server_) RaiseError("Missing remote server");
  if (provider_name_.empty()) RaiseError("Missing provider name");
  in_memory_ = false;
  return remote_server_->GetRecords(provider_name_, StatementText(), params_);
}

void TClientDataSet::Refresh() {
  CheckBrowseMode();
  if (ChangeCount() > 0) RaiseError("Must apply updates before refreshing data");
  if (in_memory_ || !remote_server_) RaiseError("Missing remote server");
  Run(BeforeRefresh);
  const int recNo = RecNo();
  TDataPacket packet = remote_server_->GetRecords(provider_name_, StatementText(), params_);
  ReplaceRows(std::move(packet), recNo);
  Run(AfterRefresh);
}

void TClientDataSet::CreateDataSet() {
  std::vector<TColumnDesc> columns = DataFieldColumns();
  if (columns.empty()) RaiseError("Cannot create a data set without fields");
  TDataPacket packet;
  packet.Columns = std::move(columns);
  SetData(std::move(packet));
}

void TClientDataSet::EmptyDataSet() {
  if (!Active()) RaiseError("Cannot perform this operation on a closed dataset");
  EmptyRows();
}

void TClientDataSet::SetData(TDataPacket packet) {
  Close();
  pending_packet_ = std::move(packet);
  has_pending_packet_ = true;
  try {
    Open();
  } catch (...) {
    has_pending_packet_ = false;
    pending_packet_ = {};
    throw;
  }
}

TDataPacket TClientDataSet::Data() const {
  TDataPacket packet;
  if (!Active()) return packet;
  packet.Columns = StorageColumns();
  const size_t width = packet.Columns.size();
  for (int64_t row : LiveRows())
    for (size_t c = 0; c < width; ++c) packet.Cells.push_back(CellAt(row, static_cast<int>(c)));
  return packet;
}

void TClientDataSet::CopyDataSet(TDataSet& source) {
  if (!source.Active()) RaiseError("Cannot copy from a closed dataset");
  if (!HasPersistentDataFields()) {
    Close();
    for (int i = 0; i < source.FieldCount(); ++i) {
      const TField& from = source.Fields(i);
      if (from.FieldKind() != TFieldKind::Data) continue;
      TField& to = AddField(from.FieldName(), from.DataType(), from.Size());
      to.SetFixedChar(from.FixedChar());
      to.SetRequired(from.Required());
      to.SetDisplayLabel(from.DisplayLabel());
      to.SetDisplayWidth(from.DisplayWidth());
      to.SetDisplayFormat(from.DisplayFormat());
      to.SetVisible(from.Visible());
    }
  }
  TDataPacket packet;
  packet.Columns = DataFieldColumns();
  // Each column's source field, resolved once.
  std::vector<const TField*> from;
  for (const TColumnDesc& c : packet.Columns) from.push_back(&source.FieldByName(c.Name));
  const int count = source.RecordCount();
  packet.Cells.reserve(static_cast<size_t>(count) * from.size());
  for (int recNo = 1; recNo <= count; ++recNo)
    for (const TField* field : from) packet.Cells.push_back(source.FieldValueAt(recNo, *field));
  SetData(std::move(packet));
}

// --- Applying ---------------------------------------------------------------

TDelta TClientDataSet::BuildDelta(std::vector<int64_t>& rows) {
  TDelta delta;
  delta.MainTable = main_table_;
  delta.UpdateMode = update_mode_;
  delta.Columns = StorageColumns();
  for (int i = 0; i < FieldCount(); ++i) {
    const TField& field = Fields(i);
    if (field.FieldKind() == TFieldKind::Data)
      delta.Columns[ColumnOf(field)].Flags = field.ProviderFlags();
  }
  const int width = static_cast<int>(delta.Columns.size());
  for (int c = 0; c < width; ++c)
    if (delta.Columns[c].Flags.InKey) delta.KeyColumns.push_back(c);

  for (const ChangedRow& change : PendingChanges()) {
    TDeltaRecord record;
    const int64_t row = change.Row;
    switch (change.Status) {
      case TUpdateStatus::Inserted:
        record.Kind = TUpdateKind::Insert;
        for (int c = 0; c < width; ++c) {
          const rt::Variant& value = CellAt(row, c);
          if (delta.Columns[c].Flags.InUpdate && !value.IsNullOrEmpty())
            record.Changes.push_back({c, rt::Variant::Null(), value});
        }
        break;
      case TUpdateStatus::Modified:
        record.Kind = TUpdateKind::Modify;
        for (const OriginalCell& original : OriginalCells(row)) {
          const rt::Variant& now = CellAt(row, original.Column);
          if (delta.Columns[original.Column].Flags.InUpdate && !(original.Value == now))
            record.Changes.push_back({original.Column, original.Value, now});
        }
        // Posted without a real change: nothing to send.
        if (record.Changes.empty()) {
          MergeRow(row);
          continue;
        }
        break;
      case TUpdateStatus::Deleted:
        record.Kind = TUpdateKind::Delete;
        break;
      case TUpdateStatus::Unmodified:
        continue;
    }
    if (record.Kind != TUpdateKind::Insert)
      for (int c : delta.KeyColumns) record.KeyValues.push_back(OriginalCellAt(row, c));
    delta.Records.push_back(std::move(record));
    rows.push_back(row);
  }
  KeepUsedColumns(delta);
  return delta;
}

// Narrows the delta to the columns it uses (keys, identity and changed
// columns), so that columns a statement joins from other tables travel only
// when they were changed.
void TClientDataSet::KeepUsedColumns(TDelta& delta) {
  const int width = static_cast<int>(delta.Columns.size());
  std::vector<char> used(width, 0);
  for (int c : delta.KeyColumns) used[c] = 1;
  for (int c = 0; c < width; ++c)
    if (delta.Columns[c].AutoIncrement) used[c] = 1;
  for (const TDeltaRecord& record : delta.Records)
    for (const TDeltaChange& change : record.Changes) used[change.Column] = 1;
  delta_columns_.clear();
  std::vector<int> index(width, -1);
  std::vector<TColumnDesc> columns;
  for (int c = 0; c < width; ++c)
    if (used[c]) {
      index[c] = static_cast<int>(columns.size());
      delta_columns_.push_back(c);
      columns.push_back(std::move(delta.Columns[c]));
    }
  delta.Columns = std::move(columns);
  for (int& c : delta.KeyColumns) c = index[c];
  for (TDeltaRecord& record : delta.Records)
    for (TDeltaChange& change : record.Changes) change.Column = index[change.Column];
}

namespace {

// Clears a flag when the scope ends, also on an exception.
struct FlagScope {
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  bool& flag_;
};

}  // namespace

int TClientDataSet::ApplyUpdates(int maxErrors) {
  if (applying_) RaiseError("Cannot apply changes while they are being applied");
  CheckBrowseMode();
  if (ChangeCount() == 0) return 0;
  if (!remote_server_) RaiseError("Missing remote server");
  if (provider_name_.empty()) RaiseError("Missing provider name");
  FlagScope applying(applying_);
  Run(BeforeApplyUpdates);
  std::vector<int64_t> rows;
  TDelta delta = BuildDelta(rows);
  if (delta.Records.empty()) {
    RowsChanged();
    return 0;
  }
  TApplyResult result = remote_server_->ApplyUpdates(provider_name_, delta, maxErrors);
  apply_errors_ = result.ErrorCount();
  const bool undone = maxErrors >= 0 && result.ErrorCount() > maxErrors;
  if (!undone)
    for (const TApplyResult::Assigned& assigned : result.AssignedValues)
      if (assigned.Record < rows.size())
        if (assigned.Column >= 0 && assigned.Column < static_cast<int>(delta_columns_.size()))
          SetCellAt(rows[assigned.Record], delta_columns_[assigned.Column], assigned.Value);

  std::vector<bool> refused(rows.size(), false);
  last_error_.clear();
  for (const TApplyError& error : result.Errors)
    if (error.Record < rows.size()) {
      refused[error.Record] = true;
      if (last_error_.empty()) last_error_ = error.Message;
    }
  // The rows the server stored leave the change log even when a handler
  // raises: sending them again would store them twice.
  const auto mergeStored = [&] {
    if (!undone)
      for (size_t i = 0; i < rows.size(); ++i)
        if (!refused[i]) MergeRow(rows[i]);
    RowsChanged();
  };
  try {
    Run(AfterApplyUpdates);
    if (OnReconcileError) Reconcile(result, delta, rows);
  } catch (...) {
    mergeStored();
    throw;
  }
  mergeStored();
  return result.ErrorCount();
}

void TClientDataSet::Reconcile(const TApplyResult& result, const TDelta& delta,
                               const std::vector<int64_t>& rows) {
  for (const TApplyError& error : result.Errors) {
    if (error.Record >= rows.size()) continue;
    const int64_t row = rows[error.Record];
    TReconcileAction action = TReconcileAction::Skip;
    {
      HandlerRowScope scope(*this, row);
      OnReconcileError(*this, EReconcileError(error), delta.Records[error.Record].Kind, action);
      scope.PostEdit();
    }
    switch (action) {
      case TReconcileAction::Skip:
      case TReconcileAction::Merge:
      case TReconcileAction::Correct:
        break;
      case TReconcileAction::Abort:
        return;
      case TReconcileAction::Cancel:
      case TReconcileAction::Refresh:
        RevertRow(row);
        break;
    }
  }
}

void TClientDataSet::CancelUpdates() {
  if (!Active()) return;
  Cancel();
  RevertAllRows();
  RowsChanged();
}

void TClientDataSet::MergeChangeLog() {
  if (!Active()) return;
  for (const ChangedRow& change : PendingChanges()) MergeRow(change.Row);
  RowsChanged();
}

void TClientDataSet::AutoApplyChanges() {
  // A post made by an apply's own handler goes with the next apply.
  if (!auto_apply_ || in_memory_ || !remote_server_ || applying_) return;
  const int errors = ApplyUpdates(-1);
  if (errors > 0 && !OnReconcileError) throw rt::Exception(last_error_);
}

void TClientDataSet::RecordPosted() {
  AutoApplyChanges();
}
void TClientDataSet::RecordDeleted() {
  AutoApplyChanges();
}

}  // namespace data
