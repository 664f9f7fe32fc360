/*
 * Builds an SQL condition from one typed entry, keeping no state between calls. QbeCondition trims
 * the entry, SplitOperator separates the comparison from its value, and the field's type then
 * picks the path. The integer, float, date and boolean paths raise on a value they can't parse,
 * before a condition is returned. Types outside those four fall through to TextCondition, which
 * relies on SqlQuoted to keep the value inside its literal.
 */
#include "suite/QbeCondition.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "rt/DateTime.h"
#include "rt/Exception.h"
#include "rt/FormatSettings.h"
#include "rt/Text.h"
#include "rt/Variant.h"

namespace suite {
namespace {

// The operator is one of the literals listed in SplitOperator, so the view stays valid after the
// entry's own text is gone.
struct TComparison {
  std::string_view op;
  std::string value;
};

TComparison SplitOperator(std::string_view entry) {
  // The two-character operators must come first: with ">" ahead of ">=", the entry ">=5" would
  // split into ">" and the value "=5".
  static constexpr std::array<std::string_view, 6> kOperators = {">=", "<=", "<>", "=", ">", "<"};
  for (std::string_view op : kOperators)
    if (entry.substr(0, op.size()) == op) return {op, rt::Trim(entry.substr(op.size()))};
  // No operator means equality. The value needs no trimming here because QbeCondition has already
  // trimmed the entry.
  return {"=", std::string(entry)};
}

std::string NumberLiteral(const std::string& text) {
  const double value = rt::StrToFloat(text);
  // Infinities and NaN have no numeric literal in SQL, so they are refused like any other bad
  // number.
  if (!std::isfinite(value))
    throw rt::EConvertError("'" + text + "' is not a valid floating point value");
  std::array<char, 64> buffer{};
  // to_chars ignores the locale and always writes a point as decimal separator, whatever separator
  // the person typed. It gives the shortest text that reads back as the same double, which 64
  // characters hold easily.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

bool IsDateSeparator(char c) {
  return c == rt::GetFormatSettings().DateSeparator || c == '/' || c == '-' || c == '.';
}

// Reads "d/m/yyyy" or "yyyy-m-d"; false when the text is no whole date.
bool ParseDate(std::string_view text, rt::TDateTime& result) {
  int parts[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  int part = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // Four digits at most per group keeps each part below 10000, so the multiplication can't
      // overflow.
      if (digits[part] == 4) return false;
      parts[part] = parts[part] * 10 + (c - '0');
      ++digits[part];
    } else if (IsDateSeparator(c) && part < 2 && digits[part] > 0) {
      ++part;
    } else {
      return false;
    }
  }
  if (part != 2 || digits[2] == 0) return false;
  // A first group of four digits means year first: "2025-3-1" is 1 March 2025. Otherwise the last
  // group must have four digits, so "1/3/25" is refused rather than given a guessed century.
  if (digits[0] == 4) return rt::TryEncodeDate(parts[0], parts[1], parts[2], result);
  if (digits[2] != 4) return false;
  return rt::TryEncodeDate(parts[2], parts[1], parts[0], result);
}

std::string DateLiteral(const rt::DateParts& d, const char* time) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d %s'", d.Year, d.Month, d.Day, time);
  return buffer;
}

// The first instant of the day and the first of the next day, from the date
// value; the last day a date can hold has no next day, and its end is its
// last instant instead.
struct TDayBounds {
  std::string Start;
  std::string End;
  bool EndIsInside = false;
};

TDayBounds BoundsOf(rt::TDateTime day) {
  const rt::DateParts d = rt::DecodeDate(day);
  rt::TDateTime next;
  // Decoding value + 1 rolls over months and years (31/01 gives 01/02); encoding the result again
  // tells whether that next day exists.
  const rt::DateParts after = rt::DecodeDate(rt::TDateTime(day.Value + 1));
  if (!rt::TryEncodeDate(after.Year, after.Month, after.Day, next))
    return {DateLiteral(d, "00:00:00"), DateLiteral(d, "23:59:59.999"), true};
  return {DateLiteral(d, "00:00:00"), DateLiteral(after, "00:00:00"), false};
}

// Columns may carry a time of day, so one date stands for a half-open range. For 5/3/2025, "="
// becomes >= '2025-03-05 00:00:00' AND < '2025-03-06 00:00:00', "<=" becomes < the 6th, and ">"
// becomes >= the 6th.
std::string DateCondition(const std::string& column, const TComparison& c) {
  rt::TDateTime day;
  if (!ParseDate(c.value, day)) throw rt::EConvertError("'" + c.value + "' is not a valid date");
  const TDayBounds bounds = BoundsOf(day);
  const std::string before = bounds.EndIsInside ? " <= " : " < ";
  const std::string after = bounds.EndIsInside ? " > " : " >= ";
  if (c.op == "=") {
    if (bounds.EndIsInside) return column + " >= " + bounds.Start;
    return column + " >= " + bounds.Start + " AND " + column + " < " + bounds.End;
  }
  if (c.op == "<>") {
    if (bounds.EndIsInside) return column + " < " + bounds.Start;
    // This OR is why the caller must wrap the condition in parentheses before joining it to others
    // with AND.
    return column + " < " + bounds.Start + " OR " + column + " >= " + bounds.End;
  }
  if (c.op == ">") return column + after + bounds.End;
  if (c.op == "<=") return column + before + bounds.End;
  // Only ">=" and "<" get here; both compare with the start of the day.
  return column + " " + std::string(c.op) + " " + bounds.Start;
}

// The escape character of LIKE patterns.
constexpr char kLikeEscape = '\\';

// A pattern compared with LIKE: "*" and "%" stand for any text; every other
// character, "_" included, stands for itself. Returns the pattern and whether
// it needs an ESCAPE clause.
std::pair<std::string, bool> LikePattern(std::string_view value) {
  std::string pattern;
  bool escaped = false;
  for (char c : value) {
    if (c == '*') {
      pattern += '%';
      continue;
    }
    // "A_1*" becomes "A\_1%" and asks for an ESCAPE clause. A typed "%" passes through as a
    // wildcard, with no way to search for it literally in a pattern.
    if (c == '_' || c == kLikeEscape) {
      pattern += kLikeEscape;
      escaped = true;
    }
    pattern += c;
  }
  return {pattern, escaped};
}

std::string TextCondition(const std::string& column, const TComparison& c, bool upperCase) {
  std::string value = upperCase ? rt::UpperCase(c.value) : c.value;
  const bool pattern = value.find_first_of("*%") != std::string::npos;
  // With ">", "<", ">=" or "<=" a "*" or "%" is an ordinary character and the value is compared as
  // typed.
  if (pattern && (c.op == "=" || c.op == "<>")) {
    // LIKE folds only unaccented letters; upper-casing the column as well
    // matches "Peña01" with "PEÑA*".
    const auto [like, escaped] = LikePattern(value);
    std::string condition = upperCase ? "UPPER(" + column + ")" : column;
    condition += c.op == "=" ? " LIKE " : " NOT LIKE ";
    condition += SqlQuoted(like);
    if (escaped) condition += " ESCAPE " + SqlQuoted(std::string(1, kLikeEscape));
    return condition;
  }
  // Here the column is left as it is even when the value was upper-cased; only patterns wrap it in
  // UPPER.
  return column + " " + std::string(c.op) + " " + SqlQuoted(value);
}

}  // namespace

