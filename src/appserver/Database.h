// The connection of the application server with what every part of the
// server needs from it: statements prepared once and kept (module statements
// translated for the connection's dialect once per distinct text), values
// bound by their type, errors raised as rt::Exception with the database's
// message, and the nesting of write scopes inside a client transaction. The
// database itself is behind a Connection (Connection.h): SQLite or
// PostgreSQL. Not thread-safe: one connection, one caller at a time.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "appserver/Connection.h"
#include "data/Params.h"

namespace appserver {

using StatementPtr = std::shared_ptr<Statement>;

// Resets a statement and clears its bindings when the scope ends, so that a
// cached statement is ready for its next use even after an exception.
class StatementUse {
 public:
  explicit StatementUse(const StatementPtr& s) : s_(s) {}
  ~StatementUse() { s_->Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  Statement& operator*() const { return *s_; }
  Statement* operator->() const { return s_.get(); }

 private:
  StatementPtr s_;
};

// How a column stores its values, from its declared type (Other for none).
StorageKind StorageOf(const std::string& declaredType);

class Database {
 public:
  // Takes the connection; `cacheSize` prepared statements are kept.
  Database(std::unique_ptr<Connection> connection, size_t cacheSize);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Connection& Driver() const { return *connection_; }

  // Runs raw SQL, several statements allowed, nothing translated or bound.
  void Exec(const std::string& sql);
  // Drops every kept statement (and so what each keeps of its result
  // columns): called before SQL that may create or change tables runs. While
  // the server serves clients the schema does not change (the statement
  // guard refuses DDL), so kept statements and descriptions stay true.
  void ForgetSchema();

  // The prepared statement of a module statement, translated for the
  // connection's dialect once per distinct text and checked for what `reach`
  // allows (StatementGuard.h) each time it is asked for. Raises
  // EStatementRefused for what the reach does not allow, rt::Exception for a
  // text holding more than one statement, or with the database's message.
  StatementPtr PrepareModule(const std::string& text, const ClientReach& reach);
  // The prepared statement of SQL written by the server itself, with "?N"
  // placeholders (cached, not translated).
  StatementPtr Prepare(const std::string& sql);

  // Steps a statement that returns no rows (rows it returns are skipped);
  // returns the rows it changed. Raises ESqlError with the database's
  // message.
  int64_t Run(Statement& statement);
  // Steps once; true when a row is there. Raises ESqlError.
  bool StepRow(Statement& statement) { return statement.Step(); }

  // Checks every client statement prepared from now on (StatementGuard.h).
  // Called once the second databases are attached.
  void GuardClientStatements();

  // Opens a second database (Connection::Attach) and names it to the
  // translation of module statements.
  void Attach(const std::string& name, const std::string& path, const std::string& schemaSql);
  const std::vector<std::string>& AttachedNames() const { return attached_; }

  // Write scopes: the outermost begins a transaction that writes at once,
  // inner ones (and any inside the client transaction) a savepoint.
  // BeginWrite raises rt::Exception "The transaction was undone by the
  // database" when the database undid the enclosing transaction by itself;
  // the client transaction then stays open, refusing writes, until
  // RollbackClient (or CommitClient, which raises the same error) ends it.
  void BeginWrite();
  void CommitWrite();
  void RollbackWrite();

  // The client transaction.
  void BeginClient();
  void CommitClient();
  void RollbackClient();
  bool InClientTransaction() const { return clientTransaction_; }

  // The catalogue of the main database (any case).
  bool TableExists(const std::string& table) { return connection_->TableExists(table); }
  std::optional<std::string> ColumnType(const std::string& table, const std::string& column) {
    return connection_->ColumnType(table, column);
  }
  std::string QuoteName(const std::string& name) const { return connection_->QuoteName(name); }

 private:
  StatementPtr Cached(const std::string& key, const ClientReach* reach);

  std::unique_ptr<Connection> connection_;
  size_t cacheSize_;
  std::list<std::pair<std::string, StatementPtr>> lru_;
  std::unordered_map<std::string, decltype(lru_)::iterator> cache_;
  std::vector<std::string> attached_;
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
void BindVariant(Statement& statement, int index, const rt::Variant& value);
// Binds `value` as a column of storage `kind` keeps it (a date column takes a
// number as a date; a text column takes a number as its decimal text).
void BindForColumn(Statement& statement, int index, const rt::Variant& value, StorageKind kind);
// Binds a parameter by its declared type (untyped ones by their value's kind).
void BindParam(Statement& statement, int index, const data::TParam& param);

// A cell read as text, as the field of `reading` keeps it: fixed-char text
// without trailing blanks, empty text as null, date text of a date column as
// a date.
rt::Variant TextCell(std::string_view text, CellReading reading);

// The number's shortest decimal text that reads back as the same double.
std::string NumberText(double value);

// Double quotes an identifier for SQL written by the server.
std::string QuoteName(const std::string& name);

}  // namespace appserver
