/*
 * Gives an SQLite connection the text comparison, conversions, clock and string functions that the
 * module's SQL relies on, and turns dates into text and back. RegisterSqlFunctions hands the
 * callbacks to SQLite, which then calls them while statements run. ZN_CAST and ZN_CONVERT both end
 * in CastValue, which parses the type name, looks up its class in the table of SqlTypes and passes
 * the value to one converter per class. A failure inside a callback becomes an SQLite error on the
 * statement, while a refused registration throws. Dates leave as text from FormatDateText, and
 * ParseDateText reads that same form back.
 */
#include "appserver/SqlFunctions.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "appserver/SqlTypes.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace appserver {
namespace {

// Takes off blanks but no tabs or other white space. The result is a view into the caller's text,
// so it lives no longer than that text.
std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// SQLite passes lengths and no terminating NUL, so the texts are handled as views. Both sides lose
// their trailing blanks first, which makes 'AB' and 'AB  ' equal in comparisons, sorting and
// unique indexes that use this collation.
int CompareTextColumns(void*, int lengthA, const void* a, int lengthB, const void* b) {
  const std::string_view x = TrimTrailingBlanks({static_cast<const char*>(a), size_t(lengthA)});
  const std::string_view y = TrimTrailingBlanks({static_cast<const char*>(b), size_t(lengthB)});
  return rt::CompareText(x, y);
}

std::string_view ValueText(sqlite3_value* v) {
  // The text must be asked for before the byte count: this call may convert the value, and
  // sqlite3_value_bytes then gives the size of the converted text. The view points into the
  // value's own memory, so it must not be kept after the callback returns.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return {text ? text : "", size_t(sqlite3_value_bytes(v))};
}

// A target type of CAST or CONVERT: its name upper-cased and its precision and
// scale or length ("NUMERIC(12,0)", "VARCHAR(20)", "INT").
struct TargetType {
  std::string Name;
  int First = -1;
  int Second = -1;
};

// "numeric(12,0)" gives NUMERIC, 12 and 0. A number that is not written stays -1, and
// "VARCHAR(MAX)" gives 0 because strtol finds no digits; the converters treat both as not given.
TargetType ParseTargetType(std::string_view text) {
  TargetType t;
  const size_t open = text.find('(');
  t.Name = rt::UpperCase(rt::Trim(text.substr(0, open)));
  if (open != std::string_view::npos) {
    // strtol needs a terminating NUL, which a view does not promise, hence the copy.
    const std::string inner(text.substr(open + 1));
    char* end = nullptr;
    t.First = static_cast<int>(std::strtol(inner.c_str(), &end, 10));
    if (end && *end == ',') t.Second = static_cast<int>(std::strtol(end + 1, nullptr, 10));
  }
  return t;
}

// The table matches by prefix, so INTEGER falls in the class of INT.
TypeClass ClassOf(const std::string& name) {
  return ClassifySqlType(name).Cast;
}

// Compares exact upper-case names, as ParseTargetType leaves them. A name without a branch of its
// own, such as INT or INTEGER, gets the 32-bit range.
void IntegerRange(const std::string& name, int64_t& low, int64_t& high) {
  if (name == "SMALLINT") {
    low = -32768, high = 32767;
  } else if (name == "TINYINT") {
    low = 0, high = 255;
  } else if (name == "BIGINT") {
    low = std::numeric_limits<int64_t>::min(), high = std::numeric_limits<int64_t>::max();
  } else {
    low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
  }
}

std::string LowerName(const std::string& name) {
  return rt::LowerCase(name);
}

// Whole text is a decimal number: optional sign, digits, optional fraction;
// `allowExponent` also takes "1e5".
bool IsNumberText(std::string_view s, bool allowExponent) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, "-" and "." do
  // not.
  if (digits == 0) return false;
  if (allowExponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    // An exponent mark without digits, as in "1e" or "1e+", is refused.
    if (i == start) return false;
  }
  // Anything left over refuses the text. Without this test strtod would quietly read "12abc" as
  // 12.
  return i == s.size();
}

