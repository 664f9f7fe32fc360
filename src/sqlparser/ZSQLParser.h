// The suite's SQL statement analyser: the parser of qpsql/ that parses one
// SELECT and answers questions about it (its main table and alias, its
// tables, its field names, whether it joins, the texts of its clauses), can
// rewrite the main table's name or alias in place, and completes the
// statement: bare columns qualified with their table's alias (found through
// the data dictionary, or the main table for select fields), the tables of
// its join list inserted as FROM entries or JOIN clauses between comment
// markers.
//
// Assigning `SQLText` passes the text through the normaliser; `DoTotalParse`
// then reads every token, so that `CurrentStatement()` and its lists
// (`AllTables`, the select and condition parts) describe the whole
// statement. Every question reads the statement of the last parse and takes
// it for a SELECT; other statements answer empty texts.
//
// The completed and rebuilt texts are only texts: nothing here executes
// them. Texts of the statement are UTF-16 as in qpsql/; the dictionary and
// the join model speak UTF-8, converted at this boundary.
//
// The analyser owns the statement it builds (until the next parse), its
// clause reader, its join list and the dictionary it made itself; a
// dictionary the caller gives stays the caller's. One thread uses an
// analyser.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qpsql/SelectStatement.h"
#include "sqlparser/DataDictionary.h"
#include "sqlparser/JoinModel.h"

namespace sqlparser {

class TZSQLParser;

// The clause texts of the analyser's statement, cut from the statement's
// text (the completed one when the analyser completes field names).
class TZSQLParserClauses {
 public:
  explicit TZSQLParserClauses(TZSQLParser& owner) : owner_(owner) {}

  // Everything before the first join word, or before the WHERE and ORDER
  // that end the statement's main part.
  std::u16string SelectFromString();
  std::u16string SelectFieldsString();
  std::u16string FromString();
  // From the first join word to the WHERE (or ORDER, or the end).
  std::u16string JoinString();
  // The texts of the parsed clauses, without their keywords.
  std::u16string WhereString();
  std::u16string GroupByString();
  std::u16string HavingString();
  std::u16string OrderByString();
  // The position (from 1) of the WHERE that opens the WHERE clause; -1
  // without one.
  int WherePosition();

 private:
  std::u16string StatementText();
  // The end of the main part: before the WHERE clause's keyword and an ORDER
  // before it.
  int MainPartEnd(const std::u16string& text);

  TZSQLParser& owner_;
  int wherePosition_ = -1;
};

class TZSQLParser : public qpsql::TqpAdvancedSQLParser {
 public:
  TZSQLParser();
  // With the caller's dictionary, which stays the caller's.
  explicit TZSQLParser(TZDiccTables* diccTablas);
  ~TZSQLParser() override;

  // Restarts the tokenizer on `SQLText` and reads to the end of the text.
  // Raises the parser's own exceptions (`EqpSQL...`) for a text it cannot read.
  void DoTotalParse();
  // The same; returns the last token's kind (stEnd).
  qpsql::TqpSQLToken LastToken();

  // The position of a whole word of `text` equal (trimmed, in any case) to
  // one of `tokens`, reading forward or backward up to `limit` (0: the whole
  // text); -1 when none. Words are runs between the delimiters NUL, tab, line
  // feed, carriage return, blank, ( ) , - and period. Forward, a text that
  // starts with a delimiter gives the position of the delimiter before the
  // word; backward the word's own position.
  static int PosToken(std::u16string_view text, std::initializer_list<std::u16string_view> tokens,
                      int limit, bool backward);
  // Trimmed, without carriage returns, line feeds and tabs.
  static std::u16string CleanAndTrim(std::u16string_view value);
  static uint8_t BoolToInt(bool b, uint8_t falseValue, uint8_t trueValue) {
    return b ? trueValue : falseValue;
  }

  bool CompleteFieldNames() const { return completeFieldNames_; }
  void SetCompleteFieldNames(bool value) { completeFieldNames_ = value; }
  TZSQLParserClauses& SQLClauses() { return clauses_; }
  TZSQLParserJoinList& Joins() { return *joins_; }
  // The analyser takes `joins` over.
  void SetJoins(std::unique_ptr<TZSQLParserJoinList> joins);
  TZDiccTables* DiccTablas() const { return diccTablas_; }
  // Releases the analyser's own dictionary; `diccTablas` stays the caller's.
  void SetDiccTablas(TZDiccTables* diccTablas);
  sqlite3* Connection() const { return connection_; }
  // Also the connection of the current dictionary.
  void SetConnection(sqlite3* connection);

  // The first FROM entry's name and alias (its first and second symbol; no
  // alias when the second is WITH or NOLOCK; a derived table's alias is the
  // token at its cursor). Empty without a FROM entry.
  std::u16string MainTableName();
  std::u16string MainTableAlias();
  // The alias, or the name without one.
  std::u16string MainTable();
  // Write the token in place (its kind and quotes stay); an entry without a
  // second symbol gets no alias. The MainTable write sets both.
  void SetMainTableName(std::u16string_view value);
  void SetMainTableAlias(std::u16string_view value);
  void SetMainTable(std::u16string_view value);

  // Every table of the statement and its sub-statements but derived tables.
  TZSQLParserTablasList Tablas();
  // Each select field's prefix and name, once (without regard to case).
  std::vector<std::u16string> FieldNames();
  // "alias=prefix+name" for each select field, once per alias.
  std::vector<std::u16string> FieldNamesWithAlias();
  // FROM, then the main table, then JOIN, in this order.
  bool HaveJoin();
  // The main table (and alias) is followed by a comma in the FROM list.
  bool HaveCrossJoin();
  // The prefix and name of the first select field named `fieldName`.
  std::u16string GetFieldNameInSentence(std::u16string_view fieldName,
                                        std::u16string_view tableName);

  // The statement's text; with CompleteFieldNames, the completed statement
  // with the join list inserted, normalised. Adds the statement's tables to
  // the dictionary.
  std::u16string SQLParsed();
  // `sql` with its main table's alias replaced by the table's name.
  static std::u16string TableAliasReplace(std::u16string_view sql);

 private:
  friend class TZSQLParserClauses;
  qpsql::TqpSelectSQLStatement* Select();
  // The first FROM entry, or none.
  qpsql::TqpSQLTokenList* MainEntry();
  // The entry's `n`th symbol token (from 1), or for a derived table's alias
  // the token at its cursor; none when absent.
  qpsql::TqpSQLTokenObj* MainEntryToken(bool alias);
  void WriteMainEntryToken(bool alias, std::u16string_view value);
  std::u16string CompleteColumns(const TZSQLParserTablasList& tables);
  std::u16string RebuildWithJoins(const std::u16string& completed);

  bool completeFieldNames_ = false;
  TZSQLParserClauses clauses_;
  std::unique_ptr<TZSQLParserJoinList> joins_;
  std::unique_ptr<TZDiccTables> ownDicc_;
  TZDiccTables* diccTablas_ = nullptr;
  sqlite3* connection_ = nullptr;
};

}  // namespace sqlparser
