/*
 * Keeps a statement part as a range over its owner's token list and follows the parse token by
 * token. The first accepted token starts a part and pushes it on the owner's part stack;
 * completing it fixes its end at the cursor and pops it. A part list opens an item at the first
 * meaningful token, feeds it, and closes it at a comma or at the list's closing parenthesis. New
 * names, prefixes and list texts are tokenised into a temporary owning list first, and the tokens
 * are then moved over one by one.
 */
#include "qpsql/StatementPart.h"

#include "qpsql/SQLStatement.h"
#include "rt/Text.h"

namespace qpsql {

namespace {

TqpCustomSQLStatement* RequiredOwner(TqpCustomSQLStatement* owner) {
  if (!owner) throw rt::Exception("Can't create statement part without owner statement");
  return owner;
}

// Checks the owner too: C++ does not fix the order in which arguments are evaluated, so this may
// run before the RequiredOwner call beside it.
TqpSQLTokenHolderList* CurrentSQLOf(TqpCustomSQLStatement* owner) {
  return RequiredOwner(owner)->CurrentSQL();
}

}  // namespace

std::string ClassMessage(std::string_view format, const TqpListBaseObject* object) {
  return FormatMessage(format, object->ClassName());
}

// Brings the sub-part's end up to the parent's cursor; nothing is done when its tail already
// follows that cursor.
void FollowEnd(TqpSQLTokenList& sub, TqpDoubleList& parent) {
  TdllNode* cursor = parent.GetCursorNode();
  if (!sub.IsEmpty() && sub.Tail()->dllnPrev == cursor) return;
  sub.SetEndPos(&parent, false);
}

// ---- TqpSQLStatementPart ---------------------------------------------------

TqpSQLStatementPart::TqpSQLStatementPart(TqpCustomSQLStatement* ownerStatement)
    : TqpSQLTokenList(RequiredOwner(ownerStatement), CurrentSQLOf(ownerStatement)),
      ownerStm_(ownerStatement) {}

TqpSQLStatementPart::TqpSQLStatementPart(TqpCustomSQLStatement* ownerStatement,
                                         TqpDoubleList* mirroredList)
    : TqpSQLTokenList(RequiredOwner(ownerStatement), mirroredList), ownerStm_(ownerStatement) {}

// InitParse is virtual and so is called here: from the constructor, the override of a class such
// as TqpJoinClause would not run.
void TqpSQLStatementPart::AfterConstruction() {
  TqpSQLTokenList::AfterConstruction();
  InitParse();
}

void TqpSQLStatementPart::BeforeDestruction() {
  DetachFromStatement();
  TqpSQLTokenList::BeforeDestruction();
}

// A part is on the stack only between its start and its completion. One destroyed in between must
// be removed, or the stack would keep a dangling pointer.
void TqpSQLStatementPart::DetachFromStatement() {
  if (parseStarted_ && !parseComplete_) ownerStm_->StmStackRemove(this);
}

void TqpSQLStatementPart::InitParse() {
  TqpSQLTokenHolderList* current = ownerStm_->CurrentSQL();
  SetStartPos(current, true);
  SetEndPos(current, false);
  isInvalid_ = false;
  parseComplete_ = false;
}

// On the first token the base class has just added it, so Last() finds that token and the range is
// cut to begin there.
void TqpSQLStatementPart::InternalParseStart() {
  Last();
  SetStartPos(this, true);
  ownerStm_->StmStackPush(this);
  parseStarted_ = true;
}

void TqpSQLStatementPart::InternalParseComplete() {
  QpAssert(parseStarted_);
  QpAssert(!parseComplete_, "Parse already completed");
  parseComplete_ = true;
  SetEndPos(this, true);
  ownerStm_->StmStackPop(this);
}

// A part that never received a token is started first, so that each pop has its push and the
// assertion in InternalParseComplete holds. Passing false, or completing twice, does nothing.
void TqpSQLStatementPart::SetParseComplete(bool value) {
  if (!value || parseComplete_) return;
  if (!parseStarted_) InternalParseStart();
  InternalParseComplete();
}

// For callers that learn of the end from the token after it: that token is the last in the range,
// so the cursor steps back one before the end is fixed.
void TqpSQLStatementPart::CompleteParseAtPreviousToken() {
  Last();
  Previous();
  SetParseComplete(true);
}

// The %s stays in the text on purpose: the constructor of EqpSQLInvalidTokenEncountered puts the
// token there.
std::string TqpSQLStatementPart::InvalidTokenMessage(const TqpSQLTokenObj*) {
  return std::string("Statement part parser \"") + ClassName() +
         "\" does not accept token \"%s\" in it's current state";
}

void TqpSQLStatementPart::RefuseToken(TqpSQLTokenObj* token) {
  throw EqpSQLInvalidTokenEncountered(this, token);
}

void TqpSQLStatementPart::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (isInvalid_) {
    throw EqpSQLInvalidParseState(ClassMessage(
        "Cant \"ExecuteTokeAdded\": stament part inavlid, part parser class: \"%s\"", this));
  }
  if (parseComplete_) {
    throw EqpSQLInvalidParseState(ClassMessage(
        "Cant \"ExecuteTokeAdded\": stament part parse finished, part parser class: \"%s\"", this));
  }
  // Checked before anything changes, so a first token refused here leaves the part unstarted and
  // off the stack.
  CheckTokenValid(token);
  TqpSQLTokenList::ExecuteTokenAdded(sender, token);
  if (!parseStarted_) InternalParseStart();
}

