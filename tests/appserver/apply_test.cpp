// Applying a client's changes to a provider's main table.
#include <gtest/gtest.h>

#include "data/Params.h"
#include "fixtures/Backends.h"
#include "fixtures/ServerFixture.h"
#include "rt/Exception.h"

namespace {

using data::TApplyErrorKind;
using data::TDeltaRecord;
using data::TUpdateKind;
using fixtures::InsertContract;

// A delta on NM_CONTR over a few of its columns, keyed by the contract key.
class ApplyTest : public fixtures::BackendTest {
 protected:
  enum Column {
    kEmpr,
    kEmpl,
    kNro,
    kSueBasi,
    kCasCont,
    kFecCont,
    kFecIngr,
    kFecDeja,
    kCodTnom,
    kActUsua,
    kActHora,
    kActEsta
  };

  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped()) return;
    server_ = Server();
    const char* names[] = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "SUE_BASI", "CAS_CONT", "FEC_CONT",
                           "FEC_INGR", "FEC_DEJA", "COD_TNOM", "ACT_USUA", "ACT_HORA", "ACT_ESTA"};
    for (const char* name : names) delta_.Columns.push_back(fixtures::DeltaColumn(name));
    delta_.KeyColumns = {kEmpr, kEmpl, kNro};
    // These cases are about finding rows by their key; matching the old
    // values of changed columns is the lost-update tests' subject.
    delta_.UpdateMode = data::TUpdateMode::WhereKeyOnly;
  }

  static std::vector<rt::Variant> Key(int company, double employee, const char* number) {
    return {company, employee, number};
  }

  // An insert of a complete contract; `casCont` null or 0 asks the server.
  static TDeltaRecord Insert(double employee, const char* number, rt::Variant casCont) {
    const rt::TDateTime day = rt::EncodeDate(2024, 1, 2);
    TDeltaRecord r{TUpdateKind::Insert, {}, {}};
    const rt::Variant values[] = {1,   employee, number, 100.0, casCont, day,
                                  day, day,      1,      "U",   day,     "A"};
    for (int c = 0; c < 12; ++c) r.Changes.push_back({c, rt::Variant::Null(), values[c]});
    return r;
  }

  static TDeltaRecord Modify(std::vector<rt::Variant> key,
                             std::vector<data::TDeltaChange> changes) {
    return {TUpdateKind::Modify, std::move(key), std::move(changes)};
  }

  static TDeltaRecord Delete(std::vector<rt::Variant> key) {
    return {TUpdateKind::Delete, std::move(key), {}};
  }

  data::TApplyResult Apply(int maxErrors = -1) {
    return server_->ApplyUpdates("DtsPNmContr", delta_, maxErrors);
  }

  rt::Variant Scalar(const std::string& sql) {
    return server_->GetRecords("DtsPTemporal", sql, data::TParams()).At(0, 0);
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
  data::TDelta delta_;
};

