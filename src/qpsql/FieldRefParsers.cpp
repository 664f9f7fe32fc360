/*
 * Reads column references and the GROUP BY and ORDER BY clauses one token at a time, and rewrites
 * parts of them in place. A clause list takes its two keywords itself and then leaves the tokens
 * to its base class, which works with the item class given at construction. An item picks its
 * inner reference by the first token, feeds it, and swaps it for a function call if a "(" follows.
 * Names, prefixes, sort words and NULLS words are kept as bookmarks or windows on the token chain,
 * not as copied text, so most setters need a completed parse.
 */
#include "qpsql/FieldRefParsers.h"

#include "qpsql/SQLStatement.h"

namespace qpsql {

using namespace std::literals;

namespace {

const TqpSQLStatementPartClass kFieldReferenceClass =
    ClassRefOf<TqpSQLFieldReference, TqpSQLStatementPart, TqpCustomSQLStatement*>(
        "TqpSQLFieldReference");
const TqpSQLStatementPartClass kGroupByReferenceClass =
    ClassRefOf<TqpSQLGroupByReference, TqpSQLStatementPart, TqpCustomSQLStatement*>(
        "TqpSQLGroupByReference");
const TqpSQLStatementPartClass kOrderByReferenceClass =
    ClassRefOf<TqpSQLOrderByReference, TqpSQLStatementPart, TqpCustomSQLStatement*>(
        "TqpSQLOrderByReference");

}  // namespace

// ---- TqpSQLFieldReference ------------------------------------------------------

void TqpSQLFieldReference::InitParse() {
  TqpSQLExpressionPart::InitParse();
  // A reference begins as if a period had just been read: the first token must be a name or "*",
  // and GetCanParseEnd() stays false until one has come.
  lastWasPeriod_ = true;
  prefixBorders_ = PrefixBorders::kNone;
  prefixEnd_ = nullptr;
}

bool TqpSQLFieldReference::StartsWith(const TqpSQLTokenObj* token) {
  return IsNameToken(token) || IsOtherToken(token, u'*');
}

bool TqpSQLFieldReference::IsValidStartToken(const TqpSQLTokenObj* token) {
  return StartsWith(token);
}

bool TqpSQLFieldReference::IsValidNextToken(const TqpSQLTokenObj* token) {
  // Blanks are accepted at any point and leave the alternation alone, so "T1 . COD" is still one
  // reference. Otherwise a name or "*" must follow a period, and a period must follow a name.
  if (IsBlankToken(token)) return true;
  if (lastWasPeriod_) return IsNameToken(token) || IsOtherToken(token, u'*');
  return token->TokenType() == stPeriod;
}

// The prefix window starts, pinned, at the first token and ends, free, at the
// token that follows it then (the chain's end, which it follows, when the
// reference is read as the statement grows); at completion the name pins its
// end just before it, so that the window holds the tokens written before the
// name. The window is made when first asked for, with the
// borders it would have had: most references are never asked, and a select
// item that turns out to be an expression drops its reference unread.
void TqpSQLFieldReference::InternalParseStart() {
  TqpSQLExpressionPart::InternalParseStart();
  prefixEnd_ = GetCursorNode()->dllnNext;
  prefixFollowsChainEnd_ = prefixEnd_ == DataOwner()->Tail();
  prefixBorders_ = PrefixBorders::kOpen;
  // Registers the reference with its statement; DetachFromStatement() is the counterpart that
  // takes it out again.
  OwnerStm()->AddFieldReference(this);
}

// A window starting, pinned, at the first token and ending, free, at
// `openEnd`, the cursor on the first token. It is made on this reference, so
// that placing its borders walks no further than they lie, and they are
// placed through the chain's owner, whose cursor is put back. Made on a read,
// so on a const reference; the reference is not changed.
Owned<TqpSQLTokenList> TqpSQLFieldReference::OpenPrefixWindow(TdllNode* openEnd) const {
  auto* self = const_cast<TqpSQLFieldReference*>(this);
  Owned<TqpSQLTokenList> prefix = Make<TqpSQLTokenList>(OwnerStm(), self);
  TqpDoubleList* chain = DataOwner();
  TdllNode* const chainCursor = chain->GetCursorNode();
  TdllNode* first = head_->dllnNext;
  chain->Cursor().MoveToNode(first);
  prefix->SetStartPos(chain, true);
  // A free end lies on the token after the cursor, so the cursor goes to the node before
  // `openEnd`.
  chain->Cursor().MoveToNode(openEnd->dllnPrev);
  prefix->SetEndPos(chain, false);
  chain->Cursor().MoveToNode(chainCursor);
  prefix->Cursor().MoveToNode(first);
  return prefix;
}

// For kToName the window is first opened over the whole reference, because its cursor has to stand
// on the name before it can step back. With T1.COD it covers all three tokens, the cursor moves
// from COD to the period, and the end is pinned there, which leaves "T1.". `openEnd` counts only
// for kOpen.
Owned<TqpSQLTokenList> TqpSQLFieldReference::MakePrefixWindow(TdllNode* openEnd) const {
  switch (prefixBorders_) {
    case PrefixBorders::kOpen:
      return OpenPrefixWindow(openEnd);
    case PrefixBorders::kToName: {
      Owned<TqpSQLTokenList> prefix = OpenPrefixWindow(tail_);
      prefix->Cursor().MoveToNode(fieldName_->Cursor());
      prefix->Previous();
      prefix->SetEndPos(prefix.get(), true);
      return prefix;
    }
    default:
      return nullptr;
  }
}

// Works in two steps, since the window made earlier may stop short of the name: its free end is
// moved past the name, then its own cursor steps back one token and pins the end there. The
// chain's cursor is only borrowed and goes back to where it was.
void TqpSQLFieldReference::PinPrefixBeforeName() {
  TqpDoubleList* chain = DataOwner();
  TdllNode* const chainCursor = chain->GetCursorNode();
  chain->Cursor().MoveToNode(fieldName_->Cursor());
  fieldPrefixies_->SetEndPos(chain, false);
  chain->Cursor().MoveToNode(chainCursor);
  fieldPrefixies_->Cursor().MoveToNode(fieldName_->Cursor());
  fieldPrefixies_->Previous();
  fieldPrefixies_->SetEndPos(fieldPrefixies_.get(), true);
}

// Makes the window on the first call and keeps it, which is why the members are mutable; later
// calls return the same object, owned by this reference. A caller must not hold it past
// DetachFromStatement(), which destroys it.
TqpSQLTokenList* TqpSQLFieldReference::FieldPrefixies() const {
  if (prefixBorders_ != PrefixBorders::kNone && prefixBorders_ != PrefixBorders::kMade) {
    // An open reference: what followed its first token is its second token
    // by now, unless it followed the chain's end.
    TdllNode* openEnd = tail_;
    if (prefixFollowsChainEnd_) {
      openEnd = DataOwner()->Tail();
    } else if (head_->dllnNext != tail_) {
      // With T1.COD the first token is T1 and the node after it the period, so an open window ends
      // at the period and holds T1 alone.
      openEnd = head_->dllnNext->dllnNext;
    }
    fieldPrefixies_ = MakePrefixWindow(openEnd);
    prefixBorders_ = PrefixBorders::kMade;
  }
  return fieldPrefixies_.get();
}

// Keeps lastWasPeriod_ in step with the tokens: T1.COD turns it false, true, false, and blanks or
// comments leave it as it is. IsValidNextToken() and GetCanParseEnd() read this flag, so a new
// token kind handled here must set it correctly.
void TqpSQLFieldReference::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  TqpSQLExpressionPart::ExecuteTokenAdded(sender, token);
  switch (token->TokenType()) {
    case stSymbol:
    case stQuotedSymbol:
      QpAssert(lastWasPeriod_, "Field reference expects a period");
      lastWasPeriod_ = false;
      break;
    case stDelimitier:
    case stComment:
      break;
    case stPeriod:
      QpAssert(!lastWasPeriod_, "Field reference expects a symbol");
      lastWasPeriod_ = true;
      break;
    default:
      if (IsOtherToken(token, u'*')) {
        lastWasPeriod_ = false;
        // Nothing may follow an asterisk, so the reference completes here without waiting for the
        // next token. After a name it stays open, because a period may still come.
        SetParseComplete(true);
      } else {
        SetIsInvalid(true);
      }
  }
}

