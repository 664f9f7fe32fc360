/*
 * Turns a stream of SQL tokens into the clause objects of an INSERT, UPDATE or DELETE. For a
 * token, NextState proposes a state from the current one, and MoveAllowed checks the proposal
 * against a bit table for that statement. DoBeforeStatementStateChange then closes the clause
 * being left, DoAfterStatementStateChange builds what the new state needs, and HandleToken feeds
 * tokens that cause no move to the open clause. The hooks and HandleToken share statementState_
 * and the owned clause pointers, so a clause used without a null check depends on its state having
 * been entered first.
 */
#include "qpsql/ModifyStatements.h"

#include <string>

#include "rt/Text.h"

namespace qpsql {

using namespace std::literals;

// Namespace-level constants are local to their file by default; these three are visible elsewhere
// because the header declares them extern.
const TqpSQLStatementClass kInsertSQLStatementClass =
    StatementClassOf<TqpInsertSQLStatement>("TqpInsertSQLStatement");
const TqpSQLStatementClass kUpdateSQLStatementClass =
    StatementClassOf<TqpUpdateSQLStatement>("TqpUpdateSQLStatement");
const TqpSQLStatementClass kDeleteSQLStatementClass =
    StatementClassOf<TqpDeleteSQLStatement>("TqpDeleteSQLStatement");

namespace {

// A state is used as a bit position, so it must stay below 16: the cast would cut a higher bit to
// 0 and the move would silently be refused. The highest in use is issStatementComplete, 8, which
// gives 256.
template <typename State>
constexpr uint16_t Bit(State s) {
  return static_cast<uint16_t>(1u << s);
}

// The moves each grammar allows, one bit per target state.
constexpr uint16_t kInsertMoves[] = {
    /* issNone */ Bit(issInsertInto),
    /* issInsertInto */ Bit(issInsertTable),
    /* issInsertTable */ Bit(issColumnList) | Bit(issInsertValues) | Bit(issInsertSelect),
    /* issColumnList */ Bit(issAfterColumnList),
    /* issAfterColumnList */ Bit(issInsertValues) | Bit(issInsertSelect),
    /* issInsertValues */ Bit(issAfterInsertValues),
    /* issAfterInsertValues */ Bit(issStatementComplete),
    /* issInsertSelect */ Bit(issStatementComplete),
    /* issStatementComplete */ 0,
};

// Rows follow the enum order, since the state is the index. An UPDATE cannot complete from
// ussUpdateTable, so SET is required, while FROM, joins and WHERE may each be skipped. No row
// leads back, so a FROM after a join is refused.
constexpr uint16_t kUpdateMoves[] = {
    /* ussNone */ Bit(ussUpdateTable),
    /* ussUpdateTable */ Bit(ussFieldList),
    /* ussFieldList */ Bit(ussFromList) | Bit(ussWhereClause) | Bit(ussStatementComplete),
    /* ussFromList */ Bit(ussJoinClause) | Bit(ussWhereClause) | Bit(ussStatementComplete),
    /* ussJoinClause */ Bit(ussWhereClause) | Bit(ussStatementComplete),
    /* ussWhereClause */ Bit(ussStatementComplete),
    /* ussStatementComplete */ 0,
};

// WHERE is optional: the dssDeleteTable row holds bits 2 and 3, so both dssWhereClause and
// dssStatementComplete are open to it.
constexpr uint16_t kDeleteMoves[] = {
    /* dssNone */ Bit(dssDeleteTable),
    /* dssDeleteTable */ Bit(dssWhereClause) | Bit(dssStatementComplete),
    /* dssWhereClause */ Bit(dssStatementComplete),
    /* dssStatementComplete */ 0,
};

// Tests one bit of one row. From issInsertTable the row is 8 + 32 + 128 = 168; moving to
// issInsertValues tests 32 and passes, moving to issAfterColumnList tests 16 and fails. No row
// holds its own bit, so staying in a state is not a move these tables grant.
template <typename State, size_t N>
bool Allowed(const uint16_t (&moves)[N], State from, State to) {
  return from < N && (moves[from] & Bit(to));
}

// Reports a state that a HandleToken switch has no case for. A value past the end of the names is
// printed as its number, so a corrupt state still gives a readable message.
template <size_t N>
[[noreturn]] void UnexpectedState(const char* className, const char* const (&names)[N],
                                  size_t state) {
  const std::string name = state < N ? names[state] : std::to_string(state);
  throw rt::Exception(std::string(className) + ": Unexpected statement state \"" + name +
                      "\". Don't know how to modify it");
}

// Indexed by state, like the move tables: a new enumerator needs an entry at the same position
// here and there, or messages and moves shift to the wrong state.
constexpr const char* kInsertStateNames[] = {"issNone",
                                             "issInsertInto",
                                             "issInsertTable",
                                             "issColumnList",
                                             "issAfterColumnList",
                                             "issInsertValues",
                                             "issAfterInsertValues",
                                             "issInsertSelect",
                                             "issStatementComplete"};
constexpr const char* kUpdateStateNames[] = {
    "ussNone",       "ussUpdateTable", "ussFieldList",        "ussFromList",
    "ussJoinClause", "ussWhereClause", "ussStatementComplete"};
constexpr const char* kDeleteStateNames[] = {"dssNone", "dssDeleteTable", "dssWhereClause",
                                             "dssStatementComplete"};

}  // namespace

// ---- INSERT -----------------------------------------------------------------------

TqpInsertSQLStatement::TqpInsertSQLStatement(TqpAdvancedSQLParser* owner)
    : TqpClauseStatement(owner) {
  // The table is made up front in all three constructors, so FeedTable and the leaving hook can
  // use it without a null check. The other clauses stay null until the parse reaches them.
  statementTable_ = NewStatementTable();
}

TqpInsertSQLStatement::TqpInsertSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from)
    : TqpClauseStatement(owner, from) {
  statementTable_ = NewStatementTable();
}

