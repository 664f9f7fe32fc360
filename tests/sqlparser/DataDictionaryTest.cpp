/*
 * Exercises the table dictionary against two sources: a remote server reached through a counting
 * wrapper, and a SQLite connection read through its catalogue. The plain tests add names and
 * compare what was stored with how many remote calls it took. The fixture tests open a fresh
 * in-memory database each, build the schema plus three small tables, and read columns or keys as
 * the fetch options say. Connection and options are set before Add, because Add does the reading.
 */
#include "sqlparser/DataDictionary.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "fixtures/ServerFixture.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace sqlparser {
namespace {

// The embedded server of the fixtures, counting the remote calls made to it.
class CountingServer : public data::IAppServer {
 public:
  CountingServer() : server_(fixtures::MemoryServer()) {}
  data::TDataPacket GetRecords(const std::string& provider, const std::string& commandText,
                               const data::TParams& params) override {
    return server_->GetRecords(provider, commandText, params);
  }
  data::TApplyResult ApplyUpdates(const std::string& provider, const data::TDelta& delta,
                                  int maxErrors) override {
    return server_->ApplyUpdates(provider, delta, maxErrors);
  }
  rt::Variant CallMethod(const std::string& method, std::vector<rt::Variant>& args) override {
    // Counted before the failure check, so a call that throws counts as well; the failed-read test
    // relies on this for its total of 2.
    ++calls;
    if (failing) throw rt::Exception("connection lost");
    return server_->CallMethod(method, args);
  }
  std::string DriverName() const override { return server_->DriverName(); }
  void BeginTransaction() override { server_->BeginTransaction(); }
  void Commit() override { server_->Commit(); }
  void Rollback() override { server_->Rollback(); }
  bool InTransaction() const override { return server_->InTransaction(); }
  // Direct access to the embedded server, past the counter and the failure switch.
  appserver::SqliteAppServer& Inner() { return *server_; }

  int calls = 0;
  bool failing = false;