// Walks the cursor back to the last token that belongs to the reference, then settles name and
// prefix from there. The base class is called last, with the cursor on that token, so the
// reference ends at it.
void TqpSQLFieldReference::InternalParseComplete() {
  // A condition that ends a sub-select completes at the sub-select's end
  // token, which is no part of the reference.
  while (!Bof() && !Eof() &&
         (IsBlankToken(CurrentItem()) || CurrentItem()->TokenType() == stSubStatementEnd)) {
    Previous();
  }
  // Nothing usable is left, or the text stops on a period as in "T1.". fieldName_ stays unset, so
  // FieldName() gives an empty text and SetFieldPrefix() throws.
  if (Bof() || Eof() || CurrentItem()->TokenType() == stPeriod) {
    SetIsInvalid(true);
    // The open window keeps its end, known now: the chain's end it follows,
    // or the token after the closing period, so that it holds the tokens as
    // written.
    if (prefixBorders_ == PrefixBorders::kOpen) {
      const bool onPeriod = !Bof() && !Eof() && !prefixFollowsChainEnd_;
      fieldPrefixies_ = MakePrefixWindow(onPeriod ? GetCursorNode()->dllnNext : prefixEnd_);
      prefixBorders_ = PrefixBorders::kMade;
    }
  } else {
    // The last token is the name, whatever stands before it: COD in SCH.T1.COD, and "*" in T1.*.
    fieldName_ = GetTokenBookmark();
    if (prefixBorders_ == PrefixBorders::kOpen) {
      // The prefix is every token before the name, however far the window
      // reached while open (a reference fed from tokens already read saw only
      // its first token's neighbour).
      prefixBorders_ = PrefixBorders::kToName;
    } else if (fieldPrefixies_) {
      // Read while open: the window first reaches the name, then ends before
      // it.
      PinPrefixBeforeName();
    }
  }
  // A bare node pointer is of use only while the parse runs; later edits of the chain could delete
  // the node.
  prefixEnd_ = nullptr;
  TqpSQLExpressionPart::InternalParseComplete();
}

