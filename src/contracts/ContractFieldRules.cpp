// Small rules of single contract fields: the shift flags, how the contract
// is carried out and its telework modality, the pension and salary regimes,
// the organisation node, and the pension exemption that only foreign
// employees may have.
#include <initializer_list>
#include <string_view>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contracts {
namespace {

using data::TFieldType;

// QryNmContrEJE_CONTValidate and the scroll handler QryNmContrAfterScroll spell this same letter
// as a literal, so a change here has to be made there too.
constexpr const char* kTelework = "T";

// The comparison is exact: lower case or padded text does not match, and an empty value fails with
// the lists used here.
bool OneOf(const std::string& value, std::initializer_list<std::string_view> accepted) {
  for (std::string_view candidate : accepted)
    if (value == candidate) return true;
  return false;
}

// Null for a missing name and for a component that is not a control, so callers test the result.
ui::TControl* WindowControl(IContractWindow& window, std::string_view name) {
  return dynamic_cast<ui::TControl*>(window.Form().FindComponent(name));
}

}  // namespace

// Only "S" has an effect. Storing "N" in rot_turn also concerns that field's own change handler,
// which clears the same two codes; they are cleared here as well.
void TDtmNmContr::QryNmContrman_turnChange(data::TField& sender) {
  if (sender.AsString() != "S") return;
  data::TDataSet& contract = sender.DataSet();
  contract.FieldByName("rot_turn").SetAsString("N");
  contract.FieldByName("cod_turn").Clear();
  contract.FieldByName("cod_gtur").Clear();
}

// Whatever the new value, the turn and its group are dropped, so they have to be chosen after
// rot_turn.
void TDtmNmContr::QryNmContrrot_turnChange(data::TField& sender) {
  data::TDataSet& contract = sender.DataSet();
  contract.FieldByName("cod_turn").Clear();
  contract.FieldByName("cod_gtur").Clear();
}

// The window part is optional; the modality is updated with or without a window.
void TDtmNmContr::QryNmContrEJE_CONTChange(data::TField& sender) {
  const bool telework = sender.AsString() == kTelework;
  if (HasWindow()) {
    IContractWindow& window = Window();
    for (const char* name : {"DBCmbModAlid", "lblModAlid"})
      if (ui::TControl* control = WindowControl(window, name)) control->SetVisible(telework);
    window.SetColumnReadOnly("MOD_ALID", !telework);
  }
  data::TField& modality = sender.DataSet().FieldByName("MOD_ALID");
  // Leaving telework ends with a null modality. Entering it starts at "A", whatever was chosen
  // before.
  modality.Clear();
  if (telework) modality.SetAsString("A");
}

void TDtmNmContr::QryNmContrEJE_CONTValidate(data::TField& sender) {
  if (!OneOf(sender.AsString(), {"P", "T", "C", "R"}))
    throw rt::Exception("Valor No válido para Ejecución del Contrato ...");
}

void TDtmNmContr::QryNmContrREG_PENSValidate(data::TField& sender) {
  const std::string value = sender.AsString();
  if (!OneOf(value, {"T", "L", "N"}))
    throw rt::Exception("Campo " + sender.DisplayLabel() + " [" + value + "] " + "no es valido.");
}

void TDtmNmContr::QryNmContrREG_SALAValidate(data::TField& sender) {
  if (!OneOf(sender.AsString(), {"A", "N"}))
    throw rt::Exception("Valor Invalido para este campo [ A , N ]");
}

// Clearing the node skips the level calculation.
void TDtmNmContr::QryNmContrrmt_niveValidate(data::TField& sender) {
  if (!sender.IsNull()) CalculaNiveles(sender);
}

// Shows the exemption box only when the employee's NAC_IONA is "D" or "E". A window must exist,
// which QryNmContrAfterScroll checks before calling.
void TDtmNmContr::ValidarExtraPension() {
  ui::TControl* exemption = WindowControl(Window(), "dbchkEXN_NOCP");
  const data::TField& employee = QryNmContr().FieldByName("cod_empl");
  bool foreign = false;
  if (!employee.IsNull()) {
    data::TClientDataSet& employees = DataSet("QryBiEmple");
    // The employee row is reused only if both company and employee match, so moving between
    // contracts of one person needs no new query, while another person's row is never taken for
    // this one.
    const bool loaded = employees.Active() && !employees.IsEmpty() &&
                        employees.FieldByName("COD_EMPR").AsInteger() == CurrentCompanyCode() &&
                        employees.FieldByName("COD_EMPL").AsFloat() == employee.AsFloat();
    if (!loaded)
      OpenWithParams(employees,
                     {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                      {"PFL_COD_EMPL", TFieldType::Float, rt::Variant(employee.AsFloat())}});
    foreign =
        !employees.IsEmpty() && OneOf(employees.FieldByName("NAC_IONA").AsString(), {"D", "E"});
  }
  // A contract without an employee arrives here with false, which hides a box left visible by the
  // previous contract.
  if (exemption != nullptr) exemption->SetVisible(foreign);
}

}  // namespace contracts
