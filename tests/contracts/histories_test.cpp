// The position and salary histories a saved contract writes: the rows with
// their dates and fixed concepts, the companies' concept configuration, and
// the failures with their texts.
#include <gtest/gtest.h>

#include "rt/Text.h"

#include <string>

#include "contracts/ContractRuleWorld.h"
#include "rt/Clock.h"
#include "rt/Exception.h"

namespace {

using contractstest::ContractRuleWorld;
using fixtures::Row;

// Runs the module's two history steps against a test database and reads the written tables back
// with plain selects. A test stores a contract, makes it the current record, adds the position's
// amounts and, for salaries, the company's concept configuration, and then calls the step. The
// position step only queues its row in QryNmHiCar, so a separate ApplyUpdates has to send it,
// while the salary step writes its rows itself and lowers its flags when it succeeds. Failures are
// provoked with triggers that refuse inserts or with a server that always fails, and the tests
// then check what stays pending, what is undone and how the error text begins.
constexpr int kCompany = ContractRuleWorld::kCompany;
constexpr double kEmployee = 100;
const rt::TDateTime kSalaryDate = rt::EncodeDate(2024, 3, 1);
const rt::TDateTime kResolution = rt::EncodeDate(2024, 2, 20);

struct HistoriesTest : ::testing::Test {
  ContractRuleWorld world;
  contracts::TDtmNmContr& module = *world.module;

  // Stores contract "7" with `values` and makes it the current record.
  void SavedContract(const Row& values) {
    // The order matters: the row must exist before QryNmContr opens, and Locate must make it
    // current because the steps work on the current record. The module's employee and contract
    // number are set by hand, since no real save runs here.
    fixtures::InsertContract(*world.server, kCompany, kEmployee, "7", values);
    module.QryNmContr().Open();
    ASSERT_TRUE(module.QryNmContr().Locate("nro_cont", rt::Variant("7")));
    module.gExCodEmpl = kEmployee;
    module.gStNroCont = "7";
  }
  // The contract being saved has no leaving date (the stored one must).
  void WithoutLeavingDate() {
    // The date is cleared in the open data set only. Nothing is applied to the server, so the
    // stored row keeps its date.
    module.QryNmContr().Edit();
    module.QryNmContr().FieldByName("fec_deja").Clear();
  }
  void PositionSalary(const std::string& position, const Row& values) {
    Row row{{"COD_EMPR", kCompany}, {"COD_CARG", position}};
    row.insert(row.end(), values.begin(), values.end());
    world.Insert("BI_ACARG", row);
  }
  // Reads straight from the server, so a row still pending in one of the module's data sets
  // doesn't show up here.
  data::TDataPacket Stored(const std::string& statement) {
    return world.server->GetRecords("DtsPTemporal", statement, data::TParams());
  }
  // Writes the position history and sends it as the post-save step does.
  data::TDataPacket PositionHistory() {
    // The insert leaves the row pending in QryNmHiCar. Without the ApplyUpdates that follows, the
    // select would not find it.
    module.InsertaHistoricoCargos(module.QryNmContr());
    module.DataSet("QryNmHiCar").ApplyUpdates(-1);
    return Stored(
        "SELECT COD_EMPL, NRO_CONT, COD_CARG, FEC_MOVI, SUE_BASI, CON_FIJ1, CON_FIJ4, CON_FIJ5, "
        "CON_FIJ6, CON_FIJ7, CON_FIJ8, FEC_MOVE, FEC_RESO, NRO_RESO, ACT_USUA, ACT_ESTA, "
        "RMT_HICA FROM NM_HICAR ORDER BY RMT_HICA");
  }
};

TEST_F(HistoriesTest, APositionRowCopiesTheContractAndThePositionsConcepts) {
  SavedContract({{"COD_CARG", "C01"},
                 {"SUE_BASI", 2500000.0},
                 {"FEC_SUEL", kSalaryDate},
                 {"CON_FIJ1", 10.0},
                 {"FEC_RESO", kResolution},
                 {"RES_DEJA", "R-1"}});
  // CON_FIJ6 is left out on purpose to show what an empty concept becomes, and CON_FIA4 is present
  // to show that it is ignored while gBoActualizaNoAcogido is down: the row must hold 40, not 4.
  PositionSalary("C01", {{"CON_FIJ4", 40.0},
                         {"CON_FIJ5", 50.0},
                         {"CON_FIJ7", 70.0},
                         {"CON_FIJ8", 80.0},
                         {"CON_FIA4", 4.0}});
  const data::TDataPacket rows = PositionHistory();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 0).AsFloat(), kEmployee);
  EXPECT_EQ(rows.At(0, 1).AsString(), "7");
  EXPECT_EQ(rows.At(0, 2).AsString(), "C01");
  EXPECT_EQ(rows.At(0, 3).AsDateTime(), kSalaryDate);
  EXPECT_EQ(rows.At(0, 4).AsFloat(), 2500000.0);
  EXPECT_EQ(rows.At(0, 5).AsFloat(), 10.0);
  // A concept the position leaves empty is written as 0.
  const double concepts[] = {40, 50, 0, 70, 80};
  // Columns 6 to 10 hold CON_FIJ4 to CON_FIJ8. For i = 2 the check reads column 8, CON_FIJ6,
  // expects 0 and would report concept 6.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows.At(0, 6 + i).AsFloat(), concepts[i]) << i + 4;
  // The test gives no leaving date, so this is the one InsertContract stores by default. It ends
  // up in FEC_MOVE.
  EXPECT_EQ(rows.At(0, 11).AsDateTime(), rt::EncodeDate(2024, 2, 1));
  EXPECT_EQ(rows.At(0, 12).AsDateTime(), kResolution);
  EXPECT_EQ(rows.At(0, 13).AsString(), "R-1");
  EXPECT_EQ(rows.At(0, 14).AsString(), "ADMIN");
  EXPECT_EQ(rows.At(0, 15).AsString(), "A");
  EXPECT_GT(rows.At(0, 16).AsInteger(), 0) << "the server assigns the identifier";
}

