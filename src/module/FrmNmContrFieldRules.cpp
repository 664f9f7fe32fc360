// The window's field rules: the social-security and pension combos, the
// disability percentage, the hiring and taking-of-office dates, the
// contract-type and regime groups with the fixed-term day count, and the
// small handlers that move the focus, keep a flag or lock an editor.
//
// The plain combos react to a person's choice (their click), never to a
// rule that sets their item; the data-aware radio groups react to every
// change of their value, the record's included.
#include <initializer_list>
#include <string_view>

#include "module/FrmNmContr.h"
#include "module/NamedControl.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "suite/DtmGnLibre.h"
#include "suite/ZumbraControls.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

// The colour of a locked editor ($E9E9E9).
constexpr ui::TColor kLockedColour = 0xE9E9E9;

// Design items of the social-security combos (the contributor types of
// CmbBoxPenTipo are the country front end's). In the lists of CmbBoxCodPens,
// CmbBoxtip_coti, CmbBoxCsrPamp and CmbModPens item i carries the code i.
struct TComboItems {
  std::string_view Name;
  // For the combos saved by index the position is the stored value, so inserting or reordering
  // items changes the meaning of saved records. New items belong at the end.
  std::initializer_list<std::string_view> Items;
};

// CmbTipVila differs from the others: its stored value is cut out of the caption by
// LabourLinkCode. Its captions must keep the shape of a number, a period, a blank and a
// two-character code.
const TComboItems kComboItems[] = {
    {"CmbBoxCodPens",
     {"0. No Aplica",
      "1. Pensionado del régimen de prima media. Tope máximo de pensión de 25 smlmv",
      "2. Pensionado del régimen de prima media. Sin tope máximo de pensión",
      "3. Pensionado de régimen de ahorro individual. No aplica tope máximo de pensión",
      "4. Pensionado de riesgos profesionales. Tope máximo de 20 smlmv",
      "5. Pensionado por el empleador, con tope máximo de pensión 25 smlmv",
      "6. Pensionado por el empleador sin tope máximo de pensión",
      "7. Pensionados de entidades o Universidades Públicas con regimen especial en salud, con "
      "tope máximo de pensión",
      "8. Pensionado de entidades o Universidades Públicas con regimen especial en salud sin tope "
      "máximo de pensión",
      "9. Beneficiario UPC adicional"}},
    {"CmbBoxtip_coti",
     {"0. No Aplica", "1. Dependiente Pensionado por Vejez Activo",
      "2. Independiente Pensionado por Vejez Activo",
      "3. Cotizante no Obligado a Cotización a Pensiones por Edad",
      "4. Cotizante con Requisitos Cumplidos para Pensión",
      "5. Cotizante a Quien se le ha Reconocido Indemnización Sustitutiva o Devolución de saldos.",
      "6. Cotizante Perteneciente a un Regimen de Pensiones Exceptuado",
      "7. Afiliado al Ahorro Programado de largo plazo y Cotizante al Regimen Contributivo de "
      "salud",
      "8. Afiliado al Ahorro Programado de largo plazo y No Cotizante al Regimen Contributivo de "
      "salud",
      "9. Cotizante Pensionado con mesada superior de 25 SMLMV",
      "10. Residente en el exterior afiliado voluntario al SGP y/o afiliado facultativo al "
      "Sistema de Subsidio Familiar",
      "11. Conductores del Servicio Público del transporte terrestre automotor individual de "
      "pasajeros en vehículos taxi",
      "12. Conductores del Servicio Público del transporte terrestre automotor individual de "
      "pasajeros en vehículos taxi. No obligado a cotizar pensión",
      ""}},
    {"CmbBoxCsrPamp",
     {"0. No Aplica", "1. Suspendida por verificación de requisitos - nulidad",
      "2. Suspendida por no cobro", "3. Suspendida por doble resolución",
      "4. Reincorporación laboral", "5. Revocatoria de resolución",
      "6. Suspendida por no allegar certificados de supervivencia, escolaridad, entre otros.",
      "7. Suspensión por negativa a revisión del estado de invalidez",
      "8. Reactivación  - Acreditación de requisitos", "9. Reactivación por cobro",
      "10. Reactivación por retiro del servicio", "11. Reactivación - Entrega de certificados",
      "12. Reactivación - Revisión del estado de invalidez"}},
    {"CmbModPens",
     {"0. No Aplica", "1. Retiro Programado", "2. Retiro programado con renta vitalicia diferida.",
      "3. Renta vitalicia inmediata.", "4. Convecional", "5. Convencional para compartir",
      "6. Anticipada", "7. Sentencia judicial de origen legal o extralegal", "8. Conciliaciones",
      "9. Regimen General"}},
    {"CmbTipVila",
     {"0. NA. No Aplica", "1. A1. Militares Oficiales y Suboficiales",
      "2. A2. Militares Soldados Profesionales /Soldados Voluntarios",
      "3. A3. Civiles Decreto 1214/90", "4. A4. Civiles Ley 100/93 afiliados al SSFM",
      "5. A5. Trabajadores Oficiales MDN",
      "6. A6. Afiliados No Cotizantes Alumnos de Escuelas de Formación, Soldados Campesinos y "
      "Regulares",
      "7. R1. Retirados Ejercito Nacional", "8. R2. Retirados Armada Nacional",
      "9. R3. Retirados Fuerza Aérea Colombiana", "10. P1. Pensionados MDN - Ejercito Nacional",
      "11. P2. Pensionados MDN- Armada Nacional", "12. P3. Pensionados MDN Fuerza Aérea Col)",
      "13. P4. Pensionados Hospital Militar Central",
      "14. P5. Pensionados Entidades Adscritas y/o Vinculadas del MDN"}},
};