void TqpSQLFieldReference::DetachFromStatement() {
  TqpSQLExpressionPart::DetachFromStatement();
  fieldPrefixies_.reset();
  prefixBorders_ = PrefixBorders::kNone;
  prefixEnd_ = nullptr;
  fieldName_.reset();
  OwnerStm()->RemoveFieldReference(this);
}

std::u16string TqpSQLFieldReference::FieldName() const {
  return fieldName_ ? GetTokenAsString(fieldName_->TokenObj()) : std::u16string();
}

void TqpSQLFieldReference::SetFieldName(std::u16string_view value) {
  ReplaceNameToken(fieldName_.get(), value, "Field name");
}

std::u16string TqpSQLFieldReference::FieldPrefix() const {
  const TqpSQLTokenList* prefix = FieldPrefixies();
  return prefix ? prefix->GetAsString() : std::u16string();
}

void TqpSQLFieldReference::SetFieldPrefix(std::u16string_view value) {
  // The name is set only at completion, so this one test covers a parse still running, one that
  // ended on a period, and a bookmark that has lost its token.
  if (!fieldName_ || !fieldName_->TokenObj()) {
    throw EqpSQLParserException("Field prefix cannot be changed before the parse completed");
  }
  WritePrefixTokens(*FieldPrefixies(), value);
}

