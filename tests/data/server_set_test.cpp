// Client data sets against the real in-process application server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "fixtures/ServerFixture.h"
#include "rt/Exception.h"

namespace {

using data::TClientDataSet;
using data::TReconcileAction;
using data::TUpdateKind;
using data::TUpdateStatus;

// The parameter is 1 in SetUp, so the row with COD_EMPR 2 stays out of ds, though Stored() does
// show it. Ordering by COD_EMPL puts employee 100 first and 200 last, which tests rely on when
// they call Last, or Delete without a Locate.
constexpr const char* kStatement =
    "SELECT COD_EMPR, COD_EMPL, NRO_CONT, SUE_BASI, IND_ACTI, CAS_CONT, FEC_CONT, FEC_INGR,"
    " FEC_DEJA, COD_TNOM, ACT_USUA, ACT_HORA, ACT_ESTA FROM NM_CONTR"
    " WHERE COD_EMPR = :PCODEMPR ORDER BY COD_EMPL";

// Each test starts with three stored contracts, two of them visible in ds, which is open on
// employee 100 with no changes pending. Tests change rows through ds, or behind its back with
// server->Execute, and compare ds with what Stored() finds in the database.
class ServerSetTest : public ::testing::Test {
 protected:
  // Tests that loop over cases also call this by hand, after closing ds, since the assignment
  // below destroys the server it was opened on. Only the database and the rows start afresh: ds is
  // the same object, so its AutoApply setting and event handlers carry over unless the test sets
  // them again.
  void SetUp() override {
    server = fixtures::MemoryServer();
    fixtures::InsertContract(*server, 1, 100, "1", {{"SUE_BASI", 1000.0}, {"CAS_CONT", 1}});
    fixtures::InsertContract(*server, 1, 200, "1", {{"SUE_BASI", 2000.0}, {"CAS_CONT", 2}});
    fixtures::InsertContract(*server, 2, 300, "1", {{"SUE_BASI", 3000.0}, {"CAS_CONT", 3}});
    ds.SetRemoteServer(server.get());
    ds.SetProviderName("DtsPNmContr");
    ds.SetCommandText(kStatement);
    ds.Params().Ensure("PCODEMPR").SetAsSmallInt(1);
    ds.Open();
  }

  // What the database holds now, read through another data set.
  std::vector<std::string> Stored() {
    // A second set is used so that the answer comes from the database and not from the rows and
    // changes held in ds. Each row reads COD_EMPL/NRO_CONT/SUE_BASI, as in 100/1/1500. COD_EMPR
    // sorts first, so employee 300 comes last whatever is added for COD_EMPR 1.
    TClientDataSet check("Chk");
    check.SetRemoteServer(server.get());
    check.SetProviderName("DtsPNmContr");
    check.SetCommandText(
        "SELECT COD_EMPL, NRO_CONT, SUE_BASI FROM NM_CONTR ORDER BY COD_EMPR, COD_EMPL, NRO_CONT");
    check.Open();
    std::vector<std::string> rows;
    for (; !check.Eof(); check.Next())
      rows.push_back(check.FieldByName("COD_EMPL").AsString() + "/" +
                     check.FieldByName("NRO_CONT").AsString() + "/" +
                     check.FieldByName("SUE_BASI").AsString());
    return rows;
  }

  // Leaves the cursor on the employee. With AutoApply on, the Post sends the change at once, so
  // reconcile handlers run, or the server's error is thrown, inside this call. A failed
  // ASSERT_TRUE ends only this helper, not the calling test.
  void SetSalary(double employee, double salary) {
    ASSERT_TRUE(ds.Locate("COD_EMPL", employee));
    ds.Edit();
    ds.FieldByName("SUE_BASI").SetAsFloat(salary);
    ds.Post();
  }

  // Appends a contract with the columns the table requires.
  void AppendContract(double employee, const std::string& number) {
    // CAS_CONT is left unset, as the server assigns it when the row is stored. The cursor stays on
    // the new record after the Post.
    ds.Append();
    ds.FieldByName("COD_EMPR").SetAsInteger(1);
    ds.FieldByName("COD_EMPL").SetAsFloat(employee);
    ds.FieldByName("NRO_CONT").SetAsString(number);
    ds.FieldByName("SUE_BASI").SetAsFloat(500);
    for (const char* date : {"FEC_CONT", "FEC_INGR", "FEC_DEJA", "ACT_HORA"})
      ds.FieldByName(date).SetAsDateTime(fixtures::FixtureNow());
    ds.FieldByName("COD_TNOM").SetAsInteger(1);
    ds.FieldByName("ACT_USUA").SetAsString("ADMIN");
    ds.FieldByName("ACT_ESTA").SetAsString("A");
    ds.Post();
  }