// Ways of performing the contract: caption and code.
constexpr std::pair<std::string_view, std::string_view> kEjecucionContrato[] = {
    {"Presencial", "P"}, {"Teletrabajo", "T"}, {"Trabajo en Casa", "C"}, {"Trabajo Remoto", "R"}};

constexpr const char* kPensionTypeMessage =
    "Debe seleccionar Tipo de Cotizante/Pensión con código mayor a 100.";
constexpr const char* kActiveCauseMessage =
    "El estado del pensionado es Activo, debe seleccionar un Causal de Activación válido.";
constexpr const char* kSuspendedCauseMessage =
    "El estado del pensionado es Suspendido, debe seleccionar un Causal de Suspensión válido.";
constexpr const char* kDisabilityMessage = "El Porcentaje de Invalidez no es un Valor Correcto";

// An editor that the user may type into (window colour) or not (grey).
void Lock(ui::TControl& editor, bool locked) {
  // The editor is made read-only, not disabled. Companion buttons and grid columns are not covered
  // and have to be switched by the caller.
  editor.SetReadOnly(locked);
  editor.SetColor(locked ? kLockedColour : ui::clWindow);
}

// The code before the first period of a combo item ("101. Vejez" is 101).
int64_t ItemCode(const std::string& text) {
  // When there is no period, find returns npos and the whole text is converted. Blanks around the
  // number are trimmed first.
  return rt::StrToInt(rt::Trim(std::string_view(text).substr(0, text.find('.'))));
}

// The labour-link code of an item: what precedes its first period, the
// period included, and the two characters that start two places after it
// ("1. A1. Militares ..." is "1.A1").
std::string LabourLinkCode(const std::string& text) {
  // For "10. P1. Pensionados" the period is at 2, so head is 3 and yields "10.", tail is 4 and
  // yields "P1", and the result is "10.P1". Without a period the head is empty and the two
  // characters from position 1 are taken.
  const size_t period = text.find('.');
  const size_t head = period == std::string::npos ? 0 : period + 1;
  const size_t tail = period == std::string::npos ? 1 : period + 2;
  const std::string_view view(text);
  // The size test is needed because string_view::substr throws when it starts past the end, as it
  // would for a text that ends at its period.
  return rt::Trim(view.substr(0, head)) + rt::Trim(tail < view.size() ? view.substr(tail, 2) : "");
}

// Gives callers a reference they need not test; a utilities module that has not been created ends
// in an exception and not in a null dereference.
const suite::TDtmGnLibre& Utilities() {
  if (suite::DtmGnLibre == nullptr)
    throw rt::Exception("TFrmNmContr: the general utilities module does not exist");
  return *suite::DtmGnLibre;
}

