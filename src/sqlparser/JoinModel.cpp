/*
 * Turns a list of joined tables and their conditions into SQL text, either as JOIN ... ON clauses
 * or as a comma list of tables with a separate condition text. A condition is a free expression, a
 * pair of columns or a column against a value, and the condition list keeps a record of groups and
 * sub-groups beside the conditions. When text is asked for, SQLStringWhere walks those groups,
 * SQLStringParts selects and chains the conditions of one sub-group, and ConditionText writes a
 * single one. Table, column and alias names are checked when they are set, so the writing steps
 * use them without checking again.
 */
#include "sqlparser/JoinModel.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "rt/DateTime.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace sqlparser {

namespace {

const char* const kCrLf = "\r\n";

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

// Lines joined by CR LF.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator = kCrLf) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += separator;
    text += lines[i];
  }
  return text;
}

// Doubles each quote inside the text: O'Neil becomes 'O''Neil'.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string NumberText(double value) {
  char buffer[32];
  // Gives the shortest digits that read back as the same double, with '.' in any locale, so 0.1
  // stays "0.1". The longest such text is 24 characters, within the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string DateText(rt::TDateTime value) {
  const rt::DateParts d = rt::DecodeDate(value);
  const rt::TimeParts t = rt::DecodeTime(value);
  char buffer[40];
  // A value at exact midnight is written as a date alone. Milliseconds are tested but not written,
  // so half a second past midnight gives the long form ending in 00:00:00.
  if (t.Hour == 0 && t.Minute == 0 && t.Second == 0 && t.Millisecond == 0) {
    std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d'", d.Year, d.Month, d.Day);
  } else {
    std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d %02d:%02d:%02d'", d.Year, d.Month, d.Day,
                  t.Hour, t.Minute, t.Second);
  }
  return buffer;
}

bool IsNumericType(data::TFieldType type) {
  return data::IsIntegerType(type) || data::IsFloatType(type) || type == data::TFieldType::Boolean;
}

// The type a value without a declared one is written as.
data::TFieldType TypeOfValue(const rt::Variant& value) {
  using K = rt::Variant::Kind;
  switch (value.kind()) {
    case K::Bool:
      return data::TFieldType::Boolean;
    case K::Int:
      return data::TFieldType::LargeInt;
    case K::Double:
      return data::TFieldType::Float;
    case K::Date:
      return data::TFieldType::DateTime;
    default:
      return data::TFieldType::WideString;
  }
}

// Trims both sides, so names that differ only in surrounding blanks count as the same.
bool SameName(std::string_view a, std::string_view b) {
  return rt::SameText(rt::Trim(a), rt::Trim(b));
}

}  // namespace

std::string JoinTypeToSQL(EZspJoinTypes type) {
  switch (type) {
    case zspJTInner:
      return "INNER";
    case zspJTLeftOuter:
      return "LEFT OUTER";
    case zspJTRightOuter:
      return "RIGHT OUTER";
    case zspJTFullOuter:
      return "FULL OUTER";
  }
  return {};
}

std::string OperatorConditionToSQL(EZspOperatorCondition op) {
  switch (op) {
    case zspOCOr:
      return "OR";
    case zspOCAnd:
      return "AND";
    // Any other condition has no SQL word and gives an empty text.
    default:
      return {};
  }
}

std::string OperatorFieldEvalToSQL(EZspOperatorFieldEval op) {
  switch (op) {
    case zspOFEEqual:
      return "=";
    case zspOFEDiferent:
      return "<>";
  }
  return {};
}

