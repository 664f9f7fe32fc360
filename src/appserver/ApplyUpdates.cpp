// Applying a client's delta to the provider's main table.
#include <algorithm>
#include <map>

#include "appserver/Database.h"
#include "appserver/SqliteAppServer.h"
#include "rt/Text.h"

namespace appserver {

// A column of the delta as the table knows it.
struct TargetColumn {
  std::string Quoted;
  StorageKind Kind = StorageKind::Other;
};

// What an apply derives from its provider, its table and the delta's
// columns, and the statements it prepared for them. Kept per such set by the
// server: the providers are read once at start and the schema does not
// change while clients are served (SqliteAppServer::ForgetSchema drops every
// target when a script may change it), so a kept target stays true.
struct ApplyTarget {
  std::string Table, QuotedTable, ExistsText, DeleteText, NextIdentityText;
  std::vector<TargetColumn> Columns;
  std::vector<bool> Served;
  std::vector<int> Keys;
  int Identity = -1;
  std::map<std::vector<int>, StatementPtr> Inserts, Updates;
  StatementPtr Exists, Delete, NextIdentity;
};

namespace {

// Targets kept at most; more distinct column sets than this start over.
constexpr size_t kTargetsKept = 256;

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

// A provider with a main table writes that table only; one without writes
// the client's, but never the host's or the server's own tables.
void CheckTable(const Provider& provider, const std::string& table) {
  if (!provider.MainTable.empty() && !rt::SameText(table, provider.MainTable))
    throw EStatementRefused("Provider '" + provider.Name + "' writes only table " +
                            provider.MainTable + ", not " + table);
  for (std::string_view prefix : kTablesNoDeltaWrites)
    if (rt::StartsText(prefix, table))
      throw EStatementRefused("Provider '" + provider.Name + "' may not write table " + table);
}

int ColumnIndex(const data::TDelta& delta, const std::string& name) {
  for (size_t c = 0; c < delta.Columns.size(); ++c)
    if (rt::SameText(delta.Columns[c].Name, name)) return static_cast<int>(c);
  return -1;
}

// Finds what an apply of `delta` through `provider` needs of its table, with
// the checks of the delta's own records in the order the first apply of
// that shape runs them.
class TargetBuilder {
 public:
  TargetBuilder(Database& db, const Provider& provider, const data::TDelta& delta)
      : db_(db), provider_(provider), delta_(delta) {}

  // The target of a delta whose table is `table` (checked by CheckTable).
  std::shared_ptr<ApplyTarget> Build(const std::string& table) {
    target_ = std::make_shared<ApplyTarget>();
    target_->Table = table;
    if (!db_.TableExists(table)) throw rt::Exception("Table '" + table + "' not found");
    target_->QuotedTable = db_.QuoteName(table);
    DescribeColumns();
    ServedColumns();
    CheckServed(*target_);
    FindKeys();
    CheckRowsFound(*target_);
    FindIdentity();
    return target_;
  }

  // Raises for a written column the provider does not serve.
  void CheckServed(const ApplyTarget& target) const {
    for (const data::TDeltaRecord& record : delta_.Records)
      for (const data::TDeltaChange& change : record.Changes)
        if (change.Column >= 0 && change.Column < static_cast<int>(target.Served.size()) &&
            !target.Served[change.Column])
          throw EStatementRefused("Provider '" + provider_.Name + "' does not serve column " +
                                  delta_.Columns[change.Column].Name + " of " + target.Table);
  }

  // Raises for a change of a row that no key column finds.
  void CheckRowsFound(const ApplyTarget& target) const {
    bool anyRowChange = false;
    for (const data::TDeltaRecord& r : delta_.Records)
      anyRowChange = anyRowChange || r.Kind != data::TUpdateKind::Insert;
    if (target.Keys.empty() && anyRowChange)
      throw rt::Exception("No key columns to find the rows of '" + target.Table + "'");
  }

