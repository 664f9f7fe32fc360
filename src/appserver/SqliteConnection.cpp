/*
 * Implements the server's Connection on the SQLite C API, turning raw handles and result codes
 * into owned objects and ESqlError exceptions. Each database goes through one opening routine, so
 * the main file, a second file being given its tables and a memory database being built have the
 * same functions and collation. Prepare hands out statements that the caller binds, steps and
 * reads, while transaction statements are kept and rerun by the connection itself. Client
 * statements are checked only once GuardClientStatements has run, which has to come after the
 * second databases are attached because the guard's rules refuse ATTACH to clients.
 */
#include "appserver/SqliteConnection.h"

#include <cstdio>

#include "appserver/Database.h"
#include "appserver/SqlFunctions.h"
#include "rt/Text.h"

namespace appserver {
namespace {

// Extended codes keep the primary code in their low byte: SQLITE_CONSTRAINT_NOTNULL is 1299, and
// 1299 & 0xFF is 19, SQLITE_CONSTRAINT, so it becomes Constraint. The three duplicate-key codes
// share that byte and have to be picked out first.
data::TApplyErrorKind KindOf(int code) {
  switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
      return data::TApplyErrorKind::KeyViolation;
    default:
      return (code & 0xFF) == SQLITE_CONSTRAINT ? data::TApplyErrorKind::Constraint
                                                : data::TApplyErrorKind::Other;
  }
}

// Code and message belong to the connection's latest failed call, so this must run before another
// call on the same connection replaces them.
[[noreturn]] void RaiseOf(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  throw ESqlError(sqlite3_errmsg(db), code, KindOf(code));
}

// A new connection with the server's functions (the schema's collation among
// them) registered.
sqlite3* OpenConnection(const std::string& path, const std::function<rt::TDateTime()>* clock,
                        bool createMissing) {
  sqlite3* db = nullptr;
  // SQLITE_OPEN_URI also governs later ATTACH statements on this connection; without it the
  // "file:...?mode=rw" name built in Attach would be taken as a plain file name.
  const int rc = sqlite3_open_v2(
      path.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | (createMissing ? SQLITE_OPEN_CREATE : 0), nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message lives in that
    // handle, so it is copied before the close; closing a null handle does nothing.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw rt::Exception("Cannot open the database " + path + ": " + message);
  }
  sqlite3_extended_result_codes(db, 1);
  // A lock held by another connection is waited for up to 5000 ms before the call fails as busy.
  sqlite3_busy_timeout(db, 5000);
  try {
    RegisterSqlFunctions(db, clock);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  return db;
}

// Runs several statements in order and stops at the first failure; the ones before it stay in
// effect unless the text or the caller opened a transaction.
void ExecOn(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    const int code = sqlite3_extended_errcode(db);
    throw ESqlError(message, code, KindOf(code));
  }
}

// True when the schema ("main", or an attached one) of the connection holds
// a table.
bool HasTablesIn(sqlite3* db, const char* schema) {
  const std::string sql =
      std::string("SELECT 1 FROM ") + schema + ".sqlite_master WHERE type = 'table' LIMIT 1";
  sqlite3_stmt* stmt = nullptr;
  // A query that cannot be prepared counts as no tables.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return false;
  const bool any = sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  return any;
}

// A file path as the path of a "file:" URI.
std::string UriPath(const std::string& path) {
  std::string uri;
  for (char c : path) {
    // In a URI these three start an escape, the query and the fragment. A file "a#1.db" becomes
    // "a%231.db"; left alone, the name would end at "a".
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

std::string TextOf(const char* text) {
  return text ? std::string(text) : std::string();
}

// Owns the prepared statement and borrows the connection, which must stay open for as long as the
// statement is stepped or described.
class SqliteStatement final : public Statement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* Handle() const { return stmt_; }

  void BindNull(int index) override { sqlite3_bind_null(stmt_, index); }
  void BindInteger(int index, int64_t value) override { sqlite3_bind_int64(stmt_, index, value); }
  void BindFloat(int index, double value) override { sqlite3_bind_double(stmt_, index, value); }
  void BindText(int index, std::string_view text) override {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

  bool Step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) RaiseOf(db_);
    // The count is per connection, so it is taken at once, before another statement overwrites it.
    // Statements other than INSERT, UPDATE and DELETE leave the earlier count standing, so it
    // means something only after those.
    changes_ = sqlite3_changes(db_);
    return false;
  }
  int64_t Changes() override { return changes_; }
  void Reset() override {
    sqlite3_reset(stmt_);
    // A reset alone keeps the old values; clearing them makes a parameter left unbound in the next
    // run null instead of the previous run's value.
    sqlite3_clear_bindings(stmt_);
  }

  int ColumnCount() override { return sqlite3_column_count(stmt_); }

  ResultColumn Describe(int c) override {
    ResultColumn column;
    column.Name = TextOf(sqlite3_column_name(stmt_, c));
    column.DeclaredType = TextOf(sqlite3_column_decltype(stmt_, c));
    const char* table = sqlite3_column_table_name(stmt_, c);
    const char* origin = sqlite3_column_origin_name(stmt_, c);
    // An expression has no origin column, so it returns with its name alone and an empty table,
    // which is how a caller can tell it apart.
    if (!table || !origin) return column;
    column.Table = table;
    column.Column = origin;
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    if (sqlite3_table_column_metadata(db_, sqlite3_column_database_name(stmt_, c), table, origin,
                                      nullptr, nullptr, &notNull, &primaryKey,
                                      &autoIncrement) == SQLITE_OK) {
      column.NotNull = notNull != 0;
      column.AutoIncrement = autoIncrement != 0;
    }
    return column;
  }

  int64_t Integer(int c) override { return sqlite3_column_int64(stmt_, c); }
  std::string Text(int c) override {
    return TextOf(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)));
  }

  rt::Variant Cell(int c, CellReading reading) override {
    // The type is that of the value in this row, not of the column, and has to be asked before a
    // read that may convert the value.
    switch (sqlite3_column_type(stmt_, c)) {
      case SQLITE_NULL:
        return rt::Variant::Null();
      case SQLITE_INTEGER:
        // A column of NUMERIC affinity stores 5.0 as the integer 5; reading it as Float keeps the
        // field's type the same from row to row.
        if (reading.Kind == StorageKind::Float) return rt::Variant(sqlite3_column_double(stmt_, c));
        return rt::Variant(static_cast<long long>(sqlite3_column_int64(stmt_, c)));
      case SQLITE_FLOAT:
        return rt::Variant(sqlite3_column_double(stmt_, c));
      default: {
        // The text is fetched before its length, since fetching may convert the value and change
        // the byte count. Blobs take this path too.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return TextCell({text, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))}, reading);
      }
    }
  }

  bool ReadOnly() override { return sqlite3_stmt_readonly(stmt_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  int64_t changes_ = 0;
};

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path,
                                   const std::function<rt::TDateTime()>* clock, bool createMissing)
    : db_(OpenConnection(path, clock, createMissing)),
      clock_(clock),
      createMissing_(createMissing) {
  // WAL needs a file; an empty path is a private temporary database and is left out like memory.
  if (path != ":memory:" && !path.empty()) {
    try {
      ExecOn(db_, "PRAGMA journal_mode = WAL");
    } catch (...) {
      // The destructor does not run for a constructor that throws, so the handle is closed here.
      sqlite3_close(db_);
      throw;
    }
  }
}

