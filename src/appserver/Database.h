// One SQLite connection of the application server with what every part of the
// server needs from it: statements prepared once and kept (module statements
// translated once per distinct text), values bound by their type, errors
// raised as rt::Exception with the database's message, and the nesting of
// write scopes inside a client transaction. Not thread-safe: one connection,
// one caller at a time.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "appserver/SqlTypes.h"
#include "appserver/StatementGuard.h"
#include "data/Params.h"
#include "rt/Exception.h"
#include "rt/Variant.h"

namespace appserver {

// An SQL failure of the database: the database's message and its extended
// result code.
class ESqlError : public rt::Exception {
 public:
  ESqlError(const std::string& message, int code) : rt::Exception(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// A prepared statement and, for module statements, the parameter names its
// numbered placeholders stand for. Finalized when the last holder lets go.
struct PreparedStatement {
  sqlite3_stmt* Stmt = nullptr;
  std::vector<std::string> ParamNames;
  // For a client statement: whether it changes rows (what the guard saw).
  bool ChangesRows = false;
  ~PreparedStatement() { sqlite3_finalize(Stmt); }
};
using StatementPtr = std::shared_ptr<PreparedStatement>;

// Resets a statement and clears its bindings when the scope ends, so that a
// cached statement is ready for its next use even after an exception.
class StatementUse {
 public:
  explicit StatementUse(const StatementPtr& s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_->Stmt);
    sqlite3_clear_bindings(s_->Stmt);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* operator*() const { return s_->Stmt; }

 private:
  StatementPtr s_;
};

// How a column stores its values, from its declared type (Other for none).
StorageKind StorageOf(const char* declaredType);

class Database {
 public:
  // Opens the database at `path` (":memory:" for a private memory database)
  // and registers the server's SQL functions; a missing file is created only
  // when `createMissing` (also for the attached ones), otherwise opening it
  // raises. `clock` answers GETDATE() and must outlive the database.
  Database(const std::string& path, const std::function<rt::TDateTime()>* clock, size_t cacheSize,
           bool createMissing);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Handle() const { return db_; }

  // Runs raw SQL, several statements allowed, nothing translated or bound.
  void Exec(const std::string& sql);

  // The prepared statement of a module statement, translated for SQLite once
  // per distinct text and checked for what `reach` allows (StatementGuard.h)
  // each time it is asked for. Raises EStatementRefused for what the reach
  // does not allow, rt::Exception for a text holding more than one
  // statement, or with the database's message.
  StatementPtr PrepareModule(const std::string& text, const ClientReach& reach);
  // The prepared statement of SQL written by the server itself (cached, not
  // translated).
  StatementPtr Prepare(const std::string& sql);

  // Steps a statement that returns no rows (rows it returns are skipped).
  // Raises ESqlError with the database's message.
  void Run(sqlite3_stmt* stmt);
  // Steps once; true when a row is there. Raises ESqlError.
  bool StepRow(sqlite3_stmt* stmt);

  [[noreturn]] void Raise() const;

  // Checks every client statement prepared from now on (StatementGuard.h).
  // Called once the second databases are attached.
  void GuardClientStatements();

  // Names of the attached second databases.
  void Attach(const std::string& name, const std::string& path, const std::string& schemaSql);
  const std::vector<std::string>& AttachedNames() const { return attached_; }

  // Write scopes: the outermost begins an immediate transaction, inner ones
  // (and any inside the client transaction) a savepoint. BeginWrite raises
  // rt::Exception "The transaction was undone by the database" when the
  // database undid the enclosing transaction by itself; the client
  // transaction then stays open, refusing writes, until RollbackClient (or
  // CommitClient, which raises the same error) ends it.
  void BeginWrite();
  void CommitWrite();
  void RollbackWrite();

  // The client transaction.
  void BeginClient();
  void CommitClient();
  void RollbackClient();
  bool InClientTransaction() const { return clientTransaction_; }

  // True when the table exists in the main database (any case).
  bool TableExists(const std::string& table);

 private:
  StatementPtr Cached(const std::string& key, const ClientReach* reach);
  void PrepareInto(PreparedStatement& prepared, const std::string& sql, const ClientReach* reach);

  sqlite3* db_ = nullptr;
  const std::function<rt::TDateTime()>* clock_;
  size_t cacheSize_;
  std::list<std::pair<std::string, StatementPtr>> lru_;
  std::unordered_map<std::string, decltype(lru_)::iterator> cache_;
  std::vector<std::string> attached_;
  bool createMissing_;
  StatementGuard guard_;
  bool guarded_ = false;
  int writeDepth_ = 0;
  bool clientTransaction_ = false;
};

// A write of the server: committed by Commit(), undone when the scope ends
// without it (also on an exception).
class WriteScope {
 public:
  explicit WriteScope(Database& db) : db_(db) { db_.BeginWrite(); }
  ~WriteScope() {
    if (done_) return;
    try {
      db_.RollbackWrite();
    } catch (const rt::Exception&) {
      // The database has undone the transaction by itself.
    }
  }
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
  void Commit() {
    done_ = true;
    db_.CommitWrite();
  }
  void Rollback() {
    done_ = true;
    db_.RollbackWrite();
  }

 private:
  Database& db_;
  bool done_ = false;
};

// Binds `value` to placeholder `index` by its own kind: integers, floats,
// text, dates as date text, Booleans as 1 or 0, null and empty as NULL.
// Raises rt::Exception for an array.
void BindVariant(sqlite3_stmt* stmt, int index, const rt::Variant& value);
// Binds `value` as a column of storage `kind` keeps it (a date column takes a
// number as a date; a text column takes a number as its decimal text).
void BindForColumn(sqlite3_stmt* stmt, int index, const rt::Variant& value, StorageKind kind);
// Binds a parameter by its declared type (untyped ones by their value's kind).
void BindParam(sqlite3_stmt* stmt, int index, const data::TParam& param);

// True when the schema ("main", or an attached one) of the connection holds
// a table.
bool HasTables(sqlite3* db, const char* schema);

// Double quotes an identifier for SQL written by the server.
std::string QuoteName(const std::string& name);

}  // namespace appserver
