// What a person types for one field of the query by example, turned into an
// SQL condition on that field. The person's text never becomes SQL: it is
// parsed by the field's type and written back as a literal of that type
// (numbers and dates re-rendered from the parsed value, text quoted with its
// quotes doubled), on the field's own column expression.
//
// An entry is an optional comparison ("=", "<>", ">", ">=", "<", "<=")
// followed by a value. On text fields a value holding "*" or "%" is a pattern
// ("*" and "%" stand for any text, "_" only for itself) compared with LIKE
// ("=" or none) or NOT LIKE ("<>"); upper-cased, a pattern is compared with
// the column upper-cased too ("UPPER(C.COD_CARG) LIKE 'PEÑA%'"). Dates are
// written day/month/year with the settings' date separator (or "/", "-",
// ".") or as year-month-day; a date compares by its whole day.
#pragma once

#include <string>
#include <string_view>

#include "data/FieldType.h"

namespace suite {

// A field the query by example offers: its name, the column expression of the
// statement that holds it ("C.COD_EMPL"), its type and its caption.
struct TQbeField {
  std::string Name;
  std::string Expression;
  data::TFieldType Type = data::TFieldType::Unknown;
  std::string Label;
};

// The condition for `entry` on `field`, without the surrounding "AND (...)";
// empty for a blank entry. `upperCase` upper-cases text values. Raises
// rt::EConvertError naming the text when the value is not of the field's type
// ("'abc' is not a valid integer value", "'31/02/2025' is not a valid date").
std::string QbeCondition(const TQbeField& field, std::string_view entry, bool upperCase);

// A text as an SQL string literal: quoted, inner quotes doubled.
std::string SqlQuoted(std::string_view text);

}  // namespace suite
