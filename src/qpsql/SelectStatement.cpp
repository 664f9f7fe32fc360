/*
 * Reads a SELECT one token at a time. ModifyStatementInNormalState asks NextState which clause the
 * token belongs to, moves to that state, and HandleToken then feeds the clause that is current.
 * The steps share internalStatementState_: below 1 the token is used up as the clause keyword,
 * from 1 on it is passed to the clause, and the select list uses 2 to mark that its first item has
 * begun. The order of TSelectStatementState matters throughout, because states index tables and
 * are compared by size.
 */
#include "qpsql/SelectStatement.h"

#include <string>

#include "rt/Text.h"

namespace qpsql {

using namespace std::literals;

const TqpSQLStatementClass kSelectSQLStatementClass =
    StatementClassOf<TqpSelectSQLStatement>("TqpSelectSQLStatement");

namespace {

// The moves the grammar allows, one bit per target state.
constexpr uint16_t Bit(TSelectStatementState s) {
  return static_cast<uint16_t>(1u << s);
}
// Indexed by the current state, so the rows must keep the order of TSelectStatementState. WHERE to
// ORDER BY tests bit 7, which row 4 has; WHERE to HAVING tests bit 6, which it lacks, so that move
// is refused.
constexpr uint16_t kAllowedMoves[] = {
    /* sssNone */ Bit(sssFieldList),
    /* sssFieldList */ Bit(sssFromList),
    /* sssFromList */
    Bit(sssJoinClause) | Bit(sssWhereClause) | Bit(sssGroupBy) | Bit(sssOrderBy) | Bit(sssUnion) |
        Bit(sssStatementComplete),
    /* sssJoinClause */
    Bit(sssWhereClause) | Bit(sssGroupBy) | Bit(sssOrderBy) | Bit(sssUnion) |
        Bit(sssStatementComplete),
    /* sssWhereClause */ Bit(sssGroupBy) | Bit(sssOrderBy) | Bit(sssUnion) |
        Bit(sssStatementComplete),
    /* sssGroupBy */
    Bit(sssHavingClause) | Bit(sssOrderBy) | Bit(sssUnion) | Bit(sssStatementComplete),
    /* sssHavingClause */ Bit(sssOrderBy) | Bit(sssUnion) | Bit(sssStatementComplete),
    /* sssOrderBy */ Bit(sssUnion) | Bit(sssStatementComplete),
    /* sssUnion */ Bit(sssStatementComplete),
    /* sssStatementComplete */ 0,
};

// The clause keywords and the state each leads to. No two begin with the same
// letter, so a symbol's first letter names the one keyword it can be.
struct ClauseKeyword {
  std::u16string_view word;
  TSelectStatementState state;
};
// Its state is value-initialised to sssNone, so NextState can read the state of any result without
// a null check.
constexpr ClauseKeyword kNoClauseKeyword{};

// Narrows by length (FROM has 4 letters, SELECT 6), then by first letter, so a token costs at most
// one full comparison. A new keyword must fit the length range and have a first letter of its own.
const ClauseKeyword& ClauseKeywordFor(const TqpSQLTokenObj* token) {
  static constexpr ClauseKeyword kSelect{u"SELECT", sssFieldList}, kFrom{u"FROM", sssFromList},
      kWhere{u"WHERE", sssWhereClause}, kGroup{u"GROUP", sssGroupBy},
      kHaving{u"HAVING", sssHavingClause}, kOrder{u"ORDER", sssOrderBy}, kUnion{u"UNION", sssUnion};
  const std::u16string& text = token->TokenString();
  if (text.size() < 4 || text.size() > 6) return kNoClauseKeyword;
  const ClauseKeyword* keyword = nullptr;
  // Setting bit 0x20 turns an ASCII capital into its small letter: S (0x53) becomes s (0x73).
  switch (text[0] | 0x20) {
    case u's':
      keyword = &kSelect;
      break;
    case u'f':
      keyword = &kFrom;
      break;
    case u'w':
      keyword = &kWhere;
      break;
    case u'g':
      keyword = &kGroup;
      break;
    case u'h':
      keyword = &kHaving;
      break;
    case u'o':
      keyword = &kOrder;
      break;
    case u'u':
      keyword = &kUnion;
      break;
    default:
      return kNoClauseKeyword;
  }
  return token->TokenSymbolIs(keyword->word) ? *keyword : kNoClauseKeyword;
}

}  // namespace

const char* SelectStateName(TSelectStatementState state) {
  static constexpr const char* kNames[] = {
      "sssNone",    "sssFieldList",    "sssFromList", "sssJoinClause", "sssWhereClause",
      "sssGroupBy", "sssHavingClause", "sssOrderBy",  "sssUnion",      "sssStatementComplete"};
  return state <= sssStatementComplete ? kNames[state] : "";
}

TqpSelectSQLStatement::TqpSelectSQLStatement(TqpAdvancedSQLParser* owner)
    : TqpClauseStatement(owner) {
  MakeClauseLists();
}

TqpSelectSQLStatement::TqpSelectSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from)
    : TqpClauseStatement(owner, from) {
  MakeClauseLists();
}

