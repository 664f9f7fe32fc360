// The application server in the process, over a SQLite database (a file, or
// memory for tests) or, when ServerOptions::PostgresConnection is set, over a
// PostgreSQL database: one code path for both behind a Connection
// (Connection.h); the class keeps its first name. One instance is one
// connection: a client transaction begun on it spans every apply and method
// call made through it until commit or rollback; another instance on the same
// database does not see those writes before the commit (a SQLite file runs
// in WAL mode).
//
// Statements the client sends are written for the suite's database and are
// translated for the database (see Dialect.h) once per distinct text; their
// :NAME parameters are always bound, never spliced. Providers come from a
// catalogue file (ProviderCatalogue.h). Text columns compare without regard
// to case and trailing blanks; dates are stored as 'YYYY-MM-DD HH:MM:SS'
// (text on SQLite, timestamps on PostgreSQL) and travel as rt::TDateTime.
//
// What a client's statement may do (ClientReach.h) is checked by SQLite's
// authorizer (StatementGuard.h), or on PostgreSQL by statement checks and
// roles (PgConnection.h): a read changes nothing, EjecutarSQL changes rows of
// the module's tables only, and a delta writes its provider's main table and
// the columns that provider serves.
//
// Not thread-safe: one caller at a time, as the module's single thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "appserver/ProviderCatalogue.h"
#include "data/AppServer.h"
#include "rt/DateTime.h"

namespace appserver {

class Database;
struct ApplyTarget;

// A second database the connection attaches under a name, as the statements
// reach it ("ZUMBRAQDV.dbo.NM_DIASN").
struct AttachedDatabase {
  std::string Name;
  std::string Path;        // ":memory:" or empty for a private memory database
  std::string SchemaPath;  // run when the database has no tables yet; may be empty
};

struct ServerOptions {
  std::string DatabasePath = ":memory:";
  // A PostgreSQL database instead of the SQLite one, when set: libpq's
  // connection string, without a password (PgConnection.h). DatabasePath and
  // CreateMissing are then not read, and the second databases are schemas.
  std::string PostgresConnection;
  // Whether a missing database file (the main one or an attached one) is
  // created; when not, opening it raises rt::Exception.
  bool CreateMissing = true;
  // Run when the database has no tables yet (db/schema.sql); may be empty.
  std::string SchemaPath;
  // The provider catalogue (db/providers.txt); may be empty.
  std::string ProvidersPath;
  // The server's clock (BuscarFechaServidor, GETDATE()); empty: the system's
  // local time.
  std::function<rt::TDateTime()> Clock;
  std::vector<AttachedDatabase> Attached;
  // Prepared statements kept for reuse.
  size_t StatementCacheSize = 256;
};

class SqliteAppServer final : public data::IAppServer {
 public:
  // Opens the database, creates its tables from the schema when it has none,
  // attaches the second databases and reads the provider catalogue. Raises
  // rt::Exception when any of these fails.
  explicit SqliteAppServer(ServerOptions options);
  ~SqliteAppServer() override;
  SqliteAppServer(const SqliteAppServer&) = delete;
  SqliteAppServer& operator=(const SqliteAppServer&) = delete;

