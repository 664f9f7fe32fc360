// FROM items and the FROM list.
//
// One item (TqpSQLTable) is a data reference followed by an optional alias.
// The reference is a table with optional prefixes (TqpSQLTableReference), a
// stored procedure call with arguments (TqpSQLStoredProcReference) or a
// derived table, a parenthesised sub-select (TqpSQLSelectReference); an item
// starts as a table and switches kind at a "(" it cannot take. Every item
// registers in its statement's AllTables when its parse starts (and so in
// every owning statement's). The FROM list (TqpSQLTableList) is a
// comma-separated list of items; its TableName and TableAlias read the
// current item of any list of token lists, as the callers walk AllTables.
#pragma once

#include <string>

#include "qpsql/ExpressionParsers.h"

namespace qpsql {

class TqpSQLDataReference : public TqpSQLStatementPart {
 public:
  using TqpSQLStatementPart::TqpSQLStatementPart;
  const char* ClassName() const override { return "TqpSQLDataReference"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLDataReference)
};

class TqpSQLTableReference : public TqpSQLDataReference {
 public:
  using TqpSQLDataReference::TqpSQLDataReference;
  const char* ClassName() const override { return "TqpSQLTableReference"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLTableReference)
  // The last name token of the reference; empty until the parse completes.
  std::u16string TableName() const;
  // The tokens before the name, periods included ("DB.dbo.").
  std::u16string TablePrefix() const;
  // Replaces the name token ("Table name").
  void SetTableName(std::u16string_view value);
  // Writes the tokens before the name: `value` with a period appended unless
  // it is empty or ends with one. Raises EqpSQLParserException before the
  // parse completed.
  void SetTablePrefix(std::u16string_view value);
  TqpSQLTokenListBookmark* TableNameToken() const { return tableName_.get(); }
  // The window of the prefix tokens; none before the parse.
  TqpSQLTokenList* TablePrefixies() const;
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  // The name is the last name token the reference was given; a table hint
  // inside the window is not one.
  void InternalParseComplete() override;
  void InternalParseStart() override;
  bool IsValidNextToken(const TqpSQLTokenObj* token) override;
  bool IsValidStartToken(const TqpSQLTokenObj* token) override;

 private:
  Owned<TqpSQLTokenList> MakePrefixWindow() const;
  // Ends `prefix` just before `name`.
  static void PinPrefixEnd(TqpSQLTokenList& prefix, TqpSQLTokenObj* name);

  Owned<TqpSQLTokenListBookmark> tableName_;
  mutable Owned<TqpSQLTokenList> tablePrefixies_;
  // Started, and the prefix window not made yet (see InternalParseStart).
  mutable bool prefixPending_ = false;
  TqpSQLTokenObj* lastName_ = nullptr;
};

class TqpSQLStoredProcReference : public TqpSQLDataReference {
 public:
  using TqpSQLDataReference::TqpSQLDataReference;
  const char* ClassName() const override { return "TqpSQLStoredProcReference"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLStoredProcReference)
  std::u16string StoredProcedureName() const;
  // Replaces the name token ("Stored procedure name").
  void SetStoredProcedureName(std::u16string_view value);
  TqpSQLExpressionList* StoredProcedureParameters() const { return parameters_.get(); }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override { return false; }
  void InitParse() override;
  void InternalParseComplete() override;

 private:
  bool parameterParseStarted_ = false;
  Owned<TqpSQLTokenListBookmark> nameToken_;
  Owned<TqpSQLExpressionList> parameters_;
};

class TqpSQLSelectReference : public TqpSQLDataReference {
 public:
  using TqpSQLDataReference::TqpSQLDataReference;
  const char* ClassName() const override { return "TqpSQLSelectReference"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLSelectReference)
  TqpCustomSQLStatement* SelectStm() const { return selectStm_.get(); }
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override { return false; }
  void InitParse() override;

 private:
  bool firstToken_ = true;
  Owned<TqpCustomSQLStatement> selectStm_;
};

class TqpSQLTable : public TqpSQLStatementPart {
 public:
  using TqpSQLStatementPart::TqpSQLStatementPart;
  const char* ClassName() const override { return "TqpSQLTable"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLTable)
  TqpSQLDataReference* DataReference() const { return dataReference_.get(); }
  bool IsAliasAllowed() const { return isAliasAllowed_; }
  void SetIsAliasAllowed(bool value) { isAliasAllowed_ = value; }
  std::u16string TableAlias() const;
  // Replaces the alias token, or writes a blank and the alias after the
  // reference (no AS). Raises rt::Exception "Using table alias is not
  // allowed" for an item without aliases.
  void SetTableAlias(std::u16string_view value);
  TqpSQLTokenListBookmark* TableAliasToken() const { return tableAlias_.get(); }
  // Those of the reference when it is a table, else empty.
  std::u16string TableName() const;
  std::u16string TablePrefix() const;
  // Passes the name to a table reference; any other reference raises
  // rt::Exception "Not table refernce - can't change table name".
  void SetTableName(std::u16string_view value);
  // Passes the prefix to a table reference; any other reference raises
  // rt::Exception "Not table refernce - can't change table prefixies".
  void SetTablePrefix(std::u16string_view value);
  // Tokens between a conditional-text opener and its closer are skipped.
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override;

 protected:
  void DetachFromStatement() override;
  bool GetCanParseEnd() override;
  void InternalParseComplete() override;
  void InternalParseStart() override;

 private:
  void TakeAlias(TqpSQLTokenObj* token);
  void SwitchReferenceKind(TqpSQLTokenObj* token);
  TqpSQLTableReference* AsTableReference() const;

  Owned<TqpSQLDataReference> dataReference_;
  // dataReference_ while it is a table reference (asked at every token).
  TqpSQLTableReference* tableReference_ = nullptr;
  bool isAliasAllowed_ = true;
  bool lastWasDelmitier_ = false;
  Owned<TqpSQLTokenListBookmark> tableAlias_;
  bool ignoreToken_ = false;
};

class TqpSQLTableList : public TqpSQLStatementPartList {
 public:
  explicit TqpSQLTableList(TqpCustomSQLStatement* ownerStatement);
  const char* ClassName() const override { return "TqpSQLTableList"; }
  QP_ACCEPTS_PARSER_VISITOR(SQLTableList)
  // The name and the alias of `tables`' current item as the filter texts use
  // them: the first symbol is the name and the second the alias (none when it
  // is WITH or NOLOCK); a derived table's name is SELECT. Trimmed, without
  // carriage returns, line feeds and tabs.
  static std::u16string TableName(TqpListOfSQLTokenLists& tables);
  static std::u16string TableAlias(TqpListOfSQLTokenLists& tables);
};

}  // namespace qpsql