 private:
  std::unique_ptr<appserver::SqliteAppServer> server_;
};

TEST(DataDictionary, ReadsTheServersColumnsOnceForAnyCaseOfTheName) {
  // Declared before the dictionary, which receives its raw address: locals are destroyed in
  // reverse order, so the server outlives its user.
  CountingServer server;
  TZDiccTables dictionary;
  dictionary.SetDCOMConnection(&server);
  // The two names differ in padding and case, yet the second Add must find the entry of the first
  // and make no call.
  dictionary.Add("  nm_contr ");
  dictionary.Add("NM_CONTR");
  EXPECT_EQ(server.calls, 1);
  const TZDiccTableItem* contract = dictionary.Find("NM_CONTR");
  ASSERT_NE(contract, nullptr);
  EXPECT_TRUE(contract->isValid());
  EXPECT_TRUE(contract->ContainsFieldName("cod_empl"));
  EXPECT_TRUE(dictionary.ContainsKeyValue("nm_contr", " FEC_INGR "));
  EXPECT_FALSE(dictionary.ContainsKeyValue("NM_CONTR", "NO_SUCH"));
  // The remote read gives column names only.
  EXPECT_EQ(contract->TablePK.Fields.Count(), 0u);
  // With true the table name is put in front in its stored upper case, while the field keeps the
  // spelling passed in.
  EXPECT_EQ(dictionary.getTableFieldName("nm_contr", "cod_empl", true), "NM_CONTR.cod_empl");
  EXPECT_EQ(dictionary.getTableFieldName("nm_contr", "cod_empl", false), "cod_empl");
  // BI_EMPLE was never added, so the answer is an empty text rather than the bare field name.
  EXPECT_EQ(dictionary.getTableFieldName("BI_EMPLE", "cod_empl", false), "");
}

// A read that fails stores nothing, so the next use reads again; a table
// name reaches the server as a value, never as SQL.
TEST(DataDictionary, AFailedReadIsNotKept) {
  CountingServer server;
  TZDiccTables dictionary;
  dictionary.SetDCOMConnection(&server);
  server.failing = true;
  // The exception of the remote call does not leave Add; the missing entry is the only sign of the
  // failure.
  dictionary.Add("NM_CONTR");
  EXPECT_EQ(dictionary.Find("NM_CONTR"), nullptr);
  server.failing = false;
  dictionary.Add("NM_CONTR");
  ASSERT_NE(dictionary.Find("NM_CONTR"), nullptr);
  EXPECT_TRUE(dictionary.Find("NM_CONTR")->isValid());
  EXPECT_EQ(server.calls, 2);

  // The whole text is looked up as one name. Nothing is stored for it, so the count stays at 1.
  dictionary.Add("NM_CONTR'); DROP TABLE NM_CONTR; --");
  EXPECT_EQ(dictionary.Count(), 1u);
  EXPECT_NE(server.Inner().GetRecords("DtsPNmContr", "", {}).Columns.size(), 0u);
}

TEST(DataDictionary, WithoutAConnectionEntriesAreEmpty) {
  TZDiccTables dictionary;
  dictionary.Add("T");
  // Add ignores a blank name, which leaves T as the single entry.
  dictionary.Add("   ");
  EXPECT_EQ(dictionary.Count(), 1u);
  EXPECT_FALSE(dictionary.Find("T")->isValid());
  // AddOrSetValue does keep a blank name, and its entry is found under the empty text.
  dictionary.AddOrSetValue(" ", "x");
  EXPECT_NE(dictionary.Find(""), nullptr);
  // Giving the field along with the table stores both without any server.
  dictionary.Add("nm_contr", "cod_empl");
  EXPECT_TRUE(dictionary.ContainsKeyValue("NM_CONTR", "COD_EMPL"));
}

TEST(DataDictionary, RemoteCallsReportTheirError) {
  CountingServer server;
  rt::Variant out;
  std::string error;
  EXPECT_EQ(
      TZDiccTables::ExecRemoteFunctionTS(&server, "NoSuchFunction", rt::Variant(), out, error), 1);
  EXPECT_NE(error.find("NoSuchFunction"), std::string::npos);
  // After a failure the output is still an array, only empty, so a caller can walk it without
  // testing its type.
  EXPECT_TRUE(out.IsArray());
  EXPECT_TRUE(out.AsArray().empty());
  server.failing = true;
  EXPECT_EQ(TZDiccTables::ExecRemoteFunctionTS(&server, "Campos'Tabla", rt::Variant(), out, error),
            1);
  // The quote inside the function name is doubled within the quoted name, and the text of the
  // exception follows on a second line.
  EXPECT_EQ(error, "Error al llamar la función remota 'Campos''Tabla'\r\nError: connection lost");
}

TEST(DataDictionary, NamesAndKeysCompareWithoutCase) {
  TZDiccTablePairStrList names;
  EXPECT_EQ(names.Add("Cod_Empl"), 0);
  // A repeated name gives -1 and the first spelling stays, as the next check shows.
  EXPECT_EQ(names.Add(" COD_EMPL "), -1);
  EXPECT_EQ(names.Value("cod_empl"), "Cod_Empl");
  TZDiccTableConstraintItem key;
  key.Fields.Add("A");
  key.Fields.Add(" B ");
  EXPECT_EQ(key.AsString(), "A;B");
  EXPECT_EQ(TZDiccTableConstraintItem().AsString(), "");
}

// A SQLite database with the embedded server's schema and a table with keys,
// read through its catalogue.
class CatalogueDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // SQLite looks a collation up by name on the connection, so it is registered before any schema
    // text or query that may name it.
    sqlite3_create_collation(
        db_, "ZN_CI", SQLITE_UTF8, nullptr,
        [](void*, int n1, const void* a, int n2, const void* b) {
          // The texts come with lengths and no terminator, so only the shorter length is compared,
          // ignoring ASCII case. On a tie the shorter sorts first: "ab" against "ABC" compares two
          // characters and gives 2 - 3 = -1.
          return sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b),
                                  n1 < n2 ? n1 : n2) != 0
                     ? sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b),
                                        n1 < n2 ? n1 : n2)
                     : n1 - n2;
        });
    std::ifstream in(fixtures::SourceFile("db/schema.sql"));
    std::stringstream schema;
    schema << in.rdbuf();
    Exec(schema.str());
    // The columns are near misses for the row identifier search: rmt_x in ZT_PLAN is outside the
    // key, RMT_PLAN in ZT_LINK is also a foreign key, and A_RMT_X has the prefix in the middle.
    Exec(
        "CREATE TABLE ZT_PLAN (COD_EMPR INTEGER, RMT_PLAN INTEGER, rmt_x INTEGER, "
        "PRIMARY KEY (COD_EMPR, RMT_PLAN));"
        "CREATE TABLE ZT_LINK (COD_EMPR INTEGER, RMT_PLAN INTEGER, XRMT_A INTEGER, "
        "PRIMARY KEY (COD_EMPR, RMT_PLAN), "
        "FOREIGN KEY (COD_EMPR, RMT_PLAN) REFERENCES ZT_PLAN (COD_EMPR, RMT_PLAN));"
        "CREATE TABLE ZT_FREE (A_RMT_X INTEGER, rmt_x INTEGER, RMT_Y INTEGER);");
  }
  void TearDown() override { sqlite3_close(db_); }
  // A failed assertion returns from this helper only; the calling test goes on with the failure
  // recorded.
  void Exec(const std::string& sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
  }
  sqlite3* db_ = nullptr;
};

