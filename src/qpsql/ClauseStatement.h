// The base of the statements read clause by clause (SELECT, INSERT, UPDATE,
// DELETE): a state machine whose state names the clause a token goes to.
#pragma once

#include "qpsql/SQLStatement.h"
#include "qpsql/TableRefParsers.h"

namespace qpsql {

// The frame of the statements whose grammar is a state machine over their
// clauses: the guarded state change and the first step of every token.
// `State` is an enumeration whose last value, `kComplete`, is the complete
// state.
template <typename State, State kComplete>
class TqpClauseStatement : public TqpCustomSQLStatement {
 public:
  using TqpCustomSQLStatement::TqpCustomSQLStatement;

  State StatementState() const { return statementState_; }
  // The guarded state change: a move the grammar does not allow sets
  // StatusCode 257; a move to the complete state is always made.
  void SetStatementState(State value) {
    if (value == statementState_) return;
    if (StatusCode() == 0) {
      if (MoveAllowed(statementState_, value)) {
        DoBeforeStatementStateChange(value);
        statementState_ = value;
        internalStatementState_ = 0;
        DoAfterStatementStateChange();
        return;
      }
      SetStatusCode(257);
    }
    if (value == kComplete) {
      statementState_ = value;
      internalStatementState_ = 0;
    }
  }

  void ModifyStatementInNormalState(TqpListBaseObject* sender, TqpSQLTokenObj* token) override {
    SetStatementState(NextState(token));
    if (StatusCode() != 0) return;
    if (internalStatementState_ < 1) {
      internalStatementState_ = 1;
      if (statementState_ == kComplete) DoStatementComplete();
      return;
    }
    if (statementState_ == kComplete) {
      DoStatementComplete();
      return;
    }
    HandleToken(sender, token);
  }

 protected:
  virtual State NextState(const TqpSQLTokenObj* token) = 0;
  virtual bool MoveAllowed(State from, State to) const = 0;
  virtual void DoBeforeStatementStateChange(State newState) = 0;
  virtual void DoAfterStatementStateChange() = 0;
  // The rule of the current state (not the complete one) for `token`.
  virtual void HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) = 0;
  // The statement's own table, which takes no alias.
  Owned<TqpSQLTable> NewStatementTable() {
    Owned<TqpSQLTable> table = Make<TqpSQLTable>(this);
    table->SetIsAliasAllowed(false);
    return table;
  }

  State statementState_{};
};

}  // namespace qpsql
