/*
 * Turns the tokens of an expression into a flat chain of parts, one token at a time. A multipart
 * expression lets a scan read until the kind of the next part is settled, makes that part, replays
 * the scanned tokens into it and feeds it further tokens until it completes or refuses one. Calls,
 * sub-expressions and sub-selects pass tokens on to the argument list, body or statement they own
 * and watch for the ")" at which it can end. An expression, call or sub-expression ended from
 * outside first ends the inner part it is still feeding.
 */
#include "qpsql/ExpressionParsers.h"

#include "qpsql/FieldRefParsers.h"
#include "qpsql/SQLStatement.h"

namespace qpsql {

using namespace std::literals;

// The item class that TqpSQLExpressionList hands to its base, so that list items are free-standing
// expressions.
const TqpSQLStatementPartClass kSQLExpressionClass =
    ClassRefOf<TqpSQLExpression, TqpSQLStatementPart, TqpCustomSQLStatement*>("TqpSQLExpression");

const char* ExpressionTypeName(TqpSQLExpressionPartType type) {
  // Indexed by the enumeration value: the names must stay in the order of
  // TqpSQLExpressionPartType, and a new kind needs its name at the same position.
  static constexpr const char* kNames[] = {"eptUnknown",   "eptMultipart",   "eptFieldRef",
                                           "eptConstant",  "eptFunction",    "eptOperator",
                                           "eptSubSelect", "eptUnrecognized"};
  return kNames[type];
}

// ---- single-token parts ------------------------------------------------------

void TqpSQLExpressionConstant::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  // A completed constant refuses any further token with its parse state.
  TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
  QpAssert(TqpSQLTokenSet{stString, stParameter, stNumber}.Contains(token->TokenType()),
           "Constant expects a string, a parameter or a number");
  // One token is the whole constant. Completing here makes the enclosing expression let go of the
  // part, so the next token starts a new scan.
  SetParseComplete(true);
}

void TqpSQLExpressionOperator::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  // Checked before the base step, so a refused token raises before this part has changed.
  QpAssert(
      !TqpSQLTokenSet{stDelimitier, stComment, stPlaceHolder, stEnd}.Contains(token->TokenType()),
      "Operator expects a significant token");
  TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
  SetParseComplete(true);
}

// Takes a token of whatever kind the scan could not place and ends at once, so that scanning
// resumes at the next token.
void TqpSQLUnrecognizedExpression::ExecuteTokenAdded(TqpListBaseObject* sender,
                                                     TqpSQLTokenObj* token) {
  TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
  SetParseComplete(true);
}

// ---- lists -----------------------------------------------------------------

TqpSQLExpressionList::TqpSQLExpressionList(TqpCustomSQLStatement* ownerStatement)
    : TqpSQLStatementPartList(ownerStatement, kSQLExpressionClass) {}

TqpSQLStatementPart* TqpSQLFunctionParamsList::CreateStatementPart(const TqpSQLTokenObj* token) {
  // The scan would take "*" for an operator, so the argument of COUNT(*) is made as a column
  // reference directly. The caller takes over the released pointer.
  if (allowAsterixParam_ && token->TokenString() == u"*"sv) {
    return Make<TqpSQLFieldReference>(OwnerStm()).release();
  }
  return TqpSQLExpressionList::CreateStatementPart(token);
}

// ---- function ----------------------------------------------------------------

void TqpSQLExpressionFunction::InitParse() {
  TqpSQLExpressionPart::InitParse();
  // Each parse gets a fresh argument list, which also withdraws the permission for "*" that an
  // earlier COUNT had set on the old one.
  parameterParseStarted_ = false;
  parameters_ = Make<TqpSQLFunctionParamsList>(OwnerStm());
}

// Without its bookmark the call is nameless again, so FeedCall takes the next token it gets as the
// name.
void TqpSQLExpressionFunction::DetachFromStatement() {
  TqpSQLExpressionPart::DetachFromStatement();
  nameToken_.reset();
  parameters_.reset();
}

