// Token objects and the token lists of a parsed statement.
//
// A statement keeps its text as TqpSQLTokenObj objects on one token chain:
// its CurrentSQL holder list (which owns them, OwnsAll) and the copy in
// OriginalSQL. Every other token list, and every clause object, is a window
// (a mirror, see LinkList.h) on CurrentSQL's chain and owns nothing: a token
// deleted or replaced through any window is freed once, by CurrentSQL, because
// windows hand their item notifications to their data owner. A list of token
// lists (TqpListOfSQLTokenLists) owns its lists only while OwnsLists is set.
//
// Items are stored as TqpSQLTokenObj* in token lists and as TqpSQLTokenList*
// in lists of token lists; a token object stands at most once in a chain.
//
// Token lists reach their statement through TqpSQLStatementBase, which the
// statement class implements. One thread uses a statement and its lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qpsql/BasicSQLParser.h"
#include "qpsql/LinkList.h"
#include "qpsql/ParserVisitor.h"

namespace qpsql {

class TqpSQLTokenHolderList;

// One token of a statement: kind, text (without quotes and, for a
// parameter, without ":") and quotes.
class TqpSQLTokenObj : public TqpPooled {
 public:
  // An empty stSymbol token, not quoted, quotes of code 0.
  TqpSQLTokenObj();
  ~TqpSQLTokenObj();
  TqpSQLTokenObj(const TqpSQLTokenObj&) = delete;
  TqpSQLTokenObj& operator=(const TqpSQLTokenObj&) = delete;

  // A stDelimitier of one blank, a stPlaceHolder and a stSubStatementEnd with
  // empty text; quotes of code 0, not quoted.
  static std::unique_ptr<TqpSQLTokenObj> CreateDelimitier();
  static std::unique_ptr<TqpSQLTokenObj> CreatePlaceHolder();
  static std::unique_ptr<TqpSQLTokenObj> CreateSubStatementEnd();

  // Copies the tokenizer's current kind, text, quotes and quoted flag.
  void AssignTokenInfo(const TqpBasicSQLParser& parser);
  void SetTokenInfo(std::u16string_view text, TqpSQLToken kind, bool quoted, char16_t startQuote,
                    char16_t endQuote);

  char16_t EndQuote() const { return endQuote_; }
  char16_t StartQuote() const { return startQuote_; }
  bool TokenQuoted() const { return tokenQuoted_; }
  const std::u16string& TokenString() const { return tokenString_; }
  TqpSQLToken TokenType() const { return tokenType_; }
  // The token as written in SQL: quotes around a quoted text, ":" before a
  // parameter (":p", "'abc'", ":\"p\"").
  std::u16string TokenAsString() const;
  // A stSymbol whose text equals `text` without regard to ASCII letter case.
  // Inline: the grammar asks it of nearly every token, and the kind or the
  // length tells most answers.
  bool TokenSymbolIs(std::u16string_view text) const {
    return tokenType_ == stSymbol && text.size() == tokenString_.size() && SameLetters(text);
  }

  // Token objects alive in the process (every construction counts one up,
  // every destruction one down).
  static int64_t LiveCount() { return liveCount_.load(std::memory_order_relaxed); }

 private:
  // `text`, of the token's length, equals its text without regard to ASCII
  // letter case.
  bool SameLetters(std::u16string_view text) const;

  char16_t endQuote_ = 0;
  char16_t startQuote_ = 0;
  bool tokenQuoted_ = false;
  std::u16string tokenString_;
  TqpSQLToken tokenType_ = stSymbol;
  static std::atomic<int64_t> liveCount_;
};

// What token lists need of the statement that owns them; the statement class
// implements it. A sub-statement answers its owning statement.
class TqpSQLStatementBase {
 public:
  virtual TqpSQLTokenHolderList* CurrentSQL() const = 0;
  virtual TqpSQLTokenHolderList* OriginalSQL() const = 0;
  virtual TqpSQLStatementBase* OwnerStatement() const = 0;

