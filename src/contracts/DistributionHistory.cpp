// The distribution history of a saved contract: one NM_CONAR row with the
// contract's three tree nodes and cost centre for its novelty date. The row
// waits in QryNmConar until the post-save apply.
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/AuditStamp.h"
#include "suite/SDCOMConnection.h"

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
    if (gBoInsercion || gBoHisdistr) {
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
    history.CancelUpdates();
    throw rt::Exception(kDistributionHistoryFailed + std::string(error.what()));
  }
  gBoHisdistr = false;
}

}  // namespace contracts