 private:
  void DescribeColumns() {
    for (const data::TColumnDesc& column : delta_.Columns) {
      const std::optional<std::string> declared = db_.ColumnType(target_->Table, column.Name);
      if (!declared)
        throw rt::Exception("Column '" + column.Name + "' not found in table '" + target_->Table +
                            "'");
      target_->Columns.push_back({db_.QuoteName(column.Name), StorageOf(*declared)});
    }
  }

  // The columns of the main table that the provider's own statement reads;
  // every column of the table when it has none.
  void ServedColumns() {
    std::vector<bool>& served = target_->Served;
    served.assign(delta_.Columns.size(), provider_.Sql.empty());
    if (provider_.Sql.empty()) return;
    const ClientReach reach{ClientReach::Kind::Read, "provider " + provider_.Name};
    const StatementPtr statement = db_.PrepareModule(provider_.Sql, reach);
    for (const ResultColumn& origin : statement->Described()) {
      if (origin.Column.empty() || !rt::SameText(origin.Table, target_->Table)) continue;
      const int index = ColumnIndex(delta_, origin.Column);
      if (index >= 0) served[index] = true;
    }
  }

  void FindKeys() {
    std::vector<int>& keys = target_->Keys;
    keys = delta_.KeyColumns;
    if (keys.empty())
      for (const std::string& key : provider_.KeyFields) {
        const int c = ColumnIndex(delta_, key);
        if (c < 0) throw rt::Exception("Key column '" + key + "' is missing from the changes");
        keys.push_back(c);
      }
    for (int c : keys)
      if (c < 0 || c >= static_cast<int>(target_->Columns.size()))
        throw rt::Exception("Key column index " + std::to_string(c) + " is out of range");
    std::string where = " WHERE ";
    for (size_t k = 0; k < keys.size(); ++k)
      where +=
          (k ? " AND " : "") + target_->Columns[keys[k]].Quoted + " = ?" + std::to_string(k + 1);
    target_->ExistsText = "SELECT 1 FROM " + target_->QuotedTable + where;
    target_->DeleteText = "DELETE FROM " + target_->QuotedTable + where;
  }

  void FindIdentity() {
    int& identity = target_->Identity;
    for (size_t c = 0; c < delta_.Columns.size(); ++c)
      if (delta_.Columns[c].AutoIncrement ||
          (!provider_.IdentityField.empty() &&
           rt::SameText(delta_.Columns[c].Name, provider_.IdentityField)))
        identity = static_cast<int>(c);
    if (identity >= 0)
      target_->NextIdentityText =
          db_.Driver().NextIdentityText(target_->Table, delta_.Columns[identity].Name);
  }

  Database& db_;
  const Provider& provider_;
  const data::TDelta& delta_;
  std::shared_ptr<ApplyTarget> target_;
};

class DeltaApplier {
 public:
  DeltaApplier(Database& db, const data::TDelta& delta, ApplyTarget& target)
      : db_(db), delta_(delta), t_(target) {}