std::string ParamValueToSQL(const rt::Variant& value, data::TFieldType type) {
  // Null and empty come first, whatever the declared type; the conversions below would turn them
  // into 0 or "".
  if (value.IsNullOrEmpty()) return "NULL";
  if (type == data::TFieldType::Unknown) type = TypeOfValue(value);
  // Must precede the numeric branch, which also accepts Boolean and would write the value through
  // AsFloat.
  if (type == data::TFieldType::Boolean) return value.AsBoolean() ? "1" : "0";
  // The declared type rules, not the kind of the value: the text "12" is written as 12, the float
  // 2.5 is rounded to 2, and text that is no integer raises EConvertError.
  if (data::IsIntegerType(type)) return std::to_string(value.AsInteger());
  if (IsNumericType(type)) return NumberText(value.AsFloat());
  if (data::IsDateType(type)) return DateText(value.AsDateTime());
  return Quoted(value.AsString());
}

// Accepts names of one or more parts separated by periods, each starting with a letter or
// underscore. "dbo.Orders" passes, while "1A", ".A", "A..B" and "A." raise. Blanks are not
// accepted either, so callers trim first.
void CheckIdentifier(std::string_view name, std::string_view what, bool mayBeEmpty) {
  if (name.empty() && mayBeEmpty) return;
  bool valid = !name.empty();
  bool atStart = true;
  for (char c : name) {
    if (!valid) break;
    if (c == '.') {
      // A period is valid only after at least one character of a part, and it makes the next
      // character a start again.
      valid = !atStart;
      atStart = true;
    } else {
      valid = atStart ? IsIdentStart(c) : IsIdentChar(c);
      atStart = false;
    }
  }
  // Still being at a start when the text ends means that it closed with a period.
  if (!valid || atStart) {
    throw rt::Exception("Invalid SQL identifier for " + std::string(what) + ": " +
                        std::string(name));
  }
}

// Puts n into a format with at most one conversion: "T%03d" with 7 gives "T007" and "%%" gives a
// percent sign. A format without a conversion comes back unchanged.
std::string FormatNumber(std::string_view format, int n) {
  auto bad = [&]() -> rt::EConvertError {
    return rt::EConvertError("Format '" + std::string(format) +
                             "' invalid or incompatible with argument");
  };
  std::string out;
  bool used = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    // The specification is rebuilt from the characters accepted here, so snprintf sees only flags,
    // width, precision and one integer conversion, matching the single int it is given.
    std::string spec = "%";
    while (j < format.size() && std::string_view("-0 +").find(format[j]) != std::string_view::npos)
      spec += format[j++];
    size_t digits = 0;
    // Stops after three digits. A fourth is then taken for the conversion letter and raises.
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3) {
      spec += format[j++];
      ++digits;
    }
    if (j < format.size() && format[j] == '.') {
      spec += format[j++];
      for (digits = 0; j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3;
           ++digits)
        spec += format[j++];
    }
    // Raises for a second conversion, since there is only one argument, and for a format that ends
    // before its conversion letter.
    if (used || j >= format.size()) throw bad();
    // Setting this bit lower-cases a letter, so %D, %U and %X are accepted and written as their
    // lower-case forms.
    const char conversion = static_cast<char>(format[j] | 0x20);
    if (conversion != 'd' && conversion != 'u' && conversion != 'x') {
      throw bad();
    }
    spec += conversion;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, spec.c_str(), n);
    out += buffer;
    used = true;
    i = j;
  }
  return out;
}

// ---- table list ----------------------------------------------------------------

const TZSQLParserTablasItem* TZSQLParserTablasList::Find(std::string_view tableName) const {
  for (const TZSQLParserTablasItem& item : items_) {
    if (SameName(item.TableName, tableName)) return &item;
  }
  return nullptr;
}

bool TZSQLParserTablasList::Contains(std::string_view tableName) const {
  return Find(tableName) != nullptr;
}

// A table that is not in the list stands under its own trimmed name; a listed one gives its alias
// just as stored.
std::string TZSQLParserTablasList::getTableNameAlias(std::string_view tableName) const {
  const TZSQLParserTablasItem* item = Find(tableName);
  return item ? item->TableNameAlias : rt::Trim(tableName);
}

// ---- groups ---------------------------------------------------------------------

