// Bringing the employee's staffing-plan seat into line with the contract: the
// seat rewritten for an active contract with the posts' occupied counts
// recounted, the seat freed for an inactive one, and nothing changed when a
// step fails.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contracts/ContractRuleWorld.h"
#include "fixtures/ServerFixture.h"

namespace {

using contractstest::ContractRuleWorld;

constexpr double kEmployee = 1001;

// The contract's seat as it may stand before the update.
struct TSeat {
  // The defaults match the contract in cost centre and node but not in post, since the contract is
  // on GER01. A plain TSeat{} is therefore the position-change case, and a case that wants a
  // matching seat sets Post to GER01.
  double Holder = kEmployee;
  const char* Post = "ANA02";
  int CostCentre = 10;
  int Node = 500;
};

struct TPlanCase {
  // The name becomes part of the GoogleTest test name, so it must be unique in the suite and hold
  // only letters, digits or underscores.
  const char* Name;
  const char* State;            // ind_acti of the contract
  std::optional<TSeat> Seat;    // the employee's seat 7; none: no seat row
  const char* Scale = "E1";     // cod_esca of the contract; nullptr: none
  // When empty, the seat keeps the "D" it was stored with; "V" replaces it when the seat is
  // rewritten.
  const char* LabourType = "";  // gStTipMObr
  // Seats 7 and 8 make two occupied seats on GER01 after a move. With 5 places the count of 2 is
  // stored; with 2 places NUM_OCUP stays at 0.
  int GerSeats = 5;             // NUM_CARG of the contract's post GER01
  // Seat 7 afterwards: COD_CARG|COD_CCOS|COD_ESCA|TIP_MANO|COD_EMPL|ACT_USUA|ACT_ESTA.
  const char* ExpectedSeat = "";
  // NUM_OCUP of GER01 and of ANA02 afterwards.
  const char* ExpectedCounts = "0/0";
};

// Employee 1001's contract "C-1": post GER01, cost centre 10, tree 1, node
// 500. GER01 has the occupied seat 8 and ANA02 the occupied seat 9; both
// posts' occupied counts stand at 0.
struct PlanWorld : ContractRuleWorld {
  // The rows go in before the contract list is opened, so that the list reads them. The test body
  // can then call the update straight away.
  explicit PlanWorld(const TPlanCase& c) {
    OpenCompany(kCompany, 1, 0);
    fixtures::Row contract = {{"COD_CARG", "GER01"}, {"COD_CCOS", 10}, {"COD_ARBO", 1},
                              {"RMT_NIVE", 500},     {"COD_NIV1", 1},  {"COD_NIV2", 20},
                              {"IND_ACTI", c.State}};
    // For a null scale the column is left out of the contract row altogether, which is how a
    // contract without a scale is set up.
    if (c.Scale) contract.emplace_back("COD_ESCA", c.Scale);
    fixtures::InsertContract(*server, kCompany, kEmployee, "C-1", contract);
    // Without a seat in the case no row 7 exists, and StoredSeat answers "(none)".
    if (c.Seat) Seat(7, c.Seat->Holder, c.Seat->Post, c.Seat->CostCentre, c.Seat->Node);
    Seat(8, 2001, "GER01", 10, 500);
    Seat(9, 2002, "ANA02", 10, 500);
    Insert("BI_CARGO",
           {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"NUM_CARG", c.GerSeats}, {"NUM_OCUP", 0}});
    Insert("BI_CARGO", {{"COD_EMPR", 1}, {"COD_CARG", "ANA02"}, {"NUM_CARG", 5}, {"NUM_OCUP", 0}});
    module->gStTipMObr = c.LabourType;
    module->QryNmContr().Open();
    // ActualizarPlanta is given only the user to stamp, so the contract has to be the list's
    // current row before the call.
    module->QryNmContr().Locate("nro_cont", rt::Variant("C-1"));
  }
  // Scale E0, user OLD and state A are markers: the default contract has scale E1, and an update
  // stamps ANA or ADMIN with state M. An untouched seat can thus be told from a rewritten one.
  void Seat(int id, double holder, const char* post, int costCentre, int node) {
    Insert("AC_PLANT", {{"RMT_PLAN", id},
                        {"COD_EMPR", 1},
                        {"COD_CARG", post},
                        {"COD_CCOS", costCentre},
                        {"COD_ARBO", 1},
                        {"RMT_NIVE", node},
                        {"COD_ESCA", "E0"},
                        {"TIP_MANO", "D"},
                        {"COD_EMPL", holder},
                        {"ACT_USUA", "OLD"},
                        {"ACT_ESTA", "A"},
                        {"ACT_HORA", fixtures::FixtureNow()}});
  }
  // Joins the columns of the first row with "|" and ignores further rows, so the statements passed
  // in should select a single row. "(none)" keeps a missing row apart from a row of empty values.
  std::string Text(const std::string& sql) {
    const data::TDataPacket rows = server->GetRecords("DtsPTemporal", sql, data::TParams());
    if (rows.RowCount() == 0) return "(none)";
    std::string text;
    for (size_t i = 0; i < rows.Columns.size(); ++i)
      text += (i ? "|" : "") + rows.At(0, i).AsString();
    return text;
  }
  std::string StoredSeat() {
    return Text(
        "SELECT COD_CARG, COD_CCOS, COD_ESCA, TIP_MANO, COD_EMPL, ACT_USUA, ACT_ESTA "
        "FROM AC_PLANT WHERE RMT_PLAN = 7");
  }
  // Joining BI_CARGO with itself puts both posts in one row, because each post is stored once. A
  // result of "2/1" means 2 taken on GER01 and 1 on ANA02.
  std::string Counts() {
    return Text(
        "SELECT G.NUM_OCUP || '/' || A.NUM_OCUP FROM BI_CARGO G, BI_CARGO A "
        "WHERE G.COD_CARG = 'GER01' AND A.COD_CARG = 'ANA02'");
  }
};

