// What a save checks of the staffing plan and of the employee's other
// contracts: the employee's seat when the record touches the plan, the
// question before one more active contract, the seat a new contract takes
// its position from, and the seat an active contract must have.
#include <string>
#include <vector>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "rt/Exception.h"

namespace contracts {

namespace {

using data::TFieldType;

// The record touches the staffing plan: a new record, or an edit that
// activates it or changes its position, seat or cost centre.
bool ConcernsStaffingPlan(const TDtmNmContr& m, data::TDataSet& c) {
  if (IsInserting(c)) return true;
  if (c.State() != data::TDataSetState::Edit) return false;
  const TContrato& before = m.RegistroContrato;
  const std::string active = c.FieldByName("ind_acti").AsString();
  return (active != before.ind_acti && active == "A") ||
         c.FieldByName("cod_carg").AsString() != before.cod_carg ||
         IntegerOrZero(c.FieldByName("RMT_PLAN")) != before.rmt_plan ||
         IntegerOrZero(c.FieldByName("cod_ccos")) != before.cod_ccos;
}

void CheckStaffingPlan(TDtmNmContr& m, data::TDataSet& c) {
  m.gBoIdPlan = false;
  if (!ConcernsStaffingPlan(m, c)) return;
  if (c.FieldByName("ind_acti").AsString() == "A" && c.FieldByName("tip_cont").AsString() != "S")
    m.ValidaPlantaEmpleado(c.FieldByName("cod_empl").AsFloat());
  if (m.Window().gStPelmf036() == "S" && m.gStPelmfQDV == "S")
    m.ValidarLicenciaNoRemuQdv(IsInserting(c), c.FieldByName("fec_ingr").AsDateTime());
}

// Asks before the employee gets one more active contract; the contract being
// edited is not one of the others.
void AskAboutOtherActiveContracts(TDtmNmContr& m, data::TDataSet& c) {
  suite::SClientDataSet& temporal = m.QryTemporal();
  TCloseAtExit closeTemporal(temporal);
  std::string statement =
      "SELECT COUNT(COD_EMPL) FROM NM_CONTR WHERE COD_EMPR = :PSM_COD_EMPR "
      "AND COD_EMPL = :PFL_COD_EMPL AND IND_ACTI = 'A' ";
  std::vector<TBoundValue> values = {
      {"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
      {"PFL_COD_EMPL", TFieldType::Float, c.FieldByName("cod_empl").Value()}};
  if (c.State() == data::TDataSetState::Edit) {
    const data::TField& number = c.FieldByName("nro_cont");
    const rt::Variant stored = number.OldValue();
    statement += "AND NRO_CONT <> :PST_NRO_CONT ";
    values.push_back({"PST_NRO_CONT", TFieldType::String,
                      rt::Variant(stored.IsNullOrEmpty() ? number.AsString() : stored.AsString())});
  }
  OpenAdHoc(temporal, statement, values);
  const int64_t count = temporal.Fields(0).AsInteger();
  if (count <= 0) return;
  const std::string question = "El Empleado posee " + std::to_string(count) +
                               " Contrato(s) activo(s)" + "\r\n" + "¿Desea continuar? ";
  if (m.Window().ZMessageDlg(question, 0, {"Aceptar", "Cancelar"}) == 1) rt::Abort();
}

// A new contract takes position, cost centre, tree node and seat from the
// employee's staffing-plan seat.
void TakeSeatOfNewContract(TDtmNmContr& m, data::TDataSet& c) {
  data::TClientDataSet& seats = m.DataSet("QryAcplant1");
  OpenWithParams(seats, {{"PCODEMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                         {"PCODEMPL", TFieldType::Float, c.FieldByName("cod_empl").Value()}});
  if (seats.IsEmpty()) throw rt::Exception("Identificación No Existe En Planta!!!");
  if (seats.RecordCount() > 1) {
    const int64_t wanted = IntegerOrZero(c.FieldByName("RMT_PLAN"));
    if (!seats.Locate("RMT_PLAN", rt::Variant(wanted))) seats.First();
  }
  c.FieldByName("cod_carg").SetValue(seats.FieldByName("COD_CARG").Value());
  c.FieldByName("cod_ccos").SetValue(seats.FieldByName("COD_CCOS").Value());
  if (m.ValidarArbolActivo(seats.FieldByName("COD_ARBO").Value())) {
    c.FieldByName("cod_arbo").SetValue(seats.FieldByName("COD_ARBO").Value());
    c.FieldByName("rmt_nive").SetValue(seats.FieldByName("RMT_NIVE").Value());
    try {
      m.Window().LocalizaNodoAct();
    } catch (const std::exception&) {
      // A node the window's tree cannot show is no node for the contract.
      c.FieldByName("rmt_nive").Clear();
    }
  }
  c.FieldByName("RMT_PLAN").SetValue(seats.FieldByName("RMT_PLAN").Value());
  if (m.VerPelmFlags("Z0000017").AsString() == "S")
    c.FieldByName("cod_esca").SetValue(seats.FieldByName("TIP_VINC").Value());
}

bool PlannedCompany(TDtmNmContr& m) {
  return m.Window().gStZ0000006() == "S" && CompanyPlanMode(m) != "N";
}

}  // namespace

void CheckPlanAndOtherContracts(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("TIP_CNFJ").AsString() == "U" || c.FieldByName("cod_empl").IsNull()) return;
  const bool planned = PlannedCompany(m);
  if (planned) CheckStaffingPlan(m, c);
  if (m.Window().gStPelmf036() == "N") AskAboutOtherActiveContracts(m, c);
  if (planned && c.FieldByName("tip_cont").AsString() != "S" && IsInserting(c))
    TakeSeatOfNewContract(m, c);
}

void CheckSeatRequired(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("TIP_CNFJ").AsString() != "U" && c.FieldByName("tip_cont").AsString() != "S" &&
      PlannedCompany(m) && c.FieldByName("ind_acti").AsString() == "A" &&
      c.FieldByName("RMT_PLAN").IsNull())
    throw rt::Exception("Debe Selecionar un Id de Planta para el Empleado");
}

}  // namespace contracts
