// Turns a statement written for the suite's database into the text SQLite runs.
// The text is read once, from the front; string literals, quoted names and
// comments pass through untouched. What it does:
//   - keeps the {IF MSSQL}...{FI} sections and drops {IF ORA}...{FI} (markers
//     in any case);
//   - SELECT TOP n ... becomes SELECT ... LIMIT n at the end of that SELECT;
//   - CAST(x AS type) and CONVERT(type, x) become the server's strict
//     conversions, which raise an error for text that is not a number;
//   - DELETE table WHERE ... gets its FROM;
//   - DB.dbo.TABLE of an attached database becomes DB.TABLE;
//   - ISNULL(a, b) becomes IFNULL(a, b) (GETDATE() and LEN() are functions of
//     the server and need no change);
//   - each :NAME parameter becomes a numbered placeholder, the same number for
//     every use of a name (names compare without regard to case).
// For PostgreSQL the same rewrites give its own forms: placeholders $N,
// CAST(x AS type) with the type PostgreSQL knows (also for CONVERT), ISNULL
// as COALESCE, GETDATE() as the server's clock bound as a parameter, no
// COLLATE (text columns compare without regard to case already), and quoted
// names in lower case, as its plain names fold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace appserver {

// The SQL a connection runs.
enum class SqlDialect { Sqlite, Postgres };

struct TranslatedSql {
  std::string Text;
  // Distinct parameter names in order of first appearance; placeholder ?k is
  // ParamNames[k - 1].
  std::vector<std::string> ParamNames;
  // Statements in the text (empty ones between semicolons not counted).
  int StatementCount = 0;
  // PostgreSQL: the placeholder that takes the server's clock (GETDATE()),
  // numbered after the named ones; 0 when the text has none.
  int ClockParam = 0;
};

// `attachedDatabases` are the names of the second databases the connection
// has attached. Raises rt::Exception for an unterminated dialect section.
TranslatedSql TranslateSql(std::string_view text, const std::vector<std::string>& attachedDatabases,
                           SqlDialect dialect = SqlDialect::Sqlite);

}  // namespace appserver
