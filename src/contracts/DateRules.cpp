// Contract dates and expiry: the calendar kind of a payroll group, the last
// day of a period counted in that kind, the expiry date of a fixed-term
// contract, the window's expiry-date controls by the user's rights, and the
// field events through which the hiring, contract, appointment and possession
// dates and the contract days carry into the other dates of the contract.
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

bool Inserting(const data::TDataSet& dataSet) {
  return dataSet.State() == data::TDataSetState::Insert;
}

// Gives `target` the date of `source` unless it already holds it.
void CopyDateIfDifferent(const data::TField& source, data::TField& target) {
  if (target.AsDateTime() != source.AsDateTime()) target.SetValue(rt::Variant(source.Value()));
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

bool TDtmNmContr::ActualizaFechaVencimiento(const std::string& campo) {
  suite::SClientDataSet& contract = QryNmContr();
  data::TField& days = contract.FieldByName("DIA_CONF");
  if (days.AsInteger() == 0) Window().CalculaNroDias();
  const data::TField& start = contract.FieldByName("fec_ingr");
  const data::TField& group = contract.FieldByName("cod_gpro");
  // Without a hiring date there is no period to end: the expiry date stays.
  if (group.IsNull() || days.AsInteger() == 0 || start.IsNull()) return false;
  if (contract.FieldByName("tip_cont").AsString() == "F" &&
      ui::MessageDlg("¿Desea Actualizar Fecha Vencimiento?", ui::TMsgDlgType::Confirmation,
                     ui::mbYesNo) != ui::mrYes)
    return false;
  const std::string kind = TipoCalendario(static_cast<int16_t>(group.AsInteger()));
  if (contract.State() == data::TDataSetState::Edit && campo == "COD_GPRO") {
    const rt::Variant old = group.OldValue();
    const int16_t oldGroup = old.IsNullOrEmpty() ? 0 : static_cast<int16_t>(old.AsInteger());
    if (TipoCalendario(oldGroup) == kind) return false;
  }
  // Only the commercial and the actual calendar end a period.
  if (kind != "C" && kind != "A") return false;
  rt::TDateTime expiry = start.AsDateTime();
  FechaFinPorDias(expiry, static_cast<int16_t>(days.AsInteger()), kind);
  contract.FieldByName("fec_venc").SetAsDateTime(expiry);
  return true;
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

  const bool mayView = RightGrants("PER_VSFV");
  const bool mayModify = RightGrants("PER_MDFV");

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

  if (mayView && mayModify) {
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
  } else if (mayView) {
    lockEditor();
    if (label) label->SetVisible(true);
    window.SetColumnReadOnly("fec_venc", true);
  } else {
    // Without the right to see it, whatever the flag holds, the expiry date
    // is not shown.
    showAll(false);
  }
}

void TDtmNmContr::QryNmContrfec_ingrChange(data::TField& sender) {
  suite::SClientDataSet& contract = QryNmContr();
  const rt::Variant hiring = sender.Value();
  const rt::Variant expiry = contract.FieldByName("fec_venc").Value();
  if (contract.Editing()) {
    contract.FieldByName("fec_cesa").SetValue(hiring);
    LeePelmFlagZ0000402();
    IContractWindow& window = Window();
    const bool previousContracts = window.gSmPaisEmpresa() == 2 && window.gStZ0000402() != "0";
    rt::TDateTime seniority, vacation;
    if (previousContracts) FechasContratosAnteriores(seniority, vacation, sender.AsDateTime());
    if (previousContracts)
      contract.FieldByName("fec_vaca").SetAsDateTime(vacation);
    else
      contract.FieldByName("fec_vaca").SetValue(hiring);
    if (contract.FieldByName("fec_pose").AsDateTime() != sender.AsDateTime()) {
      if (window.gStCalculaFecAnti() == "S")
        CalculaFecAnti(contract.FieldByName("cod_empl").AsFloat(), sender.AsDateTime());
      else if (previousContracts)
        contract.FieldByName("fec_anti").SetAsDateTime(seniority);
      else
        contract.FieldByName("fec_anti").SetValue(hiring);
    }
    data::TField& contractDate = contract.FieldByName("fec_cont");
    if (contractDate.AsDateTime().IsZero()) contractDate.SetValue(hiring);
    contract.FieldByName("fec_venc").Clear();
    contract.FieldByName("fec_suel").SetValue(hiring);
  }
  // An expiry date that no new one replaces is put back as it was.
  if (!ActualizaFechaVencimiento("FEC_INGR") && contract.Editing() && !expiry.IsNullOrEmpty())
    contract.FieldByName("fec_venc").SetValue(expiry);
  if (gBoDistri) contract.FieldByName("FEC_NOVE").SetValue(hiring);
}

void TDtmNmContr::QryNmContrfec_ingrValidate(data::TField& sender) {
  suite::SClientDataSet& contract = QryNmContr();
  data::TField& contractDate = contract.FieldByName("fec_cont");
  const data::TField& leaving = contract.FieldByName("fec_deja");
  if (!sender.IsNull() && sender.AsDateTime() < contractDate.AsDateTime())
    throw rt::Exception("Fecha de Contrato Mayor que Fecha de Ingreso!!!!");
  // Both refusals come before the contract date takes the hiring date, so that
  // a refused hiring date leaves no trace in the contract.
  if (!rt::Trim(leaving.AsString()).empty() && !rt::Trim(sender.AsString()).empty() &&
      sender.AsDateTime() > leaving.AsDateTime())
    throw rt::Exception("Fecha de Novedad es Inconsistente con Fecha de Inicio Contrato.");
  if (contractDate.AsDateTime().IsZero()) contractDate.SetValue(rt::Variant(sender.Value()));
  CalculaPeriodoPrueba();
}

void TDtmNmContr::QryNmContrfec_contChange(data::TField&) {
  suite::SClientDataSet& contract = QryNmContr();
  if (Inserting(contract) && gInTipEntidad == 1 && Window().gStCalculaFecAnti() == "S")
    CalculaFecAnti(contract.FieldByName("cod_empl").AsFloat(),
                   contract.FieldByName("fec_ingr").AsDateTime());
}

void TDtmNmContr::QryNmContrfec_nombChange(data::TField& sender) {
  suite::SClientDataSet& contract = QryNmContr();
  if (!Inserting(contract)) return;
  if (gInTipEntidad == 1) {
    CopyDateIfDifferent(sender, contract.FieldByName("fec_cont"));
    return;
  }
  // The hiring date goes after the possession date, so that its own rule
  // finds them equal and leaves the seniority date to the last assignment.
  for (const char* target : {"fec_cont", "fec_pose", "fec_ingr", "fec_anti"})
    CopyDateIfDifferent(sender, contract.FieldByName(target));
}

void TDtmNmContr::QryNmContrfec_poseChange(data::TField& sender) {
  suite::SClientDataSet& contract = QryNmContr();
  if (gBoValRegEntr && Inserting(contract) && gInTipEntidad == 1)
    CopyDateIfDifferent(sender, contract.FieldByName("fec_ingr"));
}

void TDtmNmContr::QryNmContrDIA_CONFChange(data::TField&) {
  if (!gBoActFecVenc) ActualizaFechaVencimiento("DIA_CONF");
}

void TDtmNmContr::QryNmContrDIA_CONFValidate(data::TField&) {
  CalculaPeriodoPrueba();
}

}  // namespace contracts