 protected:
  ~TqpSQLStatementBase() = default;
};

// A bookmark whose item is a token.
class TqpSQLTokenListBookmark : public TqpDoubleListBookmark {
 public:
  using TqpDoubleListBookmark::TqpDoubleListBookmark;
  const char* ClassName() const override { return "TqpSQLTokenListBookmark"; }
  TqpSQLTokenObj* TokenObj() const { return static_cast<TqpSQLTokenObj*>(GetItem()); }
  // Replaces the token under the cursor (the chain's owner frees the old one).
  void SetTokenObj(TqpSQLTokenObj* token) { SetItem(token); }
};

// A list of tokens: a data owner, or a window on a statement's chain.
class TqpSQLTokenList : public TqpSharedDoubleList {
 public:
  // A data-owning list of `ownerStatement` (which may be none).
  explicit TqpSQLTokenList(TqpSQLStatementBase* ownerStatement);
  // A window on `mirroredList`, which must hold the statement's chain (the
  // owning statement's CurrentSQL or OriginalSQL for a sub-statement, its own
  // CurrentSQL otherwise; else rt::Exception "List to be mirrored is not the
  // OwnerStatement list"). The window starts, pinned, at `mirroredList`'s
  // current token and ends where `mirroredList`'s window ends.
  TqpSQLTokenList(TqpSQLStatementBase* ownerStatement, TqpDoubleList* mirroredList);
  const char* ClassName() const override { return "TqpSQLTokenList"; }
  virtual void AcceptParserVisitor(TqpParserVisitorBase& visitor) {
    AsParserVisitor(visitor).VisitSQLTokenList(*this);
  }

  TqpSQLStatementBase* OwnerStatement() const { return ownerStatement_; }

  // As TqpSharedDoubleList's, and a move that leaves the border on its node
  // with its pin as it was changes nothing (parts set the same border several
  // times while a token is fed). Called through a TqpSharedDoubleList, the
  // base's move runs, to the same end. Inline, as most moves take no more
  // than that look.
  void SetStartPos(TqpDoubleList* positionedList, bool strictStartPos) {
    if (strictStartPos != StrictStartPos() || !SharesChainWith(positionedList) ||
        StartAt(positionedList) != head_)
      TqpSharedDoubleList::SetStartPos(positionedList, strictStartPos);
  }
  void SetEndPos(TqpDoubleList* positionedList, bool strictEndPos) {
    if (strictEndPos != StrictEndPos() || !SharesChainWith(positionedList) ||
        EndAt(positionedList) != tail_)
      TqpSharedDoubleList::SetEndPos(positionedList, strictEndPos);
  }

  // The token under the cursor; EqpLinkListError at Bof or Eof.
  TqpSQLTokenObj* CurrentItem() const { return static_cast<TqpSQLTokenObj*>(GetCurrentItem()); }
  // The last token; EqpLinkListError on an empty list.
  TqpSQLTokenObj* LastItem() const { return static_cast<TqpSQLTokenObj*>(GetLastItem()); }
  TqpSQLTokenObj* FirstItem() const { return static_cast<TqpSQLTokenObj*>(GetFirstItem()); }

  // Every token's TokenAsString from the first to the last; the cursor stays.
  virtual std::u16string GetAsString() const;
  // Tokenizes `value` (normalised first) and appends its tokens at the
  // window's end, each fed to ExecuteTokenAdded (a text without tokens gives
  // one placeholder token, fed to nobody). Without an owner statement raises
  // rt::Exception "Statement part cannot be editied if owning statement not
  // set".
  virtual void SetAsString(std::u16string_view value);
  // The statement tells the list that `token` was added: the cursor moves
  // onto it; a token outside the window raises EqpSQLParserException. Clause
  // objects override it with their grammar. Inline: every token fed to a
  // part comes here.
  virtual void ExecuteTokenAdded(TqpListBaseObject*, TqpSQLTokenObj* token) {
    if (!LocateNear(token) && !TqpSharedDoubleList::Locate(token)) RefuseOutsideToken();
  }

