// The suite's general utilities (instance DtmGnLibre, created and freed by the
// module's load and unload functions): date arithmetic by
// calendar kind for the contract rules, fitting a text to a width, reopening a
// client data set with new parameter values, and finding a grid column by the
// field it shows.
//
// Calendar kinds: "C" is the commercial calendar, in which every month has 30
// days; "A" (and any other kind) counts actual calendar days. Kinds are read
// trimmed and without regard to case.
//
// The readings chosen where the contract rules leave them open:
// - Day counts are inclusive: DiasEntre(1 April, 30 April) is 30 days, the
//   count of a period that begins on `From` and ends on `To`. An empty span
//   (To the day before From) counts 0, a reversed one is negative.
// - Commercial counts give each day its place in a 30-day month: the 31st
//   counts as the 30th, and the last day of February counts as the 30th when
//   it closes the span (1 February to 28 February is 30 days).
// - Moving by days goes backwards for negative amounts. A commercial move
//   lands on the date whose commercial place is that many days away, so that
//   moving a date back by the count of an earlier span lands on that span's
//   first day.
// - Moving by months keeps the day of the month, clamped to the last day of the
//   target month (31 March plus one month is 30 April).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/ClientDataSet.h"
#include "rt/DateTime.h"
#include "rt/Variant.h"
#include "ui/DBGrid.h"

namespace suite {

class TDtmGnLibre {
 public:
  TDtmGnLibre() = default;
  TDtmGnLibre(const TDtmGnLibre&) = delete;
  TDtmGnLibre& operator=(const TDtmGnLibre&) = delete;

  // Closes `dataSet`, gives its parameters `values` in their declaration
  // order (further parameters keep their values) and, when `open`, opens it.
  // Raises rt::Exception when there are more values than parameters; errors
  // of the open reach the caller.
  void ReConsultar(data::TClientDataSet& dataSet, const std::vector<rt::Variant>& values) const;
  void ReConsultar(data::TClientDataSet& dataSet, const std::vector<rt::Variant>& values,
                   bool open) const;

  // Position (from 0) of the first column of `grid` that shows the field
  // `fieldName` (compared without regard to case, as field names are); -1
  // when no column shows it.
  int NumeroColumna(const ui::TDBGrid& grid, const std::string& fieldName) const;

  // Days from `from` to `to`, both included, by calendar kind (see above).
  // Only the dates count, not the times of day.
  int DiasEntre(rt::TDateTime from, rt::TDateTime to, std::string_view kind) const;

  // `date` moved by `amount` months (unit 'M') or days (unit 'D'); negative
  // amounts move backwards. With `mark` a move by days is made in commercial
  // days: a 31st that the move passes over is not counted, so the result goes
  // one day further for it. The time of day is kept. Raises rt::Exception for
  // another unit.
  rt::TDateTime SumaAFecha(int amount, char unit, rt::TDateTime date, bool mark) const;

  // `date` moved by `amount` days (unit 'D') or months ('M') under calendar
  // kind `kind`. Kind 'C' moves days in commercial places; when the place
  // reached is a day February does not have (its 29th or 30th), `mark` gives
  // the last day of February and no mark carries the extra days into March.
  // Other kinds move by actual days as SumaAFecha without mark does, whatever
  // `mark` holds. Months move as SumaAFecha does.
  rt::TDateTime SumaAFechaComerc(int amount, char unit, rt::TDateTime date, bool mark,
                                 char kind) const;

  // The last day of the month of `date`, without time of day.
  rt::TDateTime UltimoDiaZozMes(rt::TDateTime date) const;

  // The year of `date`.
  int Year(rt::TDateTime date) const;

  // `text` fitted to exactly `length` characters (UTF-8 characters, not
  // bytes). `align` 'D' puts the text at the right and fills on the left, 'I'
  // puts it at the left and fills on the right; `cutFrom` 'D' drops the excess
  // of a longer text from its right end, 'I' from its left end. Letters are
  // read without regard to case; any other letter reads as 'I'. A length of 0
  // or less gives an empty text. CorregirLongitud(2, "5", 'D', '0', 'D') is "05".
  std::string CorregirLongitud(int length, std::string_view text, char align, char fill,
                               char cutFrom) const;
};

// The module-wide instance; null while the module is not loaded.
extern TDtmGnLibre* DtmGnLibre;

}  // namespace suite
