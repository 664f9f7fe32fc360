// The audit columns of every row the suite's programs write: the user
// (ACT_USUA), the server's date and time (ACT_HORA) and the row's state
// (ACT_ESTA, "A" for an inserted row, "M" for a modified one).
#pragma once

#include <string>

#include "data/DataSet.h"
#include "rt/DateTime.h"

namespace suite {

// Writes the three audit columns of the record being edited or inserted in
// `row`, each through its field (so its events run). Raises the data set's
// error when a column is missing.
void StampAudit(data::TDataSet& row, const std::string& user, rt::TDateTime at,
                const std::string& state);

}  // namespace suite