TEST_F(CatalogueDictionary, ReadsColumnsOfTheSchema) {
  TZDiccTables dictionary;
  dictionary.SetConnection(db_);
  dictionary.Add("nm_contr");
  const TZDiccTableItem* contract = dictionary.Find("NM_CONTR");
  ASSERT_NE(contract, nullptr);
  EXPECT_TRUE(contract->ContainsFieldName("COD_EMPL"));
  EXPECT_EQ(contract->TableNameDB, "NM_CONTR");
  EXPECT_TRUE(contract->TableFieldRMT.empty());  // keys are not read by default
  dictionary.Add("zt_plan");
  EXPECT_EQ(dictionary.Find("ZT_PLAN")->TableNameDB, "ZT_PLAN");
  // A name that is not a table reads as an empty entry, and changes nothing.
  dictionary.Add("X'); DROP TABLE NM_CONTR; --");
  EXPECT_FALSE(dictionary.Find("X'); DROP TABLE NM_CONTR; --")->isValid());
  // A new dictionary holds no entries, so a valid result here proves that the table is still in
  // the database.
  TZDiccTables again;
  again.SetConnection(db_);
  again.Add("NM_CONTR");
  EXPECT_TRUE(again.Find("NM_CONTR")->isValid());
}

TEST_F(CatalogueDictionary, FindsTheRowIdentifierAmongTheKeys) {
  TZDiccTables dictionary;
  dictionary.SetConnection(db_);
  // The options are bit flags; without the key flag the checks on keys below would find nothing.
  dictionary.SetFetchOnAddOptions(zdFaoFields | zdFaoKeyFields);
  dictionary.Add("ZT_PLAN");
  dictionary.Add("ZT_LINK");
  dictionary.Add("ZT_FREE");
  const TZDiccTableItem* plan = dictionary.Find("ZT_PLAN");
  EXPECT_EQ(plan->TablePK.AsString(), "COD_EMPR;RMT_PLAN");
  // Both columns belong to the key, but only RMT_PLAN starts with the prefix.
  EXPECT_EQ(plan->TableFieldRMT, "RMT_PLAN");
  // A key column that is also a foreign key is no row identifier.
  const TZDiccTableItem* link = dictionary.Find("ZT_LINK");
  EXPECT_TRUE(link->TableFKList.ContainsKeyWithField("RMT_PLAN"));
  EXPECT_EQ(link->TableFKList.Items().begin()->second.ReferenceTable, "ZT_PLAN");
  EXPECT_EQ(link->TableFieldRMT, "");
  // Without a primary key: the first such column as the catalogue spells it.
  EXPECT_EQ(dictionary.Find("ZT_FREE")->TableFieldRMT, "rmt_x");

  TZDiccTables keysOnly;
  keysOnly.SetConnection(db_);
  keysOnly.SetFetchOnAddOptions(zdFaoKeyFields);
  keysOnly.Add("ZT_PLAN");
  // Validity follows from the columns, which were not requested, although the keys were read and
  // gave the identifier.
  EXPECT_FALSE(keysOnly.Find("ZT_PLAN")->isValid());
  EXPECT_EQ(keysOnly.Find("ZT_PLAN")->TableFieldRMT, "RMT_PLAN");
}

TEST_F(CatalogueDictionary, TheSchemaNameComesFromTheSecurityParameters) {
  TZDiccTables dictionary;
  dictionary.SetConnection(db_);
  EXPECT_EQ(dictionary.SchemaName(), "");
  Exec("INSERT INTO GN_PSEGU (NOM_SQUE) VALUES (' dbo ')");
  // The same dictionary answered with an empty text before the insert, so that answer was not
  // kept. The stored value is trimmed.
  EXPECT_EQ(dictionary.SchemaName(), "dbo");
  // A schema the database does not have qualifies nothing.
  dictionary.Add("NM_CONTR");
  EXPECT_TRUE(dictionary.Find("NM_CONTR")->isValid());
}

}  // namespace
}  // namespace sqlparser
