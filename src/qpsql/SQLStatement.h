// Statements and the statement parser.
//
// TqpAdvancedSQLParser is the tokenizer that turns its token stream into one
// statement: for every token read it feeds its current statement, which keeps
// two copies of the tokens (OriginalSQL as read, CurrentSQL the chain every
// clause window looks at) and hands the token to its grammar. The statement's
// class is chosen by the text's first keyword from a process-wide registry;
// until a keyword arrives the statement is a TqpNoSQLStatement, which hands
// over to the registered class at the first symbol.
//
// A statement owns its token chains (a sub-statement, made for a sub-select or
// a derived table, owns none: its chains are windows on its owner's), its
// part stack and the lists AllTables, AllFields and AllFieldReferences, which
// list clause objects of the statement and of its sub-statements without
// owning them. Statements are created through their class descriptor and held
// in Owned<>; the parser owns its current statement until the next Reset or
// its destruction.
//
// A parser and its statement are used by one thread; the registry has no
// lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qpsql/BasicSQLParser.h"
#include "qpsql/StatementPart.h"
#include "qpsql/TokenList.h"

namespace qpsql {

class TqpAdvancedSQLParser;
class TqpCustomSQLStatement;
class TqpNoSQLStatement;

enum TSQLStatementType : uint8_t {
  sstSelect,
  sstInsert,
  sstUpdate,
  sstDelete,
  sstCreate,
  sstAlter,
  sstDrop,
  sstUnknown,
  sstNoStatementFound,
};

// A statement class: its name and its three constructors.
struct TqpSQLStatementClass {
  const char* name;
  Owned<TqpCustomSQLStatement> (*create)(TqpAdvancedSQLParser* owner);
  Owned<TqpCustomSQLStatement> (*createFromStatement)(TqpAdvancedSQLParser* owner,
                                                      TqpNoSQLStatement& statement);
  Owned<TqpCustomSQLStatement> (*createOwned)(TqpCustomSQLStatement* ownerStatement);
};

// Tags that choose a statement constructor.
struct FromStatement {
  TqpNoSQLStatement* statement;
};
struct OwnedBy {
  TqpCustomSQLStatement* ownerStatement;
};

template <typename T>
constexpr TqpSQLStatementClass StatementClassOf(const char* name) {
  return {
      name,
      [](TqpAdvancedSQLParser* owner) -> Owned<TqpCustomSQLStatement> { return Make<T>(owner); },
      [](TqpAdvancedSQLParser* owner, TqpNoSQLStatement& from) -> Owned<TqpCustomSQLStatement> {
        return Make<T>(owner, FromStatement{&from});
      },
      [](TqpCustomSQLStatement* ownerStatement) -> Owned<TqpCustomSQLStatement> {
        return Make<T>(OwnedBy{ownerStatement});
      }};
}

class TqpCustomSQLStatement : public TqpListBaseObject, public TqpSQLStatementBase {
 public:
  // A statement of `owner`, with empty chains.
  explicit TqpCustomSQLStatement(TqpAdvancedSQLParser* owner);
  // Takes over what `from.statement` has read (chains, current token, lists);
  // the placeholder keeps nothing.
  TqpCustomSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from);
  // A sub-statement of `owned.ownerStatement` (required): its chains are
  // windows on the owner's CurrentSQL starting, pinned, at its current token.
  explicit TqpCustomSQLStatement(OwnedBy owned);
  const char* ClassName() const override { return "TqpCustomSQLStatement"; }
  virtual void AcceptParserVisitor(TqpParserVisitorBase& visitor) {
    AsParserVisitor(visitor).VisitCustomSQLStatement(*this);
  }

  TqpSQLTokenHolderList* CurrentSQL() const override { return currentSQL_.get(); }
  // The tokens as read. A statement of the parser makes these token objects
  // when first asked (the same tokens, cursor on the last), and from then on
  // as each token is read.
  TqpSQLTokenHolderList* OriginalSQL() const override;
  TqpSQLStatementBase* OwnerStatement() const override { return ownerStm_; }
  TqpCustomSQLStatement* OwnerStm() const { return ownerStm_; }
  TqpAdvancedSQLParser* OwnerParser() const { return ownerParser_; }

