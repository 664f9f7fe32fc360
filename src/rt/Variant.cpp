/*
 * Converts the value a Variant holds to the type a caller asks for, and reads and writes the
 * number and date texts this needs. The scalar accessors switch on kind() and take the value out
 * of v_; strings go through the Try functions, which return false on bad text, and the accessors
 * or StrToFloat turn that into EConvertError. Separators and date order are read from
 * GetFormatSettings() on every call, so the same text may convert differently once the settings
 * change. Empty and Null read as an empty string, zero or false, while an array raises in the
 * scalar conversions.
 */
#include "rt/Variant.h"

#include <strings.h>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "rt/Exception.h"
#include "rt/Format.h"
#include "rt/FormatSettings.h"

namespace rt {
namespace {

// Strips spaces and tabs only; a line break stays and makes the parsers below refuse the text. It
// narrows the view and copies nothing.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads a non-negative number of at most two digits at text[i], advancing i.
bool ReadTwoDigits(std::string_view text, size_t& i, int& value) {
  size_t digits = 0;
  value = 0;
  // Stops after two digits and leaves a third for the caller, which finds no separator there and
  // refuses the text.
  while (i < text.size() && digits < 2 && std::isdigit(static_cast<unsigned char>(text[i]))) {
    value = value * 10 + (text[i++] - '0');
    ++digits;
  }
  return digits > 0;
}

// Parses "h:n" or "h:n:s" and nothing else, in the settings' separator or ':'.
bool TryParseTime(std::string_view text, double& result) {
  const char sep = GetFormatSettings().TimeSeparator;
  int parts[3] = {0, 0, 0};
  size_t i = 0;
  int count = 0;
  while (count < 3) {
    // count goes up before the checks below, so it holds the number of parts read. "9:05" leaves
    // with count 2, "9" leaves with 1 and is refused further down, and "9:05:" fails here because
    // no digit follows the last separator.
    if (!ReadTwoDigits(text, i, parts[count++])) return false;
    if (i == text.size()) break;
    // After the third part nothing may follow, not even a separator.
    if (count == 3 || (text[i] != ':' && text[i] != sep)) return false;
    ++i;
  }
  if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  result = EncodeTime(parts[0], parts[1], parts[2]).Value;
  return true;
}

// Parses a date written in the short date order (day, month, year), with any
// of '/', '-', '.' or the settings' separator, and an optional time.
bool TryParseDate(std::string_view text, TDateTime& result) {
  text = TrimBlanks(text);
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (count < 3 && i < text.size()) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int n = 0;
    size_t digits = 0;
    // Five digits at most keep n at 99999 or below, so it cannot overflow.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 5) {
      n = n * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    parts[count++] = n;
    // The first two parts must be followed by a separator. Each one is checked alone, so
    // "1-2/2024" is accepted.
    if (count < 3) {
      if (i >= text.size()) return false;
      const char sep = text[i];
      if (sep != '/' && sep != '-' && sep != '.' && sep != GetFormatSettings().DateSeparator)
        return false;
      ++i;
    }
  }
  if (count != 3) return false;
  // The order follows the short date format: year first when it starts with y.
  int day = parts[0], month = parts[1], year = parts[2];
  const std::string& f = GetFormatSettings().ShortDateFormat;
  if (!f.empty() && (f[0] == 'y' || f[0] == 'Y')) {
    year = parts[0];
    month = parts[1];
    day = parts[2];
  } else if (!f.empty() && (f[0] == 'm' || f[0] == 'M')) {
    // The year stays in third place; only day and month trade places.
    month = parts[0];
    day = parts[1];
  }
  // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950.
  if (year < 100) year += year < 50 ? 2000 : 1900;
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) return false;
  double time = 0;
  const std::string_view rest = TrimBlanks(text.substr(i));
  // What follows the date must be a complete time. Anything else refuses the whole text rather
  // than dropping the rest.
  if (!rest.empty() && !TryParseTime(rest, time)) return false;
  // Written only once every check has passed, so a failed call leaves the caller's value alone.
  result = TDateTime(date.Value + time);
  return true;
}

// Being [[noreturn]], it can close a switch case without a break or a return.
[[noreturn]] void CannotConvert(const char* from, const char* to) {
  throw EConvertError(std::string("Could not convert variant of type (") + from + ") into type (" +
                      to + ")");
}

}  // namespace