TEST_F(HistoriesTest, APositionWithoutSalaryRowLeavesTheConceptsEmptyAndAMissingDateIsToday) {
  SavedContract({{"COD_CARG", "C02"}});
  WithoutLeavingDate();
  // The clock stands at 09:36 (0.4 of a day), while the expected FEC_MOVI is the bare date, so the
  // step has to drop the time. The clock must exist before the step runs.
  const rt::FixedClock clock(rt::TDateTime(rt::EncodeDate(2024, 5, 6).Value + 0.4));
  const data::TDataPacket rows = PositionHistory();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 3).AsDateTime(), rt::EncodeDate(2024, 5, 6));
  // Null and 0 mean different things here: without a BI_ACARG row the concepts stay null, whereas
  // a row with an empty concept gives 0.
  for (int column = 6; column <= 10; ++column) EXPECT_TRUE(rows.At(0, column).IsNull()) << column;
  EXPECT_EQ(rows.At(0, 11).AsDateTime().Value, 0) << "no leaving date: the zero date";
  EXPECT_TRUE(rows.At(0, 12).IsNull());
}

TEST_F(HistoriesTest, TheAlternativeAmountsAreTakenForTheOtherRegime) {
  SavedContract({{"COD_CARG", "C01"}});
  PositionSalary("C01", {{"CON_FIJ4", 40.0}, {"CON_FIA4", 4.0}});
  // With the flag up the amounts come from the CON_FIA columns. CON_FIA4 gives 4 instead of 40,
  // and the unset CON_FIA5 gives 0.
  module.gBoActualizaNoAcogido = true;
  const data::TDataPacket rows = PositionHistory();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 6).AsFloat(), 4.0);
  EXPECT_EQ(rows.At(0, 7).AsFloat(), 0.0);
}

