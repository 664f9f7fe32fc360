// Who may bring an employee's staffing-plan seat into line with the contract.
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "suite/SharedValues.h"

namespace contracts {

// Both codes are compared in upper case, so the case in which the user was typed does not matter.
bool TDtmNmContr::VerificarPermisosPlanta(const std::string& user) {
  suite::SClientDataSet& temporal = QryTemporal();
  TCloseAtExit close(temporal);
  OpenAdHoc(temporal,
            " SELECT * FROM GN_PERMI  WHERE UPPER (COD_PROG) = UPPER ('ZACPLANT')     AND"
            "\tUPPER (COD_USUA) = UPPER (:P_COD_USUA) ",
            {{"P_COD_USUA", data::TFieldType::String, user}});
  // No row means no right; the emptiness test comes first so that PER_MODI is read from an
  // existing row.
  return !temporal.IsEmpty() && suite::FlagGrants(temporal.FieldByName("PER_MODI").AsString());
}

// ACT_PLAN is required of everyone, type "D" included; that type is spared the permission query.
bool TDtmNmContr::MayUpdateStaffingPlan(const std::string& user, const std::string& userType) {
  if (!RightGrants("ACT_PLAN")) return false;
  return userType == "D" || VerificarPermisosPlanta(user);
}

}  // namespace contracts
