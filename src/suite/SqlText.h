// Small readings of a SELECT statement's text that the query by example needs:
// where a WHERE, GROUP BY, HAVING or ORDER BY of the outer statement stands,
// which column expression the select list gives each column name, and adding
// conditions to the statement. Words are found only at the outer level, outside
// quotes, brackets, parentheses and comments.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rt/Text.h"

namespace suite {

using TColumnExpressions =
    std::unordered_map<std::string, std::string, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual>;

// For each plain column of the outer select list ("C.COD_EMPL", "COD_EMPL",
// "C.COD_EMPL AS X" gives X), the expression that names it ("C.COD_EMPL").
// Computed columns are left out, as is "*".
TColumnExpressions SelectColumns(std::string_view sql);

// Where the first outer GROUP BY, HAVING, ORDER BY or UNION after the FROM
// begins (after the start when there is no FROM, as in a bare condition): the
// place where conditions end; the text's size when there is none.
size_t TailStart(std::string_view sql);

// Whether the outer statement has a WHERE part.
bool HasWhere(std::string_view sql);

// `sql` with `conditions` (each already a complete condition) joined to its
// WHERE part as "AND (condition)", opening the WHERE part with the first one
// when the statement has none, placed before its GROUP BY, HAVING, ORDER BY
// or UNION. Then `extra` is appended: an extra text that begins with WHERE
// when the statement now has one begins with AND instead, and one that begins
// with AND when it has none begins with WHERE. Before anything is joined to
// the statement's own WHERE part, its condition is put in parentheses
// ("WHERE (A OR B) AND (C)"), so that what is added holds for every row.
std::string AddConditions(std::string_view sql, const std::vector<std::string>& conditions,
                          std::string_view extra);

}  // namespace suite
