#include <gtest/gtest.h>

#include <string>

#include "qpsql/SelectStatement.h"
#include "rt/Text.h"

namespace qpsql {
namespace {

// Every token of `list` with its kind and quotes, the cursor's token marked.
std::string Described(TqpSQLTokenList& list) {
  std::string out;
  const TdllNode* cursor = list.GetCursorNode();
  for (const TdllNode* n = list.Head()->dllnNext; n != list.Tail(); n = n->dllnNext) {
    const auto* token = static_cast<const TqpSQLTokenObj*>(n->dllnData);
    out += std::to_string(token->TokenType()) + (token->TokenQuoted() ? "q" : "") +
           rt::Utf16ToUtf8(token->TokenAsString()) + (n == cursor ? "<" : "") + "|";
  }
  return out + std::to_string(list.Count());
}

struct Parsed {
  std::string original;
  std::string error;
};

// Parses `sql`, reading OriginalSQL for the first time when the parser has
// read `firstLook` tokens (-1: only once the parse has stopped), and then
// again at the end.
Parsed ParseLookingAt(const char* sql, int firstLook) {
  TqpAdvancedSQLParser parser;
  int read = 0;
  parser.OnTokenParsed = [&](TqpBasicSQLParser&) {
    if (read++ == firstLook) parser.CurrentStatement()->OriginalSQL();
  };
  Parsed parsed;
  try {
    parser.SetText(rt::Utf8ToUtf16(sql));
    parser.ParseToEnd();
  } catch (const rt::Exception& e) {
    parsed.error = e.what();
  }
  parsed.original = Described(*parser.CurrentStatement()->OriginalSQL());
  return parsed;
}

// OriginalSQL holds the tokens as read whenever it is first asked for: from
// the first token, part-way, or after the parse (also one that failed).
TEST(Statement, OriginalSQLHoldsTheTokensAsReadWheneverFirstAsked) {
  for (const char* sql :
       {"SELECT a, 'x' AS \"Q\", :p FROM t -- note\r\nWHERE b IN (SELECT c FROM u)",
        "/* lead */ SELECT A WHERE B = 1 ORDER BY A", "SELECT f(a, (b"}) {
    SCOPED_TRACE(sql);
    const Parsed fromTheStart = ParseLookingAt(sql, 0);
    EXPECT_NE(fromTheStart.original.find('<'), std::string::npos);
    for (int firstLook : {1, 5, -1}) {
      SCOPED_TRACE(firstLook);
      const Parsed later = ParseLookingAt(sql, firstLook);
      EXPECT_EQ(later.original, fromTheStart.original);
      EXPECT_EQ(later.error, fromTheStart.error);
    }
  }
}

}  // namespace
}  // namespace qpsql
