// The seniority date of a new contract of an employee who worked for the
// company before: it continues the seniority of the latest earlier contract
// when the interruption since it is short enough, or takes the seniority of a
// public employer in the external work history; and the seniority and
// vacation dates moved back by the days of the employee's inactive contracts.
#include <algorithm>
#include <memory>
#include <vector>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "suite/DtmGnLibre.h"
#include "suite/SDCOMConnection.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kNoCalendar = "No Existe Calendario Definido para Calculo de Días Habiles!!!";

// How the interruption is measured and what is added to the earlier seniority,
// per seniority mode (the first character of "Z0000018").
struct TSeniorityMode {
  char Mode;
  const char* TipoDias;  // "H" working days, "C" commercial days
  const char* TipoSuma;
  const char* Suma;  // "S" adds the interruption, "N" keeps the earlier date
};

constexpr TSeniorityMode kSeniorityModes[] = {
    {'1', "H", "C", "S"}, {'2', "H", "H", "N"}, {'3', "H", "H", "S"},
    {'4', "C", "C", "S"}, {'5', "C", "C", "N"}, {'6', "C", "H", "S"},
};

rt::Variant Company() {
  return rt::Variant(CurrentCompanyCode());
}

rt::TDateTime WholeDay(rt::TDateTime value) {
  return rt::DateOf(value);
}

const suite::TDtmGnLibre& Utilities() {
  if (suite::DtmGnLibre == nullptr)
    throw rt::Exception("TDtmNmContr: the general utilities are not loaded");
  return *suite::DtmGnLibre;
}

}  // namespace

void TDtmNmContr::ExisteContrato(bool& existe, rt::TDateTime& fecAnti, rt::TDateTime& fecFin,
                                 int32_t& codGpro) {
  existe = false;
  fecAnti = rt::Date();
  gDtFecRevi = rt::Date();

  // The previous-contract table follows the company's MAN_VIST.
  suite::SClientDataSet& company = QryGnEmpre();
  OpenWithParams(company, {{"PCODEMPR", TFieldType::SmallInt, Company()}});
  const std::string manVist = company.FieldByName("MAN_VIST").AsString();
  if (manVist == "S") {
    previous_table_ = "BI_HVINC";
    previous_end_column_ = "FEC_VENC";
  } else if (manVist == "N" || manVist.empty()) {
    previous_table_ = "NM_CONTR";
    previous_end_column_ = "FEC_DEJA";
  }

  // A data set of its own on the contract's connection, freed in every case.
  auto earlier = std::make_unique<data::TClientDataSet>("CdsContratosAnteriores");
  earlier->SetRemoteServer(QryNmContr().RemoteServer());
  earlier->SetProviderName(Window().CdsTemporal().ProviderName());
  // The contract being edited is no earlier contract of its own.
  const suite::SClientDataSet& contract = QryNmContr();
  std::vector<TBoundValue> values = {
      {"cod_empr", TFieldType::SmallInt, Company()},
      {"cod_empl", TFieldType::Float, rt::Variant(contract.FieldByName("cod_empl").AsFloat())}};
  std::string itself;
  if (contract.State() == data::TDataSetState::Edit) {
    itself = "   AND NRO_CONT <> :nro_cont\r\n";
    values.push_back({"nro_cont", TFieldType::String, contract.FieldByName("nro_cont").OldValue()});
  }
  OpenAdHoc(*earlier,
            "SELECT COD_EMPL, NRO_CONT, FEC_INGR, FEC_ANTI, " + previous_end_column_ +
                "\r\n  FROM " + previous_table_ +
                "\r\n WHERE COD_EMPR = :cod_empr\r\n   AND COD_EMPL = :cod_empl\r\n" + itself +
                " ORDER BY FEC_INGR DESC\r\n",
            values);
  if (earlier->IsEmpty()) return;

  existe = true;
  fecAnti = earlier->FieldByName("FEC_ANTI").AsDateTime();
  fecFin = earlier->FieldByName(previous_end_column_).AsDateTime();
  gDtFecIngr = rt::Variant(earlier->FieldByName("FEC_INGR").AsDateTime());
  codGpro = 1;

  // The same contract read whole, for its revision date and payroll group.
  data::TClientDataSet& whole = DataSet("QryFecRevi");
  TCloseAtExit closer(whole);
  OpenAdHoc(
      whole,
      "SELECT *\r\n  FROM " + previous_table_ +
          "\r\n WHERE COD_EMPR = :PCODEMPR\r\n   AND COD_EMPL = :PCODEMPL\r\n"
          "   AND NRO_CONT = :PNROCONT\r\n",
      {{"PCODEMPR", TFieldType::SmallInt, Company()},
       {"PCODEMPL", TFieldType::Float, rt::Variant(earlier->FieldByName("COD_EMPL").AsFloat())},
       {"PNROCONT", TFieldType::String, rt::Variant(earlier->FieldByName("NRO_CONT").AsString())}});
  if (const data::TField* revision = whole.FindField("FEC_REVI"))
    gDtFecRevi = revision->IsNull() ? fecAnti : revision->AsDateTime();
  if (const data::TField* group = whole.FindField("COD_GPRO"); group && !group->IsNull())
    codGpro = static_cast<int32_t>(group->AsInteger());
}