TqpInsertSQLStatement::TqpInsertSQLStatement(OwnedBy owned) : TqpClauseStatement(owned) {
  statementTable_ = NewStatementTable();
}

// Releases the clauses before the base class runs its own step. Pointers taken earlier from the
// accessors must not be used after this.
void TqpInsertSQLStatement::BeforeDestruction() {
  selectStm_.reset();
  insertValues_.reset();
  insertFields_.reset();
  statementTable_.reset();
  TqpCustomSQLStatement::BeforeDestruction();
}

// Only proposes a state; nothing changes here. INSERT INTO t (a) VALUES (1) goes through
// issInsertInto, issInsertTable, issColumnList at "(", issAfterColumnList at ")" and
// issInsertValues. The step to issAfterInsertValues comes from FeedValues instead.
TInsertStatementState TqpInsertSQLStatement::NextState(const TqpSQLTokenObj* token) {
  // Tested before CanParseEnd, so a terminator proposes the end even while a clause is unfinished
  // or a nested SELECT is open.
  if (IsStatementTerminator(token)) return issStatementComplete;
  // Inside the SELECT of INSERT ... SELECT every word is the SELECT's.
  if (statementState_ == issInsertSelect || !CanParseEnd()) return statementState_;
  const TqpSQLToken kind = token->TokenType();
  // A parenthesis counts only in the state that expects it; those around the values leave the
  // state alone and reach the value list through HandleToken.
  if (kind == stLParen && statementState_ == issInsertTable) return issColumnList;
  if (kind == stRParen && statementState_ == issColumnList) return issAfterColumnList;
  if (kind != stSymbol) return statementState_;
  if (token->TokenSymbolIs(u"INSERT"sv)) return issInsertInto;
  if (token->TokenSymbolIs(u"INTO"sv)) return issInsertTable;
  if (token->TokenSymbolIs(u"VALUES"sv)) return issInsertValues;
  if (token->TokenSymbolIs(u"SELECT"sv)) return issInsertSelect;
  return statementState_;
}

bool TqpInsertSQLStatement::MoveAllowed(TInsertStatementState from,
                                        TInsertStatementState to) const {
  return Allowed(kInsertMoves, from, to);
}