  // Result columns carry the declared type, size, fixed width and NOT NULL of
  // the column they come from; the provider's key fields are flagged InKey and
  // its identity field AutoIncrement (and not Required, as the server fills it
  // in). Columns of other tables than the provider's main table, and
  // expression columns, have InUpdate and InWhere off and are never Required.
  // Expression columns take their type from their values (text without a
  // size limit). Cells read as their fields keep them: fixed-char text
  // without trailing blanks, empty text as null. Raises EStatementRefused,
  // naming the provider, for a statement that would change anything, and
  // rt::Exception naming
  // an unknown provider, for a text with more than one statement, for a
  // parameter of the statement that `params` lacks, or with the database's
  // message.
  data::TDataPacket GetRecords(const std::string& provider, const std::string& commandText,
                               const data::TParams& params) override;
  // Inserts, updates and deletes of `delta` in one transaction (a savepoint
  // inside the client transaction). Updates and deletes find the row by the
  // old key values; a row not found is a RowNotFound error of that record.
  // The identity field of an insert that sends 0 or null gets the table's
  // next value, reported in AssignedValues. When more than `maxErrors`
  // records fail (maxErrors >= 0) the whole apply is undone. Raises, with
  // nothing written, for an unknown provider, table or column, and
  // EStatementRefused for a table other than the provider's main table (a
  // provider without one: the host's ZH_ and the server's ZN_ tables) or a
  // written column the provider's own statement does not read.
  data::TApplyResult ApplyUpdates(const std::string& provider, const data::TDelta& delta,
                                  int maxErrors) override;
  // Methods: BuscarFechaServidor, GenerarRMT, EjecutarSQL, NotificarMail,
  // Procedimientos, IntegQuorlan, Generic, BuscarPathProgramaArreglo and
  // IntegraTessivar, with the arguments the module passes (see
  // ServerMethods.cpp). Hand-overs to systems outside this installation are
  // recorded in ZN_HANDOVER. Raises rt::Exception naming an unknown method.
  rt::Variant CallMethod(const std::string& method, std::vector<rt::Variant>& args) override;
  std::string DriverName() const override { return "MSSQL"; }

  // Raise rt::Exception for a second Begin, or a Commit or Rollback without
  // a transaction.
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;

  // Raw SQL for fixtures and tools: several statements allowed, no
  // parameters; a table created or given a column as the schema file writes
  // it is created as this database creates it (RunScript), and nothing else
  // is translated.
  void Execute(const std::string& sql);
  // A script written as the schema file is (db/demo.sql), in one
  // transaction: its tables created as this database creates them.
  void RunScript(const std::string& script);
  // One raw statement with its "?" placeholders bound to `values` in order.
  void Execute(const std::string& sql, const std::vector<rt::Variant>& values);

  // The server clock.
  rt::TDateTime Now() const;
  const ProviderCatalogue& Providers() const { return providers_; }

 private:
  using Method = rt::Variant (SqliteAppServer::*)(std::vector<rt::Variant>& args);
  struct MethodEntry {
    const char* Name;
    Method Call;
  };
  static const MethodEntry kMethods[];

  const Provider& FindProvider(const std::string& name) const;
  // What an apply of `delta` through `provider` needs of its table (kept
  // per provider, table and column set; see ApplyUpdates.cpp). Raises as
  // ApplyUpdates does, with nothing kept.
  std::shared_ptr<ApplyTarget> TargetOf(const Provider& provider, const data::TDelta& delta);
  // Drops what is kept of the schema, before SQL that may change it runs.
  void ForgetSchema();
  void RecordHandover(const std::string& method, const rt::Variant& arguments);
  // The answer a hand-over method gives (ZN_HANDANSWER), or done.
  struct HandoverAnswer {
    long long Status = 0;
    std::string Message;
    std::string Output;
  };
  HandoverAnswer AnswerOf(const std::string& method);

  rt::Variant BuscarFechaServidor(std::vector<rt::Variant>& args);
  rt::Variant GenerarRMT(std::vector<rt::Variant>& args);
  rt::Variant EjecutarSQL(std::vector<rt::Variant>& args);
  rt::Variant NotificarMail(std::vector<rt::Variant>& args);
  rt::Variant Procedimientos(std::vector<rt::Variant>& args);
  rt::Variant IntegQuorlan(std::vector<rt::Variant>& args);
  rt::Variant Generic(std::vector<rt::Variant>& args);
  rt::Variant BuscarPathProgramaArreglo(std::vector<rt::Variant>& args);
  rt::Variant IntegraTessivar(std::vector<rt::Variant>& args);

  int64_t NextRowId(const std::string& table, const std::string& column);
  rt::Variant::Array TableColumns(const std::string& table);

  ServerOptions options_;
  std::function<rt::TDateTime()> clock_;
  std::unique_ptr<Database> db_;
  ProviderCatalogue providers_;
  std::unordered_map<std::string, std::shared_ptr<ApplyTarget>> targets_;
};

}  // namespace appserver