TqpSelectSQLStatement::TqpSelectSQLStatement(OwnedBy owned) : TqpClauseStatement(owned) {
  MakeClauseLists();
}

// Both lists are made up front because the feeding code uses them without a null check.
void TqpSelectSQLStatement::MakeClauseLists() {
  statementFields_ = Make<TqpSQLSelectFieldList>(this);
  statementTables_ = Make<TqpSQLTableList>(this);
}

// A part still being parsed takes itself off this statement's part stack when destroyed, so the
// clauses must go before the base class is torn down.
void TqpSelectSQLStatement::BeforeDestruction() {
  // Later clauses first: a union part, then the clauses in reverse order.
  nextUnionPart_.reset();
  orderByClause_.reset();
  havingClause_.reset();
  groupByClause_.reset();
  whereClause_.reset();
  joinClauses_.reset();
  statementTables_.reset();
  statementFields_.reset();
  TqpCustomSQLStatement::BeforeDestruction();
}

TqpJoinClauseList* TqpSelectSQLStatement::JoinCaluses() {
  if (!joinClauses_) joinClauses_ = Make<TqpJoinClauseList>(this);
  return joinClauses_.get();
}

bool TqpSelectSQLStatement::CanParseEnd() {
  return TqpCustomSQLStatement::CanParseEnd() && (!nextUnionPart_ || nextUnionPart_->CanParseEnd());
}

// CanParseEnd() is asked so that the same word inside an open item, such as a derived table, is
// left to that item.
void TqpSelectSQLStatement::RefuseUnreadClause(const TqpSQLTokenObj* token) {
  const std::u16string& text = token->TokenString();
  if (text.size() < 3 || text.size() > 4) return;
  const bool into = statementState_ == sssFieldList && token->TokenSymbolIs(u"INTO"sv);
  const bool forClause = statementState_ > sssFieldList && token->TokenSymbolIs(u"FOR"sv);
  if ((into || forClause) && CanParseEnd()) {
    throw EqpSQLInvalidParseState(std::string("Statement clause not read: ") +
                                  (into ? "waiting for FROM" : "waiting for the end") + " but " +
                                  rt::Utf16ToUtf8(token->TokenAsString()) + " found");
  }
}

// After UNION only a terminator changes the state, so the WHERE of the second SELECT does not move
// this one. In FROM a LEFT JOIN b WHERE, LEFT gives sssJoinClause, JOIN and b keep it, and WHERE
// gives sssWhereClause.
TSelectStatementState TqpSelectSQLStatement::NextState(const TqpSQLTokenObj* token) {
  if (IsStatementTerminator(token)) return sssStatementComplete;
  if (statementState_ == sssUnion || token->TokenType() != stSymbol) return statementState_;
  // The keyword is found first and the part stack asked only for a keyword:
  // most symbols are none, and the answer of the stack changes nothing.
  TSelectStatementState next = ClauseKeywordFor(token).state;
  if (next == sssNone) RefuseUnreadClause(token);
  // Join words start a join only where a join may follow; elsewhere they are
  // plain symbols (LEFT( in a select item or a condition is a function).
  if (next == sssNone && (statementState_ == sssFromList || statementState_ == sssJoinClause) &&
      IsJoinWord(token)) {
    next = sssJoinClause;
  }
  // A keyword counts only when the open parts can end: the WHERE in FROM (SELECT x FROM t WHERE y
  // = 1) d belongs to the derived table.
  if (next == sssNone || !CanParseEnd()) return statementState_;
  return next;
}

