// The schema file (db/schema.sql, written for SQLite with the suite's types)
// as PostgreSQL creates it: text columns of the case-blind collation become
// citext (equality, ordering and LIKE without regard to case), DATETIME and
// DATE a timestamp with milliseconds, FLOAT double precision, INTEGER bigint,
// BLOB bytea, and an INTEGER PRIMARY KEY AUTOINCREMENT an identity column.
// The declared types are kept apart, so that the server describes a column
// as the schema file declares it ("CHAR(12)": a fixed-width text of 12).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace appserver {

struct DeclaredColumn {
  std::string Table;  // upper case
  std::string Column;
  std::string Type;  // as declared: "CHAR(12)", "DATETIME"
};

struct PostgresSchema {
  // The statements that create the tables and indexes, for the schema on
  // the search path.
  std::string Ddl;
  std::vector<DeclaredColumn> Columns;
};

// Raises rt::Exception for a CREATE TABLE it cannot read.
PostgresSchema TranslateSchema(std::string_view schemaSql);

// The functions the module's statements call, as SqlFunctions.h gives them
// to SQLite: LEN(text), and the strict conversions that CAST and CONVERT
// become (Dialect.h), which refuse text that is not a number or a date with
// the suite's database's messages and truncate a number cast to an integer.
std::string_view PostgresFunctions();

}  // namespace appserver
