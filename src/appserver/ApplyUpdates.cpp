// Applying a client's delta to the provider's main table.
#include <algorithm>
#include <map>

#include "appserver/Database.h"
#include "appserver/SqliteAppServer.h"
#include "rt/Text.h"

namespace appserver {
namespace {

// A column of the delta as the table knows it.
struct TargetColumn {
  std::string Quoted;
  StorageKind Kind = StorageKind::Other;
};

// Tables no delta writes, by prefix: the host's users and the server's own.
constexpr std::string_view kTablesNoDeltaWrites[] = {"ZH_", "ZN_", "sqlite_"};

// A value a row is found by: text without its trailing blanks, which do not
// count when text is compared.
rt::Variant Compared(const rt::Variant& v) {
  if (v.kind() != rt::Variant::Kind::String) return v;
  std::string_view text = v.StringRef();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return rt::Variant(text);
}

bool IsUnassigned(const rt::Variant& v) {
  return v.IsNullOrEmpty() || (v.IsNumeric() && v.AsFloat() == 0.0);
}

class DeltaApplier {
 public:
  DeltaApplier(Database& db, const Provider& provider, const data::TDelta& delta)
      : db_(db), delta_(delta) {
    table_ = delta.MainTable.empty() ? provider.MainTable : delta.MainTable;
    if (table_.empty())
      throw rt::Exception("Provider '" + provider.Name + "' has no main table to apply changes to");
    CheckTable(provider);
    if (!db_.TableExists(table_)) throw rt::Exception("Table '" + table_ + "' not found");
    quotedTable_ = db_.QuoteName(table_);
    DescribeColumns();
    CheckWrittenColumns(provider);
    FindKeys(provider);
    FindIdentity(provider);
  }

  // Applies one record; raises ESqlError for a database error, or reports a
  // row that is not there by its old key.
  void Apply(size_t index, data::TApplyResult& result) {
    const data::TDeltaRecord& record = delta_.Records[index];
    if (record.Kind != data::TUpdateKind::Insert && record.KeyValues.size() != keys_.size())
      throw rt::Exception("Record " + std::to_string(index) + " carries " +
                          std::to_string(record.KeyValues.size()) + " key values for " +
                          std::to_string(keys_.size()) + " key columns");
    switch (record.Kind) {
      case data::TUpdateKind::Insert:
        return Insert(index, record, result);
      case data::TUpdateKind::Modify:
        return Modify(index, record, result);
      case data::TUpdateKind::Delete:
        return Delete(index, record, result);
    }
  }

 private:
  // A provider with a main table writes that table only; one without writes
  // the client's, but never the host's or the server's own tables.
  void CheckTable(const Provider& provider) const {
    if (!provider.MainTable.empty() && !rt::SameText(table_, provider.MainTable))
      throw EStatementRefused("Provider '" + provider.Name + "' writes only table " +
                              provider.MainTable + ", not " + table_);
    for (std::string_view prefix : kTablesNoDeltaWrites)
      if (rt::StartsText(prefix, table_))
        throw EStatementRefused("Provider '" + provider.Name + "' may not write table " + table_);
  }

  // The columns of the main table that the provider's own statement reads;
  // every column of the table when it has none.
  std::vector<bool> ServedColumns(const Provider& provider) {
    std::vector<bool> served(delta_.Columns.size(), provider.Sql.empty());
    if (provider.Sql.empty()) return served;
    const ClientReach reach{ClientReach::Kind::Read, "provider " + provider.Name};
    const StatementPtr statement = db_.PrepareModule(provider.Sql, reach);
    for (int c = 0; c < statement->ColumnCount(); ++c) {
      const ResultColumn origin = statement->Describe(c);
      if (origin.Column.empty() || !rt::SameText(origin.Table, table_)) continue;
      const int index = ColumnIndex(origin.Column);
      if (index >= 0) served[index] = true;
    }
    return served;
  }

  void CheckWrittenColumns(const Provider& provider) {
    const std::vector<bool> served = ServedColumns(provider);
    for (const data::TDeltaRecord& record : delta_.Records)
      for (const data::TDeltaChange& change : record.Changes)
        if (change.Column >= 0 && change.Column < static_cast<int>(served.size()) &&
            !served[change.Column])
          throw EStatementRefused("Provider '" + provider.Name + "' does not serve column " +
                                  delta_.Columns[change.Column].Name + " of " + table_);
  }

  void DescribeColumns() {
    for (const data::TColumnDesc& column : delta_.Columns) {
      const std::optional<std::string> declared = db_.ColumnType(table_, column.Name);
      if (!declared)
        throw rt::Exception("Column '" + column.Name + "' not found in table '" + table_ + "'");
      columns_.push_back({db_.QuoteName(column.Name), StorageOf(*declared)});
    }
  }

  int ColumnIndex(const std::string& name) const {
    for (size_t c = 0; c < delta_.Columns.size(); ++c)
      if (rt::SameText(delta_.Columns[c].Name, name)) return static_cast<int>(c);
    return -1;
  }

