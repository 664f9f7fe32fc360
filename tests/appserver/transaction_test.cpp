// The client transaction: writes of applies and methods land together on
// commit, vanish on rollback, and stay unseen by other connections meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <filesystem>

#include "data/Params.h"
#include "fixtures/Backends.h"
#include "fixtures/ServerFixture.h"
#include "rt/Exception.h"

namespace {

using data::TUpdateKind;

// Two servers share one database: writer_ opens transactions and writes, while reader_ shows what
// another connection can see at each moment. WriteThree adds one row to each of three tables by
// two routes, and Counts reduces those tables to a short text, so "000" and "111" tell nothing
// from everything. Each test calls BeginTransaction before its writes and ends with Commit or
// Rollback; what is checked is which rows survive and who sees them.
class TransactionTest : public fixtures::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped()) return;
    // The process id keeps parallel runs apart. A parameterised test's name contains a slash, so
    // the path has one more level, and create_directories is needed to make both.
    dir_ = std::filesystem::temp_directory_path() /
           ("zn_appserver_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    writer_ = Open();
    reader_ = Open();
  }
  void TearDown() override {
    // Both servers are closed before the folder holding their database file is removed.
    writer_.reset();
    reader_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::unique_ptr<appserver::SqliteAppServer> Open() {
    appserver::ServerOptions options = fixtures::MemoryOptions();
    // A file replaces the in-memory database of the default options, because an in-memory one
    // would not be shared by the two servers.
    options.DatabasePath = (dir_ / "suite.db").string();
    return Server(options);
  }

  // Two applies (a company and an employee) and an EjecutarSQL (a leaders'
  // group member).
  void WriteThree() {
    data::TDelta company;
    company.MainTable = "GN_EMPRE";
    company.Columns = {fixtures::DeltaColumn("COD_EMPR"), fixtures::DeltaColumn("NOM_EMPR")};
    company.KeyColumns = {0};
    // An insert has no key values; each change gives a column position, an empty old value and the
    // new value, so this is company 7 named Siete.
    company.Records = {{TUpdateKind::Insert, {}, {{0, {}, 7}, {1, {}, "Siete"}}}};
    // A failed ASSERT leaves only this helper, not the test that called it; the counts checked
    // afterwards would then differ too.
    ASSERT_EQ(writer_->ApplyUpdates("DtsPTemporal", company, 0).ErrorCount(), 0);

    data::TDelta employee;
    employee.MainTable = "BI_EMPLE";
    employee.Columns = {fixtures::DeltaColumn("COD_EMPR"), fixtures::DeltaColumn("COD_EMPL"),
                        fixtures::DeltaColumn("NOM_EMPL")};
    employee.KeyColumns = {0, 1};
    employee.Records = {{TUpdateKind::Insert, {}, {{0, {}, 7}, {1, {}, 70.0}, {2, {}, "Eva"}}}};
    ASSERT_EQ(writer_->ApplyUpdates("DtsPTemporal", employee, 0).ErrorCount(), 0);

    std::vector<rt::Variant> args = {
        rt::Variant::Array{
            "INSERT INTO GN_WUGRU (COD_EMPR, COD_GUSW, COD_USUA) VALUES (1, 1, :P_USUA)", "ANA"},
        rt::Variant::Array{}, ""};
    ASSERT_EQ(writer_->CallMethod("EjecutarSQL", args), rt::Variant(0)) << args[2].AsString();
  }

  static std::string Counts(appserver::SqliteAppServer& server) {
    // One statement reads all three counts, so they describe the same moment. Each must stay below
    // 10 for the digits to remain unambiguous.
    return server
        .GetRecords("DtsPTemporal",
                    "SELECT CAST((SELECT COUNT(*) FROM GN_EMPRE) AS VARCHAR(9)) || "
                    "CAST((SELECT COUNT(*) FROM BI_EMPLE) AS VARCHAR(9)) || "
                    "CAST((SELECT COUNT(*) FROM GN_WUGRU) AS VARCHAR(9))",
                    data::TParams())
        .At(0, 0)
        .AsString();
  }

  std::filesystem::path dir_;
  std::unique_ptr<appserver::SqliteAppServer> writer_, reader_;
};

TEST_P(TransactionTest, RollbackUndoesEveryWriteSinceBegin) {
  writer_->BeginTransaction();
  EXPECT_TRUE(writer_->InTransaction());
  WriteThree();
  // The writer sees its own rows before the commit, which shows that there was something for the
  // rollback to undo.
  EXPECT_EQ(Counts(*writer_), "111");
  writer_->Rollback();
  EXPECT_FALSE(writer_->InTransaction());
  EXPECT_EQ(Counts(*writer_), "000");
  EXPECT_EQ(Counts(*reader_), "000");
}

