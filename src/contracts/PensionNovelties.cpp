// The pension novelties of a saved pensioner's contract: one PN_NORUA row per
// reportable change, which the pension module later reports to the national
// affiliates register. Rows reach the server as soon as they are posted.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/AuditStamp.h"
#include "suite/DtmGnLibre.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kRetirementNoveltyFailed =
    "No se pudo registrar la novedad de retiro N07 del pensionado: ";

// The country of residence that is not abroad.
constexpr int64_t kPaisLocal = 169;

// A date field's day, as the snapshot keeps dates.
double DayOf(const data::TField& date) {
  // Dropping the time of day lets two moments of one day compare equal: 45000.75 and 45000.25 both
  // give 45000.
  return std::floor(date.AsDateTime().Value);
}

// A date that is set and after the zero date.
bool HasDate(const data::TField& date) {
  return !date.IsNull() && date.AsDateTime().Value > 0;
}

// The pensioner's situation csr_pamp changed to one from `low` to `high` while
// his pension state est_pens is `state`.
bool SituationChangedTo(const data::TDataSet& contract, int16_t before, const char* state,
                        int64_t low, int64_t high) {
  // A change of est_pens alone does not count, and both ends of the range belong to it. With the
  // range 1 to 7 and the right state, going from 3 to 5 or from 9 to 5 is a change, while staying
  // at 5 is not.
  const int64_t situation = contract.FieldByName("csr_pamp").AsInteger();
  return situation != before && contract.FieldByName("est_pens").AsString() == state &&
         situation >= low && situation <= high;
}

// The company's tax number as the register takes it, a number: its leading
// digits, without the check digit written after a dash ("900123456-1" gives
// 900123456); null when it starts with none.
rt::Variant TaxNumber(const data::TField& nit) {
  const std::string text = rt::Trim(nit.AsString());
  // The character is taken as unsigned because std::isdigit is undefined for negative values,
  // which accented letters can have.
  const auto end =
      std::find_if(text.begin(), text.end(), [](unsigned char c) { return !std::isdigit(c); });
  // This also covers an empty text, on which std::stod would throw.
  if (end == text.begin()) return rt::Variant::Null();
  return rt::Variant(std::stod(std::string(text.begin(), end)));
}

}  // namespace

void TDtmNmContr::NovedadN03() {
  const data::TDataSet& contract = QryNmContr();
  const TContrato& before = RegistroContrato;
  // One difference is enough, and several together still give a single row. RegistroContrato must
  // still hold the values from before the save when the novelty methods run, or no change would be
  // seen.
  const bool changed = contract.FieldByName("pen_tipo").AsInteger() != before.pen_tipo ||
                       contract.FieldByName("cod_pens").AsInteger() != before.cod_pens ||
                       contract.FieldByName("res_deja").AsString() != before.res_deja ||
                       DayOf(contract.FieldByName("fec_reso")) != before.fec_reso.Value ||
                       contract.FieldByName("pen_comp").AsString() != before.pen_comp ||
                       contract.FieldByName("MOD_PENS").AsInteger() != before.mod_pens;
  if (changed) AppendPensionNovelty("N03", [](data::TDataSet&) {});
}

void TDtmNmContr::NovedadN04() {
  const data::TDataSet& contract = QryNmContr();
  const TContrato& before = RegistroContrato;
  const bool changed =
      DayOf(contract.FieldByName("fec_suel")) != before.fec_suel.Value ||
      contract.FieldByName("sue_basi").AsFloat() != static_cast<double>(before.sue_basi) ||
      contract.FieldByName("POR_RUAF").AsFloat() != static_cast<double>(before.por_ruaf);
  if (!changed) return;
  // This runs after the common columns are filled, so the rounded salary replaces the one copied
  // there: 1500.5 becomes 1501.
  AppendPensionNovelty("N04", [&contract](data::TDataSet& row) {
    row.FieldByName("SUE_BASI").SetAsFloat(std::round(contract.FieldByName("sue_basi").AsFloat()));
  });
}

void TDtmNmContr::NovedadN06() {
  // N06 and N08 ask for different states and separate ranges, so one save gives at most one of the
  // two.
  if (SituationChangedTo(QryNmContr(), RegistroContrato.csr_pamp, "S", 1, 7))
    AppendPensionNovelty("N06", [](data::TDataSet&) {});
}

void TDtmNmContr::NovedadN07() {
  // The state before the save comes from the snapshot, as the field already holds the new one. "P"
  // to "I" is reported; "A" to "I" is not.
  const std::string& before = RegistroContrato.ind_acti;
  const bool pensioner = before == "P" || before == "B" || before == "J";
  if (!pensioner || QryNmContr().FieldByName("ind_acti").AsString() != "I") return;
  try {
    AppendPensionNovelty("N07", [this](data::TDataSet& row) {
      // AsignarPrincipalesRuaf has already opened QryDatEmpl for this employee when this runs.
      // With a FEC_FALL, "8" replaces the CRE_PENS copied from cod_mdej.
      if (!DataSet("QryDatEmpl").FieldByName("FEC_FALL").IsNull())
        row.FieldByName("CRE_PENS").SetAsString("8");
    });
  } catch (const std::exception& error) {
    // The retirement stands without its novelty; the user learns it was not
    // recorded.
    ui::MessageDlg(kRetirementNoveltyFailed + std::string(error.what()), ui::TMsgDlgType::Warning,
                   ui::mbOK);
  }
}