  // Declared before ds and so destroyed after it: ds holds a plain pointer to this server.
  std::unique_ptr<appserver::SqliteAppServer> server;
  TClientDataSet ds{"QryNmContr"};
};

TEST_F(ServerSetTest, OpensThroughTheProviderWithTheServersColumns) {
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.FieldByName("NRO_CONT").Size(), 12);
  EXPECT_TRUE(ds.FieldByName("NRO_CONT").FixedChar());
  // The key flags arrive with the columns from the server; no field was defined by hand here.
  EXPECT_TRUE(ds.FieldByName("COD_EMPL").ProviderFlags().InKey);
  EXPECT_FALSE(ds.FieldByName("SUE_BASI").ProviderFlags().InKey);
  EXPECT_EQ(ds.FieldByName("FEC_INGR").AsDateTime().Value, rt::EncodeDate(2024, 2, 1).Value);

  // The last one set of CommandText and SQL is the statement.
  ds.Close();
  // SetUp gave the statement through CommandText; filling SQL afterwards replaces it, and the
  // SetCommandText further down replaces SQL in turn.
  ds.SQL().Clear();
  ds.SQL().Add("SELECT COD_EMPL FROM NM_CONTR");
  ds.SQL().Add("WHERE COD_EMPR = 2");
  ds.Open();
  EXPECT_EQ(ds.FieldCount(), 1);
  EXPECT_EQ(ds.FieldByName("COD_EMPL").AsInteger(), 300);
  ds.Close();
  ds.SetCommandText("SELECT NRO_CONT FROM NM_CONTR WHERE COD_EMPL = 200");
  ds.Open();
  EXPECT_EQ(ds.FieldByName("NRO_CONT").AsString(), "1");

  ds.Close();
  ds.SetCommandText("SELECT NADA FROM NM_CONTR");
  EXPECT_THROW(ds.Open(), rt::Exception);
  // A statement the server rejects leaves the set closed, so it can be given another provider or
  // statement right away.
  EXPECT_FALSE(ds.Active());
  ds.SetProviderName("DtsPNoExiste");
  EXPECT_THROW(ds.Open(), rt::Exception);
}

TEST_F(ServerSetTest, PersistentFieldsKeepTheirDefinitions) {
  TClientDataSet typed("QryNmContr");
  typed.SetRemoteServer(server.get());
  typed.SetProviderName("DtsPNmContr");
  typed.SetCommandText(kStatement);
  typed.Params().Ensure("PCODEMPR").SetAsSmallInt(1);
  // Fields added before Open fix the structure: the statement returns 13 columns, but the set
  // shows just these two.
  typed.AddField("COD_EMPL", data::TFieldType::Float).SetDisplayLabel("Código Empleado");
  typed.AddField("SUE_BASI", data::TFieldType::Currency);
  typed.Open();
  EXPECT_EQ(typed.FieldCount(), 2);
  EXPECT_EQ(typed.FieldByName("COD_EMPL").DisplayLabel(), "Código Empleado");
  EXPECT_TRUE(typed.FieldByName("COD_EMPL").ProviderFlags().InKey);  // from the server
  typed.Close();
  // A field with no matching column makes Open fail, and the message names both the set and the
  // field.
  typed.AddField("NO_EXISTE", data::TFieldType::Integer);
  try {
    typed.Open();
    FAIL() << "no error";
  } catch (const rt::Exception& e) {
    EXPECT_STREQ(e.what(), "QryNmContr: Field 'NO_EXISTE' not found");
  }
}

