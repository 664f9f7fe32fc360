// Rules around the boss of a contract.
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"

namespace contracts {

bool TDtmNmContr::ValidarJefe(double codJefe, double codEmpl) {
  data::TClientDataSet& reports = DataSet("QryNmContrJefeI");
  reports.Close();
  reports.Params().ParamByName("COD_EMPR").SetAsSmallInt(CurrentCompanyCode());
  reports.Params().ParamByName("COD_EMPL").SetAsFloat(codJefe);
  reports.Params().ParamByName("COD_FREP").SetAsFloat(codEmpl);
  reports.Open();
  const bool subordinate = !reports.IsEmpty();
  reports.Close();
  return subordinate;
}

}  // namespace contracts
