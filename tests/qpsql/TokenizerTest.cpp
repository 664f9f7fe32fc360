/*
 * Checks the SQL tokenizer from the outside, by the kinds, texts, counts and quotes that a
 * TqpBasicSQLParser reports. SetText normalises the text and reads the first token at once;
 * NextToken then moves on one token at a time until stEnd. Handlers, quote pairs and locale facts
 * are therefore set before SetText. TqpSQLLines, the line list the text passes through, is also
 * tested alone, because the way it cuts and joins lines decides which line ends the scanner meets.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qpsql/BasicSQLParser.h"
#include "rt/Text.h"

namespace qpsql {

// Failure messages name the kinds.
void PrintTo(TqpSQLToken kind, std::ostream* out) {
  *out << TokenKindName(kind);
}

namespace {

using TokenSeq = std::vector<std::pair<TqpSQLToken, std::string>>;

// Texts are compared as UTF-8, so expected values can be plain string literals and a mismatch
// prints readably.
std::string U8(std::u16string_view text) {
  return rt::Utf16ToUtf8(text);
}

// Every token of `text` up to and including stEnd, as kind and text.
TokenSeq Tokenize(TqpBasicSQLParser& parser, std::u16string_view text) {
  TokenSeq seq;
  // Set before SetText, which already reads the first token: for "x-1" the handler receives "x"
  // there, and the loop adds "-1" and the end.
  parser.OnTokenParsed = [&](TqpBasicSQLParser& p) {
    seq.emplace_back(p.TokenType(), U8(p.TokenString()));
  };
  // On a new parser an empty text equals the one already held, so nothing is read here. The kind
  // is not stEnd yet either, so the loop still runs once and records the single stEnd.
  parser.SetText(text);
  while (parser.TokenType() != stEnd) parser.NextToken();
  // The handler refers to seq, which ends with this function, while the parser belongs to the
  // caller and may read on.
  parser.OnTokenParsed = nullptr;
  return seq;
}

// Uses a new parser with its default quote pairs and locale facts, so no state carries over from
// one text to the next.
TokenSeq Tokenize(std::u16string_view text) {
  TqpBasicSQLParser parser;
  return Tokenize(parser, text);
}

// The text is a pointer read up to its first zero character, so a text that contains one cannot
// stand in this table and has a test of its own.
struct TokenCase {
  const char16_t* text;
  // Ends with {stEnd, ""}, as Tokenize records the end too. Marks around a token are not part of
  // its text: 'abc' gives abc and :p1 gives p1. A doubled quote is not joined into one string:
  // 'It''s' gives the two strings It and s.
  TokenSeq tokens;
};

// Texts already in normalised layout, so what is scanned is what is written.
const TokenCase kTokenCases[] = {
    {u"SELECT a.b, 1",
     {{stSymbol, "SELECT"},
      {stDelimitier, " "},
      {stSymbol, "a"},
      {stPeriod, "."},
      {stSymbol, "b"},
      {stComma, ","},
      {stDelimitier, " "},
      {stNumber, "1"},
      {stEnd, ""}}},
    {u"x-1", {{stSymbol, "x"}, {stNumber, "-1"}, {stEnd, ""}}},
    // The look-ahead steps over the blank and finds "1"; the number is the "-".
    {u"x - 1",
     {{stSymbol, "x"},
      {stDelimitier, " "},
      {stNumber, "-"},
      {stDelimitier, " "},
      {stNumber, "1"},
      {stEnd, ""}}},
    {u"- x5", {{stOther, "-"}, {stDelimitier, " "}, {stSymbol, "x5"}, {stEnd, ""}}},
    {u"1-2 1e+5", {{stNumber, "1-2"}, {stDelimitier, " "}, {stNumber, "1e+5"}, {stEnd, ""}}},
    {u"abc$1 ab\"c", {{stSymbol, "abc$1"}, {stDelimitier, " "}, {stSymbol, "ab\"c"}, {stEnd, ""}}},
    {u"#tmp a#b",
     {{stSymbol, "#tmp"}, {stDelimitier, " "}, {stSymbol, "a"}, {stSymbol, "#b"}, {stEnd, ""}}},
    {u":p1 : x",
     {{stParameter, "p1"},
      {stDelimitier, " "},
      {stParameter, ""},
      {stDelimitier, " "},
      {stSymbol, "x"},
      {stEnd, ""}}},
    {u"::x", {{stSymbol, ":"}, {stParameter, "x"}, {stEnd, ""}}},
    {u":\"p q\"", {{stParameter, "p q"}, {stEnd, ""}}},
    {u"'abc' \"Col\"",
     {{stString, "abc"}, {stDelimitier, " "}, {stQuotedSymbol, "Col"}, {stEnd, ""}}},
    {u"'It''s'", {{stString, "It"}, {stString, "s"}, {stEnd, ""}}},
    {u"a -- note\r\nb",
     {{stSymbol, "a"},
      {stDelimitier, " "},
      {stComment, "-- note"},
      {stDelimitier, "\r\n"},
      {stSymbol, "b"},
      {stEnd, ""}}},
    // The text passes through the lines of SQLText, so a lone line feed comes
    // back as CR LF.
    {u"// x\nb", {{stComment, "// x"}, {stDelimitier, "\r\n"}, {stSymbol, "b"}, {stEnd, ""}}},
    {u"/* a */ /*/ /* a",
     {{stComment, "/* a */"},
      {stDelimitier, " "},
      {stComment, "/*/"},
      {stDelimitier, " "},
      {stComment, "/* a"},
      {stEnd, ""}}},
    {u"a / b * c; d",
     {{stSymbol, "a"},
      {stDelimitier, " "},
      {stOther, "/"},
      {stDelimitier, " "},
      {stSymbol, "b"},
      {stDelimitier, " "},
      {stOther, "*"},
      {stDelimitier, " "},
      {stSymbol, "c"},
      {stOther, ";"},
      {stDelimitier, " "},
      {stSymbol, "d"},
      {stEnd, ""}}},
    {u"{IF x = 1} a {FI}",
     {{stFiredacConditionStart, "{IF x = 1}"},
      {stDelimitier, " "},
      {stSymbol, "a"},
      {stDelimitier, " "},
      {stFiredacConditionEnd, "{FI}"},
      {stEnd, ""}}},
    {u"{ if MSSQL}", {{stFiredacConditionStart, "{ if MSSQL}"}, {stEnd, ""}}},
    {u"{x}", {{stOther, "{"}, {stSymbol, "x"}, {stOther, "}"}, {stEnd, ""}}},
    {u"{IF x", {{stFiredacConditionStart, "{IF x"}, {stEnd, ""}}},
    {u"a(b) = c",
     {{stSymbol, "a"},
      {stLParen, "("},
      {stSymbol, "b"},
      {stRParen, ")"},
      {stDelimitier, " "},
      {stEQ, "="},
      {stDelimitier, " "},
      {stSymbol, "c"},
      {stEnd, ""}}},
    // Above 255: a one-character token, which also ends a symbol.
    {u"a\u0100b", {{stSymbol, "a"}, {stOther, "\u0100"}, {stSymbol, "b"}, {stEnd, ""}}},
    {u"\u00e1rbol", {{stSymbol, "\u00e1rbol"}, {stEnd, ""}}},
    {u"", {{stEnd, ""}}},
};

