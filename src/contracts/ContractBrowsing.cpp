// Moving to another contract brings the window's unbound controls in line
// with it: the coded pension combos, the locks of an indefinite contract, the
// withholding wording of country 1, the seniority bonus, the salary wording
// of fee contracts, the date controls of pensioners' contracts and the
// organisation tree. The fixed-term subtype TIP_CNFJ relabels the salary
// controls and sets the contract type.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/DtmGnArbol.h"
#include "suite/SDCOMConnection.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

namespace contracts {
namespace {

using data::TFieldType;

// The grey of a locked editor (red, green and blue 233).
constexpr ui::TColor kLockedColour = 0xE9E9E9;

// The contributor types in the order of the items of CmbBoxPenTipo, for
// companies of country 1; the other countries' list lacks 63, 70, 71 and 72.
constexpr int16_t kPenTipoPais1[] = {
    0,   1,   2,   3,   4,   12,  16,  18,  19,  20,  21,  22,  23,  30,  31,  32,
    33,  34,  35,  36,  40,  42,  43,  44,  45,  47,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  70,  71,  72,  101, 102,
    103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 120, 121};
constexpr int16_t kPenTipoNotOutsidePais1[] = {63, 70, 71, 72};

// The position of `code` in the country's list; 0 (the first item) when the
// list does not hold it.
int PenTipoItem(int64_t code, bool pais1) {
  int position = 0;
  for (int16_t listed : kPenTipoPais1) {
    if (!pais1 && std::find(std::begin(kPenTipoNotOutsidePais1), std::end(kPenTipoNotOutsidePais1),
                            listed) != std::end(kPenTipoNotOutsidePais1))
      continue;
    if (listed == code) return position;
    ++position;
  }
  return 0;
}

// The item a numeric code selects; none (-1) for a text that is no number.
int ItemOfCode(const std::string& code) {
  int64_t item = -1;
  if (!rt::TryStrToInt(rt::Trim(code), item)) return -1;
  return static_cast<int>(item);
}

// The values DBRGTIP_CNFJ holds by design, used when the window has no such
// group.
constexpr std::string_view kTipCnfjValues[] = {"A", "F", "L", "U", "T", "S", "H",
                                               "E", "J", "G", "P", "X", "M"};

// The window's control of that name and kind; null without a window or
// such a control.
template <class T = ui::TControl>
T* Find(IContractWindow* window, std::string_view name) {
  return window ? dynamic_cast<T*>(window->Form().FindComponent(name)) : nullptr;
}

void SetVisible(IContractWindow* window, std::initializer_list<std::string_view> names,
                bool visible) {
  for (std::string_view name : names)
    if (ui::TControl* control = Find(window, name)) control->SetVisible(visible);
}

void SetItem(IContractWindow* window, std::string_view name, int index) {
  if (auto* list = Find<ui::TCustomListControl>(window, name)) list->SetItemIndex(index);
}

void SetCaption(IContractWindow* window, std::string_view name, const std::string& caption) {
  if (ui::TControl* control = Find(window, name)) control->SetCaption(caption);
}

// Locks (grey, read-only) or frees (window colour, editable) an editor.
void LockEditor(IContractWindow* window, std::string_view name, bool locked) {
  ui::TControl* editor = Find(window, name);
  if (editor == nullptr) return;
  editor->SetReadOnly(locked);
  editor->SetColor(locked ? kLockedColour : ui::clWindow);
}

// The wording of one kind of contract in the salary controls.
struct TSalaryWording {
  const char* CheckBox;
  int CheckBoxLeft, CheckBoxWidth;
  const char* ShiftsLabel;
  const char* PreviousSalary;
  int PreviousSalaryWidth;
  const char* Salary;
  const char* SalaryLabel;
  const char* SalaryDate;
  const char* SalaryDateLabel;
  const char* Withholding;
};

constexpr TSalaryWording kFeeWording = {"Autoriza descuento de seguridad social",
                                        456,
                                        210,
                                        "Descuento seguridad social",
                                        "Honorarios/Comisión/Servicio Anterior",
                                        178,
                                        "Honorarios",
                                        "Honorarios",
                                        "Fecha Honorarios",
                                        "Fecha de Honorarios",
                                        "Tipo Régimen"};
constexpr TSalaryWording kSalaryWording = {"Maneja Turnos",
                                           524,
                                           97,
                                           "Turnos",
                                           "Sueldo Anterior",
                                           121,
                                           "Sueldo",
                                           "Sueldo Básico",
                                           "Fecha Sueldo",
                                           "Fecha de Sueldo",
                                           "Tipo Retención"};

}  // namespace

void TDtmNmContr::QryNmContrAfterScroll(data::TDataSet&) {
  suite::SClientDataSet& contract = QryNmContr();
  const data::TField& employee = contract.FieldByName("cod_empl");
  const data::TField& number = contract.FieldByName("nro_cont");
  gStNroCont = number.AsString();
  gExCodEmpl = employee.AsFloat();
  OpenWithParams(QryNmDecon1(),
                 {{"PSMCOD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                  {"PFLCOD_EMPL", TFieldType::Float, rt::Variant(employee.AsFloat())},
                  {"PSTNRO_CONT", TFieldType::String, rt::Variant(number.AsString())}});
  if (!HasWindow()) return;
  IContractWindow& window = Window();
  IContractWindow* const w = &window;
  const bool pais1 = window.gSmPaisEmpresa() == 1;

  SetItem(w, "CmbBoxPenTipo", PenTipoItem(contract.FieldByName("pen_tipo").AsInteger(), pais1));
  SetItem(w, "CmbBoxCodPens", static_cast<int>(contract.FieldByName("cod_pens").AsInteger()));
  const std::string subtype = contract.FieldByName("tip_coti").AsString();
  SetItem(w, "CmbBoxtip_coti", ItemOfCode(subtype));
  SetItem(w, "CmbBoxCsrPamp", static_cast<int>(contract.FieldByName("csr_pamp").AsInteger()));

  gBoValActu = false;

  const bool indefinite = contract.FieldByName("tip_cont").AsString() == "I";
  LockEditor(w, "DBEdtTiempo", indefinite);
  SetItem(w, "CmbModPens", static_cast<int>(contract.FieldByName("MOD_PENS").AsInteger()));
  LockEditor(w, "DBEdtFecVenc", indefinite);
  if (ui::TControl* picker = Find(w, "ZsFecVenc")) picker->SetEnabled(!indefinite);
  window.SetColumnReadOnly("fec_venc", indefinite);
  // The expiry controls follow the user's rights row, which the window loads
  // as the list opens; without it they stay as set above.
  if (!indefinite && DataSet("QryNmPectr").Active()) ValidarFecVence();

  if (pais1) {
    const std::string kind = contract.FieldByName("TIP_CNFJ").AsString();
    if (kind == "S" || kind == "H") {
      SetCaption(w, "LblTipRete", "Tipo de Régimen");
      AjustarTipRete(1);
    } else if (kind == "P") {
      SetCaption(w, "LblTipRete", "Tipo de Retención");
      AjustarTipRete(2);
    } else {
      SetCaption(w, "LblTipRete", "Tipo de Retención");
      AjustarTipRete(3);
    }
  }

  MostrarPrimaAntiguedad();

  lStCodMDejanterior.clear();
  LabelsSueldosHonorarios();
  ValidarExtraPension();

  const data::TField& bond = contract.FieldByName("TIP_VILA");
  if (bond.IsNull()) {
    SetItem(w, "CmbTipVila", 0);
  } else {
    const std::string text = bond.AsString();
    SetItem(w, "CmbTipVila", ItemOfCode(text.substr(0, text.find('.'))));
  }

  // Without the suite's tree module loaded there is no tree to position.
  if (suite::DtmGnArbol != nullptr)
    suite::DtmGnArbol->UbicarNodo(
        window.DCOMCnction(), window.VirtualStringTree1(), static_cast<int>(CurrentCompanyCode()),
        static_cast<int>(contract.FieldByName("cod_arbo").AsInteger()),
        [&window](ui::TControl& sender) { window.VirtualStringTree1DblClick(sender); },
        contract.FieldByName("rmt_nive").AsInteger(), contract.FieldByName("ide_arbo").AsString());

  const data::TField& fund = contract.FieldByName("cod_pens");
  if (!fund.IsNull()) {
    const int64_t code = fund.AsInteger();
    SetItem(w, "rgDecCuarto", code == 1 ? 0 : code == 2 ? 1 : -1);
  }
  if (!contract.FieldByName("tip_coti").IsNull()) {
    const std::string code = rt::Trim(subtype);
    SetItem(w, "rgDecTercero", code == "1" ? 0 : code == "2" ? 1 : -1);
  }

  if (window.DistribucionFacturacionVisible()) ConsultarDistFacturacion();

  SetVisible(w, {"DBCmbModAlid", "lblModAlid"}, contract.FieldByName("EJE_CONT").AsString() == "T");

  MostrarFechasPensionados();

  const data::TField& protection = contract.FieldByName("FUE_LABO");
  if (!protection.IsNull() && !protection.AsString().empty())
    HabilitaOtroFuero(rt::Trim(protection.AsString()));
}

void TDtmNmContr::MostrarPrimaAntiguedad() {
  IContractWindow* const window = &Window();
  SetVisible(window,
             {"LblPorPrimAnt1", "LblPorPrimAnt2", "LblPorPrimAnt3", "DBEdtPorPrimAnt1",
              "DBEdtPorPrimAnt2", "DBEdtPorPrimAnt3"},
             false);
  suite::SClientDataSet& contract = QryNmContr();
  const int64_t bonusConcept = BonusConcept();
  // The calculation shows the percentage read here, for this contract only.
  bonus_shown_ = {contract.FieldByName("cod_empr").AsInteger(),
                  contract.FieldByName("cod_empl").AsFloat(),
                  contract.FieldByName("nro_cont").AsString(), BonusPercentage(bonusConcept)};
  contract.RecalculateFields(contract.FieldByName("DtfPorPrimAnti"));
  if (bonus_shown_.Percentage <= 0) return;
  const std::string n = std::to_string(bonusConcept);
  SetVisible(window, {"LblPorPrimAnt" + n, "DBEdtPorPrimAnt" + n}, true);
}

std::unique_ptr<data::TClientDataSet> TDtmNmContr::BonusQuery() const {
  auto bonus = std::make_unique<data::TClientDataSet>("CdsPrimaAntiguedad");
  bonus->SetRemoteServer(QryNmContr().RemoteServer());
  bonus->SetProviderName("DtsPTemporal");
  return bonus;
}

int64_t TDtmNmContr::BonusConcept() const {
  try {
    const std::unique_ptr<data::TClientDataSet> bonus = BonusQuery();
    OpenAdHoc(*bonus, "SELECT CON_FIJO\r\n  FROM NM_PRAPA\r\n WHERE COD_EMPR = :COD_EMPR\r\n",
              {{"COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())}});
    return bonus->IsEmpty() ? 0 : bonus->FieldByName("CON_FIJO").AsInteger();
  } catch (const std::exception&) {
    // Without the company's bonus parameter there is no bonus to show.
    return 0;
  }
}

double TDtmNmContr::BonusPercentage(int64_t bonusConcept) const {
  if (bonusConcept < 1 || bonusConcept > 3) return 0;
  const suite::SClientDataSet& contract = QryNmContr();
  const double value = contract.FieldByName("con_fij" + std::to_string(bonusConcept)).AsFloat();
  if (value <= 0) return 0;
  try {
    const std::unique_ptr<data::TClientDataSet> bonus = BonusQuery();
    OpenAdHoc(
        *bonus,
        "SELECT POR_PRIA\r\n  FROM NM_PRAPR\r\n WHERE COD_EMPR = :COD_EMPR\r\n"
        "   AND COD_EMPL = :COD_EMPL\r\n   AND NRO_CONT = :NRO_CONT\r\n"
        "   AND VAL_PRIA = :VAL_PRIA\r\n",
        {{"COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
         {"COD_EMPL", TFieldType::Float, rt::Variant(contract.FieldByName("cod_empl").AsFloat())},
         {"NRO_CONT", TFieldType::String, rt::Variant(contract.FieldByName("nro_cont").AsString())},
         {"VAL_PRIA", TFieldType::Float, rt::Variant(value)}});
    return bonus->IsEmpty() ? 0.0 : bonus->FieldByName("POR_PRIA").AsFloat();
  } catch (const std::exception&) {
    return 0;
  }
}

void TDtmNmContr::LabelsSueldosHonorarios() {
  suite::SClientDataSet& contract = QryNmContr();
  const std::string kind = rt::UpperCase(rt::Trim(contract.FieldByName("TIP_CNFJ").AsString()));
  const bool fees = !kind.empty() && (kind[0] == 'H' || kind[0] == 'S');
  const TSalaryWording& w = fees ? kFeeWording : kSalaryWording;
  IContractWindow* const window = HasWindow() ? &Window() : nullptr;
  if (ui::TControl* box = Find(window, "DBCB2")) {
    box->SetCaption(w.CheckBox);
    box->SetLeft(w.CheckBoxLeft);
    box->SetWidth(w.CheckBoxWidth);
  }
  contract.FieldByName("man_turn").SetDisplayLabel(w.ShiftsLabel);
  SetCaption(window, "Label71", w.PreviousSalary);
  contract.FieldByName("sue_ante").SetDisplayLabel(w.PreviousSalary);
  if (ui::TControl* previous = Find(window, "DBEdtSueAnte"))
    previous->SetWidth(w.PreviousSalaryWidth);
  SetCaption(window, "lblSueBasi", w.Salary);
  SetCaption(window, "TbSSueldos", w.Salary);
  contract.FieldByName("sue_basi").SetDisplayLabel(w.SalaryLabel);
  SetCaption(window, "LblFecSuel", w.SalaryDate);
  contract.FieldByName("fec_suel").SetDisplayLabel(w.SalaryDate);
  contract.FieldByName("DtfNmbFecSuel").SetDisplayLabel(w.SalaryDateLabel);
  contract.FieldByName("tip_rete").SetDisplayLabel(w.Withholding);
  contract.FieldByName("DtfTipRete").SetDisplayLabel(w.Withholding);
}

void TDtmNmContr::QryNmContrTIP_CNFJValidate(data::TField& sender) {
  CalculaPeriodoPrueba();
  const std::string value = sender.AsString();
  if (!sender.IsNull() && value != "N") {
    bool known = false;
    if (auto* group = Find<ui::TDBRadioGroup>(HasWindow() ? &Window() : nullptr, "DBRGTIP_CNFJ")) {
      const ui::TStrings& values = group->Values();
      for (int i = 0; i < values.Count() && !known; ++i)
        known = rt::SameText(values.Strings(i), value);
    } else {
      for (std::string_view listed : kTipCnfjValues) known = known || rt::SameText(listed, value);
    }
    if (!known) throw rt::Exception("'" + value + "' No es un TIP_CNFJ válido.");
  }
  LabelsSueldosHonorarios();
}

void TDtmNmContr::QryNmContrTIP_CNFJChange(data::TField& sender) {
  const std::string value = sender.AsString();
  if (value.empty()) return;
  // The letter counts in either case, as the subtype's check takes it.
  const char* type = nullptr;
  switch (rt::UpperCase(value.substr(0, 1))[0]) {
    case 'A':
    case 'U':
      type = "S";
      break;
    case 'F':
    case 'H':
    case 'S':
      type = "F";
      break;
    case 'G':
      type = "I";
      break;
    default:
      return;
  }
  QryNmContr().FieldByName("tip_cont").SetAsString(type);
  // The window resets the subtype when it is told of some contract types;
  // the subtype just given stays.
  if (sender.AsString() != value) sender.SetAsString(value);
}

}  // namespace contracts