void CompleteArguments(TqpSQLStatementPartList& arguments, TqpSQLStatementPart& call) {
  if (!arguments.ParseStarted() || arguments.ParseComplete()) return;
  // The list is to end where the call stands, so its cursor goes to the call's current token
  // first. A call cursor before the first or after the last token has no item to look up.
  if (!call.Bof() && !call.Eof()) arguments.TokenList()->Locate(call.CurrentItem());
  arguments.SetParseComplete(true);
}

void TqpSQLExpressionFunction::InternalParseComplete() {
  // The arguments go first: they are ended by the call's cursor, which must still stand where the
  // parse stopped.
  CompleteArguments(*parameters_, *this);
  TqpSQLExpressionPart::InternalParseComplete();
}

void TqpSQLExpressionFunction::SetFunctionName(std::u16string_view value) {
  ReplaceNameToken(nameToken_.get(), value, "Function name");
}

// Empty until FeedCall has bookmarked a name.
std::u16string TqpSQLExpressionFunction::FunctionName() const {
  return nameToken_ ? GetTokenAsString(nameToken_->TokenObj()) : std::u16string();
}

// For "f (a)" the name sets the bookmark, the blank is skipped, "(" opens the arguments without
// being passed to them, "a" goes to the list, and ")" ends first the list, then the call.
bool FeedCall(TqpSQLStatementPart& call, Owned<TqpSQLTokenListBookmark>& nameToken,
              bool& parameterParseStarted, TqpSQLStatementPartList& parameters,
              TqpSQLTokenObj* token, const char* nameMessage) {
  if (!nameToken) {
    QpAssert(IsNameToken(token), nameMessage);
    nameToken = call.GetTokenBookmark();
    return true;
  }
  if (!parameterParseStarted) {
    if (IsBlankToken(token)) return false;
    // The first significant token after the name is used up here whatever it is. Even when it is
    // not "(" the call goes on, marked invalid, and later tokens still go to the arguments.
    parameterParseStarted = true;
    if (token->TokenType() != stLParen) call.SetIsInvalid(true);
    return false;
  }
  FollowEnd(*parameters.TokenList(), call);
  // The ")" belongs to the call, so the list ends one token earlier. While the list cannot end,
  // the ")" is its own, as the first one in "f(g(a))" is.
  if (token->TokenType() == stRParen && parameters.CanParseEnd()) {
    parameters.CompleteParseAtPreviousToken();
    call.SetParseComplete(true);
  } else {
    parameters.ExecuteTokenAdded(&call, token);
  }
  return false;
}

void TqpSQLExpressionFunction::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
  // Only the name token gives true, so whether "*" is allowed is settled before the first argument
  // token arrives.
  if (FeedCall(*this, nameToken_, parameterParseStarted_, *parameters_, token,
               "Function name must be a symbol"))
    parameters_->SetAllowAsterixParam(token->TokenSymbolIs(u"COUNT"sv));
}

// ---- sub-select ----------------------------------------------------------------

void TqpSQLExpressionSubselect::InitParse() {
  TqpSQLExpressionPart::InitParse();
  firstToken_ = true;
}

// With the statement gone, the next SELECT that FeedSubSelect meets makes a new one.
void TqpSQLExpressionSubselect::DetachFromStatement() {
  TqpSQLExpressionPart::DetachFromStatement();
  selectStm_.reset();
}