int TZSQLParserJoinItemPartGroupList::Add(int32_t groupId, EZspOperatorCondition operatorCondition,
                                          int32_t subGroupId) {
  // A group keeps the operator of the call that created it. Later calls with the same id can only
  // add sub-groups.
  int index = IndexOf(groupId);
  if (index < 0) {
    auto group = std::make_unique<TZSQLParserJoinItemPartGroup>();
    group->GroupId = groupId;
    group->OperatorCondition = operatorCondition;
    groups_.push_back(std::move(group));
    index = static_cast<int>(groups_.size()) - 1;
  }
  std::vector<int32_t>& subGroups = groups_[index]->SubGroups;
  // A negative sub-group records the group alone, and a sub-group already listed is not repeated.
  if (subGroupId >= 0 &&
      std::find(subGroups.begin(), subGroups.end(), subGroupId) == subGroups.end()) {
    subGroups.push_back(subGroupId);
  }
  return index;
}

int TZSQLParserJoinItemPartGroupList::IndexOf(int32_t groupId) const {
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i]->GroupId == groupId) return static_cast<int>(i);
  }
  return -1;
}

// Nothing is removed, despite the name: the list still owns the group, and the pointer holds until
// the groups are cleared or rebuilt.
TZSQLParserJoinItemPartGroup* TZSQLParserJoinItemPartGroupList::Extract(int32_t groupId) {
  const int index = IndexOf(groupId);
  return index < 0 ? nullptr : groups_[index].get();
}

void TZSQLParserJoinItemPartGroupList::Clear() {
  groups_.clear();
}

int TZSQLParserJoinItemPartGroupList::SubGroupsCount() const {
  int count = 0;
  for (const auto& group : groups_) count += static_cast<int>(group->SubGroups.size());
  return count;
}

// ---- conditions -----------------------------------------------------------------

TZSQLParserJoinItemPartList::TZSQLParserJoinItemPartList()
    : groups_(std::make_unique<TZSQLParserJoinItemPartGroupList>()) {}

int TZSQLParserJoinItemPartList::IndexOfPart(const TZSQLParserJoinItemPartItem* part) const {
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i].get() == part) return static_cast<int>(i);
  }
  return -1;
}

TZSQLParserJoinItemPartItem* TZSQLParserJoinItemPartList::FindPart(
    const TZSQLParserJoinItemPartItem& candidate) {
  for (const auto& part : parts_) {
    bool same = false;
    // The candidate's kind decides which fields are compared. A candidate without a kind matches
    // nothing.
    switch (candidate.PartType) {
      case zspJFTExpresion:
        same = SameName(part->SQLExpresion, candidate.SQLExpresion);
        break;
      case zspJFTColumns:
        same = SameName(part->FieldNameOrigin, candidate.FieldNameOrigin) &&
               SameName(part->FieldNameJoin, candidate.FieldNameJoin);
        break;
      case zspJFTParam:
        same = SameName(part->FieldNameJoin, candidate.FieldNameJoin) &&
               part->SubGroupId == candidate.SubGroupId;
        break;
      case zspJFTNone:
        break;
    }
    if (same) return part.get();
  }
  return nullptr;
}

int TZSQLParserJoinItemPartList::Add(std::string_view sqlExpression) {
  auto part = std::make_unique<TZSQLParserJoinItemPartItem>();
  part->PartType = zspJFTExpresion;
  part->SQLExpresion = rt::Trim(sqlExpression);
  // Gives the index of an equal expression already held, or -1 when this one is appended.
  if (TZSQLParserJoinItemPartItem* found = FindPart(*part)) return IndexOfPart(found);
  parts_.push_back(std::move(part));
  return -1;
}

int TZSQLParserJoinItemPartList::Add(std::string_view fieldNameOrigin,
                                     std::string_view fieldNameJoin) {
  auto part = std::make_unique<TZSQLParserJoinItemPartItem>();
  part->PartType = zspJFTColumns;
  part->FieldNameOrigin = rt::Trim(fieldNameOrigin);
  part->FieldNameJoin = rt::Trim(fieldNameJoin);
  // Both names are checked before the list is touched, so a bad one raises and leaves it
  // unchanged. The return value follows the overload for expressions.
  CheckIdentifier(part->FieldNameOrigin, "a join's origin column");
  CheckIdentifier(part->FieldNameJoin, "a join's column");
  if (TZSQLParserJoinItemPartItem* found = FindPart(*part)) return IndexOfPart(found);
  parts_.push_back(std::move(part));
  return -1;
}