// Runs while statementState_ still names the state being left, which is why the new state is
// ignored. The current token already belongs to what follows, so clauses are closed at the token
// before it.
void TqpInsertSQLStatement::DoBeforeStatementStateChange(TInsertStatementState) {
  switch (statementState_) {
    case issInsertTable:
      // A table that got no token has nothing to close, and one that has already finished must not
      // be closed again.
      if (statementTable_->ParseStarted() && !statementTable_->ParseComplete())
        statementTable_->CompleteParseAtPreviousToken();
      break;
    case issColumnList:
      // Null when ")" follows "(" at once, because the list is made only when a token arrives
      // between them.
      if (insertFields_ && !insertFields_->ParseComplete())
        insertFields_->CompleteParseAtPreviousToken();
      break;
    case issInsertValues:
      // Null when the statement ends right after VALUES. A list ended by its own closing
      // parenthesis is already complete and is left as it is.
      if (insertValues_ && !insertValues_->ParseComplete())
        insertValues_->CompleteParseAtPreviousToken();
      break;
    case issInsertSelect: {
      // The SELECT ends just before the token that ends this statement.
      TqpSQLTokenHolderList* current = selectStm_->CurrentSQL();
      // Locate has to come first: Previous steps back from wherever the cursor stands, and
      // FinishSubStatement must follow both so that the SELECT's list is already positioned on its
      // last token.
      current->Locate(CurrentToken());
      current->Previous();
      selectStm_->FinishSubStatement();
      break;
    }
    default:
      break;
  }
}

void TqpInsertSQLStatement::DoAfterStatementStateChange() {
  if (statementState_ != issInsertSelect) return;
  selectStm_ = TqpAdvancedSQLParser::GetStatementClassForToken(u"SELECT").createOwned(this);
  // The SELECT word is passed on here because the token that changes the state does not go through
  // HandleToken; without this the nested statement would begin at the word after it.
  selectStm_->DoTokenAdded(this, CurrentToken());
}

// Works in three phases: blanks before the name are dropped, then tokens go to the table until it
// reports itself complete, and after that only blanks are accepted. A "(", VALUES or SELECT that
// makes a move never gets here.
void TqpInsertSQLStatement::FeedTable(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (statementTable_->ParseComplete()) {
    if (IsBlankToken(token)) return;
    throw EqpSQLInvalidParseState("Waiting for insert column list/insert values but " +
                                  rt::Utf16ToUtf8(token->TokenAsString()) + " found");
  }
  if (!statementTable_->ParseStarted() && IsBlankToken(token)) return;
  statementTable_->ExecuteTokenAdded(sender, token);
}

// The list is made on the first token after VALUES and must be told it is enclosed in parentheses
// before it sees that token.
void TqpInsertSQLStatement::FeedValues(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (!insertValues_) {
    insertValues_ = Make<TqpSQLExpressionList>(this);
    insertValues_->SetParenEnclosedList(true);
  }
  insertValues_->ExecuteTokenAdded(sender, token);
  // The list itself recognises its closing parenthesis, and NextState does not react to it in this
  // state, so the move is made here.
  if (insertValues_->ParseComplete()) SetStatementState(issAfterInsertValues);
}

void TqpInsertSQLStatement::HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  switch (statementState_) {
    case issNone:
    case issAfterColumnList:
      break;
    case issAfterInsertValues:
      // A second row of values would be lost without a word.
      if (!IsBlankToken(token)) {
        // For VALUES (1), (2) the first ")" ends the list, so the comma arrives in this state and
        // raises.
        throw EqpSQLInvalidParseState("Waiting for the end of the statement but " +
                                      rt::Utf16ToUtf8(token->TokenAsString()) + " found");
      }
      break;
    case issInsertInto:
      // INTO is a state change and does not arrive here, so a word that does, as in INSERT t,
      // means INTO is missing.
      if (!IsBlankToken(token)) SetStatusCode(257);
      break;
    case issInsertTable:
      FeedTable(sender, token);
      break;
    case issColumnList:
      // The "(" was used up by the state change, so the list's first token is the one after it.
      if (!insertFields_) insertFields_ = Make<TqpSQLFieldList>(this);
      insertFields_->ExecuteTokenAdded(sender, token);
      break;
    case issInsertValues:
      FeedValues(sender, token);
      break;
    case issInsertSelect:
      selectStm_->DoTokenAdded(this, token);
      break;
    default:
      UnexpectedState(ClassName(), kInsertStateNames, statementState_);
  }
}

// ---- UPDATE -----------------------------------------------------------------------

TqpUpdateSQLStatement::TqpUpdateSQLStatement(TqpAdvancedSQLParser* owner)
    : TqpClauseStatement(owner) {
  MakeClauses();
}

