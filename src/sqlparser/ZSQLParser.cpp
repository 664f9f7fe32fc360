#include "sqlparser/ZSQLParser.h"

namespace sqlparser {

void TZSQLParser::DoTotalParse() {
  Reset();
  ParseToEnd();
}

}  // namespace sqlparser
