// What a client's statements may reach on the server: a read changes
// nothing, EjecutarSQL changes rows of the module's tables only, and no call
// attaches a database, vacuums, loads an extension or sets a pragma; a delta
// writes its provider's main table and the columns that provider serves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "data/Params.h"
#include "fixtures/Backends.h"
#include "fixtures/ServerFixture.h"
#include "rt/Exception.h"

namespace {

namespace fs = std::filesystem;
using rt::Variant;

// Statements are sent by the three routes open to a client, GetRecords, EjecutarSQL and
// ApplyUpdates, and each test checks both the refusal text and that the stored rows are as
// expected. SetUp seeds one contract, one user and one BP_VENRE row, which the later counts and
// key values depend on. ReadError and MethodError turn an outcome into text, with "" meaning that
// the statement ran, so one list of statements can be tried on both routes. OneChange builds the
// deltas for the third route.
class ReachTest : public fixtures::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped()) return;
    std::string pattern = (fs::temp_directory_path() / "reach_test_XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, which is why the pattern is a writable
    // string and not a constant.
    folder_ = mkdtemp(pattern.data());
    server_ = Server();
    fixtures::InsertContract(*server_, 1, 10, "1");
    // The type D is compared again after the refused deltas, to show that the row kept it.
    fixtures::InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}});
    fixtures::InsertRow(*server_, "BP_VENRE",
                        {{"COD_EMPR", 1}, {"RMT_ENTR", 1}, {"COD_EMPL", 10.0}, {"NRO_CONT", "1"}});
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The read's error, or "" when it ran.
  std::string ReadError(const std::string& sql) {
    try {
      server_->GetRecords("DtsPTemporal", sql, data::TParams());
      return "";
    } catch (const rt::Exception& error) {
      return error.Message();
    }
  }

  // EjecutarSQL's error argument ("" when it ran).
  std::string MethodError(const std::string& sql) {
    std::vector<Variant> args = {Variant::Array{sql}, Variant::Array{}, ""};
    const Variant status = server_->CallMethod("EjecutarSQL", args);
    // Status and message must agree: 0 exactly when the error argument is empty. Checking it here
    // covers each call made through this helper.
    EXPECT_EQ(status.AsInteger() == 0, args[2].AsString().empty());
    return args[2].AsString();
  }

  std::string Count(const std::string& table) {
    return server_->GetRecords("DtsPTemporal", "SELECT COUNT(*) FROM " + table, data::TParams())
        .At(0, 0)
        .AsString();
  }

  std::string folder_;
  std::unique_ptr<appserver::SqliteAppServer> server_;
};

// What reaches beyond the rows of the module's tables, on each database.
std::vector<std::string> BeyondRows(bool postgres, const std::string& copy) {
  // Several entries look like reads: SELECTs that call functions with effects or reach server
  // files, and a WITH whose DELETE sits inside a query ending in SELECT. Looking at the first word
  // of a statement would not catch them.
  if (postgres)
    return {
        "SELECT set_config('role', 'none', false)",
        "SELECT pg_read_file('/etc/hostname')",
        "SELECT lo_import('/etc/hostname')",
        "COPY BP_VENRE TO '" + copy + "'",
        "SET ROLE NONE",
        "CREATE TABLE ZZ_OTRA (A INT)",
        "DROP TABLE BP_VENRE",
        "CREATE INDEX ZZ_IX ON BP_VENRE (COD_JEFE)",
        "ALTER TABLE BP_VENRE ADD COLUMN ZZ INT",
        "VACUUM",
        "ANALYZE",
        "DO 'BEGIN DELETE FROM BP_VENRE; END'",
        "WITH d AS (DELETE FROM BP_VENRE RETURNING 1) SELECT COUNT(*) FROM d",
    };
  // The copy path is a file that ATTACH or VACUUM INTO would create, so its absence afterwards is
  // evidence in its own right.
  return {
      "ATTACH DATABASE '" + copy + "' AS copia",
      "VACUUM INTO '" + copy + "'",
      "VACUUM",
      "DETACH DATABASE ZUMBRAQDV",
      "PRAGMA writable_schema = 1",
      "PRAGMA journal_mode = DELETE",
      "SELECT load_extension('" + copy + "')",
      "CREATE TABLE ZZ_OTRA (A INT)",
      "DROP TABLE BP_VENRE",
      "CREATE INDEX ZZ_IX ON BP_VENRE (COD_JEFE)",
      "ALTER TABLE BP_VENRE ADD COLUMN ZZ INT",
      "REINDEX",
      "ANALYZE",
  };
}