TEST_P(ApplyTest, InsertsUpdatesAndDeletesLand) {
  InsertContract(*server_, 1, 10, "1", {{"SUE_BASI", 50.0}, {"OBS_ERV2", "kept"}});
  InsertContract(*server_, 1, 20, "1");
  delta_.Records = {Insert(30, "1", 5), Modify(Key(1, 10, "1"), {{kSueBasi, 50.0, 75.5}}),
                    Delete(Key(1, 20, "1"))};
  const data::TApplyResult result = Apply();
  EXPECT_EQ(result.ErrorCount(), 0);
  EXPECT_TRUE(result.AssignedValues.empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NM_CONTR"), rt::Variant(2));
  EXPECT_EQ(Scalar("SELECT CAS_CONT FROM NM_CONTR WHERE COD_EMPL = 30"), rt::Variant(5));
  EXPECT_EQ(Scalar("SELECT FEC_INGR FROM NM_CONTR WHERE COD_EMPL = 30"),
            rt::Variant(rt::EncodeDate(2024, 1, 2)));
  // The update wrote only the changed column.
  EXPECT_EQ(Scalar("SELECT SUE_BASI || '/' || OBS_ERV2 FROM NM_CONTR WHERE COD_EMPL = 10"),
            rt::Variant("75.5/kept"));
}

TEST_P(ApplyTest, UpdateFindsTheRowByItsOldKey) {
  InsertContract(*server_, 1, 10, "1");
  delta_.Records = {Modify(Key(1, 10, "1"), {{kNro, "1", "2"}, {kSueBasi, 0.0, 9.0}})};
  EXPECT_EQ(Apply().ErrorCount(), 0);
  EXPECT_EQ(Scalar("SELECT NRO_CONT FROM NM_CONTR"), rt::Variant("2"));
  EXPECT_EQ(Scalar("SELECT SUE_BASI FROM NM_CONTR"), rt::Variant(9.0));
}

TEST_P(ApplyTest, EachFailedRecordIsReportedAndTheOthersLand) {
  InsertContract(*server_, 1, 10, "1");
  delta_.Records = {Insert(10, "1", 7),                               // key taken
                    Modify(Key(1, 99, "1"), {{kSueBasi, 0.0, 1.0}}),  // no such row
                    Delete(Key(1, 98, "1")),                          // no such row
                    Modify(Key(1, 10, "9"), {}),  // no such row, nothing changed
                    Insert(11, "1", 8)};
  const data::TApplyResult result = Apply(-1);
  ASSERT_EQ(result.ErrorCount(), 4);
  const std::pair<size_t, TApplyErrorKind> expected[] = {{0, TApplyErrorKind::KeyViolation},
                                                         {1, TApplyErrorKind::RowNotFound},
                                                         {2, TApplyErrorKind::RowNotFound},
                                                         {3, TApplyErrorKind::RowNotFound}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(result.Errors[i].Record, expected[i].first);
    EXPECT_EQ(result.Errors[i].Kind, expected[i].second) << result.Errors[i].Message;
    EXPECT_FALSE(result.Errors[i].Message.empty());
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NM_CONTR"), rt::Variant(2));
}

TEST_P(ApplyTest, NothingIsWrittenWhenTheApplyFailsAsAWhole) {
  InsertContract(*server_, 1, 10, "1");
  // More failures than allowed: the good records are undone too.
  delta_.Records = {Insert(11, "1", 8), Modify(Key(1, 10, "1"), {{kSueBasi, 0.0, 1.0}}),
                    Insert(10, "1", 9)};
  const data::TApplyResult result = Apply(0);
  ASSERT_EQ(result.ErrorCount(), 1);
  EXPECT_EQ(result.Errors[0].Record, 2u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NM_CONTR WHERE SUE_BASI IS NULL"), rt::Variant(1));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NM_CONTR"), rt::Variant(1));

  // A column the table lacks fails the apply before anything is written.
  delta_.Columns.push_back(fixtures::DeltaColumn("NO_COLUMN"));
  delta_.Records = {Insert(12, "1", 3)};
  EXPECT_THROW(Apply(), rt::Exception);
  delta_.Columns.pop_back();
  // So does an unknown provider, and a provider without a main table.
  EXPECT_THROW(server_->ApplyUpdates("DtsPNada", delta_, -1), rt::Exception);
  EXPECT_THROW(server_->ApplyUpdates("DtsPTemporal", delta_, -1), rt::Exception);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NM_CONTR"), rt::Variant(1));
}

TEST_P(ApplyTest, ServerAssignsTheIdentityWhenTheClientSendsZeroOrNull) {
  InsertContract(*server_, 1, 10, "1", {{"CAS_CONT", 41}});
  delta_.Records = {Insert(11, "1", 0), Insert(12, "1", rt::Variant::Null()), Insert(13, "1", 100)};
  const data::TApplyResult result = Apply();
  ASSERT_EQ(result.ErrorCount(), 0);
  ASSERT_EQ(result.AssignedValues.size(), 2u);
  EXPECT_EQ(result.AssignedValues[0].Record, 0u);
  EXPECT_EQ(result.AssignedValues[0].Column, kCasCont);
  EXPECT_EQ(result.AssignedValues[0].Value, rt::Variant(42));
  EXPECT_EQ(result.AssignedValues[1].Record, 1u);
  EXPECT_EQ(result.AssignedValues[1].Value, rt::Variant(43));
  const data::TDataPacket rows = server_->GetRecords(
      "DtsPTemporal", "SELECT CAS_CONT FROM NM_CONTR ORDER BY COD_EMPL", data::TParams());
  std::string numbers;
  for (size_t r = 0; r < rows.RowCount(); ++r) numbers += (r ? "," : "") + rows.At(r, 0).AsString();
  EXPECT_EQ(numbers, "41,42,43,100");
}

TEST_P(ApplyTest, KeyFieldsOfTheProviderServeWhenTheDeltaNamesNone) {
  InsertContract(*server_, 1, 10, "1");
  delta_.KeyColumns.clear();
  delta_.Records = {Delete(Key(1, 10, "1  "))};
  EXPECT_EQ(Apply().ErrorCount(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NM_CONTR"), rt::Variant(0));
}

INSTANTIATE_TEST_SUITE_P(Backends, ApplyTest, fixtures::AllBackends(), fixtures::BackendName);

}  // namespace
