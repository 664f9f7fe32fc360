#include "appserver/SqliteAppServer.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

#include "appserver/Database.h"
#include "appserver/SqlFunctions.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace appserver {
namespace {

rt::TDateTime SystemNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return rt::TDateTime(rt::EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                       rt::EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, millis));
}

std::string ReadFile(const std::string& path, const char* what) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw rt::Exception(std::string("Cannot read the ") + what + " " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool HasTables(Database& db) {
  const StatementPtr s = db.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' LIMIT 1");
  StatementUse use(s);
  return db.StepRow(*use);
}

// Size in parentheses of a declared type ("CHAR(12)" gives 12), or 0.
int DeclaredSize(const std::string& type) {
  const size_t open = type.find('(');
  return open == std::string::npos ? 0 : std::atoi(type.c_str() + open + 1);
}

// Type, size and fixed width of a column from its declared type.
void DescribeDeclared(const char* declared, data::TColumnDesc& column) {
  using data::TFieldType;
  const std::string type = rt::UpperCase(declared);
  auto starts = [&](const char* prefix) { return type.rfind(prefix, 0) == 0; };
  if (starts("CHAR") || starts("NCHAR")) {
    column.DataType = TFieldType::String, column.FixedChar = true;
    column.Size = DeclaredSize(type);
  } else if (starts("VARCHAR") || starts("NVARCHAR")) {
    column.DataType = TFieldType::String, column.Size = DeclaredSize(type);
  } else if (starts("TEXT") || starts("CLOB")) {
    column.DataType = TFieldType::Memo;
  } else if (starts("SMALLINT") || starts("TINYINT")) {
    column.DataType = TFieldType::SmallInt;
  } else if (starts("BIGINT")) {
    column.DataType = TFieldType::LargeInt;
  } else if (starts("INT")) {
    column.DataType = TFieldType::Integer;
  } else if (starts("MONEY")) {
    column.DataType = TFieldType::Currency;
  } else if (starts("FLOAT") || starts("REAL") || starts("DOUBLE") || starts("NUMERIC") ||
             starts("DECIMAL")) {
    column.DataType = TFieldType::Float;
  } else if (starts("DATETIME") || starts("SMALLDATETIME")) {
    column.DataType = TFieldType::DateTime;
  } else if (starts("DATE")) {
    column.DataType = TFieldType::Date;
  } else if (starts("TIME")) {
    column.DataType = TFieldType::Time;
  } else if (starts("BLOB")) {
    column.DataType = TFieldType::Blob;
  } else if (starts("BOOL") || starts("BIT")) {
    column.DataType = TFieldType::Boolean;
  }
}

bool ListHas(const std::vector<std::string>& names, const char* name) {
  for (const std::string& n : names)
    if (rt::SameText(n, name)) return true;
  return false;
}

// Column descriptions of a prepared statement, and how each column's cells
// are read.
void DescribeColumns(sqlite3* db, sqlite3_stmt* stmt, const Provider& provider,
                     data::TDataPacket& packet, std::vector<StorageKind>& kinds) {
  const int count = sqlite3_column_count(stmt);
  packet.Columns.resize(count);
  kinds.resize(count);
  for (int c = 0; c < count; ++c) {
    data::TColumnDesc& column = packet.Columns[c];
    column.Name = sqlite3_column_name(stmt, c);
    const char* declared = sqlite3_column_decltype(stmt, c);
    kinds[c] = StorageOf(declared);
    if (!declared) continue;
    DescribeDeclared(declared, column);
    const char* table = sqlite3_column_table_name(stmt, c);
    const char* origin = sqlite3_column_origin_name(stmt, c);
    const char* schema = sqlite3_column_database_name(stmt, c);
    if (!table || !origin) continue;
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    if (sqlite3_table_column_metadata(db, schema, table, origin, nullptr, nullptr, &notNull,
                                      &primaryKey, &autoIncrement) == SQLITE_OK)
      column.Required = notNull != 0;
    if (rt::SameText(table, provider.MainTable)) {
      column.Flags.InKey = ListHas(provider.KeyFields, origin);
      column.AutoIncrement = rt::SameText(origin, provider.IdentityField) || autoIncrement;
      // The server fills the identity in, so the client need not.
      if (column.AutoIncrement) column.Required = false;
    }
  }
}

rt::Variant ReadCell(sqlite3_stmt* stmt, int c, StorageKind kind) {
  switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_NULL:
      return rt::Variant::Null();
    case SQLITE_INTEGER:
      if (kind == StorageKind::Float) return rt::Variant(sqlite3_column_double(stmt, c));
      return rt::Variant(static_cast<long long>(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT:
      return rt::Variant(sqlite3_column_double(stmt, c));
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      const std::string_view view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
      rt::TDateTime date;
      if (kind == StorageKind::Date && ParseDateText(view, date)) return rt::Variant(date);
      return rt::Variant(view);
    }
  }
}

// An expression column has no declared type: integers read as integers,
// any float makes it a float column, text that is all dates makes it a date
// column, other text a string as wide as its longest value.
void TypeFromValues(data::TDataPacket& packet, size_t c) {
  using K = rt::Variant::Kind;
  const size_t columns = packet.ColumnCount(), rows = packet.RowCount();
  bool anyInt = false, anyDouble = false, anyText = false, allDates = true;
  size_t width = 1;
  for (size_t r = 0; r < rows; ++r) {
    const rt::Variant& v = packet.Cells[r * columns + c];
    if (v.kind() == K::Int) anyInt = true;
    if (v.kind() == K::Double) anyDouble = true;
    if (v.kind() == K::String) {
      anyText = true;
      width = std::max(width, v.StringRef().size());
      rt::TDateTime date;
      allDates = allDates && ParseDateText(v.StringRef(), date);
    }
  }
  data::TColumnDesc& column = packet.Columns[c];
  if (anyText && allDates && !anyInt && !anyDouble) {
    column.DataType = data::TFieldType::DateTime;
    for (size_t r = 0; r < rows; ++r) {
      rt::Variant& v = packet.Cells[r * columns + c];
      rt::TDateTime date;
      if (v.kind() == K::String && ParseDateText(v.StringRef(), date)) v = rt::Variant(date);
    }
  } else if (anyText || (!anyInt && !anyDouble)) {
    column.DataType = data::TFieldType::String;
    column.Size = static_cast<int>(width);
  } else {
    column.DataType = anyDouble ? data::TFieldType::Float : data::TFieldType::LargeInt;
  }
}

}  // namespace

SqliteAppServer::SqliteAppServer(ServerOptions options)
    : options_(std::move(options)), clock_(options_.Clock ? options_.Clock : SystemNow) {
  db_ = std::make_unique<Database>(options_.DatabasePath, &clock_, options_.StatementCacheSize);
  if (!options_.SchemaPath.empty() && !HasTables(*db_)) {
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
  const StatementPtr prepared = db_->PrepareModule(own ? provider.Sql : commandText);
  StatementUse use(prepared);
  sqlite3_stmt* stmt = *use;
  for (size_t k = 0; k < prepared->ParamNames.size(); ++k) {
    const data::TParam* param = params.FindParam(prepared->ParamNames[k]);
    if (!param) throw rt::Exception("Parameter '" + prepared->ParamNames[k] + "' has no value");
    BindParam(stmt, static_cast<int>(k + 1), *param);
  }

  data::TDataPacket packet;
  std::vector<StorageKind> kinds;
  DescribeColumns(db_->Handle(), stmt, provider, packet, kinds);
  const int columns = static_cast<int>(kinds.size());
  while (db_->StepRow(stmt))
    for (int c = 0; c < columns; ++c) packet.Cells.push_back(ReadCell(stmt, c, kinds[c]));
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
