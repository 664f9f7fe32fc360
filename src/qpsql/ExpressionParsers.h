// Expressions: select-list values, WHERE, HAVING and ON conditions, function
// arguments.
//
// An expression is parsed as a flat chain of parts in their order of
// appearance (column reference, constant, operator, function call,
// parenthesised sub-expression, sub-select, unrecognized token); operator
// precedence is not modelled. Which kind of part begins at a token is decided
// by a look-ahead scan (the decision table of TqpSQLExpressionScan) that reads
// tokens until it can decide; the part is then made at the scan's first token
// and every token seen so far is fed to it again.
//
// A multipart expression owns its chain of parts and its scan; a function
// owns its argument list, a sub-expression its body, a sub-select its
// sub-statement. Every class is a statement part (StatementPart.h).
#pragma once

#include <string>
#include <vector>

#include "qpsql/StatementPart.h"

namespace qpsql {

enum TqpSQLExpressionPartType : uint8_t {
  eptUnknown,
  eptMultipart,
  eptFieldRef,
  eptConstant,
  eptFunction,
  eptOperator,
  eptSubSelect,
  eptUnrecognized,
};

enum TqpSQLExpressionBuilderState : uint8_t {
  ebsNoTokensParsed,
  ebsSymbolParsed,
  ebsLParenScanned,
  ebsAfterSymbolSequence,
  ebsScanDone,
};

enum TqpSQLExpressionBuilderDecision : uint8_t {
  ebdInsufficientInfo,
  ebdSuggestion,
  ebdFinaldecision,
};

// The kind's name as written in code ("eptFieldRef").
const char* ExpressionTypeName(TqpSQLExpressionPartType type);

class TqpSQLExpressionBase : public TqpSQLStatementPart {
 public:
  using TqpSQLStatementPart::TqpSQLStatementPart;
  const char* ClassName() const override { return "TqpSQLExpressionBase"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpressionBase)
  TqpSQLExpressionPartType ExpressionType() const { return GetExpressionType(); }

 protected:
  virtual TqpSQLExpressionPartType GetExpressionType() const = 0;
};

// A link of an expression's chain.
class TqpSQLExpressionPart : public TqpSQLExpressionBase {
 public:
  using TqpSQLExpressionBase::TqpSQLExpressionBase;
  const char* ClassName() const override { return "TqpSQLExpressionPart"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpressionPart)
  TqpSQLExpressionPart* NextExpressionPart() const { return next_; }
  TqpSQLExpressionPart* PreviousExpressionPart() const { return previous_; }

