/*
 * Takes SQL text through TZSQLParser and checks what it finds: main table, clause texts, tables,
 * fields and the completed statement. Parse loads a text and runs DoTotalParse, and the accessors
 * then answer about that statement. Completion, when switched on, puts table aliases before bare
 * columns, with the help of a TZDiccTables dictionary connected to a server, and inserts the
 * tables of the join list. Squeezed removes differences of layout where only the words matter;
 * tests that care about line breaks and markers compare the full text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fixtures/ServerFixture.h"
#include "rt/Text.h"
#include "sqlparser/ZSQLParser.h"

namespace sqlparser {
namespace {

std::string U8(std::u16string_view text) {
  return rt::Utf16ToUtf8(text);
}

// Runs of blanks and line breaks as one blank.
std::string Squeezed(std::u16string_view text) {
  std::string out;
  bool blank = false;
  for (char c : U8(text)) {
    // Without the cast, a signed char would make the bytes of accented letters negative, and they
    // would count as blanks.
    if (static_cast<unsigned char>(c) <= 32) {
      // A blank is only noted here and written before the next visible character, so none appears
      // at the start or the end.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Replaces the parser's whole text, so one parser can take several statements in turn.
void Parse(TZSQLParser& parser, std::string_view sql) {
  parser.SQLText().SetText(rt::Utf8ToUtf16(sql));
  parser.DoTotalParse();
}

TEST(Analyser, MainTableAndClauseTexts) {
  TZSQLParser parser;
  Parse(parser, "SELECT A.X FROM NM_CONTR A WHERE A.Y = 1");
  EXPECT_EQ(U8(parser.MainTableName()), "NM_CONTR");
  EXPECT_EQ(U8(parser.MainTableAlias()), "A");
  EXPECT_EQ(U8(parser.MainTable()), "A");
  TZSQLParserClauses& clauses = parser.SQLClauses();
  EXPECT_EQ(Squeezed(clauses.FromString()), "FROM NM_CONTR A");
  EXPECT_EQ(Squeezed(clauses.SelectFieldsString()), "A.X");
  EXPECT_EQ(Squeezed(clauses.SelectFromString()), "SELECT A.X FROM NM_CONTR A");
  EXPECT_EQ(Squeezed(clauses.WhereString()), "A.Y = 1");
  const std::u16string text = parser.CurrentStatement()->AsString();
  // The position counts from 1 and find from 0. Both count UTF-16 units, so the search is made in
  // the text before any conversion.
  EXPECT_EQ(clauses.WherePosition(), static_cast<int>(text.find(u"WHERE")) + 1);
  EXPECT_EQ(U8(clauses.JoinString()), "");
  EXPECT_FALSE(parser.HaveJoin());
  EXPECT_FALSE(parser.HaveCrossJoin());
}

TEST(Analyser, TheMainTableIsRewrittenInPlace) {
  TZSQLParser parser;
  Parse(parser, "SELECT X FROM T WITH (NOLOCK) WHERE Y = 1");
  EXPECT_EQ(U8(parser.MainTableAlias()), "");
  parser.SetMainTableAlias(u"Z");  // the hint is the second symbol: it is what is written
  Parse(parser, "SELECT X FROM T");
  parser.SetMainTableAlias(u"Z");
  // The table name stands alone here, with no second symbol to overwrite, so the statement stays
  // as it was.
  EXPECT_EQ(Squeezed(parser.CurrentStatement()->AsString()), "SELECT X FROM T");
  // Blanks and line breaks around the new name are dropped.
  parser.SetMainTableName(u" U\r\n");
  EXPECT_EQ(Squeezed(parser.CurrentStatement()->AsString()), "SELECT X FROM U");
  Parse(parser, "SELECT X FROM T1 A, T2 B");
  // Both name and alias are overwritten, T1 A becoming Q Q, and the second table is left alone.
  parser.SetMainTable(u"Q");
  EXPECT_EQ(Squeezed(parser.CurrentStatement()->AsString()), "SELECT X FROM Q Q, T2 B");
  Parse(parser, "SELECT X FROM (SELECT X FROM T) D");
  EXPECT_EQ(U8(parser.MainTableAlias()), "D");
  Parse(parser, "DELETE FROM T");
  EXPECT_EQ(U8(parser.MainTableName()), "");
  // A DELETE gives no main table; the call only has to return without failing.
  parser.SetMainTableName(u"X");
}

TEST(Analyser, PosTokenFindsWholeWords) {
  struct Case {
    const char16_t* text;
    const char16_t* word;
    int limit;
    bool backward;
    int position;
  };
  // Positions count from 1, so the F of FROM is at 10 in the first text; a leading blank is not
  // counted, hence 10 again in the second. Case is ignored, and words inside string literals are
  // found too. A limit of 8 ends the search before position 10, while 0 searches the whole text.
  const Case cases[] = {
      {u"SELECT X FROM T", u"FROM", 0, false, 10},
      {u" SELECT X FROM T", u"FROM", 0, false, 10},
      {u"SELECT X FROM T", u"FROM", 0, true, 10},
      {u"SELECT X FROM T", u"T", 0, false, -1},      // the last word has no closing delimiter
      {u"SELECT X FROM T", u"SELECT", 0, true, -1},  // nor the first an opening one
      {u"SELECT X FROM T", u"select", 0, false, 1},
      {u"SELECT X FROM T", u"FROM", 8, false, -1},
      {u"WHERE X = 'A FROM B'", u"FROM", 0, false, 14},
      {u"", u"FROM", 0, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text) + " / " + U8(c.word));
    EXPECT_EQ(TZSQLParser::PosToken(c.text, {c.word}, c.limit, c.backward), c.position);
  }
  // Line breaks are removed, not turned into blanks, so words on two lines run together.
  EXPECT_EQ(U8(TZSQLParser::CleanAndTrim(u"  A\r\nB  ")), "AB");
  EXPECT_EQ(TZSQLParser::BoolToInt(true, 3, 7), 7);
}

TEST(Analyser, TablesAndFields) {
  TZSQLParser parser;
  Parse(parser,
        "SELECT A.X, X, COUNT(*), B.Y AS W FROM T A JOIN (SELECT Y FROM U) B ON B.Y = A.X "
        "WHERE A.Z IN (SELECT Z FROM V)");
  const TZSQLParserTablasList tables = parser.Tablas();
  std::vector<std::string> names;
  for (const auto& item : tables.Items())
    names.push_back(item.TableName + "/" + item.TableNameAlias);
  // Tables inside sub-selects are listed, but the derived table B is not. A table without an alias
  // repeats its name in that place.
  EXPECT_EQ(names, (std::vector<std::string>{"T/A", "U/U", "V/V"}));
  std::vector<std::string> fields;
  for (const auto& name : parser.FieldNames()) fields.push_back(U8(name));
  // COUNT(*) keeps its place with an empty name, and the sub-selects' columns follow those of the
  // outer list.
  EXPECT_EQ(fields, (std::vector<std::string>{"A.X", "X", "", "B.Y", "Y", "Z"}));
  std::vector<std::string> pairs;
  for (const auto& pair : parser.FieldNamesWithAlias()) pairs.push_back(U8(pair));
  // A.X and the bare X both go by the name X, and only the first gives a pair; COUNT(*) gives
  // none.
  EXPECT_EQ(pairs, (std::vector<std::string>{"X=A.X", "W=B.Y", "Y=Y", "Z=Z"}));
  // The search ignores case and finds the outer B.Y before the sub-select's Y.
  EXPECT_EQ(U8(parser.GetFieldNameInSentence(u"y", u"")), "B.Y");
  EXPECT_TRUE(parser.HaveJoin());
  EXPECT_EQ(Squeezed(parser.SQLClauses().JoinString()), "JOIN (SELECT Y FROM U) B ON B.Y = A.X");
}

TEST(Analyser, CrossJoinPatternsQuoteTheirNames) {
  TZSQLParser parser;
  Parse(parser, "SELECT X FROM NM_CONTR C, NM_PERSO P WHERE 1 = 1");
  // Tables separated by a comma count as a cross join; JOIN with ON does not.
  EXPECT_TRUE(parser.HaveCrossJoin());
  Parse(parser, "SELECT X FROM NM_CONTR C JOIN NM_PERSO P ON P.K = C.K");
  EXPECT_FALSE(parser.HaveCrossJoin());
  // A name with pattern characters is matched as written.
  Parse(parser, "SELECT X FROM \"A+B\" C, D");
  // A plus sign is an operator in a regular expression, so the name has to be escaped; this checks
  // only that nothing is thrown.
  EXPECT_NO_THROW(parser.HaveCrossJoin());
}

TEST(Analyser, WithoutCompletionTheTextIsTheStatements) {
  TZSQLParser parser;
  // The join is listed but completion is off, so it must not appear in the text below.
  parser.Joins().Add("NM_EMPLE", "E");
  Parse(parser, "SELECT * FROM T");
  EXPECT_EQ(U8(parser.SQLParsed()), "SELECT *\r\nFROM T");
  EXPECT_NE(parser.DiccTablas()->Find("T"), nullptr);  // its tables are in the dictionary
}

// Completion: a bare column gets its table's alias, from the dictionary or,
// for a select field, the main table.
struct CompletionCase {
  const char* sql;
  const char* completed;  // squeezed
};

// A column that already has an alias stays as written. With two tables, IND_ACTI goes to C and
// NOM_EMPL to E; COD_EMPL, which the statement uses from both, goes to the main table C.
const CompletionCase kCompletion[] = {
    {"SELECT COD_EMPL FROM NM_CONTR C", "SELECT C.COD_EMPL FROM NM_CONTR C"},
    {"SELECT C.COD_EMPL FROM NM_CONTR C", "SELECT C.COD_EMPL FROM NM_CONTR C"},
    {"SELECT COD_EMPL, NOM_EMPL FROM NM_CONTR C JOIN BI_EMPLE E ON E.COD_EMPL = C.COD_EMPL "
     "WHERE IND_ACTI = 'A' AND NOM_EMPL LIKE 'A%'",
     "SELECT C.COD_EMPL, E.NOM_EMPL FROM NM_CONTR C JOIN BI_EMPLE E ON E.COD_EMPL = C.COD_EMPL "
     "WHERE C.IND_ACTI = 'A' AND E.NOM_EMPL LIKE 'A%'"},
    // Columns inside functions and a CASE in parentheses are qualified too.
    {"SELECT MAX(FEC_INGR) M, (CASE WHEN IND_ACTI = 'A' THEN 1 END) A FROM NM_CONTR C",
     "SELECT MAX(C.FEC_INGR) M, (CASE WHEN C.IND_ACTI = 'A' THEN 1 END) A FROM NM_CONTR C"},
    // Nothing in or after a sub-select is qualified: its columns are its
    // own tables'.
    {"SELECT COD_EMPL FROM NM_CONTR C WHERE COD_EMPL IN (SELECT COD_EMPL FROM BI_EMPLE) AND "
     "IND_ACTI = 'A'",
     "SELECT C.COD_EMPL FROM NM_CONTR C WHERE C.COD_EMPL IN (SELECT COD_EMPL FROM BI_EMPLE) AND "
     "IND_ACTI = 'A'"},
};

TEST(Analyser, CompletionQualifiesColumnsThroughTheServersDictionary) {
  // Declared before the dictionary, which gets a plain pointer to it, so that it is destroyed
  // after the dictionary.
  auto server = fixtures::MemoryServer();
  TZDiccTables dictionary;
  dictionary.SetDCOMConnection(server.get());
  for (const CompletionCase& c : kCompletion) {
    SCOPED_TRACE(c.sql);
    // Each case has a new parser, but all share the dictionary, so tables loaded for one case are
    // there for the next.
    TZSQLParser parser(&dictionary);
    parser.SetCompleteFieldNames(true);
    Parse(parser, c.sql);
    EXPECT_EQ(Squeezed(parser.SQLParsed()), c.completed);
  }
  EXPECT_NE(dictionary.Find("BI_EMPLE"), nullptr);  // the caller's dictionary, loaded
}

TEST(Analyser, WithoutADictionarySelectFieldsTakeTheMainTable) {
  TZSQLParser parser;
  parser.SetCompleteFieldNames(true);
  // COD_EMPL is qualified in WHERE as well because it is a select field. OTHER is not, and without
  // a dictionary nothing tells its table, so it stays bare.
  Parse(parser, "SELECT COD_EMPL, X.Y FROM NM_CONTR C WHERE COD_EMPL = 1 AND OTHER = 2");
  EXPECT_EQ(Squeezed(parser.SQLParsed()),
            "SELECT C.COD_EMPL, X.Y FROM NM_CONTR C WHERE C.COD_EMPL = 1 AND OTHER = 2");
  // The clause texts read the completed text.
  EXPECT_EQ(Squeezed(parser.SQLClauses().SelectFieldsString()), "C.COD_EMPL, X.Y");
}

// The join list's tables inserted as JOIN clauses or FROM entries, between
// markers that carry the list's label.
TEST(Analyser, CompletionInsertsTheJoinList) {
  // Completes a statement with one table in the join list, NM_EMPLE E, tied by C.COD_EMPL =
  // E.COD_EMPL; the second column takes the joined table's alias. The text is returned with its
  // line breaks, since layout is part of the result.
  auto joined = [](const char* sql, const char* label) {
    TZSQLParser parser;
    parser.SetCompleteFieldNames(true);
    parser.Joins().SQLLabel = label;
    parser.Joins().Add("NM_EMPLE", "E");
    parser.Joins().Item(0).Parts().Add("C.COD_EMPL", "COD_EMPL");
    Parse(parser, sql);
    return U8(parser.SQLParsed());
  };
  // A FROM without commas gets an INNER JOIN, with the condition in its ON.
  EXPECT_EQ(joined("SELECT C.COD_EMPL FROM NM_CONTR C WHERE C.IND_ACTI = 'A'", "EMP"),
            "SELECT C.COD_EMPL\r\nFROM NM_CONTR C\r\n/*EMP-JON-IN*/\r\nINNER JOIN NM_EMPLE E\r\n"
            "  ON  C.COD_EMPL = E.COD_EMPL\r\n/*EMP-JON-FN*/\r\nWHERE C.IND_ACTI = 'A'");
  // A comma-separated FROM gets the table as one more entry, so the condition goes to the end of
  // WHERE; each insertion has its own pair of markers.
  EXPECT_EQ(joined("SELECT C.COD_EMPL FROM NM_CONTR C, NM_PERSO P WHERE C.IND_ACTI = 'A'", "EMP"),
            "SELECT C.COD_EMPL\r\nFROM NM_CONTR C, NM_PERSO P, /*EMP-FRM-IN*/NM_EMPLE "
            "E/*EMP-FRM-FN*/\r\nWHERE C.IND_ACTI = 'A'\r\n/*EMP-WHR-IN*/\r\n  AND C.COD_EMPL = "
            "E.COD_EMPL\r\n/*EMP-WHR-FN*/");
  // Without a label no markers are written.
  EXPECT_EQ(joined("SELECT C.COD_EMPL FROM NM_CONTR C", ""),
            "SELECT C.COD_EMPL\r\nFROM NM_CONTR C\r\nINNER JOIN NM_EMPLE E\r\n"
            "  ON  C.COD_EMPL = E.COD_EMPL");
  // GROUP BY is written once and HAVING is kept, with or without WHERE.
  EXPECT_EQ(Squeezed(rt::Utf8ToUtf16(joined(
                "SELECT C.COD_EMPR, COUNT(*) FROM NM_CONTR C GROUP BY C.COD_EMPR HAVING COUNT(*) "
                "> 1 ORDER BY 1",
                ""))),
            "SELECT C.COD_EMPR, COUNT(*) FROM NM_CONTR C INNER JOIN NM_EMPLE E ON C.COD_EMPL = "
            "E.COD_EMPL GROUP BY C.COD_EMPR HAVING COUNT(*) > 1 ORDER BY 1");
  EXPECT_EQ(Squeezed(rt::Utf8ToUtf16(joined(
                "SELECT C.COD_EMPR FROM NM_CONTR C JOIN BI_EMPLE B ON B.K = C.K WHERE C.X = 1 "
                "GROUP BY C.COD_EMPR HAVING MAX(C.Y) > 1",
                ""))),
            "SELECT C.COD_EMPR FROM NM_CONTR C JOIN BI_EMPLE B ON B.K = C.K INNER JOIN NM_EMPLE E "
            "ON C.COD_EMPL = E.COD_EMPL WHERE C.X = 1 GROUP BY C.COD_EMPR HAVING MAX(C.Y) > 1");
}

