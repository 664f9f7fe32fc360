// Whether an employee may hold a further active contract: the unpaid-leave
// rule of the customer edition (the other active contracts must be
// interrupted by an absence of the company's interruption protocol that
// covers the dates) and the indefinite-contract rule (at most one active
// indefinite-term contract per employee).
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "rt/Format.h"
#include "rt/FormatSettings.h"
#include "ui/Application.h"

namespace contracts {

namespace {

using data::TFieldType;

// Counts the contract being edited as well, if it is stored as active. The thresholds in step 1 of
// the leave rule depend on this.
constexpr const char* kActiveContracts =
    "SELECT COUNT(*) CANTIDAD\r\n"
    "  FROM NM_CONTR\r\n"
    " WHERE COD_EMPR = :PCODEMPR\r\n"
    "   AND COD_EMPL = :PCODEMPL\r\n"
    "   AND IND_ACTI = 'A'\r\n";

// Counts absences of any protocol. It only tells whether the narrower search by protocol is worth
// making.
constexpr const char* kContractAbsences =
    "SELECT COUNT(*) CANTIDAD\r\n"
    "  FROM NM_AUSEN\r\n"
    " WHERE COD_EMPR = :PCODEMPR\r\n"
    "   AND COD_EMPL = :PCODEMPL\r\n"
    "   AND NRO_CONT = :PNROCONT\r\n";

constexpr const char* kOtherActiveLinks =
    "SELECT COD_NIV1, NRO_CONT\r\n"
    "  FROM BI_HVINC\r\n"
    " WHERE COD_EMPR = :PCODEMPR\r\n"
    "   AND COD_EMPL = :PCODEMPL\r\n"
    "   AND IND_ACTI = 'A'\r\n";

// Appended to statements that end inside their WHERE clause with a line break, so it must begin
// with AND. Whoever appends it must also bind PNROCONT.
constexpr const char* kExcludeThisContract = "   AND NRO_CONT <> :PNROCONT\r\n";

constexpr const char* kIndefiniteOwn =
    "SELECT COUNT(*) NUM_EMPL\r\n"
    "  FROM NM_CONTR\r\n"
    " WHERE COD_EMPR = :PCODEMPR\r\n"
    "   AND COD_EMPL = :PCODEMPL\r\n"
    "   AND IND_ACTI = 'A'\r\n"
    "   AND TIP_CONT = 'I'\r\n";

// The same count on the NM_CONTR of the database named in the statement. Parameters and result
// column match the statement above, so the caller can swap one for the other without further
// changes.
constexpr const char* kIndefiniteQdv =
    "SELECT COUNT(*) NUM_EMPL\r\n"
    "  FROM ZUMBRAQDV.dbo.NM_CONTR\r\n"
    " WHERE COD_EMPR = :PCODEMPR\r\n"
    "   AND COD_EMPL = :PCODEMPL\r\n"
    "   AND IND_ACTI = 'A'\r\n"
    "   AND TIP_CONT = 'I'\r\n";

rt::Variant Company() {
  return rt::Variant(CurrentCompanyCode());
}

// Uses the short date format of the current settings, so dates in the question look the way the
// user is used to.
std::string ShortDate(rt::TDateTime date) {
  return rt::FormatDateTime(rt::GetFormatSettings().ShortDateFormat, date);
}

}  // namespace

// The parameter insertando picks the strict or the milder check, while the dataset's state decides
// whether the rule applies; the two can differ, as fec_vencValidate passes true during an edit
// too. The date fecha is the one the absences must cover. A refusal is an exception with a
// message, and a user who declines the question causes an EAbort.
void TDtmNmContr::ValidarLicenciaNoRemuQdv(bool insertando, rt::TDateTime fecha) {
  suite::SClientDataSet& contract = QryNmContr();
  const bool inserting = contract.State() == data::TDataSetState::Insert;
  const bool editing = contract.State() == data::TDataSetState::Edit;
  const std::string employee = contract.FieldByName("cod_empl").AsString();
  const rt::Variant employeeCode(contract.FieldByName("cod_empl").AsFloat());
  const std::string number = contract.FieldByName("nro_cont").AsString();

  // 1. The rule applies only to an employee who already holds active contracts.
  data::TClientDataSet& temporal = Window().CdsTemporal();
  int64_t active = 0;
  {
    // The inner scopes matter: step 2 opens the same dataset with another statement, so it must be
    // closed again before that.
    TCloseAtExit closer(temporal);
    OpenAdHoc(temporal, kActiveContracts,
              {{"PCODEMPR", TFieldType::SmallInt, Company()},
               {"PCODEMPL", TFieldType::Float, employeeCode}});
    active = temporal.FieldByName("CANTIDAD").AsInteger();
  }
  // A contract being inserted is not stored yet, so one active contract is already another one.
  // While editing, the count takes in the contract itself: 1 means no other and 2 means one other.
  // An indefinite contract is exempt when edited but not when inserted.
  const bool applies =
      (inserting && active > 0) ||
      (editing && active > 1 && contract.FieldByName("tip_cont").AsString() != "I");
  // Leaves the whole method, step 7 included, so the first contract of an employee does not go
  // through the indefinite-contract rule from here.
  if (!applies) return;

  // 2. This contract's own absences of the interruption protocol must cover
  // its leaving date.
  if (!number.empty()) {
    int64_t absences = 0;
    {
      TCloseAtExit closer(temporal);
      OpenAdHoc(temporal, kContractAbsences,
                {{"PCODEMPR", TFieldType::SmallInt, Company()},
                 {"PCODEMPL", TFieldType::Float, employeeCode},
                 {"PNROCONT", TFieldType::String, rt::Variant(number)}});
      absences = temporal.FieldByName("CANTIDAD").AsInteger();
    }
    if (absences > 0) {
      // The protocol that counts as an interruption is a setting of the company. It is copied out
      // before the dataset closes, then limits the absences read below.
      data::TClientDataSet& eparc = DataSet("QryNmEparc2");
      std::string protocol;
      {
        TCloseAtExit closer(eparc);
        OpenWithParams(eparc, {{"P_COD_EMPR", TFieldType::SmallInt, Company()}});
        protocol = eparc.FieldByName("COM_EXRE").AsString();
      }
      data::TClientDataSet& ausen = DataSet("QryNmAusen");
      // Has no inner scope because the fields are read up to the end of the block; the dataset is
      // closed on the exception below as well.
      TCloseAtExit closer(ausen);
      OpenWithParams(ausen, {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
                             {"P_COD_EMPL", TFieldType::Float, employeeCode},
                             {"P_NRO_CONT", TFieldType::String, rt::Variant(number)},
                             {"P_COD_PROT", TFieldType::String, rt::Variant(protocol)}});
      const data::TField& from = ausen.FieldByName("FEC_DESD");
      const data::TField& to = ausen.FieldByName("FEC_HAST");
      const rt::TDateTime leaving = contract.FieldByName("fec_deja").AsDateTime();
      bool covered = false;
      bool seen = false;
      std::string lastFrom, lastTo;
      // Stops at the first absence that contains the leaving date, with both end dates counted as
      // inside.
      for (ausen.First(); !ausen.Eof() && !covered; ausen.Next()) {
        if (from.AsDateTime() <= leaving && leaving <= to.AsDateTime()) {
          covered = true;
        } else {
          seen = true;
          lastFrom = from.AsString();
          lastTo = to.AsString();
        }
      }
      // Refuses only if absences of the protocol exist and none contains the date; a contract with
      // absences of other protocols alone goes on. The message names the last range read: with 1
      // to 10 March, then 1 to 5 April, and a leaving date of 20 March, it shows the April one.
      if (!covered && seen)
        throw rt::Exception("El Empleado " + employee + " con número de contrato " + number +
                            " no se encuentra dentro del rango de ausentismos: " + " fecha desde" +
                            lastFrom + " fecha hasta " + lastTo);
    }
  }

  // 3. The employee's other active contracts; the first one names the section.
  data::TClientDataSet& others = DataSet("QryContrTemp");
  // Copies, because the dataset is closed before the later steps use these values.
  std::string otherNumber;
  int64_t otherSection = 0;
  bool anyOther = false;
  {
    TCloseAtExit closer(others);
    // A stored contract must be left out of its own list of others. A contract being inserted has
    // no need of that, so the plain statement will do.
    if (editing) {
      OpenAdHoc(others, std::string(kOtherActiveLinks) + kExcludeThisContract,
                {{"PCODEMPR", TFieldType::SmallInt, Company()},
                 {"PCODEMPL", TFieldType::Float, employeeCode},
                 {"PNROCONT", TFieldType::String, rt::Variant(number)}});
    } else {
      OpenAdHoc(others, kOtherActiveLinks,
                {{"PCODEMPR", TFieldType::SmallInt, Company()},
                 {"PCODEMPL", TFieldType::Float, employeeCode}});
    }
    anyOther = !others.IsEmpty();
    if (anyOther) {
      otherNumber = others.FieldByName("NRO_CONT").AsString();
      otherSection = others.FieldByName("COD_NIV1").AsInteger();
    }
  }

  if (anyOther) {
    // One set of parameters for three openings, so that they all ask about the same employee and
    // date.
    const std::initializer_list<TBoundValue> byDate = {
        {"PCODEMPR", TFieldType::SmallInt, Company()},
        {"PCODEMPL", TFieldType::Float, employeeCode},
        {"PFECINGR", TFieldType::DateTime, rt::Variant(fecha)}};
    data::TClientDataSet& covering = DataSet("qryDiasNConc");

    // 4. The strict check: at most one other contract may lack an
    // interrupting absence on the date, and the absence found is kept.
    if (insertando) {
      data::TClientDataSet& uncovered = DataSet("QryNmContNoAusen");
      {
        TCloseAtExit closer(uncovered);
        OpenWithParams(uncovered, byDate);
        // Two contracts without an absence are refused here. With just one the check goes on, and
        // step 6 refuses it if no interrupting absence is found at all.
        if (uncovered.RecordCount() > 1)
          throw rt::Exception("El Empleado " + employee + " Tiene " +
                              std::to_string(uncovered.RecordCount()) +
                              " Contrato(s) Activo(s) Sin Ausentismos que Interrumpa Contrato ");
      }
      TCloseAtExit closer(covering);
      OpenWithParams(covering, byDate);
      if (covering.IsEmpty()) {
        // The range is kept in members that outlive the call, so it must be reset; otherwise step
        // 6 would take the range of an earlier check for this one. Two zeros mean that no absence
        // was found.
        gDtFecInDes = rt::TDateTime(0);
        gDtFecInHas = rt::TDateTime(0);
      } else {
        gDtFecInDes = covering.FieldByName("FEC_DESD").AsDateTime();
        gDtFecInHas = covering.FieldByName("FEC_HAST").AsDateTime();
      }
    }

    // 5. The section of the other contract, for the messages.
    data::TClientDataSet& section = DataSet("QryGninfsc");
    std::string sectionName;
    {
      TCloseAtExit closer(section);
      OpenWithParams(section, {{"PCODEMPR", TFieldType::SmallInt, Company()},
                               {"CODNIV1", TFieldType::Integer, rt::Variant(otherSection)}});
      // If the section is not found the name stays empty, and the messages simply appear without
      // it.
      if (!section.IsEmpty()) sectionName = section.FieldByName("NOM_SECC").AsString();
    }

    // 6. Decide.
    if (insertando) {
      if (gDtFecInDes == rt::TDateTime(0) && gDtFecInHas == rt::TDateTime(0))
        throw rt::Exception("El Empleado " + employee +
                            " Tiene Contrato(s) Activo(s) Sin Ausentismos que Interrumpa "
                            "Contrato en La seccional " +
                            sectionName);
      std::string question = "El Empleado  " + employee + " posee Contrato(s) activo(s)";
      // The range is only mentioned if the absence began before the date. For one that starts on
      // that very day the question is asked without it.
      if (gDtFecInDes < fecha)
        question += " Con Ausentismos que Interrumpen contrato, desde " + ShortDate(gDtFecInDes) +
                    " hasta " + ShortDate(gDtFecInHas);
      question += "\r\n";
      question += "¿Desea continuar? ";
      // Even with a covering absence the user has the last word, and any answer other than OK
      // gives up the operation.
      if (ui::MessageDlg(question, ui::TMsgDlgType::Confirmation, ui::mbOKCancel) != ui::mrOk)
        throw rt::EAbort();
    } else if (editing && gStPelmfQDV == "S") {
      // The milder check asks nothing. An absence that covers the date is enough; failing that,
      // the absence returned for the other contract found in step 3 is compared directly.
      bool inside = false;
      {
        TCloseAtExit closer(covering);
        OpenWithParams(covering, byDate);
        inside = !covering.IsEmpty();
      }
      if (!inside) {
        data::TClientDataSet& latest = DataSet("QryFecLinc");
        TCloseAtExit closer(latest);
        OpenWithParams(latest, {{"PCODEMPR", TFieldType::SmallInt, Company()},
                                {"PCODEMPL", TFieldType::Float, employeeCode},
                                {"PNROCONT", TFieldType::String, rt::Variant(otherNumber)}});
        const data::TField& from = latest.FieldByName("fec_desd");
        const data::TField& to = latest.FieldByName("fec_hast");
        // The test for an empty result comes first, so the dates are only compared when there is a
        // row. Both ends count as inside: for 1 to 30 June, 30 June is accepted and 1 July is not.
        const bool outside =
            latest.IsEmpty() || fecha < from.AsDateTime() || fecha > to.AsDateTime();
        if (outside)
          throw rt::Exception("El Empleado " + employee +
                              " Tiene Contrato(s) Activo(s) en La seccional " + sectionName +
                              ", Con Ausentismos que Interrumpen contrato, desde " +
                              (latest.IsEmpty() ? std::string() : from.AsString()) + " hasta " +
                              (latest.IsEmpty() ? std::string() : to.AsString()) +
                              ", Y la Fecha de inicio y/o vencimiento no está dentro de las "
                              "fechas del Ausentismo.");
      }
    }
  }

  // 7. A new contract also keeps to the indefinite-contract rule.
  if (insertando) VerificaContrIndefinido();
}

// Counts the employee's active indefinite contracts and, if there is one, tells the user and turns
// this contract into a fixed-term one. It writes to the contract, which is why it does nothing
// unless the dataset is being edited.
void TDtmNmContr::VerificaContrIndefinido() {
  suite::SClientDataSet& contract = QryNmContr();
  const data::TField& employee = contract.FieldByName("cod_empl");
  if (employee.IsNull() || !contract.Editing()) return;

  // A contract being edited is stored already: it does not count against
  // itself (choosing "I" again on the employee's only indefinite contract
  // would otherwise turn it into a fixed-term one).
  std::vector<TBoundValue> params = {
      {"PCODEMPR", TFieldType::SmallInt, Company()},
      {"PCODEMPL", TFieldType::Float, rt::Variant(employee.AsFloat())}};
  // The switch only decides which database is counted.
  std::string statement = gStPelmfQDV == "S" ? kIndefiniteQdv : kIndefiniteOwn;
  if (contract.State() == data::TDataSetState::Edit) {
    statement += kExcludeThisContract;
    // The stored number is needed here, not the one on screen: if the user has changed it, the new
    // number would not match the stored row and the contract would count against itself.
    params.push_back({"PNROCONT", TFieldType::String, contract.FieldByName("nro_cont").OldValue()});
  }
  suite::SClientDataSet& temporal = QryTemporal();
  int64_t indefinite = 0;
  {
    TCloseAtExit closer(temporal);
    OpenAdHoc(temporal, std::move(statement), params);
    indefinite = temporal.FieldByName("NUM_EMPL").AsInteger();
  }
  if (indefinite <= 0) return;
  if (ui::MessageDlg("El Empleado " + employee.AsString() +
                         " Ya Tiene un contrato a Termino Indefinido, se debe Crear a Termino Fijo",
                     ui::TMsgDlgType::Confirmation, ui::mbOK) == ui::mrOk) {
    // Type and class change together, since other rules read TIP_CNFJ: with "F" the contract falls
    // under the expiry-date checks and its trial period is limited by its duration.
    contract.FieldByName("tip_cont").SetAsString("F");
    contract.FieldByName("TIP_CNFJ").SetAsString("F");
  }
}

}  // namespace contracts
