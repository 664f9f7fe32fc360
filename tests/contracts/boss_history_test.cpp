// The boss history a saved boss contract writes: who is in charge of it
// through the organisation tree, the row each gets, a second save that
// replaces instead of doubling, and a refused row that leaves nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "contracts/ContractRuleWorld.h"
#include "rt/Exception.h"

namespace {

using contractstest::ContractRuleWorld;
using fixtures::Row;

constexpr int kCompany = ContractRuleWorld::kCompany;
// Employee 500 is the boss in every test here, and his contract has number "1".
constexpr double kBoss = 500;
constexpr int kBossNode = 10;
// The boss's contract date. It becomes the start date of each history row, and a later save finds
// the rows to replace by it.
const rt::TDateTime kBossStart = rt::EncodeDate(2024, 3, 1);

// Tree 1 "01" of company 1: node 10 with the nodes 11, 12 and 13 right under
// it and node 20 under 11. The boss 500 holds position 50000 of level 5 on
// node 10; 501 works there, 502 worked there; node 11 has assigned heads
// (511, and 501 with another contract), node 12 a designated head (512), node
// 13 a contract of position 50000 (513) and one of another position (514).
struct BossWorld {
  ContractRuleWorld world;
  contracts::TDtmNmContr& module = *world.module;

  // With the default position the boss heads his node. A test passes another position, such as
  // AUX, to get a boss who heads nothing.
  BossWorld(const char* bossPosition = "50000") {
    world.Insert(
        "BI_CARGO",
        {{"COD_EMPR", kCompany}, {"COD_CARG", "50000"}, {"COD_NIVE", 5}, {"IND_ACTI", "A"}});
    // The pairs are node and parent, with 0 for the root. Node 20 lies two steps below the boss's
    // node, so it tests that the search stops at the nodes right under his.
    for (const auto& [node, parent] : {std::pair{10, 0}, {11, 10}, {12, 10}, {13, 10}, {20, 11}})
      world.Insert("GN_ANIVE", {{"COD_EMPR", kCompany},
                                {"COD_ARBO", 1},
                                {"IDE_ARBO", "01"},
                                {"RMT_ANIV", node},
                                {"RMT_ANTE", parent},
                                {"NUM_NIVE", 1},
                                {"COD_NIVE", node}});
    // The contract date and the two level codes are set because the history rows copy them. Levels
    // 3 to 7 stay unset to show that nulls are copied as nulls.
    Contract(kBoss, kBossNode, bossPosition, "A",
             {{"FEC_CONT", kBossStart}, {"COD_NIV1", 3}, {"COD_NIV2", 4}});
    Contract(501, kBossNode, "AUX", "A");
    // An inactive contract on the boss's own node, which must bring no history row.
    Contract(502, kBossNode, "AUX", "I");
    Contract(513, 13, "50000", "A");
    Contract(514, 13, "AUX", "A");
    // Employee 520 would qualify by position, but node 20 isn't directly under node 10, so he must
    // not appear.
    Contract(520, 20, "50000", "A");
    Head("NM_EASIG", 1, 11, 511, "1");
    // Employee 501 is found twice, as a worker on node 10 with contract 1 and as head of node 11
    // with contract 9. He must get one row, with contract 1.
    Head("NM_EASIG", 2, 11, 501, "9");
    // Node 11 also has assigned heads, and they come before a designated one, so 599 must get no
    // row. Node 12 has only a designation, and there 512 does count.
    Head("NM_PDJEF", 1, 11, 599, "1");
    Head("NM_PDJEF", 2, 12, 512, "1");
  }