bool TqpSelectSQLStatement::MoveAllowed(TSelectStatementState from,
                                        TSelectStatementState to) const {
  return from <= sssStatementComplete && (kAllowedMoves[from] & Bit(to));
}

// Closes the clause being left, whatever state comes next. The token that causes the move is
// already in the token list, so the clause ends one token earlier: in FROM a WHERE, the table list
// stops before WHERE.
void TqpSelectSQLStatement::DoBeforeStatementStateChange(TSelectStatementState) {
  switch (statementState_) {
    case sssFieldList:
      statementFields_->CompleteParseAtPreviousToken();
      break;
    case sssFromList:
      statementTables_->CompleteParseAtPreviousToken();
      break;
    case sssJoinClause:
      if (joinClauses_) joinClauses_->CompleteParseAtPreviousToken();
      break;
    case sssWhereClause:
      if (whereClause_ && !whereClause_->ParseComplete())
        whereClause_->CompleteParseAtPreviousToken();
      break;
    case sssGroupBy:
      if (groupByClause_) groupByClause_->CompleteParseAtPreviousToken();
      break;
    case sssHavingClause:
      if (havingClause_ && !havingClause_->ParseComplete())
        havingClause_->CompleteParseAtPreviousToken();
      break;
    case sssOrderBy:
      if (orderByClause_) orderByClause_->CompleteParseAtPreviousToken();
      break;
    default:
      break;
  }
}

// The >= tests fill every clause that was skipped. Going from FROM to ORDER BY makes empty WHERE,
// GROUP BY and HAVING objects, then the real ORDER BY list; a clause that already exists is kept.
// UNION and the terminator rank above all four, so they fill whatever gaps remain.
void TqpSelectSQLStatement::DoAfterStatementStateChange() {
  const TSelectStatementState state = statementState_;
  if (state == sssJoinClause) {
    JoinCaluses();
    // At 1, ModifyStatementInNormalState goes on to HandleToken with the same token, so the join
    // list receives the join word that started it. GROUP and ORDER reach their lists the same way.
    internalStatementState_ = 1;
  }
  if (state >= sssWhereClause && !whereClause_) {
    if (state == sssWhereClause) {
      whereClause_ = Make<TqpSQLWhereExpression>(this);
      // The keyword is handed over here, as for HAVING below. Setting internalStatementState_ to 1
      // as well would make HandleToken deliver it a second time.
      whereClause_->ExecuteTokenAdded(this, CurrentToken());
    } else {
      AnchorEmptyClause(whereClause_);
    }
  }
  if (state >= sssGroupBy && !groupByClause_) {
    if (state == sssGroupBy) {
      groupByClause_ = Make<TqpSQLGroupByList>(this);
      internalStatementState_ = 1;
    } else {
      AnchorEmptyClause(groupByClause_);
    }
  }
  if (state >= sssHavingClause && !havingClause_) {
    if (state == sssHavingClause) {
      havingClause_ = Make<TqpHavingClause>(this);
      havingClause_->ExecuteTokenAdded(this, CurrentToken());
    } else {
      AnchorEmptyClause(havingClause_);
    }
  }
  if (state >= sssOrderBy && !orderByClause_) {
    if (state == sssOrderBy) {
      orderByClause_ = Make<TqpSQLOrderByList>(this);
      internalStatementState_ = 1;
    } else {
      AnchorEmptyClause(orderByClause_);
    }
  }
  if (state == sssUnion) {
    nextUnionPart_.reset(
        static_cast<TqpSelectSQLStatement*>(kSelectSQLStatementClass.createOwned(this).release()));
  }
}

