// Bringing the employee's staffing-plan seat into line with the contract: an
// active contract rewrites the seat with its position, cost centre, tree node,
// levels, scale and labour type, and recounts the occupied seats of the posts
// the seat left and joined; an inactive contract frees the seat. The whole
// update is one server transaction: a failure leaves seat and counts as they
// were.
#include <array>
#include <string>
#include <string_view>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"

namespace contracts {

namespace {

using data::TFieldType;

// A select list without its FROM, completed by kEmployeeSeat or kSeatOnContractNode. A column that
// RewriteSeat or FreeSeat writes has to be listed here for FieldByName to find it.
constexpr std::string_view kSeatColumns =
    "SELECT   RMT_PLAN, COD_EMPR, COD_CARG, COD_CCOS,   COD_ARBO, RMT_NIVE, COD_NIV1, COD_NIV2,   "
    "COD_NIV3, COD_NIV4, COD_NIV5, COD_NIV6,   COD_NIV7, ACT_USUA, ACT_HORA, COD_ESCA,   "
    "TIP_MANO, ACT_ESTA , COD_EMPL ";

// Finds the seat by employee alone, since a rewrite must reach it while it still carries the
// former position and cost centre.
constexpr std::string_view kEmployeeSeat =
    "  FROM AC_PLANT                                "
    " WHERE COD_EMPR = :PSM_COD_EMPR                "
    "   AND COD_EMPL = :PFL_COD_EMPL                ";

// Leaves the tree node out; FreeSeat uses it purely to learn whether a row exists.
constexpr std::string_view kSeatOnContractPost =
    " SELECT COD_EMPL  FROM AC_PLANT  WHERE COD_EMPR = :PSM_COD_EMPR AND        COD_EMPL = "
    ":PFL_COD_EMPL AND        COD_CCOS = :PSM_COD_CCOS AND        COD_CARG = :PST_COD_CARG ";

constexpr std::string_view kSeatOnContractNode =
    "   FROM AC_PLANT "
    "  WHERE COD_EMPR = :PSM_COD_EMPR "
    "    AND COD_EMPL = :PFL_COD_EMPL "
    "    AND COD_CARG = :PST_COD_CARG "
    "    AND COD_CCOS = :PSM_COD_CCOS "
    "    AND RMT_NIVE = :PIN_RMT_NIVE ";

// The contract's tree node and its code on each level, copied into the seat.
constexpr std::array<const char*, 9> kNodeColumns{"COD_ARBO", "RMT_NIVE", "COD_NIV1",
                                                  "COD_NIV2", "COD_NIV3", "COD_NIV4",
                                                  "COD_NIV5", "COD_NIV6", "COD_NIV7"};

// Runs `update` inside one server transaction unless one is open already
// (or there is no server, whose absence the update's data sets report).
template <class Update>
void InOneTransaction(data::IAppServer* server, Update update) {
  // Inside a transaction that is already open, a failure just propagates: commit and rollback stay
  // with whoever opened it.
  if (server == nullptr || server->InTransaction()) {
    update();
    return;
  }
  server->BeginTransaction();
  try {
    update();
  } catch (...) {
    server->Rollback();
    // The same exception goes on to the caller once the writes are undone.
    throw;
  }
  server->Commit();
}

}  // namespace

// Chooses between the two updates and wraps the chosen one in a transaction on the server of
// QryAcPlant, the data set both of them edit. The contract has to be positioned on the record
// concerned, because its fields are read here and again in both branches.
void TDtmNmContr::ActualizarPlanta(const std::string& user) {
  suite::SClientDataSet& contract = QryNmContr();
  const double employee = contract.FieldByName("cod_empl").AsFloat();
  // Just "I" frees the seat; any other value, an empty one included, takes the rewrite.
  const bool inactive = contract.FieldByName("ind_acti").AsString() == "I";
  InOneTransaction(DataSet("QryAcPlant").RemoteServer(), [&] {
    if (inactive)
      FreeSeat(employee);
    else
      RewriteSeat(user, employee);
  });
}

// Reads the seat as it stands, compares it with the contract, edits it through a second data set
// when they differ, and finally recounts if the position changed.
void TDtmNmContr::RewriteSeat(const std::string& user, double codEmpl) {
  suite::SClientDataSet& contract = QryNmContr();
  const rt::Variant company(CurrentCompanyCode());
  data::TClientDataSet& held = DataSet("QryExisPlant");
  OpenWithParams(held, {{"PCODEMPR", TFieldType::SmallInt, company},
                        {"PCODEMPL", TFieldType::Float, codEmpl}});
  // An employee without a seat is no error: there is nothing to align, and no seat is created.
  if (held.IsEmpty()) return;
  held.First();
  // Copied as text before any edit, because the recount at the end still needs the position the
  // seat had.
  const std::string formerPosition = held.FieldByName("COD_CARG").AsString();
  const std::string position = contract.FieldByName("cod_carg").AsString();
  const data::TField& scale = contract.FieldByName("cod_esca");
  // These four comparisons alone decide whether the row is written; when all agree, the user and
  // state marks stay untouched too.
  const bool matches =
      formerPosition == position &&
      held.FieldByName("COD_CCOS").AsInteger() == contract.FieldByName("cod_ccos").AsInteger() &&
      held.FieldByName("COD_ESCA").AsString() == scale.AsString() &&
      held.FieldByName("COD_ARBO").AsInteger() == contract.FieldByName("cod_arbo").AsInteger();

  if (!matches) {
    data::TClientDataSet& seat = DataSet("QryAcPlant");
    OpenAdHoc(seat, std::string(kSeatColumns) + std::string(kEmployeeSeat),
              {{"PSM_COD_EMPR", TFieldType::SmallInt, company},
               {"PFL_COD_EMPL", TFieldType::Float, codEmpl}});
    if (!seat.IsEmpty()) {
      seat.First();
      seat.Edit();
      seat.FieldByName("COD_CARG").SetAsString(position);
      seat.FieldByName("COD_CCOS").SetValue(contract.FieldByName("cod_ccos").Value());
      // Contract and seat use the same column names, so one list serves both sides. Values are
      // copied as variants rather than through text or numbers.
      for (const char* column : kNodeColumns)
        seat.FieldByName(column).SetValue(contract.FieldByName(column).Value());
      seat.FieldByName("ACT_USUA").SetAsString(user);
      seat.FieldByName("ACT_ESTA").SetAsString("M");
      // An empty scale on the contract, like an empty gStTipMObr below, leaves the seat's own
      // value in place instead of blanking it.
      if (!scale.AsString().empty()) seat.FieldByName("COD_ESCA").SetAsString(scale.AsString());
      if (!gStTipMObr.empty()) seat.FieldByName("TIP_MANO").SetAsString(gStTipMObr);
      seat.Post();
    }
  }

  // Occupancy is recounted per position, so a change of cost centre or node alone ends here. For a
  // move from "A1" to "B2", "B2" is handled first and then "A1", each recounted when
  // VerificarVacantes gives a nonzero result.
  if (formerPosition == position) return;
  for (const std::string& post : {position, formerPosition})
    if (VerificarVacantes(post) != 0) ActCargosOcup(post);
}

// Narrows down in two queries: first whether the employee sits on the contract's position and cost
// centre at all, then the editable row on the contract's tree node as well. Either one coming back
// empty ends the method without a change.
void TDtmNmContr::FreeSeat(double codEmpl) {
  suite::SClientDataSet& contract = QryNmContr();
  const rt::Variant company(CurrentCompanyCode());
  const rt::Variant position = contract.FieldByName("cod_carg").Value();
  const rt::Variant costCentre = contract.FieldByName("cod_ccos").Value();
  {
    suite::SClientDataSet& temporal = QryTemporal();
    // The inner block closes the shared temporary data set before the seat is opened and edited.
    TCloseAtExit close(temporal);
    OpenAdHoc(temporal, std::string(kSeatOnContractPost),
              {{"PSM_COD_EMPR", TFieldType::SmallInt, company},
               {"PFL_COD_EMPL", TFieldType::Float, codEmpl},
               {"PSM_COD_CCOS", TFieldType::SmallInt, costCentre},
               {"PST_COD_CARG", TFieldType::String, position}});
    if (temporal.IsEmpty()) return;
  }
  data::TClientDataSet& seat = DataSet("QryAcPlant");
  OpenAdHoc(seat, std::string(kSeatColumns) + std::string(kSeatOnContractNode),
            {{"PSM_COD_EMPR", TFieldType::SmallInt, company},
             {"PFL_COD_EMPL", TFieldType::Float, codEmpl},
             {"PST_COD_CARG", TFieldType::String, position},
             {"PSM_COD_CCOS", TFieldType::SmallInt, costCentre},
             {"PIN_RMT_NIVE", TFieldType::Integer, contract.FieldByName("rmt_nive").Value()}});
  // A seat on another tree node is left as it is.
  if (seat.IsEmpty()) return;
  seat.First();
  seat.Edit();
  // The user comes from the window here, whereas RewriteSeat is handed one.
  seat.FieldByName("ACT_USUA").SetAsString(Window().CodUsua());
  seat.FieldByName("ACT_ESTA").SetAsString("M");
  // Employee 0 marks the seat as free. The row stays, with its position, cost centre and node,
  // ready for the next holder.
  seat.FieldByName("COD_EMPL").SetAsFloat(0);
  const std::string scale = contract.FieldByName("cod_esca").AsString();
  // As in the rewrite, an empty scale does not overwrite the seat's.
  if (!scale.empty()) seat.FieldByName("COD_ESCA").SetAsString(scale);
  seat.Post();
}

}  // namespace contracts