// The fixture holds no state; each case builds its own PlanWorld in the test body, so no seat or
// count carries over to the next.
class SeatUpdate : public testing::TestWithParam<TPlanCase> {};

TEST_P(SeatUpdate, BringsTheSeatIntoLineWithTheContract) {
  const TPlanCase& c = GetParam();
  PlanWorld world(c);
  world.module->ActualizarPlanta("ANA");
  // The seat and the counts are checked together, because a case may rewrite the seat and still
  // have to leave the counts alone.
  EXPECT_EQ(world.StoredSeat(), c.ExpectedSeat);
  EXPECT_EQ(world.Counts(), c.ExpectedCounts);
}

// In the position change seat 7 leaves ANA02 for GER01: seats 7 and 8 make 2 there and seat 9
// alone makes 1, hence "2/1". The cost-centre case would also give "2/1" if it recounted, so its
// "0/0" shows that no recount ran. An inactive contract frees the seat only when post and node
// both match: the holder becomes 0 and the user stamp ADMIN, not the ANA passed in.
INSTANTIATE_TEST_SUITE_P(
    Seats, SeatUpdate,
    testing::Values(TPlanCase{.Name = "NoSeatChangesNothing",
                              .State = "A",
                              .Seat = std::nullopt,
                              .ExpectedSeat = "(none)"},
                    TPlanCase{.Name = "AMatchingSeatIsLeftAsItIs",
                              .State = "A",
                              .Seat = TSeat{.Post = "GER01"},
                              .Scale = "E0",
                              .ExpectedSeat = "GER01|10|E0|D|1001|OLD|A"},
                    TPlanCase{.Name = "ACostCentreChangeRewritesWithoutRecount",
                              .State = "A",
                              .Seat = TSeat{.Post = "GER01", .CostCentre = 20},
                              .LabourType = "V",
                              .ExpectedSeat = "GER01|10|E1|V|1001|ANA|M"},
                    TPlanCase{.Name = "APositionChangeRecountsBothPosts",
                              .State = "A",
                              .Seat = TSeat{},
                              .ExpectedSeat = "GER01|10|E1|D|1001|ANA|M",
                              .ExpectedCounts = "2/1"},
                    TPlanCase{.Name = "AFullPostIsNotRecounted",
                              .State = "A",
                              .Seat = TSeat{},
                              .GerSeats = 2,
                              .ExpectedSeat = "GER01|10|E1|D|1001|ANA|M",
                              .ExpectedCounts = "0/1"},
                    TPlanCase{.Name = "NoScaleKeepsTheSeatsScale",
                              .State = "A",
                              .Seat = TSeat{},
                              .Scale = nullptr,
                              .ExpectedSeat = "GER01|10|E0|D|1001|ANA|M",
                              .ExpectedCounts = "2/1"},
                    TPlanCase{.Name = "AnInactiveContractFreesItsSeatAndKeepsTheCount",
                              .State = "I",
                              .Seat = TSeat{.Post = "GER01"},
                              .ExpectedSeat = "GER01|10|E1|D|0|ADMIN|M"},
                    TPlanCase{.Name = "AnInactiveContractOnAnotherNodeFreesNothing",
                              .State = "I",
                              .Seat = TSeat{.Post = "GER01", .Node = 501},
                              .ExpectedSeat = "GER01|10|E0|D|1001|OLD|A"},
                    TPlanCase{.Name = "AnInactiveContractOnAnotherPostFreesNothing",
                              .State = "I",
                              .Seat = TSeat{},
                              .ExpectedSeat = "ANA02|10|E0|D|1001|OLD|A"}),
    [](const testing::TestParamInfo<TPlanCase>& test) { return std::string(test.param.Name); });

TEST(SeatUpdateFailure, AFailedRecountLeavesTheSeatAsItWas) {
  // The default seat is on another post, so the update has to reach the recount. The name stays
  // empty because this test is not part of the named suite.
  PlanWorld world(TPlanCase{.Name = "", .State = "A", .Seat = TSeat{}});
  // QryUpdBiCargo is the set through which a post's taken seats are written. Pointing it at a
  // provider that does not exist makes that step fail while the rest of the update can still work.
  world.module->DataSet("QryUpdBiCargo").SetProviderName("DtsPNoSuchProvider");
  EXPECT_THROW(world.module->ActualizarPlanta("ANA"), rt::Exception);
  // These are the values Seat() stored, down to the OLD stamp: the exception must leave neither a
  // moved seat nor a changed count behind.
  EXPECT_EQ(world.StoredSeat(), "ANA02|10|E0|D|1001|OLD|A");
  EXPECT_EQ(world.Counts(), "0/0");
}

}  // namespace