TEST_F(HistoriesTest, PendingPositionRowsTheServerRefusesStopTheNextRowAndStayForTheRetry) {
  SavedContract({{"COD_CARG", "C01"}});
  // Nothing applies this row yet, so it is still pending when the trigger is created.
  module.InsertaHistoricoCargos(module.QryNmContr());
  // The pending row now fails on the server: the table refuses new rows.
  world.server->Execute(
      "CREATE TRIGGER NO_HICAR BEFORE INSERT ON NM_HICAR "
      "BEGIN SELECT RAISE(ABORT, 'tabla bloqueada'); END");
  try {
    // The second call first tries to send the pending row. The trigger refuses it, and the error
    // is raised before a new row is added, which is why the change count below stays at 1.
    module.InsertaHistoricoCargos(module.QryNmContr());
    FAIL() << "no error";
  } catch (const rt::Exception& error) {
    // rfind with position 0 tests only whether the text starts this way, because the server's own
    // wording follows the data set name.
    EXPECT_EQ(std::string(error.what())
                  .rfind("Problemas Insertando Registro en Historico de Cargos!!!!QryNmHiCar: ", 0),
              0u)
        << error.what();
  }
  EXPECT_EQ(module.DataSet("QryNmHiCar").ChangeCount(), 1) << "the old row waits for the retry";
  world.server->Execute("DROP TRIGGER NO_HICAR");
  // The helper inserts once more: the call now gets the old row through, and the helper's
  // ApplyUpdates sends the new one.
  EXPECT_EQ(PositionHistory().RowCount(), 2u) << "the old row and the new one";
}

TEST_F(HistoriesTest, APositionHistoryFailureCarriesItsText) {
  SavedContract({{"COD_CARG", "C01"}});
  contractstest::FailingServer failing("sin conexión");
  // Only the data set that reads the position's amounts gets the failing server, so the error
  // arises while the history row is being prepared.
  module.DataSet("QryBiAcarg").SetRemoteServer(&failing);
  try {
    module.InsertaHistoricoCargos(module.QryNmContr());
    FAIL() << "no error";
  } catch (const rt::Exception& error) {
    EXPECT_STREQ(error.what(),
                 "Problemas Insertando Registro en Historico de Cargos!!!!sin conexión");
  }
  // The failed call leaves no half-filled row behind that a later ApplyUpdates would send.
  EXPECT_EQ(module.DataSet("QryNmHiCar").ChangeCount(), 0);
}

// The salary history: rows of NM_HSUEL and NM_HOCOF after one run.
struct SalaryHistoryTest : HistoriesTest {
  data::TDataPacket Salaries() {
    return Stored(
        "SELECT COD_EMPL, NRO_CONT, SUE_BASI, CON_FIJ2, FEC_NOVE, FEC_REPO, OBS_ERVA, ACT_USUA, "
        "FEC_FIJ1, FEC_FIJ2, FEC_FIJ3 FROM NM_HSUEL");
  }
  // Ordering by concept number fixes the row order, so the tests can address rows by index.
  data::TDataPacket Novelties() {
    return Stored(
        "SELECT NUM_CONC, VAL_CONC, CAN_CONC, COD_CARG, FEC_NOVE, TIP_NOVE, EST_NOVE, "
        "OBS_ERVA FROM NM_HOCOF ORDER BY NUM_CONC");
  }
  void Configure(const Row& concepts) {
    Row row{{"COD_EMPR", kCompany}};
    row.insert(row.end(), concepts.begin(), concepts.end());
    world.Insert("NM_POCOF", row);
  }
};

TEST_F(SalaryHistoryTest, WithTheFlagDownNothingIsWritten) {
  SavedContract({});
  // The whole module is pointed at the failing server. Zero calls then proves that the step
  // returns before it reads or writes anything.
  contractstest::FailingServer failing("no debe llamarse");
  module.SetRemoteServer(&failing);
  module.ActualizaHistSueldos();
  EXPECT_EQ(failing.calls, 0);
}

