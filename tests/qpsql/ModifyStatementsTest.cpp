#include <gtest/gtest.h>

#include <string>

#include "StatementDump.h"
#include "qpsql/ModifyStatements.h"
#include "rt/Text.h"

namespace qpsql {
namespace {

// INSERT, UPDATE and DELETE in, the canonical dump out. A refused move leaves
// its status code on the statement and stops the grammar without an
// exception.
const GoldenCase kGolden[] = {
    {"INSERT INTO T (A, B) VALUES (1, 2)",
     "insert\n  into T\n  column A\n  column B\n  value \"1\" [eptConstant]\n"
     "  value \"2\" [eptConstant]\n  state 8\ntable T\nstatus 0\n"},
    // Values that are expressions, a sub-select, a comment before the end.
    {"insert into dbo.T values (1, (2 + 3) * 4, 'x', (SELECT MAX(A) FROM U)) /* c */;",
     "insert\n  into dbo.T\n  value \"1\" [eptConstant]\n"
     "  value \"(2 + 3) * 4\" [eptMultipart(eptConstant eptOperator eptConstant) eptOperator "
     "eptConstant]\n"
     "  value \"'x'\" [eptConstant]\n  value \"(SELECT MAX(A) FROM U)\" [eptSubSelect]\n"
     "    select\n      field expr \"MAX(A)\" [eptFunction MAX(eptFieldRef)]\n      from U\n"
     "  state 8\ntable dbo T\ntable U\nstatus 0\n"},
    {"INSERT INTO T SELECT A FROM U WHERE B = 1",
     "insert\n  into T\n  select\n    field A\n    from U\n"
     "    where \"B = 1\" [eptFieldRef eptOperator eptConstant]\n  state 8\n"
     "table T\ntable U\nstatus 0\n"},
    {"INSERT INTO T (A) SELECT B FROM U UNION SELECT C FROM V",
     "insert\n  into T\n  column A\n  select\n    field B\n    from U\n  union\n  select\n"
     "    field C\n    from V\n  state 8\ntable T\ntable U\ntable V\nstatus 0\n"},
    // The move from the table to the end is refused but made.
    {"INSERT INTO T", "insert\n  into T\n  state 8\ntable T\nstatus 257\n"},
    {"INSERT T VALUES (1)", "insert\n  into \n  state 1\nstatus 257\n"},
    {"INSERT INTO T X VALUES (1)",
     "raises N5qpsql21EqpSQLParserExceptionE: Alias not allowed for table reference\n"},
    {"INSERT INTO T VALUES 1",
     "raises N5qpsql23EqpSQLInvalidParseStateE: Parenthes enclosed statement part list must "
     "start with \"(\"\n"},
    // Only one row of values is read; a second one is refused, not dropped.
    {"INSERT INTO T VALUES (1), (2)",
     "raises N5qpsql23EqpSQLInvalidParseStateE: Waiting for the end of the statement but , "
     "found\n"},
    {"INSERT INTO T 5",
     "raises N5qpsql29EqpSQLInvalidTokenEncounteredE: Statement part parser \"TqpSQLTable\" does "
     "not accept token \"5\" in it's current state\n"},
    {"UPDATE T SET A = 1, B = 2 WHERE C = 3",
     "update\n  table T\n  set \"A = 1\" [eptFieldRef eptOperator eptConstant]\n"
     "  set \"B = 2\" [eptFieldRef eptOperator eptConstant]\n"
     "  where \"C = 3\" [eptFieldRef eptOperator eptConstant]\ntable T\nstatus 0\n"},
    // Further tables in a FROM list with joins.
    {"UPDATE T SET A = U.X FROM T INNER JOIN U ON U.K = T.K LEFT JOIN V W ON W.K = U.K "
     "WHERE T.C = 3",
     "update\n  table T\n  set \"A = U.X\" [eptFieldRef eptOperator eptFieldRef]\n  from T\n"
     "  join jtInnerJoin U\n    on \"U.K = T.K\" [eptFieldRef eptOperator eptFieldRef]\n"
     "  join jtLeftOuterJoin V alias W\n    on \"W.K = U.K\" [eptFieldRef eptOperator "
     "eptFieldRef]\n  where \"T.C = 3\" [eptFieldRef eptOperator eptConstant]\n"
     "table T\ntable T\ntable U\ntable V W\nstatus 0\n"},
    {"UPDATE T SET A = (SELECT MAX(B) FROM U), C = NULL",
     "update\n  table T\n  set \"A = (SELECT MAX(B) FROM U)\" [eptFieldRef eptOperator "
     "eptSubSelect]\n    select\n      field expr \"MAX(B)\" [eptFunction MAX(eptFieldRef)]\n"
     "      from U\n  set \"C = NULL\" [eptFieldRef eptOperator eptFieldRef]\n"
     "table T\ntable U\nstatus 0\n"},
    // SET is required; the statement stops where WHERE was refused.
    {"UPDATE T WHERE A = 1", "update\n  table T\r\nWHERE A = 1\ntable T WHERE\nstatus 257\n"},
    {"DELETE FROM T", "delete\n  from T\ntable T\nstatus 0\n"},
    {"DELETE FROM dbo.T WHERE A IN (SELECT B FROM U)",
     "delete\n  from dbo.T\n  where \"A IN (SELECT B FROM U)\" [eptFieldRef eptOperator "
     "eptSubSelect]\n    select\n      field B\n      from U\ntable dbo T\ntable U\nstatus 0\n"},
    // FROM is required.
    {"DELETE T WHERE A = 1", "delete\n  from \nstatus 257\n"},
    {"DELETE 5", "delete\n  from \nstatus 258\n"},
};

TEST(ModifyStatements, GoldenStatements) {
  for (const GoldenCase& c : kGolden) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(ParseAndDump(rt::Utf8ToUtf16(c.sql)), c.dump);
  }
}

TEST(ModifyStatements, EachKeywordHasItsClassAndType) {
  struct Case {
    const char16_t* sql;
    TSQLStatementType type;
    const char* className;
  };
  const Case cases[] = {
      {u"insert into T values (1)", sstInsert, "TqpInsertSQLStatement"},
      {u"Update T set A = 1", sstUpdate, "TqpUpdateSQLStatement"},
      {u"-- head\r\nDELETE FROM T", sstDelete, "TqpDeleteSQLStatement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rt::Utf16ToUtf8(c.sql));
    TqpAdvancedSQLParser parser;
    parser.SetText(c.sql);
    parser.ParseToEnd();
    EXPECT_EQ(parser.CurrentStatement()->StatementType(), c.type);
    EXPECT_STREQ(parser.CurrentStatement()->ClassName(), c.className);
  }
}

// A statement that completes tells its parser; one in the error state never
// completes.
TEST(ModifyStatements, CompletionIsReportedOnlyWithoutError) {
  const struct {
    const char16_t* sql;
    int fired;
  } cases[] = {{u"DELETE FROM T WHERE A = 1", 1}, {u"INSERT INTO T", 0}, {u"DELETE 5", 0}};
  for (const auto& c : cases) {
    TqpAdvancedSQLParser parser;
    int fired = 0;
    parser.OnStatementComplete = [&](TqpAdvancedSQLParser&) { ++fired; };
    parser.SetText(c.sql);
    parser.ParseToEnd();
    EXPECT_EQ(fired, c.fired) << rt::Utf16ToUtf8(c.sql);
  }
}

// The anchored empty WHERE of a DELETE stands at a placeholder before the
// end; the statement's text is as written.
TEST(ModifyStatements, AnAbsentWhereIsAnEmptyClause) {
  TqpAdvancedSQLParser parser;
  parser.SetText(u"DELETE FROM T");
  parser.ParseToEnd();
  auto& stm = static_cast<TqpDeleteSQLStatement&>(*parser.CurrentStatement());
  ASSERT_NE(stm.WhereClause(), nullptr);
  EXPECT_TRUE(stm.WhereClause()->ParseComplete());
  EXPECT_EQ(stm.WhereClause()->GetAsString(), u"");
  EXPECT_EQ(rt::Utf16ToUtf8(stm.AsString()), "DELETE\r\nFROM T");
  EXPECT_EQ(rt::Utf16ToUtf8(stm.StatementTable()->TableName()), "T");
}

}  // namespace
}  // namespace qpsql