// The flow of a parenthesised sub-select, shared with the derived table.
void FeedSubSelect(TqpSQLStatementPart& part, bool& firstToken,
                   Owned<TqpCustomSQLStatement>& selectStm, TqpListBaseObject* sender,
                   TqpSQLTokenObj* token) {
  if (firstToken) {
    QpAssert(token->TokenType() == stLParen, "Sub-select must start with \"(\"");
    firstToken = false;
    return;
  }
  if (!selectStm) {
    if (!token->TokenSymbolIs(u"SELECT"sv)) {
      // A parenthesis that holds no SELECT (a join in parentheses) is not
      // read: the text, not the parser, is at fault.
      if (!IsBlankToken(token)) throw EqpSQLInvalidTokenEncountered(&part, token);
      return;
    }
    selectStm =
        TqpAdvancedSQLParser::GetStatementClassForToken(u"SELECT").createOwned(part.OwnerStm());
  }
  // The SELECT that has just made the statement falls through to here and becomes its first token.
  if (token->TokenType() == stRParen && selectStm->CanParseEnd()) {
    TqpSQLTokenHolderList* current = selectStm->CurrentSQL();
    // The sub-statement must end on the token before ")". Its cursor is therefore put on the
    // part's current token and moved back one before the statement is finished; the ")" stays with
    // the part.
    current->Locate(part.CurrentItem());
    current->Previous();
    selectStm->FinishSubStatement();
    part.SetParseComplete(true);
  } else {
    selectStm->DoTokenAdded(sender, token);
  }
}

void TqpSQLExpressionSubselect::ExecuteTokenAdded(TqpListBaseObject* sender,
                                                  TqpSQLTokenObj* token) {
  TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
  FeedSubSelect(*this, firstToken_, selectStm_, sender, token);
}

// ---- scanner ---------------------------------------------------------------------

void TqpSQLExpressionScan::Decide(TqpSQLExpressionBuilderState state, TqpSQLExpressionPartType type,
                                  TqpSQLExpressionBuilderDecision next) {
  // Branches that only change the state, such as a blank after a symbol, set scanState alone and
  // so keep the kind and decision reached before.
  scanState = state;
  expressionType = type;
  decision = next;
}

// The decision table: a symbol followed by "(" (blanks between or not) is a
// function call, a symbol followed by anything else a column reference, "("
// followed by SELECT a sub-select and any other "(" a sub-expression.
// Operators are tested first, so AND, OR, NOT, IN, LIKE, "=" and "*" are
// operators.
void TqpSQLExpressionScan::Read(const TqpCustomSQLStatement& owner, const TqpSQLTokenObj* token) {
  const TqpSQLToken kind = token->TokenType();
  switch (scanState) {
    case ebsNoTokensParsed:
      if (owner.IsTokenOperator(token)) {
        Decide(ebsScanDone, eptOperator, ebdFinaldecision);
      } else if (IsNameToken(token)) {
        // Only a suggestion: a later "(" can still turn the symbol into a call. If the text ends
        // here, completion makes the column reference suggested.
        Decide(ebsSymbolParsed, eptFieldRef, ebdSuggestion);
      } else if (TqpSQLTokenSet{stString, stParameter, stNumber}.Contains(kind)) {
        Decide(ebsScanDone, eptConstant, ebdFinaldecision);
      } else if (kind == stLParen) {
        Decide(ebsLParenScanned, eptMultipart, ebdSuggestion);
      } else {
        // Both callers filter through Drops first, so leading blanks never get here. Apart from
        // the three kinds excluded, whatever is left becomes an unrecognized part of one token.
        QpAssert(!TqpSQLTokenSet{stEQ, stPlaceHolder, stEnd}.Contains(kind),
                 "Token cannot begin an expression part");
        Decide(ebsScanDone, eptUnrecognized, ebdFinaldecision);
      }
      break;
    case ebsSymbolParsed:
      if (token->TokenSymbolIs(u"SELECT"sv)) {
        Decide(ebsScanDone, eptSubSelect, ebdFinaldecision);
      } else if (IsNameToken(token) || kind == stComment) {
      } else if (kind == stDelimitier) {
        // A blank settles nothing, because "COUNT (" is still a call; the suggestion of a column
        // reference stands meanwhile.
        scanState = ebsAfterSymbolSequence;
      } else if (kind == stPeriod) {
        // A period after the symbol means a qualified name: in "t.a" the scan stops at the period,
        // and both tokens are replayed into a column reference.
        Decide(ebsScanDone, eptFieldRef, ebdFinaldecision);
      } else if (kind == stLParen) {
        Decide(ebsScanDone, eptFunction, ebdFinaldecision);
      } else {
        // Some other token, such as the "=" in "a=1", ends the look-ahead and confirms the kind
        // suggested so far.
        Decide(ebsScanDone, expressionType, ebdFinaldecision);
      }
      break;
    case ebsLParenScanned:
      if (token->TokenSymbolIs(u"SELECT"sv)) {
        Decide(ebsScanDone, eptSubSelect, ebdFinaldecision);
      } else if (!IsBlankToken(token)) {
        // A second "(" also confirms the sub-expression: in "((SELECT" the outer parenthesis
        // becomes one, and the scan of its body then finds the sub-select.
        Decide(ebsScanDone, expressionType, ebdFinaldecision);
      }
      break;
    case ebsAfterSymbolSequence:
      if (kind == stLParen) {
        Decide(ebsScanDone, eptFunction, ebdFinaldecision);
      } else if (!IsBlankToken(token)) {
        Decide(ebsScanDone, expressionType, ebdFinaldecision);
      }
      break;
    case ebsScanDone:
      // The multipart expression drops a scan at its final decision and resets it before the next,
      // so getting here means that a caller kept feeding a finished scan.
      QpAssert(false, "Expression scan done, can't continue scanning");
      break;
    default:
      QpAssert(false, "Unimplemented scan state");
  }
}

