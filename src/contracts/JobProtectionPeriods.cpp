// The periods of job protection (fuero laboral) a contract has had: a saved
// change of the protection or of its dates records the new period in
// NM_FUELA, once.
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

using data::TFieldType;

// The protection code is not among the conditions: two periods of one contract with the same dates
// count as the same period even if their FUE_LABO differs.
constexpr const char* kPeriodOfContract =
    "SELECT * FROM NM_FUELA WHERE COD_EMPR = :PSM_COD_EMPR AND COD_EMPL = :PDO_COD_EMPL "
    "AND NRO_CONT = :PST_NRO_CONT AND FEC_INFU = :PDT_FEC_INFU AND FEC_FIFU = :PDT_FEC_FIFU ";

// Compares the value the field had before the edit with the current one, so the check needs a
// contract row whose old values are still held.
bool Changed(const data::TField& field) {
  return !(field.OldValue() == field.Value());
}

}  // namespace

// Works in three stages: leave early if there is nothing to record, refuse reversed or repeated
// dates, then append the period and send it to the server.
void TDtmNmContr::RecordJobProtection() {
  suite::SClientDataSet& contract = QryNmContr();
  const data::TField& protection = contract.FieldByName("FUE_LABO");
  const data::TField& start = contract.FieldByName("FEC_INFU");
  const data::TField& end = contract.FieldByName("FEC_FIFU");
  if (!Changed(protection) && !Changed(start) && !Changed(end)) return;
  // An incomplete protection is no error; it is just not recorded. This also keeps empty dates out
  // of the comparison below.
  if (protection.IsNull() || start.IsNull() || end.IsNull()) return;
  // A period of a single day, with equal dates, passes.
  if (end.AsDateTime() < start.AsDateTime())
    throw rt::Exception("La Fecha Inicio Fuero Laboral es mayor a la Fecha Final Fuero Laboral.");
  data::TClientDataSet& periods = DataSet("QryNmFuela");
  OpenAdHoc(periods, kPeriodOfContract,
            {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
             {"PDO_COD_EMPL", TFieldType::Float, contract.FieldByName("cod_empl").Value()},
             {"PST_NRO_CONT", TFieldType::String,
              rt::Variant(contract.FieldByName("nro_cont").AsString())},
             {"PDT_FEC_INFU", TFieldType::DateTime, rt::Variant(start.AsDateTime())},
             {"PDT_FEC_FIFU", TFieldType::DateTime, rt::Variant(end.AsDateTime())}});
  if (!periods.IsEmpty())
    throw rt::Exception(
        "Ya existe un registro en Fueros Laborales - ZNmFuela, con la Fecha Inicio y Final del "
        "Fuero Laboral.");
  // Any failure while the row is filled or posted drops the pending row, so it cannot go out with
  // a later update, and is thrown again with the table's context before the original text.
  try {
    periods.Append();
    const auto set = [&periods](const char* column, const rt::Variant& value) {
      periods.FieldByName(column).SetValue(value);
    };
    suite::StampAudit(periods, Window().CodUsua(), BuscarFechaServidor(Window().DCOMCnction()),
                      "A");
    set("COD_EMPR", CurrentCompanyCode());
    set("RMT_FUEL", int64_t{0});
    // These columns have the same name in both tables and are copied as variants, so a null stays
    // null.
    for (const char* column :
         {"COD_EMPL", "NRO_CONT", "COD_CCOS", "COD_CENP", "FUE_LABO", "OTR_FUER"})
      set(column, contract.FieldByName(column).Value());
    set("FEC_INFU", start.AsDateTime());
    set("FEC_FIFU", end.AsDateTime());
    set("COD_CARG", rt::Trim(contract.FieldByName("cod_carg").AsString()));
    periods.Post();
  } catch (const std::exception& error) {
    periods.CancelUpdates();
    throw rt::Exception("Problemas insertando registro en Fueros Laborales – ZnmFuela!!! " +
                        std::string(error.what()));
  }
  // Post only stores the row in the client data set; this call sends it. It stands outside the try
  // block, so its own errors reach the caller without the prefix above.
  ApplyAllOrNone(periods);
}

}  // namespace contracts
