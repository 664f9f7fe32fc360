// Rules around the boss of a contract.
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "rt/Exception.h"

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

// Saving a contract whose boss reports to its employee is confirmed.
void AskAboutBossReportingToEmployee(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("cod_frep").IsNull()) return;
  m.gBoValidaJefe =
      m.ValidarJefe(c.FieldByName("cod_frep").AsFloat(), c.FieldByName("cod_empl").AsFloat());
  if (m.gBoValidaJefe &&
      !AskYesNo("El Jefe Inmediato es subalterno del Empleado\r\n¿Desea Continuar ?"))
    rt::Abort();
}

}  // namespace contracts
