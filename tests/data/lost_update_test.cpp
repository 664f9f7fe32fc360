// Two workstations editing one contract, each with its own connection to one
// database file: a change to a column the other has changed since it read
// the row is refused as a conflict naming the contract; changes to other
// columns merge.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "data/ClientDataSet.h"
#include "fixtures/ServerFixture.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with both sets open on the same row, read before either side saves. That stale
// copy is what the conflicts depend on.
class LostUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lost_update_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a string it may write to. The new
    // folder keeps runs from sharing a database.
    folder_ = mkdtemp(pattern.data());
    appserver::ServerOptions options = fixtures::MemoryOptions();
    options.DatabasePath = folder_ + "/contratos.db";
    first_ = fixtures::MemoryServer(options);
    second_ = fixtures::MemoryServer(options);
    // Inserted through the first server only; the second reads it from the common file.
    fixtures::InsertContract(*first_, 1, 100, "7",
                             {{"SUE_BASI", 1000.0}, {"COD_CARG", "AUX01"}, {"OBS_ERV2", ""}});
    for (auto [set, server] :
         {std::pair{&mine_, first_.get()}, std::pair{&theirs_, second_.get()}}) {
      set->SetRemoteServer(server);
      set->SetProviderName("DtsPNmContr");
      set->SetCommandText(
          "SELECT COD_EMPR, COD_EMPL, NRO_CONT, SUE_BASI, COD_CARG, FEC_INGR, OBS_ERV2 "
          "FROM NM_CONTR");
      set->OnReconcileError = [this](data::TDataSet&, const data::EReconcileError& error,
                                     data::TUpdateKind, data::TReconcileAction& action) {
        // Keeps the message for the tests and drops the refused change.
        conflicts_.push_back(error.what());
        action = data::TReconcileAction::Cancel;
      };
      set->Open();
    }
  }
  void TearDown() override {
    // Both servers go before their folder is deleted, so the database is no longer in use.
    first_.reset();
    second_.reset();
    fs::remove_all(folder_);
  }

  // Returns the number of changes refused: 0 when the save went through, 1 on a conflict.
  static int Save(data::TClientDataSet& set, const char* field, const rt::Variant& value) {
    set.Edit();
    set.FieldByName(field).SetValue(value);
    set.Post();
    return set.ApplyUpdates(-1);
  }

  // Queries the database afresh, so it shows what was really saved and not what either set holds.
  std::string Stored(const char* column) {
    return second_
        ->GetRecords("DtsPTemporal", std::string("SELECT ") + column + " FROM NM_CONTR",
                     data::TParams())
        .At(0, 0)
        .AsString();
  }

  std::string folder_;
  std::unique_ptr<appserver::SqliteAppServer> first_, second_;
  data::TClientDataSet mine_{"QryNmContr"}, theirs_{"QryNmContr"};
  std::vector<std::string> conflicts_;
};

TEST_F(LostUpdate, TheSecondSaveOfTheSameColumnIsAConflictNamingTheContract) {
  ASSERT_EQ(Save(theirs_, "SUE_BASI", 1500.0), 0);
  // This set still holds 1000 as the value it read, while the file now has 1500.
  EXPECT_EQ(Save(mine_, "SUE_BASI", 2000.0), 1);
  ASSERT_EQ(conflicts_.size(), 1u);
  EXPECT_EQ(conflicts_[0],
            "Record not found or changed by another user: NM_CONTR COD_EMPR = 1, COD_EMPL = 100, "
            "NRO_CONT = 7");
  EXPECT_EQ(Stored("SUE_BASI"), "1500");
}

TEST_F(LostUpdate, ChangesToOtherColumnsMerge) {
  ASSERT_EQ(Save(theirs_, "SUE_BASI", 1500.0), 0);
  // COD_CARG still has the value this set read, so its stale salary does not matter. The later
  // saves also show that a set does not conflict with its own earlier ones.
  EXPECT_EQ(Save(mine_, "COD_CARG", "GER01"), 0);
  EXPECT_EQ(Save(mine_, "FEC_INGR", rt::EncodeDate(2024, 3, 1)), 0);
  EXPECT_EQ(Save(mine_, "OBS_ERV2", "nota"), 0) << "empty text read as null still matches";
  EXPECT_TRUE(conflicts_.empty());
  EXPECT_EQ(Stored("SUE_BASI"), "1500");
  EXPECT_EQ(Stored("COD_CARG"), "GER01");
  EXPECT_EQ(Stored("OBS_ERV2"), "nota");
}

TEST_F(LostUpdate, MatchingByKeyOnlyOverwritesAsBefore) {
  // The row is now found by its key alone; the 1000 read is not compared with the stored 1500, and
  // the last save wins.
  mine_.SetUpdateMode(data::TUpdateMode::WhereKeyOnly);
  ASSERT_EQ(Save(theirs_, "SUE_BASI", 1500.0), 0);
  EXPECT_EQ(Save(mine_, "SUE_BASI", 2000.0), 0);
  EXPECT_EQ(Stored("SUE_BASI"), "2000");
}

}  // namespace