  void FindKeys(const Provider& provider) {
    keys_ = delta_.KeyColumns;
    if (keys_.empty())
      for (const std::string& key : provider.KeyFields) {
        const int c = ColumnIndex(key);
        if (c < 0) throw rt::Exception("Key column '" + key + "' is missing from the changes");
        keys_.push_back(c);
      }
    for (int c : keys_)
      if (c < 0 || c >= static_cast<int>(columns_.size()))
        throw rt::Exception("Key column index " + std::to_string(c) + " is out of range");
    bool anyRowChange = false;
    for (const data::TDeltaRecord& r : delta_.Records)
      anyRowChange = anyRowChange || r.Kind != data::TUpdateKind::Insert;
    if (keys_.empty() && anyRowChange)
      throw rt::Exception("No key columns to find the rows of '" + table_ + "'");
    where_ = " WHERE ";
    for (size_t k = 0; k < keys_.size(); ++k)
      where_ += (k ? " AND " : "") + columns_[keys_[k]].Quoted + " = ?" + std::to_string(k + 1);
    existsText_ = "SELECT 1 FROM " + quotedTable_ + where_;
    deleteText_ = "DELETE FROM " + quotedTable_ + where_;
  }

  void FindIdentity(const Provider& provider) {
    for (size_t c = 0; c < delta_.Columns.size(); ++c)
      if (delta_.Columns[c].AutoIncrement ||
          (!provider.IdentityField.empty() &&
           rt::SameText(delta_.Columns[c].Name, provider.IdentityField)))
        identity_ = static_cast<int>(c);
    if (identity_ >= 0)
      nextIdentity_ = db_.Driver().NextIdentityText(table_, delta_.Columns[identity_].Name);
  }

  // The columns of `changes` in column order, kept in `shape_` and
  // `values_`; the statement of that shape is prepared once per apply.
  void TakeShape(const std::vector<data::TDeltaChange>& changes) {
    order_.clear();
    for (const data::TDeltaChange& change : changes) {
      if (change.Column < 0 || change.Column >= static_cast<int>(columns_.size()))
        throw rt::Exception("Changed column index " + std::to_string(change.Column) +
                            " is out of range");
      order_.push_back(&change);
    }
    std::sort(order_.begin(), order_.end(),
              [](const data::TDeltaChange* a, const data::TDeltaChange* b) {
                return a->Column < b->Column;
              });
    shape_.clear();
    for (const data::TDeltaChange* change : order_) shape_.push_back(change->Column);
  }

  StatementPtr& ShapedStatement(std::map<std::vector<int>, StatementPtr>& cache,
                                const std::string& (DeltaApplier::*build)()) {
    StatementPtr& s = cache[shape_];
    if (!s) s = db_.Prepare((this->*build)());
    return s;
  }

  // A statement of the apply whose text does not vary per record, prepared
  // at its first use.
  const StatementPtr& Prepared(StatementPtr& slot, const std::string& text) {
    if (!slot) slot = db_.Prepare(text);
    return slot;
  }

  const std::string& InsertText() {
    text_ = "INSERT INTO " + quotedTable_ + " (";
    std::string values;
    for (size_t k = 0; k < shape_.size(); ++k) {
      text_ += (k ? ", " : "") + columns_[shape_[k]].Quoted;
      values += (k ? ", ?" : "?") + std::to_string(k + 1);
    }
    text_ += ") VALUES (" + values + ")";
    return text_;
  }

  // Placeholders ?1.. are the new values, then the keys, then (where
  // changed) the old values of the changed columns.
  const std::string& UpdateText() {
    text_ = "UPDATE " + quotedTable_ + " SET ";
    for (size_t k = 0; k < shape_.size(); ++k)
      text_ += (k ? ", " : "") + columns_[shape_[k]].Quoted + " = ?" + std::to_string(k + 1);
    text_ += " WHERE ";
    int next = static_cast<int>(shape_.size()) + 1;
    for (size_t k = 0; k < keys_.size(); ++k, ++next)
      text_ += (k ? " AND " : "") + columns_[keys_[k]].Quoted + " = ?" + std::to_string(next);
    if (delta_.UpdateMode == data::TUpdateMode::WhereChanged)
      for (int column : shape_)
        text_ += " AND " +
                 db_.Driver().StillHolds(columns_[column].Quoted, columns_[column].Kind, next++);
    return text_;
  }

  void Insert(size_t index, const data::TDeltaRecord& record, data::TApplyResult& result) {
    TakeShape(record.Changes);
    rt::Variant assigned;
    bool identitySent = false;
    if (identity_ >= 0) {
      for (const data::TDeltaChange* change : order_)
        if (change->Column == identity_) identitySent = !IsUnassigned(change->NewValue);
      if (!identitySent) {
        assigned = NextIdentity();
        if (std::find(shape_.begin(), shape_.end(), identity_) == shape_.end()) {
          const auto at =
              std::upper_bound(shape_.begin(), shape_.end(), identity_) - shape_.begin();
          shape_.insert(shape_.begin() + at, identity_);
          order_.insert(order_.begin() + at, nullptr);
        }
      }
    }
    if (shape_.empty())
      throw rt::Exception("Record " + std::to_string(index) + " inserts no column");
    StatementUse use(ShapedStatement(inserts_, &DeltaApplier::InsertText));
    for (size_t k = 0; k < shape_.size(); ++k) {
      const int column = shape_[k];
      const rt::Variant& value =
          (column == identity_ && !identitySent) ? assigned : order_[k]->NewValue;
      BindForColumn(*use, static_cast<int>(k + 1), value, columns_[column].Kind);
    }
    db_.Run(*use);
    if (!identitySent && identity_ >= 0)
      result.AssignedValues.push_back({index, identity_, assigned});
  }

