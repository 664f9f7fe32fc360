// The distribution history of a saved contract: one NM_CONAR row with the
// contract's three tree nodes and cost centre for its novelty date. The row
// waits in QryNmConar until the post-save apply.
#include <string>

#include <cmath>
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/AuditStamp.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

namespace {

constexpr const char* kDistributionHistoryFailed =
    "Problemas Insertando Registro en Historico Distribución !!!!";

// A node code blank after trimming is written as "1"; any other is kept as is.
std::string NodeCode(const data::TField& code) {
  const std::string value = code.AsString();
  return rt::Trim(value).empty() ? "1" : value;
}

}  // namespace

void TDtmNmContr::InsertaHistoricoDistribucion(data::TDataSet& dataSet) {
  data::TClientDataSet& history = DataSet("QryNmConar");
  try {
    const rt::Variant company(CurrentCompanyCode());
    if (!history.Active())
      OpenWithParams(history, {{"PCODEMPR", data::TFieldType::SmallInt, company}});
    // A new contract is the one the save recorded as new: the boss moves of
    // the same save raise gBoInsercion for the subordinates' career rows.
    if (gBoContratoNuevo || gBoHisdistr) {
      history.Append();
      suite::StampAudit(history, Window().CodUsua(), BuscarFechaServidor(Window().DCOMCnction()),
                        "A");
      history.FieldByName("COD_EMPR").SetValue(company);
      history.FieldByName("RMT_CONA").SetAsInteger(0);
      history.FieldByName("COD_EMPL").SetValue(dataSet.FieldByName("cod_empl").Value());
      history.FieldByName("NRO_CONT").SetValue(dataSet.FieldByName("nro_cont").Value());
      history.FieldByName("FEC_NOVE").SetValue(dataSet.FieldByName("FEC_NOVE").Value());
      history.FieldByName("ARB_SUCU").SetValue(dataSet.FieldByName("arb_sucu").Value());
      history.FieldByName("ARB_CSUC").SetAsString(NodeCode(dataSet.FieldByName("arb_csuc")));
      history.FieldByName("ARB_PROY").SetValue(dataSet.FieldByName("arb_proy").Value());
      history.FieldByName("ARB_CPRO").SetAsString(NodeCode(dataSet.FieldByName("arb_cpro")));
      history.FieldByName("ARB_AREA").SetValue(dataSet.FieldByName("arb_area").Value());
      history.FieldByName("ARB_CARE").SetAsString(NodeCode(dataSet.FieldByName("arb_care")));
      history.FieldByName("COD_CCOS").SetValue(dataSet.FieldByName("cod_ccos").Value());
      history.FieldByName("POR_DIST").SetAsFloat(100);
      history.Post();
    }
  } catch (const std::exception& error) {
    gBoHisdistr = false;
    // Rows earlier saves left pending keep their retry; only this call's row
    // goes.
    if (history.State() == data::TDataSetState::Insert) history.Cancel();
    throw rt::Exception(kDistributionHistoryFailed + std::string(error.what()));
  }
  gBoHisdistr = false;
}

// --- After a save -------------------------------------------------------------
// With the distribution module, a new novelty date or cost centre offers a
// distribution row; a distribution changed without a new novelty date stops
// the propagation.
void TDtmNmContr::RecordDistributionAfterSave() {
  const data::TDataSet& contract = QryNmContr();
  const TContrato& before = RegistroContrato;
  const data::TField& noveltyDate = contract.FieldByName("FEC_NOVE");
  const bool newDate =
      std::floor(noveltyDate.AsDateTime().Value) != std::floor(before.fec_nove.Value);
  const bool newCentre = contract.FieldByName("cod_ccos").AsInteger() != before.cod_ccos;
  if (gBoDistri && (newDate || newCentre)) {
    if (ui::MessageDlg(
            "Está Modificando el Contrato.\r Desea Actualizar Histórico de Distribución?",
            ui::TMsgDlgType::Confirmation, ui::mbOKNo) != ui::mrOk)
      return;
    gBoHisdistr = true;
    InsertaHistoricoDistribucion(QryNmContr());
    ApplyAllOrNone(DataSet("QryNmConar"));
    return;
  }
  const auto nodeChanged = [&contract](const char* field, int32_t snapshot) {
    return contract.FieldByName(field).AsInteger() != snapshot;
  };
  if (!newDate &&
      (nodeChanged("ARB_SUCU", before.arb_sucu) || nodeChanged("ARB_PROY", before.arb_proy) ||
       nodeChanged("ARB_AREA", before.arb_area)))
    throw rt::Exception(
        "Está Modificando la Distribución pero no cambio la Fecha de la Novedad, Verifique...");
}

}  // namespace contracts