// Checks the form and not the size: a text of thirty digits passes here, and the caller has to
// catch the overflow.
bool IsIntegerText(std::string_view s) {
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// SQLite copies the message, so callers may pass a temporary string.
void ResultError(sqlite3_context* ctx, const std::string& message) {
  sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

// Integers are range-checked, floats lose their fraction first, and text must be a whole number:
// '12' converts but '12.5' is an error.
void CastToInteger(sqlite3_context* ctx, sqlite3_value* v, const TargetType& type) {
  int64_t low, high;
  IntegerRange(type.Name, low, high);
  const std::string overflow =
      "Arithmetic overflow error converting expression to data type " + LowerName(type.Name) + ".";
  double number = 0;
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      const int64_t i = sqlite3_value_int64(v);
      if (i < low || i > high) return ResultError(ctx, overflow);
      return sqlite3_result_int64(ctx, i);
    }
    case SQLITE_FLOAT:
      // Cuts toward zero before the range test, so 2.9 gives 2, -2.9 gives -2, and 255.9 still
      // fits TINYINT as 255.
      number = std::trunc(sqlite3_value_double(v));
      break;
    default: {
      const std::string text = rt::Trim(ValueText(v));
      if (!IsIntegerText(text))
        return ResultError(ctx, "Conversion failed when converting the varchar value '" +
                                    std::string(ValueText(v)) + "' to data type " +
                                    LowerName(type.Name) + ".");
      // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
      // look like a new one.
      errno = 0;
      const long long i = std::strtoll(text.c_str(), nullptr, 10);
      if (errno == ERANGE || i < low || i > high) return ResultError(ctx, overflow);
      return sqlite3_result_int64(ctx, i);
    }
  }
  if (!(number >= double(low) && number <= double(high))) return ResultError(ctx, overflow);
  sqlite3_result_int64(ctx, static_cast<int64_t>(number));
}

// Rounds half away from zero to the scale, then checks the size. For NUMERIC(5,2), 123.456 becomes
// 12346 / 100 = 123.46, and the limit is 10^(5-2) = 1000.
void CastToDecimal(sqlite3_context* ctx, sqlite3_value* v, const TargetType& type) {
  // Without numbers in parentheses the type counts as NUMERIC(18,0).
  const int precision = type.First > 0 ? type.First : 18;
  const int scale = type.Second > 0 ? type.Second : 0;
  double number = 0;
  if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
    number = sqlite3_value_double(v);
  } else {
    const std::string text = rt::Trim(ValueText(v));
    // An exponent is refused here, though CastToFloat takes one: '1e5' converts to FLOAT but not
    // to NUMERIC.
    if (!IsNumberText(text, false))
      return ResultError(ctx, "Error converting data type varchar to numeric.");
    number = std::strtod(text.c_str(), nullptr);
  }
  const double factor = std::pow(10.0, scale);
  const double rounded = std::round(number * factor) / factor;
  // Tested after rounding, since rounding can add a digit: 999.996 as NUMERIC(5,2) becomes 1000
  // and overflows.
  if (std::fabs(rounded) >= std::pow(10.0, precision - scale))
    return ResultError(ctx, "Arithmetic overflow error converting varchar to data type numeric.");
  // With no decimals the result is an SQLite integer, so 2.5 as NUMERIC(12,0) gives the integer 3.
  // The bound lies just below the int64 limit; larger values stay floats, as the cast could not
  // hold them.
  if (scale == 0 && std::fabs(rounded) < 9.2e18)
    sqlite3_result_int64(ctx, static_cast<int64_t>(rounded));
  else
    sqlite3_result_double(ctx, rounded);
}