// Runs `after` once the date button's own click (the calendar) is done.
void AfterPicking(suite::TZsFecha& button, std::function<void(ui::TControl&)> after) {
  // The button's present handler is moved into the new one, so it must already be in place when
  // this is called. Each further call on the same button adds another layer, and every layer's
  // rule would run.
  button.OnClick = [pick = std::move(button.OnClick), after = std::move(after)](ui::TControl& c) {
    // The button may have had no handler, and calling an empty std::function throws.
    if (pick) pick(c);
    after(c);
  };
}

}  // namespace

// Fills the combos and connects each control to its rule by name. It should run once per window: a
// second call would wrap the date buttons again and run their rules twice.
void TFrmNmContr::BindFieldRules() {
  for (const TComboItems& entry : kComboItems) {
    auto& combo = module::NamedControl<ui::TComboBox>(*this, entry.Name);
    combo.Items().Assign(std::vector<std::string>(entry.Items.begin(), entry.Items.end()));
  }
  auto& ejecucion = module::NamedControl<suite::TDBCmbCodigoBox>(*this, "DBCmbEjeCont");
  ejecucion.BeginUpdate();
  for (const auto& [caption, code] : kEjecucionContrato)
    ejecucion.AddItem(std::string(caption), std::string(code));
  ejecucion.EndUpdate();
  auto& turnos = module::NamedControl<ui::TDBCheckBox>(*this, "DBCB2");
  // The box stores S when ticked and N when cleared; DBCB2Click reads the tick itself and not
  // these letters.
  turnos.SetValueChecked("S");
  turnos.SetValueUnchecked("N");

  auto onClick = [this](std::string_view name, void (TFrmNmContr::*handler)(ui::TControl&)) {
    // Assigning replaces whatever handler the control had. The date buttons go through
    // AfterPicking for that reason, since their own click opens the calendar.
    module::NamedControl<ui::TControl>(*this, name).OnClick = [this, handler](ui::TControl& c) {
      (this->*handler)(c);
    };
  };
  auto onExit = [this](std::string_view name, void (TFrmNmContr::*handler)(ui::TControl&)) {
    module::NamedControl<ui::TControl>(*this, name).OnExit = [this, handler](ui::TControl& c) {
      (this->*handler)(c);
    };
  };
  onClick("CmbBoxPenTipo", &TFrmNmContr::CmbBoxPenTipoChange);
  onClick("CmbBoxCodPens", &TFrmNmContr::CmbBoxCodPensChange);
  onClick("CmbBoxtip_coti", &TFrmNmContr::CmbBoxtip_cotiChange);
  onClick("CmbBoxCsrPamp", &TFrmNmContr::CmbBoxCsrPampChange);
  onClick("CmbModPens", &TFrmNmContr::CmbModPensChange);
  onClick("CmbTipVila", &TFrmNmContr::CmbTipVilaChange);
  onClick("DBCmbEjeCont", &TFrmNmContr::DBCmbEjeContClick);
  onClick("DBCmbFueLabo", &TFrmNmContr::DBCmbFueLaboChange);
  onClick("DBCB2", &TFrmNmContr::DBCB2Click);
  onClick("DBRdGrpCompensacion", &TFrmNmContr::DBRdGrpCompensacionClick);
  // Both groups share one handler, which ignores its sender and reads DBRdGrpCompensacion by name,
  // so a click on either gives the same result.
  onClick("DBRdGrpBEN_FLEX", &TFrmNmContr::DBRdGrpCompensacionClick);
  onExit("DBEditPORRUAF", &TFrmNmContr::DBEditPORRUAFExit);
  onExit("DBEdit3", &TFrmNmContr::DBEdit3Exit);
  module::NamedControl<ui::TControl>(*this, "DBEdit3").OnEnter = [this](ui::TControl&) {
    // Remembers the hiring date as text when the editor gains the focus; DBEdit3Exit compares
    // against it to tell a real change from merely tabbing through.
    hiringOnEnter_ = dtm_.QryNmContr().FieldByName("fec_ingr").AsString();
  };
  onExit("DBEdtFecVenc", &TFrmNmContr::DBEdtFecVencExit);
  AfterPicking(module::NamedControl<suite::TZsFecha>(*this, "ZsFecha2"),
               [this](ui::TControl& c) { ZsFecha2Click(c); });
  AfterPicking(module::NamedControl<suite::TZsFecha>(*this, "ZsFecha3"),
               [this](ui::TControl& c) { ZsFecha3Click(c); });
  AfterPicking(module::NamedControl<suite::TZsFecha>(*this, "ZsFecha5"),
               [this](ui::TControl& c) { ZsFecha5Click(c); });
  AfterPicking(module::NamedControl<suite::TZsFecha>(*this, "ZsFecVenc"),
               [this](ui::TControl& c) { ZsFecVencClick(c); });
  module::NamedControl<ui::TDBEdit>(*this, "DBEdit7").OnChange = [this](ui::TCustomEdit& c) {
    DBEdit7Change(c);
  };
  module::NamedControl<ui::TDBEdit>(*this, "DBEnro_cont").OnKeyPress =
      [this](ui::TCustomEdit& c, char& key) { DBEnro_contKeyPress(c, key); };
  // Bound to the change of value and not to the click, so the rule also runs when another record
  // is shown or when DBRGTIP_CNFJChange writes the contract type.
  DbRdGrpTIP_CONT.OnChange = [this](ui::TControl&) { DbRdGrpTIP_CONTChange(); };
  DBRGTIP_CNFJ.OnChange = [this](ui::TControl& c) { DBRGTIP_CNFJChange(c); };
}

