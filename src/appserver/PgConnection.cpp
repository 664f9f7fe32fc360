/*
 * Runs the server's SQL on PostgreSQL through libpq and hands results back as the server's own
 * cell values and column descriptions. Prepare turns text into a named prepared statement, picks
 * the database role it runs under and, for guarded client statements, checks what they do; the
 * first Step then executes it and later ones walk the rows. Plain commands go through Exec, which
 * first returns to the owner role. The statements and the connection share one PGconn, the role
 * last set on it and a catalogue of columns read by LoadCatalogue, which must be read again after
 * tables change. A statement must be destroyed before its connection, because its destructor still
 * talks to the database.
 */
#include "appserver/PgConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appserver/Database.h"
#include "appserver/PgSchema.h"
#include "appserver/SqlFunctions.h"

namespace appserver {
namespace {

// The role names are also spelled out inside the SQL of UseRole and PrepareDatabase, so a new name
// has to go into all of these places.
constexpr const char* kReadRole = "zn_lectura";
constexpr const char* kChangeRole = "zn_cambio";

// The type OIDs of PostgreSQL's catalogue that the server reads.
enum : Oid {
  // Built-in types have the same OID in every database, so constants will do. The OID of an
  // extension type such as citext differs between databases; those columns take the default branch
  // of Cell.
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kFloat4 = 700,
  kFloat8 = 701,
  kNumeric = 1700,
  kDate = 1082,
  kTimestamp = 1114,
  kTimestampTz = 1184,
};

// The unique violation 23505 is tested before its class 23, which would otherwise claim it. So
// 23505 gives KeyViolation, the foreign key error 23503 gives Constraint, and an empty state gives
// Other.
data::TApplyErrorKind KindOf(std::string_view state) {
  if (state == "23505") return data::TApplyErrorKind::KeyViolation;
  if (state.substr(0, 2) == "23") return data::TApplyErrorKind::Constraint;
  return data::TApplyErrorKind::Other;
}

// An SQLSTATE may hold letters, and one of them makes the whole code 0: "23505" gives 23505,
// "42P01" gives 0. An empty state also gives 0.
int CodeOf(std::string_view state) {
  int code = 0;
  for (char c : state) {
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

// Copies the message and state out of the result before throwing, so the caller may free the
// result during unwinding. Without a result, or without a primary message in it, the connection's
// last error is used, whose text ends in a line break that is trimmed here.
[[noreturn]] void RaiseOf(PGconn* conn, const PGresult* result) {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string message = primary ? primary : PQerrorMessage(conn);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  const std::string_view code = state ? state : "";
  throw ESqlError(message, CodeOf(code), KindOf(code));
}

// A null result, which libpq returns when it has no memory or cannot send, has the status of a
// fatal error and so counts as failed.
bool Succeeded(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// A result freed when the scope ends.
struct ResultHolder {
  PGresult* Result;
  // PQclear accepts null, so a holder may take a result that was never made.
  ~ResultHolder() { PQclear(Result); }
};

// Makes a quoted SQL string by doubling the quotes inside: it's becomes 'it''s'.
std::string Literal(std::string_view text) {
  return "'" + rt::ReplaceAll(text, "'", "''") + "'";
}

// Takes an unsigned char because bytes from 0x80 up are negative in a signed char. They count as
// word characters so that a UTF-8 letter outside ASCII does not split a name in two.
bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c >= 0x80;
}

// The words of a statement outside its literals, quoted names and comments,
// upper-cased; a quoted name is one word without its quotes. `calls` gets
// the words that a "(" follows: the functions the statement calls.
std::vector<std::string> StatementWords(std::string_view sql,
                                        std::vector<std::string>* calls = nullptr) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'') {
      // A doubled quote stands for one quote inside the literal: the condition steps over the
      // second one and goes on, so 'it''s' is skipped as a whole. Without this the scan would take
      // s for a word.
      for (++i; i < sql.size(); ++i)
        if (sql[i] == '\'' && !(i + 1 < sql.size() && sql[i + 1] == '\'' && ++i)) break;
      // Steps past the closing quote. If the literal is not closed, i ends beyond the text and the
      // outer loop stops.
      ++i;
    } else if (c == '"') {
      const size_t from = ++i;
      while (i < sql.size() && sql[i] != '"') ++i;
      words.push_back(rt::UpperCase(sql.substr(from, i - from)));
      ++i;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      // A comment without its end swallows the rest of the statement.
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else if (IsWordChar(static_cast<unsigned char>(c)) && c != '$') {
      // A word may contain $ but not start with it, so A$B is one word while the placeholder $1
      // leaves just the word 1.
      const size_t from = i;
      while (i < sql.size() && IsWordChar(static_cast<unsigned char>(sql[i]))) ++i;
      words.push_back(rt::UpperCase(sql.substr(from, i - from)));
      // Blanks may stand between a function's name and its bracket, so COUNT (X) is noted as a
      // call just like COUNT(X).
      size_t next = i;
      while (next < sql.size() && static_cast<unsigned char>(sql[next]) <= ' ') ++next;
      if (calls && next < sql.size() && sql[next] == '(') calls->push_back(words.back());
    } else if (c == '.' && !words.empty()) {
      // A qualified name counts as its last part.
      words.back() = ".";
      ++i;
    } else {
      ++i;
    }
  }
  return words;
}

// The database's own functions that reach beyond a query of the module's
// tables: settings, files, large objects, other sessions.
bool IsOwnFunction(const std::string& word) {
  // rfind with position 0 tests for a prefix without searching further: LO_IMPORT matches LO_,
  // LOWER does not. The words must be in upper case, as StatementWords returns them.
  return word == "SET_CONFIG" || word.rfind("PG_", 0) == 0 || word.rfind("LO_", 0) == 0 ||
         word.rfind("DBLINK", 0) == 0 || word == "QUERY_TO_XML" ||
         word == "QUERY_TO_XML_AND_XMLSCHEMA" || word == "CURSOR_TO_XML";
}

bool IsRowChange(const std::string& word) {
  return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "MERGE";
}

// The table a change writes: after INSERT INTO, UPDATE or DELETE FROM (the
// last part of a qualified name).
std::string ChangedTable(const std::vector<std::string>& words) {
  // Word 0 is the verb, so the name stands at 1, or at 2 after INTO or FROM: DELETE FROM ORDERS
  // gives ORDERS, and so does UPDATE ORDERS. A statement that ends too early gives an empty name.
  size_t at = 1;
  if (at < words.size() && (words[at] == "INTO" || words[at] == "FROM")) ++at;
  std::string table = at < words.size() ? words[at] : std::string();
  while (at + 2 < words.size() && words[at + 1] == ".") table = words[at += 2];
  return table;
}

// What a client statement does, checked before it is prepared. Returns
// whether it changes rows.
bool CheckClientStatement(const std::string& sql, const ClientReach& reach) {
  std::vector<std::string> calls;
  const std::vector<std::string> words = StatementWords(sql, &calls);
  // This test comes before the split into queries and changes, so it holds for both.
  for (const std::string& word : calls)
    if (IsOwnFunction(word))
      throw EStatementRefused(Refusal(
          reach, "the function " + rt::LowerCase(word) + " of the database is not allowed"));
  const std::string first = words.empty() ? std::string() : words[0];
  if (first == "SELECT" || first == "WITH" || first == "VALUES") {
    // A WITH query can carry a change inside it, as in WITH D AS (DELETE FROM T RETURNING *)
    // SELECT * FROM D, so the first word alone proves nothing. The search takes every word, which
    // also refuses SELECT ... FOR UPDATE; the text of a literal such as 'DELETE' is not among the
    // words.
    for (const std::string& word : words)
      if (IsRowChange(word)) throw EStatementRefused(Refusal(reach, "a query changes nothing"));
    return false;
  }
  // MERGE counts as a row change, so that it is found inside other statements, but is refused as a
  // statement of its own. An empty statement is refused here too.
  if (!IsRowChange(first) || first == "MERGE")
    throw EStatementRefused(Refusal(reach, "only queries and changes of rows are allowed"));
  if (reach.What == ClientReach::Kind::Read)
    throw EStatementRefused(Refusal(reach, "a read runs only statements that change nothing"));
  const std::string table = ChangedTable(words);
  if (!ChangedByMethods(table))
    throw EStatementRefused(Refusal(reach, "rows of " + table + " may not be changed"));
  // The search starts after the verb. An INSERT may hold the word UPDATE because ON CONFLICT DO
  // UPDATE writes the same table; a second verb elsewhere could reach another table.
  for (size_t k = 1; k < words.size(); ++k)
    if (IsRowChange(words[k]) && !(first == "INSERT" && words[k] == "UPDATE"))
      throw EStatementRefused(Refusal(reach, "one statement changes one table"));
  return true;
}

// Server SQL with "?N" and "?" placeholders in PostgreSQL's "$N" form, and
// quoted names in the lower case the schema's names have.
std::string ServerSql(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  int next = 0;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'') {
      const size_t from = i;
      for (++i; i < sql.size(); ++i)
        if (sql[i] == '\'' && !(i + 1 < sql.size() && sql[i + 1] == '\'' && ++i)) break;
      // The literal is copied as it stands, so a ? inside it is not taken for a placeholder. For
      // an unclosed literal the length is one too large, and substr cuts it to the end of the
      // text.
      out.append(sql.substr(from, ++i - from));
    } else if (c == '"') {
      const size_t from = i++;
      while (i < sql.size() && sql[i] != '"') ++i;
      out += rt::LowerCase(sql.substr(from, ++i - from));
    } else if (c == '?') {
      size_t end = i + 1;
      while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
      out += '$';
      // A numbered placeholder keeps its number and does not move the counter: ?2 becomes $2,
      // while A = ? AND B = ? becomes A = $1 AND B = $2.
      out += end > i + 1 ? std::string(sql.substr(i + 1, end - i - 1)) : std::to_string(++next);
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

bool IsTransactionControl(std::string_view sql) {
  // Just the first word decides, so the front of the text is enough and a long script is not
  // scanned to its end.
  const std::vector<std::string> words = StatementWords(sql.substr(0, 20));
  const std::string first = words.empty() ? std::string() : words[0];
  return first == "BEGIN" || first == "COMMIT" || first == "ROLLBACK" || first == "SAVEPOINT" ||
         first == "RELEASE";
}

// The schema file's spelling of a type PostgreSQL names, for columns that
// the schema file did not create.
std::string DeclaredOf(const std::string& formatted) {
  const size_t open = formatted.find('(');
  const std::string size = open == std::string::npos ? std::string() : formatted.substr(open);
  // The longer prefix must be tested first, since "character varying(40)" also begins with
  // "character". It gives VARCHAR(40), "character(3)" gives CHAR(3).
  if (formatted.rfind("character varying", 0) == 0) return "VARCHAR" + size;
  if (formatted.rfind("character", 0) == 0) return "CHAR" + size;
  if (formatted.rfind("timestamp", 0) == 0 || formatted == "date") return "DATETIME";
  if (formatted == "double precision" || formatted == "real") return "FLOAT";
  if (formatted == "bigint" || formatted == "integer") return "INTEGER";
  if (formatted == "smallint") return "SMALLINT";
  if (formatted.rfind("numeric", 0) == 0) return "NUMERIC" + size;
  if (formatted == "bytea") return "BLOB";
  if (formatted == "boolean") return "BIT";
  // Types not named above, citext among them, are described as text.
  return "TEXT";
}

// A prepared statement on the server together with its bound values and its current result. It
// owns the description and the result and frees both. The order of use is bind, Step until it
// returns false, then Reset before the next run.
class PgStatement final : public Statement {
 public:
  PgStatement(PgConnection& connection, std::string name, PGresult* description,
              PgConnection::Role role)
      : connection_(connection),
        name_(std::move(name)),
        description_(description),
        role_(role),
        values_(static_cast<size_t>(PQnparams(description))),
        present_(values_.size(), false),
        formats_(values_.size(), 0) {
    // Binary values travel as they are; everything else as text.
    for (size_t k = 0; k < values_.size(); ++k)
      formats_[k] = PQparamtype(description, static_cast<int>(k)) == kBytea ? 1 : 0;
  }
  ~PgStatement() override {
    PQclear(result_);
    PQclear(description_);
    // Frees the server's side of the statement. The outcome is ignored, since a destructor must
    // not throw.
    PQclear(PQexec(connection_.Handle(), ("DEALLOCATE " + name_).c_str()));
  }
  PgStatement(const PgStatement&) = delete;
  PgStatement& operator=(const PgStatement&) = delete;

  void BindNull(int index) override { Slot(index, std::nullopt); }
  void BindInteger(int index, int64_t value) override { Slot(index, std::to_string(value)); }
  void BindFloat(int index, double value) override { Slot(index, NumberText(value)); }
  void BindText(int index, std::string_view text) override { Slot(index, std::string(text)); }

  // The first call executes, so a change with no rows to return has run even though Step returns
  // false. With two rows, row_ goes from -1 to 0, 1 and 2, and the calls return true, true, false.
  bool Step() override {
    if (!result_) Execute();
    return ++row_ < PQntuples(result_);
  }
  int64_t Changes() override { return changes_; }
  // Dropping the result makes the next Step execute again. The old values stay in values_ but are
  // no longer marked present, so a parameter not bound again is sent as NULL.
  void Reset() override {
    PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    for (size_t k = 0; k < values_.size(); ++k) present_[k] = false;
  }

  // Read from the description rather than the result, so the columns are known before the
  // statement has run.
  int ColumnCount() override { return PQnfields(description_); }

  ResultColumn Describe(int c) override {
    ResultColumn column;
    column.Name = rt::UpperCase(PQfname(description_, c));
    // A computed column such as COUNT(*) has no table behind it, so ColumnOf returns null and just
    // the name is filled in.
    const PgConnection::ColumnInfo* origin =
        connection_.ColumnOf(PQftable(description_, c), PQftablecol(description_, c));
    if (!origin) return column;
    column.DeclaredType = origin->DeclaredType;
    column.Table = origin->Table;
    column.Column = origin->Column;
    column.NotNull = origin->NotNull;
    column.AutoIncrement = origin->Identity;
    return column;
  }

  int64_t Integer(int c) override {
    // Needs a current row. A NULL arrives from libpq as an empty string and reads as 0; Cell is
    // the method that tells the two apart.
    return std::strtoll(PQgetvalue(result_, row_, c), nullptr, 10);
  }
  std::string Text(int c) override {
    return std::string(PQgetvalue(result_, row_, c),
                       static_cast<size_t>(PQgetlength(result_, row_, c)));
  }

  rt::Variant Cell(int c, CellReading reading) override {
    if (PQgetisnull(result_, row_, c)) return rt::Variant::Null();
    const char* text = PQgetvalue(result_, row_, c);
    const std::string_view view(text, static_cast<size_t>(PQgetlength(result_, row_, c)));
    switch (PQftype(result_, c)) {
      case kBool:
        return rt::Variant(static_cast<long long>(view == "t"));
      case kInt2:
      case kInt4:
      case kInt8:
        // A whole number still becomes a double when the column is read as Float, so one column
        // does not mix two kinds of value.
        if (reading.Kind == StorageKind::Float) return rt::Variant(std::strtod(text, nullptr));
        return rt::Variant(static_cast<long long>(std::strtoll(text, nullptr, 10)));
      case kNumeric:
        // At most 18 characters without a point or exponent always fit in 64 bits. So 1234 becomes
        // an integer, while 12.50, or a number of 19 or more characters, falls through to a
        // double.
        if (reading.Kind != StorageKind::Float && view.find_first_of(".eE") == view.npos &&
            view.size() < 19)
          return rt::Variant(static_cast<long long>(std::strtoll(text, nullptr, 10)));
        [[fallthrough]];
      case kFloat4:
      case kFloat8:
        return rt::Variant(std::strtod(text, nullptr));
      case kBytea: {
        size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const rt::Variant cell =
            TextCell({reinterpret_cast<const char*>(bytes), bytes ? length : 0}, reading);
        PQfreemem(bytes);
        return cell;
      }
      default:
        return TextCell(view, reading);
    }
  }

  bool ReadOnly() override { return !ChangesRows; }

 private:
  void Slot(int index, std::optional<std::string> value) {
    // Placeholders count from 1, as in $1. Index 0 or one past the last parameter raises instead
    // of writing outside the vectors.
    if (index < 1 || static_cast<size_t>(index) > values_.size())
      throw rt::Exception("The statement has no placeholder " + std::to_string(index));
    values_[index - 1] = std::move(value);
    present_[index - 1] = true;
  }

  void Execute() {
    // The clock is bound at each execution, not once, so a statement run again after Reset gets
    // the new time.
    if (ClockParam > 0) BindText(ClockParam, DateText(connection_.Now()));
    // The pointers lead into values_, which must not change until PQexecPrepared returns. A null
    // pointer is sent as NULL, both for a parameter bound to null and for one not bound.
    std::vector<const char*> pointers(values_.size(), nullptr);
    std::vector<int> lengths(values_.size(), 0);
    for (size_t k = 0; k < values_.size(); ++k)
      if (present_[k] && values_[k]) {
        pointers[k] = values_[k]->c_str();
        lengths[k] = static_cast<int>(values_[k]->size());
      }
    // Set right before execution because another statement or Exec may have changed the
    // connection's role since Prepare.
    connection_.UseRole(role_);
    result_ = PQexecPrepared(connection_.Handle(), name_.c_str(), static_cast<int>(values_.size()),
                             pointers.data(), lengths.data(), formats_.data(), 0);
    if (!Succeeded(result_)) {
      PGresult* failed = result_;
      // Cleared before raising, so that the holder alone frees the failed result and a later Step
      // executes again instead of reading it.
      result_ = nullptr;
      ResultHolder holder{failed};
      RaiseOf(connection_.Handle(), failed);
    }
    const char* changed = PQcmdTuples(result_);
    // The count comes as text, and is empty for commands that have none, which gives 0.
    changes_ = changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
    row_ = -1;
  }

  PgConnection& connection_;
  std::string name_;
  PGresult* description_;
  PgConnection::Role role_;
  // Must stay declared before present_ and formats_: members are initialised in this order, and
  // both take their size from it.
  std::vector<std::optional<std::string>> values_;
  std::vector<bool> present_;
  std::vector<int> formats_;
  PGresult* result_ = nullptr;
  int row_ = -1;
  int64_t changes_ = 0;
};

}  // namespace

PgConnection::PgConnection(const std::string& connection,
                           const std::function<rt::TDateTime()>* clock)
    : conn_(PQconnectdb(connection.c_str())), clock_(clock) {
  // A null connection, which means no memory, also reports a bad status, so this one test covers
  // both failures.
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    PQfinish(conn_);
    throw rt::Exception("Cannot open the PostgreSQL database: " + message);
  }
  try {
    Exec(
        "SET client_min_messages = warning; SET DateStyle = 'ISO, YMD'; "
        "SET TIME ZONE 'UTC'; SET search_path = public");
    // A database without tables has nothing to read yet; RunSchemaScript loads the catalogue once
    // it has made them.
    if (HasTables()) LoadCatalogue();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the connection is closed here.
    PQfinish(conn_);
    throw;
  }
}

PgConnection::~PgConnection() {
  PQfinish(conn_);
}

// The caller owns the returned result and must clear it. On failure it is freed here after the
// error has been raised from it.
PGresult* PgConnection::Run(const std::string& sql) {
  PGresult* result = PQexec(conn_, sql.c_str());
  if (!Succeeded(result)) {
    ResultHolder holder{result};
    RaiseOf(conn_, result);
  }
  return result;
}

void PgConnection::Exec(const std::string& sql) {
  const bool control = IsTransactionControl(sql);
  // A transaction that has failed accepts no SET ROLE, so switching first would keep a ROLLBACK
  // from getting through.
  if (!control) UseRole(Role::Owner);
  // A rollback also undoes the role set since.
  if (control) role_ = Role::Unknown;
  PQclear(Run(sql));
}

void PgConnection::UseRole(Role role) {
  // Saves a round trip when the role is already set. Unknown equals none of the roles asked for,
  // so after a transaction command the next call sends its statement again.
  if (role == role_) return;
  const char* sql = role == Role::Read     ? "SET ROLE zn_lectura"
                    : role == Role::Change ? "SET ROLE zn_cambio"
                                           : "RESET ROLE";
  PQclear(Run(sql));
  // Noted after the command has succeeded; otherwise a failure would leave later calls believing
  // in a role that is not set.
  role_ = role;
}

std::unique_ptr<Statement> PgConnection::Prepare(const std::string& sql, const ClientReach* reach) {
  const bool checked = reach && guarded_;
  // A statement that comes with a reach is sent as written, so its placeholders must already have
  // the $N form. Server SQL is converted from ?N here.
  const std::string text = reach ? sql : ServerSql(sql);
  const std::string name = "zn" + std::to_string(++nextName_);
  {
    // No parameter types are given, so PostgreSQL infers them from the statement. It also refuses
    // to prepare a text holding more than one command.
    ResultHolder prepared{PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr)};
    if (!Succeeded(prepared.Result)) RaiseOf(conn_, prepared.Result);
  }
  PGresult* description = PQdescribePrepared(conn_, name.c_str());
  if (!Succeeded(description)) {
    ResultHolder holder{description};
    RaiseOf(conn_, description);
  }
  // Statements that are not checked run as the owner. Checked ones get a role whose table rights
  // PostgreSQL enforces itself, besides the check of the words below.
  const Role role = !checked                                 ? Role::Owner
                    : reach->What == ClientReach::Kind::Read ? Role::Read
                                                             : Role::Change;
  auto statement = std::make_unique<PgStatement>(*this, name, description, role);
  // Checked once prepared, so that a statement the database cannot run
  // fails with the database's message first; nothing has run yet.
  if (checked) statement->ChangesRows = CheckClientStatement(sql, *reach);
  return statement;
}

