// The boss of each cost centre a company manages: a contract saved into a cost
// centre takes its boss, a retiring boss hands his subordinates to another
// boss, and a boss back from retirement takes back the cost centres left
// without one. Every contract whose boss moves gets a new career row. Each
// post reaches the server at once.
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/CareerRecord.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "ui/Application.h"

namespace contracts {

namespace {

using data::TFieldType;

// Only a designation in state 'A' counts, and the join also demands a matching NM_JEFEC row for
// the cost centre.
constexpr const char* kBossOfCostCentre =
    "SELECT A.COD_EMPL, A.COD_EMPR FROM NM_DJEFE A "
    "JOIN NM_JEFEC J ON J.COD_EMPR = A.COD_EMPR AND J.COD_CCOS = A.COD_CCOS "
    "WHERE A.IND_ACTI = 'A' AND A.COD_EMPR = :P_COD_EMPR AND A.COD_CCOS = :P_COD_CCOS ";

// Contracts in state 'R' or 'I' keep their boss. A null state satisfies neither comparison in SQL,
// so those contracts are left out as well.
constexpr const char* kSubordinates =
    "SELECT * FROM NM_CONTR WHERE COD_EMPR = :P_COD_EMPR AND COD_FREP = :P_COD_JEFEANT "
    "AND IND_ACTI <> 'R' AND IND_ACTI <> 'I' ";

// Needs a fourth parameter, P_COD_JEFE, and matches only while the contract still names that boss.
// UpdateBossRow binds it when a previous boss is passed.
constexpr const char* kContractOfBoss =
    "SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_FREP FROM NM_CONTR WHERE COD_EMPR = :P_COD_EMPR "
    "AND COD_EMPL = :P_COD_EMPL AND NRO_CONT = :P_NRO_CONT AND COD_FREP = :P_COD_JEFE ";

// The same key without the boss condition, for callers that pass a null previous boss.
constexpr const char* kContract =
    "SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_FREP FROM NM_CONTR WHERE COD_EMPR = :P_COD_EMPR "
    "AND COD_EMPL = :P_COD_EMPL AND NRO_CONT = :P_NRO_CONT ";

// A centre qualifies only if nobody is its active boss, so a successor already in place is not
// displaced. DISTINCT keeps several designations of one contract from making the same centre be
// walked twice.
constexpr const char* kCostCentresLeftWithoutBoss =
    "SELECT DISTINCT A.COD_EMPL, A.COD_EMPR, A.COD_CCOS FROM NM_DJEFE A "
    "JOIN NM_JEFEC J ON J.COD_EMPR = A.COD_EMPR AND J.COD_CCOS = A.COD_CCOS "
    "WHERE A.COD_EMPR = :P_COD_EMPR AND A.COD_EMPL = :P_COD_EMPL AND A.NRO_CONT = :P_NRO_CONT "
    "AND NOT EXISTS (SELECT 1 FROM NM_DJEFE B WHERE B.COD_EMPR = A.COD_EMPR "
    "AND B.COD_CCOS = A.COD_CCOS AND B.IND_ACTI = 'A') ";

constexpr const char* kActiveContractsOfCostCentre =
    "SELECT * FROM NM_CONTR WHERE COD_EMPR = :P_COD_EMPR AND COD_CCOS = :P_COD_CCOS "
    "AND IND_ACTI <> 'R' AND IND_ACTI <> 'I' ";

// Ends with a space because EsJefeCentroCosto may append a further condition directly to it.
constexpr const char* kIsBoss =
    " SELECT A.COD_EMPL,A.COD_EMPR  FROM NM_JEFEC J, NM_DJEFE A  WHERE J.COD_EMPR=A.COD_EMPR AND  "
    "J.COD_CCOS=A.COD_CCOS AND  A.COD_EMPR= :P_COD_EMPR AND  A.COD_EMPL=  :P_COD_EMPL AND  "
    "A.NRO_CONT= :P_NRO_CONT ";

rt::Variant Company() {
  return rt::Variant(CurrentCompanyCode());
}

// The contract number as the whole number the boss rows are looked up by.
int64_t ContractNumber(const data::TField& number) {
  return rt::StrToInt(rt::Trim(number.AsString()));
}

int64_t ContractNumber(const data::TDataSet& contract) {
  return ContractNumber(contract.FieldByName("nro_cont"));
}

// Opens the active boss rows of `costCentre`; true when it has one.
bool FindBossOfCostCentre(TDtmNmContr& m, const rt::Variant& costCentre) {
  // The rows stay open in QryNmJefeCCosto, and callers read COD_EMPL from there straight after a
  // true result. The next call replaces them.
  data::TClientDataSet& bosses = m.DataSet("QryNmJefeCCosto");
  OpenAdHoc(bosses, kBossOfCostCentre,
            {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
             {"P_COD_CCOS", TFieldType::SmallInt, costCentre}});
  return !bosses.IsEmpty();
}

// The columns of the contracts a boss move walks, looked up once for the
// whole walk.
struct TMovedContract {
  // Holds references to fields, not values, so each read follows the dataset's cursor. Build it
  // after the query is opened and do not keep it beyond the dataset.
  explicit TMovedContract(data::TDataSet& contracts)
      : set(contracts),
        company(contracts.FieldByName("cod_empr")),
        employee(contracts.FieldByName("cod_empl")),
        number(contracts.FieldByName("nro_cont")),
        boss(contracts.FieldByName("COD_FREP")) {}
  data::TDataSet& set;
  const data::TField& company;
  const data::TField& employee;
  const data::TField& number;
  data::TField& boss;
};

// The row of `set` takes `boss` in `bossField`, with `mark` in `markField`
// when given.
void GiveBoss(data::TDataSet& set, data::TField& bossField, double boss,
              data::TField* markField = nullptr, const char* mark = nullptr) {
  // Fields can be written only between Edit and Post, so the optional mark and the boss go to the
  // server in one post.
  set.Edit();
  if (markField != nullptr) markField->SetAsString(mark);
  bossField.SetAsFloat(boss);
  set.Post();
}

// The boss row `dataSetName` of the current contract of `row` takes `boss`;
// `statement` finds it.
void UpdateBossRow(TDtmNmContr& m, const char* dataSetName, const char* statement,
                   const TMovedContract& row, double boss, const rt::Variant& previousBoss) {
  // The bound values must fit the statement: three keys for kContract, and the previous boss as a
  // fourth for kContractOfBoss.
  data::TClientDataSet& update = m.DataSet(dataSetName);
  std::vector<TBoundValue> values = {
      {"P_COD_EMPR", TFieldType::SmallInt, row.company.Value()},
      {"P_COD_EMPL", TFieldType::Float, row.employee.Value()},
      {"P_NRO_CONT", TFieldType::Integer, rt::Variant(ContractNumber(row.number))}};
  if (!previousBoss.IsNull()) values.push_back({"P_COD_JEFE", TFieldType::Float, previousBoss});
  OpenAdHoc(update, statement, values);
  // Finding no row is not an error; the walk goes on and the contract is still counted.
  if (update.IsEmpty()) return;
  GiveBoss(update, update.FieldByName("COD_FREP"), boss);
}

void ShowMovedCount(int count) {
  ui::Application().Dialogs().MessageBox(
      "Se actualizó el jefe a " + std::to_string(count) + "Empleados.", kSaveCaption,
      ui::TMsgDlgType::Information, ui::mbOK);
}

// lstjefe is "S" while a boss move runs and "N" once it ends, also by an
// exception.
class TBossMoveScope {
 public:
  explicit TBossMoveScope(std::string& marker) : marker_(marker) { marker_ = "S"; }
  ~TBossMoveScope() { marker_ = "N"; }
  // A copy would set the marker to "N" when destroyed, while the move is still running.
  TBossMoveScope(const TBossMoveScope&) = delete;
  TBossMoveScope& operator=(const TBossMoveScope&) = delete;