// These values steer the rules: pelmf036 equal to S turns on the leave and open-ended contract
// checks, country 1 turns on the withholding rule, and pelmfLaborCont chooses the type of a
// work-or-labour contract.
void TFrmNmContr::SetFieldRuleValues(const std::string& pelmf036, int16_t country,
                                     const std::string& pelmfLaborCont) {
  pelmf036_ = pelmf036;
  pais_empresa_ = country;
  gStPelmfLaborCont = pelmfLaborCont;
}

void TFrmNmContr::StoreItemIndex(ui::TControl& combo, const char* field) {
  // The record is put into edit state before the write. The index is stored unchanged, so the
  // third item of a list is saved as 2.
  EditContract();
  dtm_.QryNmContr().FieldByName(field).SetAsInteger(
      dynamic_cast<ui::TComboBox&>(combo).ItemIndex());
}

void TFrmNmContr::EditContract() {
  data::TDataSet& contract = dtm_.QryNmContr();
  // An edit or insert already under way is continued; Edit is called only from a non-editing
  // state.
  if (!contract.Editing()) contract.Edit();
}

// --- Social-security and pension combos ------------------------------------

void TFrmNmContr::CmbBoxPenTipoChange(ui::TControl&) {
  data::TDataSet& contract = dtm_.QryNmContr();
  const std::string activity = contract.FieldByName("ind_acti").AsString();
  // Only the first letter of the activity counts, and an empty activity is not a pension state, so
  // any type is accepted for it.
  const bool pensionState =
      !activity.empty() && std::string_view("BJP").find(activity[0]) != std::string_view::npos;
  // The limit is exclusive: code 100 is refused and 101 accepted. The check comes before
  // EditContract, so a refused choice neither opens nor changes the record.
  if (pensionState && ItemCode(CmbBoxPenTipo.Text()) <= 100)
    throw rt::Exception(kPensionTypeMessage);
  EditContract();
  contract.FieldByName("pen_tipo").SetText(CmbBoxPenTipo.Text());
}

void TFrmNmContr::CmbBoxCodPensChange(ui::TControl& sender) {
  StoreItemIndex(sender, "cod_pens");
}

void TFrmNmContr::CmbBoxtip_cotiChange(ui::TControl& sender) {
  StoreItemIndex(sender, "tip_coti");
}

void TFrmNmContr::CmbModPensChange(ui::TControl& sender) {
  StoreItemIndex(sender, "MOD_PENS");
}

void TFrmNmContr::CmbBoxCsrPampChange(ui::TControl& sender) {
  const int cause = dynamic_cast<ui::TComboBox&>(sender).ItemIndex();
  const std::string state = dtm_.QryNmContr().FieldByName("est_pens").AsString();
  // An active pensioner takes causes 8 to 12 and a suspended one 1 to 7, so cause 4 is refused for
  // A and accepted for S, and 0 is refused for both. Other states take any cause. Both checks run
  // before the record is touched.
  if (state == "A" && (cause < 8 || cause > 12)) throw rt::Exception(kActiveCauseMessage);
  if (state == "S" && (cause < 1 || cause > 7)) throw rt::Exception(kSuspendedCauseMessage);
  EditContract();
  dtm_.QryNmContr().FieldByName("csr_pamp").SetAsInteger(cause);
}

