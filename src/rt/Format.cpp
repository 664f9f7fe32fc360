/*
 * Renders dates, floating-point numbers and money from text patterns, taking separators from the
 * shared FormatSettings. FormatDateTime walks its pattern once and writes straight to the output.
 * FormatFloat works in two stages: ParseNumberPattern reduces the pattern to counts and literal
 * text, then FormatNumber rounds the magnitude to decimal digits and assembles sign, prefix,
 * integer, fraction and suffix. FormatMoney is FormatFloat with a pattern built from the currency
 * symbol.
 */
#include "rt/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "rt/FormatSettings.h"
#include "rt/Variant.h"

namespace rt {
namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

void AppendNumber(std::string& out, int value, size_t width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(width), value);
  out += buf;
}

// Copies the quoted text that starts at pattern[i] (the quote) and returns the
// position after the closing quote; an unclosed quote runs to the end.
size_t AppendQuoted(std::string& out, std::string_view pattern, size_t i) {
  const size_t close = pattern.find(pattern[i], i + 1);
  const size_t end = close == std::string_view::npos ? pattern.size() : close;
  out.append(pattern.substr(i + 1, end - i - 1));
  return close == std::string_view::npos ? pattern.size() : close + 1;
}

// What a number pattern asks for.
struct NumberPattern {
  std::string prefix;
  std::string suffix;
  bool thousands = false;
  int minIntegerDigits = 0;
  int requiredDecimals = 0;
  int decimals = 0;
};

NumberPattern ParseNumberPattern(std::string_view pattern) {
  NumberPattern p;
  bool inNumber = false, afterPoint = false, zeroSeen = false;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    std::string& literal = inNumber ? p.suffix : p.prefix;
    if (c == '\'' || c == '"') {
      i = AppendQuoted(literal, pattern, i);
      continue;
    }
    if (c == '0' || c == '#') {
      inNumber = true;
      if (afterPoint) {
        ++p.decimals;
        // Decimals up to the last '0' are required: "0.0#" gives decimals 2 and requiredDecimals
        // 1, while "0.#0" requires both.
        if (c == '0') p.requiredDecimals = p.decimals;
      } else {
        zeroSeen = zeroSeen || c == '0';
        // From the first '0' on, each integer placeholder forces a digit, so "#,##0" asks for one
        // and "0,000" for four.
        if (zeroSeen) ++p.minIntegerDigits;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      p.thousands = true;
    } else {
      literal += c;
    }
    ++i;
  }
  return p;
}

// The decimal digits of a non-negative value taken on 15 significant digits
// and rounded half away from zero to `decimals` places. `point` is the number
// of digits before the decimal point (it may be negative or exceed the digits).
struct Decimal {
  std::string digits;
  int point = 0;
};

Decimal RoundHalfAwayFromZero(double magnitude, int decimals) {
  char buf[48];
  // Fourteen places after the leading digit make 15 significant digits, which turns the binary
  // 1.00499999999999989 back into 1.00500000000000 before the rounding decision.
  const char* end =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14).ptr;
  Decimal d;
  d.digits += buf[0];
  d.digits.append(buf + 2, 14);
  const char* exponent = std::find(static_cast<const char*>(buf), end, 'e') + 1;
  if (*exponent == '+') ++exponent;
  int power = 0;
  std::from_chars(exponent, end, power);
  d.point = power + 1;
  // keep is how many leading digits survive. For 1.005 with two decimals, point is 1 and keep is
  // 3, so digits[3], a '5', rounds 100 up to 101. A negative keep means the value is too small to
  // reach even the rounding digit.
  const int keep = d.point + decimals;
  if (keep < 0) {
    d.digits.clear();
  } else if (keep < static_cast<int>(d.digits.size())) {
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
      int k = keep - 1;
      while (k >= 0 && d.digits[k] == '9') d.digits[k--] = '0';
      // Every kept digit was 9, or none was kept: 9.995 to two decimals goes from 999 to 000 and
      // then 1000 with point 2, giving 10.00.
      if (k < 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
      } else {
        ++d.digits[k];
      }
    }
  }
  return d;
}

