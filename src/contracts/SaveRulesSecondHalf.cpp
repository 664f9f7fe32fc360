// The contract's save rules, second half: the contract's place in the
// organisation tree, the contract and novelty dates, a change of withholding
// procedure within the year, the staffing-plan seat, the bosses kept per cost
// centre, the expiry of a retired fixed-term contract, the pay centre, the
// boss relation, the payments of country 2, the trial period, the special
// protection, the customer edition's scale and review date, the related
// position, the pension and severance dates, and the start date written back
// when the seniority rules call for it.
#include <cmath>
#include <string>
#include <utility>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "ui/Application.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kDefaultWithholdingCaption = "Tipo de Retención";

bool IsBlank(const data::TField& field) {
  return rt::Trim(field.AsString()).empty();
}

void CheckOrganisationLevel(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("cod_arbo").IsNull() || c.FieldByName("rmt_nive").IsNull()) {
    ShowPage(m.Window(), "PageControl1", "TbSNiveles");
    throw rt::Exception("Debe seleccionar una Clasificación Válida.");
  }
  data::TClientDataSet& level = m.DataSet("QryGnAnive");
  OpenWithParams(level, {{"PSM_COD_EMPR", TFieldType::SmallInt, c.FieldByName("cod_empr").Value()},
                         {"PSM_COD_ARBO", TFieldType::SmallInt, c.FieldByName("cod_arbo").Value()},
                         {"PST_IDE_ARBO", TFieldType::String, c.FieldByName("ide_arbo").Value()},
                         {"PIN_RMT_ANIV", TFieldType::Integer, c.FieldByName("rmt_nive").Value()}});
  if (!level.IsEmpty() && level.FieldByName("EST_ACTI").AsString() == "S")
    throw rt::Exception(
        "El nivel de la clasificación seleccionado se encuentra inactivo, verifique...");
}

void CheckContractAndNoveltyDates(data::TDataSet& c) {
  if (IsInserting(c)) c.FieldByName("CAS_CONT").SetAsInteger(0);
  if (c.FieldByName("fec_cont").AsDateTime() > c.FieldByName("fec_deja").AsDateTime())
    throw rt::Exception("Fecha Novedad es inconsistente con Fecha Contrato!!!!");
}

std::string WithholdingCaption(IContractWindow& window) {
  auto* label = dynamic_cast<ui::TControl*>(window.Form().FindComponent("LblTipRete"));
  return label != nullptr ? label->Caption() : kDefaultWithholdingCaption;
}

// The withholding procedure stays as it is for the year once the contract has
// a distribution row of the year.
void CheckWithholdingChangeWithinYear(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("TIP_CNFJ").AsString() == "X" || m.gStTipReteAnt.empty() ||
      c.FieldByName("tip_rete").AsString() == m.gStTipReteAnt)
    return;
  suite::SClientDataSet& temporal = m.QryTemporal();
  data::IAppServer* server = temporal.RemoteServer();
  if (server == nullptr) throw rt::Exception("QryTemporal: Missing remote server");
  const int year = rt::YearOf(BuscarFechaServidor(*server));
  OpenAdHoc(temporal,
            " SELECT DISTINCT 1 FROM NM_DISRF  WHERE COD_EMPR = :PSM_COD_EMPR    AND COD_EMPL = "
            ":P_COD_EMPL    AND NRO_CONT = :P_NRO_CONT    AND FEC_INIC >= :P_FEC_INIC ",
            {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
             {"P_COD_EMPL", TFieldType::Float, c.FieldByName("cod_empl").Value()},
             {"P_NRO_CONT", TFieldType::String, rt::Variant(c.FieldByName("nro_cont").AsString())},
             {"P_FEC_INIC", TFieldType::DateTime, rt::Variant(rt::EncodeDate(year, 1, 1))}});
  if (!temporal.IsEmpty())
    throw rt::Exception("No es posible cambiar el " + WithholdingCaption(m.Window()) +
                        " para el año " + std::to_string(year) + ".");
}

void CheckSeatRequired(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("TIP_CNFJ").AsString() != "U" && c.FieldByName("tip_cont").AsString() != "S" &&
      m.Window().gStZ0000006() == "S" && CompanyPlanMode(m) != "N" &&
      c.FieldByName("ind_acti").AsString() == "A" && c.FieldByName("RMT_PLAN").IsNull())
    throw rt::Exception("Debe Selecionar un Id de Planta para el Empleado");
}

void CheckRetiredFixedTermExpiry(data::TDataSet& c) {
  if (c.FieldByName("ind_acti").AsString() == "R" && c.FieldByName("tip_cont").AsString() == "F" &&
      std::floor(c.FieldByName("fec_venc").AsDateTime()) <
          std::floor(c.FieldByName("fec_deja").AsDateTime()))
    throw rt::Exception(
        "La Fecha de la Novedad NO puede ser posterior a la Fecha de Vencimiento para Contratos "
        "Fijos !!!");
}

