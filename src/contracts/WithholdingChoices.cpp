// The withholding-procedure choices of the contract's tip_rete field: fixed
// entries per kind, kept in the in-memory set CdsTipRete that the window's
// lookup list shows.
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "ui/Application.h"

namespace contracts {

namespace {

struct TWithholdingChoice {
  int16_t Kind;
  const char* Code;
  const char* Description;
};

constexpr TWithholdingChoice kWithholdingChoices[] = {
    {1, "1", "Simple de Tributación Con IVA"},
    {1, "2", "Ordinario Con IVA"},
    {1, "5", "Simple de Tributación Sin IVA"},
    {1, "6", "Ordinario Sin IVA"},
    {2, "2", "Procedimiento 2"},
    {3, "1", "Procedimiento 1"},
    {3, "2", "Procedimiento 2"},
    {4, "1", "General"},
    {5, "1", "Impuesto a la Renta"},
};

}  // namespace

void TDtmNmContr::AjustarTipRete(int16_t kind) {
  data::TClientDataSet& choices = CdsTipRete();
  if (choices.Active())
    choices.EmptyDataSet();
  else
    choices.CreateDataSet();
  // With the contract list open the window's lookup shows the choices: it is
  // kept out of the refill and told once at the end.
  const bool listOpen = QryNmContr().Active();
  if (listOpen) choices.DisableControls();
  for (const TWithholdingChoice& choice : kWithholdingChoices)
    if (choice.Kind == kind)
      LlenarCDS(choices, {rt::Variant(std::string(choice.Code)),
                          rt::Variant(std::string(choice.Description))});
  if (listOpen) {
    choices.EnableControls();
    ui::Application().ProcessMessages();
  }
}

void TDtmNmContr::LlenarCDS(data::TDataSet& dataSet, const std::vector<rt::Variant>& values) {
  dataSet.Append();
  for (size_t i = 0; i < values.size(); ++i)
    dataSet.Fields(static_cast<int>(i)).SetValue(values[i]);
  dataSet.Post();
}

// --- Saving a contract: a change of withholding procedure within the year ----
namespace {

std::string WithholdingCaption(IContractWindow& window) {
  auto* label = dynamic_cast<ui::TControl*>(window.Form().FindComponent("LblTipRete"));
  return label != nullptr ? label->Caption() : "Tipo de Retención";
}

}  // namespace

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
  OpenAdHoc(
      temporal,
      " SELECT DISTINCT 1 FROM NM_DISRF  WHERE COD_EMPR = :PSM_COD_EMPR    AND COD_EMPL = "
      ":P_COD_EMPL    AND NRO_CONT = :P_NRO_CONT    AND FEC_INIC >= :P_FEC_INIC ",
      {{"PSM_COD_EMPR", data::TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
       {"P_COD_EMPL", data::TFieldType::Float, c.FieldByName("cod_empl").Value()},
       {"P_NRO_CONT", data::TFieldType::String, rt::Variant(c.FieldByName("nro_cont").AsString())},
       {"P_FEC_INIC", data::TFieldType::DateTime, rt::Variant(rt::EncodeDate(year, 1, 1))}});
  if (!temporal.IsEmpty())
    throw rt::Exception("No es posible cambiar el " + WithholdingCaption(m.Window()) +
                        " para el año " + std::to_string(year) + ".");
}

}  // namespace contracts
