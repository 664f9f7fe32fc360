// The signed-in user's field rights, read from the rights row of `QryNmPectr`.
#include "contracts/DtmNmContr.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"

namespace contracts {

bool TDtmNmContr::RightGrants(std::string_view column) const {
  const data::TClientDataSet& rights = DataSet("QryNmPectr");
  if (!rights.Active() || rights.IsEmpty()) return false;
  const data::TField* flag = rights.FindField(std::string(column));
  return flag != nullptr && suite::FlagGrants(rt::Trim(flag->AsString()));
}

}  // namespace contracts