SqliteConnection::~SqliteConnection() {
  for (const auto& control : controls_) sqlite3_finalize(control.second);
  // Unlike sqlite3_close, this form puts off the real close until the last statement is finalized,
  // so one that outlives the connection can still be destroyed.
  sqlite3_close_v2(db_);
}

void SqliteConnection::Raise() const {
  RaiseOf(db_);
}

void SqliteConnection::Exec(const std::string& sql) {
  ExecOn(db_, sql);
}

void SqliteConnection::Control(const std::string& sql) {
  // The reference points into the map, so the prepare below fills the kept entry directly. A
  // failed prepare removes the entry again.
  sqlite3_stmt*& stmt = controls_[sql];
  if (!stmt && sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
                   SQLITE_OK) {
    controls_.erase(sql);
    Raise();
  }
  if (sqlite3_step(stmt) == SQLITE_DONE) {
    sqlite3_reset(stmt);
    return;
  }
  const int code = sqlite3_extended_errcode(db_);
  // The error is copied out before the reset, and the reset comes before the throw so that the
  // kept statement can be run again.
  ESqlError error(sqlite3_errmsg(db_), code, KindOf(code));
  sqlite3_reset(stmt);
  throw error;
}

std::unique_ptr<Statement> SqliteConnection::Prepare(const std::string& sql,
                                                     const ClientReach* reach) {
  const bool checked = reach && guarded_;
  if (checked) guard_.Begin(*reach);
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
  // Ownership is taken before the guard's Finish, which may throw; the statement is then finalized
  // on the way out.
  auto statement = std::make_unique<SqliteStatement>(db_, stmt);
  // Finish runs even after a failed prepare: it ends the check, so the server's own SQL is not
  // judged by this client's reach, and it puts the guard's refusal ahead of SQLite's general
  // message.
  if (checked) statement->ChangesRows = guard_.Finish(rc == SQLITE_OK ? stmt : nullptr);
  if (rc != SQLITE_OK) Raise();
  // Blank text or a lone comment prepares without error but yields a null statement.
  if (!stmt) throw rt::Exception("The SQL text holds no statement");
  return statement;
}

void SqliteConnection::GuardClientStatements() {
  // The authorizer keeps the address of guard_, which stays valid because the connection can be
  // neither copied nor moved.
  guard_.Install(db_);
  guarded_ = true;
}