TEST_F(SalaryHistoryTest, TheSalaryRowAndOneRowPerConfiguredConceptWithAValue) {
  SavedContract({{"COD_CARG", "000123"},
                 {"SUE_BASI", 1800000.0},
                 {"CON_FIJ2", 20.0},
                 {"FEC_SUEL", kSalaryDate},
                 {"FEC_FIJ1", kSalaryDate},
                 {"FEC_FIJ3", kResolution}});
  WithoutLeavingDate();
  // Concepts 4, 5, 6 and 8 are configured and the position has amounts for 4, 6 and 8. The step
  // walks upwards from 4: it writes 4, skips 5 for lack of an amount, writes 6 and stops at the
  // gap at 7.
  Configure({{"CON_FIJ4", 41}, {"CON_FIJ5", 51}, {"CON_FIJ6", 61}, {"CON_FIJ8", 81}});
  PositionSalary("000123", {{"CON_FIJ4", 400.0}, {"CON_FIJ6", 600.0}, {"CON_FIJ8", 800.0}});
  module.gBoCambioSueldo = true;
  module.gBoActualizaSueldoCargo = true;
  module.ActualizaHistSueldos();

  // Success lowers both flags, so calling the step again would not write the same change twice.
  EXPECT_FALSE(module.gBoCambioSueldo);
  EXPECT_FALSE(module.gBoActualizaSueldoCargo);
  const data::TDataPacket salaries = Salaries();
  ASSERT_EQ(salaries.RowCount(), 1u);
  EXPECT_EQ(salaries.At(0, 0).AsFloat(), kEmployee);
  EXPECT_EQ(salaries.At(0, 2).AsFloat(), 1800000.0);
  EXPECT_EQ(salaries.At(0, 3).AsFloat(), 20.0);
  EXPECT_EQ(salaries.At(0, 4).AsDateTime(), kSalaryDate);
  EXPECT_EQ(salaries.At(0, 5).AsDateTime().Value, 0) << "no leaving date: the zero date";
  EXPECT_EQ(salaries.At(0, 6).AsString(), "ACTUALIZACION EN CONTRATOS");
  EXPECT_EQ(salaries.At(0, 7).AsString(), "ADMIN");
  EXPECT_EQ(salaries.At(0, 8).AsDateTime(), kSalaryDate);
  // An unset FEC_FIJ2 stays null, unlike the missing leaving date above, which is stored as the
  // zero date.
  EXPECT_TRUE(salaries.At(0, 9).IsNull());
  EXPECT_EQ(salaries.At(0, 10).AsDateTime(), kResolution);

  // Concept 7 is not configured, so 8 is never reached; 5 has no value.
  const data::TDataPacket novelties = Novelties();
  ASSERT_EQ(novelties.RowCount(), 2u);
  const struct {
    int Concept;
    double Value;
  } expected[] = {{4, 400}, {6, 600}};
  for (size_t row = 0; row < 2; ++row) {
    SCOPED_TRACE(expected[row].Concept);
    // NUM_CONC holds the number of the CON_FIJ column, 4 or 6, and not the configured value, 41 or
    // 61.
    EXPECT_EQ(novelties.At(row, 0).AsInteger(), expected[row].Concept);
    EXPECT_EQ(novelties.At(row, 1).AsFloat(), expected[row].Value);
    // The amount is written twice, as VAL_CONC and as CAN_CONC.
    EXPECT_EQ(novelties.At(row, 2).AsFloat(), expected[row].Value);
    // A numeric position code loses its leading zeros on the way: "000123" is stored as "123".
    EXPECT_EQ(novelties.At(row, 3).AsString(), "123");
    EXPECT_EQ(novelties.At(row, 4).AsDateTime(), kSalaryDate);
    EXPECT_EQ(novelties.At(row, 5).AsString(), "D");
    EXPECT_EQ(novelties.At(row, 6).AsString(), "A");
  }
}

