// The contract's save rules, first half: before a contract is posted its
// required data, the user's right to post it, the staffing-plan seat and the
// employee's other contracts, the number, invalidity, cost centre and pension
// regime, the novelty, distribution and expiry dates, the disqualification
// register of a new employee and the salary amounts are checked or completed.
// A failed check stops the save with its message; a question answered No
// stops it silently. The second half (SaveRulesSecondHalf.cpp) follows in the
// same call.
#include <cmath>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "ui/Application.h"

namespace contracts {

namespace {

using data::TFieldType;

struct TRequiredField {
  const char* Field;
  bool TextMustHaveValue;  // tested by its text (empty) rather than by null
  const char* Message;
};

// The fields a company that asks for complete contracts ("Z0000230") demands,
// in the order they are tested.
constexpr TRequiredField kRequiredFields[] = {
    {"tip_cont", true, "El campo de tipo de contrato debe estár diligenciado"},
    {"cod_area", false, "El campo área de riesgo debe estar diligenciado"},
    {"fec_anti", false, "El campo fecha de antigüedad debe estar diligenciado"},
    {"cod_niv1", false, "Los campos del árbol de nómina deben estar diligenciados"},
    {"cod_niv2", false, "Los campos del árbol de nómina deben estar diligenciados"},
    {"cod_niv3", false, "Los campos del árbol de nómina deben estar diligenciados"},
    {"cod_niv4", false, "Los campos del árbol de nómina deben estar diligenciados"},
    {"cod_niv5", false, "Los campos del árbol de nómina deben estar diligenciados"},
    {"cod_niv6", false, "Los campos del árbol de nómina deben estar diligenciados"},
    {"cod_niv7", false, "Los campos del árbol de nómina deben estar diligenciados"},
    {"cod_carg", true, "El código del cargo debe estar diligenciado"},
    {"ind_acti", true, "El campo de indicador de actividad debe estar diligenciado"},
    {"cod_ccos", false, "El campo de centro de costo debe estar diligenciado"},
    {"fec_cont", false, "El campo de fecha de contrato debe estar diligenciado"},
};

// The amounts a save never leaves null.
constexpr const char* kAmountsDefaultingToZero[] = {"sue_ante", "con_fij1", "ant_fij1", "con_fij2",
                                                    "ant_fij2", "con_fij3", "ant_fij3"};

constexpr const char* kNoNoveltyDate = "No existe Fecha de Novedad de Transacción!!!";

void CheckRequiredFields(TDtmNmContr& m, data::TDataSet& c) {
  if (m.VerPelmFlags("Z0000230").AsString() != "S") return;
  for (const TRequiredField& required : kRequiredFields) {
    const data::TField& field = c.FieldByName(required.Field);
    const bool missing = required.TextMustHaveValue ? field.AsString().empty() : field.IsNull();
    if (missing) throw rt::Exception(required.Message);
  }
}

void CheckOwnContract(const TDtmNmContr& m, data::TDataSet& c) {
  const bool editing = c.State() == data::TDataSetState::Edit || IsInserting(c);
  if (editing && m.gBoPerMous && c.FieldByName("cod_empl").AsFloat() == m.gDbCodEmplUsua)
    throw rt::Exception("Usuario no tiene permiso para realizar este movimiento");
}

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

// Asks before the employee gets one more active contract; the stored row of
// the contract being edited counts too.
void AskAboutOtherActiveContracts(TDtmNmContr& m, data::TDataSet& c) {
  suite::SClientDataSet& temporal = m.QryTemporal();
  TCloseAtExit closeTemporal(temporal);
  OpenAdHoc(temporal,
            "SELECT COUNT(COD_EMPL) FROM NM_CONTR WHERE COD_EMPR = :PSM_COD_EMPR "
            "AND COD_EMPL = :PFL_COD_EMPL AND IND_ACTI = 'A' ",
            {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
             {"PFL_COD_EMPL", TFieldType::Float, c.FieldByName("cod_empl").Value()}});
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

void CheckPlanAndOtherContracts(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("TIP_CNFJ").AsString() == "U" || c.FieldByName("cod_empl").IsNull()) return;
  const bool planned = m.Window().gStZ0000006() == "S" && CompanyPlanMode(m) != "N";
  if (planned) CheckStaffingPlan(m, c);
  if (m.Window().gStPelmf036() == "N") AskAboutOtherActiveContracts(m, c);
  if (planned && c.FieldByName("tip_cont").AsString() != "S" && IsInserting(c))
    TakeSeatOfNewContract(m, c);
}

void CheckNumberInvalidityAndCostCentre(TDtmNmContr& m, data::TDataSet& c) {
  if (rt::Trim(c.FieldByName("nro_cont").AsString()).empty()) {
    FocusEditor(m.Window(), "DBEnro_cont");
    throw rt::Exception("El Número de Contrato No es válido.");
  }
  const double invalidity = c.FieldByName("POR_RUAF").AsFloat();
  if (invalidity < 0 || invalidity > 100)
    throw rt::Exception("El Porcentaje de Invalidez no es un Valor Correcto");
  if (c.FieldByName("cod_ccos").IsNull())
    throw rt::Exception("No Existe Centro de Costo En Esta Transacción!!!");
  const data::TField& regime = c.FieldByName("REG_PENS");
  const std::string value = regime.AsString();
  if (m.Window().gSmPaisEmpresa() == 1 && value != "T" && value != "L" && value != "N")
    throw rt::Exception("Campo " + regime.DisplayLabel() + " no es valido.");
}

void CheckPositionDemandedBySalaryParameters(TDtmNmContr& m, data::TDataSet& c) {
  data::TClientDataSet& parameters = m.DataSet("QrySlParsl");
  OpenWithParams(parameters,
                 {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())}});
  if (parameters.FieldByName("MAN_PXCC").AsString() == "S" &&
      parameters.FieldByName("VIS_IPAC").AsString() == "S" &&
      rt::Trim(c.FieldByName("COD_CARG").AsString()).empty()) {
    ShowPage(m.Window(), "PageControl1", "TbSCondiciones");
    FocusEditor(m.Window(), "DBEcod_carg");
    throw rt::Exception("Debe seleccionar un Cargo válido por favor!!!");
  }
}