TEST_F(ServerSetTest, AutoApplySendsEachPostAndDeleteAtOnce) {
  ds.SetAutoApply(true);
  SetSalary(100, 1500);
  // The Post has already stored the row, so the log is empty and the record counts as unmodified
  // without a call to ApplyUpdates.
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::Unmodified);
  AppendContract(150, "7");
  EXPECT_EQ(ds.ChangeCount(), 0);
  // The stored contracts have 1, 2 and 3, so the next number is 4. It shows in the open record
  // without a Refresh.
  EXPECT_EQ(ds.FieldByName("CAS_CONT").AsInteger(), 4);  // assigned by the server
  ASSERT_TRUE(ds.Locate("COD_EMPL", 200));
  ds.Delete();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1500", "150/7/500", "300/1/3000"}));
  // Nothing is left for these to do.
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  ds.CancelUpdates();
  // Employees 100 and 150. The delete of 200 is already stored, so CancelUpdates cannot bring it
  // back.
  EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(ServerSetTest, WithoutAutoApplyChangesWaitForApplyUpdates) {
  SetSalary(100, 1500);
  AppendContract(150, "7");
  ASSERT_TRUE(ds.Locate("COD_EMPL", 200));
  ds.Delete();
  EXPECT_EQ(ds.ChangeCount(), 3);
  // Still the rows from SetUp: one edit, one insert and one delete are waiting in the log.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1000", "200/1/2000", "300/1/3000"}));
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1500", "150/7/500", "300/1/3000"}));
}

TEST_F(ServerSetTest, KeyChangesFindTheRowByTheOldKey) {
  ASSERT_TRUE(ds.Locate("COD_EMPL", 200));
  ds.Edit();
  ds.FieldByName("NRO_CONT").SetAsString("2");
  ds.Post();
  ds.Edit();
  // A second key change before any apply. The server must look for the row under 1, the last
  // stored key; it has never seen the 2 in between.
  ds.FieldByName("NRO_CONT").SetAsString("3");
  ds.Post();
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1000", "200/3/2000", "300/1/3000"}));
  // After the apply, 3 has become the old key. If the record still remembered 1, this delete would
  // not find its row.
  ds.Delete();
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1000", "300/1/3000"}));
}

TEST_F(ServerSetTest, AfterApplyUpdatesSeesTheStoredRowStillInTheChangeLog) {
  ds.SetAutoApply(true);
  std::vector<std::string> seen;
  // Runs after the server has stored the record but before it leaves the log, so status and old
  // values can still be read, for instance to write a history.
  ds.AfterApplyUpdates = [&](data::TDataSet& d) {
    seen.push_back(std::to_string(static_cast<int>(d.UpdateStatus())) + " old " +
                   d.FieldByName("SUE_BASI").OldValue().AsString() + " new " +
                   d.FieldByName("SUE_BASI").AsString());
    // Opens another data set from inside the handler, which works only if the row can already be
    // read by then.
    seen.push_back("stored " + Stored()[0]);
  };
  SetSalary(100, 1500);
  // Employee 50 sorts before 100, so Stored()[0] is now the new row. An inserted record has no old
  // value, hence the two spaces in the expected "old  new 500".
  AppendContract(50, "9");
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                std::to_string(static_cast<int>(TUpdateStatus::Modified)) + " old 1000 new 1500",
                "stored 100/1/1500",
                std::to_string(static_cast<int>(TUpdateStatus::Inserted)) + " old  new 500",
                "stored 50/9/500"}));
  EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::Unmodified);
}

TEST_F(ServerSetTest, KeyViolationReachesReconcileWithTheRecordCurrent) {
  std::vector<std::string> seen;
  ds.OnReconcileError = [&](data::TDataSet& d, const data::EReconcileError& e, TUpdateKind kind,
                            TReconcileAction& action) {
    seen.push_back(d.FieldByName("COD_EMPL").AsString());
    EXPECT_EQ(e.Kind, data::TApplyErrorKind::KeyViolation) << e.what();
    EXPECT_EQ(kind, TUpdateKind::Insert);
    // Cancel gives up the change: for an insert, the record leaves the set.
    action = TReconcileAction::Cancel;
  };
  SetSalary(200, 2500);
  AppendContract(100, "1");  // the key of an existing contract
  ds.First();
  // The result counts refused records, not stored ones: the salary of employee 200 went in and the
  // insert did not.
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"100"}));
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.RecordCount(), 2);  // the refused insert was backed out
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1000", "200/1/2500", "300/1/3000"}));
}