TEST(Tokenizer, ReadsKindsAndTextsInOrder) {
  for (const TokenCase& c : kTokenCases) {
    // Names the text in a failure, since every case shares one EXPECT_EQ and the loop goes on
    // after a mismatch.
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(Tokenize(c.text), c.tokens);
  }
}

TEST(Tokenizer, ACharacterOfCodeZeroEndsTheText) {
  // The length is given because the literal alone would be cut at the zero; the five characters
  // are a, zero, b, blank and c.
  const std::u16string text(u"a\0b c", 5);
  TqpBasicSQLParser parser;
  EXPECT_EQ(Tokenize(parser, text), (TokenSeq{{stSymbol, "a"}, {stEnd, ""}}));
  // The end counts as a token: "a" is the first and stEnd the second, and nothing after the zero
  // is read.
  EXPECT_EQ(parser.TokenCount(), 2);
}

TEST(Tokenizer, QuotesOfATokenAreRecorded) {
  TqpBasicSQLParser parser;
  parser.SetText(u"'abc' x");
  EXPECT_EQ(parser.TokenType(), stString);
  EXPECT_TRUE(parser.TokenQuoted());
  EXPECT_EQ(parser.StartQuote(), u'\'');
  EXPECT_EQ(parser.EndQuote(), u'\'');
  // Moves to the blank after the string. An unquoted token reports a blank for both quotes, so
  // TokenQuoted is what tells the two cases apart.
  parser.NextToken();
  EXPECT_FALSE(parser.TokenQuoted());
  EXPECT_EQ(parser.StartQuote(), u' ');
  EXPECT_EQ(parser.EndQuote(), u' ');
}

