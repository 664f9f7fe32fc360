/*
 * Keeps prepared statements in a least-recently-used cache, nests the server's writes inside at
 * most one database transaction, and moves values between variants and statements. A statement
 * text goes through Cached, which translates it when a client sent it and has the connection
 * prepare it; the caller then binds, runs and resets it. The write and client calls share
 * writeDepth_ and clientTransaction_, which together decide between a real transaction and a
 * savepoint. Begin calls must therefore be paired with one commit or rollback, innermost first.
 */
#include "appserver/Database.h"

#include <cstdio>
#include <cstring>

#include "appserver/Dialect.h"
#include "appserver/SqlFunctions.h"
#include "rt/Text.h"

namespace appserver {
namespace {

void BindDate(Statement& statement, int index, rt::TDateTime date) {
  char out[kDateTextCapacity];
  const size_t n = FormatDateText(date, out);
  statement.BindText(index, {out, n});
}

}  // namespace

// Tries 15, 16, then 17 significant digits and stops at the first text that parses back to the
// same double: 0.1 gives "0.1", while 0.1 + 0.2 needs all 17 and gives "0.30000000000000004".
std::string NumberText(double value) {
  char buffer[32];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

StorageKind StorageOf(const std::string& declared) {
  return declared.empty() ? StorageKind::Other : ClassifySqlType(declared).Storage;
}

// A size of 0 becomes 1, so the newest statement stays cached.
Database::Database(std::unique_ptr<Connection> connection, size_t cacheSize)
    : connection_(std::move(connection)), cacheSize_(cacheSize ? cacheSize : 1) {}

// Lets go of the kept statements while the connection still exists, because a statement must not
// outlive it.
Database::~Database() {
  cache_.clear();
  lru_.clear();
}

void Database::Exec(const std::string& sql) {
  connection_->Exec(sql);
}

// The map holds iterators into the list, so both are emptied together.
void Database::ForgetSchema() {
  cache_.clear();
  lru_.clear();
}

StatementPtr Database::PrepareModule(const std::string& text, const ClientReach& reach) {
  return Cached(text, &reach);
}

StatementPtr Database::Prepare(const std::string& sql) {
  return Cached(sql, nullptr);
}

void Database::GuardClientStatements() {
  connection_->GuardClientStatements();
  guarded_ = true;
}

StatementPtr Database::Cached(const std::string& key, const ClientReach* reach) {
  // Module texts and server SQL never share an entry: server SQL is keyed with
  // a leading NUL, which no module text has.
  const bool translate = reach != nullptr;
  const std::string cacheKey = translate ? key : std::string(1, '\0') + key;
  if (const auto it = cache_.find(cacheKey); it != cache_.end()) {
    const StatementPtr& found = it->second->second;
    // The reach is not part of the key, so a text first prepared for a change can be found again
    // by a read; it has to be checked against the present caller.
    if (reach && guarded_) CheckReach(*reach, found->ReadOnly(), found->ChangesRows);
    // Splicing moves the node to the front without invalidating the iterator the map holds.
    lru_.splice(lru_.begin(), lru_, it->second);
    return found;
  }
  std::string sql = key;
  std::vector<std::string> paramNames;
  int clockParam = 0;
  if (translate) {
    TranslatedSql translated = TranslateSql(key, attached_, connection_->Dialect());
    // Empty statements are not counted: "SELECT 1;" counts as one, "SELECT 1; SELECT 2" as two and
    // is refused.
    if (translated.StatementCount > 1)
      throw rt::Exception("The SQL text holds " + std::to_string(translated.StatementCount) +
                          " statements; only one statement may be sent at a time");
    sql = std::move(translated.Text);
    paramNames = std::move(translated.ParamNames);
    clockParam = translated.ClockParam;
  }
  // Nothing is cached until this succeeds, so a refused or faulty text leaves no entry behind.
  StatementPtr prepared = connection_->Prepare(sql, reach);
  prepared->ParamNames = std::move(paramNames);
  prepared->ClockParam = clockParam;
  lru_.emplace_front(cacheKey, prepared);
  cache_.emplace(cacheKey, lru_.begin());
  // The new entry is at the front, so the one dropped is the longest unused. The map entry goes
  // first because its key is read from the list node; a caller still holding the statement keeps
  // it alive.
  if (lru_.size() > cacheSize_) {
    cache_.erase(lru_.back().first);
    lru_.pop_back();
  }
  return prepared;
}

int64_t Database::Run(Statement& statement) {
  while (statement.Step()) {
  }
  return statement.Changes();
}

void Database::Attach(const std::string& name, const std::string& path,
                      const std::string& schemaSql) {
  // Kept translations depend on the attached names: NAME.dbo.T is shortened to NAME.T only once
  // NAME is in attached_.
  ForgetSchema();
  connection_->Attach(name, path, schemaSql);
  attached_.push_back(name);
}

void Database::BeginWrite() {
  // A savepoint outside any transaction would start one of its own and the
  // write would land outside the client's; the client must roll back.
  if ((clientTransaction_ || writeDepth_ > 0) &&
      (!connection_->InTransaction() || connection_->TransactionFailed()))
    throw rt::Exception("The transaction was undone by the database");
  // Without a client transaction, the first scope begins a transaction and the second opens
  // zn_write1; inside a client transaction the first already opens zn_write0.
  if (writeDepth_ == 0 && !clientTransaction_)
    connection_->Control(connection_->BeginText());
  else
    connection_->Control("SAVEPOINT zn_write" + std::to_string(writeDepth_));
  // Raised only after the database accepted the begin, so a failure leaves the depth as it was.
  ++writeDepth_;
}

void Database::CommitWrite() {
  // Lowered first, so that the number again matches the savepoint this scope opened.
  --writeDepth_;
  if (writeDepth_ == 0 && !clientTransaction_) {
    try {
      connection_->Control("COMMIT");
    } catch (...) {
      // A failed COMMIT can leave the transaction open, and the next outermost write could not
      // begin inside it.
      if (connection_->InTransaction()) connection_->Control("ROLLBACK");
      throw;
    }
  } else {
    connection_->Control("RELEASE zn_write" + std::to_string(writeDepth_));
  }
}

void Database::RollbackWrite() {
  --writeDepth_;
  if (!connection_->InTransaction()) return;  // the database already undid it
  if (writeDepth_ == 0 && !clientTransaction_) {
    connection_->Control("ROLLBACK");
  } else {
    const std::string name = "zn_write" + std::to_string(writeDepth_);
    // ROLLBACK TO undoes the work but leaves the savepoint in place; the RELEASE removes it.
    connection_->Control("ROLLBACK TO " + name);
    connection_->Control("RELEASE " + name);
  }
}

void Database::BeginClient() {
  if (clientTransaction_) throw rt::Exception("A transaction is already active");
  connection_->Control(connection_->BeginText());
  clientTransaction_ = true;
}

void Database::CommitClient() {
  if (!clientTransaction_) throw rt::Exception("No transaction is active");
  if (!connection_->InTransaction() || connection_->TransactionFailed()) {
    // Cleared before the rollback, so the client transaction is over even if that raises.
    clientTransaction_ = false;
    if (connection_->InTransaction()) connection_->Control("ROLLBACK");
    throw rt::Exception("The transaction was undone by the database");
  }
  // If this raises, the flag stays set and the client can still end the transaction with
  // RollbackClient.
  connection_->Control("COMMIT");
  clientTransaction_ = false;
}

void Database::RollbackClient() {
  if (!clientTransaction_) throw rt::Exception("No transaction is active");
  clientTransaction_ = false;
  if (connection_->InTransaction()) connection_->Control("ROLLBACK");
}

void BindVariant(Statement& statement, int index, const rt::Variant& value) {
  using K = rt::Variant::Kind;
  switch (value.kind()) {
    case K::Empty:
    case K::Null:
      return statement.BindNull(index);
    case K::Bool:
      return statement.BindInteger(index, value.AsBoolean() ? 1 : 0);
    case K::Int:
      return statement.BindInteger(index, value.IntRef());
    case K::Double:
      return statement.BindFloat(index, value.DoubleRef());
    case K::String:
      return statement.BindText(index, value.StringRef());
    case K::Date:
      return BindDate(statement, index, value.AsDateTime());
    case K::Array:
      break;
  }
  throw rt::Exception("An array cannot be bound as a statement value");
}

void BindForColumn(Statement& statement, int index, const rt::Variant& value, StorageKind kind) {
  using K = rt::Variant::Kind;
  if (value.IsNullOrEmpty()) return statement.BindNull(index);
  // Only numbers are turned into dates here; a string meant for a date column is bound as the text
  // it is.
  if (kind == StorageKind::Date && value.IsNumeric())
    return BindDate(statement, index, rt::TDateTime(value.AsFloat()));
  if (kind == StorageKind::Text) {
    if (value.kind() == K::Int) return statement.BindText(index, std::to_string(value.IntRef()));
    if (value.kind() == K::Double) return statement.BindText(index, NumberText(value.DoubleRef()));
  }
  BindVariant(statement, index, value);
}

// The declared type decides before the value's own kind: the integer 12 in a text parameter is
// bound as "12", in a float parameter as 12.0.
void BindParam(Statement& statement, int index, const data::TParam& param) {
  using data::TFieldType;
  if (param.IsNull()) return statement.BindNull(index);
  const TFieldType type = param.DataType;
  if (data::IsIntegerType(type)) return statement.BindInteger(index, param.AsInteger());
  if (data::IsFloatType(type)) return statement.BindFloat(index, param.AsFloat());
  if (data::IsDateType(type)) return BindDate(statement, index, param.AsDateTime());
  if (type == TFieldType::Boolean)
    return statement.BindInteger(index, param.Value.AsBoolean() ? 1 : 0);
  if (data::IsTextType(type))
    return BindForColumn(statement, index, param.Value, StorageKind::Text);
  BindVariant(statement, index, param.Value);
}

rt::Variant TextCell(std::string_view view, CellReading reading) {
  // Strips control characters as well as blanks: "AB  " becomes "AB", and a cell of blanks alone
  // ends up null. Without FixedChar, trailing blanks are kept.
  if (reading.FixedChar)
    while (!view.empty() && static_cast<unsigned char>(view.back()) <= ' ') view.remove_suffix(1);
  if (view.empty()) return rt::Variant::Null();
  rt::TDateTime date;
  // Text in a date column that does not parse as a date is returned as text.
  if (reading.Kind == StorageKind::Date && ParseDateText(view, date)) return rt::Variant(date);
  return rt::Variant(view);
}

// Doubles inner quotes so they do not end the name: a"b becomes "a""b".
std::string QuoteName(const std::string& name) {
  return "\"" + rt::ReplaceAll(name, "\"", "\"\"") + "\"";
}

}  // namespace appserver
