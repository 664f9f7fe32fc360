#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

// A caller's own window and bookmarks on a statement outlive it: when the
// parser releases the statement (at the next text, or at its own end) they let
// go of it, and every token is freed, whatever state the parse stopped in.
TEST(Statement, ReleasingLetsGoOfTheCallersWindowsAndFreesEveryToken) {
  for (const char* sql : {"SELECT A, B FROM T WHERE X IN (SELECT C FROM U) ORDER BY A",
                          "SELECT f(a, (b + c FROM t", "SELECT A FROM T ORDER BY"}) {
    for (bool byNextText : {true, false}) {
      SCOPED_TRACE(std::string(sql) + (byNextText ? " / next text" : " / parser gone"));
      const int64_t before = TqpSQLTokenObj::LiveCount();
      Owned<TqpSQLTokenList> window;
      Owned<TqpDoubleListBookmark> onChain;
      Owned<TqpDoubleListBookmark> onFields;
      {
        TqpAdvancedSQLParser parser;
        try {
          parser.SetText(rt::Utf8ToUtf16(sql));
          parser.ParseToEnd();
        } catch (const rt::Exception&) {
        }
        TqpCustomSQLStatement* stm = parser.CurrentStatement();
        TqpSQLTokenHolderList* current = stm->CurrentSQL();
        current->First();
        current->Next();
        window = Make<TqpSQLTokenList>(stm, current);
        window->Last();
        onChain = window->GetBookmark();
        onFields = stm->AllFields()->GetBookmark();
        ASSERT_TRUE(onChain->IsValid());
        if (byNextText) {
          parser.SetText(u"SELECT Z FROM T");
          parser.ParseToEnd();
          EXPECT_EQ(rt::Utf16ToUtf8(parser.CurrentStatement()->AsString()), "SELECT Z\r\nFROM T");
          EXPECT_FALSE(onChain->IsValid());
          EXPECT_FALSE(onFields->IsValid());
          EXPECT_EQ(window->DataOwner(), nullptr);
        }
      }
      EXPECT_FALSE(onChain->IsValid());
      EXPECT_FALSE(onFields->IsValid());
      EXPECT_EQ(window->DataOwner(), nullptr);
      EXPECT_EQ(TqpSQLTokenObj::LiveCount(), before);
    }
  }
}

// A part or a clause list needs the statement whose tokens it windows.
TEST(StatementPart, NoPartWithoutAnOwnerStatement) {
  static constexpr TqpSQLStatementPartClass kPart =
      ClassRefOf<TqpSQLStatementPart, TqpSQLStatementPart, TqpCustomSQLStatement*>(
          "TqpSQLStatementPart");
  auto refused = [](const std::function<void()>& make) {
    try {
      make();
    } catch (const rt::Exception& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  EXPECT_EQ(refused([] { Make<TqpSQLStatementPart>(nullptr); }),
            "Can't create statement part without owner statement");
  EXPECT_EQ(refused([] { Make<TqpSQLStatementPartList>(nullptr, kPart); }),
            "Can't create statement part without owner statement");
}

}  // namespace
}  // namespace qpsql