void TDtmNmContr::NovedadN08() {
  if (SituationChangedTo(QryNmContr(), RegistroContrato.csr_pamp, "A", 8, 12))
    AppendPensionNovelty("N08", [](data::TDataSet&) {});
}

// Inserts and posts one row. The common columns come first, so that `own` can override them, and
// the code is set last, so `own` cannot change it. A failure is passed on to the caller.
void TDtmNmContr::AppendPensionNovelty(const char* code,
                                       const std::function<void(data::TDataSet&)>& own) {
  data::TClientDataSet& novelties = DataSet("QryPnNorua");
  novelties.Close();
  novelties.Open();
  novelties.Insert();
  try {
    AsignarPrincipalesRuaf();
    own(novelties);
    novelties.FieldByName("COD_NOVE").SetAsString(code);
    novelties.Post();
  } catch (...) {
    // A half-filled row must not stay pending in the data set. It is cancelled only while still in
    // insert, and the rethrow keeps the original error, whose text NovedadN07 shows.
    if (novelties.State() == data::TDataSetState::Insert) novelties.Cancel();
    throw;
  }
}

// Expects QryPnNorua to be in insert already, and leaves QryDatEmpl open on the employee for the
// novelty's own step.
void TDtmNmContr::AsignarPrincipalesRuaf() {
  const data::TDataSet& contract = QryNmContr();
  data::TDataSet& row = DataSet("QryPnNorua");
  const int64_t company = CurrentCompanyCode();
  const rt::Variant employee(contract.FieldByName("cod_empl").AsFloat());
  const std::string number = contract.FieldByName("nro_cont").AsString();

  data::TClientDataSet& person = DataSet("QryDatEmpl");
  OpenWithParams(person, {{"PSMCOD_EMPR", TFieldType::SmallInt, rt::Variant(company)},
                          {"PFLCOE_EMPL", TFieldType::Float, employee}});
  const auto fill = [&row](const char* column, const rt::Variant& value) {
    row.FieldByName(column).SetValue(value);
  };
  const auto copy = [&](const char* column, const data::TDataSet& from, const char* source) {
    fill(column, from.FieldByName(source).Value());
  };

  suite::StampAudit(row, Window().CodUsua(), BuscarFechaServidor(Window().DCOMCnction()), "A");
  fill("COD_EMPR", company);
  fill("RMT_NORU", 0);
  fill("COD_EMPL", employee);
  fill("NRO_CONT", number);
  copy("FEC_PAGO", contract, "fec_suel");
  const data::TField& leaving = contract.FieldByName("fec_deja");
  // A leaving date changed by this save dates the novelty; otherwise today does. With 45000 in the
  // snapshot and 45030 now, the row takes 45030.
  if (DayOf(leaving) != RegistroContrato.fec_deja.Value)
    fill("FEC_NOVE", leaving.Value());
  else
    fill("FEC_NOVE", rt::Date());
  copy("TIP_DOCU", person, "TIP_DOCU");
  copy("APE_EMPL", contract, "DtfApeEmpl");
  copy("NOM_EMPL", contract, "DtfNomEmpl");
  for (const char* column : {"PAI_RESI", "DTO_RESI", "MPI_RESI"}) copy(column, person, column);
  copy("PEN_TIPO", contract, "pen_tipo");
  copy("SUE_BASI", contract, "sue_basi");
  const int64_t residence = person.FieldByName("PAI_RESI").AsInteger();
  // A missing country, read as 0 or less, counts as not abroad: 169 and 0 give "N", 170 gives "S".
  fill("RES_EXTE", residence > 0 && residence != kPaisLocal ? "S" : "N");
  copy("PAG_EXTE", person, "PAG_EXTE");
  copy("CRE_PENS", contract, "cod_mdej");
  copy("SEX_EMPL", person, "SEX_EMPL");
  if (!person.FieldByName("FEC_NACI").IsNull()) copy("FEC_NACI", person, "FEC_NACI");
  for (const char* column : {"PAI_NACI", "DTO_NACI", "MPI_NACI"}) copy(column, person, column);
  copy("COD_PENS", contract, "cod_pens");
  copy("NRO_RESO", contract, "res_deja");
  // A zero date counts as not set, so the column is left untouched and no meaningless day is
  // reported.
  if (HasDate(contract.FieldByName("fec_reso"))) copy("FEC_RESO", contract, "fec_reso");
  copy("PEN_COMP", contract, "pen_comp");
  copy("MOD_PENS", contract, "MOD_PENS");
  copy("CSR_PAMP", contract, "csr_pamp");
  if (HasDate(person.FieldByName("FEC_FALL"))) copy("FEC_FALL", person, "FEC_FALL");
  const rt::Variant taxNumber = TaxNumber(QryGnEmpre().FieldByName("NIT_EMPR"));
  fill("NRO_ADRE", taxNumber);
  fill("NRO_PAPE", taxNumber);

  data::TClientDataSet& pension = DataSet("QryPnMapen");
  // The values are given without names, so their order has to match the parameters of QryPnMapen.
  suite::DtmGnLibre->ReConsultar(pension, {rt::Variant(company), employee, rt::Variant(number)});
  if (!pension.IsEmpty()) fill("IDE_RUAF", rt::Trim(pension.FieldByName("IDE_RUAF").AsString()));
}

}  // namespace contracts