void TqpSQLStatementPart::RestartParse() {
  if (!parseStarted_) return;
  DetachFromStatement();
  TqpSQLTokenHolderList* current = ownerStm_->CurrentSQL();
  // InitParse anchors the part at the statement's cursor. Moving that cursor to just before the
  // old first token, while the token still exists, makes the new text land where the old one
  // stood.
  if (!IsEmpty() && current->Locate(FirstItem())) current->Previous();
  Clear();
  InitParse();
  parseStarted_ = false;
}

void TqpSQLStatementPart::SetAsString(std::u16string_view value) {
  CheckOwnerStatement();
  RestartParse();
  First();
  TqpSQLTokenList::SetAsString(value);
}

// A missing final dot is added, so dbo is stored as dbo. and compared in that form; an empty value
// stays empty. The text is tokenised before the old prefix is cleared, so a failure there leaves
// the prefix as it was.
void TqpSQLStatementPart::WritePrefixTokens(TqpSQLTokenList& prefix, std::u16string_view value) {
  std::u16string text(value);
  if (!text.empty() && text.back() != u'.') text += u'.';
  if (text == prefix.GetAsString()) return;
  CheckOwnerStatement();
  Owned<TqpSQLTokenHolderList> tokens = TrimmedTokensOf(text);
  prefix.Clear();
  // Tokens leave the temporary list as they join the prefix, so each has one
  // owner at every moment.
  while (!tokens->IsEmpty()) prefix.Add(TakeFirstToken(*tokens));
}

Owned<TqpSQLTokenHolderList> TqpSQLStatementPart::TrimmedTokensOf(std::u16string_view value) {
  auto tokens = Make<TqpSQLTokenHolderList>(nullptr);
  tokens->SetOwnsAll(true);
  TokenizeIntoHolderList(value, *tokens);
  TrimTokenListEnds(*tokens, false, {stDelimitier, stEnd});
  return tokens;
}

namespace {

[[noreturn]] void WrongTokenCount(const char* label, int count) {
  throw rt::Exception(std::string("Wrong token count in argument for ") + label +
                      ": expected 1 actual " + std::to_string(count));
}

}  // namespace

// Ownership is switched off while the node is deleted, so the token survives and passes to the
// caller, then on again so that the list still frees the rest.
TqpSQLTokenObj* TqpSQLStatementPart::TakeFirstToken(TqpSQLTokenHolderList& tokens) {
  auto* token = static_cast<TqpSQLTokenObj*>(tokens.GetFirstItem());
  tokens.SetOwnsAll(false);
  tokens.First();
  tokens.DeleteCurrent();
  tokens.SetOwnsAll(true);
  return token;
}

// The new value must yield exactly one token. That is checked before the bookmark is touched, so a
// refused value leaves the old name in place.
void TqpSQLStatementPart::ReplaceNameToken(TqpSQLTokenListBookmark* bookmark,
                                           std::u16string_view value, const char* label) {
  if (!bookmark || !bookmark->TokenObj()) {
    throw EqpSQLParserException(std::string(label) +
                                " cannot be changed before the parse completed");
  }
  if (value == bookmark->TokenObj()->TokenAsString()) return;
  CheckOwnerStatement();
  Owned<TqpSQLTokenHolderList> tokens = TrimmedTokensOf(value);
  if (tokens->Count() != 1) WrongTokenCount(label, tokens->Count());
  bookmark->SetTokenObj(TakeFirstToken(*tokens));
}

void TqpSQLStatementPart::WriteAliasToken(Owned<TqpSQLTokenListBookmark>& bookmark,
                                          std::u16string_view value, const char* label) {
  CheckOwnerStatement();
  Owned<TqpSQLTokenHolderList> tokens = TrimmedTokensOf(value);
  if (tokens->Count() > 1) WrongTokenCount(label, tokens->Count());
  TqpSQLTokenObj* token = TakeFirstToken(*tokens);
  if (bookmark && bookmark->TokenObj()) {
    bookmark->SetTokenObj(token);
    return;
  }
  // With no alias yet, a blank and then the alias go in after the cursor, so the caller must have
  // placed it at the end of the item. The bookmark is taken last, to mark the alias.
  InsertAfterCurrent(TqpSQLTokenObj::CreateDelimitier().release(), true);
  InsertAfterCurrent(token, true);
  bookmark = GetTokenBookmark();
}

