// The leaders' group after a saved contract: the boss joins the group of the
// company where he works, a former boss stays while somebody reports to him,
// a contract without boss touches nobody, and a refused removal is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "rt/Exception.h"

namespace {

using contractstest::ContractRuleWorld;
using fixtures::Row;

constexpr int kCompany = ContractRuleWorld::kCompany;
// The group company where the bosses 2002 and 2003 work.
constexpr int kGroupCompany = 2;
constexpr double kEmployee = 100;
constexpr int kLeaders = 7;
constexpr int kGroupLeaders = 9;

// Two group companies with their leaders' groups (and company 2 a group of
// another type), the bosses' own contracts, and the saved contract of
// employee 100 in company 1.
struct LeadersWorld {
  ContractRuleWorld world;
  contracts::TDtmNmContr& module = *world.module;

  LeadersWorld() {
    world.Insert("GN_WGRUP", {{"COD_EMPR", kCompany}, {"COD_GUSW", kLeaders}, {"TIP_GUSW", 2}});
    world.Insert("GN_WGRUP",
                 {{"COD_EMPR", kGroupCompany}, {"COD_GUSW", kGroupLeaders}, {"TIP_GUSW", 2}});
    world.Insert("GN_WGRUP", {{"COD_EMPR", kGroupCompany}, {"COD_GUSW", 5}, {"TIP_GUSW", 1}});
    for (double boss : {2002.0, 2003.0})
      fixtures::InsertContract(*world.server, kGroupCompany, boss, "1");
    fixtures::InsertContract(*world.server, kCompany, 1001, "1");
  }

  // The contract of employee 100 as saved with boss `boss` by user `user`.
  void SavedContract(double boss, const std::string& user = "JEFA") {
    fixtures::InsertContract(*world.server, kCompany, kEmployee, "1",
                             {{"COD_FREP", boss}, {"ACT_USUA", user}});
    module.QryNmContr().Open();
    ASSERT_TRUE(module.QryNmContr().Locate("cod_empl", rt::Variant(kEmployee)));
  }
  // Another contract that reports to `boss`, in state `state`.
  void Subordinate(int company, double employee, double boss, const char* state) {
    fixtures::InsertContract(*world.server, company, employee, "1",
                             {{"COD_FREP", boss}, {"IND_ACTI", state}});
  }
  void Member(int company, int group, const char* user) {
    world.Insert("GN_WUGRU", {{"COD_EMPR", company}, {"COD_GUSW", group}, {"COD_USUA", user}});
  }
  // Every membership as "company/group/user".
  std::vector<std::string> Members() {
    const data::TDataPacket rows = world.server->GetRecords(
        "DtsPTemporal",
        "SELECT COD_EMPR, COD_GUSW, COD_USUA FROM GN_WUGRU ORDER BY COD_EMPR, COD_GUSW, COD_USUA",
        data::TParams());
    std::vector<std::string> members;
    for (size_t i = 0; i < rows.RowCount(); ++i)
      members.push_back(rows.At(i, 0).AsString() + "/" + rows.At(i, 1).AsString() + "/" +
                        rows.At(i, 2).AsString());
    return members;
  }
};

TEST(LeadersGroup, TheSavedContractsBossJoinsTheGroupOfTheCompanyWhereHeWorks) {
  struct Case {
    const char* Name;
    double Boss;
    std::vector<std::string> Members;
  };
  const Case cases[] = {
      {"boss working in the group company", 2002, {"2/9/2002"}},
      {"boss working in the company", 1001, {"1/7/1001"}},
      {"boss without active contract", 4004, {"1/7/4004"}},
      {"no boss", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LeadersWorld w;
    w.SavedContract(c.Boss);

    w.module.LeadersGroupForBoss();
    w.module.LeadersGroupForBoss();

    EXPECT_EQ(w.Members(), c.Members);
  }
}

TEST(LeadersGroup, TheNewMemberRowCarriesTheAuditColumns) {
  LeadersWorld w;
  w.SavedContract(2002);

  w.module.LeadersGroupForBoss();

  const data::TDataPacket rows = w.world.server->GetRecords(
      "DtsPTemporal", "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, TIP_EMPL FROM GN_WUGRU",
      data::TParams());
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 0).AsString(), "ADMIN");
  EXPECT_EQ(rows.At(0, 1).AsDateTime(), fixtures::FixtureNow());
  EXPECT_EQ(rows.At(0, 2).AsString(), "A");
  EXPECT_EQ(rows.At(0, 3).AsString(), "E");
}

TEST(LeadersGroup, ACompanyWithoutLeadersGroupIsReportedAndGetsNoMember) {
  LeadersWorld w;
  w.world.server->Execute("DELETE FROM GN_WGRUP WHERE COD_EMPR = 2 AND TIP_GUSW = 2");
  w.SavedContract(2002);
  w.world.dialogs.ExpectMessageBox(
      "No se puede actualizar el lider ya que no existe parametrizado grupo de lideres en "
      "zgnwgrup");

  w.module.LeadersGroupForBoss();

  EXPECT_TRUE(w.Members().empty());
}