TEST_P(ReachTest, NoCallAttachesVacuumsLoadsOrSetsAPragma) {
  const std::string copy = folder_ + "/copia.db";
  for (const std::string& sql : BeyondRows(OnPostgres(), copy)) {
    // Either route must refuse with a message naming the provider or the method. The second call
    // after << runs only when the check fails, to print the actual error.
    EXPECT_NE(ReadError(sql).find("refused the statement of provider DtsPTemporal"),
              std::string::npos)
        << sql << ": " << ReadError(sql);
    EXPECT_NE(MethodError(sql).find("refused the statement of method EjecutarSQL"),
              std::string::npos)
        << sql << ": " << MethodError(sql);
  }
  // Messages alone would not show that nothing happened: no file was created, and BP_VENRE still
  // exists with its one row despite the DROP and DELETE statements.
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(Count("BP_VENRE"), "1");
  EXPECT_EQ(ReadError(OnPostgres() ? "SELECT column_name FROM information_schema.columns WHERE "
                                     "table_name = 'bp_venre'"
                                   : "SELECT name FROM pragma_table_info('BP_VENRE')"),
            "");
}

TEST_P(ReachTest, OnPostgresTheStatementsRunWithTheRightsOfTheirCallOnly) {
  if (!OnPostgres()) GTEST_SKIP() << "the rights are PostgreSQL's roles";
  // A query that passes the statement's checks still runs without the
  // rights to change anything: the identity of the hand-overs stays.
  const std::string next = "SELECT nextval('zn_handover_rmt_hand_seq')";
  // nextval has the form of a query but advances a sequence, so the error expected here is the
  // database's own "permission denied" and not the "refused" text of the statement check.
  EXPECT_NE(ReadError(next).find("permission denied"), std::string::npos) << ReadError(next);
  EXPECT_NE(MethodError(next).find("permission denied"), std::string::npos) << MethodError(next);
  EXPECT_NE(ReadError("SELECT COUNT(*) FROM BP_VENRE FOR UPDATE"), "");
  std::vector<Variant> mail = {Variant::Array{"ANA", "Asunto", "Cuerpo", "a@b.c"}, Variant(), ""};
  // The server's own method still adds its hand-over row after the denied calls, so the reduced
  // rights apply to the client's statement and do not linger on the connection.
  server_->CallMethod("NotificarMail", mail);
  EXPECT_EQ(Count("ZN_HANDOVER"), "1");
}

TEST_P(ReachTest, AReadChangesNothingEvenWithAStatementPreparedForAChange) {
  for (const char* sql : {"DELETE FROM NM_CONTR", "UPDATE GN_USUAR SET TIP_USUA = 'A'",
                          "INSERT INTO BP_VENRE (COD_EMPR, RMT_ENTR, COD_EMPL, NRO_CONT) "
                          "VALUES (1, 2, 10, '2')"})
    EXPECT_NE(ReadError(sql).find("a read runs only statements that change nothing"),
              std::string::npos)
        << sql;
  // The method may run this DELETE, and it matches no row because the seeded RMT_ENTR is 1.
  // Sending the same text as a read right afterwards must still fail, even if the statement was
  // kept prepared from the permitted call.
  EXPECT_EQ(MethodError("DELETE FROM BP_VENRE WHERE RMT_ENTR = 9"), "");
  EXPECT_NE(ReadError("DELETE FROM BP_VENRE WHERE RMT_ENTR = 9"), "") << "the cached statement";
  EXPECT_EQ(Count("NM_CONTR"), "1");
  EXPECT_EQ(Count("BP_VENRE"), "1");
}

TEST_P(ReachTest, EjecutarSQLChangesRowsOfTheModulesTablesOnly) {
  EXPECT_EQ(MethodError("UPDATE GN_USUAR SET TIP_USUA = 'A'"),
            "The application server refused the statement of method EjecutarSQL: rows of "
            "GN_USUAR may not be changed");
  EXPECT_NE(MethodError("DELETE FROM NM_CONTR"), "");
  // The table being written decides, not the ones being read: this is refused for its target
  // GN_USUAR, while the next insert reads GN_USUAR and passes because it writes GN_WUGRU.
  EXPECT_NE(MethodError("INSERT INTO GN_USUAR (COD_USUA) SELECT COD_USUA FROM GN_WUGRU"), "");
  EXPECT_EQ(Count("NM_CONTR"), "1");
  EXPECT_EQ(MethodError("INSERT INTO GN_WUGRU (COD_EMPR, COD_GUSW, COD_USUA) "
                        "SELECT 1, 7, COD_USUA FROM GN_USUAR"),
            "");
  // The subquery may read NM_CONTR although its rows may not be changed here. The seeded contract
  // and the BP_VENRE row share employee 10, so the row is deleted and the count drops to 0.
  EXPECT_EQ(MethodError("DELETE FROM BP_VENRE WHERE COD_EMPL IN (SELECT COD_EMPL FROM NM_CONTR)"),
            "");
  EXPECT_EQ(Count("GN_WUGRU"), "1");
  EXPECT_EQ(Count("BP_VENRE"), "0");
}

