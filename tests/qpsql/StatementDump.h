// A canonical text of a parsed statement for the grammar tests: one line per
// clause and item, nested statements indented.
#pragma once

#include <string>
#include <string_view>

#include "qpsql/ModifyStatements.h"
#include "qpsql/SelectStatement.h"

namespace qpsql {

// A statement and its dump, for the golden tables.
struct GoldenCase {
  const char* sql;
  const char* dump;
};

// Parses `sql` to the end with a new parser and dumps its statement; a
// parser exception gives "raises <class>: <message>".
std::string ParseAndDump(std::u16string_view sql);
// The dump of a parsed statement.
std::string DumpStatement(TqpCustomSQLStatement& statement);

}  // namespace qpsql
