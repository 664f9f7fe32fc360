// Column references and the GROUP BY and ORDER BY clauses.
//
// TqpSQLFieldReference reads a column with any number of prefixes (T1.COD,
// SCH.T1.COD) or an asterisk (*, T1.*); it is also an expression part. A GROUP
// BY or ORDER BY item (TqpSecondaryFieldReference) holds a column, a column
// number or a function call; an ORDER BY item also reads ASC or DESC and
// NULLS FIRST or NULLS LAST. The two lists read their keywords and then their
// comma-separated items. Every class is a statement part or part list
// (StatementPart.h) and owns what it makes for its parse.
#pragma once

#include <string>

#include "qpsql/ExpressionParsers.h"

namespace qpsql {

class TqpSQLFieldReference : public TqpSQLExpressionPart {
 public:
  using TqpSQLExpressionPart::TqpSQLExpressionPart;
  const char* ClassName() const override { return "TqpSQLFieldReference"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLFieldReference)
  // A name or "*": the tokens a reference starts with.
  static bool StartsWith(const TqpSQLTokenObj* token);
  // The column-name token's text; empty until the parse completes.
  std::u16string FieldName() const;
  // The prefix tokens with their periods ("T1."); empty before the parse.
  std::u16string FieldPrefix() const;
  // Replaces the prefix tokens by the tokens of `value`, which gets a period
  // appended unless it ends with one or is empty (an empty text removes the
  // prefix). EqpSQLParserException before the parse completed.
  void SetFieldPrefix(std::u16string_view value);
  // Replaces the name token ("Field name").
  void SetFieldName(std::u16string_view value);
  TqpSQLTokenListBookmark* FieldNameToken() const { return fieldName_.get(); }
  // The window of the prefix tokens; none before the parse.
  TqpSQLTokenList* FieldPrefixies() const;
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;
  std::string InvalidTokenMessage(const TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override { return !lastWasPeriod_; }
  void InitParse() override;
  // Leaves trailing blanks, comments and a sub-select's end out; a reference
  // that ends on a period is invalid and keeps no name.
  void InternalParseComplete() override;
  void InternalParseStart() override;
  bool IsValidNextToken(const TqpSQLTokenObj* token) override;
  bool IsValidStartToken(const TqpSQLTokenObj* token) override;
  TqpSQLExpressionPartType GetExpressionType() const override { return eptFieldRef; }

 private:
  // What the prefix window, made when first asked for, holds (see
  // InternalParseStart).
  enum class PrefixBorders : uint8_t {
    kNone,    // not started: no window
    kOpen,    // started: to the token after the first, or the chain's end
    kToName,  // completed: the tokens before the name
    kMade,    // fieldPrefixies_ holds it
  };
  Owned<TqpSQLTokenList> MakePrefixWindow(TdllNode* openEnd) const;
  // A window starting at the first token with a free end at `openEnd`.
  Owned<TqpSQLTokenList> OpenPrefixWindow(TdllNode* openEnd) const;
  // Ends the prefix window made while open just before the name.
  void PinPrefixBeforeName();

  Owned<TqpSQLTokenListBookmark> fieldName_;
  mutable Owned<TqpSQLTokenList> fieldPrefixies_;
  mutable PrefixBorders prefixBorders_ = PrefixBorders::kNone;
  // While the parse runs: the node the open window ends at.
  TdllNode* prefixEnd_ = nullptr;
  bool prefixFollowsChainEnd_ = false;
  bool lastWasPeriod_ = true;
};

enum TqpSecondaryFieldReferenceType : uint8_t {
  sfrUnknown,
  sfrField,
  sfrFieldNumber,
  sfrFunction,
};

class TqpSecondaryFieldReference : public TqpSQLStatementPart {
 public:
  using TqpSQLStatementPart::TqpSQLStatementPart;
  const char* ClassName() const override { return "TqpSecondaryFieldReference"; }
  QP_ACCEPTS_PARSER_VISITOR(SecondaryFieldReference)
  // A TqpSQLFieldReference, TqpSQLExpressionConstant or TqpSQLExpressionFunction.
  TqpSQLStatementPart* Reference() const { return reference_.get(); }
  TqpSecondaryFieldReferenceType ReferenceType() const { return referenceType_; }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override;
  void InitParse() override;
  void InternalParseComplete() override;