// Reads an optional sign, then decimal digits, or hexadecimal ones after '$' or "0x": "-$10" gives
// -16. On failure `result` is left untouched.
bool TryStrToInt(std::string_view text, int64_t& result) {
  text = TrimBlanks(text);
  if (text.empty()) return false;
  bool negative = false;
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses a sign or a base prefix with no digit after it, such as "-" or "$".
  if (i >= text.size()) return false;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    // Tests before multiplying, since unsigned overflow would wrap unnoticed. At
    // 1844674407370955161 a further decimal digit 5 still fits 64 bits and a 6 does not.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / base) return false;
    value = value * base + digit;
  }
  // The negative side reaches one further, to -9223372036854775808. The limit holds for
  // hexadecimal too, so "$FFFFFFFFFFFFFFFF" is refused, not read as -1.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  if (value > limit) return false;
  // Negates while still unsigned; negating the lowest int64_t value as a signed number would
  // overflow.
  result = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
  return true;
}

bool TryStrToFloat(std::string_view text, double& result) {
  text = TrimBlanks(text);
  if (text.empty()) return false;
  const char sep = GetFormatSettings().DecimalSeparator;
  std::string buf;
  buf.reserve(text.size());
  for (char c : text) {
    // Both the settings' separator and '.' count as the decimal point, and there is no thousands
    // separator. With ',' set, "1.234" reads as 1.234, while "1.234,5" ends up with two points and
    // fails below. The filter also keeps out "inf" and "nan", which from_chars would accept.
    if (c == sep || c == '.')
      buf += '.';
    else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E')
      buf += c;
    else
      return false;
  }
  // Read in the C locale's terms whatever locale the process runs in.
  const char* first = buf.data();
  const char* last = buf.data() + buf.size();
  // from_chars takes no leading '+', so it is skipped here. The check after it stops "+-5" from
  // being read as -5.
  if (*first == '+') {
    ++first;
    if (first == last || *first == '-') return false;
  }
  double value;
  const auto [end, error] = std::from_chars(first, last, value);
  // Fails on a value out of range ("1e999") and on leftover characters.
  if (error != std::errc() || end != last) return false;
  result = value;
  return true;
}

int64_t StrToInt(std::string_view text) {
  int64_t result;
  // Trimming works on the callee's own view, so the message quotes the text as it was given.
  if (!TryStrToInt(text, result))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return result;
}

double StrToFloat(std::string_view text) {
  double result;
  if (!TryStrToFloat(text, result))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return result;
}

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Whole numbers below 1e15 are written without point or exponent: 3.0 gives "3", and negative
  // zero gives "0". The bound also keeps the cast within int64_t.
  if (value == std::trunc(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<int64_t>(value));
  // Written in the C locale's terms whatever locale the process runs in.
  char buf[40];
  // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as 0.3.
  const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string out(buf, written.ptr);
  const char sep = GetFormatSettings().DecimalSeparator;
  for (char& c : out) {
    if (c == '.') c = sep;
    if (c == 'e') c = 'E';
  }
  // The exponent as the class library writes it: "1E20", "1.5E-5".
  const size_t e = out.find('E');
  if (e != std::string::npos) {
    size_t digits = e + 1;
    // A '+' is removed, a '-' is kept and stepped over, then leading zeros go. The loop leaves at
    // least one digit: "E-05" becomes "E-5".
    if (out[digits] == '+') out.erase(digits, 1);
    if (out[digits] == '-') ++digits;
    while (digits + 1 < out.size() && out[digits] == '0') out.erase(digits, 1);
  }
  return out;
}

std::string Variant::AsString() const {
  switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
      return {};
    case Kind::Bool:
      return std::get<bool>(v_) ? "True" : "False";
    case Kind::Int:
      return std::to_string(std::get<int64_t>(v_));
    case Kind::Double:
      return FloatToStr(std::get<double>(v_));
    case Kind::String:
      return std::get<std::string>(v_);
    case Kind::Date: {
      const TDateTime d = std::get<TDateTime>(v_);
      std::string out = FormatDateTime(GetFormatSettings().ShortDateFormat, d);
      const TimeParts t = DecodeTime(d);
      // The time is added only when hour, minute or second is not zero, so a plain date prints as
      // a date alone.
      if (t.Hour || t.Minute || t.Second) out += FormatDateTime(" hh:nn:ss", d);
      return out;
    }
    case Kind::Array:
      CannotConvert("Array", "String");
  }
  return {};
}