void TFrmNmContr::CmbTipVilaChange(ui::TControl& sender) {
  EditContract();
  dtm_.QryNmContr()
      .FieldByName("TIP_VILA")
      .SetAsString(LabourLinkCode(dynamic_cast<ui::TComboBox&>(sender).Text()));
}

void TFrmNmContr::DBEditPORRUAFExit(ui::TControl& sender) {
  auto& edit = dynamic_cast<ui::TDBEdit&>(sender);
  const std::string text = rt::Trim(edit.Text());
  // An empty editor counts as 0 and is accepted. Both ends of the range, 0 and 100, are valid.
  const double percentage = text.empty() ? 0 : rt::StrToFloat(text);
  if (percentage >= 0 && percentage <= 100) return;
  edit.EditText("");
  // Pushes the emptied text to the record before the exception leaves the handler, so the rejected
  // percentage does not remain in the field.
  edit.UpdateRecord();
  throw rt::Exception(kDisabilityMessage);
}

// --- Other combos and groups -------------------------------------------------

void TFrmNmContr::DBCmbEjeContClick(ui::TControl& sender) {
  data::TDataSet* contract = TfrmFormaMaestro::dtsFrm.DataSet();
  if (contract == nullptr) return;
  auto& combo = dynamic_cast<suite::TDBCmbCodigoBox&>(sender);
  if (!contract->Editing()) contract->Edit();
  // The code is saved, not the caption: choosing Teletrabajo stores T.
  contract->FieldByName("EJE_CONT").SetAsString(combo.CodigoAt(combo.ItemIndex()));
}

void TFrmNmContr::DBCmbFueLaboChange(ui::TControl& sender) {
  auto& combo = dynamic_cast<suite::TDBCmbCodigoBox&>(sender);
  // Passes the chosen code on to the data module; this handler writes nothing to the record
  // itself.
  dtm_.HabilitaOtroFuero(combo.CodigoAt(combo.ItemIndex()));
}

void TFrmNmContr::DBRdGrpCompensacionClick(ui::TControl&) {
  const bool noCompensation =
      module::NamedControl<ui::TDBRadioGroup>(*this, "DBRdGrpCompensacion").ItemIndex() == 1;
  // Item 1, the second option, locks the compensation value; any other item, or none, unlocks it.
  Lock(module::NamedControl<ui::TDBEdit>(*this, "DBEval_comp"), noCompensation);
}

void TFrmNmContr::DBCB2Click(ui::TControl& sender) {
  if (dynamic_cast<ui::TCheckBox&>(sender).Checked()) {
    ActivarControlesTurnos();
    ActivarControlesRotacion();
  } else {
    DesActivarControlesTurnos();
    DesActivarControlesRotacion();
  }
}

void TFrmNmContr::DBRG3Click(ui::TControl& sender) {
  const int activity = dynamic_cast<ui::TRadioGroup&>(sender).ItemIndex();
  auto& resolution = module::NamedControl<ui::TDBEdit>(*this, "DBEres_deja");
  auto& reason = module::NamedControl<ui::TDBEdit>(*this, "DBEcod_mdej");
  // Items 0 and 3 close the resolution and reason editors. Every other index opens them, and so
  // does a group with nothing selected.
  const bool locked = activity == 0 || activity == 3;
  resolution.SetEnabled(!locked);
  reason.SetEnabled(!locked);
  if (locked) {
    resolution.SetColor(kLockedColour);
    reason.SetColor(kLockedColour);
    return;
  }
  module::NamedControl<ui::TDBEdit>(*this, "DBEfec_deja").SetColor(ui::clWindow);
  resolution.SetColor(ui::clWindow);
  reason.SetColor(ui::clWindow);
}

void TFrmNmContr::DBEnro_contKeyPress(ui::TControl& sender, char& key) {
  // Typed keys go to the end of the text: the caret is at its start only
  // while the text is empty.
  if (key == ' ' && dynamic_cast<ui::TCustomEdit&>(sender).Text().empty()) key = 0;
}