 private:
  std::string& marker_;
};

}  // namespace

// The result tells whether a boss was assigned or at least one contract moved, and callers write
// their follow-up records on it. Any mode not named in the switch takes cost centres back.
bool TDtmNmContr::CambioJefeCentroCosto(int modo) {
  TBossMoveScope scope(lstjefe);
  bool moved = false;
  switch (modo) {
    case bmTakeCostCentreBoss:
      moved = TakeBossOfCostCentre();
      break;
    case bmHandToCostCentreBosses:
    case bmHandToOwnBoss:
      moved = HandOverSubordinates(modo == bmHandToOwnBoss);
      break;
    default:
      moved = TakeBackCostCentres();
      break;
  }
  return moved;
}

// Writes the boss into the contract being saved without posting it, as the save itself does that.
// False means the user answered yes to assigning a boss and cod_frep was left as it was.
bool TDtmNmContr::TakeBossOfCostCentre() {
  suite::SClientDataSet& contract = QryNmContr();
  const rt::Variant costCentre = contract.FieldByName("cod_ccos").Value();
  if (FindBossOfCostCentre(*this, costCentre)) {
    const double boss = DataSet("QryNmJefeCCosto").FieldByName("COD_EMPL").AsFloat();
    contract.FieldByName("cod_frep").SetAsFloat(boss);
    lStCodjefe = boss;
    return true;
  }
  if (ui::Application().Dialogs().MessageBox(
          "No esta definido jefe para el centro de costo " + costCentre.AsString() + "." + "\r" +
              "Desea asignar un jefe?",
          kSaveCaption, ui::TMsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) {
    // The focus moves first because the exception ends the save, leaving the user at the field to
    // fill.
    FocusEditor(Window(), "DBEcod_frep");
    throw rt::Exception("Seleccione un jefe para el empleado.");
  }
  return false;
}

// Each subordinate gets either the leaving contract's own boss or the active boss of the
// subordinate's cost centre. With five subordinates, two of them in centres without an active
// boss, the second way moves three and returns true.
bool TDtmNmContr::HandOverSubordinates(bool toOwnBoss) {
  suite::SClientDataSet& contract = QryNmContr();
  const rt::Variant leaving = contract.FieldByName("cod_empl").Value();
  const double ownBoss = contract.FieldByName("cod_frep").AsFloat();
  data::TClientDataSet& subordinates = DataSet("QryEmpleadosAct");
  OpenAdHoc(subordinates, kSubordinates,
            {{"P_COD_EMPR", TFieldType::SmallInt, contract.FieldByName("cod_empr").Value()},
             {"P_COD_JEFEANT", TFieldType::Float, leaving}});
  const TMovedContract subordinate(subordinates);
  const data::TField& costCentre = subordinates.FieldByName("cod_ccos");
  data::TField& mark = subordinates.FieldByName("obs_erv2");
  TCareerRecordWriter careerRecord(*this, subordinates);
  int count = 0;
  for (subordinates.First(); !subordinates.Eof(); subordinates.Next()) {
    double boss = ownBoss;
    if (!toOwnBoss) {
      // With no active boss in the centre, the subordinate keeps the present boss, gets no career
      // row and is not counted.
      if (!FindBossOfCostCentre(*this, costCentre.Value())) continue;
      boss = DataSet("QryNmJefeCCosto").FieldByName("COD_EMPL").AsFloat();
      // The leaving boss still heads his own cost centres: he is no boss
      // to hand them to.
      if (boss == leaving.AsFloat()) continue;
    }
    GiveBoss(subordinates, subordinate.boss, boss, &mark, "MODIFICA CAMBIO JEFE");
    lStCodjefe = boss;
    UpdateBossRow(*this, "QryUpdateJefe", kContractOfBoss, subordinate, boss, leaving);
    gBoInsercion = true;
    careerRecord.Write();
    ++count;
  }
  // Raised only after a real move, so an empty walk leaves the flag as it was.
  if (count > 0) other_contracts_moved_ = true;
  if (toOwnBoss && count > 0) ShowMovedCount(count);
  return count > 0;
}

// Walks the centres this contract once headed that have no active boss now, and gives the
// returning boss to every contract there that is in neither state 'R' nor 'I', whoever its boss
// was.
bool TDtmNmContr::TakeBackCostCentres() {
  suite::SClientDataSet& contract = QryNmContr();
  const double returning = contract.FieldByName("cod_empl").AsFloat();
  data::TClientDataSet& centres = DataSet("QryCCosJefeRetirado");
  OpenAdHoc(centres, kCostCentresLeftWithoutBoss,
            {{"P_COD_EMPR", TFieldType::SmallInt, contract.FieldByName("cod_empr").Value()},
             {"P_COD_EMPL", TFieldType::Float, rt::Variant(returning)},
             {"P_NRO_CONT", TFieldType::Integer, rt::Variant(ContractNumber(contract))}});
  data::TClientDataSet& contracts = DataSet("QryEmplActCC");
  const data::TField& centreCompany = centres.FieldByName("COD_EMPR");
  const data::TField& centreCode = centres.FieldByName("COD_CCOS");
  int count = 0;
  for (centres.First(); !centres.Eof(); centres.Next()) {
    const rt::Variant costCentre = centreCode.Value();
    OpenAdHoc(contracts, kActiveContractsOfCostCentre,
              {{"P_COD_EMPR", TFieldType::SmallInt, centreCompany.Value()},
               {"P_COD_CCOS", TFieldType::SmallInt, costCentre}});
    // Built anew for each centre because the query has just been reopened with other parameters.
    const TMovedContract moved(contracts);
    TCareerRecordWriter careerRecord(*this, contracts);
    for (contracts.First(); !contracts.Eof(); contracts.Next()) {
      GiveBoss(contracts, moved.boss, returning);
      lStCodjefe = returning;
      // The null previous boss leaves P_COD_JEFE unbound, matching kContract, which has no such
      // parameter.
      UpdateBossRow(*this, "QryRevocaJefeCC", kContract, moved, returning, rt::Variant::Null());
      gBoInsercion = true;
      careerRecord.Write();
      ++count;
    }
    // Done once per centre after its contracts, and also for a centre without contracts.
    CambiarEstadoJefeCC("A", costCentre.AsInteger());
  }
  // The result counts contracts, not centres: two centres without contracts are still passed to
  // CambiarEstadoJefeCC, yet the method returns false and shows no message.
  if (count == 0) return false;
  other_contracts_moved_ = true;
  ShowMovedCount(count);
  return true;
}

// Flag 1 asks for an active designation; other values accept one in any state. The contract number
// comes from the contract on screen, so codEmpl has to be the employee of that contract.
bool TDtmNmContr::EsJefeCentroCosto(int64_t codEmpl, int flag) {
  data::TClientDataSet& boss = DataSet("QryEsJefe");
  OpenAdHoc(boss, std::string(kIsBoss) + (flag == 1 ? "AND A.IND_ACTI='A'" : ""),
            {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
             {"P_COD_EMPL", TFieldType::Float, rt::Variant(codEmpl)},
             {"P_NRO_CONT", TFieldType::Integer, rt::Variant(ContractNumber(QryNmContr()))}});
  return !boss.IsEmpty();
}

// Looks for a designation in the opposite state: "I" searches for "A", and anything else searches
// for "I". Finding none changes nothing, and only the first row found is updated.
void TDtmNmContr::CambiarEstadoJefeCC(const std::string& estado, int64_t codCcos) {
  suite::SClientDataSet& contract = QryNmContr();
  data::TClientDataSet& designation = DataSet("QryEstadoJefeCC");
  OpenWithParams(designation,
                 {{"P_IND_ACTI", TFieldType::String, rt::Variant(estado == "I" ? "A" : "I")},
                  {"P_COD_EMPR", TFieldType::SmallInt, Company()},
                  {"P_COD_EMPL", TFieldType::Float, contract.FieldByName("cod_empl").Value()},
                  {"P_NRO_CONT", TFieldType::Integer, rt::Variant(ContractNumber(contract))},
                  {"P_COD_CCOS", TFieldType::SmallInt, rt::Variant(codCcos)}});
  if (designation.IsEmpty()) return;
  designation.First();
  designation.Edit();
  designation.FieldByName("IND_ACTI").SetAsString(estado);
  designation.Post();
}

// Bosses kept per cost centre: a new contract or one moved to another cost
// centre takes the centre's boss, a retiring boss hands his subordinates on,
// a boss back from retirement takes his cost centres back. These writes reach
// the server before the contract, inside the save's transaction.
void TDtmNmContr::KeepBossesPerCostCentre(data::TDataSet& c) {
  data::TClientDataSet& managed = DataSet("QryManejaJefeCCosto");
  OpenWithParams(managed, {{"P_COD_EMPR", TFieldType::Integer, rt::Variant(CurrentCompanyCode())}});
  // A company with no row here does not keep bosses per cost centre, so its contracts are saved
  // without any of these steps.
  if (managed.IsEmpty()) return;
  // Begun before the first boss write, so that a later failure in the save can undo the moves
  // together with the contract.
  BeginSaveTransaction();
  const TContrato& before = RegistroContrato;
  if (IsInserting(c)) CambioJefeCentroCosto(bmTakeCostCentreBoss);
  // A move from centre 10 to 20 qualifies; an earlier code of 0 does not. The conditions run left
  // to right, so the career row is written only when the new centre supplied a boss.
  if (IntegerOrZero(c.FieldByName("cod_ccos")) != before.cod_ccos && before.cod_ccos != 0 &&
      CambioJefeCentroCosto(bmTakeCostCentreBoss))
    InsertaHojaVidaInterna(QryNmContr());
  const int64_t employee = static_cast<int64_t>(c.FieldByName("cod_empl").AsFloat());
  const std::string active = c.FieldByName("ind_acti").AsString();
  // Only an active designation matters on retirement. A positive cod_frep sends all subordinates
  // to that boss; zero or empty falls back to the boss of each one's cost centre. The designation
  // is changed only if somebody was moved.
  if (active == "R" && EsJefeCentroCosto(employee, 1)) {
    const bool hasBoss = static_cast<int64_t>(c.FieldByName("cod_frep").AsFloat()) > 0;
    if (CambioJefeCentroCosto(hasBoss ? bmHandToOwnBoss : bmHandToCostCentreBosses))
      CambiarEstadoJefeCC("I", 0);
  }
  // The number must be unchanged, so a person hired again under a new contract does not take the
  // centres back. Flag 0 is needed because retirement may have left the designation inactive.
  if (before.ind_acti == "R" && active == "A" &&
      c.FieldByName("nro_cont").AsString() == before.nro_cont && EsJefeCentroCosto(employee, 0))
    CambioJefeCentroCosto(bmTakeBackCostCentres);
}

}  // namespace contracts