TEST_F(ServerSetTest, RowChangedBySomeoneElseIsAConflictForEachAction) {
  // changesLeft and salaryShown are what ds holds after the action. Skip, Abort, Correct and Merge
  // keep the edit pending with 1500 showing; Cancel and Refresh drop it and show 1000 again.
  struct Case {
    TReconcileAction action;
    int changesLeft;
    double salaryShown;
  } cases[] = {
      {TReconcileAction::Skip, 1, 1500},    {TReconcileAction::Abort, 1, 1500},
      {TReconcileAction::Correct, 1, 1500}, {TReconcileAction::Merge, 1, 1500},
      {TReconcileAction::Cancel, 0, 1000},  {TReconcileAction::Refresh, 0, 1000},
  };
  for (const Case& c : cases) {
    ds.Close();  // a fresh world per case
    SetUp();
    ds.SetAutoApply(true);
    // Changes the key behind the set's back. The update then looks for contract 1 of employee 100,
    // finds no row and is reported as RowNotFound.
    server->Execute("UPDATE NM_CONTR SET NRO_CONT = '5' WHERE COD_EMPL = 100");
    int calls = 0;
    ds.OnReconcileError = [&](data::TDataSet&, const data::EReconcileError& e, TUpdateKind kind,
                              TReconcileAction& action) {
      ++calls;
      EXPECT_EQ(e.Kind, data::TApplyErrorKind::RowNotFound);
      EXPECT_EQ(kind, TUpdateKind::Modify);
      action = c.action;
    };
    // AutoApply makes the Post inside this call reach the handler. As a handler is set, the
    // refusal is not thrown.
    SetSalary(100, 1500);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.ChangeCount(), c.changesLeft) << static_cast<int>(c.action);
    EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").AsFloat(), c.salaryShown)
        << static_cast<int>(c.action);
    EXPECT_EQ(Stored()[0], "100/5/1000");  // never silently written
  }
}

TEST_F(ServerSetTest, ReconcileCorrectionLandsOnTheRefusedRecordWithTheNextApply) {
  SetSalary(100, 1500);
  ds.Last();  // the cursor on employee 200
  server->Execute("UPDATE NM_CONTR SET NRO_CONT = '5' WHERE COD_EMPL = 100");
  int scrolls = 0;
  // One counter for both events: ApplyUpdates has to visit the refused record and come back
  // without either of them firing.
  ds.BeforeScroll = ds.AfterScroll = [&](data::TDataSet&) { ++scrolls; };
  std::vector<std::string> seen;
  ds.OnReconcileError = [&](data::TDataSet& d, const data::EReconcileError&, TUpdateKind,
                            TReconcileAction& action) {
    seen.push_back(d.FieldByName("COD_EMPL").AsString());
    // The handler edits but does not post. The set completes the edit itself: afterwards it is in
    // Browse state, and the 1600 goes out with the next apply.
    d.Edit();
    d.FieldByName("SUE_BASI").SetAsFloat(1600);
    action = TReconcileAction::Correct;
  };
  // Correct does not retry within the same call: the record still counts as refused and the
  // handler has run just once.
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"100"}));
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(ds.State(), data::TDataSetState::Browse);
  EXPECT_DOUBLE_EQ(ds.FieldByName("COD_EMPL").AsFloat(), 200);  // the cursor is back
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").AsFloat(), 2000);
  EXPECT_EQ(ds.ChangeCount(), 1);

  // Gives the row its old key back so that the pending update can find it.
  server->Execute("UPDATE NM_CONTR SET NRO_CONT = '1' WHERE COD_EMPL = 100");
  ds.OnReconcileError = nullptr;
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1600", "200/1/2000", "300/1/3000"}));
}

TEST_F(ServerSetTest, ReconcileOfADeletedRecordReadsItAndRefusesToEditIt) {
  // The set opens on its first record, and after the delete the cursor is on employee 200.
  ds.Delete();  // employee 100
  server->Execute("UPDATE NM_CONTR SET NRO_CONT = '5' WHERE COD_EMPL = 100");
  std::vector<std::string> seen;
  ds.OnReconcileError = [&](data::TDataSet& d, const data::EReconcileError&, TUpdateKind kind,
                            TReconcileAction& action) {
    EXPECT_EQ(kind, TUpdateKind::Delete);
    // The deleted record is no longer among the visible rows, yet it is made current here so that
    // its values can be read.
    seen.push_back(d.FieldByName("COD_EMPL").AsString());
    EXPECT_THROW(d.Edit(), rt::Exception);
    action = TReconcileAction::Cancel;
  };
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"100"}));
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.RecordCount(), 2);
  // Cancelling the delete puts employee 100 back in front, but the cursor stays on 200.
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").AsFloat(), 2000);
}