TEST_P(TransactionTest, CommitLandsEveryWriteAndOthersSeeThemOnlyThen) {
  writer_->BeginTransaction();
  WriteThree();
  EXPECT_EQ(Counts(*reader_), "000");
  writer_->Commit();
  EXPECT_EQ(Counts(*reader_), "111");
  // A server opened after the commit finds the rows too, so they are in the database and not just
  // in the state of the two earlier connections.
  EXPECT_EQ(Counts(*Open()), "111");
}

TEST_P(TransactionTest, FailedApplyInsideATransactionUndoesOnlyItself) {
  writer_->BeginTransaction();
  WriteThree();
  data::TDelta duplicate;
  duplicate.MainTable = "GN_EMPRE";
  duplicate.Columns = {fixtures::DeltaColumn("COD_EMPR")};
  duplicate.KeyColumns = {0};
  // Company 8 would be accepted, but 7 already exists from WriteThree. With no errors allowed the
  // whole apply is undone, so the commit leaves "111" and not "211".
  duplicate.Records = {{TUpdateKind::Insert, {}, {{0, {}, 8}}},
                       {TUpdateKind::Insert, {}, {{0, {}, 7}}}};
  EXPECT_EQ(writer_->ApplyUpdates("DtsPTemporal", duplicate, 0).ErrorCount(), 1);
  EXPECT_TRUE(writer_->InTransaction());
  writer_->Commit();
  EXPECT_EQ(Counts(*reader_), "111");
}

TEST_P(TransactionTest, WritesAfterTheDatabaseUndidTheTransactionAreRefused) {
  writer_->BeginTransaction();
  WriteThree();
  // A conflict resolved by rollback undoes the whole transaction (on
  // PostgreSQL any failed statement spoils it).
  EXPECT_THROW(writer_->Execute(std::string(OnPostgres() ? "INSERT" : "INSERT OR ROLLBACK") +
                                " INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (7, 'x')"),
               rt::Exception);
  data::TDelta company;
  company.MainTable = "GN_EMPRE";
  company.Columns = {fixtures::DeltaColumn("COD_EMPR")};
  company.KeyColumns = {0};
  // Company 9 breaks no rule of its own, so only the lost transaction can cause the refusal. Had
  // it been written outside a transaction, the reader would count "100" at the end.
  company.Records = {{TUpdateKind::Insert, {}, {{0, {}, 9}}}};
  try {
    writer_->ApplyUpdates("DtsPTemporal", company, 0);
    ADD_FAILURE() << "the apply ran outside the client transaction";
  } catch (const rt::Exception& e) {
    EXPECT_STREQ(e.what(), "The transaction was undone by the database");
  }
  // The client's transaction counts as open until it calls Rollback, even though the database has
  // already dropped the work.
  EXPECT_TRUE(writer_->InTransaction());
  writer_->Rollback();
  EXPECT_FALSE(writer_->InTransaction());
  EXPECT_EQ(Counts(*reader_), "000");
}

TEST_P(TransactionTest, TwoSessionsNeverGetTheSameRowIdentifier) {
  // The first session holds its number in an open transaction; the second
  // asks for the next one meanwhile and gets it once the first commits.
  writer_->BeginTransaction();
  std::vector<rt::Variant> first = {rt::Variant::Array{1, "NM_CONTR", "RMT_IMAG"}};
  const long long mine = writer_->CallMethod("GenerarRMT", first).AsInteger();
  // Written by the second thread and read by this one, after join.
  std::atomic<long long> theirs{0};
  std::thread other([&] {
    std::vector<rt::Variant> args = {rt::Variant::Array{1, "NM_CONTR", "RMT_IMAG"}};
    theirs = reader_->CallMethod("GenerarRMT", args).AsInteger();
  });
  // Gives the other session time to ask while the transaction is open. If it starts later the
  // result is the same, since it then finds the committed number.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Must come before join: the other thread may be waiting for this commit, and joining first
  // would leave each waiting for the other.
  writer_->Commit();
  other.join();
  EXPECT_EQ(theirs, mine + 1);
}

TEST_P(TransactionTest, MisusedTransactionCallsAreErrors) {
  EXPECT_THROW(writer_->Commit(), rt::Exception);
  EXPECT_THROW(writer_->Rollback(), rt::Exception);
  writer_->BeginTransaction();
  // The refused second begin leaves the first transaction open, otherwise the Rollback below would
  // throw and fail the test.
  EXPECT_THROW(writer_->BeginTransaction(), rt::Exception);
  writer_->Rollback();
}

INSTANTIATE_TEST_SUITE_P(Backends, TransactionTest, fixtures::AllBackends(), fixtures::BackendName);

}  // namespace
