/*
 * Builds, edits and searches the token lists of a parsed statement. Text comes in through
 * SetAsString, which tokenizes it into a temporary holder list and then moves the tokens one by
 * one into the target, feeding each to ExecuteTokenAdded; it goes out by joining every token's
 * written form. Tokens live on a chain held by one data owner, and a window may be made only on
 * the chain of its own statement. Freeing hangs on the removal notifications and two ownership
 * flags, so whether a removed item survives depends on the flag at that moment. Searches and
 * trimming work through list cursors and leave them moved.
 */
#include "qpsql/TokenList.h"

#include "rt/Text.h"

namespace qpsql {

namespace {

// Every shared list tells its kind, so no virtual call is needed to know.
TqpDoubleList* DataOf(TqpDoubleList* list) {
  if (list && list->ListenerKind() == lkWindow)
    return static_cast<TqpSharedDoubleList*>(list)->DataOwner();
  return list;
}

// The window's list must hold the statement's chain; checked before the
// window registers anywhere.
TqpDoubleList* CheckedMirrored(TqpSQLStatementBase* owner, TqpDoubleList* mirrored) {
  // Chain owners are compared, not the lists themselves, so a window may be mirrored as well. This
  // also covers nested sub-statements without a loop: an owning statement's CurrentSQL that is
  // itself a window resolves to the data owner of the same chain.
  auto holds = [](TqpSQLTokenHolderList* list, TqpDoubleList* data) {
    return list && data == DataOf(list);
  };
  bool fits = false;
  if (owner && mirrored) {
    TqpDoubleList* data = DataOf(mirrored);
    if (TqpSQLStatementBase* top = owner->OwnerStatement()) {
      fits = holds(top->CurrentSQL(), data) || holds(top->OriginalSQL(), data);
    } else {
      fits = holds(owner->CurrentSQL(), data);
    }
  }
  // A null owner or a null list ends here too, because fits is set only when both are given.
  if (!fits) throw rt::Exception("List to be mirrored is not the OwnerStatement list");
  return mirrored;
}

std::u16string UpperCase16(std::u16string_view text) {
  return rt::Utf8ToUtf16(rt::UpperCase(rt::Utf16ToUtf8(text)));
}

std::unique_ptr<TqpSQLTokenObj> MadeToken(TqpSQLToken kind, std::u16string_view text) {
  auto token = std::make_unique<TqpSQLTokenObj>();
  token->SetTokenInfo(text, kind, false, 0, 0);
  return token;
}

}  // namespace

// ---- TqpSQLTokenObj -------------------------------------------------------

std::atomic<int64_t> TqpSQLTokenObj::liveCount_{0};

TqpSQLTokenObj::TqpSQLTokenObj() {
  // Relaxed order is enough, as the counter is only a tally and publishes no other data between
  // threads.
  liveCount_.fetch_add(1, std::memory_order_relaxed);
}

TqpSQLTokenObj::~TqpSQLTokenObj() {
  liveCount_.fetch_sub(1, std::memory_order_relaxed);
}

std::unique_ptr<TqpSQLTokenObj> TqpSQLTokenObj::CreateDelimitier() {
  return MadeToken(stDelimitier, u" ");
}

std::unique_ptr<TqpSQLTokenObj> TqpSQLTokenObj::CreatePlaceHolder() {
  return MadeToken(stPlaceHolder, u"");
}

std::unique_ptr<TqpSQLTokenObj> TqpSQLTokenObj::CreateSubStatementEnd() {
  return MadeToken(stSubStatementEnd, u"");
}

void TqpSQLTokenObj::AssignTokenInfo(const TqpBasicSQLParser& parser) {
  // Reads the parser's current token without advancing it; the caller moves on with NextToken.
  SetTokenInfo(parser.TokenString(), parser.TokenType(), parser.TokenQuoted(), parser.StartQuote(),
               parser.EndQuote());
}

void TqpSQLTokenObj::SetTokenInfo(std::u16string_view text, TqpSQLToken kind, bool quoted,
                                  char16_t startQuote, char16_t endQuote) {
  // The text is copied, so the view need only stay valid during this call.
  tokenString_.assign(text);
  tokenType_ = kind;
  tokenQuoted_ = quoted;
  startQuote_ = startQuote;
  endQuote_ = endQuote;
}

std::u16string TqpSQLTokenObj::TokenAsString() const {
  std::u16string out;
  if (tokenType_ == stParameter) out += u':';
  if (tokenQuoted_) out += startQuote_;
  out += tokenString_;
  if (tokenQuoted_) out += endQuote_;
  return out;
}

bool TqpSQLTokenObj::SameLetters(std::u16string_view text) const {
  // Only a to z are folded, for example 97 (a) minus 32 gives 65 (A); other characters must match
  // exactly. The loop below indexes tokenString_ by the length of text, so callers must compare
  // the lengths first, as TokenSymbolIs does.
  auto fold = [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? c - 32 : c; };
  for (size_t i = 0; i < text.size(); ++i) {
    if (fold(text[i]) != fold(tokenString_[i])) return false;
  }
  return true;
}

// ---- TqpSQLTokenList ------------------------------------------------------

TqpSQLTokenList::TqpSQLTokenList(TqpSQLStatementBase* ownerStatement)
    : ownerStatement_(ownerStatement) {}

// The check takes the parameter, not ownerStatement_, because the member is initialised only after
// the base.
TqpSQLTokenList::TqpSQLTokenList(TqpSQLStatementBase* ownerStatement, TqpDoubleList* mirroredList)
    : TqpSharedDoubleList(MirrorFromCursorOf{CheckedMirrored(ownerStatement, mirroredList)}),
      ownerStatement_(ownerStatement) {}

std::u16string TqpSQLTokenList::GetAsString() const {
  std::u16string out;
  // head_ and tail_ are borders outside the content, so the walk starts after one and stops before
  // the other. Following the nodes directly leaves the cursor alone, which lets the method be
  // const.
  for (const TdllNode* n = head_->dllnNext; n != tail_; n = n->dllnNext) {
    out += GetTokenAsString(static_cast<const TqpSQLTokenObj*>(n->dllnData));
  }
  return out;
}

std::u16string TqpSQLTokenList::GetTokenAsString(const TqpSQLTokenObj* token) {
  return token ? token->TokenAsString() : std::u16string();
}

void TqpSQLTokenList::CheckOwnerStatement() const {
  if (!ownerStatement_) {
    throw rt::Exception("Statement part cannot be editied if owning statement not set");
  }
}

void TqpSQLTokenList::SetAsString(std::u16string_view value) {
  CheckOwnerStatement();
  auto pending = Make<TqpSQLTokenHolderList>(nullptr);
  try {
    // The whole text is tokenized before this list is touched, so a tokenizer error leaves its
    // content unchanged.
    TokenizeIntoHolderList(value, *pending);
    TrimTokenListEnds(*pending, true, {stEnd});
    if (pending->IsEmpty()) pending->AddToken(TqpSQLTokenObj::CreatePlaceHolder().release());
    // Tokens leave the temporary list as they join this one, so a failure
    // part-way frees only the ones not yet placed.
    while (!pending->IsEmpty()) {
      // OwnsAll is still off in the temporary list, so DeleteCurrent unlinks the token without
      // freeing it. The pointer has to be fetched before its node goes.
      auto* token = static_cast<TqpSQLTokenObj*>(pending->GetFirstItem());
      pending->First();
      pending->DeleteCurrent();
      Add(token);
      if (TqpSQLTokenHolderList* current = ownerStatement_->CurrentSQL()) current->Locate(token);
      if (token->TokenType() != stPlaceHolder) ExecuteTokenAdded(this, token);
    }
  } catch (...) {
    // Turned on only now, so that the tokens still waiting are freed along with the temporary
    // list.
    pending->SetOwnsAll(true);
    throw;
  }
}

void TqpSQLTokenList::RefuseOutsideToken() const {
  throw EqpSQLParserException(FormatMessage(
      "Token beeing added is not part of the current statement part. Class: %s", ClassName()));
}

Owned<TqpDoubleListBookmark> TqpSQLTokenList::GetBookmark() {
  return GetTokenBookmark();
}

Owned<TqpSQLTokenListBookmark> TqpSQLTokenList::GetTokenBookmark() {
  return Make<TqpSQLTokenListBookmark>(this, TqpDoubleListBookmark::AtCursor{});
}

// ---- TqpSQLTokenHolderList ------------------------------------------------

TqpSQLTokenHolderList::TqpSQLTokenHolderList(TqpSQLStatementBase* ownerStatement)
    : TqpSQLTokenList(ownerStatement) {}

TqpSQLTokenHolderList::TqpSQLTokenHolderList(TqpSQLStatementBase* ownerStatement,
                                             TqpDoubleList* mirroredList)
    : TqpSQLTokenList(ownerStatement, mirroredList) {}

// A data owner never listens to its own chain, so what a window's Add guards
// against (its own pinned border taking the new token) cannot happen here:
// the token goes straight before the tail, and the cursor onto it. A data
// owner's item notification of an added token does nothing, so none is made.
void TqpSQLTokenHolderList::AddToken(TqpSQLTokenObj* token) {
  if (IsDataOwner()) {
    cursorObj_->MoveToNode(LinkOwnNodeLast(token));
    return;
  }
  Add(token);
  Last();
}

TqpSQLTokenObj* TqpSQLTokenHolderList::NewToken() {
  // The unique_ptr keeps the token until AddToken has returned, so an exception while linking does
  // not leak it. The caller receives an empty token to fill in.
  auto token = std::make_unique<TqpSQLTokenObj>();
  AddToken(token.get());
  return token.release();
}

// A data owner's base does nothing with an item; only a window passes it on
// to the list that holds its chain.
void TqpSQLTokenHolderList::ItemNotification(void* item, TqpItemAction action) {
  // The token is freed before the notification is passed on. With OwnsAll set on a window, the
  // data owner would be handed a token that is already gone.
  if (action == iaRemoved && ownsAll_) delete static_cast<TqpSQLTokenObj*>(item);
  if (!IsDataOwner()) TqpSQLTokenList::ItemNotification(item, action);
}

void TqpSQLTokenHolderList::Clear() {
  if (!IsDataOwner()) {
    TqpSQLTokenList::Clear();
    return;
  }
  // Listeners are told first, while the nodes they may stand on still exist.
  NotifyDataUsers(nullptr, noCleared);
  if (ownsAll_) {
    FreeItemNodes([](void* item) { delete static_cast<TqpSQLTokenObj*>(item); });
  } else {
    // The nodes go but the tokens stay alive, as they belong to someone else.
    FreeItemNodes([](void*) {});
  }
}

// The newest listener stands first on the chain, and a window's bookmarks
// are newer than the window: each listener detached from the front leaves
// its records in one step, where a window released on its own would search
// the chain for them. The list's own cursor has no record.
void TqpSQLTokenHolderList::DetachWindows() {
  QpAssert(IsDataOwner(), "Only a data owner detaches its windows");
  DetachDataUsers();
}

// ---- TqpListOfSQLTokenLists -----------------------------------------------

TqpListOfSQLTokenLists::TqpListOfSQLTokenLists() = default;

std::u16string TqpListOfSQLTokenLists::GetAsString() {
  std::u16string out;
  for (First(); !Eof(); Next()) out += CurrentItem()->GetAsString();
  return out;
}

void TqpListOfSQLTokenLists::ExecuteTokenAdded(TqpListBaseObject*, TqpSQLTokenObj*) {}

Owned<TqpDoubleListBookmark> TqpListOfSQLTokenLists::GetBookmark() {
  return GetListBookmark();
}

Owned<TqpListOfSQLTokenListsBookmark> TqpListOfSQLTokenLists::GetListBookmark() {
  return Make<TqpListOfSQLTokenListsBookmark>(this, TqpDoubleListBookmark::AtCursor{});
}

void TqpListOfSQLTokenLists::ItemNotification(void* item, TqpItemAction action) {
  // The cast back from void* is valid only for a pointer stored as TqpSQLTokenList*, which AddList
  // ensures; a derived pointer passed straight to Add could carry another address.
  if (action == iaRemoved && ownsLists_) TqpDestroyer()(static_cast<TqpSQLTokenList*>(item));
  TqpSharedDoubleList::ItemNotification(item, action);
}

std::u16string TqpListOfSQLTokenLists::CleanAndTrim(std::u16string_view value) {
  size_t begin = 0;
  size_t end = value.size();
  while (begin < end && value[begin] <= 32) ++begin;
  while (end > begin && value[end - 1] <= 32) --end;
  std::u16string out;
  for (char16_t c : value.substr(begin, end - begin)) {
    // Blanks inside the text stay. A blank, a, tab, b, blank, c and a line feed give "ab c": the
    // ends are trimmed first, then the tab is dropped.
    if (c != u'\r' && c != u'\n' && c != u'\t') out += c;
  }
  return out;
}

int TqpListOfSQLTokenLists::IndexOf(const TqpSQLTokenObj* token, bool sameToken) {
  // The token must not be null. Its written form is used, so a quoted token matches only a field
  // name that includes the quotes.
  const std::u16string wanted = UpperCase16(CleanAndTrim(token->TokenAsString()));
  int index = 0;
  for (First(); !Eof(); Next(), ++index) {
    TqpSQLTokenList* item = CurrentItem();
    const auto* field = dynamic_cast<const TqpSelectFieldName*>(item);
    const bool named = field && UpperCase16(CleanAndTrim(field->GetFieldName())) == wanted;
    // With sameToken off the first token is enough, yet a named field without tokens is still
    // passed over. Items passed over are left with their cursors at Eof.
    for (item->First(); !item->Eof(); item->Next()) {
      if (named && (!sameToken || item->CurrentItem() == token)) return index;
    }
  }
  return -1;
}

TqpSQLTokenList* TqpListOfSQLTokenLists::getToken(const TqpSQLTokenObj* token, bool sameToken) {
  // Relies on IndexOf returning with this list's cursor still on the matching field.
  return IndexOf(token, sameToken) < 0 ? nullptr : CurrentItem();
}

// ---- helpers --------------------------------------------------------------

void TrimTokenListEnds(TqpSQLTokenList& list, bool free, TqpSQLTokenSet kinds) {
  auto dropCurrent = [&] {
    TqpSQLTokenObj* token = list.CurrentItem();
    // Deleting moves the cursor onto the following node, so the forward walk needs no Next.
    list.DeleteCurrent();
    if (free) delete token;
  };
  list.First();
  while (!list.Eof() && kinds.Contains(list.CurrentItem()->TokenType())) dropCurrent();
  list.Last();
  while (!list.Bof() && kinds.Contains(list.CurrentItem()->TokenType())) {
    dropCurrent();
    // After a deletion at the end the cursor stands at Eof, and this step brings it to the new
    // last token. With a name followed by stEnd, stEnd is dropped, the cursor returns to the name,
    // and the walk stops there.
    list.Previous();
  }
}

void TokenizeIntoHolderList(std::u16string_view value, TqpSQLTokenHolderList& holder) {
  holder.Clear();
  TqpBasicSQLParser tokenizer;
  tokenizer.SetText(value);
  tokenizer.Reset();
  while (tokenizer.TokenType() != stEnd) {
    // The token joins the holder before it is filled, so the holder already has it if copying the
    // text fails.
    holder.NewToken()->AssignTokenInfo(tokenizer);
    tokenizer.NextToken();
  }
}

}  // namespace qpsql
