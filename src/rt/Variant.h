// A value of any of the kinds the system passes around: in remote calls, in
// parameters and in data-set cells. Conversions follow the class library's
// rules: null and empty read as "" when text is asked and as 0 when a number is
// asked; text converts to a number only when it is one, and otherwise raises
// rt::EConvertError naming the text. Copies are deep (arrays included).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rt/DateTime.h"

namespace rt {

class Variant {
 public:
  enum class Kind : uint8_t { Empty, Null, Bool, Int, Double, String, Date, Array };
  using Array = std::vector<Variant>;

  Variant() = default;  // empty (unassigned)
  Variant(bool b) : v_(b) {}
  Variant(int i) : v_(static_cast<int64_t>(i)) {}
  Variant(long i) : v_(static_cast<int64_t>(i)) {}
  Variant(long long i) : v_(static_cast<int64_t>(i)) {}
  Variant(unsigned i) : v_(static_cast<int64_t>(i)) {}
  Variant(double d) : v_(d) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(TDateTime d) : v_(d) {}
  Variant(Array a) : v_(std::move(a)) {}

  static Variant Null() {
    Variant v;
    v.v_ = NullTag{};
    return v;
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsEmpty() const { return kind() == Kind::Empty; }
  bool IsNull() const { return kind() == Kind::Null; }
  // Null or empty: no value at all.
  bool IsNullOrEmpty() const { return IsEmpty() || IsNull(); }
  bool IsNumeric() const { return kind() == Kind::Int || kind() == Kind::Double; }
  bool IsArray() const { return kind() == Kind::Array; }

  // Text of the value: "" for null and empty, "True"/"False", integers in
  // decimal, floats with up to 15 significant digits and the settings' decimal
  // separator (whole floats without decimals), dates as the short date format
  // followed by " hh:nn:ss" when they carry a time.
  std::string AsString() const;
  // Raises EConvertError for text that is not an integer, and for floats out of
  // range. Floats are rounded as the class library does (banker's rounding).
  int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  // Text reads as a date in the short date format's order of day, month and
  // year (separated by '/', '-', '.' or the settings' date separator; years of
  // two figures below 50 in the 2000s), optionally followed by "h:n" or
  // "h:n:s", or else as a day number; anything else raises EConvertError
  // "'<text>' is not a valid date". Null and empty read as the zero date.
  TDateTime AsDateTime() const;

  // REQUIRES: IsArray(). Raises rt::Exception otherwise.
  const Array& AsArray() const;
  Array& AsArray();

  // Direct access without conversion. REQUIRES: the kind matches.
  const std::string& StringRef() const { return std::get<std::string>(v_); }
  int64_t IntRef() const { return std::get<int64_t>(v_); }
  double DoubleRef() const { return std::get<double>(v_); }

  // Same kind of value and equal; integers, floats and dates compare by number,
  // text by bytes; null equals null and empty equals empty.
  bool operator==(const Variant& other) const;

 private:
  struct EmptyTag {
    bool operator==(const EmptyTag&) const = default;
  };
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  std::variant<EmptyTag, NullTag, bool, int64_t, double, std::string, TDateTime, Array> v_;
};

// Parses text as the class library's StrToInt and StrToFloat do (surrounding
// blanks allowed; the settings' decimal separator or '.'); false when the text
// is not a number.
bool TryStrToInt(std::string_view text, int64_t& result);
bool TryStrToFloat(std::string_view text, double& result);
// Raise EConvertError "'<text>' is not a valid integer value" and
// "'<text>' is not a valid floating point value".
int64_t StrToInt(std::string_view text);
double StrToFloat(std::string_view text);
// Up to 15 significant digits, the settings' decimal separator, whole values
// without decimals; an exponent only from 1E15 up and below 1E-4 ("1E20",
// "1.5E-5"). The same text whatever C locale the process runs in.
std::string FloatToStr(double value);

}  // namespace rt