// The text follows the parse state: "T1." followed by a number waits for a symbol, COD followed by
// another name waits for a period. The %s is left in place for the caller.
std::string TqpSQLFieldReference::InvalidTokenMessage(const TqpSQLTokenObj*) {
  if (!ParseStarted()) return "Field reference parsing: First token must be symbol but %s found";
  if (lastWasPeriod_) return "Field reference parsing: Waiting for symbol but %s found";
  return "Field reference parsing: Waiting for period but %s found";
}

// ---- TqpSecondaryFieldReference -------------------------------------------------

void TqpSecondaryFieldReference::InitParse() {
  TqpSQLStatementPart::InitParse();
  referenceType_ = sfrUnknown;
}

void TqpSecondaryFieldReference::DetachFromStatement() {
  TqpSQLStatementPart::DetachFromStatement();
  reference_.reset();
}

// An item that has no reference yet cannot end, so an empty item is not accepted.
bool TqpSecondaryFieldReference::GetCanParseEnd() {
  if (!reference_) return false;
  return reference_->ParseComplete() || reference_->CanParseEnd();
}

void TqpSecondaryFieldReference::InternalParseComplete() {
  // The inner reference is completed before the item, and only if it has not completed by itself,
  // as one ending in "*" does.
  if (reference_ && !reference_->ParseComplete()) reference_->SetParseComplete(true);
  TqpSQLStatementPart::InternalParseComplete();
}

// The first token decides the kind: a number such as 2 makes a constant, anything else a field
// reference. COUNT is thus read as a column until "(" arrives; then the column is dropped and
// COUNT and "(" are fed to a new function reference. Once the type is sfrFunction, further "("
// tokens go straight to the function, so nested parentheses do not restart it.
void TqpSecondaryFieldReference::ExecuteTokenAdded(TqpListBaseObject* sender,
                                                   TqpSQLTokenObj* token) {
  TqpSQLStatementPart::ExecuteTokenAdded(sender, token);
  if (token->TokenType() == stLParen && referenceType_ != sfrFunction) {
    // A name followed by "(" is a function call: it gets the item's tokens
    // again, the "(" included.
    First();
    const std::vector<TqpSQLTokenObj*> tokens = TokensFromCursorTo(token);
    reference_.reset();
    referenceType_ = sfrFunction;
    reference_ = Make<TqpSQLExpressionFunction>(OwnerStm());
    reference_->SetStartPos(this, true);
    for (TqpSQLTokenObj* t : tokens) {
      // The item's cursor follows the replay, so that it stands on each token while that token is
      // fed.
      Locate(t);
      FeedSubPart(*reference_, t);
    }
    return;
  }
  if (referenceType_ == sfrUnknown) {
    QpAssert(!reference_, "Secondary reference already has its reference");
    if (token->TokenType() == stNumber) {
      referenceType_ = sfrFieldNumber;
      reference_ = Make<TqpSQLExpressionConstant>(OwnerStm());
    } else {
      referenceType_ = sfrField;
      reference_ = Make<TqpSQLFieldReference>(OwnerStm());
    }
  }
  FeedSubPart(*reference_, token);
}

void TqpSQLGroupByReference::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  TqpSecondaryFieldReference::ExecuteTokenAdded(sender, token);
  // The type and the reference are set together, so a known type means reference_ is not null.
  // T1.* completes its item here, while COD leaves it open, since a period may follow.
  if (ReferenceType() != sfrUnknown && reference_->ParseComplete()) SetParseComplete(true);
}

// ---- TqpSQLOrderByReference ------------------------------------------------------

void TqpSQLOrderByReference::InitParse() {
  TqpSecondaryFieldReference::InitParse();
  nullHandling_ = onhNotSpecified;
}

