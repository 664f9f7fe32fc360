#include "appserver/StatementGuard.h"

#include <string_view>

#include "rt/Text.h"

namespace appserver {
namespace {

// The tables whose rows the module inserts, updates or deletes through
// EjecutarSQL. A writer that sends its statements through that method adds
// its table here.
constexpr std::string_view kTablesChangedByMethods[] = {
    "BP_VENRE",  // the leaving reason's pension record
    "GN_WUGRU",  // the leaders' group members
    "NM_HJEFE",  // the bosses' history
    "GN_LOGCA",  // the field-change log
    "GN_ADJUN",  // the attachments of a record
};

// The pragmas a client statement may read: they describe a table.
constexpr std::string_view kReadablePragmas[] = {
    "table_info", "table_xinfo", "index_list", "index_info", "index_xinfo", "foreign_key_list",
};

// The schema's own table: SQLite reads it back, through the authorizer, when
// it reloads the schema while a statement is prepared.
bool IsSchemaTable(const char* table) {
  for (std::string_view name : {"sqlite_master", "sqlite_temp_master", "sqlite_schema"})
    if (table && rt::SameText(name, table)) return true;
  return false;
}

template <size_t N>
bool Holds(const std::string_view (&names)[N], const char* name) {
  if (!name) return false;
  for (std::string_view candidate : names)
    if (rt::SameText(candidate, name)) return true;
  return false;
}

std::string Text(const char* text) {
  return text ? std::string(text) : std::string();
}

}  // namespace

std::span<const std::string_view> TablesChangedByMethods() {
  return kTablesChangedByMethods;
}

bool ChangedByMethods(std::string_view table) {
  for (std::string_view candidate : kTablesChangedByMethods)
    if (rt::SameText(candidate, table)) return true;
  return false;
}

std::string Refusal(const ClientReach& reach, const std::string& reason) {
  return "The application server refused the statement of " + reach.Caller + ": " + reason;
}

void CheckReach(const ClientReach& reach, bool readOnly, bool changesRows) {
  if (readOnly) return;
  if (reach.What == ClientReach::Kind::Read)
    throw EStatementRefused(Refusal(reach, "a read runs only statements that change nothing"));
  // What changes the database without changing rows (VACUUM, REINDEX, a
  // transaction) is the server's business.
  if (!changesRows)
    throw EStatementRefused(Refusal(reach, "only rows of the module's tables may be changed"));
}

void StatementGuard::Install(sqlite3* db) {
  sqlite3_set_authorizer(db, &StatementGuard::Authorize, this);
}

void StatementGuard::Begin(const ClientReach& reach) {
  reach_ = &reach;
  refusal_.clear();
  changesRows_ = false;
}

bool StatementGuard::Finish(sqlite3_stmt* prepared) {
  const ClientReach& reach = *reach_;
  reach_ = nullptr;
  if (!refusal_.empty()) throw EStatementRefused(Refusal(reach, refusal_));
  if (prepared) CheckReach(reach, sqlite3_stmt_readonly(prepared), changesRows_);
  return changesRows_;
}

int StatementGuard::Authorize(void* self, int action, const char* first, const char* second,
                              const char*, const char*) {
  auto* guard = static_cast<StatementGuard*>(self);
  if (!guard->reach_) return SQLITE_OK;  // the server's own SQL
  return guard->Decide(action, first, second);
}

int StatementGuard::Decide(int action, const char* first, const char* second) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (rt::SameText(Text(second), "load_extension"))
        return Refuse("no statement loads an extension");
      return SQLITE_OK;
    case SQLITE_PRAGMA:
      if (Holds(kReadablePragmas, first)) return SQLITE_OK;
      return Refuse("pragma " + Text(first) + " is not allowed");
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return Refuse("no statement attaches or detaches a database");
    case SQLITE_UPDATE:
      if (IsSchemaTable(first)) return SQLITE_OK;
      [[fallthrough]];
    case SQLITE_INSERT:
    case SQLITE_DELETE:
      if (reach_->What == ClientReach::Kind::Read)
        return Refuse("a read runs only statements that change nothing");
      if (!first || !ChangedByMethods(first))
        return Refuse("rows of " + Text(first) + " may not be changed");
      changesRows_ = true;
      return SQLITE_OK;
    default:
      return Refuse("only queries and changes of rows are allowed");
  }
}

int StatementGuard::Refuse(std::string reason) {
  if (refusal_.empty()) refusal_ = std::move(reason);
  return SQLITE_DENY;
}

}  // namespace appserver