TEST(Tokenizer, ResetReadsTheFirstTokenAndCountsFromZero) {
  TqpBasicSQLParser parser;
  int fired = 0;
  parser.OnTokenParsed = [&](TqpBasicSQLParser&) { ++fired; };
  parser.SetText(u"");
  EXPECT_EQ(fired, 0) << "the empty text equals the text already held";
  // Unlike SetText, Reset scans even when the text is unchanged, so the end of the empty text is
  // read and counted.
  parser.Reset();
  EXPECT_EQ(parser.TokenType(), stEnd);
  EXPECT_EQ(parser.TokenCount(), 1);
  parser.SetText(u"a b");
  // The count starts again with a new text: 1 for "a", not 2 after the stEnd counted before.
  EXPECT_EQ(parser.TokenCount(), 1);
  EXPECT_EQ(U8(parser.TokenString()), "a");
  // From "a" the three calls read the blank, "b" and stEnd, which brings the count to 4.
  parser.NextToken();
  parser.NextToken();
  parser.NextToken();
  EXPECT_EQ(parser.TokenType(), stEnd);
  EXPECT_EQ(parser.TokenCount(), 4);
  // Reading past stEnd throws, so a loop must test the kind before it calls NextToken again. Reset
  // makes the parser usable once more.
  EXPECT_THROW(parser.NextToken(), rt::EAbort);
  parser.Reset();
  EXPECT_EQ(U8(parser.TokenString()), "a");
}

struct ErrorCase {
  const char16_t* text;
  const char* message;
};