TEST(LeadersGroup, AChangeOfBossMovesTheMembershipsAsTheSubordinatesStand) {
  struct Case {
    const char* Name;
    double Old;
    double New;
    // The old boss's other subordinate and its state ("" none).
    const char* OtherState;
    bool OldWasMember;
    std::vector<std::string> Members;
    int OtherCompany = kCompany;
  };
  const Case cases[] = {
      {"old boss keeps an active subordinate", 2003, 2002, "A", true, {"2/9/2002", "2/9/2003"}},
      {"old boss keeps a retired subordinate", 2003, 2002, "R", true, {"2/9/2002", "2/9/2003"}},
      {"old boss keeps only an inactive one", 2003, 2002, "I", true, {"2/9/2002"}},
      {"old boss without subordinates", 2003, 2002, "", true, {"2/9/2002"}},
      {"old boss missing from the group", 2003, 2002, "A", false, {"2/9/2002", "2/9/2003"}},
      {"boss cleared", 2003, 0, "", true, {}},
      {"first boss", 0, 2002, "", false, {"2/9/2002"}},
      {"old boss keeps a subordinate in his own company",
       2003,
       2002,
       "A",
       true,
       {"2/9/2002", "2/9/2003"},
       kGroupCompany},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LeadersWorld w;
    if (c.OldWasMember) w.Member(kGroupCompany, kGroupLeaders, "2003");
    w.Member(kGroupCompany, 5, "2003");
    if (*c.OtherState) w.Subordinate(c.OtherCompany, 300, c.Old, c.OtherState);
    w.SavedContract(c.New);

    w.module.ProcesoLiderWgrup(c.Old, c.New);

    std::vector<std::string> expected = c.Members;
    expected.insert(expected.begin(), "2/5/2003");
    EXPECT_EQ(w.Members(), expected);
  }
}

// Two saves of one contract of company 1, as the propagation runs them: its
// boss's membership (when module "PE" is installed), then the change of boss.
// The boss who works in company 2 joins company 2's group once, and leaves it
// when the contract passes to a boss of company 1.
TEST(LeadersGroup, ABossIsAMemberInOneCompanyOnlyAcrossChangesOfBoss) {
  LeadersWorld w;
  w.SavedContract(2002);
  w.module.LeadersGroupForBoss();
  w.module.ProcesoLiderWgrup(0, 2002);
  EXPECT_EQ(w.Members(), (std::vector<std::string>{"2/9/2002"}));

  w.world.server->Execute("UPDATE NM_CONTR SET COD_FREP = 1001 WHERE COD_EMPL = 100");
  w.module.QryNmContr().Close();
  w.module.QryNmContr().Open();
  ASSERT_TRUE(w.module.QryNmContr().Locate("cod_empl", rt::Variant(kEmployee)));
  w.module.LeadersGroupForBoss();
  w.module.ProcesoLiderWgrup(2002, 1001);

  EXPECT_EQ(w.Members(), (std::vector<std::string>{"1/7/1001"}));
}

TEST(LeadersGroup, AMemberAddedOnAChangeOfBossIsStampedWithTheSavingUser) {
  LeadersWorld w;
  w.SavedContract(2002, "JEFA");

  w.module.ProcesoLiderWgrup(0, 2002);

  const data::TDataPacket rows = w.world.server->GetRecords(
      "DtsPTemporal", "SELECT ACT_USUA, ACT_HORA, TIP_EMPL FROM GN_WUGRU", data::TParams());
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 0).AsString(), "JEFA");
  EXPECT_EQ(rows.At(0, 1).AsDateTime(), fixtures::FixtureNow());
  EXPECT_EQ(rows.At(0, 2).AsString(), "E");
}

TEST(LeadersGroup, ARefusedRemovalIsReportedWithTheServersMessage) {
  LeadersWorld w;
  w.Member(kGroupCompany, kGroupLeaders, "2003");
  w.world.server->Execute(
      "CREATE TRIGGER keep_members BEFORE DELETE ON GN_WUGRU "
      "BEGIN SELECT RAISE(ABORT, 'miembros bloqueados'); END;");
  w.SavedContract(2002);

  try {
    w.module.ProcesoLiderWgrup(2003, 2002);
    ADD_FAILURE() << "no error";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(error.Message(), "Problemas eliminando en GN_WUGRU miembros bloqueados");
  }
  EXPECT_EQ(w.Members(), (std::vector<std::string>{"2/9/2002", "2/9/2003"}));
}

TEST(LeadersGroup, TheCompanyOfAnEmployeeIsThatOfHisFirstActiveContract) {
  LeadersWorld w;
  fixtures::InsertContract(*w.world.server, 3, 2002, "2");
  fixtures::InsertContract(*w.world.server, kGroupCompany, 5005, "1", {{"IND_ACTI", "I"}});
  fixtures::InsertContract(*w.world.server, 3, 5005, "2", {{"IND_ACTI", "R"}});

  EXPECT_EQ(w.module.EmpresaEmpleadoActivo(2002), kGroupCompany);
  EXPECT_EQ(w.module.EmpresaEmpleadoActivo(5005), kCompany);
}

}  // namespace
