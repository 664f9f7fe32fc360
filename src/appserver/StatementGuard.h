// What a statement a client sends may do, checked by SQLite's authorizer
// while the statement is prepared. SQL the server writes itself (its schema,
// the second databases, transactions, its own tables) is never checked; a
// client's statement is checked for the call that brings it:
//   - a read (GetRecords) runs only statements that change nothing;
//   - a change (EjecutarSQL) may also insert, update and delete rows of the
//     tables the module writes through that method (kTablesChangedByMethods
//     in StatementGuard.cpp), and nothing else: no table or index is created,
//     changed or dropped;
//   - no client statement attaches or detaches a database, loads an
//     extension, vacuums, or reads or sets a pragma other than the few that
//     describe a table.
// A refusal raises EStatementRefused naming the provider or method.
//
// One guard belongs to one connection (Database) and is installed once,
// after the second databases are attached. Not thread-safe.
#pragma once

#include <sqlite3.h>

#include <string>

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

class StatementGuard {
 public:
  StatementGuard() = default;
  StatementGuard(const StatementGuard&) = delete;
  StatementGuard& operator=(const StatementGuard&) = delete;

  // Puts the guard's authorizer on the connection.
  void Install(sqlite3* db);

  // Checks what is prepared from now on as the client statement of `reach`,
  // until Finish.
  void Begin(const ClientReach& reach);
  // Ends the check of the statement prepared since Begin. Raises
  // EStatementRefused when the authorizer denied part of it (`prepared` is
  // then null), or when `prepared` does more than the reach allows.
  // Returns whether the statement changes rows.
  bool Finish(sqlite3_stmt* prepared);

  // Raises EStatementRefused when a statement prepared before (for another
  // call) does more than `reach` allows.
  static void Check(const ClientReach& reach, sqlite3_stmt* prepared, bool changesRows);

 private:
  static int Authorize(void* self, int action, const char* first, const char* second,
                       const char* database, const char* trigger);
  int Decide(int action, const char* first, const char* second);
  int Refuse(std::string reason);

  const ClientReach* reach_ = nullptr;
  std::string refusal_;
  bool changesRows_ = false;
};

}  // namespace appserver
