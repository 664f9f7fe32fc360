// The dates a save checks: the novelty date of an edit and of the
// distribution, the expiry date of fixed-term, apprentice and lecturer
// contracts and of a retired fixed-term one, the contract date against the
// novelty date, the appointment date, and the start date written back when
// the seniority was continued from earlier contracts.
#include <cmath>

#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "rt/Exception.h"
#include "ui/Application.h"

namespace contracts {

namespace {

constexpr const char* kNoNoveltyDate = "No existe Fecha de Novedad de Transacción!!!";

// Offers Cancel or Ignore; anything but Ignore stops the save silently.
void GoOnOnlyIfIgnored(const std::string& text) {
  if (ui::MessageDlg(text, ui::TMsgDlgType::Information, ui::mbCancelIgnore) != ui::mrIgnore)
    rt::Abort();
}

}  // namespace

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

void CheckLecturerExpiryDate(data::TDataSet& c) {
  if (c.FieldByName("tip_cont").AsString() == "C" && c.FieldByName("fec_venc").IsNull())
    GoOnOnlyIfIgnored(
        "Contrato Catedrático Requiere Fecha de vencimiento.\rQue Acción Desea Tomar?");
}

void CheckContractAndNoveltyDates(data::TDataSet& c) {
  if (c.FieldByName("fec_cont").AsDateTime() > c.FieldByName("fec_deja").AsDateTime())
    throw rt::Exception("Fecha Novedad es inconsistente con Fecha Contrato!!!!");
}

void CheckRetiredFixedTermExpiry(data::TDataSet& c) {
  if (c.FieldByName("ind_acti").AsString() == "R" && c.FieldByName("tip_cont").AsString() == "F" &&
      std::floor(c.FieldByName("fec_venc").AsDateTime()) <
          std::floor(c.FieldByName("fec_deja").AsDateTime()))
    throw rt::Exception(
        "La Fecha de la Novedad NO puede ser posterior a la Fecha de Vencimiento para Contratos "
        "Fijos !!!");
}

void ShowAppointmentDatePage(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("fec_nomb").AsDateTime() == 0)
    ShowPage(m.Window(), "PageControl1", "TbSFechas");
}

// The start date as it was when the save began, when the seniority was
// continued from earlier contracts and a later step changed it. Assigning it
// runs the hiring-date rules, so it is assigned only when it differs, and
// never as an empty or zero date.
void WriteBackStartDate(TDtmNmContr& m, data::TDataSet& c) {
  IContractWindow& window = m.Window();
  if (!window.gBoZ0000017() || !m.gBoFecant || window.gStFlagZ0000018() != "S" ||
      m.gDtFecIngr.IsNullOrEmpty())
    return;
  const rt::TDateTime hiring = m.gDtFecIngr.AsDateTime();
  data::TField& field = c.FieldByName("fec_ingr");
  if (hiring.Value == 0 || (!field.IsNull() && field.AsDateTime().Value == hiring.Value)) return;
  field.SetAsDateTime(hiring);
}

}  // namespace contracts