  rt::Variant NextIdentity() {
    if (!identityLocked_) db_.Driver().LockForIdentity(table_);
    identityLocked_ = true;
    StatementUse use(Prepared(next_identity_, nextIdentity_));
    db_.StepRow(*use);
    return rt::Variant(static_cast<long long>(use->Integer(0)));
  }

  void BindKeys(Statement& stmt, int first, const data::TDeltaRecord& record) {
    for (size_t k = 0; k < keys_.size(); ++k)
      BindForColumn(stmt, first + static_cast<int>(k), Compared(record.KeyValues[k]),
                    columns_[keys_[k]].Kind);
  }

  void Modify(size_t index, const data::TDeltaRecord& record, data::TApplyResult& result) {
    TakeShape(record.Changes);
    if (shape_.empty()) {
      // Nothing changed: the row must still be there.
      StatementUse use(Prepared(exists_, existsText_));
      BindKeys(*use, 1, record);
      if (!db_.StepRow(*use)) NotFound(index, result);
      return;
    }
    StatementUse use(ShapedStatement(updates_, &DeltaApplier::UpdateText));
    const int count = static_cast<int>(shape_.size());
    for (int k = 0; k < count; ++k)
      BindForColumn(*use, k + 1, order_[k]->NewValue, columns_[shape_[k]].Kind);
    BindKeys(*use, count + 1, record);
    if (delta_.UpdateMode == data::TUpdateMode::WhereChanged)
      for (int k = 0; k < count; ++k)
        BindForColumn(*use, count + static_cast<int>(keys_.size()) + k + 1,
                      Compared(order_[k]->OldValue), columns_[shape_[k]].Kind);
    if (db_.Run(*use) == 0) NotFound(index, result);
  }

  void Delete(size_t index, const data::TDeltaRecord& record, data::TApplyResult& result) {
    StatementUse use(Prepared(delete_, deleteText_));
    BindKeys(*use, 1, record);
    if (db_.Run(*use) == 0) NotFound(index, result);
  }

  // Names the row by its table and old key values, so that the person sees
  // which record another user changed.
  void NotFound(size_t index, data::TApplyResult& result) {
    const data::TDeltaRecord& record = delta_.Records[index];
    std::string row;
    for (size_t k = 0; k < keys_.size() && k < record.KeyValues.size(); ++k)
      row +=
          (k ? ", " : " ") + delta_.Columns[keys_[k]].Name + " = " + record.KeyValues[k].AsString();
    result.Errors.push_back({index, data::TApplyErrorKind::RowNotFound, 0,
                             "Record not found or changed by another user: " + table_ + row});
  }

  Database& db_;
  const data::TDelta& delta_;
  std::string table_, quotedTable_, where_, existsText_, deleteText_, nextIdentity_, text_;
  std::vector<TargetColumn> columns_;
  std::vector<int> keys_;
  int identity_ = -1;
  bool identityLocked_ = false;
  std::vector<const data::TDeltaChange*> order_;
  std::vector<int> shape_;
  std::map<std::vector<int>, StatementPtr> inserts_, updates_;
  StatementPtr exists_, delete_, next_identity_;
};

}  // namespace

data::TApplyResult SqliteAppServer::ApplyUpdates(const std::string& providerName,
                                                 const data::TDelta& delta, int maxErrors) {
  const Provider& provider = FindProvider(providerName);
  // Where a failed statement spoils its transaction, the records are first
  // applied straight; once one fails, the apply starts over with a savepoint
  // around each record, so that the others still land.
  const bool failureSpoils = db_->Driver().FailureSpoilsTransaction();
  for (bool eachApart = false;; eachApart = true) {
    WriteScope scope(*db_);
    DeltaApplier applier(*db_, provider, delta);
    data::TApplyResult result;
    bool startOver = false;
    for (size_t r = 0; r < delta.Records.size() && !startOver; ++r) {
      try {
        if (eachApart) {
          WriteScope record(*db_);
          applier.Apply(r, result);
          record.Commit();
        } else {
          applier.Apply(r, result);
        }
      } catch (const ESqlError& e) {
        startOver = failureSpoils && !eachApart;
        if (!startOver) result.Errors.push_back({r, e.Kind(), e.Code(), e.Message()});
      }
      if (maxErrors >= 0 && result.ErrorCount() > maxErrors) {
        scope.Rollback();
        result.AssignedValues.clear();
        return result;
      }
    }
    if (startOver) {
      scope.Rollback();
      continue;
    }
    scope.Commit();
    return result;
  }
}

}  // namespace appserver