void TFrmNmContr::ActivarControlesTurnos() {
  SetShiftEditors("DBEcod_turn", "DBEDTfNmbTurno", "ZPFldcod_turn", true);
}

void TFrmNmContr::DesActivarControlesTurnos() {
  SetShiftEditors("DBEcod_turn", "DBEDTfNmbTurno", "ZPFldcod_turn", false);
}

void TFrmNmContr::ActivarControlesRotacion() {
  SetShiftEditors("DBEcod_gtur", "DBEDtfNmbGrtur", "ZPFldcod_gtur", true);
}

void TFrmNmContr::DesActivarControlesRotacion() {
  SetShiftEditors("DBEcod_gtur", "DBEDtfNmbGrtur", "ZPFldcod_gtur", false);
}

// The code editor and its lookup button are enabled or disabled, while the name editor only
// changes colour to match.
void TFrmNmContr::SetShiftEditors(const char* code, const char* name, const char* lookup,
                                  bool active) {
  auto& codeEdit = module::NamedControl<ui::TDBEdit>(*this, code);
  codeEdit.SetColor(active ? ui::clWindow : kLockedColour);
  module::NamedControl<ui::TDBEdit>(*this, name).SetColor(active ? ui::clWindow : kLockedColour);
  codeEdit.SetEnabled(active);
  module::NamedControl<ui::TControl>(*this, lookup).SetEnabled(active);
}

// --- Dates -------------------------------------------------------------------

void TFrmNmContr::ZsFecha2Click(ui::TControl&) {
  auto& hiring = module::NamedControl<ui::TDBEdit>(*this, "DBEdit3");
  // With the focus in the hiring editor, the person's next move out of it runs DBEdit3Exit and its
  // date rules.
  if (hiring.CanFocus()) hiring.SetFocus();
}

void TFrmNmContr::ZsFecha3Click(ui::TControl&) {
  auto& contractDate = module::NamedControl<ui::TDBEdit>(*this, "DBEdit2");
  if (contractDate.CanFocus()) contractDate.SetFocus();
}

void TFrmNmContr::ZsFecha5Click(ui::TControl&) {
  // Lowers the flag that DBEdit7Change raises. While it is down, DBEdit3Exit may copy the hiring
  // date into the other dates.
  dtm_.gBoValRegEntr = false;
}

void TFrmNmContr::DBEdit7Change(ui::TControl& sender) {
  // Only typing counts: the edit showing the record's own value does not.
  auto& edit = dynamic_cast<ui::TDBEdit&>(sender);
  const data::TField* field = edit.Field();
  // An editor can show the field's plain text or its formatted text, so a difference from both is
  // needed before the change counts as typing. An editor without a field is ignored.
  if (field && edit.Text() != field->Text() && edit.Text() != field->DisplayText())
    dtm_.gBoValRegEntr = true;
}

void TFrmNmContr::DBEdit3Exit(ui::TControl&) {
  data::TDataSet& contract = dtm_.QryNmContr();
  if (!contract.Editing()) return;
  data::TField& hiring = contract.FieldByName("fec_ingr");
  // Editing a contract, passing through the editor leaves the other dates.
  const bool changed =
      contract.State() == data::TDataSetState::Insert || hiring.AsString() != hiringOnEnter_;
  // A raised gBoValRegEntr blocks the copy, which keeps a date typed by hand in DBEdit7 from being
  // overwritten along with the others.
  if (!dtm_.gBoValRegEntr && changed) {
    // The value is taken as a variant so that an empty hiring date is copied as null and empties
    // the related dates too.
    const rt::Variant date = hiring.Value();
    contract.FieldByName("fec_pose").SetValue(date);
    contract.FieldByName("fec_deja").SetValue(date);
    DtFecNove = hiring.AsDateTime();
    contract.FieldByName("fec_cont").SetValue(date);
  }
  // Separate from the copy above: with the parameter set to S, the leave check runs on each exit
  // in an editing state with a hiring date, changed or not.
  if (pelmf036_ == "S" && !hiring.IsNull())
    dtm_.ValidarLicenciaNoRemuQdv(contract.State() == data::TDataSetState::Insert,
                                  hiring.AsDateTime());
}