// MONEY and SMALLMONEY come here too, because the type table puts them in the Float class.
void CastToFloat(sqlite3_context* ctx, sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
    return sqlite3_result_double(ctx, sqlite3_value_double(v));
  const std::string text = rt::Trim(ValueText(v));
  if (!IsNumberText(text, true))
    return ResultError(ctx, "Error converting data type varchar to float.");
  sqlite3_result_double(ctx, std::strtod(text.c_str(), nullptr));
}

void CastToText(sqlite3_context* ctx, sqlite3_value* v, const TargetType& type) {
  std::string_view text;
  char buffer[32];
  if (sqlite3_value_type(v) == SQLITE_FLOAT) {
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
    const int n = std::snprintf(buffer, sizeof buffer, "%.15g", sqlite3_value_double(v));
    text = {buffer, size_t(n)};
  } else {
    text = ValueText(v);
  }
  const std::string_view kept =
      type.First > 0 ? rt::FirstCharacters(text, static_cast<size_t>(type.First)) : text;
  // The text may lie in the local buffer, so SQLite must take its own copy before this returns.
  sqlite3_result_text(ctx, kept.data(), static_cast<int>(kept.size()), SQLITE_TRANSIENT);
}

// TDateTime counts from 30 December 1899, which makes 1 January 1900 day 2; hence the 2 added to a
// number, and 0 gives "1900-01-01 00:00:00".
void CastToDate(sqlite3_context* ctx, sqlite3_value* v) {
  rt::TDateTime date;
  if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
    // A number counts days from 1 January 1900, as on the suite's database.
    date = rt::TDateTime(sqlite3_value_double(v) + 2.0);
  } else {
    const std::string text = rt::Trim(ValueText(v));
    int y, m, d;
    bool ok = ParseDateText(text, date);
    // The compact form is tried after the dashed one fails: '20240229' splits into 2024, 2 and 29.
    if (!ok && text.size() == 8 && IsIntegerText(text) &&
        std::sscanf(text.c_str(), "%4d%2d%2d", &y, &m, &d) == 3)
      ok = rt::TryEncodeDate(y, m, d, date);
    if (!ok)
      return ResultError(ctx,
                         "Conversion failed when converting date and/or time from character "
                         "string.");
  }
  char out[kDateTextCapacity];
  const size_t n = FormatDateText(date, out);
  sqlite3_result_text(ctx, out, static_cast<int>(n), SQLITE_TRANSIENT);
}

void CastValue(sqlite3_context* ctx, sqlite3_value* value, std::string_view typeText) {
  // NULL is answered before the type is looked at, so even an unsupported type gives NULL for it.
  if (sqlite3_value_type(value) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const TargetType type = ParseTargetType(typeText);
  switch (ClassOf(type.Name)) {
    case TypeClass::Integer:
      return CastToInteger(ctx, value, type);
    case TypeClass::Decimal:
      return CastToDecimal(ctx, value, type);
    case TypeClass::Float:
      return CastToFloat(ctx, value);
    case TypeClass::Text:
      return CastToText(ctx, value, type);
    case TypeClass::Date:
      return CastToDate(ctx, value);
    // Besides unlisted names this covers listed types such as BIT, TIME and BLOB, which have
    // storage but no conversion.
    case TypeClass::Unknown:
      break;
  }
  ResultError(ctx, "Type '" + std::string(typeText) + "' is not supported in CAST or CONVERT");
}

// ZN_CAST(value, 'type'): CAST(value AS type).
void CastFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  CastValue(ctx, argv[0], ValueText(argv[1]));
}

// ZN_CONVERT('type', value [, style]): the style of a conversion is accepted
// only where it changes nothing (numbers and text).
void ConvertFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const std::string_view type = ValueText(argv[0]);
  // With a third argument, Integer, Decimal and Float targets pass and the style is not read; text
  // and date targets are refused. This runs before CastValue, so a NULL value does not avoid the
  // error.
  if (argc > 2 && ClassOf(ParseTargetType(type).Name) != TypeClass::Integer &&
      ClassOf(ParseTargetType(type).Name) != TypeClass::Decimal &&
      ClassOf(ParseTargetType(type).Name) != TypeClass::Float)
    return ResultError(
        ctx, "CONVERT with a style is not supported for type '" + std::string(type) + "'");
  CastValue(ctx, argv[1], type);
}

void GetDateFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  // The pointer is the `clock` given at registration, and it is called afresh at each evaluation.
  const auto* clock = static_cast<const std::function<rt::TDateTime()>*>(sqlite3_user_data(ctx));
  char out[kDateTextCapacity];
  const size_t n = FormatDateText((*clock)(), out);
  sqlite3_result_text(ctx, out, static_cast<int>(n), SQLITE_TRANSIENT);
}

// LEN(text): characters without the trailing blanks.
void LenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string_view text = TrimTrailingBlanks(ValueText(argv[0]));
  int64_t count = 0;
  // Counts the bytes that do not continue a UTF-8 character: 'Año  ' is trimmed to four bytes and
  // gives 3.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  sqlite3_result_int64(ctx, count);
}

// The case function is a template argument because SQLite takes a plain function pointer; each
// instance is one.
template <std::string (*Change)(std::string_view)>
void ChangeCaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string changed = Change(ValueText(argv[0]));
  sqlite3_result_text(ctx, changed.data(), static_cast<int>(changed.size()), SQLITE_TRANSIENT);
}

void Check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK)
    throw rt::Exception(std::string("Cannot register ") + what + ": " + sqlite3_errmsg(db));
}

// Returns -1 at the first character that is not a digit, signs included. The caller must make sure
// that the range lies within `s`.
int Digits(std::string_view s, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

}  // namespace

void RegisterSqlFunctions(sqlite3* db, const std::function<rt::TDateTime()>* clock) {
  // Deterministic functions may be evaluated once for constant arguments and used in indexes.
  // GETDATE must stay without this flag, as its answer changes.
  const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  Check(db, sqlite3_create_collation(db, kTextCollation, SQLITE_UTF8, nullptr, CompareTextColumns),
        "collation");
  Check(db,
        sqlite3_create_collation(db, "SQL_Latin1_General_CP1_CI_AS", SQLITE_UTF8, nullptr,
                                 CompareTextColumns),
        "collation");
  Check(db,
        sqlite3_create_function(db, "ZN_CAST", 2, pure, nullptr, CastFunction, nullptr, nullptr),
        "ZN_CAST");
  // SQLite registers a function per argument count, so the optional style needs a second
  // registration.
  for (int argc : {2, 3})
    Check(db,
          sqlite3_create_function(db, "ZN_CONVERT", argc, pure, nullptr, ConvertFunction, nullptr,
                                  nullptr),
          "ZN_CONVERT");
  if (clock)
    Check(db,
          sqlite3_create_function(db, "GETDATE", 0, SQLITE_UTF8,
                                  const_cast<void*>(static_cast<const void*>(clock)),
                                  GetDateFunction, nullptr, nullptr),
          "GETDATE");
  Check(db, sqlite3_create_function(db, "LEN", 1, pure, nullptr, LenFunction, nullptr, nullptr),
        "LEN");
  // Takes the place of SQLite's own UPPER, which by default changes ASCII letters alone; LOWER
  // below does the same.
  Check(db,
        sqlite3_create_function(db, "UPPER", 1, pure, nullptr, ChangeCaseFunction<rt::UpperCase>,
                                nullptr, nullptr),
        "UPPER");
  Check(db,
        sqlite3_create_function(db, "LOWER", 1, pure, nullptr, ChangeCaseFunction<rt::LowerCase>,
                                nullptr, nullptr),
        "LOWER");
}