TqpUpdateSQLStatement::TqpUpdateSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from)
    : TqpClauseStatement(owner, from) {
  MakeClauses();
}

TqpUpdateSQLStatement::TqpUpdateSQLStatement(OwnedBy owned) : TqpClauseStatement(owned) {
  MakeClauses();
}

// Table and assignments are required by the grammar and exist from the start. FROM list, joins and
// WHERE are made on entering their state, so a null FromTables or JoinCaluses shows that the part
// was absent.
void TqpUpdateSQLStatement::MakeClauses() {
  statementTable_ = NewStatementTable();
  updateExpressions_ = Make<TqpSQLExpressionList>(this);
}

void TqpUpdateSQLStatement::BeforeDestruction() {
  whereClause_.reset();
  joinClauses_.reset();
  fromTables_.reset();
  updateExpressions_.reset();
  statementTable_.reset();
  TqpCustomSQLStatement::BeforeDestruction();
}

TUpdateStatementState TqpUpdateSQLStatement::NextState(const TqpSQLTokenObj* token) {
  if (IsStatementTerminator(token)) return ussStatementComplete;
  if (token->TokenType() != stSymbol || !CanParseEnd()) return statementState_;
  if (token->TokenSymbolIs(u"UPDATE"sv)) return ussUpdateTable;
  if (token->TokenSymbolIs(u"SET"sv)) return ussFieldList;
  if (token->TokenSymbolIs(u"FROM"sv)) return ussFromList;
  if (token->TokenSymbolIs(u"WHERE"sv)) return ussWhereClause;
  // Join words count only after FROM; in the SET part they go to the assignments. A second join
  // word proposes the state already held, so one TqpJoinClauseList collects all the joins.
  if ((statementState_ == ussFromList || statementState_ == ussJoinClause) && IsJoinWord(token)) {
    return ussJoinClause;
  }
  return statementState_;
}

bool TqpUpdateSQLStatement::MoveAllowed(TUpdateStatementState from,
                                        TUpdateStatementState to) const {
  return Allowed(kUpdateMoves, from, to);
}

// Closes the clause of the old state at the token before the keyword. The FROM, join and WHERE
// pointers are used unchecked because entering their states created them.
void TqpUpdateSQLStatement::DoBeforeStatementStateChange(TUpdateStatementState) {
  switch (statementState_) {
    case ussUpdateTable:
      if (statementTable_->ParseStarted() && !statementTable_->ParseComplete())
        statementTable_->CompleteParseAtPreviousToken();
      break;
    case ussFieldList:
      if (updateExpressions_->ParseStarted()) updateExpressions_->CompleteParseAtPreviousToken();
      break;
    case ussFromList:
      // Not started when another keyword or the terminator directly follows FROM.
      if (fromTables_->ParseStarted()) fromTables_->CompleteParseAtPreviousToken();
      break;
    case ussJoinClause:
      joinClauses_->CompleteParseAtPreviousToken();
      break;
    case ussWhereClause:
      if (!whereClause_->ParseComplete()) whereClause_->CompleteParseAtPreviousToken();
      break;
    default:
      break;
  }
}

void TqpUpdateSQLStatement::DoAfterStatementStateChange() {
  switch (statementState_) {
    case ussFromList:
      fromTables_ = Make<TqpSQLTableList>(this);
      break;
    case ussJoinClause:
      // The join word starts the first clause.
      joinClauses_ = Make<TqpJoinClauseList>(this);
      internalStatementState_ = 1;
      break;
    case ussWhereClause:
      whereClause_ = Make<TqpSQLWhereExpression>(this);
      // Unlike FROM, whose list starts with the next token, the WHERE word itself is given to its
      // clause.
      whereClause_->ExecuteTokenAdded(this, CurrentToken());
      break;
    case ussStatementComplete:
      // Only now is it certain that no WHERE will come, since no move leads out of the complete
      // state.
      if (!whereClause_) AnchorEmptyClause(whereClause_);
      break;
    default:
      break;
  }
}

