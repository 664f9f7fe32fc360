// The bosses kept per cost centre, as a save sets them: one table over the
// four boss moves, for new and existing contracts, a returning boss and the
// guard that only a real change of cost centre takes the new centre's boss.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contracts/SaveWorld.h"

namespace {

using contractstest::kStart;
using contractstest::PostResult;
using contractstest::SaveWorld;

constexpr double kBoss = 3003;
constexpr double kOwnBoss = 5005;
constexpr double kBossOf20 = 6006;
constexpr double kTyped = 7007;

struct BossWorld : SaveWorld {
  BossWorld() {
    for (const int centre : {10, 20, 30})
      Insert("NM_JEFEC", {{"COD_EMPR", 1}, {"COD_CCOS", centre}});
  }
  void Designation(int centre, double boss, const char* state) {
    Insert("NM_DJEFE", {{"COD_EMPR", 1},
                        {"COD_CCOS", centre},
                        {"COD_EMPL", boss},
                        {"NRO_CONT", "1"},
                        {"IND_ACTI", state}});
  }
  void Contract(double employee, int centre, double boss, const char* state = "A") {
    fixtures::InsertContract(*server, 1, employee, "1",
                             contractstest::SaveReadyContract(
                                 {{"IND_ACTI", state}, {"COD_CCOS", centre}, {"COD_FREP", boss}}));
  }
  // Each employee's stored boss, "employee:boss" separated by blanks.
  std::string Bosses() {
    return Stored(
        "SELECT GROUP_CONCAT(ROW, ' ') FROM (SELECT CAST(COD_EMPL AS INTEGER) || ':' || "
        "CAST(COALESCE(COD_FREP, 0) AS INTEGER) AS ROW FROM NM_CONTR ORDER BY COD_EMPL)");
  }
  std::string Designations() {
    return Stored(
        "SELECT GROUP_CONCAT(ROW, ' ') FROM (SELECT COD_CCOS || ':' || CAST(COD_EMPL AS INTEGER) "
        "|| ':' || IND_ACTI AS ROW FROM NM_DJEFE ORDER BY COD_CCOS, COD_EMPL)");
  }
};

struct BossCase {
  const char* Name;
  std::function<void(BossWorld&)> Arrange;  // stored rows and the expected dialogs
  std::function<void(BossWorld&)> Act;      // the edit or the new contract
  const char* Bosses;
  const char* Designations;
  const char* Marked;  // contracts marked as handed to another boss
};

const std::string kCareerQuestion =
    "Está Modificando el Contrato.\r Desea Actualizar la Hoja de Vida Interna?";

TEST(CostCentreBosses, EveryBossMoveThroughASave) {
  const BossCase cases[] = {
      {"a new contract takes its centre's boss, not the one typed",
       [](BossWorld& w) {
         w.Designation(10, kBoss, "A");
         w.Contract(kBoss, 10, 0);
       },
       [](BossWorld& w) {
         w.CompleteNewContract();
         w.Field("cod_frep").SetAsFloat(kTyped);
       },
       "1001:3003 3003:0", "10:3003:A", "0"},
      {"an existing contract moved to another centre takes that centre's boss",
       [](BossWorld& w) {
         w.Designation(20, kBossOf20, "A");
         w.Contract(kBossOf20, 20, 0);
         w.Contract(1001, 10, kTyped);
       },
       [](BossWorld& w) {
         w.EditEmployee(1001);
         w.Field("cod_ccos").SetAsInteger(20);
       },
       "1001:6006 6006:0", "20:6006:A", "0"},
      {"an edit that keeps the centre keeps the boss typed",
       [](BossWorld& w) {
         w.Designation(10, kBoss, "A");
         w.Contract(kBoss, 10, 0);
         w.Contract(1001, 10, kBoss);
       },
       [](BossWorld& w) {
         w.EditEmployee(1001);
         w.Field("cod_frep").SetAsFloat(kTyped);
       },
       "1001:7007 3003:0", "10:3003:A", "0"},
      {"a retiring boss without boss hands each subordinate to its centre's boss",
       [](BossWorld& w) {
         w.Designation(10, kBoss, "A");
         w.Designation(20, kBossOf20, "A");
         w.Contract(kBoss, 10, 0);
         w.Contract(4004, 20, kBoss);
         w.Contract(4005, 10, kBoss);  // his own centre: no other boss to take
         w.Contract(kBossOf20, 20, 0);
         w.dialogs.ExpectMessage(kCareerQuestion, ui::mrNo);
       },
       [](BossWorld& w) {
         w.EditEmployee(kBoss);
         w.Field("ind_acti").SetAsString("R");
       },
       "3003:0 4004:6006 4005:3003 6006:0", "10:3003:I 20:6006:A", "1"},
      {"a retiring boss with a boss hands every subordinate to him",
       [](BossWorld& w) {
         w.Designation(10, kBoss, "A");
         w.Contract(kBoss, 10, kOwnBoss);
         w.Contract(4004, 20, kBoss);
         w.Contract(4005, 10, kBoss);
         w.dialogs.ExpectMessageBox("Se actualizó el jefe a 2Empleados.");
         w.dialogs.ExpectMessage(kCareerQuestion, ui::mrNo);
       },
       [](BossWorld& w) {
         w.EditEmployee(kBoss);
         w.Field("ind_acti").SetAsString("R");
       },
       "3003:5005 4004:5005 4005:5005", "10:3003:I", "2"},
      {"a returning boss takes back the centres left without a boss",
       [](BossWorld& w) {
         w.Designation(10, kBoss, "I");
         w.Designation(30, kBoss, "I");
         w.Designation(30, kBossOf20, "A");
         w.Contract(kBoss, 10, 0, "R");
         w.Contract(4004, 10, kOwnBoss);
         w.Contract(4005, 30, kBossOf20);
         w.dialogs.ExpectMessage("Desea Modificar el Motivo de Movimiento?", ui::mrNo);
         w.dialogs.ExpectMessageBox("Se actualizó el jefe a 1Empleados.");
         w.dialogs.ExpectMessage(kCareerQuestion, ui::mrNo);
       },
       [](BossWorld& w) {
         w.EditEmployee(kBoss);
         w.Field("ind_acti").SetAsString("A");
       },
       "3003:0 4004:3003 4005:6006", "10:3003:A 30:3003:I 30:6006:A", "0"},
  };
  for (const BossCase& c : cases) {
    SCOPED_TRACE(c.Name);
    BossWorld world;
    c.Arrange(world);
    c.Act(world);
    EXPECT_EQ(PostResult(world), "");
    EXPECT_EQ(world.Bosses(), c.Bosses);
    EXPECT_EQ(world.Designations(), c.Designations);
    EXPECT_EQ(world.Stored("SELECT COUNT(*) FROM NM_CONTR WHERE OBS_ERV2 = 'MODIFICA CAMBIO JEFE'"),
              c.Marked);
  }
}

}  // namespace

