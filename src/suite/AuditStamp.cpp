/*
 * Sets user, time, then state; when a column is missing, those before it are already set.
 */
#include "suite/AuditStamp.h"

namespace suite {

void StampAudit(data::TDataSet& row, const std::string& user, rt::TDateTime at,
                const std::string& state) {
  row.FieldByName("ACT_USUA").SetAsString(user);
  row.FieldByName("ACT_HORA").SetAsDateTime(at);
  row.FieldByName("ACT_ESTA").SetAsString(state);
}

}  // namespace suite
