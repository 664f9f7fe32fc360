/*
 * Runs full parses over SQL texts and compares the tables collected by the current statement, in
 * the order they appear in the text.
 */
#include "sqlparser/ZSQLParser.h"

#include <gtest/gtest.h>

#include "qpsql/TableRefParsers.h"
#include "rt/Text.h"

namespace {

using sqlparser::TZSQLParser;

// Walks the list with its own cursor; name and alias are read from the current position, so both
// are taken before Next.
std::vector<std::string> TablesOf(TZSQLParser& parser) {
  std::vector<std::string> found;
  qpsql::TqpListOfSQLTokenLists* tables = parser.CurrentStatement()->AllTables();
  for (tables->First(); !tables->Eof(); tables->Next()) {
    found.push_back(rt::Utf16ToUtf8(qpsql::TqpSQLTableList::TableName(*tables)) + " " +
                    rt::Utf16ToUtf8(qpsql::TqpSQLTableList::TableAlias(*tables)));
  }
  return found;
}

TEST(ZSQLParser, TotalParseReadsEveryTableOfTheText) {
  TZSQLParser parser;
  parser.SQLText().SetText(
      u"select C.COD_EMPL from NM_CONTR C inner join BI_EMPLE E on E.COD_EMPL = C.COD_EMPL\r\n"
      u"where C.COD_EMPR = 12 and C.IND_ACTI = 'A'");
  parser.DoTotalParse();
  EXPECT_EQ(TablesOf(parser), (std::vector<std::string>{"NM_CONTR C", "BI_EMPLE E"}));
}

TEST(ZSQLParser, ASecondParseDescribesOnlyTheNewText) {
  TZSQLParser parser;
  parser.SQLText().SetText(u"SELECT A FROM T1 X");
  parser.DoTotalParse();
  // The parser is reused on purpose: tables left from the first text would show up in the result.
  parser.SQLText().SetText(u"SELECT B FROM T2");
  parser.DoTotalParse();
  // T2 has no alias, so only the separating space follows the name.
  EXPECT_EQ(TablesOf(parser), (std::vector<std::string>{"T2 "}));
}

}  // namespace
