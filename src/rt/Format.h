// Dates and numbers as text for people and for other systems, in the pattern
// languages the system's texts use. Separators and the currency symbol come
// from the settings in force (rt/FormatSettings.h).
#pragma once

#include <string>
#include <string_view>

#include "rt/DateTime.h"

namespace rt {

// Date and time patterns, letters in any case:
//   d dd      day (dd with two figures)        m mm   month
//   yy        year in two figures              yyyy   year in four figures
//   h hh      hour (0-23)                      n nn   minute
//   s ss      second
//   /         the settings' date separator     :      the settings' time separator
//   'x' "x"   quoted text, copied as it stands
// An m or mm right after an h or hh (text between them allowed) is the
// minute. Any other character is copied. The zero date formats as 30/12/1899.
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// Number patterns of the "#,##0.00" kind:
//   0   a digit always written          #   a digit written when significant
//   .   the settings' decimal separator (the first one marks the decimals)
//   ,   anywhere: group the integer part by thousands with the settings'
//       thousands separator
//   'x' "x" and any other character: text copied before or after the number
//       ("$ #,##0.00"); text between placeholders goes after the number.
// The value is rounded half away from zero on its 15 significant digits
// (1.005 with two decimals gives 1.01). A negative value gets a leading "-"
// before the whole text ("-$ 1,234.50") unless it rounds to zero. An empty
// pattern gives FloatToStr(value); NaN and infinities give FloatToStr too.
std::string FormatFloat(std::string_view pattern, double value);

// The money pattern: the settings' currency symbol, then " #,##0.00". The
// symbol is quoted only when it holds pattern characters, so "$" gives
// exactly "$ #,##0.00".
std::string MoneyPattern();
// FormatFloat(MoneyPattern(), value): "$ 1,234.50", "-$ 3.00".
std::string FormatMoney(double value);

}  // namespace rt
