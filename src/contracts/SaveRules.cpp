// The contract's save rules: before a contract is posted, QryNmContrBeforePost
// runs its steps in a fixed order, each a named call to the file of the
// feature it checks. A failed check stops the save with its message; a
// question answered No stops it silently. This file holds the sequence and the
// steps about the record as a whole: its required data, the user's right to
// post it, its number, invalidity, cost centre and pension regime, its kind,
// the values the post-save steps read, the disqualification register of a new
// employee, its amounts and the customer edition's data.
#include <algorithm>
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

// The item chosen in radio group `name`: 0 the first, 1 a later one, -1 none
// (or no such group).
int ChosenItem(IContractWindow& window, const char* name) {
  auto* group = dynamic_cast<ui::TRadioGroup*>(window.Form().FindComponent(name));
  if (group == nullptr || group->ItemIndex() < 0) return -1;
  return group->ItemIndex() == 0 ? 0 : 1;
}

}  // namespace

void CheckRequiredFields(TDtmNmContr& m, data::TDataSet& c) {
  if (m.VerPelmFlags("Z0000230").AsString() != "S") return;
  for (const TRequiredField& required : kRequiredFields) {
    const data::TField& field = c.FieldByName(required.Field);
    const bool missing = required.TextMustHaveValue ? field.AsString().empty() : field.IsNull();
    if (missing) throw rt::Exception(required.Message);
  }
}

void CheckOwnContract(const TDtmNmContr& m, data::TDataSet& c) {
  const bool editing = c.Editing();
  if (editing && m.gBoPerMous && c.FieldByName("cod_empl").AsFloat() == m.gDbCodEmplUsua)
    throw rt::Exception("Usuario no tiene permiso para realizar este movimiento");
}

void CheckContractNumber(TDtmNmContr& m, data::TDataSet& c) {
  const std::string number = rt::Trim(c.FieldByName("nro_cont").AsString());
  if (number.empty()) {
    FocusEditor(m.Window(), "DBEnro_cont");
    throw rt::Exception("El Número de Contrato No es válido.");
  }
  const auto letterOrDigit = [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  };
  if (!std::all_of(number.begin(), number.end(), letterOrDigit)) {
    FocusEditor(m.Window(), "DBEnro_cont");
    throw rt::Exception("Solo esta permitido letras o números en el contrato");
  }
}

void CheckInvalidityPercentage(data::TDataSet& c) {
  const double invalidity = c.FieldByName("POR_RUAF").AsFloat();
  if (invalidity < 0 || invalidity > 100)
    throw rt::Exception("El Porcentaje de Invalidez no es un Valor Correcto");
}

void CheckCostCentre(data::TDataSet& c) {
  if (c.FieldByName("cod_ccos").IsNull())
    throw rt::Exception("No Existe Centro de Costo En Esta Transacción!!!");
}

void CheckPensionRegime(TDtmNmContr& m, data::TDataSet& c) {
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

void ContractKindFromFixedKind(data::TDataSet& c) {
  if (c.FieldByName("TIP_CNFJ").AsString() == "G") c.FieldByName("tip_cont").SetAsString("I");
  if (c.FieldByName("TIP_CNFJ").AsString() == "T") c.FieldByName("tip_cont").SetAsString("F");
}

void RememberForPostSave(TDtmNmContr& m, data::TDataSet& c) {
  m.gStNroCont = c.FieldByName("nro_cont").AsString();
  m.gExCodEmpl = c.FieldByName("cod_empl").AsFloat();
  const data::TField& hiring = c.FieldByName("fec_ingr");
  m.gDtFecIngr = hiring.IsNull() ? rt::Variant::Null() : rt::Variant(hiring.AsDateTime());
  m.gBoInsercion = IsInserting(c);
  m.gBoContratoNuevo = m.gBoInsercion;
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

void ResetWorkflowSequence(data::TDataSet& c) {
  if (IsInserting(c)) c.FieldByName("CAS_CONT").SetAsInteger(0);
}

void TrimNewContractNumber(const TDtmNmContr& m, data::TDataSet& c) {
  if (m.gBoInsercion)
    c.FieldByName("nro_cont").SetAsString(rt::Trim(c.FieldByName("nro_cont").AsString()));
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

void TDtmNmContr::BindSaveRules() {
  QryNmContr().BeforePost = [this](data::TDataSet& d) { QryNmContrBeforePost(d); };
  QryNmContr().AfterPost = [this](data::TDataSet&) { EndSaveTransaction(); };
  // A post that fails after the rules (the server failing as a whole) takes
  // the save's writes with it.
  QryNmContr().OnPostError = [this](data::TDataSet&) { RollBackSaveTransaction(); };
  BindPostSavePropagation();
}

void TDtmNmContr::QryNmContrBeforePost(data::TDataSet& dataSet) {
  // A save whose apply failed left its writes open: they go with it.
  RollBackSaveTransaction();
  ForgetCareerRowsOfLastSave();
  data::TDataSet& c = QryNmContr();
  try {
    CheckRequiredFields(*this, c);
    CheckOwnContract(*this, c);
    CheckPlanAndOtherContracts(*this, c);
    CheckContractNumber(*this, c);
    CheckInvalidityPercentage(c);
    CheckCostCentre(c);
    CheckPensionRegime(*this, c);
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
    CheckOrganisationLevel(*this, c);
    ResetWorkflowSequence(c);
    CheckContractAndNoveltyDates(c);
    CheckWithholdingChangeWithinYear(*this, c);
    CheckSeatRequired(*this, c);
    KeepBossesPerCostCentre(c);
    CheckRetiredFixedTermExpiry(c);
    TakePayCentreOfLevelAndPosition(*this, c);
    ShowAppointmentDatePage(*this, c);
    AskAboutBossReportingToEmployee(*this, c);
    TrimNewContractNumber(*this, c);
    TakeAnnualOrMonthlyPayments(*this, c);
    ValidaPeriodoPrueba();
    AskAboutSpecialProtection(*this, c);
    CheckCustomerEditionData(*this, c);
    CambiarCentrodePago();
    ValidaCargoRelacionado();
    CheckPensionAndSeveranceDates(*this, c);
    WriteBackStartDate(*this, c);
  } catch (...) {
    RollBackSaveTransaction();
    throw;
  }
}

}  // namespace contracts
