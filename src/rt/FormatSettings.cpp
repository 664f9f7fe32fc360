/*
 * Holds the single settings object behind both accessors, a function-local static filled from the
 * locale on first use and overwritten in place by SetFormatSettings.
 */
#include "rt/FormatSettings.h"

#include <locale.h>
#include <clocale>

namespace rt {
namespace {

FormatSettings FromLocale() {
  FormatSettings fs;
  locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return fs;
  locale_t old = uselocale(loc);
  const lconv* lc = localeconv();
  if (lc->decimal_point && lc->decimal_point[0] && !lc->decimal_point[1])
    fs.DecimalSeparator = lc->decimal_point[0];
  if (lc->thousands_sep && lc->thousands_sep[0] && !lc->thousands_sep[1])
    fs.ThousandSeparator = lc->thousands_sep[0];
  if (lc->currency_symbol && lc->currency_symbol[0]) fs.CurrencyString = lc->currency_symbol;
  // The strings in lc belong to the locale, so they are copied before it is switched back and
  // freed.
  uselocale(old);
  freelocale(loc);
  // A locale with decimal ',' and no thousands mark would clash with the default ','; it gets '.'
  // instead.
  if (fs.ThousandSeparator == fs.DecimalSeparator)
    fs.ThousandSeparator = fs.DecimalSeparator == '.' ? ',' : '.';
  return fs;
}

FormatSettings& Current() {
  static FormatSettings settings = FromLocale();
  return settings;
}

}  // namespace

const FormatSettings& GetFormatSettings() {
  return Current();
}
void SetFormatSettings(const FormatSettings& settings) {
  Current() = settings;
}

}  // namespace rt
