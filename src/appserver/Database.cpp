#include "appserver/Database.h"

#include <cstdio>
#include <cstring>

#include "appserver/Dialect.h"
#include "appserver/SqlFunctions.h"
#include "rt/Text.h"

namespace appserver {
namespace {

// A new connection with the server's functions (the schema's collation among
// them) registered.
sqlite3* OpenConnection(const std::string& path, const std::function<rt::TDateTime()>* clock,
                        bool createMissing) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(
      path.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | (createMissing ? SQLITE_OPEN_CREATE : 0), nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw rt::Exception("Cannot open the database " + path + ": " + message);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  try {
    RegisterSqlFunctions(db, clock);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  return db;
}

void ExecOn(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw ESqlError(message, sqlite3_extended_errcode(db));
  }
}

// The number's shortest decimal text that reads back as the same double.
std::string NumberText(double value) {
  char buffer[32];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

// A file path as the path of a "file:" URI.
std::string UriPath(const std::string& path) {
  std::string uri;
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri;
}

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindDate(sqlite3_stmt* stmt, int index, rt::TDateTime date) {
  char out[kDateTextCapacity];
  const size_t n = FormatDateText(date, out);
  sqlite3_bind_text(stmt, index, out, static_cast<int>(n), SQLITE_TRANSIENT);
}

}  // namespace

bool HasTables(sqlite3* db, const char* schema) {
  const std::string sql =
      std::string("SELECT 1 FROM ") + schema + ".sqlite_master WHERE type = 'table' LIMIT 1";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return false;
  const bool any = sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  return any;
}

StorageKind StorageOf(const char* declared) {
  return declared ? ClassifySqlType(declared).Storage : StorageKind::Other;
}

Database::Database(const std::string& path, const std::function<rt::TDateTime()>* clock,
                   size_t cacheSize, bool createMissing)
    : db_(OpenConnection(path, clock, createMissing)),
      clock_(clock),
      cacheSize_(cacheSize ? cacheSize : 1),
      createMissing_(createMissing) {
  if (path != ":memory:" && !path.empty()) {
    try {
      ExecOn(db_, "PRAGMA journal_mode = WAL");
    } catch (...) {
      sqlite3_close(db_);
      throw;
    }
  }
}

Database::~Database() {
  cache_.clear();
  lru_.clear();
  sqlite3_close_v2(db_);
}

void Database::Exec(const std::string& sql) {
  ExecOn(db_, sql);
}

void Database::Raise() const {
  throw ESqlError(sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
}

StatementPtr Database::PrepareModule(const std::string& text, const ClientReach& reach) {
  return Cached(text, &reach);
}

StatementPtr Database::Prepare(const std::string& sql) {
  return Cached(sql, nullptr);
}

void Database::GuardClientStatements() {
  guard_.Install(db_);
  guarded_ = true;
}

StatementPtr Database::Cached(const std::string& key, const ClientReach* reach) {
  // Module texts and server SQL never share an entry: server SQL is keyed with
  // a leading NUL, which no module text has.
  const bool translate = reach != nullptr;
  const std::string cacheKey = translate ? key : std::string(1, '\0') + key;
  if (const auto it = cache_.find(cacheKey); it != cache_.end()) {
    const StatementPtr& found = it->second->second;
    if (reach && guarded_) StatementGuard::Check(*reach, found->Stmt, found->ChangesRows);
    lru_.splice(lru_.begin(), lru_, it->second);
    return found;
  }
  auto prepared = std::make_shared<PreparedStatement>();
  std::string sql = key;
  if (translate) {
    TranslatedSql translated = TranslateSql(key, attached_);
    if (translated.StatementCount > 1)
      throw rt::Exception("The SQL text holds " + std::to_string(translated.StatementCount) +
                          " statements; only one statement may be sent at a time");
    sql = std::move(translated.Text);
    prepared->ParamNames = std::move(translated.ParamNames);
  }
  PrepareInto(*prepared, sql, reach);
  lru_.emplace_front(cacheKey, prepared);
  cache_.emplace(cacheKey, lru_.begin());
  if (lru_.size() > cacheSize_) {
    cache_.erase(lru_.back().first);
    lru_.pop_back();
  }
  return prepared;
}

void Database::PrepareInto(PreparedStatement& prepared, const std::string& sql,
                           const ClientReach* reach) {
  const bool checked = reach && guarded_;
  if (checked) guard_.Begin(*reach);
  const int rc =
      sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &prepared.Stmt, nullptr);
  if (checked) prepared.ChangesRows = guard_.Finish(rc == SQLITE_OK ? prepared.Stmt : nullptr);
  if (rc != SQLITE_OK) Raise();
  if (!prepared.Stmt) throw rt::Exception("The SQL text holds no statement");
}

void Database::Run(sqlite3_stmt* stmt) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) Raise();
}

bool Database::StepRow(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) Raise();
  return false;
}

