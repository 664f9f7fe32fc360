/*
 * Caches table metadata under trimmed, upper-cased names and fills each entry on its first Add. A
 * SQLite connection takes precedence over the application server: the first goes through
 * ReadCatalogue and its prepared queries, the second through ReadRemote and ExecRemoteFunctionTS.
 * The entry is built apart and put in the map last, so a failed read leaves the map unchanged.
 * Lookups work on the stored entries alone and never trigger a load.
 */
#include "sqlparser/DataDictionary.h"

#include <sqlite3.h>

#include "rt/Exception.h"
#include "rt/Text.h"

namespace sqlparser {

namespace {

std::string KeyOf(std::string_view name) {
  return rt::UpperCase(rt::Trim(name));
}

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The suite's row identifiers: "RMT_" at the start of a word.
bool IsRowIdentifierName(std::string_view name) {
  // Looks at each occurrence until one starts a word: "RMT_ID" and "A.RMT_ID" match, while
  // "XRMT_ID" and "_RMT_ID" do not, since letters, digits and the underscore continue a word.
  const std::string upper = rt::UpperCase(name);
  for (size_t at = upper.find("RMT_"); at != std::string::npos; at = upper.find("RMT_", at + 1)) {
    if (at == 0 || !IsWordChar(upper[at - 1])) return true;
  }
  return false;
}

// A prepared catalogue query whose names are bound, never spliced.
class CatalogueQuery {
 public:
  CatalogueQuery(sqlite3* db, const char* sql, std::initializer_list<std::string_view> names)
      : db_(db) {
    // When this throws, the destructor does not run. Nothing is left to finalize, because SQLite
    // sets the statement to null on a failed prepare.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail();
    int index = 1;
    for (std::string_view name : names) {
      // Names bind in list order to ?1, ?2 and so on. SQLITE_TRANSIENT makes SQLite copy the text,
      // so the views need to live only as long as the constructor call.
      sqlite3_bind_text(stmt_, index++, name.data(), static_cast<int>(name.size()),
                        SQLITE_TRANSIENT);
    }
  }
  ~CatalogueQuery() { sqlite3_finalize(stmt_); }
  CatalogueQuery(const CatalogueQuery&) = delete;
  CatalogueQuery& operator=(const CatalogueQuery&) = delete;