Owned<TqpSQLExpressionPart> MakeExpressionPart(TqpSQLExpressionPartType type,
                                               TqpCustomSQLStatement* owner) {
  switch (type) {
    case eptMultipart:
      return Make<TqpSQLSubExpression>(owner);
    case eptFieldRef:
      return Make<TqpSQLFieldReference>(owner);
    case eptConstant:
      return Make<TqpSQLExpressionConstant>(owner);
    case eptFunction:
      return Make<TqpSQLExpressionFunction>(owner);
    case eptOperator:
      return Make<TqpSQLExpressionOperator>(owner);
    case eptSubSelect:
      return Make<TqpSQLExpressionSubselect>(owner);
    default:
      return Make<TqpSQLUnrecognizedExpression>(owner);
  }
}

void TqpSQLExpressionPartBuilder::InitParse() {
  TqpSQLExpressionBase::InitParse();
  scan_ = {};
}

void TqpSQLExpressionPartBuilder::ExecuteTokenAdded(TqpListBaseObject* sender,
                                                    TqpSQLTokenObj* token) {
  // A dropped blank skips the base step as well, so the window begins at the first token the scan
  // read. CreateExpressionPart relies on that when it goes to First().
  if (scan_.Drops(token)) return;
  TqpSQLExpressionBase::ExecuteTokenAdded(sender, token);
  scan_.Read(*OwnerStm(), token);
}

Owned<TqpSQLExpressionPart> TqpSQLExpressionPartBuilder::CreateExpressionPart() {
  SetParseComplete(true);
  Owned<TqpSQLExpressionPart> part = MakeExpressionPart(scan_.expressionType, OwnerStm());
  // The part's window starts at this scanner's cursor, so the cursor has to be on the first token
  // before SetStartPos.
  First();
  part->SetStartPos(this, true);
  return part;
}

// ---- multipart expression --------------------------------------------------------

void TqpSQLMultipartExpression::ExecuteTokenAdded(TqpListBaseObject* sender,
                                                  TqpSQLTokenObj* token) {
  ExecuteMultipartStep(sender, token);
}