// A new place in the tree or a new position takes the pay centre kept for
// them (always of the "BI" tree kind).
void TakePayCentreOfLevelAndPosition(TDtmNmContr& m, data::TDataSet& c) {
  const TContrato& before = m.RegistroContrato;
  const bool moved = IntegerOrZero(c.FieldByName("rmt_nive")) != before.rmt_nive ||
                     IntegerOrZero(c.FieldByName("cod_arbo")) != before.cod_arbo ||
                     c.FieldByName("ide_arbo").AsString() != before.ide_arbo ||
                     c.FieldByName("cod_carg").AsString() != before.cod_carg;
  if (!moved) return;
  data::TClientDataSet& payCentre = m.DataSet("QryNmDcpar");
  OpenWithParams(payCentre, {{"PCODEMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                             {"PRMTNIVE", TFieldType::Integer, c.FieldByName("rmt_nive").Value()},
                             {"PCODARBO", TFieldType::SmallInt, c.FieldByName("cod_arbo").Value()},
                             {"PIDEARBO", TFieldType::String, rt::Variant("BI")},
                             {"PCODCARG", TFieldType::String, c.FieldByName("cod_carg").Value()}});
  if (!payCentre.IsEmpty() && !payCentre.FieldByName("COD_CENP").IsNull())
    c.FieldByName("cod_cenp").SetValue(payCentre.FieldByName("COD_CENP").Value());
}

void AskAboutBossReportingToEmployee(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("cod_frep").IsNull()) return;
  m.gBoValidaJefe =
      m.ValidarJefe(c.FieldByName("cod_frep").AsFloat(), c.FieldByName("cod_empl").AsFloat());
  if (m.gBoValidaJefe &&
      !AskYesNo("El Jefe Inmediato es subalterno del Empleado\r\n¿Desea Continuar ?"))
    rt::Abort();
}

// The item chosen in radio group `name`: 0 the first, 1 a later one, -1 none
// (or no such group).
int ChosenItem(IContractWindow& window, const char* name) {
  auto* group = dynamic_cast<ui::TRadioGroup*>(window.Form().FindComponent(name));
  if (group == nullptr || group->ItemIndex() < 0) return -1;
  return group->ItemIndex() == 0 ? 0 : 1;
}

void TakeAnnualOrMonthlyPayments(TDtmNmContr& m, data::TDataSet& c) {
  if (m.QryGnEmpre().FieldByName("PAI_EMPR").AsInteger() != 2) return;
  IContractWindow& window = m.Window();
  const int thirteenth = ChosenItem(window, "rgDecTercero");
  if (thirteenth >= 0) c.FieldByName("tip_coti").SetAsString(thirteenth == 0 ? "1" : "2");
  const int fourteenth = ChosenItem(window, "rgDecCuarto");
  if (fourteenth >= 0) c.FieldByName("cod_pens").SetAsInteger(fourteenth == 0 ? 1 : 2);
}

// Retiring an employee with special protection is confirmed when the contract
// becomes retired in this edit.
void AskAboutSpecialProtection(TDtmNmContr& m, data::TDataSet& c) {
  data::TClientDataSet& employee = m.DataSet("QryBiEmple");
  OpenWithParams(employee,
                 {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                  {"PFL_COD_EMPL", TFieldType::Float, c.FieldByName("cod_empl").Value()}});
  const data::TField& active = c.FieldByName("ind_acti");
  const bool becomesRetired =
      IsInserting(c) || active.OldValue().IsNullOrEmpty() || active.OldValue().AsString() != "R";
  if (active.AsString() == "R" && employee.FieldByName("PRO_ESPE").AsString() == "S" &&
      becomesRetired &&
      !AskYesNo("Tiene protección especial,\rdesea cambiar el indicador a Retirado sin "
                "liquidación?"))
    rt::Abort();
}

void CheckCustomerEditionData(TDtmNmContr& m, data::TDataSet& c) {
  if (m.gStPelmfQDV != "S") return;
  if (c.FieldByName("cod_esca").IsNull())
    throw rt::Exception("No existe información para el Estado del Funcionario !!!");
  if (IsInserting(c) && c.FieldByName("FEC_REVI").IsNull())
    c.FieldByName("FEC_REVI").SetValue(c.FieldByName("fec_ingr").Value());
}

void CheckPensionAndSeveranceDates(TDtmNmContr& m, data::TDataSet& c) {
  if (m.EsContratoDePensionados()) {
    const std::string state = c.FieldByName("ind_acti").AsString();
    if ((state == "P" || state == "J" || state == "B") &&
        c.FieldByName("est_pens").AsString() == "S" && IsBlank(c.FieldByName("fec_cesa")))
      throw rt::Exception(
          "Para Estado de pensión 'Suspendido', Fecha Inicio Suspensión es un dato obligatorio.");
    return;
  }
  if (IsBlank(c.FieldByName("fec_cesa")))
    throw rt::Exception("Fecha Cesantias es un dato obligatorio.");
  if (IsBlank(c.FieldByName("fec_vaca")))
    throw rt::Exception("Fecha Vacaciones es un dato obligatorio.");
}