void TqpSQLOrderByReference::DetachFromStatement() {
  TqpSecondaryFieldReference::DetachFromStatement();
  orderDescriptor_.reset();
  nullHandlingTokens_.reset();
}

// Looks for the sort words before the reference gets the token, and only when the reference could
// end. So in T1.DESC the word after the period is read as a column name, and so is a first word
// ASC. In "COD DESC NULLS LAST", DESC is bookmarked and closes the reference at the token before
// it, NULLS opens the token window, and LAST sets the handling and pins the window's end.
void TqpSQLOrderByReference::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (ReferenceType() != sfrUnknown && (reference_->ParseComplete() || reference_->CanParseEnd())) {
    if (token->TokenSymbolIs(u"ASC"sv) || token->TokenSymbolIs(u"DESC"sv)) {
      Locate(token);
      orderDescriptor_ = GetTokenBookmark();
      if (!reference_->ParseComplete()) reference_->CompleteParseAtPreviousToken();
      return;
    }
    // Two members hold the progress: a window means NULLS was read, and onhNotSpecified beside it
    // means FIRST or LAST is still due. Until then only blanks may come; other tokens throw.
    if (!nullHandlingTokens_) {
      if (token->TokenSymbolIs(u"NULLS"sv)) {
        if (!reference_->ParseComplete()) reference_->CompleteParseAtPreviousToken();
        nullHandlingTokens_ = Make<TqpSQLTokenList>(OwnerStm(), this);
        return;
      }
    } else if (nullHandling_ == onhNotSpecified) {
      if (token->TokenSymbolIs(u"FIRST"sv) || token->TokenSymbolIs(u"LAST"sv)) {
        nullHandling_ = token->TokenSymbolIs(u"FIRST"sv) ? onhNullsFirst : onhNullLast;
        Locate(token);
        nullHandlingTokens_->SetEndPos(this, true);
        return;
      }
      if (!IsBlankToken(token)) {
        throw EqpSQLParserException(
            "\"ORDERY BY ... NULLS [FIRST|LAST]\": \"NULLS\" not followed by \"FIRST\" or "
            "\"LAST\"");
      }
    }
  }
  // A completed reference takes no more tokens, so blanks after it stop here.
  if (IsBlankToken(token) && reference_ && reference_->ParseComplete()) return;
  TqpSecondaryFieldReference::ExecuteTokenAdded(sender, token);
}

void TqpSQLOrderByReference::InternalParseComplete() {
  // After completion nullHandlingTokens_ is set in either case, which SetNullHandling() relies on.
  // The placeholder gives the window a token to stand on when no NULLS was written.
  if (!nullHandlingTokens_) {
    InsertAfterCurrent(TqpSQLTokenObj::CreatePlaceHolder().release(), true);
    nullHandlingTokens_ = Make<TqpSQLTokenList>(OwnerStm(), this);
  }
  // The end is already pinned when FIRST or LAST was read; otherwise it is pinned at the item's
  // current token.
  if (!nullHandlingTokens_->StrictEndPos()) nullHandlingTokens_->SetEndPos(this, true);
  TqpSecondaryFieldReference::InternalParseComplete();
}