void TqpSQLStatementPart::FeedSubPart(TqpSQLStatementPart& sub, TqpSQLTokenObj* token) {
  FollowEnd(sub, *this);
  sub.ExecuteTokenAdded(this, token);
}

// Includes both the token at the cursor and last. With a b c d, the cursor on b and last being c,
// the result is b and c. If last is not found from the cursor on, everything up to the end is
// returned; a null cursor gives an empty result.
std::vector<TqpSQLTokenObj*> TqpSQLStatementPart::TokensFromCursorTo(const TqpSQLTokenObj* last) {
  TdllNode* from = GetCursorNode();
  if (from && from == head_) from = from->dllnNext;
  // Counted first, so that the list is allocated once.
  size_t count = 0;
  for (TdllNode* n = from; n && n != tail_; n = n->dllnNext) {
    ++count;
    if (n->dllnData == last) break;
  }
  std::vector<TqpSQLTokenObj*> tokens;
  tokens.reserve(count);
  for (TdllNode* n = from; tokens.size() < count; n = n->dllnNext) {
    tokens.push_back(static_cast<TqpSQLTokenObj*>(n->dllnData));
  }
  return tokens;
}

// ---- EqpSQLInvalidTokenEncountered -----------------------------------------

EqpSQLInvalidTokenEncountered::EqpSQLInvalidTokenEncountered(TqpSQLStatementPart* statementPart,
                                                             TqpSQLTokenObj* token)
    : EqpSQLParserException(FormatMessage(statementPart->InvalidTokenMessage(token),
                                          rt::Utf16ToUtf8(token->TokenAsString()))),
      statementPart_(statementPart),
      token_(token) {}

// ---- TqpSQLStatementPartList -----------------------------------------------

TqpSQLStatementPartList::TqpSQLStatementPartList(TqpCustomSQLStatement* ownerStatement,
                                                 const TqpSQLStatementPartClass& partType)
    : ownerStm_(ownerStatement),
      partType_(partType),
      tokenList_(Make<TqpSQLTokenList>(ownerStatement, CurrentSQLOf(ownerStatement))) {}

void TqpSQLStatementPartList::BeforeDestruction() {
  tokenList_.reset();
  TqpListOfSQLTokenLists::BeforeDestruction();
}

std::u16string TqpSQLStatementPartList::GetAsString() {
  return tokenList_->GetAsString();
}

// currentPart_ does not own its part, so it is cleared before the nodes go. The token list may be
// gone already, since BeforeDestruction releases it first.
void TqpSQLStatementPartList::Clear() {
  currentPart_ = nullptr;
  // Newest part first: a part leaves its chain's listener records, which
  // hold the newest first, without a long search.
  while (head_->dllnNext != tail_) DeleteNode(tail_->dllnPrev);
  if (tokenList_) tokenList_->Clear();
}

void TqpSQLStatementPartList::InitParse() {
  parseComplete_ = false;
  parseStarted_ = false;
}

void TqpSQLStatementPartList::RestartParse() {
  Clear();
  InitParse();
}

TqpSQLStatementPart* TqpSQLStatementPartList::CreateStatementPart(const TqpSQLTokenObj*) {
  return static_cast<TqpSQLStatementPart*>(partType_.Create(ownerStm_).release());
}

// The local owner frees the part if AddList raises; after that the list holds it and currentPart_
// only points to it.
TqpSQLStatementPart* TqpSQLStatementPartList::GetCurrentPart(const TqpSQLTokenObj* token) {
  if (!currentPart_) {
    Owned<TqpSQLStatementPart> part(CreateStatementPart(token));
    AddList(part.get());
    currentPart_ = part.release();
  }
  return currentPart_;
}

bool TqpSQLStatementPartList::IsPartSeparator(const TqpSQLTokenObj* token) {
  return token->TokenType() == stComma;
}

// These tokens never open an item, so the blank after the comma in a, b is not taken as the start
// of b. An item already open still receives them.
bool TqpSQLStatementPartList::IsIgnoredToken(const TqpSQLTokenObj* token) {
  static constexpr TqpSQLTokenSet kIgnored{stDelimitier, stComment, stPlaceHolder};
  return kIgnored.Contains(token->TokenType());
}

bool TqpSQLStatementPartList::GetCanParseEnd() {
  return !currentPart_ || currentPart_->CanParseEnd();
}