void TqpSQLMultipartExpression::ExecuteMultipartStep(TqpListBaseObject* sender,
                                                     TqpSQLTokenObj* token) {
  TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
  // Until the flag is set a token gets only the base step; a keyword-led condition uses this to
  // keep its keyword out of the scan.
  if (!inPartParse_) return;
  if (partInParse_) {
    FollowEnd(*partInParse_, *this);
    // A part that refuses the token is ended at the one before, and the token goes on below as the
    // start of the next scan. A part that completes on the token is let go, so the following token
    // is scanned.
    if (partInParse_->IsTokenValid(token)) {
      partInParse_->ExecuteTokenAdded(this, token);
      if (partInParse_->ParseComplete()) partInParse_ = nullptr;
      return;
    }
    // A part that refused its own first token would have that token scanned to the same kind
    // again, without end.
    QpAssert(partInParse_->ParseStarted(), "Refusing expression part has not started");
    partInParse_->CompleteParseAtPreviousToken();
    partInParse_ = nullptr;
  }
  // No open part took this ")", so it closes nothing opened here. The expression is marked invalid
  // and the token is kept from the scan.
  if (token->TokenType() == stRParen) {
    SetIsInvalid(true);
    return;
  }
  // The scan reads the tokens a scanner part would get: the first one it does
  // not drop is where the part it decides on starts.
  if (!scanning_) {
    scanning_ = true;
    scan_ = {};
    scanFirstToken_ = nullptr;
  }
  if (scan_.Drops(token)) return;
  // Marks the place in the window from which the part is made and the tokens are replayed.
  if (!scanFirstToken_) scanFirstToken_ = token;
  scan_.Read(*OwnerStm(), token);
  if (scan_.decision == ebdFinaldecision) CreatePartFromScanner();
}

namespace {

// Kinds whose parts make no window of their own when they are made: such a
// part can be made on the token it starts at, as if that token had just been
// read. A call's arguments and a sub-expression's body are windows that grow
// from the statement's current token, so those parts are made there.
bool StartsWithoutWindows(TqpSQLExpressionPartType type) {
  return type != eptFunction && type != eptMultipart;
}

}  // namespace

Owned<TqpSQLExpressionPart> TqpSQLMultipartExpression::MakeScannedPart() {
  const TqpSQLExpressionPartType type = scan_.expressionType;
  if (!StartsWithoutWindows(type)) {
    Owned<TqpSQLExpressionPart> part = MakeExpressionPart(type, OwnerStm());
    part->SetStartPos(this, true);
    return part;
  }
  // The guard lives until the return value has been built, so the statement's cursor goes back
  // only after the part has been made at the first token.
  const StatementCursorAt first(*OwnerStm()->CurrentSQL(), GetCursorNode());
  return MakeExpressionPart(type, OwnerStm());
}

void TqpSQLMultipartExpression::CreatePartFromScanner() {
  // Cleared before the replay, which runs through ExecuteMultipartStep again and may have to open
  // a scan of its own.
  scanning_ = false;
  // A scan that has read nothing makes no part. Locate also puts the cursor on the first token,
  // from which the part and the replay below start.
  if (scan_.decision == ebdInsufficientInfo || !Locate(scanFirstToken_)) return;
  Owned<TqpSQLExpressionPart> part = MakeScannedPart();
  TqpSQLExpressionPart* made = part.get();
  if (!parts_.empty()) {
    // The links are plain pointers to parts that parts_ owns; a growing vector moves the owners,
    // not the parts.
    made->previous_ = parts_.back().get();
    parts_.back()->next_ = made;
  }
  // Most expressions have a few parts: room for them comes at once.
  if (parts_.empty()) parts_.reserve(4);
  parts_.push_back(std::move(part));
  partInParse_ = made;
  // Taken after counting this part, so a different count later means that a replayed token has
  // made another one. This replay must then stop, or the tokens after it would be fed twice.
  const unsigned epoch = ++partsMade_;
  // The new part gets the tokens the scanner looked at; a token it refuses
  // goes to a new scanner. A nested replay feeds the window to its end.
  // Most parts are decided on the token just read, the window's last, or on
  // the one after their first: those one or two tokens are replayed without
  // collecting them first.
  TdllNode* const next = GetCursorNode()->dllnNext;
  if (next == tail_) {
    ExecuteMultipartStep(this, scanFirstToken_);
    return;
  }
  // With "a=1" the "=" settles the column reference, and both tokens are replayed: "a" goes into
  // the part, and "=", once refused there, is scanned and becomes an operator part in a nested
  // call.
  if (next->dllnNext == tail_) {
    auto* const second = static_cast<TqpSQLTokenObj*>(next->dllnData);
    ExecuteMultipartStep(this, scanFirstToken_);
    if (partsMade_ == epoch) ExecuteMultipartStep(this, second);
    return;
  }
  // Three or more tokens are left when blanks stood between, as in "f (" or "a =".
  for (TqpSQLTokenObj* token : TokensFromCursorTo(nullptr)) {
    ExecuteMultipartStep(this, token);
    if (partsMade_ != epoch) break;
  }
}