int64_t Variant::AsInteger() const {
  switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
      return 0;
    case Kind::Bool:
      // True converts to -1, not 1; AsFloat does the same, so code that compares with 1 would miss
      // it.
      return std::get<bool>(v_) ? -1 : 0;
    case Kind::Int:
      return std::get<int64_t>(v_);
    case Kind::Double:
    case Kind::Date: {
      const double d =
          kind() == Kind::Double ? std::get<double>(v_) : std::get<TDateTime>(v_).Value;
      // The bound lies just under the int64_t maximum of about 9.223e18; casting a larger value,
      // an infinity or a NaN would be undefined.
      if (!std::isfinite(d) || std::fabs(d) > 9.2e18) CannotConvert("Double", "Int64");
      // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
      return static_cast<int64_t>(std::nearbyint(d));  // round half to even
    }
    case Kind::String: {
      const std::string& s = std::get<std::string>(v_);
      int64_t i;
      // Tried first because it is exact for large integers, which a double would round, and
      // because it reads hexadecimal. Texts such as "1e3" fall through to the float reading and
      // are rounded.
      if (TryStrToInt(s, i)) return i;
      double d;
      if (TryStrToFloat(s, d) && std::isfinite(d) && std::fabs(d) < 9.2e18)
        return static_cast<int64_t>(std::nearbyint(d));
      throw EConvertError("'" + s + "' is not a valid integer value");
    }
    case Kind::Array:
      CannotConvert("Array", "Int64");
  }
  return 0;
}

double Variant::AsFloat() const {
  switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
      return 0;
    case Kind::Bool:
      return std::get<bool>(v_) ? -1 : 0;
    case Kind::Int:
      return static_cast<double>(std::get<int64_t>(v_));
    case Kind::Double:
      return std::get<double>(v_);
    case Kind::Date:
      return std::get<TDateTime>(v_).Value;
    case Kind::String:
      // Unlike Null, an empty string raises here. Hexadecimal raises as well: "$10" is 16 for
      // AsInteger but no valid float.
      return StrToFloat(std::get<std::string>(v_));
    case Kind::Array:
      CannotConvert("Array", "Double");
  }
  return 0;
}

bool Variant::AsBoolean() const {
  switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
      return false;
    case Kind::Bool:
      return std::get<bool>(v_);
    case Kind::Int:
      return std::get<int64_t>(v_) != 0;
    case Kind::Double:
      return std::get<double>(v_) != 0;
    case Kind::Date:
      return std::get<TDateTime>(v_).Value != 0;
    case Kind::String: {
      const std::string& s = std::get<std::string>(v_);
      // The words are matched first, in any letter case; otherwise the text must be a number, so
      // "0" is false and "-1" is true. Other texts raise, the empty one included.
      if (strcasecmp(s.c_str(), "true") == 0) return true;
      if (strcasecmp(s.c_str(), "false") == 0) return false;
      double d;
      if (TryStrToFloat(s, d)) return d != 0;
      throw EConvertError("'" + s + "' is not a valid boolean value");
    }
    case Kind::Array:
      CannotConvert("Array", "Boolean");
  }
  return false;
}

TDateTime Variant::AsDateTime() const {
  switch (kind()) {
    case Kind::Date:
      return std::get<TDateTime>(v_);
    case Kind::String: {
      const std::string& s = std::get<std::string>(v_);
      TDateTime d;
      // A date needs three parts, so a text like "1.5" fails here and is then taken as a plain
      // number.
      if (TryParseDate(s, d)) return d;
      double f;
      if (TryStrToFloat(s, f)) return TDateTime(f);
      throw EConvertError("'" + s + "' is not a valid date");
    }
    default:
      // Empty and Null give the date of value 0, and an array raises from within AsFloat.
      return TDateTime(AsFloat());
  }
}

const Variant::Array& Variant::AsArray() const {
  // Checked first so that callers get the library's Exception instead of the one std::get would
  // throw.
  if (!IsArray()) throw Exception("Variant is not an array");
  return std::get<Array>(v_);
}

// The reference points into this variant: changes made through it alter the stored array, and it
// is valid only while the variant keeps holding that array.
Variant::Array& Variant::AsArray() {
  if (!IsArray()) throw Exception("Variant is not an array");
  return std::get<Array>(v_);
}

bool Variant::operator==(const Variant& other) const {
  const bool numeric = IsNumeric() || kind() == Kind::Date;
  const bool otherNumeric = other.IsNumeric() || other.kind() == Kind::Date;
  if (numeric && otherNumeric) {
    // Integers are compared as integers because a double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (kind() == Kind::Int && other.kind() == Kind::Int) return IntRef() == other.IntRef();
    return AsFloat() == other.AsFloat();
  }
  // Nothing is converted here: the two sides must hold the same type as well as equal values.
  return v_ == other.v_;
}

}  // namespace rt
