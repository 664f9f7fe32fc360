// The suite's SQL statement parser: the parser of qpsql/ with the one call the
// module's readers need, a parse of the whole text at once. Assigning
// `SQLText` passes the text through the normaliser; `DoTotalParse` then reads
// every token, so that `CurrentStatement()` and its lists (`AllTables`, the
// select and condition parts) describe the whole statement.
//
// The parser owns the statement it builds; the statement lives until the next
// parse or the parser's destruction.
#pragma once

#include "qpsql/SQLStatement.h"

namespace sqlparser {

class TZSQLParser : public qpsql::TqpAdvancedSQLParser {
 public:
  TZSQLParser() = default;

  // Restarts the tokenizer on `SQLText` and reads to the end of the text.
  // Raises the parser's own exceptions (`EqpSQL...`) for a text it cannot read.
  void DoTotalParse();
};

}  // namespace sqlparser