 private:
  friend class TqpSQLMultipartExpression;
  TqpSQLExpressionPart* next_ = nullptr;
  TqpSQLExpressionPart* previous_ = nullptr;
};

// A string, parameter or number; complete at its one token.
class TqpSQLExpressionConstant : public TqpSQLExpressionPart {
 public:
  using TqpSQLExpressionPart::TqpSQLExpressionPart;
  const char* ClassName() const override { return "TqpSQLExpressionConstant"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpressionConstant)
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  TqpSQLExpressionPartType GetExpressionType() const override { return eptConstant; }
};

class TqpSQLExpressionOperator : public TqpSQLExpressionPart {
 public:
  using TqpSQLExpressionPart::TqpSQLExpressionPart;
  const char* ClassName() const override { return "TqpSQLExpressionOperator"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpressionOperator)
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  TqpSQLExpressionPartType GetExpressionType() const override { return eptOperator; }
};

class TqpSQLUnrecognizedExpression : public TqpSQLExpressionPart {
 public:
  using TqpSQLExpressionPart::TqpSQLExpressionPart;
  const char* ClassName() const override { return "TqpSQLUnrecognizedExpression"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLUnrecognizedExpression)
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  TqpSQLExpressionPartType GetExpressionType() const override { return eptUnrecognized; }
};

class TqpSQLExpression;

// A comma-separated list of expressions.
class TqpSQLExpressionList : public TqpSQLStatementPartList {
 public:
  explicit TqpSQLExpressionList(TqpCustomSQLStatement* ownerStatement);
  const char* ClassName() const override { return "TqpSQLExpressionList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpressionList)
};

// A function's arguments; COUNT(*) takes "*" as a column reference.
class TqpSQLFunctionParamsList : public TqpSQLExpressionList {
 public:
  using TqpSQLExpressionList::TqpSQLExpressionList;
  const char* ClassName() const override { return "TqpSQLFunctionParamsList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLFunctionParamsList)
  bool AllowAsterixParam() const { return allowAsterixParam_; }
  void SetAllowAsterixParam(bool value) { allowAsterixParam_ = value; }

 protected:
  TqpSQLStatementPart* CreateStatementPart(const TqpSQLTokenObj* token) override;

 private:
  bool allowAsterixParam_ = false;
};

// A name, then its arguments between "(" and ")"; a missing "(" marks the
// function invalid.
class TqpSQLExpressionFunction : public TqpSQLExpressionPart {
 public:
  using TqpSQLExpressionPart::TqpSQLExpressionPart;
  const char* ClassName() const override { return "TqpSQLExpressionFunction"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpressionFunction)
  std::u16string FunctionName() const;
  // Replaces the name token ("Function name").
  void SetFunctionName(std::u16string_view value);
  TqpSQLFunctionParamsList* FunctionParameters() const { return parameters_.get(); }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override { return false; }
  void InitParse() override;
  // A call ended from outside (the text ends inside it) ends its arguments.
  void InternalParseComplete() override;
  TqpSQLExpressionPartType GetExpressionType() const override { return eptFunction; }

 private:
  Owned<TqpSQLTokenListBookmark> nameToken_;
  Owned<TqpSQLFunctionParamsList> parameters_;
  bool parameterParseStarted_ = false;
};

// "(" SELECT ... ")": owns the sub-statement of the registered SELECT class.
// The derived table of a FROM item (TqpSQLSelectReference) reads the same way.
class TqpSQLExpressionSubselect : public TqpSQLExpressionPart {
 public:
  using TqpSQLExpressionPart::TqpSQLExpressionPart;
  const char* ClassName() const override { return "TqpSQLExpressionSubselect"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpressionSubselect)
  TqpCustomSQLStatement* SelectStm() const { return selectStm_.get(); }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override { return false; }
  void InitParse() override;
  TqpSQLExpressionPartType GetExpressionType() const override { return eptSubSelect; }

 private:
  bool firstToken_ = true;
  Owned<TqpCustomSQLStatement> selectStm_;
};

// The look-ahead of an expression: which part starts at the first token it
// reads (see the decision table in ExpressionParsers.cpp). A plain value; the
// scanner part and the multipart expression both read through it.
struct TqpSQLExpressionScan {
  TqpSQLExpressionBuilderDecision decision = ebdInsufficientInfo;
  TqpSQLExpressionPartType expressionType = eptUnknown;
  TqpSQLExpressionBuilderState scanState = ebsNoTokensParsed;

  // Blanks before the first token are dropped unread.
  bool Drops(const TqpSQLTokenObj* token) const {
    return scanState == ebsNoTokensParsed && IsBlankToken(token);
  }
  // The rule of the current state for a token it does not drop; its
  // assertions raise as the scanner's.
  void Read(const TqpCustomSQLStatement& owner, const TqpSQLTokenObj* token);
  bool CanParseEnd() const { return scanState != ebsLParenScanned; }

 private:
  void Decide(TqpSQLExpressionBuilderState state, TqpSQLExpressionPartType type,
              TqpSQLExpressionBuilderDecision decision);
};

// While it lives, a statement's CurrentSQL cursor stands on `node` (a node of
// it), and then goes back where it was. A part made meanwhile starts, pinned,
// at that token as if it had just been read, which spares moving its window
// there; only for parts that make no window of their own when made (those
// grow from the current token).
class StatementCursorAt {
 public:
  StatementCursorAt(TqpSQLTokenHolderList& current, TdllNode* node)
      : current_(current), back_(current.GetCursorNode()) {
    current_.Cursor().MoveToNode(node);
  }
  ~StatementCursorAt() { current_.Cursor().MoveToNode(back_); }
  StatementCursorAt(const StatementCursorAt&) = delete;
  StatementCursorAt& operator=(const StatementCursorAt&) = delete;

