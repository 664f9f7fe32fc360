// The INSERT, UPDATE and DELETE statements: state machines over their
// clauses, built like the SELECT.
//
// At every token a statement computes its next state, makes the state change
// when its grammar allows it, completes the clause it leaves, makes the
// clause it enters and hands the token to the clause of its state; the
// keyword that changed the state goes to no clause. Unlike the SELECT these
// statements raise nothing on a refused move: they set StatusCode 257 (or
// 258 for a DELETE whose FROM is missing) and ignore every later token, so
// that the caller reads the code. A statement in that state never completes.
//
// Clause keywords count only where every open part of the statement can end
// and the token is a symbol; the "(" and ")" of an INSERT's column list count
// by their kind, on the same condition. An UPDATE may name further tables in
// a FROM list with joins before its WHERE, read as the SELECT reads them.
//
// An INSERT reads one row of values: a token after it other than the
// terminator raises EqpSQLInvalidParseState.
//
// Each statement owns every clause object it makes.
#pragma once

#include <cstdint>

#include "qpsql/ClauseStatement.h"
#include "qpsql/FieldRefParsers.h"
#include "qpsql/SelectFieldParsers.h"
#include "qpsql/TableRefParsers.h"

namespace qpsql {

enum TInsertStatementState : uint8_t {
  issNone,
  issInsertInto,
  issInsertTable,
  issColumnList,
  issAfterColumnList,
  issInsertValues,
  issAfterInsertValues,
  issInsertSelect,
  issStatementComplete,
};

enum TUpdateStatementState : uint8_t {
  ussNone,
  ussUpdateTable,
  ussFieldList,
  ussFromList,
  ussJoinClause,
  ussWhereClause,
  ussStatementComplete,
};

enum TDeleteStatementState : uint8_t {
  dssNone,
  dssDeleteTable,
  dssWhereClause,
  dssStatementComplete,
};

class TqpInsertSQLStatement
    : public TqpClauseStatement<TInsertStatementState, issStatementComplete> {
 public:
  explicit TqpInsertSQLStatement(TqpAdvancedSQLParser* owner);
  TqpInsertSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from);
  explicit TqpInsertSQLStatement(OwnedBy owned);
  const char* ClassName() const override { return "TqpInsertSQLStatement"; }
  QP_ACCEPTS_PARSER_VISITOR(InsertSQLStatement)

  // None until the column list's first token.
  TqpSQLFieldList* InsertFields() const { return insertFields_.get(); }
  // None until the token after VALUES.
  TqpSQLExpressionList* InsertValues() const { return insertValues_.get(); }
  // The SELECT of INSERT ... SELECT, owned by this statement.
  TqpCustomSQLStatement* SelectStm() const { return selectStm_.get(); }
  TqpSQLTable* StatementTable() const { return statementTable_.get(); }

 public:
  void BeforeDestruction() override;

 protected:
  TSQLStatementType GetStatementType() const override { return sstInsert; }
  TInsertStatementState NextState(const TqpSQLTokenObj* token) override;
  bool MoveAllowed(TInsertStatementState from, TInsertStatementState to) const override;
  void DoBeforeStatementStateChange(TInsertStatementState newState) override;
  void DoAfterStatementStateChange() override;
  void HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 private:
  void FeedTable(TqpListBaseObject* sender, TqpSQLTokenObj* token);
  void FeedValues(TqpListBaseObject* sender, TqpSQLTokenObj* token);

  Owned<TqpSQLFieldList> insertFields_;
  Owned<TqpSQLExpressionList> insertValues_;
  Owned<TqpCustomSQLStatement> selectStm_;
  Owned<TqpSQLTable> statementTable_;
};

class TqpUpdateSQLStatement
    : public TqpClauseStatement<TUpdateStatementState, ussStatementComplete> {
 public:
  explicit TqpUpdateSQLStatement(TqpAdvancedSQLParser* owner);
  TqpUpdateSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from);
  explicit TqpUpdateSQLStatement(OwnedBy owned);
  const char* ClassName() const override { return "TqpUpdateSQLStatement"; }
  QP_ACCEPTS_PARSER_VISITOR(UpdateSQLStatement)

  TqpSQLTable* StatementTable() const { return statementTable_.get(); }
  // One expression per assignment.
  TqpSQLExpressionList* UpdateExpressions() const { return updateExpressions_.get(); }
  // The FROM list and its joins; none when the statement names no FROM.
  TqpSQLTableList* FromTables() const { return fromTables_.get(); }
  TqpJoinClauseList* JoinCaluses() const { return joinClauses_.get(); }
  TqpSQLWhereExpression* WhereClause() const { return whereClause_.get(); }

 public:
  void BeforeDestruction() override;

 protected:
  TSQLStatementType GetStatementType() const override { return sstUpdate; }
  TUpdateStatementState NextState(const TqpSQLTokenObj* token) override;
  bool MoveAllowed(TUpdateStatementState from, TUpdateStatementState to) const override;
  void DoBeforeStatementStateChange(TUpdateStatementState newState) override;
  void DoAfterStatementStateChange() override;
  void HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 private:
  void MakeClauses();

  Owned<TqpSQLTable> statementTable_;
  Owned<TqpSQLExpressionList> updateExpressions_;
  Owned<TqpSQLTableList> fromTables_;
  Owned<TqpJoinClauseList> joinClauses_;
  Owned<TqpSQLWhereExpression> whereClause_;
};

class TqpDeleteSQLStatement
    : public TqpClauseStatement<TDeleteStatementState, dssStatementComplete> {
 public:
  explicit TqpDeleteSQLStatement(TqpAdvancedSQLParser* owner);
  TqpDeleteSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from);
  explicit TqpDeleteSQLStatement(OwnedBy owned);
  const char* ClassName() const override { return "TqpDeleteSQLStatement"; }
  QP_ACCEPTS_PARSER_VISITOR(DeleteSQLStatement)

  TqpSQLTable* StatementTable() const { return statementTable_.get(); }
  TqpSQLWhereExpression* WhereClause() const { return whereClause_.get(); }

 public:
  void BeforeDestruction() override;

 protected:
  TSQLStatementType GetStatementType() const override { return sstDelete; }
  TDeleteStatementState NextState(const TqpSQLTokenObj* token) override;
  bool MoveAllowed(TDeleteStatementState from, TDeleteStatementState to) const override;
  void DoBeforeStatementStateChange(TDeleteStatementState newState) override;
  void DoAfterStatementStateChange() override;
  void HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 private:
  Owned<TqpSQLTable> statementTable_;
  Owned<TqpSQLWhereExpression> whereClause_;
};

extern const TqpSQLStatementClass kInsertSQLStatementClass;
extern const TqpSQLStatementClass kUpdateSQLStatementClass;
extern const TqpSQLStatementClass kDeleteSQLStatementClass;

}  // namespace qpsql