TEST(Analyser, TableAliasReplaceNamesTheMainTable) {
  EXPECT_EQ(Squeezed(TZSQLParser::TableAliasReplace(u"SELECT A.X FROM NM_CONTR A WHERE A.Y = 1")),
            "SELECT NM_CONTR.X FROM NM_CONTR WHERE NM_CONTR.Y = 1");
  // With no alias to replace, bare columns are given the table's name.
  EXPECT_EQ(Squeezed(TZSQLParser::TableAliasReplace(u"SELECT X FROM NM_CONTR WHERE X = 1")),
            "SELECT NM_CONTR.X FROM NM_CONTR WHERE NM_CONTR.X = 1");
}

// The statements the module lists its rows with (the providers' own SQL):
// the analyser reads their tables as the parser does, their completed text
// parses again to the same tables, and a join inserted into each adds its
// table.
std::vector<std::string> ProviderStatements() {
  std::ifstream in(fixtures::SourceFile("db/providers.txt"));
  std::vector<std::string> statements;
  std::string line;
  bool inSql = false;
  while (std::getline(in, line)) {
    // getline removes only the line feed, so a file with CR LF endings would leave a CR on each
    // line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line that starts with a blank continues the statement above it. The flag is set only once
    // a statement has been added, so back() has an element to extend.
    if (inSql && !line.empty() && line[0] == ' ') {
      statements.back() += line + "\n";
      continue;
    }
    inSql = line.rfind("sql", 0) == 0 && line.find('=') != std::string::npos;
    if (inSql) statements.push_back(rt::Trim(line.substr(line.find('=') + 1)) + "\n");
  }
  return statements;
}

