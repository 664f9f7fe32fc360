// The rules of ClientReach.h checked on SQLite by its authorizer while a
// client's statement is prepared. SQL the server writes itself (its schema,
// the second databases, transactions, its own tables) is never checked; a
// client statement may read or set no pragma other than the few that
// describe a table, and may not vacuum.
//
// One guard belongs to one connection (SqliteConnection) and is installed
// once, after the second databases are attached. Not thread-safe.
#pragma once

#include <sqlite3.h>

#include <string>

#include "appserver/ClientReach.h"

namespace appserver {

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