  void Contract(double employee, int node, const char* position, const char* state,
                const Row& more = {}) {
    // The contract number is "1" for every employee, and `more` adds columns to the common ones.
    Row row{{"COD_ARBO", 1},
            {"IDE_ARBO", "01"},
            {"RMT_NIVE", node},
            {"COD_CARG", position},
            {"IND_ACTI", state}};
    row.insert(row.end(), more.begin(), more.end());
    fixtures::InsertContract(*world.server, kCompany, employee, "1", row);
  }
  // An assigned ("A", NM_EASIG) or designated ("P", NM_PDJEF) head of `node`.
  void Head(const std::string& table, int id, int node, double employee, const char* contract) {
    // The two tables hold the same facts under different column names, so the flag picks the key,
    // node and state columns together. The state is "A" for an assignment and "P" for a pending
    // designation.
    const bool assigned = table == "NM_EASIG";
    world.Insert(table, {{"COD_EMPR", kCompany},
                         {assigned ? "RMT_EASI" : "RMT_PDJE", id},
                         {"COD_ARBO", 1},
                         {"IDE_ARBO", "01"},
                         {assigned ? "RMT_NDES" : "RMT_NIVE", node},
                         {"COD_EMPL", employee},
                         {"NRO_CONT", contract},
                         {assigned ? "EST_REGI" : "EST_DESI", assigned ? "A" : "P"}});
  }
  // Posts nothing. It reopens the contracts, which were inserted straight on the server, and
  // stands on the boss's record, because InsertaJefesContr works from the current record.
  void SaveBossContract() {
    module.QryNmContr().Close();
    module.QryNmContr().Open();
    ASSERT_TRUE(module.QryNmContr().Locate("cod_empl", rt::Variant(kBoss)));
  }
  // Sorted by employee and then start date, so a test can address a row by its index.
  data::TDataPacket History(const std::string& columns) {
    return world.server->GetRecords(
        "DtsPTemporal", "SELECT " + columns + " FROM NM_HJEFE ORDER BY COD_EMPL, FEC_INIC",
        data::TParams());
  }
  // Every history row as "employee/contract/boss".
  std::set<std::string> Rows() {
    const data::TDataPacket rows = History("COD_EMPL, NRO_CONT, REP_EMPL");
    std::set<std::string> all;
    for (size_t i = 0; i < rows.RowCount(); ++i)
      all.insert(rows.At(i, 0).AsString() + "/" + rows.At(i, 1).AsString() + "/" +
                 rows.At(i, 2).AsString());
    return all;
  }
};

TEST(BossHistory, EveryoneInChargeOfTheBossReportsToHisContractOnce) {
  BossWorld w;
  w.SaveBossContract();

  w.module.InsertaJefesContr();

  // The boss reports to himself. 501 works on his node, 511 and 512 head the nodes 11 and 12, and
  // 513 stands for node 13 through his position, as that node has no head of either kind.
  EXPECT_EQ(w.Rows(), (std::set<std::string>{"500/1/500", "501/1/500", "511/1/500", "512/1/500",
                                             "513/1/500"}));
}

TEST(BossHistory, TheRowSaysFromWhenAndToWhichContractAndNode) {
  BossWorld w;
  w.SaveBossContract();

  w.module.InsertaJefesContr();

  const data::TDataPacket rows = w.History(
      "ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, COD_EMPR, REP_EMPR, REP_CONT, FEC_INIC, "
      "IND_INIC, IND_FINA, COD_PROG, COD_ARBO, IDE_ARBO, RMT_NIVE, COD_NIV1, COD_NIV2, COD_NIV3, "
      "COD_NIV7, COD_EMPL");
  // Counts the stored rows themselves, where someone written twice would show.
  ASSERT_EQ(rows.RowCount(), 5u);
  // The employees sort as 500, 501, 511, 512 and 513, so index 3 is 512. The next check guards
  // that index against a change in the world.
  const size_t row = 3;  // employee 512
  ASSERT_EQ(rows.At(row, 18).AsFloat(), 512.0);
  EXPECT_EQ(rows.At(row, 0).AsString(), "ADMIN");
  EXPECT_EQ(rows.At(row, 1).AsDateTime(), fixtures::FixtureNow());
  EXPECT_EQ(rows.At(row, 2).AsString(), "A");
  EXPECT_EQ(rows.At(row, 3).AsInteger(), 0);
  EXPECT_EQ(rows.At(row, 4).AsInteger(), kCompany);
  EXPECT_EQ(rows.At(row, 5).AsInteger(), kCompany);
  EXPECT_EQ(rows.At(row, 6).AsString(), "1");
  // The date comes from the boss's contract, not from the designation that made 512 a head.
  EXPECT_EQ(rows.At(row, 7).AsDateTime(), kBossStart);
  EXPECT_EQ(rows.At(row, 8).AsString(), "N");
  EXPECT_EQ(rows.At(row, 9).AsString(), "N");
  EXPECT_EQ(rows.At(row, 10).AsString(), "ZNmContr");
  EXPECT_EQ(rows.At(row, 11).AsInteger(), 1);
  EXPECT_EQ(rows.At(row, 12).AsString(), "01");
  // The node is the boss's, 10, and not node 12, which employee 512 heads. The level codes below
  // also come from the boss's contract.
  EXPECT_EQ(rows.At(row, 13).AsInteger(), kBossNode);
  EXPECT_EQ(rows.At(row, 14).AsInteger(), 3);
  EXPECT_EQ(rows.At(row, 15).AsInteger(), 4);
  EXPECT_TRUE(rows.At(row, 16).IsNullOrEmpty());
  EXPECT_TRUE(rows.At(row, 17).IsNullOrEmpty());
}

// A second save of the same boss contract replaces the rows of its start
// date; a row of another start date (an earlier boss) stays.
TEST(BossHistory, SavingTheBossContractAgainReplacesItsRows) {
  BossWorld w;
  // An earlier boss, 400, from another start date. The program code is the same as in the new
  // rows, so the start date is what keeps this row from being deleted.
  w.world.Insert("NM_HJEFE", {{"COD_EMPR", kCompany},
                              {"COD_EMPL", 501.0},
                              {"NRO_CONT", "1"},
                              {"REP_EMPL", 400.0},
                              {"FEC_INIC", rt::EncodeDate(2023, 1, 1)},
                              {"COD_PROG", "ZNmContr"}});
  w.SaveBossContract();

  w.module.InsertaJefesContr();
  // The second call first deletes the rows of 1 March 2024 that the first one wrote, then inserts
  // them again.
  w.module.InsertaJefesContr();

  // 501 appears twice because his two rows have different start dates: boss 400 from 2023 and boss
  // 500 from 2024.
  EXPECT_EQ(w.Rows(), (std::set<std::string>{"500/1/500", "501/1/400", "501/1/500", "511/1/500",
                                             "512/1/500", "513/1/500"}));
}

TEST(BossHistory, ABossWhoHeadsNoNodeGetsHisOwnRowOnly) {
  // Position AUX gives him no node, and the world holds no designation or assignment for 500.
  // Without a node nobody is looked up, not even 501 on the same node.
  BossWorld w("AUX");
  w.SaveBossContract();

  w.module.InsertaJefesContr();

  EXPECT_EQ(w.Rows(), (std::set<std::string>{"500/1/500"}));
}

// The server refuses the row of 512 after the rows of 500, 501 and 511 were
// written: nothing of this save stays, and the earlier row of 501 for the
// same start date is back.
TEST(BossHistory, ARefusedRowLeavesTheHistoryAsItWas) {
  BossWorld w;
  // This row has the start date of the save, so the save deletes it before inserting. Its return
  // shows that the deletion and the inserts share one transaction.
  w.world.Insert("NM_HJEFE", {{"COD_EMPR", kCompany},
                              {"COD_EMPL", 501.0},
                              {"NRO_CONT", "1"},
                              {"REP_EMPL", 400.0},
                              {"FEC_INIC", kBossStart},
                              {"COD_PROG", "ZNmContr"}});
  // In SQLite, ABORT undoes only the refused statement and leaves the transaction open. The rows
  // already written go away only because the module rolls back.
  w.world.server->Execute(
      "CREATE TRIGGER refuse_512 BEFORE INSERT ON NM_HJEFE WHEN NEW.COD_EMPL = 512 "
      "BEGIN SELECT RAISE(ABORT, 'jefe rechazado'); END;");
  w.SaveBossContract();

  try {
    w.module.InsertaJefesContr();
    ADD_FAILURE() << "no error";
  } catch (const rt::Exception& error) {
    EXPECT_NE(error.Message().find("jefe rechazado"), std::string::npos) << error.Message();
    // The prefix belongs to a failed deletion, so it must not appear when an insert is refused.
    EXPECT_EQ(error.Message().find("Error Borrando"), std::string::npos) << error.Message();
  }

  // Boss 400 is back for 501, and the rows written for 500, 501 and 511 before the refusal are
  // gone.
  EXPECT_EQ(w.Rows(), (std::set<std::string>{"501/1/400"}));
  // A transaction left open would get in the way of the next save on this connection.
  EXPECT_FALSE(w.world.server->InTransaction());
}

TEST(BossHistory, ARefusedDeletionIsReportedAsSuch) {
  BossWorld w;
  // SQLite fires this trigger once for each row being deleted, so it refuses nothing unless a row
  // matches. That is why the history row below carries the boss's own start date.
  w.world.server->Execute(
      "CREATE TRIGGER keep_history BEFORE DELETE ON NM_HJEFE "
      "BEGIN SELECT RAISE(ABORT, 'historia bloqueada'); END;");
  w.world.Insert("NM_HJEFE", {{"COD_EMPR", kCompany},
                              {"COD_EMPL", 500.0},
                              {"NRO_CONT", "1"},
                              {"FEC_INIC", kBossStart},
                              {"COD_PROG", "ZNmContr"}});
  w.SaveBossContract();

  try {
    w.module.InsertaJefesContr();
    ADD_FAILURE() << "no error";
  } catch (const rt::Exception& error) {
    // Finding the prefix at position 0 means the message starts with it; the server's own text
    // follows.
    EXPECT_EQ(error.Message().rfind("Error Borrando de NM_HJEFE: ", 0), 0u) << error.Message();
    EXPECT_NE(error.Message().find("historia bloqueada"), std::string::npos) << error.Message();
  }
  // The old row is still there, with no boss because none was set, and no new row was added.
  EXPECT_EQ(w.Rows(), (std::set<std::string>{"500/1/"}));
}

// The node an employee heads: his own for a position from 50000 of level 5,
// else that of a pending designation, else that of an active assignment,
// each dated from the contract date on.
TEST(BossHistory, TheNodeAnEmployeeHeadsFollowsPositionDesignationAndAssignment) {
  // Node is the expected answer: 10 for his own node, 31 for the designation, 41 for the
  // assignment and 0 when he heads nothing.
  struct Case {
    const char* Name;
    const char* Position;
    const char* Level;  // of position 50000, "" none
    rt::TDateTime Designated;
    rt::TDateTime Assigned;
    int Node;
  };
  // The two dates lie one month either side of the contract date, 1 March 2024. A designation of 1
  // February is too old and is passed over, so the assignment of 1 April decides and gives 41.
  const rt::TDateTime before = rt::EncodeDate(2024, 2, 1);
  const rt::TDateTime after = rt::EncodeDate(2024, 4, 1);
  // A date of value zero stands for no row at all, and the inserts below are skipped for it.
  const rt::TDateTime none;
  const Case cases[] = {
      {"head position", "50000", "5", after, after, kBossNode},
      {"head position of level 4", "50000", "4", after, after, 31},
      {"inactive head position", "50000", "", after, after, 31},
      {"position below 50000", "4999", "5", after, after, 31},
      {"position code that is no number", "A50000", "5", after, after, 31},
      {"designation before the contract", "AUX", "5", before, after, 41},
      {"nothing from the contract on", "AUX", "5", before, before, 0},
      {"no designation nor assignment", "AUX", "5", none, none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ContractRuleWorld world;
    // All three positions get the same level and state. The cases 4999 and A50000 therefore fail
    // on the code alone, one for being below 50000 and the other for not being a number.
    for (const char* position : {"50000", "4999", "A50000"})
      world.Insert("BI_CARGO", {{"COD_EMPR", kCompany},
                                {"COD_CARG", position},
                                {"COD_NIVE", *c.Level ? std::stoi(c.Level) : 5},
                                {"IND_ACTI", *c.Level ? "A" : "I"}});
    if (c.Designated.Value > 0)
      world.Insert("NM_PDJEF", {{"COD_EMPR", kCompany},
                                {"RMT_PDJE", 1},
                                {"RMT_NIVE", 31},
                                {"COD_EMPL", kBoss},
                                {"EST_DESI", "P"},
                                {"FEC_SOLI", c.Designated}});
    if (c.Assigned.Value > 0)
      world.Insert("NM_EASIG", {{"COD_EMPR", kCompany},
                                {"RMT_EASI", 1},
                                {"RMT_NDES", 41},
                                {"COD_EMPL", kBoss},
                                {"EST_REGI", "A"},
                                {"FEC_DESD", c.Assigned}});

    // Where both dates are after the contract date, the answer 31 and not 41 shows that a
    // designation is taken before an assignment.
    EXPECT_EQ(world.module->EsJefeTQ(kBossStart, c.Position, kCompany, kBossNode, kBoss), c.Node);
  }
}

}  // namespace
