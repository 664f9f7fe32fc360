// The application server's connection over SQLite (a file, or memory for
// tests): the server's SQL functions and text collation registered on it
// (SqlFunctions.h), second databases attached as files or memory databases,
// and a client's statements checked by SQLite's authorizer while they are
// prepared (StatementGuard.h). A file runs in WAL mode, so that another
// connection on it reads what was committed while this one writes.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "appserver/Connection.h"
#include "appserver/StatementGuard.h"
#include "rt/DateTime.h"

namespace appserver {

class SqliteConnection final : public Connection {
 public:
  // Opens the database at `path` (":memory:" for a private memory database);
  // a missing file is created only when `createMissing` (also for the
  // attached ones), otherwise opening it raises rt::Exception. `clock`
  // answers GETDATE() and must outlive the connection.
  SqliteConnection(const std::string& path, const std::function<rt::TDateTime()>* clock,
                   bool createMissing);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
  void Exec(const std::string& sql) override;
  // Each text is prepared once: a transaction statement reads no table, so
  // a schema change leaves it as it is.
  void Control(const std::string& sql) override;
  std::unique_ptr<Statement> Prepare(const std::string& sql, const ClientReach* reach) override;
  void GuardClientStatements() override;

  const char* BeginText() const override { return "BEGIN IMMEDIATE"; }
  bool InTransaction() override { return !sqlite3_get_autocommit(db_); }
  bool TransactionFailed() override { return false; }
  bool FailureSpoilsTransaction() const override { return false; }

  bool HasTables() override;
  void RunSchemaScript(const std::string& script) override { Exec(script); }
  void Attach(const std::string& name, const std::string& path,
              const std::string& schemaSql) override;

  bool TableExists(const std::string& table) override;
  std::optional<std::string> ColumnType(const std::string& table,
                                        const std::string& column) override;
  std::vector<std::string> ColumnNames(const std::string& table) override;

  std::string QuoteName(const std::string& name) const override;
  std::string StillHolds(const std::string& quoted, StorageKind kind,
                         int placeholder) const override;
  void LockForIdentity(const std::string&) override {}
  std::string NextIdentityText(const std::string& table, const std::string& column) const override;

 private:
  [[noreturn]] void Raise() const;

  sqlite3* db_ = nullptr;
  const std::function<rt::TDateTime()>* clock_;
  bool createMissing_;
  StatementGuard guard_;
  bool guarded_ = false;
  std::unordered_map<std::string, sqlite3_stmt*> controls_;
};

}  // namespace appserver