TEST_F(ServerSetTest, StoredRowsLeaveTheChangeLogEvenWhenAHandlerRaises) {
  enum class Raiser { AfterApplyUpdates, OnReconcileError };
  for (Raiser raiser : {Raiser::AfterApplyUpdates, Raiser::OnReconcileError}) {
    ds.Close();  // a fresh world per case
    SetUp();
    AppendContract(50, "9");   // stored
    AppendContract(100, "1");  // refused: key violation
    // A generic lambda that takes any arguments, so the same object fits both handler signatures.
    const auto fail = [](auto&&...) { throw rt::Exception("history write failed"); };
    if (raiser == Raiser::AfterApplyUpdates)
      ds.AfterApplyUpdates = fail;
    else
      ds.OnReconcileError = fail;
    EXPECT_THROW(ds.ApplyUpdates(-1), rt::Exception);
    // Employee 50 is stored, so it must be out of the log although a handler threw. Were it still
    // there, the next apply would insert it again, hit its own key and report 2 errors instead of
    // 1.
    EXPECT_EQ(ds.ChangeCount(), 1) << static_cast<int>(raiser);
    // Both handlers are cleared for the apply below and for the next round, since SetUp does not
    // reset them.
    ds.AfterApplyUpdates = nullptr;
    ds.OnReconcileError = nullptr;
    EXPECT_EQ(ds.ApplyUpdates(-1), 1);  // only the refused insert again
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"50/9/500", "100/1/1000", "200/1/2000", "300/1/3000"}));
  }
}

TEST_F(ServerSetTest, AutoApplyWithoutReconcileHandlerRaisesTheServersError) {
  ds.SetAutoApply(true);
  server->Execute("DELETE FROM NM_CONTR WHERE COD_EMPL = 100");
  // With AutoApply the caller has no error count to look at, so without a handler the refusal is
  // thrown from Post. A direct ApplyUpdates would just return it in the count.
  EXPECT_THROW(SetSalary(100, 1500), rt::Exception);
  // The edit is not lost: it stays pending on the current record and can be applied again or
  // cancelled.
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::Modified);
}

TEST_F(ServerSetTest, NothingIsWrittenWhenTheApplyFailsAsAWhole) {
  SetSalary(100, 1500);
  AppendContract(100, "1");  // refused: key violation
  // Without room for an error the server undoes the good record too.
  EXPECT_EQ(ds.ApplyUpdates(0), 1);
  // The good record was undone on the server, so it must stay pending together with the refused
  // one.
  EXPECT_EQ(ds.ChangeCount(), 2);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1000", "200/1/2000", "300/1/3000"}));

  // A server failure of the whole apply reaches the caller; the log stays.
  ds.SetMainTable("NO_EXISTE");
  // The -1 allows any number of refused records, but a table that does not exist is no refusal of
  // a single record, so it is thrown.
  EXPECT_THROW(ds.ApplyUpdates(-1), rt::Exception);
  EXPECT_EQ(ds.ChangeCount(), 2);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1000", "200/1/2000", "300/1/3000"}));

  // With -1 the good record lands and the refused one stays pending.
  ds.SetMainTable("NM_CONTR");
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"100/1/1500", "200/1/2000", "300/1/3000"}));
}