// In a parenthesised list, blanks and comments before the opening parenthesis leave parseStarted_
// false, so this runs again for the next token and moves the start along.
void TqpSQLStatementPartList::StartParse(TqpSQLTokenObj* token) {
  if (!parenEnclosedList_) {
    parseStarted_ = true;
  } else if (token->TokenType() == stLParen) {
    parseStarted_ = true;
  } else if (!IsIgnoredToken(token)) {
    throw EqpSQLInvalidParseState("Parenthes enclosed statement part list must start with \"(\"");
  }
  tokenList_->Locate(token);
  tokenList_->SetStartPos(tokenList_.get(), true);
}

void TqpSQLStatementPartList::InternalParseComplete() {
  if (currentPart_ && !currentPart_->ParseComplete()) {
    // The open item ends at the list's cursor, but only if that stands on a real token and not on
    // the head or tail node.
    if (tokenList_->GetCursorNode() != tokenList_->Head() &&
        tokenList_->GetCursorNode() != tokenList_->Tail()) {
      currentPart_->Locate(tokenList_->CurrentItem());
    }
    currentPart_->SetParseComplete(true);
  }
  currentPart_ = nullptr;
  parseComplete_ = true;
  tokenList_->SetEndPos(tokenList_.get(), true);
}

void TqpSQLStatementPartList::SetParseComplete(bool value) {
  if (value && !parseComplete_) InternalParseComplete();
}

void TqpSQLStatementPartList::CompleteParseAtPreviousToken() {
  tokenList_->Last();
  tokenList_->Previous();
  SetParseComplete(true);
}

// A closing parenthesis or a comma counts as the list's own only when the open item can end. In
// (f(1, 2), 3) the first comma and the first closing parenthesis go to the item f(1, 2), the
// second comma closes it, and the last parenthesis completes the list. A comma with no item open
// creates none.
void TqpSQLStatementPartList::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  if (parseComplete_) {
    throw EqpSQLInvalidParseState(ClassMessage(
        "Cant \"ExecuteTokeAdded\": stament part parse finished, part parser class: \"%s\"", this));
  }
  if (!parseStarted_) {
    StartParse(token);
    // The "(" that opens a parenthesised list is the list's own, not its
    // first item's: (1, 2) holds the items 1 and 2.
    if (parenEnclosedList_ && parseStarted_) return;
  }
  if (currentPart_ && currentPart_->ParseComplete()) currentPart_ = nullptr;
  if (parenEnclosedList_ && token->TokenType() == stRParen &&
      (!currentPart_ || currentPart_->CanParseEnd())) {
    if (currentPart_ && !currentPart_->ParseComplete())
      currentPart_->CompleteParseAtPreviousToken();
    tokenList_->Locate(token);
    SetParseComplete(true);
    return;
  }
  if (!currentPart_ && !IsIgnoredToken(token) && !IsPartSeparator(token)) GetCurrentPart(token);
  if (currentPart_) {
    if (token->TokenType() == stComma && currentPart_->CanParseEnd()) {
      currentPart_->CompleteParseAtPreviousToken();
    } else {
      currentPart_->ExecuteTokenAdded(sender, token);
    }
    if (currentPart_->ParseComplete()) currentPart_ = nullptr;
  }
  // Keeps the cursor on the latest token, which is where InternalParseComplete ends the open item
  // and the list.
  tokenList_->Locate(token);
}

void TqpSQLStatementPartList::SetAsString(std::u16string_view value) {
  auto pending = Make<TqpSQLTokenHolderList>(nullptr);
  pending->SetOwnsAll(true);
  TokenizeIntoHolderList(value, *pending);
  TrimTokenListEnds(*pending, false, {stEnd});
  // An empty text still leaves one token, so the list keeps a place in the statement. The trailing
  // blank added next separates it from whatever follows.
  if (pending->IsEmpty()) pending->AddToken(TqpSQLTokenObj::CreatePlaceHolder().release());
  if (pending->LastItem()->TokenType() != stDelimitier) {
    pending->AddToken(TqpSQLTokenObj::CreateDelimitier().release());
  }
  RestartParse();
  TqpSQLTokenHolderList* current = ownerStm_->CurrentSQL();
  // Tokens leave the temporary list as they join the statement, so a failure
  // part-way frees only the ones not yet placed.
  pending->SetOwnsAll(false);
  try {
    while (!pending->IsEmpty()) {
      auto* token = static_cast<TqpSQLTokenObj*>(pending->GetFirstItem());
      pending->First();
      pending->DeleteCurrent();
      tokenList_->Add(token);
      // A new item anchors itself at the statement's cursor in InitParse, so the cursor must be on
      // this token before the token is fed.
      current->Locate(token);
      ExecuteTokenAdded(this, token);
    }
  } catch (...) {
    pending->SetOwnsAll(true);
    throw;
  }
}

}  // namespace qpsql
