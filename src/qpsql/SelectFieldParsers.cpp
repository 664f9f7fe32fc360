/*
 * Parses the items of a select list and the joins between tables, one token at a time. Each part
 * hands its token to a sub-part, such as a field reference, an expression, a table or an ON
 * condition, and completes itself when that sub-part is done and nothing more can follow. A select
 * item may start over: when its reference refuses a token, the tokens so far are fed again to an
 * expression. A join goes through its join words, its table and its condition in that order, and
 * the join list decides when the next word or comma begins another join.
 */
#include "qpsql/SelectFieldParsers.h"

#include "qpsql/SQLStatement.h"

namespace qpsql {

using namespace std::literals;

namespace {

const TqpSQLStatementPartClass kSelectFieldClass =
    ClassRefOf<TqpSQLSelectField, TqpSQLStatementPart, TqpCustomSQLStatement*>("TqpSQLSelectField");
const TqpSQLStatementPartClass kJoinClauseClass =
    ClassRefOf<TqpJoinClause, TqpSQLStatementPart, TqpCustomSQLStatement*>("TqpJoinClause");

// The kinds of token that can serve as an alias, strings included.
bool IsWordToken(const TqpSQLTokenObj* token) {
  return TqpSQLTokenSet{stSymbol, stQuotedSymbol, stString}.Contains(token->TokenType());
}

}  // namespace

// Counts only words that can begin a join, so OUTER is not among them; ReadJoinWord deals with it.
// The length is tested first to spare most names the comparisons.
bool IsJoinWord(const TqpSQLTokenObj* token) {
  if (token->TokenType() != stSymbol) return false;
  switch (token->TokenString().size()) {
    case 4:
      return token->TokenSymbolIs(u"JOIN"sv) || token->TokenSymbolIs(u"LEFT"sv) ||
             token->TokenSymbolIs(u"FULL"sv);
    case 5:
      return token->TokenSymbolIs(u"INNER"sv) || token->TokenSymbolIs(u"RIGHT"sv) ||
             token->TokenSymbolIs(u"CROSS"sv);
    default:
      return false;
  }
}

const char* JoinTypeName(TqpJoinType type) {
  static constexpr const char* kNames[] = {"jtUnknown",        "jtInnerJoin",     "jtLeftOuterJoin",
                                           "jtRightOuterJoin", "jtFullOuterJoin", "jtCrossJoin"};
  // The value is the index and is not checked, so the names must stand in the order of the enum.
  return kNames[type];
}

// ---- TqpSQLSelectField ------------------------------------------------------------

// An item starts as a column reference and turns into an expression when the
// reference refuses a token; one whose first token starts no reference is an
// expression from that token on, without a reference made for nothing.
void TqpSQLSelectField::InternalParseStart() {
  TqpSQLStatementPart::InternalParseStart();
  if (TqpSQLFieldReference::StartsWith(CurrentItem())) {
    auto reference = Make<TqpSQLFieldReference>(OwnerStm());
    // A second, non-owning pointer to the object valueExpression_ owns. It also tells the two
    // forms apart: null means the value is an expression, so it must be cleared whenever that
    // object goes.
    fieldRef_ = reference.get();
    valueExpression_ = std::move(reference);
  }
  // Enters the item in AllFields of this statement and its owners; DetachFromStatement takes it
  // out again.
  OwnerStm()->AddField(this);
  lastWasDelmitier_ = false;
}

std::u16string TqpSQLSelectField::FieldAlias() const {
  return fieldAlias_ ? GetTokenAsString(fieldAlias_->TokenObj()) : std::u16string();
}

std::u16string TqpSQLSelectField::FieldName() const {
  const TqpSQLFieldReference* ref = FieldRef();
  return ref ? ref->FieldName() : std::u16string();
}

std::u16string TqpSQLSelectField::FieldPrefix() const {
  const TqpSQLFieldReference* ref = FieldRef();
  return ref ? ref->FieldPrefix() : std::u16string();
}

void TqpSQLSelectField::SetFieldName(std::u16string_view value) {
  // Comes before the test for a reference: an expression's name is empty, so setting an empty name
  // on it changes nothing and does not throw.
  if (value == FieldName()) return;
  TqpSQLFieldReference* ref = FieldRef();
  if (!ref) throw rt::Exception("Can not change field attributes in expression");
  ref->SetFieldName(value);
}

void TqpSQLSelectField::SetFieldPrefix(std::u16string_view value) {
  if (value == FieldPrefix()) return;
  TqpSQLFieldReference* ref = FieldRef();
  if (!ref) throw rt::Exception("Can not change field attributes in expression");
  ref->SetFieldPrefix(value);
}

void TqpSQLSelectField::SetFieldAlias(std::u16string_view value) {
  if (value == FieldAlias()) return;
  // The alias is written with the cursor on the item's last token; an empty item has none to go
  // to.
  if (!IsEmpty()) Last();
  WriteAliasToken(fieldAlias_, value, "Field alias");
}

bool TqpSQLSelectField::GetCanParseEnd() {
  return !valueExpression_ || valueExpression_->ParseComplete() || valueExpression_->CanParseEnd();
}

void TqpSQLSelectField::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  TqpSQLStatementPart::ExecuteTokenAdded(sender, token);
  // A word after a blank ends a value that can end there. In "a b" the value is completed before
  // b, which then becomes the alias below; in "a AS b" the same happens at AS, and b is taken
  // later. The flag is false until a first token has been handled, so the value exists here.
  if (lastWasDelmitier_ && IsWordToken(token) && !valueExpression_->ParseComplete() &&
      valueExpression_->CanParseEnd()) {
    valueExpression_->CompleteParseAtPreviousToken();
  }
  // Updated after the test above, which needs to know about the previous token.
  lastWasDelmitier_ = IsBlankToken(token);
  if (valueExpression_ && valueExpression_->ParseComplete()) {
    // AS itself is passed over, and the item stays open for the name after it.
    if (IsWordToken(token) && !token->TokenSymbolIs(u"AS"sv)) {
      QpAssert(!fieldAlias_, "Select field has an alias already");
      fieldAlias_ = GetTokenBookmark();
      SetParseComplete(true);
    } else if (token->TokenType() == stComma) {
      // The item ends before the comma, which belongs to the list.
      CompleteParseAtPreviousToken();
    }
    return;
  }
  if (!valueExpression_ || (FieldRef() && !valueExpression_->IsTokenValid(token))) {
    // Happens at most once per item: afterwards there is a value but no reference, and an
    // expression is not asked whether the token is valid.
    SwitchToExpression(token);
  } else {
    valueExpression_->ExecuteTokenAdded(this, token);
  }
  if (FieldRef() && valueExpression_->ParseComplete() && token->TokenString() == u"*"sv) {
    // A reference that ends in a star takes no alias, so the item is done. Since a reference is
    // required, a multiplication sign in an expression does not end the item.
    SetParseComplete(true);
  } else if (token->TokenType() == stComma && valueExpression_->CanParseEnd()) {
    CompleteParseAtPreviousToken();
  }
}