// The novelty date of an edit: asked once per edit whether it should change;
// without one in the window the save stops.
void CheckNoveltyDate(TDtmNmContr& m, data::TDataSet& c) {
  data::TField& leaving = c.FieldByName("fec_deja");
  if (!leaving.IsNull() && c.State() != data::TDataSetState::Edit) return;
  const data::TField& group = c.FieldByName("cod_gpro");
  const bool groupChanged = group.IsNull() || group.AsInteger() != m.pInCodGrpo;
  if (groupChanged && m.pInCodGrpo != -1 && leaving.IsNull()) throw rt::Exception(kNoNoveltyDate);
  IContractWindow& window = m.Window();
  const bool unchanged =
      !leaving.IsNull() && std::floor(leaving.AsDateTime()) == m.RegistroContrato.fec_deja;
  if (unchanged && !m.gBoCamFecNov) {
    if (AskYesNo("Desea Cambiar la Fecha de Novedad?")) {
      leaving.Clear();
      ShowPage(window, "PageControl1", "TbSFechas");
      FocusEditor(window, "DBEfec_deja");
      m.gBoCamFecNov = true;
      rt::Abort();
    }
    ShowRecordView(window);
    ShowPage(window, "PageControl1", "TbSFechas");
    FocusEditor(window, "DBEfec_deja");
    m.gBoCamFecNov = true;
  }
  if (!(window.GetDtFecNove() > 0)) throw rt::Exception(kNoNoveltyDate);
}

void CheckDistributionNoveltyDate(const TDtmNmContr& m, data::TDataSet& c) {
  if (m.gBoDistri && m.gBoHisdistr && c.FieldByName("FEC_NOVE").IsNull())
    throw rt::Exception("No existe Fecha de Novedad en Distribución!!!");
}

// A new retirement reason offers to make the contract inactive.
void OfferInactivationForRetirementReason(TDtmNmContr& m, data::TDataSet& c) {
  const std::string reason = c.FieldByName("cod_mdej").AsString();
  if (reason == m.lStCodMDejanterior || c.FieldByName("ind_acti").AsString() == "I") return;
  suite::SClientDataSet& temporal = m.QryTemporal();
  TCloseAtExit closeTemporal(temporal);
  OpenAdHoc(temporal,
            "SELECT COD_MDEJ FROM NM_MDEJA WHERE COD_EMPR = :PSM_COD_EMPR "
            "AND COD_MDEJ = :PST_COD_MDEJ AND TIP_MDEJ = 'R' ",
            {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
             {"PST_COD_MDEJ", TFieldType::String, rt::Variant(reason)}});
  if (temporal.IsEmpty()) return;
  if (AskYesNo("Contrato Tiene Un Motivo de Retiro / Movimiento. Desea Inactivarlo ?"))
    c.FieldByName("ind_acti").SetAsString("I");
}

void ContractKindFromFixedKind(data::TDataSet& c) {
  if (c.FieldByName("TIP_CNFJ").AsString() == "G") c.FieldByName("tip_cont").SetAsString("I");
  if (c.FieldByName("TIP_CNFJ").AsString() == "T") c.FieldByName("tip_cont").SetAsString("F");
}

// Offers Cancel or Ignore; anything but Ignore stops the save silently.
void GoOnOnlyIfIgnored(const std::string& text) {
  if (ui::MessageDlg(text, ui::TMsgDlgType::Information, ui::mbCancelIgnore) != ui::mrIgnore)
    rt::Abort();
}

