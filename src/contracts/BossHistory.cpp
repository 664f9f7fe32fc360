// The boss history NM_HJEFE: from which date each employee in charge of a
// boss reports to the boss's contract. A saved boss contract rewrites the
// rows of its start date for every employee in charge of it, all in one server
// transaction.
#include <charconv>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/SDCOMConnection.h"

namespace contracts {

namespace {

using data::TFieldType;

// Stored in COD_PROG of each row written here and matched again by the delete, so history rows
// that carry another program code survive a repeated save.
constexpr const char* kProgram = "ZNmContr";
// Positions from this code up, of level "5", head their own node.
constexpr int64_t kCargoJefeNodo = 50000;
// Compared as text with what NivelCargo returns, so it stays a string.
constexpr const char* kNivelJefeNodo = "5";

// The boss is not part of this key: a row of the same employee, contract, start date and program
// goes even when it names another boss, and the insert then puts the current one in its place.
constexpr const char* kDeleteBossRow =
    "DELETE FROM NM_HJEFE\r\n"
    " WHERE COD_EMPR = :P_COD_EMPR\r\n"
    "   AND COD_EMPL = :P_COD_EMPL\r\n"
    "   AND NRO_CONT = :P_NRO_CONT\r\n"
    "   AND FEC_INIC = :P_FEC_INIC\r\n"
    "   AND COD_PROG = :P_COD_PROG\r\n";

// EjecutarSQL gets the values without names, so these 24 placeholders and the array built in
// InsertaJefesContr must keep the same order. A column added here needs its value at the same
// position there.
constexpr const char* kInsertBossRow =
    "INSERT INTO NM_HJEFE (ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, COD_EMPR, COD_EMPL,\r\n"
    "                      NRO_CONT, REP_EMPR, REP_EMPL, REP_CONT, FEC_INIC, IND_INIC,\r\n"
    "                      IND_FINA, COD_PROG, COD_ARBO, IDE_ARBO, RMT_NIVE, COD_NIV1,\r\n"
    "                      COD_NIV2, COD_NIV3, COD_NIV4, COD_NIV5, COD_NIV6, COD_NIV7)\r\n"
    "VALUES (:P_ACT_USUA, :ACTHORA, :P_ACT_ESTA, :P_CAS_CONT, :P_COD_EMPR, :P_COD_EMPL,\r\n"
    "        :P_NRO_CONT, :P_REP_EMPR, :P_REP_EMPL, :P_REP_CONT, :FEC_DESD, :P_IND_INIC,\r\n"
    "        :P_IND_FINA, :P_COD_PROG, :P_COD_ARBO, :P_IDE_ARBO, :P_RMT_NIVE, :P_COD_NIV1,\r\n"
    "        :P_COD_NIV2, :P_COD_NIV3, :P_COD_NIV4, :P_COD_NIV5, :P_COD_NIV6, :P_COD_NIV7)\r\n";

constexpr const char* kPositionLevelStatement =
    "SELECT COD_NIVE\r\n"
    "  FROM BI_CARGO\r\n"
    " WHERE COD_EMPR = :P_COD_EMPR\r\n"
    "   AND COD_CARG = :P_COD_CARG\r\n"
    "   AND IND_ACTI = 'A'\r\n";

// This statement and the next take the same three parameters and return the node as their only
// column, which lets EsJefeTQ run both in one loop. The sort puts the earliest row first, and only
// that row is read.
constexpr const char* kPendingDesignationStatement =
    "SELECT RMT_NIVE\r\n"
    "  FROM NM_PDJEF\r\n"
    " WHERE COD_EMPR = :P_COD_EMPR\r\n"
    "   AND COD_EMPL = :P_COD_EMPL\r\n"
    "   AND EST_DESI = 'P'\r\n"
    "   AND FEC_SOLI >= :P_FEC_CONT\r\n"
    " ORDER BY FEC_SOLI, RMT_PDJE\r\n";

constexpr const char* kActiveAssignmentStatement =
    "SELECT RMT_NDES\r\n"
    "  FROM NM_EASIG\r\n"
    " WHERE COD_EMPR = :P_COD_EMPR\r\n"
    "   AND COD_EMPL = :P_COD_EMPL\r\n"
    "   AND EST_REGI = 'A'\r\n"
    "   AND FEC_DESD >= :P_FEC_CONT\r\n"
    " ORDER BY FEC_DESD, RMT_EASI\r\n";

// The position code as a whole number; a code that is not one counts as 0,
// below every position that heads a node.
int64_t PositionNumber(const std::string& code) {
  // from_chars accepts no leading blanks and stops at the first character that is no digit, hence
  // the trim and the check of the end. " 50010 " gives 50010, while "50010A", an empty code and
  // one too large for 64 bits all give 0.
  const std::string text = rt::Trim(code);
  int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return number;
}

// A tree level of the boss contract, null when it has none.
rt::Variant LevelOrNull(const data::TField& level) {
  return level.IsNull() ? rt::Variant::Null() : level.Value();
}

}  // namespace

// The list of employees is built before the transaction starts, so only the deletes and inserts
// run inside it. When the caller already has a transaction open, the writes join it and undoing
// them after an exception is left to that caller.
void TDtmNmContr::InsertaJefesContr() {
  CargueEmpleadosACargo();
  data::IAppServer& server = Window().DCOMCnction();
  InServerTransaction(&server, [&] {
    const data::TDataSet& boss = QryNmContr();
    const rt::Variant company = boss.FieldByName("cod_empr").Value();
    const rt::Variant start = boss.FieldByName("fec_cont").Value();
    // Read once, so all rows of one save carry the same ACT_HORA.
    const rt::Variant now = BuscarFechaServidor(server);
    // Values in placeholder order. Positions 5 and 6, counted from 0, are the employee and
    // contract in charge; they start empty and the loop fills them for each row, while the other
    // values stay the same.
    rt::Variant::Array fixed{Window().CodUsua(),
                             now,
                             "A",
                             0,
                             company,
                             rt::Variant(),
                             rt::Variant(),
                             company,
                             boss.FieldByName("cod_empl").Value(),
                             boss.FieldByName("nro_cont").Value(),
                             start,
                             "N",
                             "N",
                             kProgram,
                             boss.FieldByName("cod_arbo").Value(),
                             boss.FieldByName("ide_arbo").Value(),
                             boss.FieldByName("rmt_nive").Value()};
    // These seven follow the 17 values above and complete the 24. A missing level still takes its
    // place as null, otherwise the later levels would shift.
    for (const char* level :
         {"cod_niv1", "cod_niv2", "cod_niv3", "cod_niv4", "cod_niv5", "cod_niv6", "cod_niv7"})
      fixed.push_back(LevelOrNull(boss.FieldByName(level)));

    data::TClientDataSet& inCharge = DataSet("CdsEmpCarg");
    const data::TField& employee = inCharge.FieldByName("COD_EMPL");
    const data::TField& contract = inCharge.FieldByName("NRO_CONT");
    std::string message;
    // The two field references follow the cursor, so they read the current row on each pass.
    // Deleting before inserting makes a second save of the same contract replace its rows instead
    // of adding to them.
    for (inCharge.First(); !inCharge.Eof(); inCharge.Next()) {
      if (EjecutarSQL(server, kDeleteBossRow,
                      {company, employee.Value(), contract.Value(), start, kProgram}, message) != 0)
        throw rt::Exception("Error Borrando de NM_HJEFE: " + message);
      fixed[5] = employee.Value();
      fixed[6] = contract.Value();
      if (EjecutarSQL(server, kInsertBossRow, fixed, message) != 0) throw rt::Exception(message);
    }
  });
}

// Fills CdsEmpCarg from the current contract. When EsJefeTQ finds a node that the employee heads,
// the list takes the contracts on that node and the heads of its sub-nodes; otherwise it takes at
// most the employee's own contract.
void TDtmNmContr::CargueEmpleadosACargo() {
  const data::TDataSet& boss = QryNmContr();
  data::TClientDataSet& inCharge = DataSet("CdsEmpCarg");
  if (!inCharge.Active()) inCharge.CreateDataSet();
  inCharge.EmptyDataSet();
  // Must be emptied together with the data set: a code left over here would make AgregaEmpleados
  // skip an employee who is no longer in the list.
  employees_in_charge_.clear();

  const int company = static_cast<int>(boss.FieldByName("cod_empr").AsInteger());
  const rt::Variant tree = boss.FieldByName("cod_arbo").Value();
  const rt::Variant treeId = boss.FieldByName("ide_arbo").Value();
  const int ownNode = static_cast<int>(boss.FieldByName("rmt_nive").AsInteger());
  const double bossEmployee = boss.FieldByName("cod_empl").AsFloat();
  const int node =
      EsJefeTQ(boss.FieldByName("fec_cont").AsDateTime(), boss.FieldByName("cod_carg").AsString(),
               company, ownNode, bossEmployee);

  data::TClientDataSet& contracts = DataSet("QryEmpACargo");
  const auto openContracts = [&](int onNode) {
    OpenWithParams(contracts, {{"PCODEMPR", TFieldType::SmallInt, company},
                               {"PCODARBO", TFieldType::SmallInt, tree},
                               {"PIDEARBO", TFieldType::String, treeId},
                               {"PRMTNIVE", TFieldType::Integer, onNode},
                               {"PINDACTI", TFieldType::String, "I"}});
  };
  // Zero means the employee heads no node. The contracts of his own node are read, but the filter
  // lets only his own code through.
  if (node <= 0) {
    openContracts(ownNode);
    AgregaEmpleados(contracts, bossEmployee);
    return;
  }
  openContracts(node);
  AgregaEmpleados(contracts);
  data::TClientDataSet& subNodes = DataSet("QryGnAnive1");
  OpenWithParams(subNodes, {{"PCODEMPR", TFieldType::SmallInt, company},
                            {"PRMTNIVE", TFieldType::Integer, node},
                            {"PCODARBO", TFieldType::SmallInt, tree},
                            {"PIDEARBO", TFieldType::String, treeId}});
  const data::TField& subNode = subNodes.FieldByName("RMT_ANIV");
  // Goes through the rows of this one query without descending further. AddHeadsOfNode opens other
  // data sets, so the cursor here keeps its place.
  for (subNodes.First(); !subNodes.Eof(); subNodes.Next())
    AddHeadsOfNode(company, tree, treeId, static_cast<int>(subNode.AsInteger()));
}

// Tries three sources in turn and stops at the first with rows: assignments, then designations,
// then contracts by position. A node with both an assignment and a designation adds only the
// assigned employees.
void TDtmNmContr::AddHeadsOfNode(int company, const rt::Variant& tree, const rt::Variant& treeId,
                                 int node) {
  const auto open = [&](const char* name, const char* lastParam, TFieldType type,
                        const rt::Variant& value) -> data::TClientDataSet& {
    data::TClientDataSet& heads = DataSet(name);
    OpenWithParams(heads, {{"PCODEMPR", TFieldType::SmallInt, company},
                           {"PCODARBO", TFieldType::SmallInt, tree},
                           {"PIDEARBO", TFieldType::String, treeId},
                           {"PRMTNIVE", TFieldType::Integer, node},
                           {lastParam, type, value}});
    return heads;
  };
  data::TClientDataSet& assigned = open("QryEasig", "PESTREGI", TFieldType::String, "A");
  if (!assigned.IsEmpty()) return AgregaEmpleados(assigned);
  data::TClientDataSet& designated = open("QryPdjef", "PESTREGI", TFieldType::String, "P");
  if (!designated.IsEmpty()) return AgregaEmpleados(designated);
  data::TClientDataSet& positioned = DataSet("QryEmpJefe");
  OpenWithParams(positioned, {{"PCODEMPR", TFieldType::SmallInt, company},
                              {"PCODARBO", TFieldType::SmallInt, tree},
                              {"PIDEARBO", TFieldType::String, treeId},
                              {"PRMTNIVE", TFieldType::Integer, node},
                              {"PCODCARG", TFieldType::Integer, kCargoJefeNodo},
                              {"PINDACTI", TFieldType::String, "I"}});
  AgregaEmpleados(positioned);
}

// Without `only` every row is a candidate; with it, just the rows of that employee code.
void TDtmNmContr::AgregaEmpleados(data::TDataSet& source, std::optional<double> only) {
  data::TClientDataSet& inCharge = DataSet("CdsEmpCarg");
  const data::TField& employee = source.FieldByName("COD_EMPL");
  const data::TField& contract = source.FieldByName("NRO_CONT");
  for (source.First(); !source.Eof(); source.Next()) {
    const double code = employee.AsFloat();
    if (only && code != *only) continue;
    // An employee enters once, with the contract of the first row met. If contracts 1 and 2 of one
    // employee arrive in that order, only contract 1 gets a history row, so the order in which
    // sources are read matters.
    if (!employees_in_charge_.insert(code).second) continue;
    inCharge.Append();
    inCharge.FieldByName("COD_EMPL").SetAsFloat(code);
    inCharge.FieldByName("NRO_CONT").SetValue(contract.Value());
    inCharge.Post();
  }
}

// Returns the node the employee heads, or 0. Position "50010" of level "5" gives pRmtNive at once;
// "49999" skips the level query and goes on to the pending designation, then the active
// assignment.
int TDtmNmContr::EsJefeTQ(rt::TDateTime pFecContr, const std::string& pCodCarg, int pCodEmpr,
                          int pRmtNive, double pCodEmpl) {
  if (PositionNumber(pCodCarg) >= kCargoJefeNodo &&
      NivelCargo(pCodEmpr, pCodCarg) == kNivelJefeNodo)
    return pRmtNive;
  data::TClientDataSet& query = QryTemporal();
  // Declared after NivelCargo has finished, because that method opens and closes the same
  // QryTemporal. The result is read before this guard closes the set.
  TCloseAtExit close(query);
  for (const char* statement : {kPendingDesignationStatement, kActiveAssignmentStatement}) {
    OpenAdHoc(query, statement,
              {{"P_COD_EMPR", TFieldType::SmallInt, pCodEmpr},
               {"P_COD_EMPL", TFieldType::Float, pCodEmpl},
               {"P_FEC_CONT", TFieldType::DateTime, pFecContr}});
    if (!query.IsEmpty()) return static_cast<int>(query.Fields(0).AsInteger());
  }
  return 0;
}

std::string TDtmNmContr::NivelCargo(int pCodEmpr, const std::string& pCodCarg) {
  data::TClientDataSet& positions = QryTemporal();
  TCloseAtExit close(positions);
  OpenAdHoc(positions, kPositionLevelStatement,
            {{"P_COD_EMPR", TFieldType::SmallInt, pCodEmpr},
             {"P_COD_CARG", TFieldType::String, pCodCarg}});
  // No active position with this code: "0" differs from the level that heads a node, so EsJefeTQ
  // goes on to its other sources.
  if (positions.IsEmpty()) return "0";
  return positions.FieldByName("COD_NIVE").AsString();
}

}  // namespace contracts
