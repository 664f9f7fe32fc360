// The SELECT statement: a state machine over its clauses.
//
// At every token the statement decides which clause the token belongs to,
// completes the clause it leaves, makes the clause it enters and feeds the
// token to it. A keyword out of order (WHERE before FROM, HAVING without
// GROUP BY, a terminator before FROM) sets StatusCode 257 and raises
// rt::Exception "Statement status code is 257" at once. A completed statement
// has a WHERE clause, a GROUP BY list, a HAVING clause and an ORDER BY list in
// every case: those it did not contain are empty objects anchored at
// placeholder tokens before the terminator. After UNION every token goes to a
// second SELECT owned by this one. The same class serves sub-selects and
// derived tables (created owned by another statement).
//
// The statement owns every clause object it makes.
#pragma once

#include <cstdint>

#include "qpsql/ClauseStatement.h"
#include "qpsql/FieldRefParsers.h"
#include "qpsql/SelectFieldParsers.h"
#include "qpsql/TableRefParsers.h"

namespace qpsql {

enum TSelectStatementState : uint8_t {
  sssNone,
  sssFieldList,
  sssFromList,
  sssJoinClause,
  sssWhereClause,
  sssGroupBy,
  sssHavingClause,
  sssOrderBy,
  sssUnion,
  sssStatementComplete,
};

enum TSelectStatementType : uint8_t { sstSelectAll, sstSelectDistinct };

// The state's name as written in code ("sssFromList").
const char* SelectStateName(TSelectStatementState state);

class TqpSelectSQLStatement
    : public TqpClauseStatement<TSelectStatementState, sssStatementComplete> {
 public:
  explicit TqpSelectSQLStatement(TqpAdvancedSQLParser* owner);
  TqpSelectSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from);
  explicit TqpSelectSQLStatement(OwnedBy owned);
  const char* ClassName() const override { return "TqpSelectSQLStatement"; }
  QP_ACCEPTS_PARSER_VISITOR(SelectSQLStatement)

  TqpSQLGroupByList* GroupByClause() const { return groupByClause_.get(); }
  TqpHavingClause* HavingClause() const { return havingClause_.get(); }
  // Made on first read when the statement has no join.
  TqpJoinClauseList* JoinCaluses();
  TqpSelectSQLStatement* NextUnionPart() const { return nextUnionPart_.get(); }
  TqpSQLOrderByList* OrderByClause() const { return orderByClause_.get(); }
  TSelectStatementType SelectType() const { return selectType_; }
  TqpSQLSelectFieldList* StatementFields() const { return statementFields_.get(); }
  TqpSQLTableList* StatementTables() const { return statementTables_.get(); }
  TqpSQLWhereExpression* WhereClause() const { return whereClause_.get(); }
  void ModifyStatementInNormalState(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;
  // The union part, read by the same parenthesis, must be able to end too.
  bool CanParseEnd() override;

 public:
  void BeforeDestruction() override;

 protected:
  TSQLStatementType GetStatementType() const override { return sstSelect; }
  TSelectStatementState NextState(const TqpSQLTokenObj* token) override;
  bool MoveAllowed(TSelectStatementState from, TSelectStatementState to) const override;
  void DoBeforeStatementStateChange(TSelectStatementState newState) override;
  void DoAfterStatementStateChange() override;
  void HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 private:
  void MakeClauseLists();
  void FeedSelectList(TqpListBaseObject* sender, TqpSQLTokenObj* token);
  // A table hint of the FROM list (WITH (NOLOCK), NOLOCK), which no item
  // receives; parentheses of derived tables and procedure calls reach the
  // items.
  bool IsTableHint(const TqpSQLTokenObj* token);
  // Raises EqpSQLInvalidParseState for a clause word the grammar does not
  // read (SELECT ... INTO, FOR XML and the like), which would otherwise pass
  // for a name.
  void RefuseUnreadClause(const TqpSQLTokenObj* token);

  Owned<TqpSQLGroupByList> groupByClause_;
  Owned<TqpHavingClause> havingClause_;
  Owned<TqpJoinClauseList> joinClauses_;
  Owned<TqpSelectSQLStatement> nextUnionPart_;
  Owned<TqpSQLOrderByList> orderByClause_;
  TSelectStatementType selectType_ = sstSelectAll;
  Owned<TqpSQLSelectFieldList> statementFields_;
  Owned<TqpSQLTableList> statementTables_;
  Owned<TqpSQLWhereExpression> whereClause_;
  bool hintPending_ = false;
  int hintDepth_ = 0;
};

extern const TqpSQLStatementClass kSelectSQLStatementClass;

}  // namespace qpsql
