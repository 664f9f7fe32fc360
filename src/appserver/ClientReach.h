// What a statement a client sends may do, for the call that brings it:
//   - a read (GetRecords) runs only statements that change nothing;
//   - a change (EjecutarSQL) may also insert, update and delete rows of the
//     tables the module writes through that method (TablesChangedByMethods),
//     and nothing else: no table or index is created, changed or dropped;
//   - no client statement attaches or detaches a database, loads an
//     extension or changes the connection's settings.
// Each connection enforces it in its own way (StatementGuard.h on SQLite,
// grants and statement checks on PostgreSQL); a refusal raises
// EStatementRefused naming the provider or method.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "rt/Exception.h"

namespace appserver {

class EStatementRefused : public rt::Exception {
 public:
  using rt::Exception::Exception;
};

// Who sends a client statement and what that call may do.
struct ClientReach {
  enum class Kind { Read, Change };
  Kind What = Kind::Read;
  // The provider or method, for the refusal's text.
  std::string Caller;
};

// The tables whose rows the module inserts, updates or deletes through
// EjecutarSQL.
std::span<const std::string_view> TablesChangedByMethods();
bool ChangedByMethods(std::string_view table);

// The refusal's text: "The application server refused the statement of
// <caller>: <reason>".
std::string Refusal(const ClientReach& reach, const std::string& reason);

// Raises EStatementRefused when a prepared statement that is not `readOnly`
// (and changes rows when `changesRows`) does more than `reach` allows.
void CheckReach(const ClientReach& reach, bool readOnly, bool changesRows);

}  // namespace appserver