  TqpListOfSQLTokenLists* AllFieldReferences() const { return allFieldReferences_.get(); }
  TqpListOfSQLTokenLists* AllFields() const { return allFields_.get(); }
  TqpListOfSQLTokenLists* AllTables() const { return allTables_.get(); }
  TqpSQLTokenObj* CurrentToken() const { return currentToken_; }
  // CurrentSQL's text.
  std::u16string AsString() const { return currentSQL_->GetAsString(); }
  TSQLStatementType StatementType() const { return GetStatementType(); }
  // 0 while the statement is valid; any other value is an error state in
  // which further tokens are only stored.
  int32_t StatusCode() const { return statusCode_; }
  void SetStatusCode(int32_t value) { statusCode_ = value; }
  // The innermost part whose parse is under way, or none.
  TqpSQLStatementPart* TopStatementPart() const;

  // Append to the list here and in every owning statement; the removes drop
  // the first occurrence the same way.
  void AddField(TqpSQLTokenList* field);
  void AddFieldReference(TqpSQLTokenList* field);
  void AddTable(TqpSQLTokenList* table);
  void RemoveField(TqpSQLTokenList* field);
  void RemoveFieldReference(TqpSQLTokenList* field);
  void RemoveTable(TqpSQLTokenList* table);

  // REQUIRES: `part` is not on top already.
  virtual void StmStackPush(TqpSQLStatementPart* part);
  // REQUIRES: `part` is on top.
  virtual void StmStackPop(TqpSQLStatementPart* part);
  // Takes `part` off the stack wherever it stands.
  void StmStackRemove(TqpSQLStatementPart* part);
  // Every part on the stack may end here.
  virtual bool CanParseEnd();
  // ";", a sub-statement end, or the end of the text.
  virtual bool IsStatementTerminator(const TqpSQLTokenObj* token);
  // The owner parser's operator test.
  bool IsTokenOperator(const TqpSQLTokenObj* token) const;

  // The parser read a token: it is stored in both chains and handled.
  void DoTokenParsed();
  // The token, already in CurrentSQL, becomes the current token and goes to
  // the grammar. Raises rt::Exception "Token added not found from
  // CurrentSQL" when CurrentSQL does not hold it.
  virtual void DoTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token);
  // REQUIRES: a sub-statement. Ends it with a sub-statement end token put
  // after CurrentSQL's cursor; its windows end there.
  void FinishSubStatement();
  // Clears the chains and the lists.
  virtual void Clear();
  // Whether this statement, or one that owns it, is being released by its
  // parser.
  bool Releasing() const { return releasing_ || (ownerStm_ && ownerStm_->Releasing()); }

  // The grammar of each kind.
  virtual void ModifyStatementInNormalState(TqpListBaseObject* sender, TqpSQLTokenObj* token);
  virtual void ModifyStatementInErrorState(TqpListBaseObject*, TqpSQLTokenObj*) {}

 public:
  void BeforeDestruction() override;

 protected:
  virtual TSQLStatementType GetStatementType() const = 0;
  virtual void DoStatementComplete();
  // Makes `clause` at a placeholder put before the current token and
  // completes it there: the clause a statement did not contain, anchored
  // before its terminator.
  template <typename Clause>
  void AnchorEmptyClause(Owned<Clause>& clause) {
    TqpSQLTokenHolderList* current = CurrentSQL();
    current->Previous();
    current->InsertAfterCurrent(TqpSQLTokenObj::CreatePlaceHolder().release(), true);
    clause = Make<Clause>(this);
    clause->SetParseComplete(true);
    current->Next();
  }

  int32_t internalStatementState_ = 0;

 private:
  friend class TqpAdvancedSQLParser;
  // The parser is about to release this statement (and so its parts and
  // sub-statements): every window and bookmark on the token chain lets go of
  // it at once, so that the parts free nothing but themselves, and their
  // statements skip dropping them from lists that are freed whole.
  void PrepareRelease();
  void MakeLists();
  // DoTokenAdded for a token CurrentSQL's cursor is on.
  void HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token);
  // Makes OriginalSQL's token objects for the tokens kept as read.
  void ShowOriginalSQL() const;
  template <typename Member>
  void AddUpwards(Member list, TqpSQLTokenList* item);
  template <typename Member>
  void RemoveUpwards(Member list, TqpSQLTokenList* item);

  Owned<TqpListOfSQLTokenLists> allFieldReferences_;
  Owned<TqpListOfSQLTokenLists> allFields_;
  Owned<TqpListOfSQLTokenLists> allTables_;
  Owned<TqpSQLTokenHolderList> currentSQL_;
  TqpSQLTokenObj* currentToken_ = nullptr;
  Owned<TqpSQLTokenHolderList> originalSQL_;
  // Until OriginalSQL is first asked for, the tokens read are kept here:
  // their texts one after the other in readText_, and what else each token
  // holds in readTokens_. Few callers ever read OriginalSQL, and a token
  // object on a chain costs far more than its record.
  struct ReadToken {
    uint32_t textStart;
    uint32_t textLength;
    TqpSQLToken kind;
    bool quoted;
    char16_t startQuote;
    char16_t endQuote;
  };
  mutable std::u16string readText_;
  mutable std::vector<ReadToken> readTokens_;
  mutable bool originalShown_ = false;
  TqpAdvancedSQLParser* ownerParser_ = nullptr;
  TqpCustomSQLStatement* ownerStm_ = nullptr;
  std::vector<TqpSQLStatementPart*> statementPartStack_;
  int32_t statusCode_ = 0;
  bool releasing_ = false;
};