 private:
  TqpSQLTokenHolderList& current_;
  TdllNode* const back_;
};

// A new part of `type` for `owner` (a sub-expression for eptMultipart, an
// unrecognized part for a kind without a class of its own).
Owned<TqpSQLExpressionPart> MakeExpressionPart(TqpSQLExpressionPartType type,
                                               TqpCustomSQLStatement* owner);

// The look-ahead scanner as a statement part: reads tokens until it knows
// which part starts at its first token.
class TqpSQLExpressionPartBuilder : public TqpSQLExpressionBase {
 public:
  using TqpSQLExpressionBase::TqpSQLExpressionBase;
  const char* ClassName() const override { return "TqpSQLExpressionPartBuilder"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpressionPartBuilder)
  TqpSQLExpressionBuilderDecision Decision() const { return scan_.decision; }
  TqpSQLExpressionBuilderState ScanState() const { return scan_.scanState; }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;
  // Completes the scan and makes the part it decided on, its window starting
  // at the scanner's first token.
  virtual Owned<TqpSQLExpressionPart> CreateExpressionPart();

 protected:
  bool GetCanParseEnd() override { return scan_.CanParseEnd(); }
  void InitParse() override;
  TqpSQLExpressionPartType GetExpressionType() const override { return scan_.expressionType; }

 private:
  TqpSQLExpressionScan scan_;
};

// An expression as a chain of parts. It alternates between scanning (a scan
// is under way) and part parsing (a part receives the tokens) until it is
// completed from outside.
class TqpSQLMultipartExpression : public TqpSQLExpressionPart {
 public:
  using TqpSQLExpressionPart::TqpSQLExpressionPart;
  const char* ClassName() const override { return "TqpSQLMultipartExpression"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLMultipartExpression)
  TqpSQLExpressionPart* FirstSubPart() const {
    return parts_.empty() ? nullptr : parts_.front().get();
  }
  TqpSQLExpressionPart* LastSubPart() const {
    return parts_.empty() ? nullptr : parts_.back().get();
  }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override;
  void InternalParseComplete() override;
  TqpSQLExpressionPartType GetExpressionType() const override { return eptMultipart; }
  // The multipart step of one token (the base step included).
  void ExecuteMultipartStep(TqpListBaseObject* sender, TqpSQLTokenObj* token);

  bool inPartParse_ = false;

 private:
  void CreatePartFromScanner();
  // The part the scan decided on, its window starting, pinned, at the scan's
  // first token (the cursor's).
  Owned<TqpSQLExpressionPart> MakeScannedPart();

  TqpSQLExpressionPart* partInParse_ = nullptr;
  // The scan needs no window of its own: the part it decides on starts at
  // its first token, and the tokens it read are this expression's.
  TqpSQLExpressionScan scan_;
  bool scanning_ = false;
  TqpSQLTokenObj* scanFirstToken_ = nullptr;
  std::vector<Owned<TqpSQLExpressionPart>> parts_;
  // Counts the parts made; a replay that made a part has fed the window to
  // its end.
  unsigned partsMade_ = 0;
};

// A free-standing expression: parses from its first token.
class TqpSQLExpression : public TqpSQLMultipartExpression {
 public:
  using TqpSQLMultipartExpression::TqpSQLMultipartExpression;
  const char* ClassName() const override { return "TqpSQLExpression"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLExpression)

