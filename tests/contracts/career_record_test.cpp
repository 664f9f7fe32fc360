// The internal career record: the contract's current row closed, the new row
// copied from the contract, the boss move's values, and a failure that leaves
// the current row as it was.
#include <gtest/gtest.h>

#include <string>

#include "contracts/ContractRuleWorld.h"
#include "rt/Exception.h"

namespace {

using contractstest::ContractRuleWorld;
using fixtures::Row;

// The tests run InsertaHojaVidaInterna on a saved contract and then read the career table straight
// from the server. SetUp stores one active row for the contract, SavedContract stores the contract
// and places the module's list on it, and the test sets the module flags before the call. Stored
// orders by RMT_HVIN, so index 0 is the row that was already there and index 1 the one the call
// added. The failure tests check that neither half of the change stays behind.
constexpr int kCompany = ContractRuleWorld::kCompany;
constexpr double kEmployee = 100;
const rt::TDateTime kLeaving = rt::EncodeDate(2024, 6, 30);

struct CareerRecordTest : ::testing::Test {
  ContractRuleWorld world;
  // Bound to an object that world owns, so it has to be declared after world.
  contracts::TDtmNmContr& module = *world.module;

  void SetUp() override {
    // The row starts active, with state A and user OTRO, so each change made by the closing
    // differs visibly from the initial value.
    world.Insert("BI_HVINT", {{"COD_EMPR", kCompany},
                              {"RMT_HVIN", 1},
                              {"COD_EMPL", kEmployee},
                              {"NRO_CONT", "7"},
                              {"IND_ACTI", "A"},
                              {"ACT_USUA", "OTRO"},
                              {"ACT_ESTA", "A"}});
    world.Insert("BI_CARGO", {{"COD_EMPR", kCompany}, {"COD_CARG", "C02"}, {"IND_ACTI", "A"}});
  }
  void SavedContract(const Row& values) {
    fixtures::InsertContract(*world.server, kCompany, kEmployee, "7", values);
    module.QryNmContr().Open();
    // A failed ASSERT leaves only this helper; the calling test still continues.
    ASSERT_TRUE(module.QryNmContr().Locate("nro_cont", rt::Variant("7")));
  }
  // Tests address columns by position: 0 RMT_HVIN, 1 IND_ACTI, 2 ACT_ESTA, 3 ACT_USUA, 4 COD_CARG,
  // 5 OBS_ERVA, 6 FEC_VENC, 7 FEC_NOMB, 8 FEC_DEJA, 9 COD_FREP, 10 COD_NIV2. A new column belongs
  // at the end, or the indexes in the tests shift.
  data::TDataPacket Stored() {
    return world.server->GetRecords(
        "DtsPTemporal",
        "SELECT RMT_HVIN, IND_ACTI, ACT_ESTA, ACT_USUA, COD_CARG, OBS_ERVA, FEC_VENC, FEC_NOMB, "
        "FEC_DEJA, COD_FREP, COD_NIV2 FROM BI_HVINT ORDER BY RMT_HVIN",
        data::TParams());
  }
  void Record(data::TDataSet& source) {
    module.InsertaHojaVidaInterna(source);
    data::TClientDataSet& career = module.DataSet("QryBiHvint");
    // The dataset may be closed when the call had nothing to write, so the pending changes are
    // sent only if it is open.
    if (career.Active()) career.ApplyUpdates(-1);
  }
};

TEST_F(CareerRecordTest, WithNeitherFlagNothingIsWritten) {
  SavedContract({});
  module.gBoHojaVida = false;
  module.gBoInsercion = false;
  Record(module.QryNmContr());
  const data::TDataPacket rows = Stored();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 1).AsString(), "A");
}

TEST_F(CareerRecordTest, TheCurrentRowIsClosedAndTheNewOneCopiesTheContract) {
  SavedContract({{"COD_CARG", "C01"}, {"COD_NIV2", 4}, {"COD_FREP", 300}});
  module.gBoHojaVida = true;
  Record(module.QryNmContr());
  // The call consumes the flag, so a later save does not add another row unless the flag is set
  // again.
  EXPECT_FALSE(module.gBoHojaVida);

  const data::TDataPacket rows = Stored();
  ASSERT_EQ(rows.RowCount(), 2u);
  EXPECT_EQ(rows.At(0, 1).AsString(), "I");
  EXPECT_EQ(rows.At(0, 2).AsString(), "M");
  EXPECT_EQ(rows.At(0, 3).AsString(), "ADMIN");
  EXPECT_EQ(rows.At(1, 1).AsString(), "A");
  EXPECT_EQ(rows.At(1, 2).AsString(), "A");
  EXPECT_EQ(rows.At(1, 3).AsString(), "CREADOR") << "the user the window took at its creation";
  EXPECT_EQ(rows.At(1, 4).AsString(), "C01");
  // The contract has no observation, so this fixed text takes its place.
  EXPECT_EQ(rows.At(1, 5).AsString(), "MOVIMIENTO CONTRATOS");
  EXPECT_TRUE(rows.At(1, 6).IsNull()) << "no expiry date stays null";
  EXPECT_EQ(rows.At(1, 7).AsDateTime().Value, 0) << "no appointment date: the zero date";
  EXPECT_EQ(rows.At(1, 9).AsFloat(), 300);
  EXPECT_EQ(rows.At(1, 10).AsInteger(), 4);
}