  // Applies one record; raises ESqlError for a database error, or reports a
  // row that is not there by its old key.
  void Apply(size_t index, data::TApplyResult& result) {
    const data::TDeltaRecord& record = delta_.Records[index];
    if (record.Kind != data::TUpdateKind::Insert && record.KeyValues.size() != t_.Keys.size())
      throw rt::Exception("Record " + std::to_string(index) + " carries " +
                          std::to_string(record.KeyValues.size()) + " key values for " +
                          std::to_string(t_.Keys.size()) + " key columns");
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
  // The columns of `changes` in column order, kept in `shape_` and
  // `order_`; the statement of that shape is prepared once per target.
  void TakeShape(const std::vector<data::TDeltaChange>& changes) {
    order_.clear();
    for (const data::TDeltaChange& change : changes) {
      if (change.Column < 0 || change.Column >= static_cast<int>(t_.Columns.size()))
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

  // A statement of the target whose text does not vary per record, prepared
  // at its first use.
  const StatementPtr& Prepared(StatementPtr& slot, const std::string& text) {
    if (!slot) slot = db_.Prepare(text);
    return slot;
  }

  const std::string& InsertText() {
    text_ = "INSERT INTO " + t_.QuotedTable + " (";
    std::string values;
    for (size_t k = 0; k < shape_.size(); ++k) {
      text_ += (k ? ", " : "") + t_.Columns[shape_[k]].Quoted;
      values += (k ? ", ?" : "?") + std::to_string(k + 1);
    }
    text_ += ") VALUES (" + values + ")";
    return text_;
  }

  // Placeholders ?1.. are the new values, then the keys, then (where
  // changed) the old values of the changed columns.
  const std::string& UpdateText() {
    text_ = "UPDATE " + t_.QuotedTable + " SET ";
    for (size_t k = 0; k < shape_.size(); ++k)
      text_ += (k ? ", " : "") + t_.Columns[shape_[k]].Quoted + " = ?" + std::to_string(k + 1);
    text_ += " WHERE ";
    int next = static_cast<int>(shape_.size()) + 1;
    for (size_t k = 0; k < t_.Keys.size(); ++k, ++next)
      text_ += (k ? " AND " : "") + t_.Columns[t_.Keys[k]].Quoted + " = ?" + std::to_string(next);
    if (delta_.UpdateMode == data::TUpdateMode::WhereChanged)
      for (int column : shape_)
        text_ += " AND " + db_.Driver().StillHolds(t_.Columns[column].Quoted,
                                                   t_.Columns[column].Kind, next++);
    return text_;
  }

  void Insert(size_t index, const data::TDeltaRecord& record, data::TApplyResult& result) {
    TakeShape(record.Changes);
    rt::Variant assigned;
    bool identitySent = false;
    const int identity = t_.Identity;
    if (identity >= 0) {
      for (const data::TDeltaChange* change : order_)
        if (change->Column == identity) identitySent = !IsUnassigned(change->NewValue);
      if (!identitySent) {
        assigned = NextIdentity();
        if (std::find(shape_.begin(), shape_.end(), identity) == shape_.end()) {
          const auto at = std::upper_bound(shape_.begin(), shape_.end(), identity) - shape_.begin();
          shape_.insert(shape_.begin() + at, identity);
          order_.insert(order_.begin() + at, nullptr);
        }
      }
    }
    if (shape_.empty())
      throw rt::Exception("Record " + std::to_string(index) + " inserts no column");
    StatementUse use(ShapedStatement(t_.Inserts, &DeltaApplier::InsertText));
    for (size_t k = 0; k < shape_.size(); ++k) {
      const int column = shape_[k];
      const rt::Variant& value =
          (column == identity && !identitySent) ? assigned : order_[k]->NewValue;
      BindForColumn(*use, static_cast<int>(k + 1), value, t_.Columns[column].Kind);
    }
    db_.Run(*use);
    if (!identitySent && identity >= 0)
      result.AssignedValues.push_back({index, identity, assigned});
  }

  rt::Variant NextIdentity() {
    if (!identityLocked_) db_.Driver().LockForIdentity(t_.Table);
    identityLocked_ = true;
    StatementUse use(Prepared(t_.NextIdentity, t_.NextIdentityText));
    db_.StepRow(*use);
    return rt::Variant(static_cast<long long>(use->Integer(0)));
  }

  void BindKeys(Statement& stmt, int first, const data::TDeltaRecord& record) {
    for (size_t k = 0; k < t_.Keys.size(); ++k)
      BindForColumn(stmt, first + static_cast<int>(k), Compared(record.KeyValues[k]),
                    t_.Columns[t_.Keys[k]].Kind);
  }

  void Modify(size_t index, const data::TDeltaRecord& record, data::TApplyResult& result) {
    TakeShape(record.Changes);
    if (shape_.empty()) {
      // Nothing changed: the row must still be there.
      StatementUse use(Prepared(t_.Exists, t_.ExistsText));
      BindKeys(*use, 1, record);
      if (!db_.StepRow(*use)) NotFound(index, result);
      return;
    }
    StatementUse use(ShapedStatement(t_.Updates, &DeltaApplier::UpdateText));
    const int count = static_cast<int>(shape_.size());
    for (int k = 0; k < count; ++k)
      BindForColumn(*use, k + 1, order_[k]->NewValue, t_.Columns[shape_[k]].Kind);
    BindKeys(*use, count + 1, record);
    if (delta_.UpdateMode == data::TUpdateMode::WhereChanged)
      for (int k = 0; k < count; ++k)
        BindForColumn(*use, count + static_cast<int>(t_.Keys.size()) + k + 1,
                      Compared(order_[k]->OldValue), t_.Columns[shape_[k]].Kind);
    if (db_.Run(*use) == 0) NotFound(index, result);
  }

  void Delete(size_t index, const data::TDeltaRecord& record, data::TApplyResult& result) {
    StatementUse use(Prepared(t_.Delete, t_.DeleteText));
    BindKeys(*use, 1, record);
    if (db_.Run(*use) == 0) NotFound(index, result);
  }

  // Names the row by its table and old key values, so that the person sees
  // which record another user changed.
  void NotFound(size_t index, data::TApplyResult& result) {
    const data::TDeltaRecord& record = delta_.Records[index];
    std::string row;
    for (size_t k = 0; k < t_.Keys.size() && k < record.KeyValues.size(); ++k)
      row += (k ? ", " : " ") + delta_.Columns[t_.Keys[k]].Name + " = " +
             record.KeyValues[k].AsString();
    result.Errors.push_back({index, data::TApplyErrorKind::RowNotFound, 0,
                             "Record not found or changed by another user: " + t_.Table + row});
  }

  Database& db_;
  const data::TDelta& delta_;
  ApplyTarget& t_;
  std::string text_;
  // The table's identity lock is taken once per apply.
  bool identityLocked_ = false;
  std::vector<const data::TDeltaChange*> order_;
  std::vector<int> shape_;
};

// What a target is kept by: the provider, the table, the delta's columns
// (name and identity flag), its key columns and how it finds changed rows.
std::string TargetKey(const Provider& provider, const std::string& table,
                      const data::TDelta& delta) {
  std::string key = provider.Name + '\0' + table + '\0';
  for (const data::TColumnDesc& column : delta.Columns)
    key.append(column.Name).append(column.AutoIncrement ? "\1" : "\2");
  key += '\0';
  for (int c : delta.KeyColumns) key.append(std::to_string(c)).append(",");
  key += delta.UpdateMode == data::TUpdateMode::WhereChanged ? 'c' : 'k';
  return key;
}

}  // namespace

std::shared_ptr<ApplyTarget> SqliteAppServer::TargetOf(const Provider& provider,
                                                       const data::TDelta& delta) {
  const std::string& table = delta.MainTable.empty() ? provider.MainTable : delta.MainTable;
  if (table.empty())
    throw rt::Exception("Provider '" + provider.Name + "' has no main table to apply changes to");
  CheckTable(provider, table);
  TargetBuilder builder(*db_, provider, delta);
  const std::string key = TargetKey(provider, table, delta);
  if (const auto found = targets_.find(key); found != targets_.end()) {
    builder.CheckServed(*found->second);
    builder.CheckRowsFound(*found->second);
    return found->second;
  }
  std::shared_ptr<ApplyTarget> built = builder.Build(table);
  if (targets_.size() >= kTargetsKept) targets_.clear();
  return targets_.emplace(key, std::move(built)).first->second;
}

data::TApplyResult SqliteAppServer::ApplyUpdates(const std::string& providerName,
                                                 const data::TDelta& delta, int maxErrors) {
  const Provider& provider = FindProvider(providerName);
  // Where a failed statement spoils its transaction, the records are first
  // applied straight; once one fails, the apply starts over with a savepoint
  // around each record, so that the others still land.
  const bool failureSpoils = db_->Driver().FailureSpoilsTransaction();
  for (bool eachApart = false;; eachApart = true) {
    WriteScope scope(*db_);
    const std::shared_ptr<ApplyTarget> target = TargetOf(provider, delta);
    DeltaApplier applier(*db_, delta, *target);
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
