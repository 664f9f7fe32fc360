// Who may bring an employee's staffing-plan seat into line with the contract.
#include "contracts/DtmNmContr.h"

namespace contracts {

bool TDtmNmContr::VerificarPermisosPlanta(const std::string& user) {
  suite::SClientDataSet& temporal = QryTemporal();
  temporal.Close();
  temporal.SetCommandText(
      " SELECT * FROM GN_PERMI  WHERE UPPER (COD_PROG) = UPPER ('ZACPLANT')     AND"
      "\tUPPER (COD_USUA) = UPPER (:P_COD_USUA) ");
  temporal.Params().Clear();
  temporal.Params().CreateParam(data::TFieldType::String, "P_COD_USUA").Value = user;
  temporal.Open();
  const bool granted = !temporal.IsEmpty() && temporal.FieldByName("PER_MODI").AsString() == "S";
  temporal.Close();
  return granted;
}

}  // namespace contracts