void TDtmNmContr::CalculaFecAnti(double codEmpl, double) {
  // Cleared here too, so that a computation that does not continue an
  // earlier seniority never leaves the flag of an earlier one standing.
  gBoFecant = false;
  data::TField& hired = QryNmContr().FieldByName("fec_ingr");
  const rt::TDateTime fecIngr = hired.AsDateTime();

  bool existe = false;
  rt::TDateTime fecAnti, fecFin;
  int32_t codGpro = 0;
  ExisteContrato(existe, fecAnti, fecFin, codGpro);
  gInCodGpro = codGpro;
  if (!existe) {
    FechaAntiHistoriaExterna(codEmpl, fecIngr);
    return;
  }

  const std::string mode = Window().gStZ0000018();
  for (const TSeniorityMode& entry : kSeniorityModes) {
    if (!mode.empty() && mode.front() == entry.Mode) {
      BuscaFechaAnti(entry.TipoDias, entry.TipoSuma, codEmpl, entry.Suma, fecAnti, fecFin, fecIngr);
      return;
    }
  }
  QryNmContr().FieldByName("fec_anti").SetValue(hired.Value());
}

void TDtmNmContr::BuscaFechaAnti(const std::string& tipoDias, const std::string& tipoSuma,
                                 double codEmpl, const std::string& suma, rt::TDateTime fecAnti,
                                 rt::TDateTime fecFin, rt::TDateTime fecIngr) {
  gBoFecant = false;

  // The payroll group of the earlier contract gives the working-day calendar.
  data::TClientDataSet& group = DataSet("QryBusGrup");
  if (!group.Active() || group.IsEmpty() ||
      group.FieldByName("COD_EMPR").AsInteger() != CurrentCompanyCode() ||
      group.FieldByName("COD_GPRO").AsInteger() != gInCodGpro) {
    OpenWithParams(group, {{"PSM_COD_EMPR", TFieldType::SmallInt, Company()},
                           {"PSM_COD_GPRO", TFieldType::SmallInt,
                            rt::Variant(static_cast<int64_t>(gInCodGpro))}});
  }
  data::TClientDataSet& calendar = DataSet("QryGnCalen");
  TCloseAtExit closer(calendar);
  OpenWithParams(
      calendar,
      {{"pcodempr", TFieldType::SmallInt, Company()},
       {"pcodtipc", TFieldType::SmallInt, rt::Variant(group.FieldByName("CAL_NORM").AsInteger())},
       {"pfeccale", TFieldType::DateTime, rt::Variant(fecFin)},
       {"pinitipc", TFieldType::String, rt::Variant(group.FieldByName("INI_CALN").AsString())}});
  if (calendar.IsEmpty()) return;

  // Working days between the end of the earlier contract and the new hiring.
  const rt::TDateTime dayBefore = WholeDay(rt::TDateTime(fecIngr.Value - 1));
  const data::TField& day = calendar.FieldByName("fec_cale");
  const data::TField& worked = calendar.FieldByName("ind_labo");
  int workingDays = 0;
  calendar.First();
  while (!calendar.Eof() && day.AsDateTime() <= dayBefore) {
    if (worked.AsString() == "S") ++workingDays;
    calendar.Next();
  }
  if (calendar.Eof()) throw rt::Exception(kNoCalendar);

  // Commercial days, counted only after a contract that ended on 31 December.
  int commercialDays = 0;
  if (rt::MonthOf(fecFin) == 12 && rt::DayOf(fecFin) == 31 && workingDays > 0)
    commercialDays = std::max(
        0, Utilities().DiasEntre(WholeDay(rt::TDateTime(fecFin.Value + 1)), dayBefore, "C"));

  const int interruption = tipoDias == "H" ? workingDays : commercialDays;
  if (interruption > Window().gInZ0000019()) {
    FechaAntiHistoriaExterna(codEmpl, fecIngr);
    return;
  }

  suite::SClientDataSet& contract = QryNmContr();
  contract.FieldByName("FEC_REVI").SetAsDateTime(gDtFecRevi);
  data::TField& seniority = contract.FieldByName("fec_anti");
  if (suma == "N") {
    seniority.SetAsDateTime(fecAnti);
  } else if (suma == "S") {
    seniority.SetAsDateTime(tipoSuma == "C"
                                ? WholeDay(rt::TDateTime(fecAnti.Value + commercialDays))
                                : rt::TDateTime(fecAnti.Value + workingDays));
  }
  gBoFecant = true;
}