bool TqpSQLMultipartExpression::GetCanParseEnd() {
  if (partInParse_) return partInParse_->CanParseEnd();
  // A scan that has read nothing yet does not decide: after an operator and
  // a blank the expression still waits for its operand.
  if (scanning_ && scan_.scanState != ebsNoTokensParsed) return scan_.CanParseEnd();
  // After "a =" the operand is still due, so a ")" cannot end the expression; once "b" is being
  // scanned it can. With no part at all it can end too, which lets the body of "()" be empty.
  if (!parts_.empty()) return parts_.back()->ExpressionType() != eptOperator;
  return true;
}

void TqpSQLMultipartExpression::InternalParseComplete() {
  // The end is fixed first, then what is pending is settled inside it. A scan cut short makes the
  // part it had suggested, and as the replay may open another scan, this repeats until none is
  // left. For a lone "a" the column reference is made only here.
  SetEndPos(this, true);
  while (scanning_) CreatePartFromScanner();
  if (partInParse_) {
    // The open part is to end with this expression, so its cursor goes to the last token of the
    // window before it is completed.
    if (!IsEmpty()) partInParse_->Locate(LastItem());
    partInParse_->SetParseComplete(true);
    partInParse_ = nullptr;
  }
  TqpSQLExpressionPart::InternalParseComplete();
}

void TqpSQLMultipartExpression::DetachFromStatement() {
  scanning_ = false;
  // Points into parts_, so it is cleared before the parts are destroyed.
  partInParse_ = nullptr;
  // Later parts first, so that each leaves the part stack from its top.
  while (!parts_.empty()) parts_.pop_back();
  TqpSQLExpressionPart::DetachFromStatement();
}

void TqpSQLExpression::InitParse() {
  TqpSQLMultipartExpression::InitParse();
  inPartParse_ = true;
}

// ---- keyword-led conditions ---------------------------------------------------------

TqpKeywordCondition::TqpKeywordCondition(TqpCustomSQLStatement* ownerStatement,
                                         const char16_t* keyword, const char* startMessage)
    : TqpSQLMultipartExpression(ownerStatement), keyword_(keyword), startMessage_(startMessage) {}

void TqpKeywordCondition::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (!ParseStarted()) {
    // Blanks before the keyword are ignored and do not start the condition.
    if (IsBlankToken(token)) return;
    if (!token->TokenSymbolIs(keyword_)) throw EqpSQLParserException(startMessage_);
  } else if (!inPartParse_ && !IsBlankToken(token)) {
    // The first significant token after the keyword switches part parsing on: in "where a=1" the
    // scan begins at "a" and sees neither the keyword nor the blank.
    inPartParse_ = true;
  }
  ExecuteMultipartStep(sender, token);
}

std::u16string TqpKeywordCondition::GetAsString() const {
  // Walks the nodes themselves, without using the cursor. The keyword and the delimiters right
  // after it are skipped, so "where a=1" gives "a=1"; a window that does not begin with the
  // keyword is returned whole.
  const TdllNode* n = head_->dllnNext;
  if (n != tail_ && static_cast<const TqpSQLTokenObj*>(n->dllnData)->TokenSymbolIs(keyword_)) {
    n = n->dllnNext;
    while (n != tail_ &&
           static_cast<const TqpSQLTokenObj*>(n->dllnData)->TokenType() == stDelimitier) {
      n = n->dllnNext;
    }
  }
  std::u16string out;
  for (; n != tail_; n = n->dllnNext)
    out += GetTokenAsString(static_cast<TqpSQLTokenObj*>(n->dllnData));
  return out;
}

