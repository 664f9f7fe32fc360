/*
 * Counts and moves dates in actual or commercial days and fits text to a width. Commercial work
 * goes through one number: CommercialPlace turns a date into a day count of 360-day years, the
 * arithmetic is done on that count, and FromCommercialPlace turns it back into a real date.
 * DiasEntre needs only the first half; SumaAFechaComerc uses both, and hands month moves and other
 * calendar kinds to SumaAFecha.
 */
#include <cctype>
#include <cmath>
#include <vector>

#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/DtmGnLibre.h"

namespace suite {
namespace {

bool IsCommercial(std::string_view kind) {
  return rt::UpperCase(rt::Trim(kind)) == "C";
}

// Place of a date in the commercial calendar: 360 days a year, 30 a month.
// The 31st takes the place of the 30th; `closesSpan` also gives the last day
// of February the place of the 30th.
int64_t CommercialPlace(rt::TDateTime date, bool closesSpan) {
  const rt::DateParts d = rt::DecodeDate(date);
  int day = std::min(d.Day, 30);
  // In a 28-day February the 28th becomes day 30, so 1 to 28 February has places 30 and 59 within
  // the year and DiasEntre returns 59 - 30 + 1 = 30.
  if (closesSpan && d.Month == 2 && d.Day == rt::DaysInMonth(d.Year, 2)) day = 30;
  return int64_t{d.Year} * 360 + (d.Month - 1) * 30 + (day - 1);
}

// A place can fall on a 29th or 30th that February lacks: 30 January plus 30 days is place 59 of
// the year, "30 February". In a 28-day February that gives the 28th when clamped, otherwise 28
// February + 2 days, 2 March.
rt::TDateTime FromCommercialPlace(int64_t place, bool clampFebruary) {
  const int year = static_cast<int>(place / 360);
  const int month = static_cast<int>(place % 360 / 30) + 1;
  const int day = static_cast<int>(place % 30) + 1;
  const int last = rt::DaysInMonth(year, month);
  if (day <= last) return rt::EncodeDate(year, month, day);
  if (clampFebruary) return rt::EncodeDate(year, month, last);
  return rt::TDateTime(rt::EncodeDate(year, month, last) + (day - last));
}

double TimeOfDay(rt::TDateTime date) {
  return date.Value - std::floor(date.Value);
}

// Code points of a UTF-8 text, each as its bytes.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> result;
  size_t i = 0;
  while (i < text.size()) {
    // Continuation bytes join the byte before them; n starts at 1, so the scan moves forward even
    // on malformed text.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    result.push_back(text.substr(i, n));
    i += n;
  }
  return result;
}

bool IsRight(char side) {
  return std::toupper(static_cast<unsigned char>(side)) == 'D';
}

}  // namespace

int TDtmGnLibre::DiasEntre(rt::TDateTime from, rt::TDateTime to, std::string_view kind) const {
  if (IsCommercial(kind))
    return static_cast<int>(CommercialPlace(to, true) - CommercialPlace(from, false) + 1);
  return static_cast<int>(rt::DateDifference(from, to) + 1);
}

rt::TDateTime TDtmGnLibre::SumaAFecha(int amount, char unit, rt::TDateTime date, bool mark) const {
  switch (std::toupper(static_cast<unsigned char>(unit))) {
    case 'M':
      return rt::IncMonth(date, amount);
    case 'D': {
      if (!mark) return rt::TDateTime(date.Value + amount);
      const int step = amount < 0 ? -1 : 1;
      double current = date.Value;
      for (int left = std::abs(amount); left > 0;) {
        current += step;
        // 30 January plus 1 steps onto the 31st, which uses up nothing, and ends on 1 February.
        if (rt::DayOf(rt::TDateTime(current)) != 31) --left;
      }
      return rt::TDateTime(current);
    }
    default:
      throw rt::Exception(std::string("Unidad de fecha no válida: ") + unit);
  }
}

rt::TDateTime TDtmGnLibre::SumaAFechaComerc(int amount, char unit, rt::TDateTime date, bool mark,
                                            char kind) const {
  const bool days = std::toupper(static_cast<unsigned char>(unit)) == 'D';
  if (!days || !IsCommercial(std::string_view(&kind, 1)))
    return SumaAFecha(amount, unit, date, false);
  const rt::TDateTime moved = FromCommercialPlace(CommercialPlace(date, false) + amount, mark);
  // Places carry whole days alone, so the time of day is put back here.
  return rt::TDateTime(moved.Value + TimeOfDay(date));
}

rt::TDateTime TDtmGnLibre::UltimoDiaZozMes(rt::TDateTime date) const {
  const rt::DateParts d = rt::DecodeDate(date);
  return rt::EncodeDate(d.Year, d.Month, rt::DaysInMonth(d.Year, d.Month));
}

int TDtmGnLibre::Year(rt::TDateTime date) const {
  return rt::YearOf(date);
}

std::string TDtmGnLibre::CorregirLongitud(int length, std::string_view text, char align, char fill,
                                          char cutFrom) const {
  if (length <= 0) return {};
  std::vector<std::string_view> chars = Characters(text);
  const size_t width = static_cast<size_t>(length);
  if (chars.size() > width) {
    const size_t excess = chars.size() - width;
    if (IsRight(cutFrom))
      chars.resize(width);
    else
      chars.erase(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(excess));
  }
  std::string body;
  for (std::string_view c : chars) body += c;
  // After the cut at most `width` characters remain, so this subtraction cannot wrap around.
  const std::string padding(width - chars.size(), fill);
  return IsRight(align) ? padding + body : body + padding;
}

}  // namespace suite