  // Must return true before Text or Integer is read, as the columns belong to the current row.
  // False means the rows have run out; any other result throws.
  bool Next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail();
    return false;
  }
  std::string Text(int column) const {
    // A NULL column reads as "". The text is copied because SQLite's pointer does not outlast the
    // next step.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
  }
  int64_t Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  [[noreturn]] void Fail() {
    throw rt::Exception(std::string("Catalogue read failed: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

// Value is set from Key, which relies on Key being declared first in the struct. A name of blanks
// leaves both empty; otherwise Value keeps the name untrimmed.
TZDiccTablePairStr::TZDiccTablePairStr(std::string_view name)
    : Key(KeyOf(name)), Value(Key.empty() ? std::string() : std::string(name)) {}

int TZDiccTablePairStrList::Add(std::string_view fieldName) {
  if (Contains(fieldName)) return -1;
  items_.emplace_back(fieldName);
  return static_cast<int>(items_.size()) - 1;
}

int TZDiccTablePairStrList::IndexOf(std::string_view fieldName) const {
  const std::string key = KeyOf(fieldName);
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].Key == key) return static_cast<int>(i);
  }
  return -1;
}

std::string TZDiccTablePairStrList::Value(std::string_view fieldName) const {
  const int index = IndexOf(fieldName);
  return index < 0 ? std::string() : items_[index].Value;
}

std::string TZDiccTableConstraintItem::AsString() const {
  std::string text;
  for (const TZDiccTablePairStr& field : Fields.Items()) {
    if (!text.empty()) text += FieldsSeparator;
    text += rt::Trim(field.Value);
  }
  return text;
}

TZDiccTableConstraintItem& TZDiccTableConstraintList::Add(std::string_view constraintName) {
  // An existing constraint is returned unchanged, with the spelling of its first Add. The
  // reference stays valid while others are added, since map nodes do not move.
  auto [it, added] = items_.try_emplace(KeyOf(constraintName));
  if (added) it->second.ConstraintName = std::string(constraintName);
  return it->second;
}

TZDiccTableConstraintItem& TZDiccTableConstraintList::Add(std::string_view constraintName,
                                                          std::string_view fieldName) {
  TZDiccTableConstraintItem& item = Add(constraintName);
  item.Fields.Add(rt::Trim(fieldName));
  return item;
}

bool TZDiccTableConstraintList::ContainsKeyWithField(std::string_view fieldName) const {
  for (const auto& [key, item] : items_) {
    if (item.Fields.Contains(fieldName)) return true;
  }
  return false;
}

bool TZDiccTableItem::ContainsFieldName(std::string_view fieldName) const {
  return TableFieldNames.Contains(fieldName);
}

// A name that was set wins and needs no query. Otherwise the connection must have a GN_PSEGU
// table, or preparing the query throws, and that exception also leaves through Add.
std::string TZDiccTables::SchemaName() {
  if (!rt::Trim(schemaName_).empty()) return rt::Trim(schemaName_);
  if (!connection_) return {};
  CatalogueQuery query(connection_, "SELECT NOM_SQUE FROM GN_PSEGU", {});
  // Not kept when empty, so the next read asks again.
  if (query.Next()) schemaName_ = rt::Trim(query.Text(0));
  return schemaName_;
}

void TZDiccTables::Add(std::string_view tableName) {
  const std::string key = KeyOf(tableName);
  // A stored entry ends the call here, so changing the connection or the fetch options affects
  // only tables added later.
  if (key.empty() || tables_.count(key)) return;
  auto item = std::make_unique<TZDiccTableItem>();
  item->TableName = key;
  item->TableNameDB = key;
  if (connection_) {
    ReadCatalogue(*item);
  } else if (dcomConnection_ && !ReadRemote(*item)) {
    // A failed read leaves no entry: the next use reads again.
    return;
  }
  tables_.emplace(key, std::move(item));
}

void TZDiccTables::ReadCatalogue(TZDiccTableItem& item) {
  // A schema of SQLite is a database of the connection; a schema name the
  // connection does not have qualifies nothing.
  std::string schema = SchemaName();
  if (!schema.empty()) {
    CatalogueQuery known(connection_, "SELECT 1 FROM pragma_database_list WHERE name = ?1",
                         {schema});
    // Only the local copy falls back to "main"; the name held by the dictionary stays as it was.
    if (!known.Next()) schema = "main";
  } else {
    schema = "main";
  }
  const std::string& key = item.TableName;
  // The foreign keys are read before the primary key because the choice of the row identifier
  // below asks whether a column belongs to one of them.
  if (fetchOnAdd_ & zdFaoKeyFields) {
    CatalogueQuery keys(connection_,
                        "SELECT id, \"table\", \"from\" FROM pragma_foreign_key_list(?1, ?2) "
                        "ORDER BY id, seq",
                        {key, schema});
    while (keys.Next()) {
      // The catalogue gives a number, not a name, so one is made up: key 0 of ORDERS becomes
      // "FK_ORDERS_0". The rows of a key over several columns share the id and so gather in one
      // item, in seq order.
      const std::string name = "FK_" + key + "_" + std::to_string(keys.Integer(0));
      TZDiccTableConstraintItem& fk = item.TableFKList.Add(name, keys.Text(2));
      fk.ReferenceTable = keys.Text(1);
    }
    CatalogueQuery primary(connection_,
                           "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk",
                           {key, schema});
    while (primary.Next()) {
      const std::string column = primary.Text(0);
      item.TablePK.Fields.Add(column);
      // The first suitable column in key order wins, and a column that is also part of a foreign
      // key is passed over.
      if (item.TableFieldRMT.empty() && IsRowIdentifierName(column) &&
          !item.TableFKList.ContainsKeyWithField(column)) {
        item.TableFieldRMT = KeyOf(column);
      }
    }
  }
  // The key is upper-cased, so the match ignores case to recover the real spelling. Views are not
  // of type 'table' and keep the key as their database name.
  CatalogueQuery spelling(connection_,
                          "SELECT name FROM pragma_table_list WHERE name = ?1 COLLATE NOCASE AND "
                          "schema = ?2 AND type = 'table'",
                          {key, schema});
  if (spelling.Next() && !rt::Trim(spelling.Text(0)).empty()) {
    item.TableNameDB = rt::Trim(spelling.Text(0));
  }
  CatalogueQuery columns(connection_, "SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid",
                         {key, schema});
  while (columns.Next()) {
    const std::string column = columns.Text(0);
    if (item.TableFieldNames.Contains(column)) continue;
    if (fetchOnAdd_ & zdFaoFields) item.TableFieldNames.Add(KeyOf(column));
    // Fallback for a table without a primary key: its first column named like a row identifier is
    // taken.
    if ((fetchOnAdd_ & zdFaoKeyFields) && item.TablePK.Fields.Count() == 0 &&
        item.TableFieldRMT.empty() && IsRowIdentifierName(column)) {
      item.TableFieldRMT = column;
    }
  }
}

bool TZDiccTables::ReadRemote(TZDiccTableItem& item) {
  rt::Variant out;
  std::string error;
  if (ExecRemoteFunctionTS(dcomConnection_, "CamposTabla", rt::Variant::Array{item.TableName}, out,
                           error) != 0) {
    return false;
  }
  // The results must start with an array of column names, as in {{"ID", "NAME"}}. Another shape
  // counts as a failed read, while an empty inner array passes and stores a table without columns.
  if (!out.IsArray() || out.AsArray().empty() || !out.AsArray()[0].IsArray()) return false;
  for (const rt::Variant& name : out.AsArray()[0].AsArray()) {
    item.TableFieldNames.Add(name.AsString());
  }
  return true;
}

void TZDiccTables::AddOrSetValue(std::string_view tableName, std::string_view fieldName) {
  const std::string key = KeyOf(tableName);
  // Creates the entry when absent. From then on the table counts as present, so a later Add of the
  // table alone loads nothing.
  auto& item = tables_[key];
  if (!item) {
    item = std::make_unique<TZDiccTableItem>();
    item->TableName = key;
    item->TableNameDB = key;
  }
  item->TableFieldNames.Add(KeyOf(fieldName));
}

const TZDiccTableItem* TZDiccTables::Find(std::string_view key) const {
  // Expects a key already trimmed and upper-cased, as it does no conversion; the other lookups
  // pass theirs through KeyOf first.
  const auto it = tables_.find(std::string(key));
  return it == tables_.end() ? nullptr : it->second.get();
}

bool TZDiccTables::ContainsKeyValue(std::string_view tableName, std::string_view fieldName) const {
  const TZDiccTableItem* item = Find(KeyOf(tableName));
  return item && item->TableFieldNames.Contains(fieldName);
}

std::string TZDiccTables::getTableFieldName(std::string_view tableName, std::string_view fieldName,
                                            bool completeField) const {
  if (!ContainsKeyValue(tableName, fieldName)) return {};
  const TZDiccTableItem* item = Find(KeyOf(tableName));
  const std::string db = rt::Trim(item->TableNameDB);
  // With the database name "Orders", field "Id" gives "Orders.Id"; the field keeps the caller's
  // spelling.
  if (completeField && !db.empty()) return db + "." + std::string(fieldName);
  return std::string(fieldName);
}

int TZDiccTables::ExecRemoteFunctionTS(data::IAppServer* server, const std::string& functionName,
                                       const rt::Variant& dataIn, rt::Variant& dataOut,
                                       std::string& error) {
  dataOut = rt::Variant();
  error.clear();
  try {
    // The server receives one array with the function name first and the arguments after it, for
    // example {"CamposTabla", "ORDERS"}.
    rt::Variant::Array input{functionName};
    if (dataIn.IsArray()) {
      const rt::Variant::Array& in = dataIn.AsArray();
      input.insert(input.end(), in.begin(), in.end());
    }
    if (!server) throw rt::Exception("No application server connection");
    std::vector<rt::Variant> args{std::move(input), rt::Variant()};
    const int status = static_cast<int>(server->CallMethod("Generic", args).AsInteger());
    // Set only once the call has returned: results are an array from here on, even when there are
    // none, and stay unassigned if the call threw.
    dataOut = rt::Variant::Array{};
    if (args[1].IsArray() && !args[1].AsArray().empty()) {
      // The second argument comes back as error text followed by results: {"", X, Y} gives an
      // empty error and {X, Y}.
      const rt::Variant::Array& output = args[1].AsArray();
      error = output[0].AsString();
      dataOut = rt::Variant::Array(output.begin() + 1, output.end());
    }
    return status;
  } catch (const std::exception& e) {
    // A text already received from the server is kept rather than replaced by the exception's.
    if (rt::Trim(error).empty()) {
      std::string quoted;
      for (char c : functionName) quoted += c == '\'' ? std::string("''") : std::string(1, c);
      error = "Error al llamar la función remota '" + quoted + "'\r\nError: " + e.what();
    }
    return 1;
  }
}

}  // namespace sqlparser
