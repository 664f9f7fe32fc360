// Statement parts and statement part lists: the two bases of every clause
// object of a parsed statement.
//
// A statement part (TqpSQLStatementPart) is a window on its owner statement's
// token chain CurrentSQL that the statement feeds one token at a time through
// ExecuteTokenAdded. The part decides whether it accepts the token, and fixes
// its borders: while it is parsed its end is free, so every token the
// statement appends joins it; its start is pinned from its first accepted
// token on; when its parse completes its end is pinned at its cursor. A part
// whose parse has started and not completed stands on its statement's part
// stack, which answers whether the statement may end a clause here.
//
// A statement part list (TqpSQLStatementPartList) is a comma-separated clause
// (select list, FROM list, GROUP BY, ORDER BY, arguments): it owns its parts,
// makes a new part of its part class for each item, splits items at commas
// and has a token window of its own that holds the commas and blanks between
// items.
//
// Parts and lists are created with Make<T>(ownerStatement) and held in
// Owned<T>; they own no token (the statement's CurrentSQL frees them). A part
// must not outlive its owner statement. One thread uses a statement and its
// parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qpsql/Exceptions.h"
#include "qpsql/LinkList.h"
#include "qpsql/TokenList.h"

namespace qpsql {

class TqpCustomSQLStatement;
class TqpSQLStatementPart;

// The class of the parts of a clause list.
using TqpSQLStatementPartClass = TqpClassRef<TqpSQLStatementPart, TqpCustomSQLStatement*>;

class TqpSQLStatementPart : public TqpSQLTokenList {
 public:
  // A window on the owner statement's CurrentSQL at its current token; the
  // part's parse is initialised (InitParse) by Make. Without an owner raises
  // rt::Exception "Can't create statement part without owner statement".
  explicit TqpSQLStatementPart(TqpCustomSQLStatement* ownerStatement);
  // The same on `mirroredList`'s window.
  TqpSQLStatementPart(TqpCustomSQLStatement* ownerStatement, TqpDoubleList* mirroredList);
  const char* ClassName() const override { return "TqpSQLStatementPart"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLStatementPart)

  TqpCustomSQLStatement* OwnerStm() const { return ownerStm_; }
  bool IsInvalid() const { return isInvalid_; }
  void SetIsInvalid(bool value) { isInvalid_ = value; }
  bool ParseStarted() const { return parseStarted_; }
  bool ParseComplete() const { return parseComplete_; }
  // True completes the parse (starting it first when it had not started);
  // false does nothing.
  void SetParseComplete(bool value);
  // Whether the part may end at its current token (not inside an open
  // parenthesis, not right after a period, ...).
  bool CanParseEnd() { return GetCanParseEnd(); }

  // The grammar step for one token of the statement. Raises
  // EqpSQLInvalidParseState for an invalid or completed part and
  // EqpSQLInvalidTokenEncountered for a token the part refuses (its state is
  // then unchanged); the first accepted token starts the parse.
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;
  // Replaces the part's tokens in the statement by the tokens of `value` and
  // parses them into the part again.
  void SetAsString(std::u16string_view value) override;

  // IsValidStartToken before the parse started, IsValidNextToken after.
  // Inline: every token fed to a part is checked here.
  bool IsTokenValid(const TqpSQLTokenObj* token) {
    return parseStarted_ ? IsValidNextToken(token) : IsValidStartToken(token);
  }
  // Raises EqpSQLInvalidTokenEncountered unless IsTokenValid.
  void CheckTokenValid(TqpSQLTokenObj* token) {
    if (!IsTokenValid(token)) RefuseToken(token);
  }
  // Deletes the part's tokens from the statement and starts over on the
  // token before them.
  void RestartParse();
  // The message format for a refused token; "%s" stands for the token.
  virtual std::string InvalidTokenMessage(const TqpSQLTokenObj* token);
  // Ends the part just before the token that arrived last.
  virtual void CompleteParseAtPreviousToken();

 public:
  void AfterConstruction() override;
  void BeforeDestruction() override;

 protected:
  // Takes the part off its statement's part stack when its parse is under
  // way; descendants free what they made for the parse. While the statement
  // is Releasing(), the part's windows have let go of the chain already, so
  // this step must not read tokens through them.
  virtual void DetachFromStatement();
  virtual bool GetCanParseEnd() { return true; }
  // The window is the statement's current token, start pinned, end free.
  virtual void InitParse();
  virtual void InternalParseComplete();
  virtual void InternalParseStart();
  virtual bool IsValidNextToken(const TqpSQLTokenObj*) { return true; }
  virtual bool IsValidStartToken(const TqpSQLTokenObj*) { return true; }