char DigitAt(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

std::string GroupThousands(const std::string& integer, char separator) {
  std::string out;
  out.reserve(integer.size() + integer.size() / 3);
  for (size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) out += separator;
    out += integer[i];
  }
  return out;
}

std::string FormatNumber(const NumberPattern& p, double value) {
  const FormatSettings& fs = GetFormatSettings();
  const Decimal d = RoundHalfAwayFromZero(std::fabs(value), p.decimals);

  std::string integer;
  for (int i = 0; i < d.point; ++i) integer += DigitAt(d, i);
  // Zero has point 1 and would yield "0"; stripping it leaves the padding below to decide, so 0
  // under the pattern "#" gives an empty text.
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (static_cast<int>(integer.size()) < p.minIntegerDigits)
    integer.insert(0, p.minIntegerDigits - integer.size(), '0');
  if (p.thousands) integer = GroupThousands(integer, fs.ThousandSeparator);

  std::string fraction;
  for (int i = 0; i < p.decimals; ++i) fraction += DigitAt(d, d.point + i);
  while (static_cast<int>(fraction.size()) > p.requiredDecimals && fraction.back() == '0')
    fraction.pop_back();

  // Tested on the rounded digits, so -0.001 with two decimals loses its sign.
  const bool zero = d.digits.find_first_not_of('0') == std::string::npos;
  std::string out = std::signbit(value) && !zero ? "-" : "";
  out += p.prefix;
  out += integer;
  if (!fraction.empty()) {
    out += fs.DecimalSeparator;
    out += fraction;
  }
  out += p.suffix;
  return out;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  const FormatSettings& fs = GetFormatSettings();
  const DateParts date = DecodeDate(value);
  const TimeParts time = DecodeTime(value);
  std::string out;
  bool afterHour = false;  // an m right after an h is the minute
  for (size_t i = 0; i < pattern.size();) {
    const char c = AsciiLower(pattern[i]);
    size_t run = 1;
    while (i + run < pattern.size() && AsciiLower(pattern[i + run]) == c) ++run;
    const size_t width = std::min<size_t>(run, 2);
    switch (c) {
      case 'd':
        AppendNumber(out, date.Day, width);
        break;
      case 'm':
        AppendNumber(out, afterHour ? time.Minute : date.Month, width);
        break;
      case 'y':
        AppendNumber(out, run <= 2 ? date.Year % 100 : date.Year, run <= 2 ? 2 : 4);
        break;
      case 'h':
        AppendNumber(out, time.Hour, width);
        break;
      case 'n':
        AppendNumber(out, time.Minute, width);
        break;
      case 's':
        AppendNumber(out, time.Second, width);
        break;
      case '\'':
      case '"':
        i = AppendQuoted(out, pattern, i);
        continue;
      default:
        out += c == '/' ? fs.DateSeparator : c == ':' ? fs.TimeSeparator : pattern[i];
        ++i;
        continue;
    }
    // Quoted text and separators skip this line, so the mm of "hh:mm" is still the minute, while
    // another letter field in between makes it the month again.
    afterHour = c == 'h';
    // A run of y is consumed whole, other letters at most two at a time: "ddd" is read as dd
    // followed by d.
    i += c == 'y' ? run : width;
  }
  return out;
}

std::string FormatFloat(std::string_view pattern, double value) {
  if (pattern.empty() || !std::isfinite(value)) return FloatToStr(value);
  return FormatNumber(ParseNumberPattern(pattern), value);
}

std::string MoneyPattern() {
  const std::string& symbol = GetFormatSettings().CurrencyString;
  if (symbol.find_first_of("0#.,'\"") == std::string::npos) return symbol + " #,##0.00";
  // Unquoted, a symbol such as "Kr." would have its point taken as the decimal mark. Single quotes
  // serve when the symbol itself holds a double one.
  const char quote = symbol.find('"') == std::string::npos ? '"' : '\'';
  return quote + symbol + quote + " #,##0.00";
}

std::string FormatMoney(double value) {
  return FormatFloat(MoneyPattern(), value);
}

}  // namespace rt