void TqpSQLSelectField::SwitchToExpression(TqpSQLTokenObj* token) {
  // Cleared before the reference it points to is freed.
  fieldRef_ = nullptr;
  valueExpression_.reset();
  First();
  // Collects the item's tokens up to and including the refused one. If the plus in "a+1" is
  // refused, the expression is given a and then +, and 1 arrives later in the normal way.
  const std::vector<TqpSQLTokenObj*> tokens = TokensFromCursorTo(token);
  {
    // An expression makes no window of its own when made.
    const StatementCursorAt first(*OwnerStm()->CurrentSQL(), GetCursorNode());
    valueExpression_ = Make<TqpSQLSelectExpression>(OwnerStm());
  }
  for (TqpSQLTokenObj* t : tokens) {
    // Each token is located before it is fed, so the expression reads it at the right place. The
    // last one is `token`, which leaves the cursor where the parse goes on.
    Locate(t);
    FeedSubPart(*valueExpression_, t);
  }
}

void TqpSQLSelectField::InternalParseComplete() {
  // The value is completed before the item, so that it does not stay open inside a finished part.
  if (valueExpression_ && !valueExpression_->ParseComplete())
    valueExpression_->SetParseComplete(true);
  TqpSQLStatementPart::InternalParseComplete();
}

void TqpSQLSelectField::DetachFromStatement() {
  OwnerStm()->RemoveField(this);
  fieldRef_ = nullptr;
  valueExpression_.reset();
  fieldAlias_.reset();
  TqpSQLStatementPart::DetachFromStatement();
}

