// The join model: tables a caller wants joined into a SELECT, each with its
// conditions, rendered as SQL text (a FROM entry, a JOIN clause with its ON
// condition, or WHERE conditions). The statement completion of the analyser
// inserts these texts into a statement. The table list describes the tables
// of a parsed statement.
//
// Every name given to the model (tables, aliases, columns) must be an
// identifier, or identifiers joined by periods; a parameter value is written
// as a literal of its type (numbers from their value, dates as quoted ISO
// texts, texts quoted with inner quotes doubled), so no outside value changes
// what the rendered SQL does. Only an expression condition is SQL of the
// caller's own.
//
// Texts are UTF-8. Each list owns its items; one thread uses a model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/FieldType.h"
#include "rt/Variant.h"

namespace sqlparser {

enum EZspJoinTypes { zspJTInner, zspJTLeftOuter, zspJTRightOuter, zspJTFullOuter };
enum EZspJoinFieldTypes { zspJFTNone, zspJFTColumns, zspJFTParam, zspJFTExpresion };
enum EZspOperatorCondition { zspOCNone, zspOCOr, zspOCAnd };
enum EZspOperatorFieldEval { zspOFEEqual, zspOFEDiferent };

// "INNER", "LEFT OUTER", ...; a value outside the enumeration gives "".
std::string JoinTypeToSQL(EZspJoinTypes type);
// "", "OR", "AND".
std::string OperatorConditionToSQL(EZspOperatorCondition op);
// "=", "<>".
std::string OperatorFieldEvalToSQL(EZspOperatorFieldEval op);

// `value` as an SQL literal of `type` (see the file comment); a null value is
// NULL. A type without a kind of its own (Unknown) writes the value by its own
// kind. Raises rt::EConvertError for a value that is not of a numeric type's
// kind.
std::string ParamValueToSQL(const rt::Variant& value, data::TFieldType type);
// Raises rt::Exception "Invalid SQL identifier: <name>" unless `name` is
// identifiers ([A-Za-z_][A-Za-z0-9_$#]*) joined by periods; `what` names
// the role in the message. An empty name passes when `mayBeEmpty`.
void CheckIdentifier(std::string_view name, std::string_view what, bool mayBeEmpty = false);

// One table of a parsed statement.
struct TZSQLParserTablasItem {
  std::string Expresion;
  std::string TableName;
  std::string TableAlias;
  std::string TableNameAlias;  // the trimmed alias, or the name without one
};

class TZSQLParserTablasList {
 public:
  void Add(TZSQLParserTablasItem item) { items_.push_back(std::move(item)); }
  const std::vector<TZSQLParserTablasItem>& Items() const { return items_; }
  size_t Count() const { return items_.size(); }
  // Names compared trimmed, without regard to case.
  bool Contains(std::string_view tableName) const;
  // The first match's TableNameAlias; the trimmed argument without one.
  std::string getTableNameAlias(std::string_view tableName) const;

 private:
  const TZSQLParserTablasItem* Find(std::string_view tableName) const;
  std::vector<TZSQLParserTablasItem> items_;
};

// One join condition.
struct TZSQLParserJoinItemPartItem {
  EZspJoinFieldTypes PartType = zspJFTNone;
  int32_t GroupId = 0;
  EZspOperatorCondition OperatorGroupCondition = zspOCOr;
  int32_t SubGroupId = 0;
  std::string FieldNameOrigin;
  std::string FieldNameJoin;
  std::string ParamName;
  data::TFieldType ParamType = data::TFieldType::Unknown;
  rt::Variant ParamValue = rt::Variant::Null();
  EZspOperatorFieldEval OperatorFieldEval = zspOFEEqual;
  std::string SQLExpresion;
};

struct TZSQLParserJoinItemPartGroup {
  int32_t GroupId = 0;
  EZspOperatorCondition OperatorCondition = zspOCAnd;
  std::vector<int32_t> SubGroups;  // in the order first seen, no repeats
};

class TZSQLParserJoinItemPartGroupList {
 public:
  // Reuses the group of `groupId` (its operator stays as first given) or
  // appends one; a sub-group >= 0 not yet listed is appended. Returns the
  // group's index.
  int Add(int32_t groupId, EZspOperatorCondition operatorCondition, int32_t subGroupId);
  int IndexOf(int32_t groupId) const;
  bool Contains(int32_t groupId) const { return IndexOf(groupId) >= 0; }
  // The group, which stays in the list; none when absent.
  TZSQLParserJoinItemPartGroup* Extract(int32_t groupId);
  void Clear();
  int SubGroupsCount() const;
  const std::vector<std::unique_ptr<TZSQLParserJoinItemPartGroup>>& Items() const {
    return groups_;
  }