void TFrmNmContr::DBEdtFecVencExit(ui::TControl& sender) {
  auto& edit = dynamic_cast<ui::TDBEdit&>(sender);
  const data::TDataSet* dataSet = edit.DataSource() ? edit.DataSource()->DataSet() : nullptr;
  // CalculaNroDias writes to the contract, so it is called only while the editor's dataset can
  // take a write. A missing data source or dataset ends the rule quietly.
  if (dataSet && dataSet->Editing()) CalculaNroDias();
}

void TFrmNmContr::ZsFecVencClick(ui::TControl& sender) {
  auto& button = dynamic_cast<suite::TZsFecha&>(sender);
  const data::TDataSet* dataSet =
      button.GetDataSource() ? button.GetDataSource()->DataSet() : nullptr;
  if (dataSet && dataSet->Editing()) CalculaNroDias();
}

// Derives the day count DIA_CONF from the hiring and expiry dates, counted by the calendar kind of
// the contract's payroll group cod_gpro. It never opens the record for editing; both callers check
// that first.
void TFrmNmContr::CalculaNroDias() {
  data::TDataSet& contract = dtm_.QryNmContr();
  const data::TField& expiry = contract.FieldByName("fec_venc");
  // DBEdtTiempo is read-only for the open-ended types, as set by DbRdGrpTIP_CONTChange, and those
  // contracts have no day count to compute.
  if (DBEdtTiempo.ReadOnly() || expiry.IsNull()) return;
  // Raised as soon as there is an expiry date to work with, even if the missing group or hiring
  // date below stops the count.
  dtm_.gBoActFecVenc = true;
  const data::TField& group = contract.FieldByName("cod_gpro");
  const data::TField& hiring = contract.FieldByName("fec_ingr");
  // Without a hiring date there is no span to count.
  if (group.IsNull() || hiring.IsNull()) return;
  const std::string kind = dtm_.TipoCalendario(static_cast<int16_t>(group.AsInteger()));
  contract.FieldByName("DIA_CONF")
      .SetAsInteger(Utilities().DiasEntre(hiring.AsDateTime(), expiry.AsDateTime(), kind));
}

// --- Contract type -----------------------------------------------------------

void TFrmNmContr::DbRdGrpTIP_CONTChange() {
  data::TDataSet& contract = dtm_.QryNmContr();
  // Also runs while browsing, since the group follows the record. Field writes depend on this
  // flag, while locks, buttons and the grid column are adjusted in any state.
  const bool editing = contract.Editing();
  // With no item selected the group has no value to offer, so the type is read from the record.
  // The regime below gets the same treatment, with N standing in for null.
  const std::string type = DbRdGrpTIP_CONT.ItemIndex() >= 0
                               ? DbRdGrpTIP_CONT.Value()
                               : contract.FieldByName("tip_cont").AsString();
  std::string regime = DBRGTIP_CNFJ.Value();
  if (DBRGTIP_CNFJ.ItemIndex() < 0) {
    const data::TField& field = contract.FieldByName("TIP_CNFJ");
    regime = field.IsNull() ? "N" : field.AsString();
  }

  const bool openEnded = type == "I" || type == "P";
  Lock(DBEdtTiempo, openEnded);
  if (editing) {
    // An open-ended contract has a null count and the others restart at 0, so any change of type
    // while editing drops the previous count. CalculaNroDias fills it again when the expiry date
    // is left or picked.
    data::TField& days = contract.FieldByName("DIA_CONF");
    if (openEnded)
      days.Clear();
    else
      days.SetAsInteger(0);
  }

  auto& expiryEdit = module::NamedControl<ui::TDBEdit>(*this, "DBEdtFecVenc");
  auto& expiryButton = module::NamedControl<ui::TControl>(*this, "ZsFecVenc");
  const int expiryColumn = NumCol("fec_venc");
  if (type == "I") {
    if (editing &&
        (regime.empty() || std::string_view("EGX").find(regime[0]) == std::string_view::npos))
      contract.FieldByName("TIP_CNFJ").SetAsString("N");
    Lock(expiryEdit, true);
    expiryButton.SetEnabled(false);
    if (expiryColumn >= 0) {
      DBGFrm.Column(expiryColumn).SetReadOnly(true);
      DBGFrm.Column(expiryColumn).SetButtonStyle(ui::TColumnButtonStyle::None);
    }
    if (pelmf036_ == "S") dtm_.VerificaContrIndefinido();
  } else {
    // Of the types handled here only F keeps its regime. This reset is why DBRGTIP_CNFJChange
    // writes the regime back after setting type S.
    if (editing && type != "F") contract.FieldByName("TIP_CNFJ").SetAsString("N");
    Lock(expiryEdit, false);
    expiryButton.SetEnabled(true);
    if (expiryColumn >= 0) {
      DBGFrm.Column(expiryColumn).SetReadOnly(false);
      DBGFrm.Column(expiryColumn).SetButtonStyle(ui::TColumnButtonStyle::Ellipsis);
    }
    dtm_.ValidarFecVence();
  }
  module::NamedControl<ui::TControl>(*this, "DBCmbClaCate").SetEnabled(type == "C");
}