void CheckExpiryDate(TDtmNmContr& m, data::TDataSet& c) {
  const std::string type = c.FieldByName("tip_cont").AsString();
  if (!c.FieldByName("fec_venc").IsNull()) return;
  if (type == "F") {
    if (m.Window().gStPelmf036() == "S")
      throw rt::Exception("Contrato Fijo Requiere Fecha de vencimiento.");
    GoOnOnlyIfIgnored("Contrato Fijo Requiere Fecha de vencimiento.\rQue Acción Desea Tomar?");
  } else if (type == "S") {
    GoOnOnlyIfIgnored("Contrato Sena Requiere Fecha de vencimiento.\rQue Acción Desea Tomar?");
  }
}

void RememberForPostSave(TDtmNmContr& m, data::TDataSet& c) {
  m.gStNroCont = c.FieldByName("nro_cont").AsString();
  m.gExCodEmpl = c.FieldByName("cod_empl").AsFloat();
  m.gDtFecIngr = rt::Variant(c.FieldByName("fec_ingr").AsDateTime());
  m.gBoInsercion = IsInserting(c);
}

// A new employee with a disqualification in force on the start date is let in
// only when the user confirms.
void AskAboutDisqualification(TDtmNmContr& m, data::TDataSet& c) {
  if (!m.gBoInsercion) return;
  data::TClientDataSet& employee = m.DataSet("QryBiEmple");
  OpenWithParams(employee,
                 {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                  {"PFL_COD_EMPL", TFieldType::Float, c.FieldByName("cod_empl").Value()}});
  const double start = c.FieldByName("fec_ingr").AsDateTime();
  if (employee.FieldByName("IND_REST").AsString() == "S" &&
      employee.FieldByName("FEC_DESR").AsDateTime() <= start &&
      employee.FieldByName("FEC_HASR").AsDateTime() >= start &&
      ui::Application().Dialogs().MessageBox(
          "La Persona que Desea Ingresar, posee un registro de Inhabilidad o Incompatibilidad "
          "Vigente a la Fecha de Ingreso. \rDesea Continuar?.",
          kSaveCaption, ui::TMsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
    rt::Abort();
}

void CheckLecturerExpiryDate(data::TDataSet& c) {
  if (c.FieldByName("tip_cont").AsString() == "C" && c.FieldByName("fec_venc").IsNull())
    GoOnOnlyIfIgnored(
        "Contrato Catedrático Requiere Fecha de vencimiento.\rQue Acción Desea Tomar?");
}

void CompleteSalaryAmounts(TDtmNmContr& m, data::TDataSet& c) {
  data::TField& salary = c.FieldByName("sue_basi");
  if (salary.IsNull()) {
    if (!AskYesNo("El Campo Sueldo Básico no tiene valor, Desea Continuar?")) {
      IContractWindow& window = m.Window();
      ShowPage(window, "PageControl1", "TbSCondiciones");
      ShowPage(window, "PgCConceptos", "TbSSueldos");
      if (RecordViewVisible(window)) FocusEditor(window, "DBEdtSueBasi");
      rt::Abort();
    }
    salary.SetAsFloat(0);
  }
  for (const char* amount : kAmountsDefaultingToZero)
    if (c.FieldByName(amount).IsNull()) c.FieldByName(amount).SetAsFloat(0);
}

}  // namespace

void TDtmNmContr::BindSaveRules() {
  QryNmContr().BeforePost = [this](data::TDataSet& d) { QryNmContrBeforePost(d); };
  QryNmContr().AfterPost = [this](data::TDataSet&) { EndSaveTransaction(); };
  // A post that fails after the rules (the server failing as a whole) takes
  // the save's writes with it.
  QryNmContr().OnPostError = [this](data::TDataSet&) { RollBackSaveTransaction(); };
}

void TDtmNmContr::QryNmContrBeforePost(data::TDataSet& dataSet) {
  // A save whose apply failed left its writes open: they go with it.
  RollBackSaveTransaction();
  data::TDataSet& c = QryNmContr();
  try {
    CheckRequiredFields(*this, c);
    CheckOwnContract(*this, c);
    CheckPlanAndOtherContracts(*this, c);
    CheckNumberInvalidityAndCostCentre(*this, c);
    CheckPositionDemandedBySalaryParameters(*this, c);
    CheckNoveltyDate(*this, c);
    CheckDistributionNoveltyDate(*this, c);
    OfferInactivationForRetirementReason(*this, c);
    ContractKindFromFixedKind(c);
    CheckExpiryDate(*this, c);
    RememberForPostSave(*this, dataSet);
    AskAboutDisqualification(*this, c);
    CheckLecturerExpiryDate(c);
    CompleteSalaryAmounts(*this, c);
    CheckOrganisationToPensionData(c);
  } catch (...) {
    RollBackSaveTransaction();
    throw;
  }
}

}  // namespace contracts