void TqpSQLOrderByReference::SetNullHandling(TqpOrderByNullHandling value) {
  if (value == nullHandling_) return;
  QpAssert(value == onhNotSpecified || value == onhNullsFirst || value == onhNullLast,
           "Unknown NULLS handling");
  if (!nullHandlingTokens_ || !ParseComplete()) {
    throw EqpSQLParserException("NULLS handling cannot be changed before the parse completed");
  }
  CheckOwnerStatement();
  nullHandling_ = value;
  TqpSQLTokenList& nulls = *nullHandlingTokens_;
  nulls.First();
  // An item parsed with NULLS has no placeholder yet, so one is inserted before its first token.
  // It stays when the words are deleted and marks where later ones go.
  if (nulls.Eof() || nulls.CurrentItem()->TokenType() != stPlaceHolder) {
    nulls.Previous();
    nulls.InsertAfterCurrent(TqpSQLTokenObj::CreatePlaceHolder().release(), true);
  }
  // Steps over the placeholder and deletes the rest. The loop does not advance by itself: it
  // counts on DeleteCurrent() to bring up the next token.
  nulls.Next();
  while (!nulls.Eof()) nulls.DeleteCurrent();
  if (value != onhNotSpecified) {
    // The normaliser trims the written text, so the blank before NULLS is a
    // token of its own.
    nulls.Add(TqpSQLTokenObj::CreateDelimitier().release());
    nulls.SetAsString(value == onhNullsFirst ? u"NULLS FIRST" : u"NULLS LAST");
  }
  nulls.Last();
  // The item's own end must move too, or it would still refer to the tokens as they were before
  // the rewrite.
  SetEndPos(&nulls, true);
}

std::u16string TqpSQLOrderByReference::OrderDescriptorStr() const {
  return orderDescriptor_ ? GetTokenAsString(orderDescriptor_->TokenObj()) : std::u16string();
}

// With a descriptor present only its token is replaced. Otherwise the value must come to exactly
// one token after trimming, and the count is checked before the item is touched, so a failing
// value leaves it unchanged.
void TqpSQLOrderByReference::SetOrderDescriptorStr(std::u16string_view value) {
  if (orderDescriptor_ && orderDescriptor_->TokenObj()) {
    ReplaceNameToken(orderDescriptor_.get(), value, "Sort descriptor");
    return;
  }
  CheckOwnerStatement();
  Owned<TqpSQLTokenHolderList> tokens = TrimmedTokensOf(value);
  if (tokens->Count() != 1) {
    throw rt::Exception("Wrong token count in argument for Sort descriptor: expected 1 actual " +
                        std::to_string(tokens->Count()));
  }
  // The holder gives up ownership first, so that removing the token from it does not destroy the
  // token, which then goes to this item.
  tokens->SetOwnsAll(false);
  auto* token = static_cast<TqpSQLTokenObj*>(tokens->GetFirstItem());
  tokens->First();
  tokens->DeleteCurrent();
  Add(TqpSQLTokenObj::CreateDelimitier().release());
  Add(token);
  Last();
  // Bookmarks the token just added, so the next call takes the replacing branch.
  orderDescriptor_ = GetTokenBookmark();
}

void TqpSQLOrderByReference::SetOrderedAscending(bool value) {
  // No descriptor counts as ascending: setting true on a bare COD writes nothing, setting false
  // appends DESC, and true after that turns DESC into ASC.
  if (value != OrderedAscending()) SetOrderDescriptorStr(value ? u"ASC" : u"DESC");
}

bool TqpSQLOrderByReference::OrderedAscending() const {
  return !orderDescriptor_ || !orderDescriptor_->TokenObj() ||
         !orderDescriptor_->TokenObj()->TokenSymbolIs(u"DESC"sv);
}

TqpSQLFieldReference* TqpSQLOrderByReference::OrderField() const {
  if (ReferenceType() != sfrField) return nullptr;
  auto* field = dynamic_cast<TqpSQLFieldReference*>(reference_.get());
  // sfrField is set only together with a TqpSQLFieldReference, so a failed cast means that type
  // and reference have come apart.
  QpAssert(field != nullptr, "Order field is not a field reference");
  return field;
}

// ---- lists ----------------------------------------------------------------------------

TqpSQLFieldList::TqpSQLFieldList(TqpCustomSQLStatement* ownerStatement)
    : TqpSQLStatementPartList(ownerStatement, kFieldReferenceClass) {}

// `words` is kept by reference and must outlive the list; the two derived lists pass constants of
// this file.
TqpKeywordPairList::TqpKeywordPairList(TqpCustomSQLStatement* ownerStatement,
                                       const TqpSQLStatementPartClass& partType, const Words& words)
    : TqpSQLStatementPartList(ownerStatement, partType), words_(words) {}

