// The leaders' user group: every employee who is somebody's boss is a member
// of the leaders' group (type 2) of the company where he works, with his
// employee code as the user code. A saved contract's boss joins it; a former
// boss leaves it once nobody reports to him.
#include <cmath>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "suite/AuditStamp.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

namespace {

using data::TFieldType;

// The membership and removal statements below repeat this type as a literal 2, so a change here
// must be made there too.
constexpr int64_t kLeadersGroupType = 2;

constexpr const char* kNoLeadersGroup =
    "No se puede actualizar el lider ya que no existe parametrizado grupo de lideres en zgnwgrup";

// The order makes the choice repeatable: for an employee active in companies 3 and 7 the first
// row, and so the result, is company 3.
constexpr const char* kActiveCompanyStatement =
    "SELECT COD_EMPR\r\n"
    "  FROM NM_CONTR\r\n"
    " WHERE COD_EMPL = :P_COD_EMPL\r\n"
    "   AND IND_ACTI = :P_IND_ACTI\r\n"
    " ORDER BY COD_EMPR, NRO_CONT\r\n";

constexpr const char* kMembershipStatement =
    "SELECT W.COD_GUSW\r\n"
    "  FROM GN_WUGRU W\r\n"
    " WHERE W.COD_EMPR = :P_COD_EMPR\r\n"
    "   AND W.COD_USUA = :P_COD_USUA\r\n"
    "   AND W.COD_GUSW IN (SELECT G.COD_GUSW FROM GN_WGRUP G\r\n"
    "                       WHERE G.COD_EMPR = :P_COD_EMPR AND G.TIP_GUSW = 2)\r\n";

// There is no company condition, so subordinates in every company count. A contract in any state
// other than 'I' counts too, not just an active one.
constexpr const char* kSubordinatesStatement =
    "SELECT COD_EMPL\r\n"
    "  FROM NM_CONTR\r\n"
    " WHERE COD_FREP = :P_COD_FREP\r\n"
    "   AND IND_ACTI <> 'I'\r\n";

constexpr const char* kRemoveMemberStatement =
    "DELETE FROM GN_WUGRU\r\n"
    " WHERE COD_EMPR = :P_COD_EMPR\r\n"
    "   AND COD_USUA = :P_COD_USUA\r\n"
    "   AND COD_GUSW IN (SELECT G.COD_GUSW FROM GN_WGRUP G\r\n"
    "                     WHERE G.COD_EMPR = :P_COD_EMPR AND G.TIP_GUSW = 2)\r\n";

// A boss code of 0 or less is no boss.
bool IsBoss(double code) {
  return code > 0;
}

// The user code of a boss in the group tables: his employee code's digits, as
// the text column GN_WUGRU.COD_USUA holds it ("2002").
std::string BossUserCode(double code) {
  // Rounded to a whole number first, since std::to_string on the double itself would give
  // "2002.000000" and match no user code.
  return std::to_string(std::llround(code));
}

}  // namespace

// Finds the company whose leaders' group a boss belongs to. It may differ from the company in use,
// which is the answer only when he has no active contract.
int TDtmNmContr::EmpresaEmpleadoActivo(double pCodEmpl) {
  data::TClientDataSet& contracts = Window().CdsTemporal();
  // The temporary data set is shared, so it is closed on every way out, exceptions included.
  TCloseAtExit close(contracts);
  OpenAdHoc(contracts, kActiveCompanyStatement,
            {{"P_COD_EMPL", TFieldType::Float, pCodEmpl}, {"P_IND_ACTI", TFieldType::String, "A"}});
  if (contracts.IsEmpty()) return static_cast<int>(CurrentCompanyCode());
  return static_cast<int>(contracts.FieldByName("COD_EMPR").AsInteger());
}

// Adds the current contract's boss if he is missing from the group. Unlike
// AgregaMiembroGrupoLider, it tells the user when the company has no leaders' group.
void TDtmNmContr::LeadersGroupForBoss() {
  const double boss = QryNmContr().FieldByName("cod_frep").AsFloat();
  if (!IsBoss(boss)) return;
  const int company = EmpresaEmpleadoActivo(boss);
  const std::optional<int64_t> group = LeadersGroupOf(company);
  if (!group) {
    ui::ShowMessage(kNoLeadersGroup);
    return;
  }
  data::TClientDataSet& membership = DataSet("QryGnWugru");
  OpenWithParams(membership, {{"PCODEMPR", TFieldType::SmallInt, company},
                              {"PCODUSUA", TFieldType::String, BossUserCode(boss)},
                              {"PCODGUSW", TFieldType::Float, static_cast<double>(*group)}});
  if (membership.IsEmpty()) AppendLeader(company, *group, boss, Window().CodUsua());
}