// The statement while no keyword has been read.
class TqpNoSQLStatement : public TqpCustomSQLStatement {
 public:
  using TqpCustomSQLStatement::TqpCustomSQLStatement;
  const char* ClassName() const override { return "TqpNoSQLStatement"; }
  QP_ACCEPTS_PARSER_VISITOR(NoSQLStatement)
  // At the first symbol: a statement of the class registered for it takes
  // over, becomes the parser's current statement and gets the token.
  void ModifyStatementInNormalState(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  TSQLStatementType GetStatementType() const override { return sstNoStatementFound; }
};

// The statement of a first keyword without registration: it stores every
// token and does nothing with it.
class TqpUnkownSQLStatement : public TqpCustomSQLStatement {
 public:
  using TqpCustomSQLStatement::TqpCustomSQLStatement;
  const char* ClassName() const override { return "TqpUnkownSQLStatement"; }
  QP_ACCEPTS_PARSER_VISITOR(UnkownSQLStatement)

 protected:
  TSQLStatementType GetStatementType() const override { return sstUnknown; }
};

class TqpAdvancedSQLParser : public TqpBasicSQLParser {
 public:
  using TqpAdvancedSQLParserEvent = std::function<void(TqpAdvancedSQLParser& sender)>;

  TqpAdvancedSQLParser();
  // Frees the statement and the process-wide registry (every registration is
  // dropped; the next lookup restores the defaults).
  ~TqpAdvancedSQLParser() override;

  // The statement of the text; made at the first token read after Reset.
  TqpCustomSQLStatement* CurrentStatement();
  // Fired when the statement reaches its terminator.
  TqpAdvancedSQLParserEvent OnStatementComplete;

  // Frees the statement, then reads the first token (which makes the next).
  void Reset() override;
  // Reads tokens until the end of the text.
  void ParseToEnd();

  // A symbol, "=" or other single character whose text is one of the
  // operators ALL AND ANY BETWEEN EXISTS IN LIKE NOT OR SOME + - * / = > < >=
  // <= <> (any case).
  bool IsTokenOperator(const TqpSQLTokenObj* token) const;

  // The class for the current token: TqpNoSQLStatement unless it is a symbol.
  const TqpSQLStatementClass& GetStatementClass() const;
  // The class registered last for `symbol` (any case), TqpUnkownSQLStatement
  // when none; an absent or empty registry is first refilled with SELECT.
  static const TqpSQLStatementClass& GetStatementClassForToken(std::u16string_view symbol);
  // Appends a registration; returns its index.
  static int AddStatementClass(std::u16string_view symbol, const TqpSQLStatementClass& cls);
  // Deletes the last registration of `symbol` with `cls`; the registry is
  // freed when none matches and it is empty.
  static void RemoveStatementClass(std::u16string_view symbol, const TqpSQLStatementClass& cls);

  // The placeholder's hand-over: `statement` becomes current; the previous
  // statement is freed once the token being read has been handled.
  void SetCurrentStatement(Owned<TqpCustomSQLStatement> statement);
  void DoStatementComplete();

 protected:
  void DoTokenParsed() override;

 private:
  static void ReleaseStatement(Owned<TqpCustomSQLStatement>& statement);

  Owned<TqpCustomSQLStatement> currentStatement_;
  Owned<TqpCustomSQLStatement> retiredStatement_;
};

extern const TqpSQLStatementClass kNoSQLStatementClass;
extern const TqpSQLStatementClass kUnkownSQLStatementClass;

}  // namespace qpsql
