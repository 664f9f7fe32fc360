// Select fields and joins of a SELECT.
//
// A select field (TqpSQLSelectField) is a value with an optional alias; the
// value is a column reference until a token shows it is an expression, and is
// then read again as a TqpSQLSelectExpression. A join clause (TqpJoinClause)
// reads its join words (INNER, LEFT, RIGHT, FULL, OUTER, JOIN), its table and
// its ON condition. Both come in comma- or keyword-separated lists; each
// object owns what it made for its parse.
#pragma once

#include <string>

#include "qpsql/ExpressionParsers.h"
#include "qpsql/FieldRefParsers.h"
#include "qpsql/TableRefParsers.h"

namespace qpsql {

class TqpSQLSelectExpression : public TqpSQLExpression {
 public:
  using TqpSQLExpression::TqpSQLExpression;
  const char* ClassName() const override { return "TqpSQLSelectExpression"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLSelectExpression)
};

class TqpSQLSelectField : public TqpSQLStatementPart, public TqpSelectFieldName {
 public:
  using TqpSQLStatementPart::TqpSQLStatementPart;
  const char* ClassName() const override { return "TqpSQLSelectField"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLSelectField)
  std::u16string FieldAlias() const;
  // Those of the column reference; empty when the value is an expression.
  std::u16string FieldName() const;
  std::u16string FieldPrefix() const;
  std::u16string GetFieldName() const override { return FieldName(); }
  // Passes the name to the column reference; raises rt::Exception "Can not
  // change field attributes in expression" when the value is an expression.
  void SetFieldName(std::u16string_view value);
  // Passes the prefix to the column reference, as SetFieldName does.
  void SetFieldPrefix(std::u16string_view value);
  // Replaces the alias token, or writes a blank and the alias after the
  // field (no AS).
  void SetFieldAlias(std::u16string_view value);
  TqpSQLTokenListBookmark* FieldAliasToken() const { return fieldAlias_.get(); }
  // The value when it is a column reference, else none.
  TqpSQLFieldReference* FieldRef() const { return fieldRef_; }
  TqpSQLExpressionBase* ValueExpression() const { return valueExpression_.get(); }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override;
  void InternalParseComplete() override;
  void InternalParseStart() override;

 private:
  void SwitchToExpression(TqpSQLTokenObj* token);

  Owned<TqpSQLTokenListBookmark> fieldAlias_;
  bool lastWasDelmitier_ = false;
  Owned<TqpSQLExpressionBase> valueExpression_;
  // valueExpression_ while it is a column reference (asked at every token).
  TqpSQLFieldReference* fieldRef_ = nullptr;
};

// The select list: a comma never starts a field.
class TqpSQLSelectFieldList : public TqpSQLStatementPartList {
 public:
  explicit TqpSQLSelectFieldList(TqpCustomSQLStatement* ownerStatement);
  const char* ClassName() const override { return "TqpSQLSelectFieldList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLSelectFieldList)
  TqpSQLSelectField* CurrentItem() const {
    return static_cast<TqpSQLSelectField*>(TqpListOfSQLTokenLists::CurrentItem());
  }

 protected:
  bool IsIgnoredToken(const TqpSQLTokenObj* token) override;
};

// A cross join has no ON condition; so has a FROM item written after a
// comma behind a join, which joins the same way.
enum TqpJoinType : uint8_t {
  jtUnknown,
  jtInnerJoin,
  jtLeftOuterJoin,
  jtRightOuterJoin,
  jtFullOuterJoin,
  jtCrossJoin
};
enum TqpJoinParseState : uint8_t { jpsJoinType, jpsJoinTable, jpsOnPredicate };

// The kind's name as written in code ("jtInnerJoin").
const char* JoinTypeName(TqpJoinType type);

class TqpJoinClause : public TqpSQLStatementPart {
 public:
  using TqpSQLStatementPart::TqpSQLStatementPart;
  const char* ClassName() const override { return "TqpJoinClause"; }
  QP_ACCEPTS_PARSER_VISITOR(JoinClause)
  // None for a cross join.
  TqpJoinOnPredicate* JoinOnPredicate() const { return joinOnPredicate_.get(); }
  TqpSQLTable* JoinTable() const { return joinTable_.get(); }
  TqpJoinType JoinType() const { return joinType_; }
  TqpJoinParseState ParseState() const { return parseState_; }
  // The clause of a FROM item written after a comma: a cross join whose
  // first token is its table's.
  void StartAsCommaItem();
  // A wrong join word, or a token after a cross join's table, raises
  // EqpSQLInvalidTokenEncountered.
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  // Not inside the table or the ON condition where they cannot end (a comma
  // between a function's arguments stays in the condition).
  bool GetCanParseEnd() override;
  void InitParse() override;
  void InternalParseComplete() override;

 private:
  void ReadJoinWord(TqpSQLTokenObj* token);

  Owned<TqpJoinOnPredicate> joinOnPredicate_;
  Owned<TqpSQLTable> joinTable_;
  TqpJoinType joinType_ = jtUnknown;
  TqpJoinParseState parseState_ = jpsJoinType;
};

// The joins of a FROM clause: a join word after a complete join condition
// starts the next clause, and so does a comma, whose FROM item is read as a
// cross join.
class TqpJoinClauseList : public TqpSQLStatementPartList {
 public:
  explicit TqpJoinClauseList(TqpCustomSQLStatement* ownerStatement);
  const char* ClassName() const override { return "TqpJoinClauseList"; }
  QP_ACCEPTS_PARSER_VISITOR(JoinClauseList)
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  TqpSQLStatementPart* CreateStatementPart(const TqpSQLTokenObj* token) override;

 private:
  bool afterComma_ = false;
};

// INNER, JOIN, LEFT, RIGHT, FULL or CROSS.
bool IsJoinWord(const TqpSQLTokenObj* token);

}  // namespace qpsql