std::vector<std::string> TableNames(TZSQLParser& parser) {
  std::vector<std::string> names;
  // Kept in a variable so that the list lives through the loop over its items.
  const TZSQLParserTablasList tables = parser.Tablas();
  for (const auto& item : tables.Items()) names.push_back(rt::UpperCase(item.TableName));
  return names;
}

TEST(Analyser, TheModulesListStatements) {
  auto server = fixtures::MemoryServer();
  TZDiccTables dictionary;
  dictionary.SetDCOMConnection(server.get());
  int selects = 0;
  for (const std::string& sql : ProviderStatements()) {
    SCOPED_TRACE(sql);
    TZSQLParser parser(&dictionary);
    Parse(parser, sql);
    // Statements other than SELECT are parsed but not checked further.
    if (parser.CurrentStatement()->StatementType() != qpsql::sstSelect) continue;
    ++selects;
    const std::vector<std::string> tables = TableNames(parser);
    ASSERT_FALSE(tables.empty());
    EXPECT_FALSE(parser.MainTableName().empty());
    // Switched on after parsing: the table names above come from the statement as written, and
    // SQLParsed is then asked for the completed text.
    parser.SetCompleteFieldNames(true);
    const std::u16string completed = parser.SQLParsed();
    TZSQLParser again;
    again.SQLText().SetText(completed);
    again.DoTotalParse();
    EXPECT_EQ(TableNames(again), tables) << U8(completed);

    TZSQLParser joined(&dictionary);
    joined.SetCompleteFieldNames(true);
    joined.Joins().SQLLabel = "ZN";
    joined.Joins().Add("GN_MODUL");
    // A condition without columns fits any statement, whatever its tables.
    joined.Joins().Item(0).Parts().Add("1 = 1");
    Parse(joined, sql);
    TZSQLParser rebuilt;
    rebuilt.SQLText().SetText(joined.SQLParsed());
    rebuilt.DoTotalParse();
    std::vector<std::string> expected = tables;
    std::vector<std::string> got = TableNames(rebuilt);
    EXPECT_NE(std::find(got.begin(), got.end(), "GN_MODUL"), got.end()) << U8(joined.SQLParsed());
    // The count shows that no table was lost or doubled, which finding the new name alone would
    // not.
    EXPECT_EQ(got.size(), expected.size() + 1) << U8(joined.SQLParsed());
  }
  // Were the file missing or its layout changed, the loop would check nothing; this makes the test
  // fail instead.
  EXPECT_GT(selects, 10);
}

}  // namespace
}  // namespace sqlparser