int TZSQLParserJoinItemPartList::Add(std::string_view fieldNameJoin, data::TFieldType paramType,
                                     const rt::Variant& paramValue, int32_t groupId,
                                     int32_t subGroupId,
                                     EZspOperatorCondition operatorGroupCondition,
                                     EZspOperatorFieldEval operatorFieldEval) {
  auto part = std::make_unique<TZSQLParserJoinItemPartItem>();
  part->PartType = zspJFTParam;
  part->FieldNameJoin = rt::Trim(fieldNameJoin);
  CheckIdentifier(part->FieldNameJoin, "a join's column");
  part->ParamType = paramType;
  part->ParamValue = paramValue;
  part->GroupId = groupId;
  part->SubGroupId = subGroupId;
  part->OperatorGroupCondition = operatorGroupCondition;
  part->OperatorFieldEval = operatorFieldEval;
  // Recorded before the search below, so the group is known whether the condition is merged or
  // appended.
  groups_->Add(groupId, operatorGroupCondition, subGroupId);
  if (TZSQLParserJoinItemPartItem* found = FindPart(*part)) {
    // The new value joins those of the condition found: 1 and then 2 become the array {1, 2},
    // which ConditionText writes as alternatives. The type and operator of the first call stay in
    // force, as the new part is dropped.
    if (found->ParamValue.IsArray()) {
      found->ParamValue.AsArray().push_back(paramValue);
    } else {
      found->ParamValue = rt::Variant::Array{found->ParamValue, paramValue};
    }
    return IndexOfPart(found);
  }
  parts_.push_back(std::move(part));
  // Here a new condition gives its own index, unlike the two overloads above.
  return static_cast<int>(parts_.size()) - 1;
}

void TZSQLParserJoinItemPartList::Clear() {
  // Both go together, because the groups describe the conditions and would otherwise name
  // sub-groups that have none.
  groups_->Clear();
  parts_.clear();
}

void TZSQLParserJoinItemPartList::RecreateGroups() {
  // Builds a new list from the conditions in their order, so a group takes the operator of its
  // first condition. Pointers to the old groups are no longer valid afterwards.
  groups_ = std::make_unique<TZSQLParserJoinItemPartGroupList>();
  for (const auto& part : parts_) {
    groups_->Add(part->GroupId, part->OperatorGroupCondition, part->SubGroupId);
  }
}

// ---- join item ------------------------------------------------------------------

TZSQLParserJoinItem::TZSQLParserJoinItem(std::string_view tableName, EZspJoinTypes joinType)
    : tableName_(rt::Trim(tableName)), joinType_(joinType) {
  CheckIdentifier(tableName_, "a joined table");
}

void TZSQLParserJoinItem::SetTableAlias(std::string_view alias) {
  tableAlias_ = rt::Trim(alias);
  // A blank alias is allowed and means that the table goes by its own name.
  CheckIdentifier(tableAlias_, "a joined table's alias", true);
}

// The name that qualifies the joined table's columns in conditions and by which the join list
// finds the item.
std::string TZSQLParserJoinItem::Name() const {
  return tableAlias_.empty() ? tableName_ : tableAlias_;
}

std::string TZSQLParserJoinItem::SQLStringFrom() const {
  return tableAlias_.empty() ? tableName_ : tableName_ + " " + tableAlias_;
}