namespace {

// The subordinates a boss move hands on are rows of the list too: after the
// save the list shows their new boss, and editing one of them is an ordinary
// save, not a conflict with the boss move.
TEST(CostCentreBosses, TheListShowsTheMovedSubordinatesAndTheyCanBeEditedNext) {
  BossWorld world;
  world.Designation(10, kBoss, "A");
  world.Contract(kBoss, 10, kOwnBoss);
  world.Contract(4004, 20, kBoss);
  world.dialogs.ExpectMessageBox("Se actualizó el jefe a 1Empleados.");
  world.dialogs.ExpectMessage(kCareerQuestion, ui::mrNo);
  world.EditEmployee(kBoss);
  world.Field("ind_acti").SetAsString("R");
  ASSERT_EQ(PostResult(world), "");
  EXPECT_EQ(world.Field("cod_empl").AsFloat(), kBoss);  // the cursor stays on the saved contract

  world.EditEmployee(4004);
  EXPECT_EQ(world.Field("cod_frep").AsFloat(), kOwnBoss);
  world.Field("cod_frep").SetAsFloat(kTyped);
  EXPECT_EQ(PostResult(world), "");
  EXPECT_EQ(world.Stored("SELECT CAST(COD_FREP AS INTEGER) FROM NM_CONTR WHERE COD_EMPL = 4004"),
            "7007");
}

}  // namespace