  // The token-replacing setters of parsed clauses. `value` must be one
  // token, which takes the place of the bookmark's token in the statement
  // (the statement frees the replaced one); the same text changes nothing.
  // Raises rt::Exception "Wrong token count in argument for <label>: expected
  // 1 actual <n>", and EqpSQLParserException before the parse has set the
  // bookmark.
  void ReplaceNameToken(TqpSQLTokenListBookmark* bookmark, std::u16string_view value,
                        const char* label);
  // The name or alias token written at the cursor's place: an existing
  // bookmarked token is replaced; otherwise a blank and the new token are put
  // after the cursor and `bookmark` is set on the new token. An empty text
  // leaves no token to put and raises EqpLinkListError.
  void WriteAliasToken(Owned<TqpSQLTokenListBookmark>& bookmark, std::u16string_view value,
                       const char* label);
  // The prefix writers of references: `value`, with a period appended unless
  // it is empty or ends with one, becomes the tokens of `prefix`; the same
  // text changes nothing.
  void WritePrefixTokens(TqpSQLTokenList& prefix, std::u16string_view value);
  // `value`'s tokens without blanks and the end at both ends; the caller owns
  // the list, which owns the tokens.
  static Owned<TqpSQLTokenHolderList> TrimmedTokensOf(std::u16string_view value);
  // Takes the first token out of `tokens` (which must hold one); the caller
  // owns it.
  static TqpSQLTokenObj* TakeFirstToken(TqpSQLTokenHolderList& tokens);

  // Feeds `token` to `sub` with this part as sender, after making `sub`'s
  // window end follow this part's cursor.
  void FeedSubPart(TqpSQLStatementPart& sub, TqpSQLTokenObj* token);
  // The tokens from the cursor to `last` (both included), in order.
  std::vector<TqpSQLTokenObj*> TokensFromCursorTo(const TqpSQLTokenObj* last);

 private:
  [[noreturn]] void RefuseToken(TqpSQLTokenObj* token);

  TqpCustomSQLStatement* ownerStm_;
  bool isInvalid_ = false;
  bool parseComplete_ = false;
  bool parseStarted_ = false;
};

// A clause list: comma-separated parts of one class.
class TqpSQLStatementPartList : public TqpListOfSQLTokenLists {
 public:
  // Owns its parts; its token window starts, pinned, at the statement's
  // current token.
  TqpSQLStatementPartList(TqpCustomSQLStatement* ownerStatement,
                          const TqpSQLStatementPartClass& partType);
  const char* ClassName() const override { return "TqpSQLStatementPartList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLStatementPartList)

  TqpCustomSQLStatement* OwnerStm() const { return ownerStm_; }
  TqpSQLTokenList* TokenList() const { return tokenList_.get(); }
  bool ParenEnclosedList() const { return parenEnclosedList_; }
  void SetParenEnclosedList(bool value) { parenEnclosedList_ = value; }
  bool ParseStarted() const { return parseStarted_; }
  bool ParseComplete() const { return parseComplete_; }
  void SetParseComplete(bool value);
  bool CanParseEnd() { return GetCanParseEnd(); }
  TqpSQLStatementPart* CurrentPart() const { return currentPart_; }

  // Every token of the list's window as written.
  std::u16string GetAsString() override;
  // Replaces the clause's tokens by those of `value` (always ending with a
  // delimiter) and parses them again.
  virtual void SetAsString(std::u16string_view value);
  // Removes and frees the parts, then deletes the list's tokens from the
  // statement.
  void Clear() override;
  // The part-list step: items split at commas (see the class comment).
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;
  virtual void CompleteParseAtPreviousToken();

 public:
  void BeforeDestruction() override;

 protected:
  virtual TqpSQLStatementPart* CreateStatementPart(const TqpSQLTokenObj* token);
  virtual bool GetCanParseEnd();
  virtual void InitParse();
  virtual void InternalParseComplete();
  virtual bool IsPartSeparator(const TqpSQLTokenObj* token);
  virtual bool IsIgnoredToken(const TqpSQLTokenObj* token);
  void RestartParse();
  void StartParse(TqpSQLTokenObj* token);
  TqpSQLStatementPart* GetCurrentPart(const TqpSQLTokenObj* token);

 private:
  TqpCustomSQLStatement* ownerStm_;
  bool parenEnclosedList_ = false;
  bool parseComplete_ = false;
  bool parseStarted_ = false;
  const TqpSQLStatementPartClass& partType_;
  Owned<TqpSQLTokenList> tokenList_;
  TqpSQLStatementPart* currentPart_ = nullptr;
};

// A part refused a token. The part and the token stay readable while the
// statement lives.
class EqpSQLInvalidTokenEncountered : public EqpSQLParserException {
 public:
  EqpSQLInvalidTokenEncountered(TqpSQLStatementPart* statementPart, TqpSQLTokenObj* token);
  TqpSQLStatementPart* StatementPart() const { return statementPart_; }
  TqpSQLTokenObj* Token() const { return token_; }

 private:
  TqpSQLStatementPart* statementPart_;
  TqpSQLTokenObj* token_;
};

// Makes `sub`'s window end follow `parent`'s cursor (free), unless `sub` is
// not empty and already ends at that token.
void FollowEnd(TqpSQLTokenList& sub, TqpDoubleList& parent);

// Token kind tests the grammar shares.
inline bool IsBlankToken(const TqpSQLTokenObj* token) {
  return token->TokenType() == stDelimitier || token->TokenType() == stComment;
}
inline bool IsNameToken(const TqpSQLTokenObj* token) {
  return token->TokenType() == stSymbol || token->TokenType() == stQuotedSymbol;
}
inline bool IsOtherToken(const TqpSQLTokenObj* token, char16_t c) {
  return token->TokenType() == stOther && token->TokenString().size() == 1 &&
         token->TokenString()[0] == c;
}

// The class name put into a message format's first "%s".
std::string ClassMessage(std::string_view format, const TqpListBaseObject* object);

}  // namespace qpsql
