// Contract dates and expiry: the calendar kind of a payroll group, the last
// day of a period counted in that kind, the expiry date of a fixed-term
// contract, and the window's expiry-date controls by the user's rights.
#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "suite/DtmGnLibre.h"
#include "ui/Application.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

namespace contracts {

namespace {

constexpr ui::TColor kLockedColour = 0xE9E9E9;

const suite::TDtmGnLibre& Libre() {
  if (suite::DtmGnLibre == nullptr)
    throw rt::Exception("TDtmNmContr: the general utilities DtmGnLibre are not loaded");
  return *suite::DtmGnLibre;
}

// A plain control of the window's form by name; null when the form has none.
ui::TControl* WindowControl(IContractWindow& window, const char* name) {
  return dynamic_cast<ui::TControl*>(window.Form().FindComponent(name));
}

}  // namespace

std::string TDtmNmContr::TipoCalendario(int16_t codGpro) {
  data::TClientDataSet& groups = DataSet("QryNmParGpro");
  groups.Close();
  groups.Params().ParamByName("PSM_COD_EMPR").Value = ui::Application().Tag();
  groups.Params().ParamByName("PSM_COD_GPRO").Value = codGpro;
  groups.Open();
  if (groups.Eof()) return {};
  return rt::Trim(groups.FieldByName("DIA_TOMA").AsString());
}

void TDtmNmContr::FechaFinPorDias(rt::TDateTime& fecha, int16_t dias, const std::string& tipo) {
  const suite::TDtmGnLibre& libre = Libre();
  const rt::TDateTime start = fecha;
  if (tipo == "A") {
    fecha = libre.SumaAFecha(dias, 'D', rt::TDateTime(start - 1), false);
    return;
  }
  if (tipo != "C") return;
  // The day before the start; a start on the 31st counts from the 29th, as a
  // commercial month has no 31st.
  rt::TDateTime before(start - 1);
  if (rt::DayOf(start) == 31) before = rt::TDateTime(before - 1);
  const int months = dias / 30;
  int days = dias % 30;
  // A commercial February has 30 days: the days it lacks are added.
  const rt::DateParts b = rt::DecodeDate(before);
  if (b.Month == 2 && months > 0) {
    if (b.Day == 29 && rt::IsLeapYear(b.Year))
      days += 1;
    else if (b.Day == 28 && !rt::IsLeapYear(b.Year))
      days += 2;
  }
  rt::TDateTime end = libre.SumaAFecha(months, 'M', before, false);
  const bool skipThirtyFirst =
      rt::DayOf(end) + days >= 31 && rt::DayOf(libre.UltimoDiaZozMes(end)) == 31 && b.Day != 31;
  if (days > 0)
    end = libre.SumaAFecha(days, 'D', end, skipThirtyFirst);
  else if (rt::DayOf(start) == 1)
    end = libre.UltimoDiaZozMes(end);
  fecha = end;
}

void TDtmNmContr::ActualizaFechaVencimiento(const std::string& campo) {
  suite::SClientDataSet& contract = QryNmContr();
  data::TField& days = contract.FieldByName("DIA_CONF");
  if (days.AsInteger() == 0) Window().CalculaNroDias();
  const data::TField& start = contract.FieldByName("fec_ingr");
  const data::TField& group = contract.FieldByName("cod_gpro");
  // Without a hiring date there is no period to end: the expiry date stays.
  if (group.IsNull() || days.AsInteger() == 0 || start.IsNull()) return;
  if (contract.FieldByName("tip_cont").AsString() == "F" &&
      ui::MessageDlg("¿Desea Actualizar Fecha Vencimiento?", ui::TMsgDlgType::Confirmation,
                     ui::mbYesNo) != ui::mrYes)
    return;
  const std::string kind = TipoCalendario(static_cast<int16_t>(group.AsInteger()));
  if (contract.State() == data::TDataSetState::Edit && campo == "COD_GPRO") {
    const rt::Variant old = group.OldValue();
    const int16_t oldGroup = old.IsNullOrEmpty() ? 0 : static_cast<int16_t>(old.AsInteger());
    if (TipoCalendario(oldGroup) == kind) return;
  }
  rt::TDateTime expiry = start.AsDateTime();
  FechaFinPorDias(expiry, static_cast<int16_t>(days.AsInteger()), kind);
  contract.FieldByName("fec_venc").SetAsDateTime(expiry);
}

void TDtmNmContr::ValidarFecVence() {
  IContractWindow& window = Window();
  const suite::SClientDataSet& contract = QryNmContr();
  std::string type;
  const auto* types =
      dynamic_cast<const ui::TDBRadioGroup*>(window.Form().FindComponent("DbRdGrpTIP_CONT"));
  if (types != nullptr && types->ItemIndex() >= 0)
    type = types->Value();
  else
    type = contract.FieldByName("tip_cont").AsString();

  const data::TClientDataSet& rights = DataSet("QryNmPectr");
  const std::string mayView = rt::Trim(rights.FieldByName("PER_VSFV").AsString());
  const std::string mayModify = rt::Trim(rights.FieldByName("PER_MDFV").AsString());

  ui::TControl* editor = WindowControl(window, "DBEdtFecVenc");
  ui::TControl* picker = WindowControl(window, "ZsFecVenc");
  ui::TControl* label = WindowControl(window, "Label9");
  auto lockEditor = [&] {
    if (editor) {
      editor->SetColor(kLockedColour);
      editor->SetReadOnly(true);
    }
    if (picker) picker->SetEnabled(false);
  };
  auto showAll = [&](bool visible) {
    for (ui::TControl* control : {editor, picker, label})
      if (control) control->SetVisible(visible);
  };

  if (mayView == "S" && mayModify == "S") {
    if (type == "I") {
      lockEditor();
      return;
    }
    if (editor) {
      editor->SetColor(ui::clWindow);
      editor->SetReadOnly(false);
    }
    if (picker) picker->SetEnabled(true);
    if (label) label->SetVisible(true);
  } else if (mayView == "S") {
    lockEditor();
    if (label) label->SetVisible(true);
    window.SetColumnReadOnly("fec_venc", true);
  } else if (mayView == "N") {
    showAll(false);
  } else if (mayView.empty()) {
    showAll(true);
  }
}

}  // namespace contracts