// --- Regime ------------------------------------------------------------------

void TFrmNmContr::DBRGTIP_CNFJChange(ui::TControl&) {
  data::TDataSet& contract = dtm_.QryNmContr();
  const int chosen = DBRGTIP_CNFJ.ItemIndex();
  auto is = [&](const char* caption) {
    // Options are matched by caption and not by a fixed position. The test on chosen keeps an
    // empty selection from matching anything.
    return chosen >= 0 && chosen == BuscarItemIndex(DBRGTIP_CNFJ, caption);
  };
  if (chosen >= 0 && contract.Editing()) {
    data::TField& type = contract.FieldByName("tip_cont");
    if (is("Aprendices") || is("Universitario")) {
      // Copied before the type is written: setting the type to S can run DbRdGrpTIP_CONTChange,
      // which resets TIP_CNFJ to N. The line after the type puts the chosen regime back.
      const std::string regime = DBRGTIP_CNFJ.Value();
      type.SetAsString("S");
      contract.FieldByName("TIP_CNFJ").SetAsString(regime);
    } else if (is("Enrolamiento") || is("Gross Up")) {
      // These regimes go with an indefinite contract, and with nothing selected this whole block
      // is skipped, so the type is not forced.
      type.SetAsString("I");
    } else if (is("Obra o Labor Contratada")) {
      // The installation's parameter decides: S makes the work-or-labour contract a fixed-term
      // one, and any other value an indefinite one.
      type.SetAsString(gStPelmfLaborCont == "S" ? "F" : "I");
    } else {
      type.SetAsString("F");
    }
  }

  if (pais_empresa_ == 1 && contract.Editing()) {
    auto& caption = module::NamedControl<ui::TLabel>(*this, "LblTipRete");
    data::TField& withholding = contract.FieldByName("tip_rete");
    if (is("Prestación de Servicios") || is("Honorarios")) {
      caption.SetCaption("Tipo de Régimen");
      // The list of withholding types is adjusted before the field is written, so the code is set
      // against the list that belongs to the chosen regime.
      dtm_.AjustarTipRete(1);
      withholding.SetAsString("1");
    } else if (is("Profesor Extranjero") || is("Extranjeros no residentes")) {
      caption.SetCaption("Tipo de Retención");
      dtm_.AjustarTipRete(2);
      withholding.SetAsString("2");
    } else {
      caption.SetCaption("Tipo de Retención");
      dtm_.AjustarTipRete(3);
      // A code still present in the adjusted list is kept; one that the lookup does not find is
      // replaced by 1.
      if (dtm_.CdsTipRete().Lookup("COD_TRET", withholding.AsString(), "COD_TRET").IsNull())
        withholding.SetAsString("1");
    }
  }

  // Unless the parameter is S, the month and year controls keep whatever visibility they have.
  if (Pelm("Z0000292") != "S") return;
  // Goes by position, so the fixed-term option must remain the second item of the group. The month
  // and year controls show for it and are hidden for all other choices.
  const bool fixedTerm = DBRGTIP_CNFJ.ItemIndex() == 1;
  for (const char* name : {"LblTimMese", "DBEdtTimMese", "LblTimAnos", "DBEdtTimAnos"})
    module::NamedControl<ui::TControl>(*this, name).SetVisible(fixedTerm);
}

}  // namespace module
