// The database beneath the application server, seen as one connection and its
// prepared statements: what the providers, the deltas, the methods and the
// transactions need of a database, so that one code path of the server runs
// over SQLite (SqliteConnection.h) and over PostgreSQL (PgConnection.h).
//
// A connection owns nothing of the server's: Database (Database.h) keeps the
// statement cache, the translation of module statements and the nesting of
// transactions above it. Statements are created by their connection and must
// not outlive it. Not thread-safe: one caller at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "appserver/ClientReach.h"
#include "appserver/Dialect.h"
#include "appserver/SqlTypes.h"
#include "data/Packet.h"
#include "rt/Exception.h"
#include "rt/Variant.h"

namespace appserver {

// An SQL failure of the database: the database's message, its error code and
// what the failure means for a record of a delta.
class ESqlError : public rt::Exception {
 public:
  ESqlError(const std::string& message, int code,
            data::TApplyErrorKind kind = data::TApplyErrorKind::Other)
      : rt::Exception(message), code_(code), kind_(kind) {}
  int Code() const { return code_; }
  data::TApplyErrorKind Kind() const { return kind_; }

 private:
  int code_;
  data::TApplyErrorKind kind_;
};

// What a result column is and where it comes from. Table and Column are
// empty for an expression; DeclaredType is the type as the schema file
// declares it ("CHAR(12)"), empty when there is none.
struct ResultColumn {
  std::string Name;
  std::string DeclaredType;
  std::string Table;
  std::string Column;
  bool NotNull = false;
  bool AutoIncrement = false;
};

// How the cells of one column are read: fixed-char text without trailing
// blanks, empty text as null, date text as a date.
struct CellReading {
  StorageKind Kind = StorageKind::Other;
  bool FixedChar = false;
};

// A read's result columns as a provider answers them: the packet's column
// descriptions and how each column's cells are read.
struct ResultShape {
  std::vector<data::TColumnDesc> Columns;
  std::vector<CellReading> Readings;
};

// One prepared statement. Placeholders count from 1. Binding, then Step until
// it answers false, then Reset before the next use (StatementUse does it).
class Statement {
 public:
  virtual ~Statement() = default;

  virtual void BindNull(int index) = 0;
  virtual void BindInteger(int index, int64_t value) = 0;
  virtual void BindFloat(int index, double value) = 0;
  virtual void BindText(int index, std::string_view text) = 0;

  // Runs the statement at the first call after binding, then moves to its
  // next row; true when a row is there. Raises ESqlError.
  virtual bool Step() = 0;
  // Rows changed by the last run.
  virtual int64_t Changes() = 0;
  // Ends the run and clears the bindings.
  virtual void Reset() = 0;

  virtual int ColumnCount() = 0;
  virtual ResultColumn Describe(int column) = 0;
  // Cells of the current row.
  virtual int64_t Integer(int column) = 0;
  virtual std::string Text(int column) = 0;
  // The cell as its field keeps it (see CellReading); null for a null.
  virtual rt::Variant Cell(int column, CellReading reading) = 0;

  // True when the statement changes nothing.
  virtual bool ReadOnly() = 0;

  // Every result column described, once per statement: a prepared statement
  // keeps its result columns while the schema stays as it is, and the
  // statements are dropped whenever a script may change it
  // (Database::ForgetSchema).
  const std::vector<ResultColumn>& Described() {
    if (!described_) {
      described_.emplace();
      for (int c = 0, n = ColumnCount(); c < n; ++c) described_->push_back(Describe(c));
    }
    return *described_;
  }

  // For a module statement, the parameter names its placeholders stand for.
  std::vector<std::string> ParamNames;
  // For a client statement: whether it changes rows (what the checks saw).
  bool ChangesRows = false;
  // The placeholder the connection binds to the server's clock itself
  // (TranslatedSql::ClockParam); 0 for none.
  int ClockParam = 0;
  // The result shape per provider name, made from Described() and the
  // provider (which the server reads once at start), kept as long as the
  // statement is.
  std::unordered_map<std::string, ResultShape> Shapes;

 private:
  std::optional<std::vector<ResultColumn>> described_;
};

class Connection {
 public:
  virtual ~Connection() = default;

  virtual SqlDialect Dialect() const = 0;

  // Runs raw SQL, several statements allowed, nothing bound. Raises ESqlError.
  virtual void Exec(const std::string& sql) = 0;
  // Runs one statement of transaction control (BEGIN, COMMIT, SAVEPOINT,
  // RELEASE, ROLLBACK [TO]). Raises ESqlError.
  virtual void Control(const std::string& sql) { Exec(sql); }
  // Prepares one statement. SQL the server writes uses "?N" placeholders;
  // `reach` is set for a client statement (already translated for the
  // dialect), which is checked as StatementGuard.h says once checks are on.
  // Raises EStatementRefused or ESqlError.
  virtual std::unique_ptr<Statement> Prepare(const std::string& sql, const ClientReach* reach) = 0;
  // Checks every client statement prepared from now on.
  virtual void GuardClientStatements() = 0;

  // The statement that begins the outermost write of the server.
  virtual const char* BeginText() const = 0;
  // True while a transaction is open (false when the database undid it).
  virtual bool InTransaction() = 0;
  // True when a statement failed in the open transaction and it accepts no
  // more work but its rollback (to a savepoint).
  virtual bool TransactionFailed() = 0;
  // True when a failed statement leaves its transaction unusable until it
  // rolls back (to a savepoint), so that each record of a delta needs a
  // savepoint of its own once one of them fails.
  virtual bool FailureSpoilsTransaction() const = 0;

  // True when the main database has tables.
  virtual bool HasTables() = 0;
  // Runs a script written as the schema file is (db/schema.sql, db/demo.sql):
  // its tables created as this database creates them, its rows inserted.
  virtual void RunSchemaScript(const std::string& script) = 0;
  // Opens the second database `name`, creating its tables from `schemaSql`
  // when it has none: an attached file or memory database on SQLite, a
  // schema on PostgreSQL. Its tables are reached as NAME.TABLE.
  virtual void Attach(const std::string& name, const std::string& path,
                      const std::string& schemaSql) = 0;

  // The catalogue of the main database (names in any case).
  virtual bool TableExists(const std::string& table) = 0;
  // The declared type of a column; nullopt when the table has no such
  // column.
  virtual std::optional<std::string> ColumnType(const std::string& table,
                                                const std::string& column) = 0;
  virtual std::vector<std::string> ColumnNames(const std::string& table) = 0;

  // An identifier quoted for SQL the server writes.
  virtual std::string QuoteName(const std::string& name) const = 0;
  // The condition "`quoted` of storage `kind` still holds the old value of
  // placeholder `placeholder`": the same value, the same date however it is
  // written, or no value (null or empty text, which clients read as null).
  virtual std::string StillHolds(const std::string& quoted, StorageKind kind,
                                 int placeholder) const = 0;
  // Keeps other sessions from assigning identities of `table` until the
  // transaction ends (a database that lets one session write at a time
  // need do nothing).
  virtual void LockForIdentity(const std::string& table) = 0;
  // A query answering the next value of a table's identity column.
  virtual std::string NextIdentityText(const std::string& table,
                                       const std::string& column) const = 0;
};

}  // namespace appserver