 protected:
  void InitParse() override;
};

// A condition led by its keyword (WHERE, ON, HAVING). Its text can be read
// and written without the keyword.
class TqpKeywordCondition : public TqpSQLMultipartExpression {
 public:
  TqpKeywordCondition(TqpCustomSQLStatement* ownerStatement, const char16_t* keyword,
                      const char* startMessage);
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;
  // The condition without its keyword; moves the cursor.
  std::u16string GetAsString() const override;
  // Puts the keyword in front of `value` unless it starts with it, then
  // parses the text in place of the condition; the window ends with a
  // delimiter.
  void SetAsString(std::u16string_view value) override;

 private:
  const char16_t* keyword_;
  const char* startMessage_;
};

class TqpSQLWhereExpression : public TqpKeywordCondition {
 public:
  explicit TqpSQLWhereExpression(TqpCustomSQLStatement* ownerStatement)
      : TqpKeywordCondition(ownerStatement, u"where",
                            "Where clause must start with \"where\" keyword") {}
  const char* ClassName() const override { return "TqpSQLWhereExpression"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLWhereExpression)
};

class TqpJoinOnPredicate : public TqpKeywordCondition {
 public:
  explicit TqpJoinOnPredicate(TqpCustomSQLStatement* ownerStatement)
      : TqpKeywordCondition(ownerStatement, u"on",
                            "JOIN ON predicate must start with \"ON\" keyword") {}
  const char* ClassName() const override { return "TqpJoinOnPredicate"; }
  QP_ACCEPTS_PARSER_VISITOR(JoinOnPredicate)
};

class TqpHavingClause : public TqpKeywordCondition {
 public:
  explicit TqpHavingClause(TqpCustomSQLStatement* ownerStatement)
      : TqpKeywordCondition(ownerStatement, u"having",
                            "HAVING clause must start with \"HAVING\" keyword") {}
  const char* ClassName() const override { return "TqpHavingClause"; }
  QP_ACCEPTS_PARSER_VISITOR(HavingClause)
};

// "(" expression ")".
class TqpSQLSubExpression : public TqpSQLExpressionPart {
 public:
  using TqpSQLExpressionPart::TqpSQLExpressionPart;
  const char* ClassName() const override { return "TqpSQLSubExpression"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLSubExpression)
  TqpSQLExpression* ExpressionBody() const { return body_.get(); }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override { return false; }
  void InitParse() override;
  // Ended from outside, it ends its body.
  void InternalParseComplete() override;
  TqpSQLExpressionPartType GetExpressionType() const override { return eptMultipart; }

 private:
  Owned<TqpSQLExpression> body_;
};

extern const TqpSQLStatementPartClass kSQLExpressionClass;

// Ends a call's argument list at the call's cursor when the call is ended
// from outside.
void CompleteArguments(TqpSQLStatementPartList& arguments, TqpSQLStatementPart& call);

// The flow of a call, shared by functions and stored-procedure references: a
// name (a symbol, else the assertion `nameMessage`), blanks, "(" (anything
// else marks the call invalid), then every token to the arguments until the
// ")" they can end at. True when `token` was the name.
bool FeedCall(TqpSQLStatementPart& call, Owned<TqpSQLTokenListBookmark>& nameToken,
              bool& parameterParseStarted, TqpSQLStatementPartList& parameters,
              TqpSQLTokenObj* token, const char* nameMessage);

// The flow of a parenthesised sub-select, shared by the sub-select of an
// expression and the derived table of a FROM item: "(" first, blanks, SELECT
// makes the sub-statement, which gets every token until the ")" it can end at.
void FeedSubSelect(TqpSQLStatementPart& part, bool& firstToken,
                   Owned<TqpCustomSQLStatement>& selectStm, TqpListBaseObject* sender,
                   TqpSQLTokenObj* token);

// A clause written in place of an empty one gets a blank before it when it
// would otherwise stick to the token before ("FROM TWHERE").
void SeparateFromPrevious(TqpSQLTokenList& window, TqpCustomSQLStatement& statement);

// `value` when it is all blank or starts with `keywordAndBlank` (any case),
// else `keywordAndBlank` followed by `value`.
std::u16string KeywordLedText(std::u16string_view value, std::u16string_view keywordAndBlank);

}  // namespace qpsql