void TDtmNmContr::FechaAntiHistoriaExterna(double codEmpl, rt::TDateTime fecIngr) {
  data::TClientDataSet& history = DataSet("QryBihvext");
  rt::TDateTime seniority = fecIngr;
  {
    TCloseAtExit closer(history);
    OpenWithParams(history, {{"PCODEMPR", TFieldType::SmallInt, Company()},
                             {"PCODEMPL", TFieldType::Float, rt::Variant(codEmpl)}});
    if (!history.IsEmpty() && history.FieldByName("tip_empr").AsString() == "PU" &&
        !history.FieldByName("fec_anti").IsNull()) {
      const rt::TDateTime external = history.FieldByName("fec_anti").AsDateTime();
      if (!BuscaFechaenContratos(codEmpl, external)) seniority = external;
    }
  }
  suite::SClientDataSet& contract = QryNmContr();
  contract.FieldByName("fec_anti").SetAsDateTime(seniority);
  contract.FieldByName("FEC_REVI").SetValue(contract.FieldByName("fec_anti").Value());
}

bool TDtmNmContr::BuscaFechaenContratos(double codEmpl, rt::TDateTime fecha) {
  data::TClientDataSet& seniorities = DataSet("QryFecanti");
  TCloseAtExit closer(seniorities);
  OpenAdHoc(seniorities,
            "SELECT FEC_ANTI\r\n  FROM " + previous_table_ +
                "\r\n WHERE COD_EMPR = :PCODEMPR\r\n   AND COD_EMPL = :PCODEMPL\r\n",
            {{"PCODEMPR", TFieldType::SmallInt, Company()},
             {"PCODEMPL", TFieldType::Float, rt::Variant(codEmpl)}});
  const data::TField& date = seniorities.FieldByName("FEC_ANTI");
  for (seniorities.First(); !seniorities.Eof(); seniorities.Next())
    if (!date.IsNull() && date.AsDateTime() == fecha) return true;
  return false;
}

void TDtmNmContr::FechasContratosAnteriores(rt::TDateTime& fecAnti, rt::TDateTime& fecVaca,
                                            rt::TDateTime fecIngr) {
  int seniorityDays = 0;
  int vacationDays = 0;
  const std::string mode = Window().gStZ0000402();
  const bool countable = mode == "1" || mode == "2" || mode == "3" || mode == "4";
  suite::SClientDataSet& contract = QryNmContr();
  const char kind = mode == "1" || mode == "3" ? 'C' : 'A';
  if (contract.State() == data::TDataSetState::Insert && countable) {
    data::TClientDataSet& inactive = DataSet("QryValContrFecAnti");
    TCloseAtExit closer(inactive);
    OpenWithParams(inactive, {{"P_COD_EMPR", TFieldType::SmallInt,
                               rt::Variant(contract.FieldByName("cod_empr").AsInteger())},
                              {"P_COD_EMPL", TFieldType::Float,
                               rt::Variant(contract.FieldByName("cod_empl").AsFloat())}});
    const data::TField& from = inactive.FieldByName("FEC_INGR");
    const data::TField& to = inactive.FieldByName("FEC_DEJA");
    const data::TField& type = inactive.FieldByName("TIP_CONT");
    const data::TField& fixedKind = inactive.FieldByName("TIP_CNFJ");
    const bool apprenticesForSeniority = mode == "3" || mode == "4";
    for (inactive.First(); !inactive.Eof(); inactive.Next()) {
      const int days =
          Utilities().DiasEntre(from.AsDateTime(), to.AsDateTime(), std::string(1, kind));
      if (type.AsString() == "S" && fixedKind.AsString() == "A") {
        if (apprenticesForSeniority) seniorityDays += days;
      } else {
        seniorityDays += days;
        vacationDays += days;
      }
    }
  }
  fecAnti = seniorityDays > 0
                ? Utilities().SumaAFechaComerc(-seniorityDays, 'D', fecIngr, true, kind)
                : fecIngr;
  fecVaca = vacationDays > 0 ? Utilities().SumaAFechaComerc(-vacationDays, 'D', fecIngr, true, kind)
                             : fecIngr;
}

// --- After a save -------------------------------------------------------------
// A contract that continued an earlier seniority is handed to the server's
// contract procedure (on the Oracle driver).
void TDtmNmContr::RunContractProcedure() {
  IContractWindow& window = Window();
  if (!gBoFecant || window.gStCalculaFecAnti() != "S" || window.GetDriver() != "ORA") return;
  std::string message;
  // gDtFecIngr is the saved contract's own hiring date, as the save kept it.
  const rt::TDateTime hiring =
      gDtFecIngr.IsNullOrEmpty() ? rt::TDateTime() : gDtFecIngr.AsDateTime();
  if (Procedimientos(window.DCOMCnction(), static_cast<int>(CurrentCompanyCode()), gExCodEmpl,
                     gStNroCont, hiring, message) == 1)
    throw rt::Exception("Definición de Contratos: " + message);
}

}  // namespace contracts