TEST(Tokenizer, QuoteErrorsLeaveTheScanAtTheFailedToken) {
  // Each text begins with "a" and a blank, so the failing quote is always the third token and the
  // state left behind can be checked the same way.
  const ErrorCase cases[] = {
      {u"a 'abc", "No end quote (') found in SQL text for start quote (')"},
      {u"a \"abc", "No end quote (\") found in SQL text for start quote (\")"},
      {u"a [x]", "The type of quote [<text>] is unknown"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.message);
    TqpBasicSQLParser parser;
    // The pair is added before SetText so the scan knows it. "[" is then recognised as a start
    // quote, but its kind qtUnknown makes reading it an error.
    auto& unknown = parser.SymbolQuotes().Add();
    unknown = {u'[', u']', qtUnknown};
    parser.SetText(c.text);
    parser.NextToken();
    EXPECT_EQ(parser.TokenType(), stDelimitier);
    try {
      parser.NextToken();
      // Does not leave the test, so the state checks below still run.
      ADD_FAILURE() << "no exception";
    } catch (const rt::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // After the failure the kind is still that of the blank, while the text is already empty.
    EXPECT_EQ(parser.TokenType(), stDelimitier);
    EXPECT_TRUE(parser.TokenString().empty());
    EXPECT_THROW(parser.NextToken(), rt::Exception) << "the scan stays at the failed token";
  }
}

// The token before the failed one was quoted: its quotes and text are gone
// all the same.
TEST(Tokenizer, AFailedQuoteRightAfterAQuotedTokenLeavesNoQuotes) {
  TqpBasicSQLParser parser;
  parser.SetText(u"'x'\"abc");
  EXPECT_EQ(parser.TokenType(), stString);
  EXPECT_TRUE(parser.TokenQuoted());
  EXPECT_THROW(parser.NextToken(), rt::Exception);
  // Only the kind survives from the string 'x', so TokenType alone does not tell that the last
  // read failed.
  EXPECT_EQ(parser.TokenType(), stString);
  EXPECT_TRUE(parser.TokenString().empty());
  EXPECT_FALSE(parser.TokenQuoted());
  EXPECT_EQ(parser.StartQuote(), u' ');
  EXPECT_EQ(parser.EndQuote(), u' ');
}

TEST(Tokenizer, AddedQuotePairsReadTheirKind) {
  TqpBasicSQLParser parser;
  auto& brackets = parser.SymbolQuotes().Add();
  // Filled before the next Add, so the test does not depend on this reference outliving a change
  // of the list.
  brackets = {u'[', u']', qtSymbol};
  auto& paren = parser.SymbolQuotes().Add();
  paren = {u'(', u')', qtString};  // "(" is taken by an earlier rule: never used
  EXPECT_EQ(Tokenize(parser, u"[a b](c)"), (TokenSeq{{stQuotedSymbol, "a b"},
                                                     {stLParen, "("},
                                                     {stSymbol, "c"},
                                                     {stRParen, ")"},
                                                     {stEnd, ""}}));
  TqpBasicSQLParser other;
  other.SetSymbolQuotes(parser.SymbolQuotes());
  // Two pairs present from the start plus the two added. The list is replaced, not appended to,
  // which would give 6.
  EXPECT_EQ(other.SymbolQuotes().Count(), 4);
  // Counted from 0, so index 2 is the first added pair, the brackets.
  EXPECT_EQ(other.SymbolQuotes().Items(2).EndDelimitier, u']');
}

TEST(Tokenizer, FarEastModeReadsHashesKatakanaAndLeadBytes) {
  TqpLocaleFacts farEast;
  farEast.farEast = true;
  farEast.primaryLanguage = 17;
  farEast.leadBytes[0x81] = true;
  // Each text is read twice, once with default facts and once with the far-east facts above, to
  // show what the mode alone changes: "a#b" is two symbols in the first case and one in the
  // second.
  struct FarEastCase {
    const char16_t* text;
    TokenSeq plain;
    TokenSeq farEast;
  };
  const FarEastCase cases[] = {
      {u"a#b", {{stSymbol, "a"}, {stSymbol, "#b"}, {stEnd, ""}}, {{stSymbol, "a#b"}, {stEnd, ""}}},
      // A lead byte takes the character after it, whatever it is.
      {u"a\u0081\u4e00b",
       {{stSymbol, "a\u0081"}, {stOther, "\u4e00"}, {stSymbol, "b"}, {stEnd, ""}},
       {{stSymbol, "a\u0081\u4e00b"}, {stEnd, ""}}},
      // Half-width katakana by the low 8 bits.
      {u"a\uffb1",
       {{stSymbol, "a"}, {stOther, "\uffb1"}, {stEnd, ""}},
       {{stSymbol, "a\uffb1"}, {stEnd, ""}}},
      // A first character no rule takes still makes a one-character symbol.
      {u"\u007fx",
       {{stSymbol, "\u007fx"}, {stEnd, ""}},
       {{stSymbol, "\u007f"}, {stSymbol, "x"}, {stEnd, ""}}},
      {u"::",
       {{stSymbol, ":"}, {stParameter, ""}, {stEnd, ""}},
       {{stSymbol, ":"}, {stParameter, ""}, {stEnd, ""}}},
  };
  for (const FarEastCase& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(Tokenize(c.text), c.plain);
    TqpBasicSQLParser parser;
    // Must come before Tokenize, whose SetText already scans the first token under the facts then
    // in force.
    parser.SetLocaleFacts(farEast);
    EXPECT_EQ(Tokenize(parser, c.text), c.farEast);
  }
  EXPECT_FALSE(PlatformLocaleFacts().farEast);
}

// A text is cut into lines at CR LF, CR and LF; the lines come back joined by
// CR LF, and lines written as a list keep the line ends they hold.
TEST(Tokenizer, LinesOfAText) {
  struct LinesCase {
    const char16_t* text;
    std::vector<std::string> lines;
  };
  // CR LF counts as one line end, but LF CR as two, so "a\n\rb" has an empty line in the middle. A
  // line end closes its line without opening another: "a\r\n" is one line, and "\n" is one empty
  // line.
  const LinesCase cases[] = {
      {u"", {}},
      {u"a", {"a"}},
      {u"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {u"a\n\rb", {"a", "", "b"}},
      {u"a\r\n", {"a"}},
      {u"\r\n\r\n", {"", ""}},
      {u"a\r\r\n\n", {"a", "", ""}},
      {u"\n", {""}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(U8(c.text));
    TqpSQLLines lines;
    int changes = 0;
    lines.OnChange = [&] { ++changes; };
    lines.SetText(c.text);
    // One SetText notifies once however many lines it cuts, and also when the text is empty.
    EXPECT_EQ(changes, 1);
    std::vector<std::string> cut;
    std::string joined;
    for (const std::u16string& line : lines.Lines()) {
      cut.push_back(U8(line));
      // The last line gets its CR LF too, whether or not the text ended with one.
      joined += U8(line) + "\r\n";
    }
    EXPECT_EQ(cut, c.lines);
    EXPECT_EQ(U8(lines.Text()), joined);
    // Writing the text of the lines again changes nothing.
    lines.SetText(std::u16string(lines.Text()));
    EXPECT_EQ(U8(lines.Text()), joined);
    EXPECT_EQ(lines.Lines().size(), c.lines.size());
  }
  TqpSQLLines lines;
  lines.SetLines({u"a\nb", u"c"});
  EXPECT_EQ(lines.Lines().size(), 2u);
  EXPECT_EQ(U8(lines.Text()), "a\nb\r\nc\r\n");
  lines.SetText(lines.Text());
  EXPECT_EQ(lines.Lines().size(), 3u) << "a line end inside a line cuts it once written as text";
}

// Line ends are found wherever they stand among characters just above and
// below their codes and far above them, also several in a row.
TEST(Tokenizer, LinesOfATextFindEveryLineEnd) {
  // 0x0C and 0x0E stand on either side of CR, and the tab just below LF. 0x7FFF and 0x8000 differ
  // in the top bit, so a signed comparison of 16-bit units would show here.
  const std::u16string filler{u'x',
                              char16_t{0x0E},
                              char16_t{0x0C},
                              char16_t{0x7FFF},
                              char16_t{0x8000},
                              char16_t{0xFFFF},
                              u'\t',
                              u'y',
                              u'z'};
  for (const std::u16string_view lineEnd : {u"\r", u"\n", u"\r\n", u"\n\n"}) {
    // Runs through 0 and 9 as well, which puts the line end before the first and after the last of
    // the nine characters.
    for (size_t at = 0; at <= filler.size(); ++at) {
      std::u16string text = filler;
      text.insert(at, lineEnd);
      TqpSQLLines lines;
      lines.SetText(text);
      std::u16string expected = filler.substr(0, at) + u"\r\n";
      // The second LF closes an empty line of its own, whereas "\r\n" is a single end.
      if (lineEnd == u"\n\n") expected += u"\r\n";
      // With the line end at the very end nothing follows it, so no further line is expected.
      if (at < filler.size()) expected += filler.substr(at) + u"\r\n";
      EXPECT_EQ(lines.Text(), expected) << "line end " << U8(lineEnd) << " at " << at;
    }
  }
}

TEST(Tokenizer, TextsAreNormalisedOnEveryPath) {
  TqpBasicSQLParser parser;
  parser.SetText(u"select a from t");
  // The keywords become upper case and FROM starts a new line. Text has no line end after the last
  // line here, while the text of SQLText has one.
  EXPECT_EQ(U8(parser.Text()), "SELECT a\r\nFROM t");
  EXPECT_EQ(parser.SQLText().Lines().size(), 2u);
  EXPECT_EQ(U8(parser.SQLText().Text()), "SELECT a\r\nFROM t\r\n");

  // Writing the lines directly normalises them without a Reset.
  const int count = parser.TokenCount();
  parser.SQLText().SetText(u"select b from u");
  EXPECT_EQ(U8(parser.Text()), "SELECT b\r\nFROM u");
  // No token was read, so the current token still belongs to the old text until Reset.
  EXPECT_EQ(parser.TokenCount(), count);
  parser.Reset();
  EXPECT_EQ(U8(parser.TokenString()), "SELECT");

  // The caller's list is rewritten with the normalised text.
  TqpSQLLines lines;
  lines.SetText(u"select c,d from v");
  parser.SetSQLText(lines);
  EXPECT_EQ(U8(lines.Text()), "SELECT c, d\r\nFROM v\r\n");
  // On this path Text keeps the final CR LF, unlike after SetText with a string.
  EXPECT_EQ(U8(parser.Text()), "SELECT c, d\r\nFROM v\r\n");
  EXPECT_EQ(parser.TokenCount(), 1);
}

TEST(Tokenizer, LongRunsOfLookAheadStayLinear) {
  // Every "-" and "{" looks ahead for a letter or figure; with none in the
  // text the look-ahead must not rescan the rest of the text each time.
  std::u16string text;
  for (int i = 0; i < 200000; ++i) text += u"{ - ";
  TqpBasicSQLParser parser;
  parser.SetText(text);
  // Starts at 1 because SetText has already read the first token.
  int tokens = 1;
  while (parser.NextToken() != stEnd) ++tokens;
  // Only the count is asserted; look-ahead that rescans the rest would show as a very long run
  // over these 800,000 characters.
  EXPECT_GT(tokens, 200000);
}

}  // namespace
}  // namespace qpsql