namespace {

// `value` (0 or more) as `width` digits, then `separator` unless it is NUL.
char* PutDigits(char* out, int value, int width, char separator) {
  // Fills from the right, so 7 in width 2 gives "07". Digits beyond the width are lost, so the
  // value must fit.
  for (int k = width - 1; k >= 0; --k, value /= 10) out[k] = static_cast<char>('0' + value % 10);
  out += width;
  if (separator) *out++ = separator;
  return out;
}

size_t PrintedDateText(const rt::DateParts& d, const rt::TimeParts& t, char* out) {
  const int n =
      t.Millisecond != 0
          ? std::snprintf(out, kDateTextCapacity, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.Year,
                          d.Month, d.Day, t.Hour, t.Minute, t.Second, t.Millisecond)
          : std::snprintf(out, kDateTextCapacity, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month,
                          d.Day, t.Hour, t.Minute, t.Second);
  return static_cast<size_t>(n);
}

}  // namespace

// Written digit by digit, as the dates of every bound value and read cell
// pass here; years outside 0..9999 take printf's spelling.
size_t FormatDateText(rt::TDateTime value, char* out) {
  const rt::DateParts d = rt::DecodeDate(value);
  const rt::TimeParts t = rt::DecodeTime(value);
  // PutDigits has room for four year digits and no sign, so other years go through snprintf.
  if (d.Year < 0 || d.Year > 9999) return PrintedDateText(d, t, out);
  char* end = PutDigits(out, d.Year, 4, '-');
  end = PutDigits(end, d.Month, 2, '-');
  end = PutDigits(end, d.Day, 2, ' ');
  end = PutDigits(end, t.Hour, 2, ':');
  end = PutDigits(end, t.Minute, 2, ':');
  // The point is written when milliseconds follow; 5 of them give ".005".
  end = PutDigits(end, t.Second, 2, t.Millisecond != 0 ? '.' : '\0');
  if (t.Millisecond != 0) end = PutDigits(end, t.Millisecond, 3, '\0');
  *end = '\0';
  return static_cast<size_t>(end - out);
}

std::string DateText(rt::TDateTime value) {
  char out[kDateTextCapacity];
  return std::string(out, FormatDateText(value, out));
}

// `result` is set on success alone; a refused text leaves it untouched.
bool ParseDateText(std::string_view s, rt::TDateTime& result) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
  const int year = Digits(s, 0, 4), month = Digits(s, 5, 2), day = Digits(s, 8, 2);
  if (year < 0 || month < 0 || day < 0) return false;
  rt::TDateTime date;
  if (!rt::TryEncodeDate(year, month, day, date)) return false;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (s.size() > 10) {
    // A time needs at least hour and minute, so "2024-01-31 10" and a date with one trailing blank
    // are refused.
    if ((s[10] != ' ' && s[10] != 'T') || s.size() < 16 || s[13] != ':') return false;
    hour = Digits(s, 11, 2), minute = Digits(s, 14, 2);
    size_t at = 16;
    // An incomplete ":5" leaves `at` on the colon, which the fraction test below then refuses.
    if (s.size() >= 19 && s[16] == ':') second = Digits(s, 17, 2), at = 19;
    if (at < s.size()) {
      if (s[at] != '.' || at + 1 == s.size()) return false;
      // Each digit weighs a tenth of the one before: ".12" gives 100 + 20 = 120 ms. From the
      // fourth digit on the weight is 0, so ".1239" is cut to 123.
      int scale = 100;
      for (size_t i = at + 1; i < s.size(); ++i, scale /= 10) {
        if (s[i] < '0' || s[i] > '9') return false;
        millisecond += (s[i] - '0') * scale;
      }
    }
    // Also catches the -1 that Digits returns for a part that is not a number.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
      return false;
  }
  // The time as a fraction of a day of 86,400,000 ms: 06:00 gives 0.25.
  const double time =
      (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
  // The day is the whole part below the value and the time what lies above
  // it, also before 30 December 1899 (as rt reads a date).
  result = rt::TDateTime(date.Value + time);
  return true;
}

}  // namespace appserver
