// The application server's connection over PostgreSQL (libpq). The schema
// file's tables are created as PgSchema.h says; a second database is a schema
// of the same database ("ZUMBRAQDV.NM_DIASN"); dates travel as the same
// 'YYYY-MM-DD HH:MM:SS' text as on SQLite.
//
// What a client's statement may do (ClientReach.h) is held twice: each client
// statement is checked before it is prepared (one query, or one change of a
// row of the tables EjecutarSQL may change; none of the database's own
// functions that change settings or files), and it runs under a role that
// has only the rights its call needs: "zn_lectura" reads every table,
// "zn_cambio" also changes the rows of EjecutarSQL's tables. The server's own
// SQL runs under the connection's user, which creates the roles with the
// schema.
//
// The connection string is libpq's (keywords or a URI); the password is never
// part of it: libpq takes it from its password file, a service file or the
// environment.
#pragma once

#include <libpq-fe.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "appserver/Connection.h"
#include "rt/DateTime.h"
#include "rt/Text.h"

namespace appserver {

class PgConnection final : public Connection {
 public:
  // Connects. `clock` answers GETDATE() and must outlive the connection.
  // Raises rt::Exception with libpq's message when the database cannot be
  // reached.
  PgConnection(const std::string& connection, const std::function<rt::TDateTime()>* clock);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  void Exec(const std::string& sql) override;
  std::unique_ptr<Statement> Prepare(const std::string& sql, const ClientReach* reach) override;
  void GuardClientStatements() override { guarded_ = true; }

  const char* BeginText() const override { return "BEGIN"; }
  bool InTransaction() override;
  bool TransactionFailed() override { return PQtransactionStatus(conn_) == PQTRANS_INERROR; }
  bool FailureSpoilsTransaction() const override { return true; }

  bool HasTables() override;
  void RunSchemaScript(const std::string& script) override;
  void Attach(const std::string& name, const std::string& path,
              const std::string& schemaSql) override;

  bool TableExists(const std::string& table) override;
  std::optional<std::string> ColumnType(const std::string& table,
                                        const std::string& column) override;
  std::vector<std::string> ColumnNames(const std::string& table) override;

  std::string QuoteName(const std::string& name) const override;
  std::string StillHolds(const std::string& quoted, StorageKind kind,
                         int placeholder) const override;
  void LockForIdentity(const std::string& table) override;
  std::string NextIdentityText(const std::string& table, const std::string& column) const override;

  // The rights a statement runs with.
  enum class Role { Unknown, Owner, Read, Change };
  // Switches the session to `role` when it has another.
  void UseRole(Role role);
  PGconn* Handle() const { return conn_; }
  rt::TDateTime Now() const { return (*clock_)(); }

  // What the catalogue knows of a column of a table.
  struct ColumnInfo {
    std::string Table;  // upper case
    std::string Column;
    std::string DeclaredType;
    bool NotNull = false;
    bool Identity = false;
  };
  // The column a result column reads (libpq's table and column number), or
  // nullptr for an expression.
  const ColumnInfo* ColumnOf(unsigned tableOid, int column);

 private:
  PGresult* Run(const std::string& sql);
  void PrepareDatabase();
  void LoadCatalogue();
  void GrantReach(const std::string& schema);
  const std::vector<ColumnInfo>* MainTable(const std::string& table) const;

  PGconn* conn_ = nullptr;
  const std::function<rt::TDateTime()>* clock_;
  Role role_ = Role::Unknown;
  bool guarded_ = false;
  int nextName_ = 0;
  std::vector<std::string> schemas_{"public"};
  std::map<std::pair<unsigned, int>, ColumnInfo> byAttribute_;
  std::unordered_map<std::string, std::vector<ColumnInfo>, rt::CaseInsensitiveHash,
                     rt::CaseInsensitiveEqual>
      mainTables_;
};

// True when a libpq connection string (keywords or a URI) carries a
// password.
bool CarriesPassword(const std::string& connection);

}  // namespace appserver