TEST_F(ServerSetTest, ColumnsJoinedFromOtherTablesStayOutOfTheApply) {
  // The statement uses an inner join, so without this row it would return no contracts at all.
  fixtures::InsertRow(*server, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Acme"}});
  ds.Close();
  ds.SetCommandText(
      "SELECT C.COD_EMPR, C.COD_EMPL, C.NRO_CONT, C.SUE_BASI, E.NOM_EMPR,"
      " E.COD_EMPR AS EMPR_JOIN FROM NM_CONTR C"
      " JOIN GN_EMPRE E ON E.COD_EMPR = C.COD_EMPR WHERE C.COD_EMPR = :PCODEMPR");
  ds.Open();
  EXPECT_EQ(ds.FieldByName("NOM_EMPR").AsString(), "Acme");
  // Not written back, so never required of the user.
  EXPECT_FALSE(ds.FieldByName("EMPR_JOIN").Required());
  // Where a column comes from decides, not what it holds: EMPR_JOIN is the other table's COD_EMPR,
  // while the contract's own COD_EMPR stays required.
  EXPECT_FALSE(ds.FieldByName("EMPR_JOIN").ProviderFlags().InUpdate);
  EXPECT_TRUE(ds.FieldByName("COD_EMPR").Required());
  SetSalary(200, 2600);
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  EXPECT_EQ(Stored()[1], "200/1/2600");
}

TEST_F(ServerSetTest, ValuesReadKeepTheFieldRulesOfFixedCharAndEmptyText) {
  // COD_CARG is stored with two trailing blanks and FOL_CONT as an empty text, not as NULL.
  fixtures::InsertContract(*server, 1, 400, "1", {{"COD_CARG", "AB  "}, {"FOL_CONT", ""}});
  ds.Close();
  ds.SetCommandText("SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_CARG, FOL_CONT FROM NM_CONTR");
  ds.Open();
  ASSERT_TRUE(ds.Locate("COD_EMPL", 400));
  EXPECT_EQ(ds.FieldByName("COD_CARG").AsString(), "AB");
  EXPECT_TRUE(ds.FieldByName("FOL_CONT").IsNull());
  // The filter compares with the value as the field gives it, so 'AB' matches although the
  // database holds blanks after it.
  ds.SetFilter("COD_CARG = 'AB'");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(ServerSetTest, ExpressionAndJoinedColumnsTakeAnyTextAndStayOutOfTheApply) {
  fixtures::InsertRow(*server, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Acme"}});
  ds.Close();
  // The condition COD_EMPL > 999 matches no contract, so the set has to work out its fields from
  // the statement alone.
  ds.SetCommandText(
      "SELECT C.COD_EMPR, C.COD_EMPL, C.NRO_CONT, C.SUE_BASI, C.CAS_CONT, C.FEC_CONT, C.FEC_INGR,"
      " C.FEC_DEJA, C.COD_TNOM, C.ACT_USUA, C.ACT_HORA, C.ACT_ESTA,"
      " (SELECT E.NOM_EMPR FROM GN_EMPRE E WHERE E.COD_EMPR = C.COD_EMPR) AS NOM_EMPR,"
      " C.OBS_ERVA || '' AS OBS FROM NM_CONTR C WHERE C.COD_EMPR = :PCODEMPR AND C.COD_EMPL > 999");
  ds.Open();  // no rows: the expression columns are typed without values
  EXPECT_FALSE(ds.FieldByName("NOM_EMPR").ProviderFlags().InUpdate);
  EXPECT_FALSE(ds.FieldByName("OBS").ProviderFlags().InWhere);
  AppendContract(50, "9");
  ds.Edit();
  // These two fields got their type without seeing a value, so they must keep a longer, accented
  // text whole.
  ds.FieldByName("NOM_EMPR").SetAsString("María José Compañía");
  ds.FieldByName("OBS").SetAsString("Contrato a término fijo");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NOM_EMPR").AsString(), "María José Compañía");
  EXPECT_EQ(ds.FieldByName("OBS").AsString(), "Contrato a término fijo");
  // The record carries values in two columns that are not written back, and it is still stored
  // without error.
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(Stored()[0], "50/9/500");
}

TEST_F(ServerSetTest, RefreshReadsTheRowsAgainKeepingThePosition) {
  ds.Last();
  server->Execute("UPDATE NM_CONTR SET SUE_BASI = 2222 WHERE COD_EMPL = 200");
  int scrolls = 0;
  ds.AfterScroll = [&](data::TDataSet&) { ++scrolls; };
  ds.Refresh();
  // Still on the second record, now with the new salary, and no scroll was announced for it.
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").AsFloat(), 2222);
  EXPECT_EQ(scrolls, 0);
  // Leaves a pending change, as AutoApply is off. The scroll count is checked before this, because
  // Locate moves the cursor.
  SetSalary(100, 1);
  EXPECT_THROW(ds.Refresh(), rt::Exception);  // pending changes would be lost
  EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(ServerSetTest, PostWithoutARealChangeSendsNothing) {
  ds.SetAutoApply(true);
  // With the row gone and no reconcile handler, any update sent would make the Post below throw.
  server->Execute("DELETE FROM NM_CONTR WHERE COD_EMPL = 100");
  ds.Edit();
  ds.FieldByName("SUE_BASI").SetAsFloat(1000);  // the value it had
  ds.Post();
  EXPECT_EQ(ds.ChangeCount(), 0);
}

}  // namespace

namespace {

TEST_F(ServerSetTest, OpeningAnnouncesItsStateWithTheFirstRecordCurrent) {
  // SetUp has already opened ds, and the event to watch is the one that Open raises.
  ds.Close();
  data::TDataSource source(&ds);
  std::vector<std::string> seen;
  source.OnStateChange = [&](data::TDataSource&) {
    if (ds.Active()) seen.push_back(ds.FieldByName("COD_EMPL").AsString());
  };
  ds.Open();
  // One entry only: the active state is announced once, and by then employee 100 can already be
  // read.
  EXPECT_EQ(seen, (std::vector<std::string>{"100"}));
}

}  // namespace