bool PgConnection::InTransaction() {
  const PGTransactionStatusType status = PQtransactionStatus(conn_);
  // A failed transaction counts as open: it stays so until it is rolled back.
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PgConnection::HasTables() {
  ResultHolder any{Run("SELECT 1 FROM pg_tables WHERE schemaname = 'public' LIMIT 1")};
  return PQntuples(any.Result) > 0;
}

void PgConnection::RunSchemaScript(const std::string& script) {
  const PostgresSchema schema = TranslateSchema(script);
  // A script that declares no columns is just run; it needs no types recorded, no new rights and
  // no new catalogue.
  if (schema.Columns.empty()) return Exec(schema.Ddl);
  ResultHolder known{Run("SELECT to_regclass('public.zn_column_types') IS NOT NULL")};
  // to_regclass gives NULL for a missing table instead of an error, so this test works in a new
  // database and the preparation is done once.
  if (std::strcmp(PQgetvalue(known.Result, 0, 0), "t") != 0) PrepareDatabase();
  Exec(schema.Ddl);
  if (!schema.Columns.empty()) {
    std::string types = "INSERT INTO zn_column_types VALUES ";
    for (size_t k = 0; k < schema.Columns.size(); ++k) {
      const DeclaredColumn& column = schema.Columns[k];
      types += (k ? ",(" : "(") + Literal(column.Table) + "," + Literal(column.Column) + "," +
               Literal(column.Type) + ")";
    }
    // A type already recorded for a column is kept when a script is run again.
    Exec(types + " ON CONFLICT DO NOTHING");
  }
  // GRANT ON ALL TABLES reaches just the tables that exist at that moment, so it must follow the
  // DDL.
  GrantReach("public");
  std::string changed;
  for (std::string_view table : TablesChangedByMethods())
    changed += (changed.empty() ? "" : ", ") + rt::LowerCase(table);
  // The change role may write these tables alone; on the others it has no more than the right to
  // read.
  Exec("GRANT INSERT, UPDATE, DELETE ON " + changed + " TO " + kChangeRole);
  LoadCatalogue();
}

// What a new database gets before its tables: case-blind text, the table
// of declared types, the server's functions and the roles its client
// statements run under.
void PgConnection::PrepareDatabase() {
  // Comes first because columns of type citext cannot be created until the extension exists.
  Exec("CREATE EXTENSION IF NOT EXISTS citext");
  Exec(
      "CREATE TABLE zn_column_types (tab_name text NOT NULL, col_name text NOT NULL, "
      "col_type text NOT NULL, PRIMARY KEY (tab_name, col_name))");
  Exec(std::string(PostgresFunctions()));
  // Roles belong to the whole PostgreSQL server, not to one database, so another database may have
  // created them already.
  Exec(
      "DO $$ BEGIN "
      "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zn_lectura') THEN "
      "CREATE ROLE zn_lectura NOLOGIN; END IF; "
      "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zn_cambio') THEN "
      "CREATE ROLE zn_cambio NOLOGIN; END IF; "
      "END $$");
  // Membership is what allows the connection's user to switch with SET ROLE.
  Exec("GRANT zn_lectura, zn_cambio TO CURRENT_USER");
}

void PgConnection::GrantReach(const std::string& schema) {
  const std::string quoted = QuoteName(schema);
  Exec("GRANT USAGE ON SCHEMA " + quoted + " TO " + kReadRole + ", " + kChangeRole +
       "; GRANT SELECT ON ALL TABLES IN SCHEMA " + quoted + " TO " + kReadRole + ", " +
       kChangeRole);
}

void PgConnection::Attach(const std::string& name, const std::string&,
                          const std::string& schemaSql) {
  const std::string schema = rt::LowerCase(name);
  const std::string quoted = QuoteName(schema);
  Exec("CREATE SCHEMA IF NOT EXISTS " + quoted);
  ResultHolder any{
      Run("SELECT 1 FROM pg_tables WHERE schemaname = " + Literal(schema) + " LIMIT 1")};
  if (PQntuples(any.Result) == 0 && !schemaSql.empty()) {
    // New tables go into the first schema of the path. public stays on it so that the types and
    // functions installed there are still found.
    Exec("SET search_path = " + quoted + ", public");
    try {
      // Runs when the schema has no tables yet, so attaching it again leaves existing ones as they
      // are.
      Exec(TranslateSchema(schemaSql).Ddl);
    } catch (...) {
      Exec("SET search_path = public");
      throw;
    }
    Exec("SET search_path = public");
    GrantReach(schema);
  }
  // Added before the reload, because LoadCatalogue reads just the schemas in this list.
  schemas_.push_back(schema);
  LoadCatalogue();
}

void PgConnection::LoadCatalogue() {
  std::unordered_map<std::string, std::string> declared;
  ResultHolder hasTypes{Run("SELECT to_regclass('public.zn_column_types') IS NOT NULL")};
  if (std::strcmp(PQgetvalue(hasTypes.Result, 0, 0), "t") == 0) {
    ResultHolder types{Run("SELECT tab_name || '.' || col_name, col_type FROM zn_column_types")};
    for (int r = 0; r < PQntuples(types.Result); ++r)
      declared.emplace(PQgetvalue(types.Result, r, 0), PQgetvalue(types.Result, r, 1));
  }
  // Builds the list for IN, such as 'public','archive'. schemas_ must hold at least one name,
  // since IN () is not valid SQL.
  std::string schemas;
  for (const std::string& schema : schemas_)
    schemas += (schemas.empty() ? "" : ",") + Literal(schema);
  ResultHolder columns{
      Run("SELECT c.oid, a.attnum, n.nspname, upper(c.relname), upper(a.attname), a.attnotnull, "
          "a.attidentity <> '', format_type(a.atttypid, a.atttypmod) "
          "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
          "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
          "WHERE c.relkind IN ('r', 'v', 'p') AND n.nspname IN (" +
          schemas + ") ORDER BY c.oid, a.attnum")};
  // Clearing destroys the old entries, so a pointer from ColumnOf or MainTable must not be kept
  // across a reload.
  byAttribute_.clear();
  mainTables_.clear();
  for (int r = 0; r < PQntuples(columns.Result); ++r) {
    ColumnInfo info;
    info.Table = PQgetvalue(columns.Result, r, 3);
    info.Column = PQgetvalue(columns.Result, r, 4);
    info.NotNull = std::strcmp(PQgetvalue(columns.Result, r, 5), "t") == 0;
    info.Identity = std::strcmp(PQgetvalue(columns.Result, r, 6), "t") == 0;
    // Table and column are in upper case here, so a declared type is found if it was recorded that
    // way; otherwise it is derived from PostgreSQL's own type.
    const auto found = declared.find(info.Table + "." + info.Column);
    info.DeclaredType =
        found != declared.end() ? found->second : DeclaredOf(PQgetvalue(columns.Result, r, 7));
    const unsigned oid =
        static_cast<unsigned>(std::strtoul(PQgetvalue(columns.Result, r, 0), nullptr, 10));
    const int attnum = std::atoi(PQgetvalue(columns.Result, r, 1));
    if (std::strcmp(PQgetvalue(columns.Result, r, 2), "public") == 0)
      mainTables_[info.Table].push_back(info);
    byAttribute_.emplace(std::make_pair(oid, attnum), std::move(info));
  }
}

const PgConnection::ColumnInfo* PgConnection::ColumnOf(unsigned tableOid, int column) {
  // libpq reports table 0 or column 0 for a result column that is not a plain table column.
  // Returning at once avoids a useless reload.
  if (tableOid == 0 || column <= 0) return nullptr;
  auto found = byAttribute_.find({tableOid, column});
  if (found == byAttribute_.end()) {
    // A table created since the catalogue was read.
    LoadCatalogue();
    // Tried once more after the reload; a table outside the attached schemas is still not found
    // and gives null.
    found = byAttribute_.find({tableOid, column});
  }
  return found == byAttribute_.end() ? nullptr : &found->second;
}

const std::vector<PgConnection::ColumnInfo>* PgConnection::MainTable(
    const std::string& table) const {
  // The keys are upper-case names and are compared exactly, so the caller must pass the table in
  // upper case.
  const auto found = mainTables_.find(table);
  return found == mainTables_.end() ? nullptr : &found->second;
}

bool PgConnection::TableExists(const std::string& table) {
  return MainTable(table) != nullptr;
}

std::optional<std::string> PgConnection::ColumnType(const std::string& table,
                                                    const std::string& column) {
  if (const std::vector<ColumnInfo>* columns = MainTable(table))
    for (const ColumnInfo& info : *columns)
      if (rt::SameText(info.Column, column)) return info.DeclaredType;
  return std::nullopt;
}

std::vector<std::string> PgConnection::ColumnNames(const std::string& table) {
  std::vector<std::string> names;
  if (const std::vector<ColumnInfo>* columns = MainTable(table))
    for (const ColumnInfo& info : *columns) names.push_back(info.Column);
  return names;
}

std::string PgConnection::QuoteName(const std::string& name) const {
  // The namespace is needed: the plain name would find this method again and recurse without end.
  return appserver::QuoteName(rt::LowerCase(name));
}

std::string PgConnection::StillHolds(const std::string& quoted, StorageKind,
                                     int placeholder) const {
  // The placeholder is numbered because the condition uses it twice for one bound value. With
  // number 3 it asks whether the column equals ?3 or, if ?3 is NULL, whether the column is NULL or
  // empty; a plain comparison with NULL would never be true.
  const std::string old = "?" + std::to_string(placeholder);
  return "(" + quoted + " = " + old + " OR (" + old + " IS NULL AND (" + quoted + " IS NULL OR " +
         "CAST(" + quoted + " AS text) = '')))";
}

// PostgreSQL accepts LOCK TABLE just inside a transaction and holds the lock to its end, so the
// caller must have begun one.
void PgConnection::LockForIdentity(const std::string& table) {
  // Writers of the table wait; readers do not.
  Exec("LOCK TABLE " + QuoteName(table) + " IN SHARE ROW EXCLUSIVE MODE");
}

std::string PgConnection::NextIdentityText(const std::string& table,
                                           const std::string& column) const {
  // A column without a sequence makes pg_get_serial_sequence, and so nextval, return NULL, and the
  // highest value plus one is used: 42 after 41, or 1 in an empty table. That fallback needs the
  // lock of LockForIdentity, or two writers could get the same number. The table is quoted inside
  // the literal because PostgreSQL parses it as an identifier, but takes the column name as it is.
  return "SELECT COALESCE(nextval(pg_get_serial_sequence(" + Literal(QuoteName(table)) + ", " +
         Literal(rt::LowerCase(column)) + ")), (SELECT COALESCE(MAX(" + QuoteName(column) +
         "), 0) + 1 FROM " + QuoteName(table) + "))";
}

bool CarriesPassword(const std::string& connection) {
  // A string that cannot be parsed gives null, so the loop is skipped and the answer is false. An
  // empty password also counts as none.
  PQconninfoOption* options = PQconninfoParse(connection.c_str(), nullptr);
  bool carries = false;
  for (PQconninfoOption* option = options; option && option->keyword; ++option)
    carries =
        carries || (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val);
  PQconninfoFree(options);
  return carries;
}

}  // namespace appserver