  // As the base, first looking at the cursor, its next node and the last
  // item, where the parser's tokens arrive. Final, so that a call on any
  // token list is direct and inline.
  bool Locate(void* item) final { return LocateNear(item) || TqpSharedDoubleList::Locate(item); }

  // A new TqpSQLTokenListBookmark at the cursor; the caller owns it.
  Owned<TqpDoubleListBookmark> GetBookmark() override;
  Owned<TqpSQLTokenListBookmark> GetTokenBookmark();

  // `token`'s TokenAsString, or the empty text for none.
  static std::u16string GetTokenAsString(const TqpSQLTokenObj* token);

 protected:
  // Raises the "cannot be editied" error without an owner statement.
  void CheckOwnerStatement() const;
  // Moves the cursor onto `item` when it stands at the cursor, just after
  // it or last; false (cursor kept) otherwise.
  bool LocateNear(const void* item) {
    TdllNode* cursor = GetCursorNode();
    if (cursor != head_ && cursor != tail_ && cursor->dllnData == item) return true;
    if (cursor != tail_ && cursor->dllnNext != tail_ && cursor->dllnNext->dllnData == item) {
      cursorObj_->MoveToNode(cursor->dllnNext);
      return true;
    }
    TdllNode* last = tail_->dllnPrev;
    if (last != head_ && last->dllnData == item) {
      cursorObj_->MoveToNode(last);
      return true;
    }
    return false;
  }
  // Raises the error of a token added outside the window.
  [[noreturn]] void RefuseOutsideToken() const;

 private:
  // Whether the base would take `positioned` for a border of this window:
  // both look at the same chain. Most border moves position a window by
  // itself.
  bool SharesChainWith(TqpDoubleList* positioned) const {
    if (IsDataOwner() || !DataOwner() || !positioned) return false;
    if (positioned == this) return true;
    TqpDoubleList* data = positioned->ListenerKind() == lkWindow
                              ? static_cast<TqpSharedDoubleList*>(positioned)->DataOwner()
                              : positioned;
    return data == DataOwner();
  }
  // The start and the end the base would give a window positioned by
  // `positioned`, a list sharing the chain: it is attached, so its cursor is
  // valid and Bof and Eof are its borders. A border that stays on its node
  // keeps the borders in order, and every bookmark of a window stands inside
  // it already (a deletion moves a bookmark onto the following node, a
  // pinned border that moves takes its bookmarks along, and every other
  // border move puts stray bookmarks back at the head), so the base's move
  // would only check what holds.
  static TdllNode* StartAt(const TqpDoubleList* positioned) {
    TdllNode* cursor = positioned->GetCursorNode();
    return cursor == positioned->Head() ? cursor : cursor->dllnPrev;
  }
  static TdllNode* EndAt(const TqpDoubleList* positioned) {
    TdllNode* cursor = positioned->GetCursorNode();
    return cursor == positioned->Tail() ? cursor : cursor->dllnNext;
  }

 protected:
  TqpSQLStatementBase* ownerStatement_;
};

// A token list that owns its tokens while OwnsAll() is set (a statement's
// CurrentSQL and OriginalSQL). A window holder (a sub-statement's) must keep
// OwnsAll false: its data owner frees the tokens.
class TqpSQLTokenHolderList : public TqpSQLTokenList {
 public:
  // OwnsAll is false until set.
  explicit TqpSQLTokenHolderList(TqpSQLStatementBase* ownerStatement);
  TqpSQLTokenHolderList(TqpSQLStatementBase* ownerStatement, TqpDoubleList* mirroredList);
  const char* ClassName() const override { return "TqpSQLTokenHolderList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLTokenHolderList)

  bool OwnsAll() const { return ownsAll_; }
  void SetOwnsAll(bool ownsAll) { ownsAll_ = ownsAll; }
  // Add, then the cursor goes to the last token.
  void AddToken(TqpSQLTokenObj* token);
  // A new empty token, added with AddToken.
  virtual TqpSQLTokenObj* NewToken();
  void SetOwner(TqpSQLStatementBase* owner) { ownerStatement_ = owner; }
  // On iaRemoved frees the token while OwnsAll is set. Final, as AddToken
  // relies on a data owner's doing nothing with an added token.
  void ItemNotification(void* item, TqpItemAction action) final;
  // As the base; a data owner frees its tokens (while OwnsAll) as the nodes
  // go, which is all its item notification would do.
  void Clear() final;
  // REQUIRES: a data owner whose chain is about to be freed whole. Every
  // window and bookmark on the chain, except this list's own cursor, lets go
  // of it now (as when the list is destroyed), newest first; the tokens stay
  // until the list is cleared.
  void DetachWindows();

 private:
  bool ownsAll_ = false;
};

// What a select field tells a list of token lists for IndexOf and getToken;
// the select field class implements it.
class TqpSelectFieldName {
 public:
  virtual std::u16string GetFieldName() const = 0;

