// The position history of a saved contract: one NM_HICAR row for each
// position the contract takes, with its salary and the fixed concepts that go
// with it. The row waits in QryNmHiCar until the post-save apply.
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/AuditStamp.h"
#include "suite/SDCOMConnection.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kPositionHistoryFailed =
    "Problemas Insertando Registro en Historico de Cargos!!!!";

// A date that is missing or the zero date.
bool NoDate(const data::TField& date) {
  return date.IsNull() || date.AsDateTime().Value == 0;
}

}  // namespace

void TDtmNmContr::InsertaHistoricoCargos(data::TDataSet& dataSet) {
  data::TClientDataSet& history = DataSet("QryNmHiCar");
  const rt::Variant company(CurrentCompanyCode());

  // 2. Rows an earlier save left pending go first, all or none; when the
  // server still refuses them they stay pending and this save stops here.
  auto reopen = [&] { OpenWithParams(history, {{"PSMCODEMPR", TFieldType::SmallInt, company}}); };
  try {
    ApplyAllOrNone(history);
    reopen();
  } catch (const std::exception& error) {
    throw rt::Exception(kPositionHistoryFailed + std::string(error.what()));
  }

  try {
    // 1. The position's salary row.
    const data::TField& position = dataSet.FieldByName("cod_carg");
    data::TClientDataSet& salary = DataSet("QryBiAcarg");
    OpenWithParams(salary, {{"CODEMPR", TFieldType::SmallInt, company},
                            {"CODCARG", TFieldType::String, rt::Variant(position.AsString())}});
    if (!history.Active()) reopen();

    // 3. The new row.
    const suite::SClientDataSet& contract = QryNmContr();
    const data::TField& salaryDate = dataSet.FieldByName("fec_suel");
    const data::TField& resolutionDate = contract.FieldByName("fec_reso");
    history.Append();
    suite::StampAudit(history, Window().CodUsua(), BuscarFechaServidor(Window().DCOMCnction()),
                      "A");
    history.FieldByName("COD_EMPR").SetValue(company);
    history.FieldByName("RMT_HICA").SetAsInteger(0);
    history.FieldByName("COD_EMPL").SetAsFloat(gExCodEmpl);
    history.FieldByName("NRO_CONT").SetAsString(gStNroCont);
    history.FieldByName("COD_CARG").SetAsString(position.AsString());
    history.FieldByName("REG_SALA").SetValue(dataSet.FieldByName("reg_sala").Value());
    history.FieldByName("FEC_MOVI")
        .SetAsDateTime(NoDate(salaryDate) ? rt::Date() : salaryDate.AsDateTime());
    history.FieldByName("SUE_BASI").SetValue(dataSet.FieldByName("sue_basi").Value());
    for (const char* column : {"CON_FIJ1", "CON_FIJ2", "CON_FIJ3"})
      history.FieldByName(column).SetValue(dataSet.FieldByName(column).Value());
    history.FieldByName("FEC_MOVE").SetAsDateTime(contract.FieldByName("fec_deja").AsDateTime());
    if (!NoDate(resolutionDate))
      history.FieldByName("FEC_RESO").SetAsDateTime(resolutionDate.AsDateTime());
    history.FieldByName("NRO_RESO").SetValue(contract.FieldByName("res_deja").Value());
    history.FieldByName("COD_MDEJ").SetValue(contract.FieldByName("cod_mdej").Value());
    history.FieldByName("GAS_PERS").SetValue(contract.FieldByName("GAS_PERS").Value());

    // 4. Concepts 4 to 8 from the position, when it has its salary row.
    if (!salary.IsEmpty()) {
      const char* prefix = gBoActualizaNoAcogido ? "CON_FIA" : "CON_FIJ";
      for (int conceptNumber = 4; conceptNumber <= 8; ++conceptNumber) {
        const std::string number = std::to_string(conceptNumber);
        data::TField& target = history.FieldByName("CON_FIJ" + number);
        target.SetAsFloat(0);
        const data::TField& amount = salary.FieldByName(prefix + number);
        if (!amount.IsNull()) target.SetAsFloat(amount.AsFloat());
      }
    }

    // 5.
    history.Post();
  } catch (const std::exception& error) {
    history.CancelUpdates();
    throw rt::Exception(kPositionHistoryFailed + std::string(error.what()));
  }
}

// --- After a save -------------------------------------------------------------
// A new contract, or one whose position changed (blanks aside), gets its
// position row.
void TDtmNmContr::RecordPositionHistory() {
  const data::TField& position = QryNmContr().FieldByName("cod_carg");
  const std::string before =
      position.OldValue().IsNullOrEmpty() ? std::string() : position.OldValue().AsString();
  if (gBoContratoNuevo || rt::Trim(before) != rt::Trim(position.AsString()))
    InsertaHistoricoCargos(QryNmContr());
}

}  // namespace contracts