void TqpUpdateSQLStatement::HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  switch (statementState_) {
    case ussNone:
      break;
    case ussUpdateTable:
      // Dropping leading blanks keeps ParseStarted false until a real token arrives, and the
      // leaving hook relies on that to tell an absent table from an open one.
      if (!statementTable_->ParseStarted() && IsBlankToken(token)) break;
      statementTable_->ExecuteTokenAdded(sender, token);
      break;
    case ussFieldList:
      updateExpressions_->ExecuteTokenAdded(this, token);
      break;
    case ussFromList:
      fromTables_->ExecuteTokenAdded(sender, token);
      break;
    case ussJoinClause:
      joinClauses_->ExecuteTokenAdded(this, token);
      break;
    case ussWhereClause:
      whereClause_->ExecuteTokenAdded(sender, token);
      break;
    default:
      UnexpectedState(ClassName(), kUpdateStateNames, statementState_);
  }
}

// ---- DELETE -----------------------------------------------------------------------

TqpDeleteSQLStatement::TqpDeleteSQLStatement(TqpAdvancedSQLParser* owner)
    : TqpClauseStatement(owner) {
  statementTable_ = NewStatementTable();
}

TqpDeleteSQLStatement::TqpDeleteSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from)
    : TqpClauseStatement(owner, from) {
  statementTable_ = NewStatementTable();
}

TqpDeleteSQLStatement::TqpDeleteSQLStatement(OwnedBy owned) : TqpClauseStatement(owned) {
  statementTable_ = NewStatementTable();
}

void TqpDeleteSQLStatement::BeforeDestruction() {
  whereClause_.reset();
  statementTable_.reset();
  TqpCustomSQLStatement::BeforeDestruction();
}

// FROM is not looked for here: it has no state of its own and is consumed by HandleToken inside
// dssDeleteTable.
TDeleteStatementState TqpDeleteSQLStatement::NextState(const TqpSQLTokenObj* token) {
  if (IsStatementTerminator(token)) return dssStatementComplete;
  if (token->TokenType() != stSymbol || !CanParseEnd()) return statementState_;
  if (token->TokenSymbolIs(u"DELETE"sv)) return dssDeleteTable;
  if (token->TokenSymbolIs(u"WHERE"sv)) return dssWhereClause;
  return statementState_;
}

bool TqpDeleteSQLStatement::MoveAllowed(TDeleteStatementState from,
                                        TDeleteStatementState to) const {
  return Allowed(kDeleteMoves, from, to);
}

void TqpDeleteSQLStatement::DoBeforeStatementStateChange(TDeleteStatementState) {
  if (statementState_ == dssDeleteTable && statementTable_->ParseStarted() &&
      !statementTable_->ParseComplete()) {
    statementTable_->CompleteParseAtPreviousToken();
  }
  // whereClause_ cannot be null in this state, because DoAfterStatementStateChange makes it on
  // entry.
  if (statementState_ == dssWhereClause && !whereClause_->ParseComplete()) {
    whereClause_->CompleteParseAtPreviousToken();
  }
}

// Makes the WHERE clause and gives it the WHERE word, or, when the statement ends without one,
// passes the still null pointer to AnchorEmptyClause.
void TqpDeleteSQLStatement::DoAfterStatementStateChange() {
  if (statementState_ == dssWhereClause) {
    whereClause_ = Make<TqpSQLWhereExpression>(this);
    whereClause_->ExecuteTokenAdded(this, CurrentToken());
  } else if (statementState_ == dssStatementComplete && !whereClause_) {
    AnchorEmptyClause(whereClause_);
  }
}

void TqpDeleteSQLStatement::HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  switch (statementState_) {
    case dssNone:
      break;
    case dssDeleteTable:
      // Right after DELETE only FROM may come.
      if (internalStatementState_ == 1) {
        if (IsBlankToken(token)) break;
        if (token->TokenSymbolIs(u"FROM"sv)) {
          // Step 1 waits for FROM and step 2 reads the table. In DELETE FROM t the word FROM only
          // advances the step, so the table's first token is t.
          internalStatementState_ = 2;
        } else {
          // A wrong word, as in DELETE t, gives 257; a token of another kind, as in DELETE (,
          // gives 258.
          SetStatusCode(token->TokenType() == stSymbol ? 257 : 258);
        }
        break;
      }
      if (!statementTable_->ParseStarted() && IsBlankToken(token)) break;
      statementTable_->ExecuteTokenAdded(sender, token);
      break;
    case dssWhereClause:
      whereClause_->ExecuteTokenAdded(sender, token);
      break;
    default:
      UnexpectedState(ClassName(), kDeleteStateNames, statementState_);
  }
}

}  // namespace qpsql
