// The data dictionary: a cache of table metadata the analyser consults to
// find the table of a column. For each table it holds the column names, the
// primary key, the foreign keys, the name as the database spells it and the
// row-identifier column (the first key column named RMT_...).
//
// Entries are loaded one table at a time when first added: from a SQLite
// database's catalogue (`Connection`: columns, primary key and foreign keys)
// or, with only an application server (`DCOMConnection`), from its remote
// function "CamposTabla" (column names only). Table names reach both only as
// bound values. A dictionary without either stores empty entries. A read
// that fails stores nothing, so the next Add reads again; an entry once
// stored is never reloaded.
//
// Names are compared without regard to case: every key is the trimmed,
// upper-cased name. Texts are UTF-8. One thread uses a dictionary.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/AppServer.h"
#include "rt/Variant.h"

struct sqlite3;

namespace sqlparser {

// One name: its key (trimmed, upper-cased) and the text as given.
struct TZDiccTablePairStr {
  explicit TZDiccTablePairStr(std::string_view name);
  std::string Key;
  std::string Value;
};

// A set of names in insertion order.
class TZDiccTablePairStrList {
 public:
  // The new pair's index, or -1 when the name is there already.
  int Add(std::string_view fieldName);
  int IndexOf(std::string_view fieldName) const;
  bool Contains(std::string_view fieldName) const { return IndexOf(fieldName) >= 0; }
  // The name as first given; empty when absent.
  std::string Value(std::string_view fieldName) const;
  const std::vector<TZDiccTablePairStr>& Items() const { return items_; }
  size_t Count() const { return items_.size(); }

 private:
  std::vector<TZDiccTablePairStr> items_;
};

// One key constraint.
struct TZDiccTableConstraintItem {
  std::string ConstraintName;
  TZDiccTablePairStrList Fields;
  std::string ReferenceTable;
  char FieldsSeparator = ';';
  // The columns joined by the separator.
  std::string AsString() const;
};

// The foreign keys of a table, by constraint name.
class TZDiccTableConstraintList {
 public:
  TZDiccTableConstraintItem& Add(std::string_view constraintName);
  TZDiccTableConstraintItem& Add(std::string_view constraintName, std::string_view fieldName);
  bool ContainsKeyWithField(std::string_view fieldName) const;
  const std::map<std::string, TZDiccTableConstraintItem>& Items() const { return items_; }

 private:
  std::map<std::string, TZDiccTableConstraintItem> items_;
};

struct TZDiccTableItem {
  std::string TableName;
  std::string TableNameDB;
  TZDiccTablePairStrList TableFieldNames;
  TZDiccTableConstraintItem TablePK;
  TZDiccTableConstraintList TableFKList;
  std::string TableFieldRMT;
  bool isValid() const { return TableFieldNames.Count() > 0; }
  bool ContainsFieldName(std::string_view fieldName) const;
};

enum TZDiccFetchOnAddOption : unsigned { zdFaoFields = 1, zdFaoKeyFields = 2 };

class TZDiccTables {
 public:
  explicit TZDiccTables(const void* owner = nullptr) : owner_(owner) {}

  const void* Owner() const { return owner_; }
  sqlite3* Connection() const { return connection_; }
  void SetConnection(sqlite3* connection) { connection_ = connection; }
  data::IAppServer* DCOMConnection() const { return dcomConnection_; }
  void SetDCOMConnection(data::IAppServer* server) { dcomConnection_ = server; }
  // The schema that qualifies table names: read once from GN_PSEGU through
  // the connection when not set, and kept once found.
  std::string SchemaName();
  void SetSchemaName(std::string_view schema) { schemaName_ = std::string(schema); }
  unsigned FetchOnAddOptions() const { return fetchOnAdd_; }
  void SetFetchOnAddOptions(unsigned options) { fetchOnAdd_ = options; }

  // Loads the table unless it is present (or the name is blank). Raises the
  // database's error of a catalogue read (nothing is stored then).
  void Add(std::string_view tableName);
  void Add(std::string_view tableName, std::string_view fieldName) {
    AddOrSetValue(tableName, fieldName);
  }
  // Records one column by hand, without any connection.
  void AddOrSetValue(std::string_view tableName, std::string_view fieldName);
  bool ContainsKeyValue(std::string_view tableName, std::string_view fieldName) const;
  // Empty unless the table holds the column; then the column as given, led
  // by the table's database name and a period when `completeField`.
  std::string getTableFieldName(std::string_view tableName, std::string_view fieldName,
                                bool completeField) const;
  // The entry of a key (trimmed, upper-cased), or none.
  const TZDiccTableItem* Find(std::string_view key) const;
  size_t Count() const { return tables_.size(); }

  // Calls `functionName` on the server's generic entry with the elements of
  // `dataIn` (an array, or nothing). Returns the server's status, 1 when the
  // call failed; `dataOut` gets the results after the error text, `error`
  // that text (or the failure's description). Raises nothing.
  static int ExecRemoteFunctionTS(data::IAppServer* server, const std::string& functionName,
                                  const rt::Variant& dataIn, rt::Variant& dataOut,
                                  std::string& error);

 private:
  // Raises the database's error.
  void ReadCatalogue(TZDiccTableItem& item);
  // False when the server could not give the columns.
  bool ReadRemote(TZDiccTableItem& item);

  const void* owner_;
  sqlite3* connection_ = nullptr;
  data::IAppServer* dcomConnection_ = nullptr;
  std::string schemaName_;
  unsigned fetchOnAdd_ = zdFaoFields;
  std::map<std::string, std::unique_ptr<TZDiccTableItem>> tables_;
};

}  // namespace sqlparser