void Database::Attach(const std::string& name, const std::string& path,
                      const std::string& schemaSql) {
  const bool memory = path.empty() || path == ":memory:";
  if (!memory && !schemaSql.empty()) {
    // A new file gets its tables on a connection of its own, so that the
    // schema's plain table names land in it.
    sqlite3* file = OpenConnection(path, clock_, createMissing_);
    try {
      if (!HasTables(file, "main")) ExecOn(file, schemaSql);
    } catch (...) {
      sqlite3_close(file);
      throw;
    }
    sqlite3_close(file);
  }
  const StatementPtr attach = Prepare("ATTACH DATABASE ?1 AS " + QuoteName(name));
  {
    StatementUse use(attach);
    // A file the server may not create is attached read-write only.
    const std::string target = memory           ? ":memory:"
                               : createMissing_ ? path
                                                : "file:" + UriPath(path) + "?mode=rw";
    sqlite3_bind_text(*use, 1, target.c_str(), -1, SQLITE_TRANSIENT);
    Run(*use);
  }
  attached_.push_back(name);
  if (!memory) Exec("PRAGMA " + QuoteName(name) + ".journal_mode = WAL");
  if (memory && !schemaSql.empty()) {
    // A memory database is built apart and loaded into the attached schema.
    sqlite3* built = OpenConnection(":memory:", clock_, true);
    sqlite3_int64 size = 0;
    unsigned char* image = nullptr;
    try {
      ExecOn(built, schemaSql);
      image = sqlite3_serialize(built, "main", &size, 0);
    } catch (...) {
      sqlite3_close(built);
      throw;
    }
    sqlite3_close(built);
    if (!image) throw rt::Exception("Cannot build the attached database " + name);
    if (sqlite3_deserialize(db_, name.c_str(), image, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
        SQLITE_OK)
      Raise();
  }
}

void Database::BeginWrite() {
  // A savepoint outside any transaction would start one of its own and the
  // write would land outside the client's; the client must roll back.
  if ((clientTransaction_ || writeDepth_ > 0) && sqlite3_get_autocommit(db_))
    throw rt::Exception("The transaction was undone by the database");
  if (writeDepth_ == 0 && !clientTransaction_)
    Exec("BEGIN IMMEDIATE");
  else
    Exec("SAVEPOINT zn_write" + std::to_string(writeDepth_));
  ++writeDepth_;
}

void Database::CommitWrite() {
  --writeDepth_;
  if (writeDepth_ == 0 && !clientTransaction_) {
    try {
      Exec("COMMIT");
    } catch (...) {
      if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
      throw;
    }
  } else {
    Exec("RELEASE zn_write" + std::to_string(writeDepth_));
  }
}

void Database::RollbackWrite() {
  --writeDepth_;
  if (sqlite3_get_autocommit(db_)) return;  // the database already undid it
  if (writeDepth_ == 0 && !clientTransaction_) {
    Exec("ROLLBACK");
  } else {
    const std::string name = "zn_write" + std::to_string(writeDepth_);
    Exec("ROLLBACK TO " + name + "; RELEASE " + name);
  }
}

void Database::BeginClient() {
  if (clientTransaction_) throw rt::Exception("A transaction is already active");
  Exec("BEGIN IMMEDIATE");
  clientTransaction_ = true;
}

void Database::CommitClient() {
  if (!clientTransaction_) throw rt::Exception("No transaction is active");
  if (sqlite3_get_autocommit(db_)) {
    clientTransaction_ = false;
    throw rt::Exception("The transaction was undone by the database");
  }
  Exec("COMMIT");
  clientTransaction_ = false;
}

void Database::RollbackClient() {
  if (!clientTransaction_) throw rt::Exception("No transaction is active");
  clientTransaction_ = false;
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
}

bool Database::TableExists(const std::string& table) {
  const StatementPtr s =
      Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
  StatementUse use(s);
  sqlite3_bind_text(*use, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  return StepRow(*use);
}

void BindVariant(sqlite3_stmt* stmt, int index, const rt::Variant& value) {
  using K = rt::Variant::Kind;
  switch (value.kind()) {
    case K::Empty:
    case K::Null:
      sqlite3_bind_null(stmt, index);
      return;
    case K::Bool:
      sqlite3_bind_int(stmt, index, value.AsBoolean() ? 1 : 0);
      return;
    case K::Int:
      sqlite3_bind_int64(stmt, index, value.IntRef());
      return;
    case K::Double:
      sqlite3_bind_double(stmt, index, value.DoubleRef());
      return;
    case K::String:
      BindText(stmt, index, value.StringRef());
      return;
    case K::Date:
      BindDate(stmt, index, value.AsDateTime());
      return;
    case K::Array:
      break;
  }
  throw rt::Exception("An array cannot be bound as a statement value");
}

void BindForColumn(sqlite3_stmt* stmt, int index, const rt::Variant& value, StorageKind kind) {
  using K = rt::Variant::Kind;
  if (value.IsNullOrEmpty()) return void(sqlite3_bind_null(stmt, index));
  if (kind == StorageKind::Date && value.IsNumeric())
    return BindDate(stmt, index, rt::TDateTime(value.AsFloat()));
  if (kind == StorageKind::Text) {
    if (value.kind() == K::Int) return BindText(stmt, index, std::to_string(value.IntRef()));
    if (value.kind() == K::Double) return BindText(stmt, index, NumberText(value.DoubleRef()));
  }
  BindVariant(stmt, index, value);
}

void BindParam(sqlite3_stmt* stmt, int index, const data::TParam& param) {
  using data::TFieldType;
  if (param.IsNull()) return void(sqlite3_bind_null(stmt, index));
  const TFieldType type = param.DataType;
  if (data::IsIntegerType(type)) return void(sqlite3_bind_int64(stmt, index, param.AsInteger()));
  if (data::IsFloatType(type)) return void(sqlite3_bind_double(stmt, index, param.AsFloat()));
  if (data::IsDateType(type)) return BindDate(stmt, index, param.AsDateTime());
  if (type == TFieldType::Boolean)
    return void(sqlite3_bind_int(stmt, index, param.Value.AsBoolean() ? 1 : 0));
  if (data::IsTextType(type)) return BindForColumn(stmt, index, param.Value, StorageKind::Text);
  BindVariant(stmt, index, param.Value);
}

std::string QuoteName(const std::string& name) {
  return "\"" + rt::ReplaceAll(name, "\"", "\"\"") + "\"";
}

}  // namespace appserver