TEST_F(CareerRecordTest, AnObservationOfBlanksIsCopied) {
  // Three blanks count as an observation: they are copied as they are, not replaced by the fixed
  // text used when there is none.
  SavedContract({{"OBS_ERV2", "   "}});
  module.gBoInsercion = true;
  Record(module.QryNmContr());
  EXPECT_EQ(Stored().At(1, 5).AsString(), "   ");
}

TEST_F(CareerRecordTest, TheClosingAndTheNewRowLandTogetherAndASecondCallReplacesTheFirstRow) {
  SavedContract({{"COD_CARG", "C01"}});
  module.gBoInsercion = true;
  // Called directly, not through Record, so that no later ApplyUpdates can do the writing for it.
  module.InsertaHojaVidaInterna(module.QryNmContr());
  EXPECT_EQ(module.DataSet("QryBiHvint").ChangeCount(), 0) << "nothing left pending";
  module.QryNmContr().Edit();
  // The new post is only in the edit buffer, not posted. The second call must read it from there,
  // and the row it leaves shows C02.
  module.QryNmContr().FieldByName("cod_carg").SetAsString("C02");
  module.InsertaHojaVidaInterna(module.QryNmContr());
  const data::TDataPacket rows = Stored();
  ASSERT_EQ(rows.RowCount(), 2u) << "the second call replaces the row of the first";
  EXPECT_EQ(rows.At(0, 1).AsString(), "I");
  EXPECT_EQ(rows.At(1, 1).AsString(), "A");
  EXPECT_EQ(rows.At(1, 4).AsString(), "C02");
}

TEST_F(CareerRecordTest, ANewRowTheServerRefusesLeavesTheCurrentRowOpen) {
  SavedContract({});
  // The trigger blocks inserts but not updates, so closing the old row can succeed before the new
  // row fails. Only a rollback of both brings the A back.
  world.server->Execute(
      "CREATE TRIGGER NO_HVINT BEFORE INSERT ON BI_HVINT "
      "BEGIN SELECT RAISE(ABORT, 'tabla bloqueada'); END");
  module.gBoInsercion = true;
  EXPECT_THROW(module.InsertaHojaVidaInterna(module.QryNmContr()), rt::Exception);
  const data::TDataPacket rows = Stored();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 1).AsString(), "A") << "the closing went back with the new row";
  // A pending change left here would reach the server with the next ApplyUpdates.
  EXPECT_EQ(module.DataSet("QryBiHvint").ChangeCount(), 0);
}

TEST_F(CareerRecordTest, ABossMoveWritesTheSavedContractsLeavingDateAndTheNewBoss) {
  // The leaving date is only on contract 7, where the module's list stands, and not on the
  // subordinate's contract passed as the source. The new row must still receive it.
  SavedContract({{"FEC_DEJA", kLeaving}});
  fixtures::InsertContract(*world.server, kCompany, 200, "3", {{"COD_FREP", 100}});
  data::TClientDataSet subordinate("CdsSubordinado");
  subordinate.SetRemoteServer(world.server.get());
  subordinate.SetProviderName("DtsPNmContr");
  subordinate.SetCommandText("SELECT * FROM NM_CONTR WHERE COD_EMPL = 200");
  subordinate.Open();
  // With "S" the boss comes from lStCodjefe, so the row gets 900 and not the 100 stored in the
  // subordinate's contract.
  module.lstjefe = "S";
  module.lStCodjefe = 900;
  module.gBoInsercion = true;
  Record(subordinate);
  const data::TDataPacket rows = Stored();
  ASSERT_EQ(rows.RowCount(), 2u);
  EXPECT_EQ(rows.At(1, 8).AsDateTime(), kLeaving);
  EXPECT_EQ(rows.At(1, 9).AsFloat(), 900);
}

TEST_F(CareerRecordTest, AFailureLeavesTheCurrentRowOpenAndCarriesItsText) {
  SavedContract({});
  // This source has only the two key fields, so copying stops at tip_cont, the missing field the
  // expected message names.
  data::TClientDataSet partial("CdsParcial");
  partial.AddField("cod_empl", data::TFieldType::Float);
  partial.AddField("nro_cont", data::TFieldType::String, 12);
  partial.CreateDataSet();
  partial.Append();
  partial.FieldByName("cod_empl").SetAsFloat(kEmployee);
  partial.FieldByName("nro_cont").SetAsString("7");
  partial.Post();
  module.gBoHojaVida = true;
  module.gBoInsercion = true;
  try {
    module.InsertaHojaVidaInterna(partial);
    FAIL() << "no error";
  } catch (const rt::Exception& error) {
    EXPECT_STREQ(error.what(),
                 "Problemas Insertando Registro en Hoja de Vida Interna!!!!CdsParcial: Field "
                 "'tip_cont' not found");
  }
  // The flag is cleared on failure as well as on success.
  EXPECT_FALSE(module.gBoHojaVida);
  EXPECT_EQ(module.DataSet("QryBiHvint").ChangeCount(), 0);
  const data::TDataPacket rows = Stored();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 1).AsString(), "A") << "the closing is rolled back";
}

}  // namespace
