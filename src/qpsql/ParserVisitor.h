// Visitors of parsed statements: the visiting side of a double dispatch.
//
// Every class a parsed statement is made of (token lists, lists of token
// lists, statement parts, part lists, statements) has AcceptParserVisitor,
// which calls the visitor's operation for its own class, exactly that one,
// with itself: a TqpSQLWhereExpression calls VisitSQLWhereExpression, never
// VisitSQLMultipartExpression. Accepting does not visit children: walking
// into a statement's clauses is the visitor's own work. The operations of
// TqpParserVisitor do nothing unless a visitor overrides them.
#pragma once

namespace qpsql {

class TqpCustomSQLStatement;
class TqpDeleteSQLStatement;
class TqpHavingClause;
class TqpInsertSQLStatement;
class TqpJoinClause;
class TqpJoinClauseList;
class TqpJoinOnPredicate;
class TqpListOfSQLTokenLists;
class TqpNoSQLStatement;
class TqpSecondaryFieldReference;
class TqpSelectSQLStatement;
class TqpSQLDataReference;
class TqpSQLExpression;
class TqpSQLExpressionBase;
class TqpSQLExpressionConstant;
class TqpSQLExpressionFunction;
class TqpSQLExpressionList;
class TqpSQLExpressionOperator;
class TqpSQLExpressionPart;
class TqpSQLExpressionPartBuilder;
class TqpSQLExpressionSubselect;
class TqpSQLFieldList;
class TqpSQLFieldReference;
class TqpSQLFunctionParamsList;
class TqpSQLGroupByList;
class TqpSQLGroupByReference;
class TqpSQLMultipartExpression;
class TqpSQLOrderByList;
class TqpSQLOrderByReference;
class TqpSQLSelectExpression;
class TqpSQLSelectField;
class TqpSQLSelectFieldList;
class TqpSQLSelectReference;
class TqpSQLStatementPart;
class TqpSQLStatementPartList;
class TqpSQLStoredProcReference;
class TqpSQLSubExpression;
class TqpSQLTable;
class TqpSQLTableList;
class TqpSQLTableReference;
class TqpSQLTokenHolderList;
class TqpSQLTokenList;
class TqpSQLUnrecognizedExpression;
class TqpSQLWhereExpression;
class TqpUnkownSQLStatement;
class TqpUpdateSQLStatement;

class TqpParserVisitorBase {
 public:
  virtual ~TqpParserVisitorBase() = default;
};

class TqpParserVisitor : public TqpParserVisitorBase {
 public:
  virtual void VisitCustomSQLStatement(TqpCustomSQLStatement&) {}
  virtual void VisitDeleteSQLStatement(TqpDeleteSQLStatement&) {}
  virtual void VisitHavingClause(TqpHavingClause&) {}
  virtual void VisitInsertSQLStatement(TqpInsertSQLStatement&) {}
  virtual void VisitJoinClause(TqpJoinClause&) {}
  virtual void VisitJoinClauseList(TqpJoinClauseList&) {}
  virtual void VisitJoinOnPredicate(TqpJoinOnPredicate&) {}
  virtual void VisitListOfSQLTokenLists(TqpListOfSQLTokenLists&) {}
  virtual void VisitNoSQLStatement(TqpNoSQLStatement&) {}
  virtual void VisitSecondaryFieldReference(TqpSecondaryFieldReference&) {}
  virtual void VisitSelectSQLStatement(TqpSelectSQLStatement&) {}
  virtual void VisitSQLDataReference(TqpSQLDataReference&) {}
  virtual void VisitSQLExpression(TqpSQLExpression&) {}
  virtual void VisitSQLExpressionBase(TqpSQLExpressionBase&) {}
  virtual void VisitSQLExpressionConstant(TqpSQLExpressionConstant&) {}
  virtual void VisitSQLExpressionFunction(TqpSQLExpressionFunction&) {}
  virtual void VisitSQLExpressionList(TqpSQLExpressionList&) {}
  virtual void VisitSQLExpressionOperator(TqpSQLExpressionOperator&) {}
  virtual void VisitSQLExpressionPart(TqpSQLExpressionPart&) {}
  virtual void VisitSQLExpressionPartBuilder(TqpSQLExpressionPartBuilder&) {}
  virtual void VisitSQLExpressionSubselect(TqpSQLExpressionSubselect&) {}
  virtual void VisitSQLFieldList(TqpSQLFieldList&) {}
  virtual void VisitSQLFieldReference(TqpSQLFieldReference&) {}
  virtual void VisitSQLFunctionParamsList(TqpSQLFunctionParamsList&) {}
  virtual void VisitSQLGroupByList(TqpSQLGroupByList&) {}
  virtual void VisitSQLGroupByReference(TqpSQLGroupByReference&) {}
  virtual void VisitSQLMultipartExpression(TqpSQLMultipartExpression&) {}
  virtual void VisitSQLOrderByList(TqpSQLOrderByList&) {}
  virtual void VisitSQLOrderByReference(TqpSQLOrderByReference&) {}
  virtual void VisitSQLSelectExpression(TqpSQLSelectExpression&) {}
  virtual void VisitSQLSelectField(TqpSQLSelectField&) {}
  virtual void VisitSQLSelectFieldList(TqpSQLSelectFieldList&) {}
  virtual void VisitSQLSelectReference(TqpSQLSelectReference&) {}
  virtual void VisitSQLStatementPart(TqpSQLStatementPart&) {}
  virtual void VisitSQLStatementPartList(TqpSQLStatementPartList&) {}
  virtual void VisitSQLStoredProcReference(TqpSQLStoredProcReference&) {}
  virtual void VisitSQLSubExpression(TqpSQLSubExpression&) {}
  virtual void VisitSQLTable(TqpSQLTable&) {}
  virtual void VisitSQLTableList(TqpSQLTableList&) {}
  virtual void VisitSQLTableReference(TqpSQLTableReference&) {}
  virtual void VisitSQLTokenHolderList(TqpSQLTokenHolderList&) {}
  virtual void VisitSQLTokenList(TqpSQLTokenList&) {}
  virtual void VisitSQLUnrecognizedExpression(TqpSQLUnrecognizedExpression&) {}
  virtual void VisitSQLWhereExpression(TqpSQLWhereExpression&) {}
  virtual void VisitUnkownSQLStatement(TqpUnkownSQLStatement&) {}
  virtual void VisitUpdateSQLStatement(TqpUpdateSQLStatement&) {}
};

// `visitor` as a TqpParserVisitor. Raises EqpAssertionFailed "Incorrect
// parser visitor class <class>" for any other visitor.
TqpParserVisitor& AsParserVisitor(TqpParserVisitorBase& visitor);

}  // namespace qpsql

// The accepting side, in the body of each visitable class: `Name` is the
// class's name without its Tqp.
#define QP_ACCEPTS_PARSER_VISITOR(Name)                                       \
  void AcceptParserVisitor(::qpsql::TqpParserVisitorBase& visitor) override { \
    ::qpsql::AsParserVisitor(visitor).Visit##Name(*this);                     \
  }