  Owned<TqpSQLStatementPart> reference_;

 private:
  TqpSecondaryFieldReferenceType referenceType_ = sfrUnknown;
};

// A column or column number ends its item at once when complete.
class TqpSQLGroupByReference : public TqpSecondaryFieldReference {
 public:
  using TqpSecondaryFieldReference::TqpSecondaryFieldReference;
  const char* ClassName() const override { return "TqpSQLGroupByReference"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLGroupByReference)
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;
};

enum TqpOrderByNullHandling : uint8_t { onhNotSpecified, onhNullsFirst, onhNullLast };

class TqpSQLOrderByReference : public TqpSecondaryFieldReference {
 public:
  using TqpSecondaryFieldReference::TqpSecondaryFieldReference;
  const char* ClassName() const override { return "TqpSQLOrderByReference"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLOrderByReference)
  TqpOrderByNullHandling NullHandling() const { return nullHandling_; }
  // Rewrites the NULLS tokens when the value changes: " NULLS FIRST",
  // " NULLS LAST", or none, after the item's placeholder; the item's window
  // then ends with them. EqpSQLParserException before the parse completed.
  void SetNullHandling(TqpOrderByNullHandling value);
  // ASC or DESC as written, or empty.
  std::u16string OrderDescriptorStr() const;
  // Replaces the ASC or DESC token ("Sort descriptor"), or appends a blank
  // and the new token when the item has none.
  void SetOrderDescriptorStr(std::u16string_view value);
  // True unless the descriptor is DESC (any case).
  bool OrderedAscending() const;
  // Writes ASC or DESC when the value changes.
  void SetOrderedAscending(bool value);
  // The reference when it is a column, else none.
  TqpSQLFieldReference* OrderField() const;
  // The NULLS tokens, or the placeholder where they can be written.
  TqpSQLTokenList* NullHandlingTokens() const { return nullHandlingTokens_.get(); }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  void InitParse() override;
  // An item without NULLS ends with a placeholder token.
  void InternalParseComplete() override;

 private:
  TqpOrderByNullHandling nullHandling_ = onhNotSpecified;
  Owned<TqpSQLTokenList> nullHandlingTokens_;
  Owned<TqpSQLTokenListBookmark> orderDescriptor_;
};

// The column list of an INSERT.
class TqpSQLFieldList : public TqpSQLStatementPartList {
 public:
  explicit TqpSQLFieldList(TqpCustomSQLStatement* ownerStatement);
  const char* ClassName() const override { return "TqpSQLFieldList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLFieldList)
};

// GROUP BY and ORDER BY: the two keywords, then the items.
class TqpKeywordPairList : public TqpSQLStatementPartList {
 public:
  // The clause without its keywords.
  std::u16string GetAsString() override;
  // Puts the keywords in front of `value` unless it starts with them, then
  // parses the text in place of the clause.
  void SetAsString(std::u16string_view value) override;
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 public:
  struct Words {
    const char16_t* first;   // "ORDER"
    const char16_t* prefix;  // "order by "
    const char* notFirst;
    const char* notBy;
  };

 protected:
  TqpKeywordPairList(TqpCustomSQLStatement* ownerStatement,
                     const TqpSQLStatementPartClass& partType, const Words& words);
  void InitParse() override;

 private:
  const Words& words_;
  bool inFieldList_ = false;
};

class TqpSQLGroupByList : public TqpKeywordPairList {
 public:
  explicit TqpSQLGroupByList(TqpCustomSQLStatement* ownerStatement);
  const char* ClassName() const override { return "TqpSQLGroupByList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLGroupByList)
};

class TqpSQLOrderByList : public TqpKeywordPairList {
 public:
  explicit TqpSQLOrderByList(TqpCustomSQLStatement* ownerStatement);
  const char* ClassName() const override { return "TqpSQLOrderByList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLOrderByList)
  TqpSQLOrderByReference* CurrentItem() const {
    return static_cast<TqpSQLOrderByReference*>(TqpListOfSQLTokenLists::CurrentItem());
  }
};

}  // namespace qpsql