// The start date as it was when the save began, when the seniority was
// continued from earlier contracts.
void WriteBackStartDate(TDtmNmContr& m, data::TDataSet& c) {
  IContractWindow& window = m.Window();
  if (window.gBoZ0000017() && m.gBoFecant && window.gStFlagZ0000018() == "S" &&
      !m.gDtFecIngr.IsNullOrEmpty())
    c.FieldByName("fec_ingr").SetAsDateTime(m.gDtFecIngr.AsDateTime());
}

}  // namespace

void TDtmNmContr::CheckOrganisationToPensionData(data::TDataSet& c) {
  CheckOrganisationLevel(*this, c);
  CheckContractAndNoveltyDates(c);
  CheckWithholdingChangeWithinYear(*this, c);
  CheckSeatRequired(*this, c);
  KeepBossesPerCostCentre(c);
  CheckRetiredFixedTermExpiry(c);
  TakePayCentreOfLevelAndPosition(*this, c);
  if (c.FieldByName("fec_nomb").AsDateTime() == 0) ShowPage(Window(), "PageControl1", "TbSFechas");
  AskAboutBossReportingToEmployee(*this, c);
  if (gBoInsercion)
    c.FieldByName("nro_cont").SetAsString(rt::Trim(c.FieldByName("nro_cont").AsString()));
  TakeAnnualOrMonthlyPayments(*this, c);
  ValidaPeriodoPrueba();
  AskAboutSpecialProtection(*this, c);
  CheckCustomerEditionData(*this, c);
  CambiarCentrodePago();
  ValidaCargoRelacionado();
  CheckPensionAndSeveranceDates(*this, c);
  WriteBackStartDate(*this, c);
}

// Bosses kept per cost centre: a new contract or one moved to another cost
// centre takes the centre's boss, a retiring boss hands his subordinates on,
// a boss back from retirement takes his cost centres back. These writes reach
// the server before the contract, inside the save's transaction.
void TDtmNmContr::KeepBossesPerCostCentre(data::TDataSet& c) {
  data::TClientDataSet& managed = DataSet("QryManejaJefeCCosto");
  OpenWithParams(managed, {{"P_COD_EMPR", TFieldType::Integer, rt::Variant(CurrentCompanyCode())}});
  if (managed.IsEmpty()) return;
  BeginSaveTransaction();
  const TContrato& before = RegistroContrato;
  if (IsInserting(c)) CambioJefeCentroCosto(1);
  if (IntegerOrZero(c.FieldByName("cod_ccos")) != before.cod_ccos && before.cod_ccos != 0 &&
      CambioJefeCentroCosto(1))
    InsertaHojaVidaInterna(QryNmContr());
  const int64_t employee = static_cast<int64_t>(c.FieldByName("cod_empl").AsFloat());
  const std::string active = c.FieldByName("ind_acti").AsString();
  if (active == "R" && EsJefeCentroCosto(employee, 1)) {
    const bool hasBoss = static_cast<int64_t>(c.FieldByName("cod_frep").AsFloat()) > 0;
    if (CambioJefeCentroCosto(hasBoss ? 3 : 2)) CambiarEstadoJefeCC("I", 0);
  }
  if (before.ind_acti == "R" && active == "A" &&
      c.FieldByName("nro_cont").AsString() == before.nro_cont && EsJefeCentroCosto(employee, 0))
    CambioJefeCentroCosto(4);
}

void TDtmNmContr::BeginSaveTransaction() {
  suite::SClientDataSet& contract = QryNmContr();
  data::IAppServer* server = contract.RemoteServer();
  if (server == nullptr || server->InTransaction()) return;
  server->BeginTransaction();
  save_transaction_ = server;
  save_refused_ = false;
  // A refusal of the contract on its way to the reconcile handler is noted:
  // the writes made before it do not land without the contract.
  if (contract.OnReconcileError) {
    saved_reconcile_ = contract.OnReconcileError;
    contract.OnReconcileError = [this](data::TDataSet& d, const data::EReconcileError& e,
                                       data::TUpdateKind kind, data::TReconcileAction& action) {
      save_refused_ = true;
      saved_reconcile_(d, e, kind, action);
    };
  }
}

void TDtmNmContr::CloseSaveTransaction(bool commit) {
  if (save_transaction_ == nullptr) return;
  data::IAppServer* server = std::exchange(save_transaction_, nullptr);
  if (saved_reconcile_) QryNmContr().OnReconcileError = std::exchange(saved_reconcile_, nullptr);
  if (!server->InTransaction()) return;
  if (commit)
    server->Commit();
  else
    server->Rollback();
}

void TDtmNmContr::RollBackSaveTransaction() {
  CloseSaveTransaction(false);
}

void TDtmNmContr::EndSaveTransaction() {
  CloseSaveTransaction(!save_refused_ && QryNmContr().ChangeCount() == 0);
}

}  // namespace contracts
