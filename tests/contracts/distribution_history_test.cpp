// The distribution history a saved contract writes: the row with its node
// codes, the flags that decide it, and a failure that drops only its own row.
#include <gtest/gtest.h>

#include <string>

#include "contracts/ContractRuleWorld.h"
#include "rt/Exception.h"
#include "suite/SDCOMConnection.h"

namespace {

using contractstest::ContractRuleWorld;
using fixtures::Row;

constexpr int kCompany = ContractRuleWorld::kCompany;
// Employee codes are handled as floating-point numbers here, as the check with AsFloat does when
// the row is read back.
constexpr double kEmployee = 100;
const rt::TDateTime kNovelty = rt::EncodeDate(2024, 5, 2);

// Each test gets a new fixture and with it a world, server and pending rows of its own.
struct DistributionHistoryTest : ::testing::Test {
  ContractRuleWorld world;
  // The reference is bound while the fixture is constructed, so it must stay declared after the
  // world it points into.
  contracts::TDtmNmContr& module = *world.module;

  // An ASSERT in this helper leaves only the helper. The test goes on after it, so its own checks
  // must show a contract that was not found.
  void SavedContract(const std::string& number, const Row& values) {
    Row row{{"FEC_NOVE", kNovelty},
            {"COD_CCOS", 12},
            {"ARB_SUCU", 3},
            {"ARB_PROY", 4},
            {"ARB_AREA", 5}};
    row.insert(row.end(), values.begin(), values.end());
    fixtures::InsertContract(*world.server, kCompany, kEmployee, number, row);
    // An open set would not show the contract just inserted on the server, so it is closed and
    // read again before the contract is located.
    module.QryNmContr().Close();
    module.QryNmContr().Open();
    ASSERT_TRUE(module.QryNmContr().Locate("nro_cont", rt::Variant(number)));
  }
  // The rows come from the server and not from the module's set, so they show what was applied.
  // The checks address columns by their position in this SELECT, and the order by RMT_CONA puts
  // the newest row last.
  data::TDataPacket Stored() {
    return world.server->GetRecords(
        "DtsPTemporal",
        "SELECT COD_EMPL, NRO_CONT, FEC_NOVE, ARB_SUCU, ARB_CSUC, ARB_PROY, ARB_CPRO, ARB_AREA, "
        "ARB_CARE, COD_CCOS, POR_DIST, ACT_USUA, ACT_ESTA FROM NM_CONAR ORDER BY RMT_CONA",
        data::TParams());
  }
};

// A code that is empty or only blanks is stored as "1". Any other code is copied as it stands: "
// S2" keeps its leading blanks, so blanks are trimmed only for the test and not for the value.
TEST_F(DistributionHistoryTest, TheRowCopiesTheContractAndBlankCodesBecomeOne) {
  struct Case {
    const char* Number;
    const char* Csuc;
    const char* Cpro;
    const char* Care;
    const char* WantCsuc;
    const char* WantCpro;
    const char* WantCare;
  } cases[] = {
      {"7", "S1", "P1", "A1", "S1", "P1", "A1"},
      {"8", "", "   ", "", "1", "1", "1"},
      {"9", "  S2", " P2", "A2", "  S2", " P2", "A2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Number);
    SavedContract(c.Number, {{"ARB_CSUC", c.Csuc}, {"ARB_CPRO", c.Cpro}, {"ARB_CARE", c.Care}});
    // The call clears the flag, so each case has to raise it again to get its row.
    module.gBoHisdistr = true;
    module.InsertaHistoricoDistribucion(module.QryNmContr());
    EXPECT_FALSE(module.gBoHisdistr);
    module.DataSet("QryNmConar").ApplyUpdates(-1);
    const data::TDataPacket rows = Stored();
    ASSERT_GT(rows.RowCount(), 0u);
    // The cases share one world and their rows add up, so the third case finds three and looks at
    // the last. The assertion before this line keeps an empty result from wrapping the unsigned
    // subtraction.
    const size_t last = rows.RowCount() - 1;
    EXPECT_EQ(rows.At(last, 0).AsFloat(), kEmployee);
    EXPECT_EQ(rows.At(last, 1).AsString(), c.Number);
    EXPECT_EQ(rows.At(last, 2).AsDateTime(), kNovelty);
    EXPECT_EQ(rows.At(last, 3).AsInteger(), 3);
    EXPECT_EQ(rows.At(last, 4).AsString(), c.WantCsuc);
    EXPECT_EQ(rows.At(last, 5).AsInteger(), 4);
    EXPECT_EQ(rows.At(last, 6).AsString(), c.WantCpro);
    EXPECT_EQ(rows.At(last, 7).AsInteger(), 5);
    EXPECT_EQ(rows.At(last, 8).AsString(), c.WantCare);
    EXPECT_EQ(rows.At(last, 9).AsInteger(), 12);
    EXPECT_EQ(rows.At(last, 10).AsFloat(), 100.0);
    EXPECT_EQ(rows.At(last, 11).AsString(), "ADMIN");
    EXPECT_EQ(rows.At(last, 12).AsString(), "A");
  }
}

// A contract is new when the save recorded it so; the career record's own
// flag, which boss moves raise for their subordinates, makes no row.
TEST_F(DistributionHistoryTest, OnlyANewContractOrTheConfirmedFlagWritesARow) {
  struct Case {
    bool ContratoNuevo;
    bool Insercion;
    bool Hisdistr;
    size_t Rows;
  } cases[] = {{false, false, false, 0},
               {true, true, false, 1},
               {false, true, false, 0},
               {false, false, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ContratoNuevo << c.Insercion << c.Hisdistr);
    // Each case builds its own world in place of the fixture's, so that the count of pending
    // changes starts at zero.
    ContractRuleWorld fresh;
    contracts::TDtmNmContr& m = *fresh.module;
    fixtures::InsertContract(*fresh.server, kCompany, kEmployee, "7", {{"FEC_NOVE", kNovelty}});
    m.QryNmContr().Open();
    m.gBoContratoNuevo = c.ContratoNuevo;
    m.gBoInsercion = c.Insercion;
    m.gBoHisdistr = c.Hisdistr;
    m.InsertaHistoricoDistribucion(m.QryNmContr());
    // The flag is lowered even when no row was written, so it cannot carry over to the next save.
    EXPECT_FALSE(m.gBoHisdistr);
    EXPECT_EQ(m.DataSet("QryNmConar").ChangeCount(), c.Rows);
  }
}

// A failed row leaves the row an earlier save left pending for its apply.
TEST_F(DistributionHistoryTest, AServerDateFailureDropsOnlyItsOwnRowAndSaysWhy) {
  SavedContract("7", {});
  module.gBoHisdistr = true;
  module.InsertaHistoricoDistribucion(module.QryNmContr());
  // The first row is posted but not applied. It must be there for the later count of 1 to mean
  // that only the failed row was dropped.
  ASSERT_EQ(module.DataSet("QryNmConar").ChangeCount(), 1);

  contractstest::FailingServer failing("Conexión perdida");
  world.window->DCOMCnction().Attach(failing);
  module.gBoHisdistr = true;
  try {
    module.InsertaHistoricoDistribucion(module.QryNmContr());
    // Reaching this line means that the failure was swallowed. It records an error and lets the
    // remaining checks run.
    ADD_FAILURE() << "no error";
  } catch (const rt::Exception& error) {
    // The message is built from three parts: the rule's own sentence, the name of the call that
    // failed and the server's text, joined without a line break.
    EXPECT_EQ(error.Message(),
              "Problemas Insertando Registro en Historico Distribución !!!!"
              "BuscarFechaServidor: Conexión perdida");
  }
  // The flag is lowered on the failing path too; left up, it would make the next save write a row
  // nobody confirmed.
  EXPECT_FALSE(module.gBoHisdistr);
  EXPECT_EQ(module.DataSet("QryNmConar").ChangeCount(), 1);

  // With a working server attached again, applying must send the older row alone, which proves
  // that it was still intact and not just counted.
  world.window->DCOMCnction().Attach(*world.server);
  module.DataSet("QryNmConar").ApplyUpdates(-1);
  const data::TDataPacket rows = Stored();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 1).AsString(), "7");
}

}  // namespace