TqpSQLSelectFieldList::TqpSQLSelectFieldList(TqpCustomSQLStatement* ownerStatement)
    : TqpSQLStatementPartList(ownerStatement, kSelectFieldClass) {}

bool TqpSQLSelectFieldList::IsIgnoredToken(const TqpSQLTokenObj* token) {
  // Commas between items are the list's own and do not start an item.
  return token->TokenType() == stComma || TqpSQLStatementPartList::IsIgnoredToken(token);
}

// ---- TqpJoinClause --------------------------------------------------------------------

void TqpJoinClause::InitParse() {
  TqpSQLStatementPart::InitParse();
  joinType_ = jtUnknown;
  parseState_ = jpsJoinType;
  // Made before the kind of join is known. Joins without a condition drop it again, and the null
  // pointer then tells the other methods that no ON is to be expected.
  joinOnPredicate_ = Make<TqpJoinOnPredicate>(OwnerStm());
  joinTable_ = Make<TqpSQLTable>(OwnerStm());
}

void TqpJoinClause::DetachFromStatement() {
  joinOnPredicate_.reset();
  joinTable_.reset();
  TqpSQLStatementPart::DetachFromStatement();
}

// For the table after a comma, as in "a, b": a cross join without join words, so parsing begins at
// the table. It has to follow InitParse, which would set these fields back.
void TqpJoinClause::StartAsCommaItem() {
  joinType_ = jtCrossJoin;
  joinOnPredicate_.reset();
  parseState_ = jpsJoinTable;
}

// JOIN alone is an inner join; INNER OUTER JOIN and CROSS APPLY are not
// joins.
void TqpJoinClause::ReadJoinWord(TqpSQLTokenObj* token) {
  if (IsBlankToken(token)) return;
  const bool join = token->TokenSymbolIs(u"JOIN"sv);
  // After INNER or CROSS only JOIN is accepted, so this start value stands for those two cases.
  bool known = join;
  switch (joinType_) {
    case jtUnknown:
      known = true;
      if (join || token->TokenSymbolIs(u"INNER"sv)) {
        joinType_ = jtInnerJoin;
      } else if (token->TokenSymbolIs(u"LEFT"sv)) {
        joinType_ = jtLeftOuterJoin;
      } else if (token->TokenSymbolIs(u"RIGHT"sv)) {
        joinType_ = jtRightOuterJoin;
      } else if (token->TokenSymbolIs(u"FULL"sv)) {
        joinType_ = jtFullOuterJoin;
      } else if (token->TokenSymbolIs(u"CROSS"sv)) {
        joinType_ = jtCrossJoin;
        joinOnPredicate_.reset();
      } else {
        known = false;
      }
      break;
    case jtInnerJoin:
    case jtCrossJoin:
      break;
    default:
      // LEFT, RIGHT and FULL may be followed by OUTER. In "LEFT OUTER JOIN t", LEFT sets the type,
      // OUTER changes nothing, and JOIN moves on to the table.
      known = join || token->TokenSymbolIs(u"OUTER"sv);
  }
  if (!known) throw EqpSQLInvalidTokenEncountered(this, token);
  if (join) parseState_ = jpsJoinTable;
}