// Handles both sides of a change of boss. If 3003 replaces 2002, 3003 is added unless already a
// member; 2002 stays, or is added, while somebody still reports to him and is removed otherwise. A
// code of 0 or less skips its side.
void TDtmNmContr::ProcesoLiderWgrup(double pOldCodFrep, double pNewCodFrep) {
  if (IsBoss(pNewCodFrep)) {
    const int company = EmpresaEmpleadoActivo(pNewCodFrep);
    if (!EsMiembroGrupoLider(company, pNewCodFrep)) AgregaMiembroGrupoLider(company, pNewCodFrep);
  }
  if (!IsBoss(pOldCodFrep)) return;
  const int company = EmpresaEmpleadoActivo(pOldCodFrep);
  // The answer is kept in a variable because TieneSubalternos reopens the same temporary data set.
  const bool member = EsMiembroGrupoLider(company, pOldCodFrep);
  // Counts the contracts as the database holds them, so the change of boss must already be stored
  // there; otherwise the former boss still appears to have this subordinate.
  if (TieneSubalternos(pOldCodFrep)) {
    if (!member) AgregaMiembroGrupoLider(company, pOldCodFrep);
  } else if (member) {
    EliminaMiembroGrupoLider(company, pOldCodFrep);
  }
}

// If a company has several groups of this type, the first row is used. No row gives nullopt, which
// each caller must handle before appending.
std::optional<int64_t> TDtmNmContr::LeadersGroupOf(int company) {
  data::TClientDataSet& groups = DataSet("QrExisteGrup");
  OpenWithParams(groups, {{"PCODEMPR", TFieldType::SmallInt, company},
                          {"PTIPGUSW", TFieldType::Integer, kLeadersGroupType}});
  if (groups.IsEmpty()) return std::nullopt;
  return groups.FieldByName("COD_GUSW").AsInteger();
}

bool TDtmNmContr::EsMiembroGrupoLider(int company, double code) {
  data::TClientDataSet& members = QryTemporal();
  TCloseAtExit close(members);
  // The statement names the company parameter twice, but it is given once, by name.
  OpenAdHoc(members, kMembershipStatement,
            {{"P_COD_EMPR", TFieldType::SmallInt, company},
             {"P_COD_USUA", TFieldType::String, BossUserCode(code)}});
  return !members.IsEmpty();
}

bool TDtmNmContr::TieneSubalternos(double code) {
  data::TClientDataSet& subordinates = QryTemporal();
  TCloseAtExit close(subordinates);
  OpenAdHoc(subordinates, kSubordinatesStatement, {{"P_COD_FREP", TFieldType::Float, code}});
  return !subordinates.IsEmpty();
}

void TDtmNmContr::AgregaMiembroGrupoLider(int company, double code) {
  const std::optional<int64_t> group = LeadersGroupOf(company);
  // A company without a leaders' group has nowhere to put him.
  if (!group) return;
  AppendLeader(company, *group, code, QryNmContr().FieldByName("act_usua").AsString());
}

// Does not look for an existing membership: callers check that first, or the same leader would be
// entered again.
void TDtmNmContr::AppendLeader(int company, int64_t group, double code, const std::string& user) {
  data::TClientDataSet& members = DataSet("QryInsGnwugru");
  OpenWithParams(members, {{"PCODEMPR", TFieldType::SmallInt, company}});
  // Append comes before the audit stamp and the field values because they are written into the new
  // row.
  members.Append();
  try {
    suite::StampAudit(members, user, BuscarFechaServidor(Window().DCOMCnction()), "A");
    members.FieldByName("COD_EMPR").SetAsInteger(company);
    members.FieldByName("COD_GUSW").SetAsInteger(group);
    members.FieldByName("COD_USUA").SetAsString(BossUserCode(code));
    members.FieldByName("TIP_EMPL").SetAsString("E");
    members.Post();
  } catch (...) {
    // A failed step can leave the row half entered. It is cancelled only while the set is still
    // inserting, and the original exception goes on to the caller.
    if (members.State() == data::TDataSetState::Insert) members.Cancel();
    throw;
  }
}

// Deletes the user from all leaders' groups of the company, not just from the one LeadersGroupOf
// returns.
void TDtmNmContr::EliminaMiembroGrupoLider(int company, double code) {
  std::string message;
  // The values carry no names and stand in the order in which the statement first mentions them:
  // company, then user code. A result other than 0 means failure, with the reason in `message`.
  if (EjecutarSQL(Window().DCOMCnction(), kRemoveMemberStatement,
                  {rt::Variant(static_cast<int64_t>(company)), rt::Variant(BossUserCode(code))},
                  message) != 0)
    throw rt::Exception("Problemas eliminando en GN_WUGRU " + message);
}

}  // namespace contracts