 private:
  std::vector<std::unique_ptr<TZSQLParserJoinItemPartGroup>> groups_;
};

class TZSQLParserJoinItemPartList {
 public:
  TZSQLParserJoinItemPartList();
  // An expression condition (the caller's SQL). Returns the index of an
  // equal stored condition, or -1 once appended.
  int Add(std::string_view sqlExpression);
  // A column condition. Returns the index of an equal stored condition, or -1
  // once appended. Raises for names that are not identifiers.
  int Add(std::string_view fieldNameOrigin, std::string_view fieldNameJoin);
  // A parameter condition: registers its group, then appends it, or adds the
  // value to an equal stored condition's values. Returns that condition's
  // index.
  int Add(std::string_view fieldNameJoin, data::TFieldType paramType, const rt::Variant& paramValue,
          int32_t groupId, int32_t subGroupId, EZspOperatorCondition operatorGroupCondition,
          EZspOperatorFieldEval operatorFieldEval);
  // The first stored condition equal to `candidate` by the rule of the
  // candidate's kind; none when absent.
  TZSQLParserJoinItemPartItem* FindPart(const TZSQLParserJoinItemPartItem& candidate);
  void Clear();
  void RecreateGroups();
  TZSQLParserJoinItemPartGroupList& Groups() { return *groups_; }
  const std::vector<std::unique_ptr<TZSQLParserJoinItemPartItem>>& Items() const { return parts_; }

 private:
  int IndexOfPart(const TZSQLParserJoinItemPartItem* part) const;
  std::vector<std::unique_ptr<TZSQLParserJoinItemPartItem>> parts_;
  std::unique_ptr<TZSQLParserJoinItemPartGroupList> groups_;
};

class TZSQLParserJoinItem {
 public:
  TZSQLParserJoinItem(std::string_view tableName, EZspJoinTypes joinType);

  const std::string& TableName() const { return tableName_; }
  const std::string& TableAlias() const { return tableAlias_; }
  // Trimmed; raises for a name that is not an identifier.
  void SetTableAlias(std::string_view alias);
  // The alias, or the table's name without one.
  std::string Name() const;
  EZspJoinTypes JoinType() const { return joinType_; }
  void SetJoinType(EZspJoinTypes type) { joinType_ = type; }
  TZSQLParserJoinItemPartList& Parts() { return parts_; }

  std::string SQLStringFrom() const;
  // The conditions of one group and sub-group (negative: any) as lines; a
  // positive sub-group's conditions stand in parentheses on one line, and a
  // sub-group without a condition writes nothing.
  std::string SQLStringParts(std::string_view tableNameOrigin, int32_t groupId, int32_t subGroupId);
  std::string SQLStringWhere(std::string_view tableNameOrigin);
  std::string SQLStringJoin(std::string_view tableNameOrigin);

 private:
  std::string ConditionText(const TZSQLParserJoinItemPartItem& part,
                            std::string_view tableNameOrigin) const;

  std::string tableName_;
  std::string tableAlias_;
  EZspJoinTypes joinType_;
  TZSQLParserJoinItemPartList parts_;
};

class TZSQLParserJoinList {
 public:
  // Adds a table to join with its alias: the given one, or one made from
  // AliasTemplate, or "ZSPJOIN" and the item's number in two figures
  // (ZSPJOIN01). An alias or template holding "%" is a format of the item's
  // number ("T%d" gives T3 for the third). Returns the new item's index, or
  // the index of the item that has that name already (the new one is not
  // stored). Raises rt::EConvertError for a bad format and rt::Exception for
  // a name or alias that is not an identifier.
  int Add(std::string_view tableName, std::string_view tableAlias = {},
          EZspJoinTypes joinType = zspJTInner);
  // The last item of that name (trimmed, without regard to case), or none.
  TZSQLParserJoinItem* GetItemByName(std::string_view name);
  std::string SQLStringFrom() const;
  std::string SQLStringJoin(std::string_view tableNameOrigin);
  std::string SQLStringWhere(std::string_view tableNameOrigin);
  bool IsEmpty() const { return items_.empty(); }
  size_t Count() const { return items_.size(); }
  TZSQLParserJoinItem& Item(size_t index) { return *items_[index]; }

  std::string AliasTemplate;
  std::string SQLLabel;

 private:
  std::vector<std::unique_ptr<TZSQLParserJoinItem>> items_;
};

// `format` with its one conversion (%d, %u, %x, with flags, width and
// precision, and %% for a percent sign) filled with `n`. Raises
// rt::EConvertError "Format '<format>' invalid or incompatible with
// argument" for any other specifier, or a second one.
std::string FormatNumber(std::string_view format, int n);

}  // namespace sqlparser
