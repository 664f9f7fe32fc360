// The fixed concept a salary update writes for one concept number: the values
// of the concept's open novelty, which is closed the day before the new salary
// date, or the values the contract's position defines for that concept.
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kUpdateObservation = "ACTUALIZACION EN CONTRATOS";
constexpr const char* kDirectNovelty = "D";
constexpr const char* kInactiveNovelty = "I";

}  // namespace

void TDtmNmContr::ValorConceptoFijo(const std::string& nroCont, const std::string& codCarg,
                                    double codEmpl, rt::TDateTime fecNove, int16_t numConc,
                                    double& valor, double& cantidad, std::string& observacion,
                                    rt::Variant& fecReso, rt::Variant& numReso,
                                    std::string& tipNove) {
  const rt::Variant company(CurrentCompanyCode());
  data::TClientDataSet& novelty = DataSet("QryNmHocof");
  OpenWithParams(novelty, {{"CODEMPR", TFieldType::SmallInt, company},
                           {"CODEMPL", TFieldType::Float, codEmpl},
                           {"NROCONT", TFieldType::String, nroCont},
                           {"FECNOVE", TFieldType::DateTime, fecNove},
                           {"NUMCONC", TFieldType::SmallInt, numConc}});

  data::TClientDataSet& position = DataSet("QryBiAcarg");
  if (!position.Active() || position.IsEmpty() ||
      position.FieldByName("COD_CARG").AsString() != codCarg)
    OpenWithParams(position, {{"CODEMPR", TFieldType::SmallInt, company},
                              {"CODCARG", TFieldType::String, codCarg}});

  const bool fromPosition = !position.IsEmpty() && (gBoActualizaSueldoCargo || novelty.IsEmpty());
  if (fromPosition || novelty.IsEmpty()) {
    valor = cantidad = 0;
    if (fromPosition) {
      const std::string column =
          (gBoActualizaNoAcogido ? "CON_FIA" : "CON_FIJ") + std::to_string(numConc);
      const data::TField& amount = position.FieldByName(column);
      if (!amount.IsNull()) valor = cantidad = amount.AsFloat();
    }
    observacion = kUpdateObservation;
    fecReso = rt::Variant::Null();
    numReso = rt::Variant::Null();
    tipNove = kDirectNovelty;
    // The position's amount replaces an open novelty, which ends as when its
    // own values are taken.
    if (!novelty.IsEmpty() && (valor > 0 || cantidad > 0)) {
      novelty.First();
      CloseOpenNovelty(novelty, fecNove);
    }
    return;
  }

  novelty.First();
  valor = novelty.FieldByName("VAL_CONC").AsFloat();
  cantidad = novelty.FieldByName("CAN_CONC").AsFloat();
  observacion = novelty.FieldByName("OBS_ERVA").AsString();
  fecReso = novelty.FieldByName("FEC_RESO").Value();
  numReso = novelty.FieldByName("NUM_RESO").Value();
  const data::TField& type = novelty.FieldByName("TIP_NOVE");
  tipNove = type.IsNull() ? kDirectNovelty : type.AsString();

  CloseOpenNovelty(novelty, fecNove);
}

// The open novelty `novelty` holds ends the day before `fecNove`, inactive:
// the row the salary update writes next takes its place.
void TDtmNmContr::CloseOpenNovelty(const data::TDataSet& novelty, rt::TDateTime fecNove) {
  data::TClientDataSet& closing = DataSet("QryUpdNmHocof");
  OpenWithParams(closing,
                 {{"PSM_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                  {"PIN_RMT_HOCO", TFieldType::Integer, novelty.FieldByName("RMT_HOCO").Value()},
                  {"PFL_COD_EMPL", TFieldType::Float, novelty.FieldByName("COD_EMPL").Value()},
                  {"PST_NRO_CONT", TFieldType::String, novelty.FieldByName("NRO_CONT").Value()},
                  {"PSM_NUM_CONC", TFieldType::SmallInt, novelty.FieldByName("NUM_CONC").Value()}});
  if (closing.IsEmpty()) return;
  closing.Edit();
  closing.FieldByName("FEC_FINA").SetAsDateTime(rt::TDateTime(fecNove.Value - 1));
  closing.FieldByName("EST_NOVE").SetAsString(kInactiveNovelty);
  closing.Post();
}

}  // namespace contracts