std::string TZSQLParserJoinItem::ConditionText(const TZSQLParserJoinItemPartItem& part,
                                               std::string_view tableNameOrigin) const {
  const std::string name = rt::Trim(Name());
  const std::string origin = rt::Trim(tableNameOrigin);
  switch (part.PartType) {
    case zspJFTColumns:
      // With origin C, both columns ID and the joined table J this gives "C.ID = J.ID". Without an
      // origin the first column stands unqualified.
      return (origin.empty() ? "" : origin + ".") + part.FieldNameOrigin + " = " + name + "." +
             part.FieldNameJoin;
    case zspJFTParam: {
      const std::string left = name + "." + part.FieldNameJoin + " " +
                               OperatorFieldEvalToSQL(part.OperatorFieldEval) + " ";
      if (!part.ParamValue.IsArray())
        return left + ParamValueToSQL(part.ParamValue, part.ParamType);
      const rt::Variant::Array& values = part.ParamValue.AsArray();
      // An empty array gives no text, and SQLStringParts leaves such a condition out.
      if (values.empty()) return {};
      std::string text;
      for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += " OR ";
        text += left + ParamValueToSQL(values[i], part.ParamType);
      }
      // The parentheses keep the alternatives together when other conditions follow with AND:
      // values 1 and 2 for KIND with the equal operator give "(J.KIND = 1 OR J.KIND = 2)".
      return "(" + text + ")";
    }
    case zspJFTExpresion:
      return part.SQLExpresion;
    case zspJFTNone:
      break;
  }
  return {};
}

// Chains the selected conditions with AND; a negative group or sub-group id selects without that
// filter. Sub-group 0 puts each condition on its own line, as in "A", CR LF, "  AND B". Other
// values give a single line, and a positive one is also wrapped: "(A AND B)".
std::string TZSQLParserJoinItem::SQLStringParts(std::string_view tableNameOrigin, int32_t groupId,
                                                int32_t subGroupId) {
  std::vector<std::string> lines;
  for (const auto& part : parts_.Items()) {
    if (groupId >= 0 && part->GroupId != groupId) continue;
    if (subGroupId >= 0 && part->SubGroupId != subGroupId) continue;
    std::string condition = rt::Trim(ConditionText(*part, tableNameOrigin));
    // Skipped before anything is added, so the next condition still counts as the first and takes
    // no leading AND.
    if (condition.empty()) continue;
    // Opened only with the first condition actually written, which keeps it paired with the
    // closing one after the loop.
    if (subGroupId > 0 && lines.empty()) condition = "(" + condition;
    condition = (lines.empty() ? "  " : "  AND ") + condition;
    if (subGroupId == 0) {
      lines.push_back(condition);
    } else {
      const std::string joined = rt::Trim(JoinLines(lines));
      // Folds everything so far into one element: "(A" followed by "  AND B" becomes "(A AND B".
      lines = {joined.empty() ? rt::Trim(condition) : joined + " " + rt::Trim(condition)};
    }
  }
  // A sub-group without a condition writes nothing, not "()".
  if (subGroupId > 0 && !lines.empty()) lines = {rt::Trim(JoinLines(lines)) + ")"};
  return rt::Trim(JoinLines(lines));
}

// Starts with the conditions of group 0, sub-group 0 and appends each group under its operator,
// with its sub-groups as alternatives. With X in that first place and an AND group whose
// sub-groups 1 and 2 hold A and B, the lines are "X", "  AND ((A)" and "       OR (B))".
std::string TZSQLParserJoinItem::SQLStringWhere(std::string_view tableNameOrigin) {
  std::vector<std::string> lines{SQLStringParts(tableNameOrigin, 0, 0)};
  TZSQLParserJoinItemPartGroupList& groups = parts_.Groups();
  if (groups.SubGroupsCount() > 0) {
    for (const auto& group : groups.Items()) {
      bool added = false;
      for (size_t j = 0; j < group->SubGroups.size(); ++j) {
        const std::string s = SQLStringParts(tableNameOrigin, group->GroupId, group->SubGroups[j]);
        // A sub-group that writes nothing leaves the flag as it is, so the group opens its
        // parenthesis at the first sub-group with text, or not at all.
        if (rt::Trim(s).empty()) continue;
        if (!added) {
          lines.push_back("  " + OperatorConditionToSQL(group->OperatorCondition) + " (" + s);
        } else {
          lines.push_back("       OR " + s);
        }
        added = true;
      }
      // Folding the lines into one puts the closing parenthesis straight after the group's last
      // sub-group. The next group then starts on a new line after it.
      if (added) lines = {rt::Trim(JoinLines(lines)) + ")"};
    }
  }
  return rt::Trim(JoinLines(lines));
}