void TqpJoinClause::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  TqpSQLStatementPart::ExecuteTokenAdded(sender, token);
  switch (parseState_) {
    case jpsJoinType:
      ReadJoinWord(token);
      break;
    case jpsJoinTable:
      if (joinType_ == jtCrossJoin) {
        // No condition follows: the table, up to its alias, is the clause.
        if (joinTable_->ParseComplete()) {
          if (!IsBlankToken(token)) throw EqpSQLInvalidTokenEncountered(this, token);
        } else {
          joinTable_->ExecuteTokenAdded(this, token);
        }
      } else if (token->TokenSymbolIs(u"ON"sv) || joinTable_->ParseComplete()) {
        // ON ends the table whether or not an alias was read. The same token is then passed on,
        // because the condition has to see its own ON.
        joinTable_->SetParseComplete(true);
        parseState_ = jpsOnPredicate;
        joinOnPredicate_->ExecuteTokenAdded(this, token);
      } else {
        joinTable_->ExecuteTokenAdded(this, token);
      }
      break;
    case jpsOnPredicate:
      if (!joinOnPredicate_->ParseComplete()) joinOnPredicate_->ExecuteTokenAdded(this, token);
      // Tested again after feeding, since this very token may have completed the condition.
      if (joinOnPredicate_->ParseComplete()) SetParseComplete(true);
      break;
  }
}

bool TqpJoinClause::GetCanParseEnd() {
  switch (parseState_) {
    case jpsJoinTable:
      return joinTable_->CanParseEnd();
    case jpsOnPredicate:
      return joinOnPredicate_->ParseComplete() || joinOnPredicate_->CanParseEnd();
    default:
      return true;
  }
}

void TqpJoinClause::InternalParseComplete() {
  // A join that ends before its ON condition ends its table too, so that
  // every part under way leaves the part stack.
  if (joinTable_->ParseStarted() && !joinTable_->ParseComplete()) {
    // Brings the table's cursor to the token the clause ends at before completing it; at either
    // end of the list there is no such token.
    if (!Bof() && !Eof()) joinTable_->Locate(CurrentItem());
    joinTable_->SetParseComplete(true);
  }
  if (joinOnPredicate_ && !joinOnPredicate_->ParseComplete()) {
    // A condition that never started is completed as well, but it has no cursor to move.
    if (joinOnPredicate_->ParseStarted() && !Bof() && !Eof()) {
      joinOnPredicate_->Locate(CurrentItem());
    }
    joinOnPredicate_->SetParseComplete(true);
  }
  TqpSQLStatementPart::InternalParseComplete();
}

TqpJoinClauseList::TqpJoinClauseList(TqpCustomSQLStatement* ownerStatement)
    : TqpSQLStatementPartList(ownerStatement, kJoinClauseClass) {}

TqpSQLStatementPart* TqpJoinClauseList::CreateStatementPart(const TqpSQLTokenObj* token) {
  auto* clause = static_cast<TqpJoinClause*>(TqpSQLStatementPartList::CreateStatementPart(token));
  // The flag serves one clause only and is cleared below, so a later JOIN is read by its words
  // again.
  if (afterComma_) clause->StartAsCommaItem();
  afterComma_ = false;
  return clause;
}

void TqpJoinClauseList::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  auto* current = static_cast<TqpJoinClause*>(CurrentPart());
  // A comma inside an unfinished condition, such as one between function arguments, does not begin
  // a new table.
  if (token->TokenType() == stComma && (!current || current->CanParseEnd())) afterComma_ = true;
  // A join word inside an ON condition that cannot end yet (LEFT( after an
  // operator) is a function name, not the next join.
  if (current && current->ParseState() > jpsJoinType && IsJoinWord(token) &&
      (!current->JoinOnPredicate() || current->JoinOnPredicate()->CanParseEnd())) {
    // Ends the running join so that the call below gives the word to a new one. In "JOIN b ON x =
    // y LEFT JOIN c", LEFT closes the first join; the JOIN after it does not close the second,
    // which is still reading its join words.
    current->SetParseComplete(true);
  }
  TqpSQLStatementPartList::ExecuteTokenAdded(sender, token);
}

}  // namespace qpsql