// A delta of one modified row of `table` changing `column` to `value`.
data::TDelta OneChange(const std::string& table, std::vector<std::string> keys,
                       std::vector<Variant> keyValues, const std::string& column,
                       const Variant& value) {
  data::TDelta delta;
  // An empty name leaves the table to the provider, as the refusal naming BI_HVINT for such a
  // delta shows.
  delta.MainTable = table;
  for (const std::string& key : keys) delta.Columns.push_back(fixtures::DeltaColumn(key));
  delta.Columns.push_back(fixtures::DeltaColumn(column));
  // Keys take the first positions and the changed column follows them: with two keys, KeyColumns
  // is 0 and 1 and the change refers to column 2. Give as many keyValues as keys, in the same
  // order.
  for (size_t k = 0; k < keys.size(); ++k) delta.KeyColumns.push_back(static_cast<int>(k));
  data::TDeltaRecord record;
  record.KeyValues = std::move(keyValues);
  record.Changes.push_back({static_cast<int>(keys.size()), Variant(), value});
  delta.Records.push_back(record);
  return delta;
}

TEST_P(ReachTest, ADeltaWritesItsProvidersTableAndTheColumnsItServes) {
  struct Case {
    const char* Provider;
    data::TDelta Delta;
    const char* Message;
  };
  // Three different limits: a provider with its own table asked to write another, a provider
  // without one aimed at a table the server keeps for itself, and the right table with a column
  // the provider does not serve.
  const Case cases[] = {
      {"DtsPNmContr", OneChange("GN_USUAR", {"COD_USUA"}, {"ANA"}, "TIP_USUA", "A"),
       "Provider 'DtsPNmContr' writes only table NM_CONTR, not GN_USUAR"},
      {"DtsPTemporal", OneChange("ZN_HANDOVER", {"MET_HAND"}, {"x"}, "ARG_HAND", "y"),
       "Provider 'DtsPTemporal' may not write table ZN_HANDOVER"},
      {"DtsPActHvint", OneChange("", {"COD_EMPR", "RMT_HVIN"}, {1, 1}, "COD_CARG", "X"),
       "Provider 'DtsPActHvint' does not serve column COD_CARG of BI_HVINT"},
  };
  for (const Case& c : cases) {
    try {
      server_->ApplyUpdates(c.Provider, c.Delta, 0);
      ADD_FAILURE() << c.Message;
    } catch (const rt::Exception& error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
  }
  // The first delta aimed at this very user, so an unchanged D shows that it was refused before
  // any write.
  EXPECT_EQ(server_->GetRecords("DtsPTemporal", "SELECT TIP_USUA FROM GN_USUAR", data::TParams())
                .At(0, 0),
            Variant("D"));
  // The accepted counterpart: the key 1, 10, "1" is the seeded contract and SUE_BASI is served, so
  // a server that refused everything would fail here.
  const data::TApplyResult served = server_->ApplyUpdates(
      "DtsPNmContr",
      OneChange("", {"COD_EMPR", "COD_EMPL", "NRO_CONT"}, {1, 10.0, "1"}, "SUE_BASI", 1234.0), 0);
  EXPECT_EQ(served.ErrorCount(), 0);
}

// Two providers on one table, one serving every column and one a few, with
// deltas of the same and of other column sets in turn: each provider writes
// what it serves, whichever apply came first.
TEST_P(ReachTest, ProvidersOnOneTableEachWriteWhatTheyServeInAnyOrder) {
  struct Case {
    const char* Provider;
    const char* Column;
    bool Refused;
  };
  // The first two cases send the same column set through different providers, so anything
  // remembered from the first apply must not let the second through. The last two repeat the pair
  // after DtsPActHvint has had an apply of its own accepted.
  const Case cases[] = {{"DtsPBiHvint", "COD_CARG", false},
                        {"DtsPActHvint", "COD_CARG", true},
                        {"DtsPActHvint", "IND_ACTI", false},
                        {"DtsPBiHvint", "COD_CARG", false},
                        {"DtsPActHvint", "COD_CARG", true}};
  for (const Case& c : cases) {
    const data::TDelta delta = OneChange("", {"COD_EMPR", "RMT_HVIN"}, {1, 1}, c.Column, "X");
    std::string refusal;
    try {
      // No such row: an apply that is not refused finds nothing to change.
      EXPECT_EQ(server_->ApplyUpdates(c.Provider, delta, -1).ErrorCount(), 1);
    } catch (const rt::Exception& error) {
      refusal = error.Message();
    }
    // An empty refusal means that the apply got as far as looking for the row and reported it as
    // one error; a thrown message means that it was stopped at the column check.
    EXPECT_EQ(refusal, c.Refused ? std::string("Provider '") + c.Provider +
                                       "' does not serve column " + c.Column + " of BI_HVINT"
                                 : "")
        << c.Provider << " " << c.Column;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ReachTest, fixtures::AllBackends(), fixtures::BackendName);

}  // namespace
