// The salary history of a saved contract: one NM_HSUEL row with the basic
// salary and fixed concepts 1 to 3, and one NM_HOCOF row for each of the
// company's configured fixed concepts 4 to 8 that carries a value. The
// rows, and the novelties the update closes, land on the server together or
// not at all.
#include <algorithm>
#include <array>
#include <string>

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

using data::TFieldType;

constexpr const char* kSalaryHistoryFailed = "Problemas Actualizando Historico de Sueldos!!!";
constexpr const char* kUpdateObservation = "ACTUALIZACION EN CONTRATOS";

// Order matters: the first entry stands for concept 4, and counting stops at the first column that
// is null.
constexpr std::array<const char*, 5> kConfiguredConcepts = {"CON_FIJ4", "CON_FIJ5", "CON_FIJ6",
                                                            "CON_FIJ7", "CON_FIJ8"};

// A whole-number position code as its decimal text ("000123" is "123"); any
// other code as its trimmed text.
std::string PositionCode(const std::string& code) {
  const std::string trimmed = rt::Trim(code);
  if (trimmed.empty() ||
      !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return trimmed;
  // A code made of zeros alone has no other digit to start from and becomes "0" instead of an
  // empty text.
  const size_t first = trimmed.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : trimmed.substr(first);
}

}  // namespace

// Does nothing unless a salary change is pending. Success clears both the flag and the remembered
// contract. Failure keeps the flag, so a later save of the same contract can try again, and
// rethrows with the reason on a new line.
void TDtmNmContr::ActualizaHistSueldos() {
  if (!gBoCambioSueldo) return;
  try {
    ActualizaSueldos();
    gBoCambioSueldo = false;
    unwritten_salary_of_ = {};
  } catch (const std::exception& error) {
    // The flag stays raised for this contract only (see
    // ForgetSalaryChangeOfOtherContract).
    unwritten_salary_of_ = {gExCodEmpl, gStNroCont};
    // Discards the salary row left by the failed attempt, so that a retry does not add a second
    // one beside it.
    DataSet("QryNmHSuel").CancelUpdates();
    ui::Screen().SetCursor(ui::TCursor::Default);
    throw rt::Exception(std::string(kSalaryHistoryFailed) + "\r" + error.what());
  }
}

// Prevents a failed salary write from being carried over to another contract. With no failed write
// remembered it returns at once, so a change raised by the current edit is kept.
void TDtmNmContr::ForgetSalaryChangeOfOtherContract(const data::TDataSet& contract) {
  if (!gBoCambioSueldo || unwritten_salary_of_.second.empty()) return;
  // A contract being inserted never counts as the same one, and otherwise both employee and
  // contract number must match, since the number alone may not identify it.
  const bool same = contract.State() != data::TDataSetState::Insert &&
                    contract.FieldByName("cod_empl").AsFloat() == unwritten_salary_of_.first &&
                    contract.FieldByName("nro_cont").AsString() == unwritten_salary_of_.second;
  if (same) return;
  ui::MessageDlg("No se escribió el Histórico de Sueldos del contrato " +
                     unwritten_salary_of_.second + " del empleado " +
                     rt::FloatToStr(unwritten_salary_of_.first) +
                     "; el cambio de sueldo se descarta.",
                 ui::TMsgDlgType::Warning, ui::mbOK);
  gBoCambioSueldo = false;
  unwritten_salary_of_ = {};
}

void TDtmNmContr::ActualizaSueldos() {
  // The two flags below are cleared after the transaction has returned, so an exception leaves
  // them standing for the next attempt.
  InServerTransaction(&Window().DCOMCnction(), [this] { WriteSalaryHistory(); });
  gBoActualizaSueldoCargo = false;
  gBoActualizaNoAcogido = false;
}

