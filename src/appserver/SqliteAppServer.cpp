#include "appserver/SqliteAppServer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "appserver/Database.h"
#include "appserver/SqlFunctions.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace appserver {
namespace {

std::string ReadFile(const std::string& path, const char* what) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw rt::Exception(std::string("Cannot read the ") + what + " " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Size in parentheses of a declared type ("CHAR(12)" gives 12), or 0.
int DeclaredSize(const std::string& type) {
  const size_t open = type.find('(');
  return open == std::string::npos ? 0 : std::atoi(type.c_str() + open + 1);
}

// Type, size and fixed width of a column from its declared type.
void DescribeDeclared(const char* declared, data::TColumnDesc& column) {
  const SqlType type = ClassifySqlType(declared);
  column.DataType = type.FieldType;
  column.FixedChar = type.FixedChar;
  if (type.FieldType == data::TFieldType::String) column.Size = DeclaredSize(declared);
}

bool ListHas(const std::vector<std::string>& names, const char* name) {
  for (const std::string& n : names)
    if (rt::SameText(n, name)) return true;
  return false;
}

// How the cells of one column are read.
struct CellReading {
  StorageKind Kind = StorageKind::Other;
  bool FixedChar = false;
};

// Column descriptions of a prepared statement, and how each column's cells
// are read. Only columns of the provider's main table are written back:
// joined and expression columns have InUpdate and InWhere off.
void DescribeColumns(sqlite3* db, sqlite3_stmt* stmt, const Provider& provider,
                     data::TDataPacket& packet, std::vector<CellReading>& readings) {
  const int count = sqlite3_column_count(stmt);
  packet.Columns.resize(count);
  readings.resize(count);
  for (int c = 0; c < count; ++c) {
    data::TColumnDesc& column = packet.Columns[c];
    column.Name = sqlite3_column_name(stmt, c);
    const char* declared = sqlite3_column_decltype(stmt, c);
    const char* table = sqlite3_column_table_name(stmt, c);
    const char* origin = sqlite3_column_origin_name(stmt, c);
    const char* schema = sqlite3_column_database_name(stmt, c);
    // Without a main table of its own the provider updates the client's.
    const bool mainTable =
        table && origin && (provider.MainTable.empty() || rt::SameText(table, provider.MainTable));
    if (!mainTable) column.Flags.InUpdate = column.Flags.InWhere = false;
    readings[c].Kind = StorageOf(declared);
    if (!declared) continue;
    DescribeDeclared(declared, column);
    readings[c].FixedChar = column.FixedChar;
    if (!table || !origin) continue;
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    if (sqlite3_table_column_metadata(db, schema, table, origin, nullptr, nullptr, &notNull,
                                      &primaryKey, &autoIncrement) == SQLITE_OK)
      column.Required = notNull != 0 && mainTable;  // only what is written back
    if (mainTable && !provider.MainTable.empty()) {
      column.Flags.InKey = ListHas(provider.KeyFields, origin);
      column.AutoIncrement = rt::SameText(origin, provider.IdentityField) || autoIncrement;
      // The server fills the identity in, so the client need not.
      if (column.AutoIncrement) column.Required = false;
    }
  }
}

// A cell as the column's field stores it: fixed-char text without trailing
// blanks, empty text as null.
rt::Variant ReadCell(sqlite3_stmt* stmt, int c, CellReading reading) {
  switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_NULL:
      return rt::Variant::Null();
    case SQLITE_INTEGER:
      if (reading.Kind == StorageKind::Float) return rt::Variant(sqlite3_column_double(stmt, c));
      return rt::Variant(static_cast<long long>(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT:
      return rt::Variant(sqlite3_column_double(stmt, c));
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      std::string_view view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
      if (reading.FixedChar)
        while (!view.empty() && static_cast<unsigned char>(view.back()) <= ' ')
          view.remove_suffix(1);
      if (view.empty()) return rt::Variant::Null();
      rt::TDateTime date;
      if (reading.Kind == StorageKind::Date && ParseDateText(view, date)) return rt::Variant(date);
      return rt::Variant(view);
    }
  }
}

// An expression column has no declared type: integers read as integers,
// any float makes it a float column, text that is all dates makes it a date
// column, other text a string without a size limit (values set later may be
// longer than any read).
void TypeFromValues(data::TDataPacket& packet, size_t c) {
  using K = rt::Variant::Kind;
  const size_t columns = packet.ColumnCount(), rows = packet.RowCount();
  bool anyInt = false, anyDouble = false, anyText = false, allDates = true;
  for (size_t r = 0; r < rows; ++r) {
    const rt::Variant& v = packet.At(r, c);
    if (v.kind() == K::Int) anyInt = true;
    if (v.kind() == K::Double) anyDouble = true;
    if (v.kind() == K::String) {
      anyText = true;
      rt::TDateTime date;
      allDates = allDates && ParseDateText(v.StringRef(), date);
    }
  }
  data::TColumnDesc& column = packet.Columns[c];
  if (anyText && allDates && !anyInt && !anyDouble) {
    column.DataType = data::TFieldType::DateTime;
    for (size_t r = 0; r < rows; ++r) {
      const rt::Variant& v = packet.At(r, c);
      rt::TDateTime date;
      if (v.kind() == K::String && ParseDateText(v.StringRef(), date))
        packet.Pooled.Set(r * columns + c, rt::Variant(date));
    }
  } else if (anyText || (!anyInt && !anyDouble)) {
    column.DataType = data::TFieldType::String;
    column.Size = 0;
  } else {
    column.DataType = anyDouble ? data::TFieldType::Float : data::TFieldType::LargeInt;
  }
}

}  // namespace

SqliteAppServer::SqliteAppServer(ServerOptions options)
    : options_(std::move(options)), clock_(options_.Clock ? options_.Clock : rt::SystemNow) {
  db_ = std::make_unique<Database>(options_.DatabasePath, &clock_, options_.StatementCacheSize,
                                   options_.CreateMissing);
  if (!options_.SchemaPath.empty() && !HasTables(db_->Handle(), "main")) {
    // All tables or none: a schema that fails half-way leaves no tables.
    WriteScope scope(*db_);
    db_->Exec(ReadFile(options_.SchemaPath, "schema"));
    scope.Commit();
  }
  for (const AttachedDatabase& attached : options_.Attached)
    db_->Attach(
        attached.Name, attached.Path,
        attached.SchemaPath.empty() ? std::string() : ReadFile(attached.SchemaPath, "schema"));
  if (!options_.ProvidersPath.empty()) providers_.LoadFile(options_.ProvidersPath);
  db_->GuardClientStatements();
}

SqliteAppServer::~SqliteAppServer() = default;

const Provider& SqliteAppServer::FindProvider(const std::string& name) const {
  const Provider* provider = providers_.Find(name);
  if (!provider) throw rt::Exception("Provider '" + name + "' not found on the application server");
  return *provider;
}

data::TDataPacket SqliteAppServer::GetRecords(const std::string& providerName,
                                              const std::string& commandText,
                                              const data::TParams& params) {
  const Provider& provider = FindProvider(providerName);
  const bool own = rt::Trim(commandText).empty();
  if (own && provider.Sql.empty())
    throw rt::Exception("Provider '" + provider.Name +
                        "' has no statement of its own and the client sent none");
  const ClientReach reach{ClientReach::Kind::Read, "provider " + provider.Name};
  const StatementPtr prepared = db_->PrepareModule(own ? provider.Sql : commandText, reach);
  StatementUse use(prepared);
  sqlite3_stmt* stmt = *use;
  for (size_t k = 0; k < prepared->ParamNames.size(); ++k) {
    const data::TParam* param = params.FindParam(prepared->ParamNames[k]);
    if (!param) throw rt::Exception("Parameter '" + prepared->ParamNames[k] + "' has no value");
    BindParam(stmt, static_cast<int>(k + 1), *param);
  }

  data::TDataPacket packet;
  std::vector<CellReading> readings;
  DescribeColumns(db_->Handle(), stmt, provider, packet, readings);
  const int columns = static_cast<int>(readings.size());
  // Each distinct value is kept once as the rows are read, so that a large
  // result never exists value by value; the data set takes the cells as they
  // are.
  while (db_->StepRow(stmt))
    for (int c = 0; c < columns; ++c) packet.Pooled.Append(ReadCell(stmt, c, readings[c]));
  packet.Pooled.ShrinkToFit();
  for (int c = 0; c < columns; ++c)
    if (packet.Columns[c].DataType == data::TFieldType::Unknown) TypeFromValues(packet, c);
  return packet;
}

void SqliteAppServer::BeginTransaction() {
  db_->BeginClient();
}
void SqliteAppServer::Commit() {
  db_->CommitClient();
}
void SqliteAppServer::Rollback() {
  db_->RollbackClient();
}
bool SqliteAppServer::InTransaction() const {
  return db_->InClientTransaction();
}

void SqliteAppServer::Execute(const std::string& sql) {
  db_->Exec(sql);
}

void SqliteAppServer::Execute(const std::string& sql, const std::vector<rt::Variant>& values) {
  const StatementPtr prepared = db_->Prepare(sql);
  StatementUse use(prepared);
  for (size_t k = 0; k < values.size(); ++k) BindVariant(*use, static_cast<int>(k + 1), values[k]);
  db_->Run(*use);
}

rt::TDateTime SqliteAppServer::Now() const {
  return clock_();
}

}  // namespace appserver