namespace {

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    // Only the letters a to z are folded; other characters must match exactly.
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// True for empty text as well; characters up to 32, thus tabs and line breaks too, count as blank.
bool AllBlank(std::u16string_view text) {
  for (char16_t c : text) {
    if (c > 32) return false;
  }
  return true;
}

}  // namespace

std::u16string KeywordLedText(std::u16string_view value, std::u16string_view keywordAndBlank) {
  // Blank text stays without a keyword, so a clause can be emptied. The blank in the prefix
  // matters: "whereabouts=1" does not count as led by the keyword and becomes "where
  // whereabouts=1".
  if (AllBlank(value) || StartsWithNoCase(value, keywordAndBlank)) return std::u16string(value);
  return std::u16string(keywordAndBlank) + std::u16string(value);
}

void SeparateFromPrevious(TqpSQLTokenList& window, TqpCustomSQLStatement& statement) {
  if (window.IsEmpty()) return;
  // The token before lies outside the window, so it is looked up in the statement's own list,
  // whose cursor this moves. At the start of the statement, or after a delimiter, nothing is
  // inserted.
  TqpSQLTokenHolderList* current = statement.CurrentSQL();
  if (!current->Locate(window.FirstItem())) return;
  current->Previous();
  if (current->Bof() || current->CurrentItem()->TokenType() == stDelimitier) return;
  current->InsertAfterCurrent(TqpSQLTokenObj::CreateDelimitier().release(), false);
}

void TqpKeywordCondition::SetAsString(std::u16string_view value) {
  TqpSQLMultipartExpression::SetAsString(KeywordLedText(value, std::u16string(keyword_) + u" "));
  SeparateFromPrevious(*this, *OwnerStm());
  // The closing blank keeps the text that follows from sticking to the condition; an empty window
  // gets one too.
  if (IsEmpty() || LastItem()->TokenType() != stDelimitier) {
    Last();
    TqpSQLTokenObj* blank = TqpSQLTokenObj::CreateDelimitier().release();
    InsertAfterCurrent(blank, true);
    // The inserted blank is handed to the grammar by hand, with the statement's cursor on it
    // first, because parts made during the step may start at the statement's current token.
    OwnerStm()->CurrentSQL()->Locate(blank);
    ExecuteTokenAdded(this, blank);
  }
}

// ---- sub-expression -------------------------------------------------------------------

void TqpSQLSubExpression::InitParse() {
  TqpSQLExpressionPart::InitParse();
  body_ = Make<TqpSQLExpression>(OwnerStm());
}

void TqpSQLSubExpression::DetachFromStatement() {
  TqpSQLExpressionPart::DetachFromStatement();
  body_.reset();
}

void TqpSQLSubExpression::InternalParseComplete() {
  // After a normal ")" the body is already complete; only one cut off from outside is ended here,
  // before the sub-expression itself.
  if (body_->ParseStarted() && !body_->ParseComplete()) body_->SetParseComplete(true);
  TqpSQLExpressionPart::InternalParseComplete();
}

void TqpSQLSubExpression::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (!ParseStarted()) {
    if (token->TokenType() != stLParen) throw rt::Exception("Subexpression must start with \"(\"");
    TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
    // Steps past the "(", so that the body's window starts at the token after it.
    Next();
    body_->SetStartPos(this, true);
    return;
  }
  TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
  FollowEnd(*body_, *this);
  // In "((a) = b)" the first ")" goes to the body, whose open part is a sub-expression and cannot
  // end; the last one finds the body able to end and closes this part, the body stopping one token
  // earlier.
  if (token->TokenType() == stRParen && body_->CanParseEnd()) {
    body_->CompleteParseAtPreviousToken();
    SetParseComplete(true);
  } else {
    body_->ExecuteTokenAdded(this, token);
  }
}

}  // namespace qpsql