std::string TZSQLParserJoinItem::SQLStringJoin(std::string_view tableNameOrigin) {
  // Gives, for example, "LEFT OUTER JOIN ORDERS O", a line break and "  ON  " with the conditions.
  return rt::Trim(JoinTypeToSQL(joinType_) + " JOIN " + tableName_ + " " + tableAlias_ + kCrLf +
                  "  ON  " + SQLStringWhere(tableNameOrigin));
}

// ---- join list ------------------------------------------------------------------

int TZSQLParserJoinList::Add(std::string_view tableName, std::string_view tableAlias,
                             EZspJoinTypes joinType) {
  auto item = std::make_unique<TZSQLParserJoinItem>(tableName, joinType);
  // One more than the joins already held; this number fills the alias patterns below.
  const int n = static_cast<int>(items_.size()) + 1;
  const std::string alias = rt::Trim(tableAlias);
  const std::string pattern = rt::Trim(AliasTemplate);
  std::string made;
  if (!alias.empty()) {
    // The caller's alias goes first, then AliasTemplate, then the built-in pattern. For the third
    // join "J%02d" gives "J03", a template "T" without a percent sign gives "T3", and with neither
    // the alias is "ZSPJOIN03".
    made = alias.find('%') != std::string::npos ? FormatNumber(alias, n) : alias;
  } else if (!pattern.empty()) {
    made = pattern.find('%') != std::string::npos ? FormatNumber(pattern, n)
                                                  : pattern + std::to_string(n);
  } else {
    made = FormatNumber("ZSPJOIN%02d", n);
  }
  // Checked before the item enters the list, so an invalid alias raises and adds nothing.
  item->SetTableAlias(made);
  for (size_t i = items_.size(); i-- > 0;) {
    // A name already in the list gives the index of the join that has it, and the new item is
    // dropped, even if its table or join type differs.
    if (SameName(items_[i]->Name(), item->Name())) return static_cast<int>(i);
  }
  items_.push_back(std::move(item));
  return static_cast<int>(items_.size()) - 1;
}

// Searches from the last join back, as Add does. The list keeps ownership, and an unknown name
// gives nullptr.
TZSQLParserJoinItem* TZSQLParserJoinList::GetItemByName(std::string_view name) {
  for (size_t i = items_.size(); i-- > 0;) {
    if (SameName(items_[i]->Name(), name)) return items_[i].get();
  }
  return nullptr;
}

// Lists tables with their aliases, as in "ORDERS O, ITEMS I". The join types do not appear in this
// form; SQLStringWhere supplies the matching conditions.
std::string TZSQLParserJoinList::SQLStringFrom() const {
  std::vector<std::string> parts;
  for (const auto& item : items_) parts.push_back(item->SQLStringFrom());
  return JoinLines(parts, ", ");
}

std::string TZSQLParserJoinList::SQLStringJoin(std::string_view tableNameOrigin) {
  std::vector<std::string> parts;
  for (const auto& item : items_) parts.push_back(item->SQLStringJoin(tableNameOrigin));
  return JoinLines(parts);
}

// Each join is written against the same origin table, and the results are chained with AND on
// separate lines.
std::string TZSQLParserJoinList::SQLStringWhere(std::string_view tableNameOrigin) {
  std::vector<std::string> parts;
  for (const auto& item : items_) parts.push_back(item->SQLStringWhere(tableNameOrigin));
  return JoinLines(parts, "\r\n  AND ");
}

}  // namespace sqlparser