void TDtmNmContr::WriteSalaryHistory() {
  suite::SClientDataSet& contract = QryNmContr();
  suite::SDCOMConnection& server = Window().DCOMCnction();
  const std::string user = Window().CodUsua();
  const rt::Variant company(CurrentCompanyCode());
  const data::TField& salaryDate = contract.FieldByName("fec_suel");

  // 1. The salary row.
  data::TClientDataSet& salaries = DataSet("QryNmHSuel");
  // Reopened when no changes are pending; reopening with pending rows would put them at risk.
  if (salaries.ChangeCount() == 0)
    OpenWithParams(salaries, {{"PCODEMPR", TFieldType::SmallInt, company}});
  salaries.Append();
  salaries.FieldByName("cod_empr").SetValue(company);
  salaries.FieldByName("rmt_hsue").SetAsInteger(0);
  for (const char* column :
       {"cod_empl", "nro_cont", "sue_basi", "con_fij1", "con_fij2", "con_fij3"})
    salaries.FieldByName(column).SetValue(contract.FieldByName(column).Value());
  // The row is dated by the salary date fec_suel, while the contract's novelty date fec_deja goes
  // to fec_repo.
  salaries.FieldByName("fec_nove").SetAsDateTime(salaryDate.AsDateTime());
  salaries.FieldByName("fec_repo").SetAsDateTime(contract.FieldByName("fec_deja").AsDateTime());
  salaries.FieldByName("obs_erva").SetAsString(kUpdateObservation);
  suite::StampAudit(salaries, user, BuscarFechaServidor(server), "A");
  for (const char* column : {"FEC_FIJ1", "FEC_FIJ2", "FEC_FIJ3"}) {
    // A null date is skipped so that the column stays unset instead of receiving a zero date.
    const data::TField& date = contract.FieldByName(column);
    if (!date.IsNull()) salaries.FieldByName(column).SetAsDateTime(date.AsDateTime());
  }
  salaries.Post();

  // 2. and 3. The company's configured concepts: up to the one before the
  // first that is not set.
  data::TClientDataSet& configuration = DataSet("QryNmPocof");
  // The configuration is kept between saves and read again when it is closed, empty or belongs to
  // another company.
  if (!configuration.Active() || configuration.IsEmpty() ||
      configuration.FieldByName("COD_EMPR").AsInteger() != company.AsInteger())
    OpenWithParams(configuration, {{"CODEMPR", TFieldType::SmallInt, company}});
  // Stays 0 without a configuration row and is 3 when CON_FIJ4 is null; in both cases the loop
  // from 4 does not run. With CON_FIJ4 and CON_FIJ5 set and CON_FIJ6 null it ends at 5, even if
  // CON_FIJ7 is set.
  int16_t lastConcept = 0;
  if (!configuration.IsEmpty()) {
    configuration.First();
    lastConcept = 3;
    for (const char* column : kConfiguredConcepts) {
      if (configuration.FieldByName(column).IsNull()) break;
      ++lastConcept;
    }
  }

  // 4. One novelty row per concept with a value or a quantity.
  const std::string nroCont = contract.FieldByName("nro_cont").AsString();
  const std::string codCarg = contract.FieldByName("cod_carg").AsString();
  const double codEmpl = contract.FieldByName("cod_empl").AsFloat();
  data::TClientDataSet& novelties = DataSet("QryInsHocof");
  for (int16_t number = 4; number <= lastConcept; ++number) {
    // Declared inside the loop so that nothing from the previous concept remains if
    // ValorConceptoFijo leaves an output untouched.
    double value = 0;
    double quantity = 0;
    std::string observation;
    rt::Variant resolutionDate;
    rt::Variant resolutionNumber;
    std::string noveltyType;
    ValorConceptoFijo(nroCont, codCarg, codEmpl, salaryDate.AsDateTime(), number, value, quantity,
                      observation, resolutionDate, resolutionNumber, noveltyType);
    // Either figure is enough: value 0 with quantity 2 writes a row, while 0 and 0 writes none.
    if (value <= 0 && quantity <= 0) continue;
    novelties.Close();
    novelties.Open();
    novelties.Append();
    suite::StampAudit(novelties, user, BuscarFechaServidor(server), "A");
    novelties.FieldByName("COD_EMPR").SetValue(company);
    novelties.FieldByName("RMT_HOCO").SetAsInteger(0);
    novelties.FieldByName("COD_EMPL").SetAsFloat(codEmpl);
    novelties.FieldByName("NRO_CONT").SetAsString(nroCont);
    novelties.FieldByName("NUM_CONC").SetAsInteger(number);
    // The same fec_suel as in the salary row, so both histories carry one date for the change.
    novelties.FieldByName("FEC_NOVE").SetValue(salaryDate.Value());
    novelties.FieldByName("VAL_CONC").SetAsFloat(value);
    novelties.FieldByName("CAN_CONC").SetAsFloat(quantity);
    novelties.FieldByName("SUE_BASI").SetValue(contract.FieldByName("sue_basi").Value());
    novelties.FieldByName("OBS_ERVA").SetAsString(kUpdateObservation);
    novelties.FieldByName("COD_CARG").SetAsString(PositionCode(codCarg));
    // Resolution date and number are optional; an empty one leaves its column unset.
    if (!resolutionDate.IsNullOrEmpty()) novelties.FieldByName("FEC_RESO").SetValue(resolutionDate);
    if (!resolutionNumber.IsNullOrEmpty())
      novelties.FieldByName("NUM_RESO").SetAsString(resolutionNumber.AsString());
    novelties.FieldByName("TIP_NOVE").SetAsString(noveltyType);
    novelties.FieldByName("EST_NOVE").SetAsString("A");
    novelties.Post();
  }
}

}  // namespace contracts