TEST_F(SalaryHistoryTest, ACompanyWithoutItsFirstConceptWritesOnlyTheSalaryRow) {
  // The first pass has no configuration row at all; the second has one without CON_FIJ4. The
  // position does have an amount for concept 5, so a walk that went on past the missing first
  // concept would write a row.
  for (const Row& configuration : {Row{}, Row{{"CON_FIJ5", 51}, {"CON_FIJ6", 61}}}) {
    SCOPED_TRACE(configuration.size());
    world.server->Execute("DELETE FROM NM_POCOF");
    world.server->Execute("DELETE FROM NM_HSUEL");
    if (!configuration.empty()) Configure(configuration);
    // Closing the set makes the step read the configuration again; otherwise the second pass could
    // still see the first pass's result.
    module.DataSet("QryNmPocof").Close();
    // Both passes share one world, so the contract is stored only in the first one, and a second
    // insert of the same contract is avoided.
    if (!module.QryNmContr().Active()) SavedContract({{"COD_CARG", "12"}});
    PositionSalary("12", {{"CON_FIJ5", 5.0}});
    module.gBoCambioSueldo = true;
    module.ActualizaHistSueldos();
    EXPECT_EQ(Salaries().RowCount(), 1u);
    EXPECT_EQ(Novelties().RowCount(), 0u);
    world.server->Execute("DELETE FROM BI_ACARG");
  }
}

TEST_F(SalaryHistoryTest, APositionCodeThatIsNoNumberIsWrittenTrimmed) {
  SavedContract({{"COD_CARG", "ABC"}, {"FEC_SUEL", kSalaryDate}});
  Configure({{"CON_FIJ4", 41}});
  PositionSalary("ABC", {{"CON_FIJ4", 400.0}});
  module.gBoCambioSueldo = true;
  module.ActualizaHistSueldos();
  const data::TDataPacket rows = Stored("SELECT TRIM(COD_CARG) FROM NM_HOCOF");
  ASSERT_EQ(rows.RowCount(), 1u);
  // "ABC" can't be turned into a number, so the code is kept as text, unlike "000123" in the test
  // above.
  EXPECT_EQ(rows.At(0, 0).AsString(), "ABC");
}

TEST_F(SalaryHistoryTest, AFailureUndoesEveryRowAndKeepsTheFlagRaised) {
  SavedContract({{"COD_CARG", "ABC"}, {"FEC_SUEL", kSalaryDate}});
  Configure({{"CON_FIJ4", 41}, {"CON_FIJ5", 51}});
  PositionSalary("ABC", {{"CON_FIJ4", 400.0}});
  // The trigger blocks only the concept rows. The salary row itself is acceptable to the server,
  // so its absence afterwards shows that both kinds of row are undone together.
  world.server->Execute(
      "CREATE TRIGGER NO_HOCOF BEFORE INSERT ON NM_HOCOF "
      "BEGIN SELECT RAISE(ABORT, 'tabla bloqueada'); END");
  module.gBoCambioSueldo = true;
  module.gBoActualizaSueldoCargo = true;
  try {
    module.ActualizaHistSueldos();
    FAIL() << "no error";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(
        std::string(error.what()).rfind("Problemas Actualizando Historico de Sueldos!!!\r", 0), 0u)
        << error.what();
  }
  // Both flags stay up, so the same change can still be written by a later call.
  EXPECT_TRUE(module.gBoCambioSueldo);
  EXPECT_TRUE(module.gBoActualizaSueldoCargo);
  EXPECT_EQ(Salaries().RowCount(), 0u) << "the salary row goes with its concept rows";
  EXPECT_EQ(Novelties().RowCount(), 0u);
}

}  // namespace