// ALL and DISTINCT set the select type only before the first item. The first other token that is
// not blank moves to 2, and from then on both words are ordinary tokens.
void TqpSelectSQLStatement::FeedSelectList(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (internalStatementState_ == 1) {
    if (IsBlankToken(token)) return;
    if (token->TokenSymbolIs(u"ALL"sv)) {
      selectType_ = sstSelectAll;
      return;
    }
    if (token->TokenSymbolIs(u"DISTINCT"sv)) {
      selectType_ = sstSelectDistinct;
      return;
    }
    internalStatementState_ = 2;
  }
  statementFields_->ExecuteTokenAdded(sender, token);
}

// Returns true for a token the table or join list must not see. For WITH (NOLOCK), WITH sets
// hintPending_, the blank is let through, the opening parenthesis sets hintDepth_ to 1, NOLOCK is
// swallowed and the closing one brings the depth back to 0. Nested parentheses raise the depth, so
// the hint ends at its own closing one.
bool TqpSelectSQLStatement::IsTableHint(const TqpSQLTokenObj* token) {
  if (hintDepth_ > 0) {
    if (token->TokenType() == stLParen) ++hintDepth_;
    if (token->TokenType() == stRParen) --hintDepth_;
    return true;
  }
  // The part stack is asked only for a token that may be a hint.
  const bool hintWord = token->TokenSymbolIs(u"WITH"sv) || token->TokenSymbolIs(u"NOLOCK"sv) ||
                        (hintPending_ && token->TokenType() == stLParen);
  if (!hintWord) {
    // Another word after WITH cancels the wait; otherwise a later opening parenthesis would be
    // swallowed as the start of a hint.
    if (hintPending_ && !IsBlankToken(token) && CanParseEnd()) hintPending_ = false;
    return false;
  }
  if (!CanParseEnd()) return false;
  if (token->TokenSymbolIs(u"WITH"sv)) {
    hintPending_ = true;
    return true;
  }
  if (hintPending_ && token->TokenType() == stLParen) {
    hintPending_ = false;
    hintDepth_ = 1;
    return true;
  }
  if (!IsBlankToken(token)) hintPending_ = false;
  return token->TokenSymbolIs(u"NOLOCK"sv);
}

void TqpSelectSQLStatement::ModifyStatementInNormalState(TqpListBaseObject* sender,
                                                         TqpSQLTokenObj* token) {
  SetStatementState(NextState(token));
  if (StatusCode() != 0) {
    throw rt::Exception("Statement status code is " + std::to_string(StatusCode()));
  }
  if (internalStatementState_ < 1) {
    if (statementState_ == sssStatementComplete) {
      // The second SELECT gets the terminator before this statement completes, because it closes
      // its own clauses on that token.
      if (nextUnionPart_) nextUnionPart_->DoTokenAdded(this, token);
      DoStatementComplete();
    }
    internalStatementState_ = 1;
    return;
  }
  HandleToken(sender, token);
}

// Tokens that arrive before SELECT are dropped in sssNone. The clause pointers need no check,
// since DoAfterStatementStateChange makes each object on entry to its state.
void TqpSelectSQLStatement::HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  switch (statementState_) {
    case sssNone:
      break;
    case sssFieldList:
      FeedSelectList(this, token);
      break;
    case sssFromList:
      if (!IsTableHint(token)) statementTables_->ExecuteTokenAdded(sender, token);
      break;
    case sssJoinClause:
      if (!IsTableHint(token)) joinClauses_->ExecuteTokenAdded(this, token);
      break;
    case sssWhereClause:
      whereClause_->ExecuteTokenAdded(sender, token);
      break;
    case sssGroupBy:
      groupByClause_->ExecuteTokenAdded(sender, token);
      break;
    case sssHavingClause:
      havingClause_->ExecuteTokenAdded(sender, token);
      break;
    case sssOrderBy:
      orderByClause_->ExecuteTokenAdded(this, token);
      break;
    case sssUnion:
    case sssStatementComplete:
      if (nextUnionPart_) nextUnionPart_->DoTokenAdded(this, token);
      break;
    default:
      throw rt::Exception(std::string(ClassName()) + ": Unexpected statement state \"" +
                          SelectStateName(statementState_) + "\". Don't know how to modify it");
  }
}

}  // namespace qpsql