void TqpKeywordPairList::InitParse() {
  TqpSQLStatementPartList::InitParse();
  inFieldList_ = false;
}

// Three stages: the first keyword starts the parse, BY sets inFieldList_, and from then on each
// token goes to the base class. Blanks between the keywords are dropped, so any number may stand
// there. A wrong word throws with the message of its stage.
void TqpKeywordPairList::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (inFieldList_) {
    TqpSQLStatementPartList::ExecuteTokenAdded(sender, token);
    return;
  }
  if (IsBlankToken(token)) return;
  if (!ParseStarted()) {
    if (!token->TokenSymbolIs(words_.first)) throw EqpSQLParserException(words_.notFirst);
    StartParse(token);
    return;
  }
  if (!token->TokenSymbolIs(u"BY"sv)) throw EqpSQLParserException(words_.notBy);
  inFieldList_ = true;
  TokenList()->Locate(token);
}

// Walks the nodes directly and so leaves the list's cursor alone. "ORDER BY COD, 2" gives "COD,
// 2": keywords and the blanks after them are skipped, later tokens are kept as written. An empty
// list gives an empty text.
std::u16string TqpKeywordPairList::GetAsString() {
  const TqpSQLTokenList* list = TokenList();
  const TdllNode* const tail = list->Tail();
  const TdllNode* n = list->Head()->dllnNext;
  auto token = [](const TdllNode* node) {
    return static_cast<const TqpSQLTokenObj*>(node->dllnData);
  };
  auto skipBlanks = [&] {
    while (n != tail && token(n)->TokenType() == stDelimitier) n = n->dllnNext;
  };
  if (n != tail && token(n)->TokenSymbolIs(words_.first)) {
    n = n->dllnNext;
    skipBlanks();
    if (n != tail && token(n)->TokenSymbolIs(u"BY"sv)) {
      n = n->dllnNext;
      skipBlanks();
    }
  }
  std::u16string out;
  for (; n != tail; n = n->dllnNext) out += TqpSQLTokenList::GetTokenAsString(token(n));
  return out;
}

void TqpKeywordPairList::SetAsString(std::u16string_view value) {
  // Takes a clause with or without its keywords, so the result of GetAsString() can be passed back
  // in. The separation step comes second because it works on the newly parsed tokens.
  TqpSQLStatementPartList::SetAsString(KeywordLedText(value, words_.prefix));
  SeparateFromPrevious(*TokenList(), *OwnerStm());
}

namespace {

// The prefix ends in a blank so that it can stand directly before the items. BY is not listed,
// being common to both clauses and tested in ExecuteTokenAdded().
const TqpKeywordPairList::Words kGroupByWords = {u"GROUP", u"group by ",
                                                 "\"GROUP BY\": First symbol is not \"GROUP\"",
                                                 "\"GROUP BY\": \"GROUP\" not followed by \"BY\""};
const TqpKeywordPairList::Words kOrderByWords = {u"ORDER", u"order by ",
                                                 "\"ORDER BY\": First symbol is not \"ORDER\"",
                                                 "\"ORDER BY\": \"ORDER\" not followed by \"BY\""};

}  // namespace

TqpSQLGroupByList::TqpSQLGroupByList(TqpCustomSQLStatement* ownerStatement)
    : TqpKeywordPairList(ownerStatement, kGroupByReferenceClass, kGroupByWords) {}

// The item class passed here is what TqpSQLOrderByList::CurrentItem() relies on for its unchecked
// cast.
TqpSQLOrderByList::TqpSQLOrderByList(TqpCustomSQLStatement* ownerStatement)
    : TqpKeywordPairList(ownerStatement, kOrderByReferenceClass, kOrderByWords) {}

}  // namespace qpsql