std::string SqlQuoted(std::string_view text) {
  return "'" + rt::ReplaceAll(text, "'", "''") + "'";
}

std::string QbeCondition(const TQbeField& field, std::string_view entry, bool upperCase) {
  const std::string trimmed = rt::Trim(entry);
  // An empty result tells the caller to add no condition. An operator alone is not blank: "<>" on
  // a text field gives column <> ''.
  if (trimmed.empty()) return {};
  const TComparison c = SplitOperator(trimmed);
  const std::string& column = field.Expression.empty() ? field.Name : field.Expression;
  const std::string op(c.op);
  if (data::IsIntegerType(field.Type))
    return column + " " + op + " " + std::to_string(rt::StrToInt(c.value));
  if (data::IsFloatType(field.Type)) return column + " " + op + " " + NumberLiteral(c.value);
  if (data::IsDateType(field.Type)) return DateCondition(column, c);
  if (field.Type == data::TFieldType::Boolean) {
    const std::string v = rt::UpperCase(c.value);
    const bool yes = v == "S" || v == "1" || v == "TRUE" || v == "SI" || v == "SÍ";
    // Unrecognized words raise instead of counting as false.
    if (!yes && v != "N" && v != "0" && v != "FALSE" && v != "NO")
      throw rt::EConvertError("'" + c.value + "' is not a valid boolean value");
    return column + " " + op + " " + (yes ? "1" : "0");
  }
  return TextCondition(column, c, upperCase);
}

}  // namespace suite
