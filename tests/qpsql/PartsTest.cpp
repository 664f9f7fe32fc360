#include <gtest/gtest.h>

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

// What a caller sees of a window: its text, pins, cursor and a bookmark.
std::string StateOf(TqpSQLTokenList& window, TqpSQLTokenListBookmark& bookmark) {
  auto at = [&](TqpDoubleListBookmark& cursor) -> std::string {
    if (cursor.Bof()) return "bof";
    if (cursor.Eof()) return "eof";
    return rt::Utf16ToUtf8(static_cast<TqpSQLTokenObj*>(cursor.GetItem())->TokenAsString());
  };
  return rt::Utf16ToUtf8(window.GetAsString()) + (window.StrictStartPos() ? " [" : " (") +
         (window.StrictEndPos() ? "] " : ") ") + at(window.Cursor()) + " " + at(bookmark);
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const rt::Exception& e) {
    return e.what();
  }
  return "";
}

struct BorderMove {
  const char* name;
  bool start;  // else the end
  enum { kStatementCursor, kOwnCursor, kListAtEof } at;
  bool strict;
};

// Moves a border of `window` through the class `Window` names.
template <typename Window>
void Apply(Window& window, const BorderMove& move, TqpDoubleList& current, TqpDoubleList& atEof) {
  TqpDoubleList* at = move.at == BorderMove::kStatementCursor ? &current
                      : move.at == BorderMove::kOwnCursor     ? static_cast<TqpDoubleList*>(&window)
                                                              : &atEof;
  if (move.start) {
    window.SetStartPos(at, move.strict);
  } else {
    window.SetEndPos(at, move.strict);
  }
}

// A token-list window skips a border move that leaves the border where it
// stands; whatever the move, the window ends as TqpSharedDoubleList's own move
// leaves a twin window.
TEST(TokenListWindow, BorderMovesEndAsTheListsOwn) {
  const BorderMove cases[] = {
      {"start again, pinned", true, BorderMove::kStatementCursor, true},
      {"start again, free", true, BorderMove::kStatementCursor, false},
      {"start at its own cursor", true, BorderMove::kOwnCursor, true},
      {"end again, free", false, BorderMove::kListAtEof, false},
      {"end again, pinned", false, BorderMove::kListAtEof, true},
      {"end at its own cursor", false, BorderMove::kOwnCursor, true},
      {"end at the statement's cursor", false, BorderMove::kStatementCursor, false},
  };
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT a, b FROM t");
  parser.ParseToEnd();
  TqpCustomSQLStatement* statement = parser.CurrentStatement();
  TqpSQLTokenHolderList& current = *statement->CurrentSQL();
  // A list on the same chain whose cursor stands at Eof: the window's end.
  auto atEof = Make<TqpSQLTokenList>(statement, &current);
  atEof->Last();
  atEof->Next();
  for (const BorderMove& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<TqpSQLTokenList> windows[2];
    Owned<TqpSQLTokenListBookmark> bookmarks[2];
    for (int i = 0; i < 2; ++i) {
      for (current.First(); !current.CurrentItem()->TokenSymbolIs(u"b"); current.Next()) {
      }
      windows[i] = Make<TqpSQLTokenList>(statement, &current);
      bookmarks[i] = windows[i]->GetTokenBookmark();
      windows[i]->Next();
    }
    Apply<TqpSQLTokenList>(*windows[0], c, current, *atEof);
    Apply<TqpSharedDoubleList>(*windows[1], c, current, *atEof);
    EXPECT_EQ(StateOf(*windows[0], *bookmarks[0]), StateOf(*windows[1], *bookmarks[1]));
  }
  // A list of another chain is still refused.
  TqpAdvancedSQLParser otherParser;
  otherParser.SetText(u"SELECT x");
  auto window = Make<TqpSQLTokenList>(statement, &current);
  for (bool start : {true, false}) {
    EXPECT_EQ(ErrorOf([&] {
                TqpDoubleList* foreign = otherParser.CurrentStatement()->CurrentSQL();
                start ? window->SetStartPos(foreign, true) : window->SetEndPos(foreign, false);
              }),
              "Lists do not share data: Can't set the start or end postions");
  }
  // A data owner has no borders to move, even where its start would stand.
  current.First();
  EXPECT_EQ(ErrorOf([&] { current.SetStartPos(&current, false); }),
            "List is not a mirroring list: Can't set the start or end postions");
}

}  // namespace
}  // namespace qpsql