 protected:
  ~TqpSelectFieldName() = default;
};

// A bookmark whose item is a token list.
class TqpListOfSQLTokenListsBookmark : public TqpDoubleListBookmark {
 public:
  using TqpDoubleListBookmark::TqpDoubleListBookmark;
  const char* ClassName() const override { return "TqpListOfSQLTokenListsBookmark"; }
  TqpSQLTokenList* TokenList() const { return static_cast<TqpSQLTokenList*>(GetItem()); }
  void SetTokenList(TqpSQLTokenList* list) { SetItem(list); }
};

// A list of token lists (a statement's AllTables, AllFields,
// AllFieldReferences, and the base of every clause list). While OwnsLists()
// is set (the default) it releases a list when it leaves.
class TqpListOfSQLTokenLists : public TqpSharedDoubleList {
 public:
  TqpListOfSQLTokenLists();
  const char* ClassName() const override { return "TqpListOfSQLTokenLists"; }
  virtual void AcceptParserVisitor(TqpParserVisitorBase& visitor) {
    AsParserVisitor(visitor).VisitListOfSQLTokenLists(*this);
  }

  bool OwnsLists() const { return ownsLists_; }
  void SetOwnsLists(bool ownsLists) { ownsLists_ = ownsLists; }
  // Appends a list; while OwnsLists() is set the list now belongs here.
  void AddList(TqpSQLTokenList* list) { Add(list); }
  TqpSQLTokenList* CurrentItem() const { return static_cast<TqpSQLTokenList*>(GetCurrentItem()); }
  TqpSQLTokenList* LastItem() const { return static_cast<TqpSQLTokenList*>(GetLastItem()); }

  // Every list's AsString, with the list's own cursor from First to Eof (the
  // cursor ends at Eof).
  virtual std::u16string GetAsString();
  // Does nothing here; clause lists override it with their grammar.
  virtual void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token);
  Owned<TqpDoubleListBookmark> GetBookmark() override;
  Owned<TqpListOfSQLTokenListsBookmark> GetListBookmark();
  void ItemNotification(void* item, TqpItemAction action) override;

  // `value` trimmed, then without carriage returns, line feeds and tabs.
  static std::u16string CleanAndTrim(std::u16string_view value);
  // For a list of select fields: the 0-based position of the first field whose
  // name (cleaned, upper-cased) equals `token`'s text as written and that
  // holds a qualifying token (any token, or `token` itself when `sameToken`);
  // -1 when none. Items that are not select fields never match. The cursors
  // stay where the search stopped.
  int IndexOf(const TqpSQLTokenObj* token, bool sameToken);
  TqpSQLTokenList* getToken(const TqpSQLTokenObj* token, bool sameToken);

 private:
  bool ownsLists_ = true;
};

// Removes the tokens of the kinds in `kinds` from both ends of `list` (the
// first token of another kind stops each walk), freeing them when `free` is
// set (only for lists that do not own their tokens).
void TrimTokenListEnds(TqpSQLTokenList& list, bool free, TqpSQLTokenSet kinds);

// Clears `holder`, then adds a token for every token of `value` (normalised
// first) except the final stEnd. Tokenizer errors reach the caller.
void TokenizeIntoHolderList(std::u16string_view value, TqpSQLTokenHolderList& holder);

}  // namespace qpsql
