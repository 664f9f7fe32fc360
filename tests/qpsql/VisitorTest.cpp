/*
 * Checks that the objects of a parsed statement call back the visitor operation of their own
 * class. A TqpAdvancedSQLParser gets a text through SetText and builds the statement in
 * ParseToEnd, after which the tests walk from CurrentStatement down to fields, tables, joins and
 * expressions. Visited hands each object a RecordingVisitor and returns the name that was noted,
 * which is compared with the expected class name. The last test covers the refusal of a visitor of
 * another class.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qpsql/ModifyStatements.h"
#include "qpsql/SelectStatement.h"
#include "rt/Text.h"

namespace qpsql {
namespace {

// A visitor that notes which operation each object called.
class RecordingVisitor : public TqpParserVisitor {
 public:
  // Overwritten by each operation and empty until one is called, so it holds the latest call only.
  std::string last;
// Builds the operation, its parameter type and the noted text from one name: SQLTable gives
// VisitSQLTable(TqpSQLTable&), which stores "SQLTable". With override, a name that matches no
// operation of the base class does not compile.
#define QP_RECORD(Name)                   \
  void Visit##Name(Tqp##Name&) override { \
    last = #Name;                         \
  }
  // The names follow the spelling of the classes, UnkownSQLStatement included, as the macro pastes
  // them. An operation without a line here would not note its own name.
  QP_RECORD(CustomSQLStatement)
  QP_RECORD(DeleteSQLStatement)
  QP_RECORD(HavingClause)
  QP_RECORD(InsertSQLStatement)
  QP_RECORD(JoinClause)
  QP_RECORD(JoinClauseList)
  QP_RECORD(JoinOnPredicate)
  QP_RECORD(ListOfSQLTokenLists)
  QP_RECORD(NoSQLStatement)
  QP_RECORD(SecondaryFieldReference)
  QP_RECORD(SelectSQLStatement)
  QP_RECORD(SQLDataReference)
  QP_RECORD(SQLExpression)
  QP_RECORD(SQLExpressionBase)
  QP_RECORD(SQLExpressionConstant)
  QP_RECORD(SQLExpressionFunction)
  QP_RECORD(SQLExpressionList)
  QP_RECORD(SQLExpressionOperator)
  QP_RECORD(SQLExpressionPart)
  QP_RECORD(SQLExpressionPartBuilder)
  QP_RECORD(SQLExpressionSubselect)
  QP_RECORD(SQLFieldList)
  QP_RECORD(SQLFieldReference)
  QP_RECORD(SQLFunctionParamsList)
  QP_RECORD(SQLGroupByList)
  QP_RECORD(SQLGroupByReference)
  QP_RECORD(SQLMultipartExpression)
  QP_RECORD(SQLOrderByList)
  QP_RECORD(SQLOrderByReference)
  QP_RECORD(SQLSelectExpression)
  QP_RECORD(SQLSelectField)
  QP_RECORD(SQLSelectFieldList)
  QP_RECORD(SQLSelectReference)
  QP_RECORD(SQLStatementPart)
  QP_RECORD(SQLStatementPartList)
  QP_RECORD(SQLStoredProcReference)
  QP_RECORD(SQLSubExpression)
  QP_RECORD(SQLTable)
  QP_RECORD(SQLTableList)
  QP_RECORD(SQLTableReference)
  QP_RECORD(SQLTokenHolderList)
  QP_RECORD(SQLTokenList)
  QP_RECORD(SQLUnrecognizedExpression)
  QP_RECORD(SQLWhereExpression)
  QP_RECORD(UnkownSQLStatement)
  QP_RECORD(UpdateSQLStatement)
#undef QP_RECORD
};

// A new visitor for each call keeps a name from an earlier object from passing as the result. T
// may be a parent class, as with the parts that FirstSubPart returns; the object still reports its
// real class.
template <typename T>
std::string Visited(T& object) {
  RecordingVisitor visitor;
  object.AcceptParserVisitor(visitor);
  return visitor.last;
}

// Moves the list's own cursor to the item, counted from 0: index 2 is First and then two calls of
// Next. The result is null when the item is not a T, and callers dereference it directly, so index
// and T must fit the text.
template <typename T>
T* Item(TqpListOfSQLTokenLists* list, int index) {
  list->First();
  for (int i = 0; i < index; ++i) list->Next();
  return dynamic_cast<T*>(list->CurrentItem());
}

// Each object calls the operation of its own class, not of a parent's.
TEST(ParserVisitor, EachObjectCallsTheOperationOfItsClass) {
  TqpAdvancedSQLParser parser;
  parser.SetText(
      u"SELECT A, SUM(B) S, (SELECT MAX(C) FROM V) M FROM T1 JOIN (SELECT X FROM U) D ON D.X = "
      u"T1.A, P(1) Q WHERE A IN (1, 2) GROUP BY A HAVING SUM(B) > 1 ORDER BY A");
  parser.ParseToEnd();
  // The cast is unchecked and relies on the text above being a SELECT.
  auto& stm = static_cast<TqpSelectSQLStatement&>(*parser.CurrentStatement());
  EXPECT_EQ(Visited(stm), "SelectSQLStatement");
  EXPECT_EQ(Visited(*stm.CurrentSQL()), "SQLTokenHolderList");
  EXPECT_EQ(Visited(*stm.AllTables()), "ListOfSQLTokenLists");
  EXPECT_EQ(Visited(*stm.StatementFields()), "SQLSelectFieldList");
  // A plain column, so it has a FieldRef; SUM(B) and the subselect are reached through
  // ValueExpression instead.
  auto* field = Item<TqpSQLSelectField>(stm.StatementFields(), 0);
  EXPECT_EQ(Visited(*field), "SQLSelectField");
  EXPECT_EQ(Visited(*field->FieldRef()), "SQLFieldReference");
  auto* sum = Item<TqpSQLSelectField>(stm.StatementFields(), 1);
  EXPECT_EQ(Visited(*sum->ValueExpression()), "SQLSelectExpression");
  // FirstSubPart is reached through the multipart class, so the expression is cast down first.
  auto* multi = static_cast<TqpSQLMultipartExpression*>(sum->ValueExpression());
  auto* function = multi->FirstSubPart();
  EXPECT_EQ(Visited(*function), "SQLExpressionFunction");
  EXPECT_EQ(Visited(*static_cast<TqpSQLExpressionFunction*>(function)->FunctionParameters()),
            "SQLFunctionParamsList");
  auto* sub = static_cast<TqpSQLMultipartExpression*>(
      Item<TqpSQLSelectField>(stm.StatementFields(), 2)->ValueExpression());
  EXPECT_EQ(Visited(*sub->FirstSubPart()), "SQLExpressionSubselect");
  EXPECT_EQ(Visited(*stm.StatementTables()), "SQLTableList");
  auto* table = Item<TqpSQLTable>(stm.StatementTables(), 0);
  EXPECT_EQ(Visited(*table), "SQLTable");
  EXPECT_EQ(Visited(*table->DataReference()), "SQLTableReference");
  EXPECT_EQ(Visited(*stm.JoinCaluses()), "JoinClauseList");
  auto* join = Item<TqpJoinClause>(stm.JoinCaluses(), 0);
  EXPECT_EQ(Visited(*join), "JoinClause");
  EXPECT_EQ(Visited(*join->JoinOnPredicate()), "JoinOnPredicate");
  EXPECT_EQ(Visited(*join->JoinTable()->DataReference()), "SQLSelectReference");
  // A comma in FROM also makes a join clause, so ", P(1) Q" is item 1 after the JOIN. Its
  // parameter list makes P a stored procedure reference rather than a table.
  auto* comma = Item<TqpJoinClause>(stm.JoinCaluses(), 1);
  EXPECT_EQ(Visited(*comma->JoinTable()->DataReference()), "SQLStoredProcReference");
  EXPECT_EQ(Visited(*static_cast<TqpSQLStoredProcReference*>(comma->JoinTable()->DataReference())
                         ->StoredProcedureParameters()),
            "SQLExpressionList");
  EXPECT_EQ(Visited(*stm.WhereClause()), "SQLWhereExpression");
  // The WHERE parts are chained: the first is A and the next is the operator IN.
  EXPECT_EQ(Visited(*stm.WhereClause()->FirstSubPart()->NextExpressionPart()),
            "SQLExpressionOperator");
  EXPECT_EQ(Visited(*stm.GroupByClause()), "SQLGroupByList");
  EXPECT_EQ(Visited(*Item<TqpSQLGroupByReference>(stm.GroupByClause(), 0)), "SQLGroupByReference");
  EXPECT_EQ(Visited(*stm.HavingClause()), "HavingClause");
  EXPECT_EQ(Visited(*stm.OrderByClause()), "SQLOrderByList");
  EXPECT_EQ(Visited(*Item<TqpSQLOrderByReference>(stm.OrderByClause(), 0)), "SQLOrderByReference");
}

TEST(ParserVisitor, StatementsOfEveryKind) {
  // A statement with an unsupported first word and a text with nothing but a comment each still
  // yield a statement object, so CurrentStatement can be dereferenced in every case.
  const struct {
    const char16_t* sql;
    const char* visit;
  } cases[] = {{u"INSERT INTO T (A) VALUES (1)", "InsertSQLStatement"},
               {u"UPDATE T SET A = 1", "UpdateSQLStatement"},
               {u"DELETE FROM T", "DeleteSQLStatement"},
               {u"MERGE INTO T", "UnkownSQLStatement"},
               {u"-- only a comment", "NoSQLStatement"}};
  for (const auto& c : cases) {
    TqpAdvancedSQLParser parser;
    parser.SetText(c.sql);
    parser.ParseToEnd();
    EXPECT_EQ(Visited(*parser.CurrentStatement()), c.visit) << rt::Utf16ToUtf8(c.sql);
  }
  TqpAdvancedSQLParser parser;
  parser.SetText(u"INSERT INTO T (A) VALUES ('x')");
  parser.ParseToEnd();
  auto& insert = static_cast<TqpInsertSQLStatement&>(*parser.CurrentStatement());
  EXPECT_EQ(Visited(*insert.InsertFields()), "SQLFieldList");
  // Inserted values are plain expressions, unlike select fields, which report SQLSelectExpression.
  auto* value = Item<TqpSQLExpression>(insert.InsertValues(), 0);
  EXPECT_EQ(Visited(*value), "SQLExpression");
  EXPECT_EQ(Visited(*value->FirstSubPart()), "SQLExpressionConstant");
}

TEST(ParserVisitor, AnotherVisitorClassIsRefused) {
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT A FROM T");
  parser.ParseToEnd();
  // AcceptParserVisitor takes this class without a compile error, so the refusal can only come at
  // run time.
  TqpParserVisitorBase plain;
  try {
    parser.CurrentStatement()->AcceptParserVisitor(plain);
    FAIL() << "accepted";
  } catch (const EqpAssertionFailed& e) {
    // Finding the text at position 0 means the message starts with it; what follows is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Incorrect parser visitor class ", 0), 0u);
  }
}

}  // namespace
}  // namespace qpsql