bool SqliteConnection::HasTables() {
  return HasTablesIn(db_, "main");
}

void SqliteConnection::Attach(const std::string& name, const std::string& path,
                              const std::string& schemaSql) {
  const bool memory = path.empty() || path == ":memory:";
  if (!memory && !schemaSql.empty()) {
    // A new file gets its tables on a connection of its own, so that the
    // schema's plain table names land in it.
    sqlite3* file = OpenConnection(path, clock_, createMissing_);
    try {
      // A file that already has a table keeps its schema as it is; the script is not run over it.
      if (!HasTablesIn(file, "main")) ExecOn(file, schemaSql);
    } catch (...) {
      sqlite3_close(file);
      throw;
    }
    sqlite3_close(file);
  }
  {
    // The block finalizes the ATTACH statement before the new schema is used below.
    const std::unique_ptr<Statement> attach =
        Prepare("ATTACH DATABASE ?1 AS " + QuoteName(name), nullptr);
    // A file the server may not create is attached read-write only.
    const std::string target = memory           ? ":memory:"
                               : createMissing_ ? path
                                                : "file:" + UriPath(path) + "?mode=rw";
    attach->BindText(1, target);
    attach->Step();
  }
  if (!memory) Exec("PRAGMA " + QuoteName(name) + ".journal_mode = WAL");
  if (memory && !schemaSql.empty()) {
    // A memory database is built apart and loaded into the attached schema.
    sqlite3* built = OpenConnection(":memory:", clock_, true);
    sqlite3_int64 size = 0;
    unsigned char* image = nullptr;
    try {
      ExecOn(built, schemaSql);
      // The image is a separate allocation, so the connection that built it can be closed before
      // the image is loaded.
      image = sqlite3_serialize(built, "main", &size, 0);
    } catch (...) {
      sqlite3_close(built);
      throw;
    }
    sqlite3_close(built);
    if (!image) throw rt::Exception("Cannot build the attached database " + name);
    // FREEONCLOSE passes the image to SQLite, which frees it even if this call fails, so it is not
    // freed here. RESIZEABLE lets it grow; without it the database could not outgrow its built
    // size.
    if (sqlite3_deserialize(db_, name.c_str(), image, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
        SQLITE_OK)
      Raise();
  }
}

// Looks in the main database only; tables of attached ones are not found.
bool SqliteConnection::TableExists(const std::string& table) {
  const std::unique_ptr<Statement> s = Prepare(
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", nullptr);
  s->BindText(1, table);
  return s->Step();
}

std::optional<std::string> SqliteConnection::ColumnType(const std::string& table,
                                                        const std::string& column) {
  const char* declared = nullptr;
  if (sqlite3_table_column_metadata(db_, "main", table.c_str(), column.c_str(), &declared, nullptr,
                                    nullptr, nullptr, nullptr) != SQLITE_OK)
    return std::nullopt;
  // A column declared without a type gives an empty string, distinct from the nullopt of a missing
  // one.
  return TextOf(declared);
}

std::vector<std::string> SqliteConnection::ColumnNames(const std::string& table) {
  // The table-valued form lets the table name be bound; an unknown table gives no rows and so an
  // empty list.
  const std::unique_ptr<Statement> info =
      Prepare("SELECT name FROM pragma_table_info(?1)", nullptr);
  info->BindText(1, table);
  std::vector<std::string> names;
  while (info->Step()) names.push_back(info->Text(0));
  return names;
}

std::string SqliteConnection::QuoteName(const std::string& name) const {
  // The qualifier reaches the free function; without it the method would call itself.
  return appserver::QuoteName(name);
}

// Builds the test that a column still has its old value. The numbered placeholder is repeated but
// bound once. As "=" is never true for null, a null old value has its own arm, which also accepts
// '' because empty text reads as null. For dates, julianday makes '2024-01-05' equal '2024-01-05
// 00:00:00'.
std::string SqliteConnection::StillHolds(const std::string& quoted, StorageKind kind,
                                         int placeholder) const {
  const std::string old = "?" + std::to_string(placeholder);
  std::string same = quoted + " = " + old;
  if (kind == StorageKind::Date) same += " OR julianday(" + quoted + ") = julianday(" + old + ")";
  return "(" + same + " OR (" + old + " IS NULL AND (" + quoted + " IS NULL OR " + quoted +
         " = '')))";
}

// With a highest value of 41 this gives 42; on an empty table MAX is null, COALESCE makes it 0 and
// the result is 1. Inside a transaction begun with BEGIN IMMEDIATE no other connection can write
// between this read and the insert.
std::string SqliteConnection::NextIdentityText(const std::string& table,
                                               const std::string& column) const {
  return "SELECT COALESCE(MAX(" + QuoteName(column) + "), 0) + 1 FROM " + QuoteName(table);
}

}  // namespace appserver
