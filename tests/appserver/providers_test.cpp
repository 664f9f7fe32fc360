// Providers: their own statements, the client's statements, parameters and
// the columns of the packets they answer with.
#include <gtest/gtest.h>

#include "appserver/ProviderCatalogue.h"
#include "data/Params.h"
#include "fixtures/Backends.h"
#include "fixtures/ServerFixture.h"
#include "rt/Exception.h"

namespace {

using data::TFieldType;
using fixtures::InsertContract;

// Reads through GetRecords and writes through EjecutarSQL are checked for rows, column
// descriptions and exact error texts, on each database backend. SetUp builds server_, and the
// parameterised tests insert their own rows before asking for a packet; Temporal is the short way
// to send a client statement. The two ProviderCatalogue tests stand apart: they feed configuration
// text straight to Load, so they need neither the fixture nor a database.
class ProvidersTest : public fixtures::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A skip raised in the base SetUp returns from that function only, so it is tested again here
    // before a server is built for a backend that is being skipped.
    if (IsSkipped()) return;
    server_ = Server();
  }

  // DtsPTemporal has no statement of its own, so sql must hold one; an empty text is refused, as a
  // case further down shows.
  data::TDataPacket Temporal(const std::string& sql, const data::TParams& params = {}) {
    return server_->GetRecords("DtsPTemporal", sql, params);
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
};

TEST_P(ProvidersTest, ContractProviderAnswersWithItsOwnStatementAndColumns) {
  InsertContract(*server_, 1, 1234, "1", {{"SUE_BASI", 1500000.5}, {"COD_CARG", "CAR01"}});
  // The empty text asks for the provider's own statement, and the lower-case name shows that
  // providers are found whatever the case of their letters.
  const data::TDataPacket packet = server_->GetRecords("dtspnmcontr", "", data::TParams());
  ASSERT_EQ(packet.ColumnCount(), 115u);
  ASSERT_EQ(packet.RowCount(), 1u);

  struct Expected {
    const char* Name;
    TFieldType Type;
    int Size;
    bool Fixed, Required, Key, Identity;
  };
  // A sample of the 115 columns, picked so that fixed and varying strings, required and optional
  // fields, key fields and the identity column are all represented.
  const Expected columns[] = {
      {"COD_EMPR", TFieldType::SmallInt, 0, false, true, true, false},
      {"COD_EMPL", TFieldType::Float, 0, false, true, true, false},
      {"NRO_CONT", TFieldType::String, 12, true, true, true, false},
      {"FEC_INGR", TFieldType::DateTime, 0, false, true, false, false},
      {"FEC_VENC", TFieldType::DateTime, 0, false, false, false, false},
      {"RES_NOMB", TFieldType::String, 20, false, false, false, false},
      {"COD_NIV1", TFieldType::Integer, 0, false, false, false, false},
      {"CAS_CONT", TFieldType::Integer, 0, false, false, false, true},
  };
  for (const Expected& e : columns) {
    const int c = packet.IndexOf(e.Name);
    // A missing column gives a negative index, so the test stops here rather than index Columns
    // with it.
    ASSERT_GE(c, 0) << e.Name;
    const data::TColumnDesc& d = packet.Columns[c];
    EXPECT_EQ(d.DataType, e.Type) << e.Name;
    EXPECT_EQ(d.Size, e.Size) << e.Name;
    EXPECT_EQ(d.FixedChar, e.Fixed) << e.Name;
    EXPECT_EQ(d.Required, e.Required) << e.Name;
    EXPECT_EQ(d.Flags.InKey, e.Key) << e.Name;
    EXPECT_EQ(d.AutoIncrement, e.Identity) << e.Name;
  }
  // Pins the position as well as the presence: the identity column comes directly after RMT_PLAN.
  EXPECT_EQ(packet.Columns[packet.IndexOf("RMT_PLAN") + 1].Name, "CAS_CONT");
  EXPECT_EQ(packet.At(0, packet.IndexOf("COD_EMPL")), rt::Variant(1234.0));
  // The test passes no FEC_INGR, so this date is the one InsertContract fills in by default;
  // FEC_VENC below has no default and stays null.
  EXPECT_EQ(packet.At(0, packet.IndexOf("FEC_INGR")), rt::Variant(rt::EncodeDate(2024, 2, 1)));
  EXPECT_EQ(packet.At(0, packet.IndexOf("SUE_BASI")), rt::Variant(1500000.5));
  EXPECT_EQ(packet.At(0, packet.IndexOf("COD_CARG")), rt::Variant("CAR01"));
  EXPECT_TRUE(packet.At(0, packet.IndexOf("FEC_VENC")).IsNull());
}

TEST_P(ProvidersTest, ClientStatementTakesTypedParametersByName) {
  // Only contract 2 passes the filter: contract 1 starts on 2023-05-01, before the 2024-01-01
  // limit, and the third row belongs to company 2. That gives MAX(NRO_CONT) '2' and a count of 1.
  InsertContract(*server_, 1, 10, "1", {{"FEC_INGR", rt::EncodeDate(2023, 5, 1)}});
  InsertContract(*server_, 1, 10, "2", {{"FEC_INGR", rt::EncodeDate(2024, 5, 1)}});
  InsertContract(*server_, 2, 10, "1");
  data::TParams params;
  params.CreateParam(TFieldType::SmallInt, "PSMCOD_EMPR").Value = 1;
  params.CreateParam(TFieldType::Float, "PFLCOD_EMPL").Value = 10;
  params.CreateParam(TFieldType::DateTime, "PDTFECHA").Value = rt::EncodeDate(2024, 1, 1);
  // The statement spells one parameter in lower case and uses it twice, so binding has to go by
  // name, ignoring case, and fill each use. AND binds tighter than OR, and the last branch holds 1
  // = 0, so it adds no rows.
  const data::TDataPacket packet = Temporal(
      "SELECT MAX(NRO_CONT) NRO_CONT, MAX(FEC_INGR) ULTIMA, COUNT(1) CONTEO FROM NM_CONTR WHERE "
      "COD_EMPR = "
      ":psmcod_empr AND COD_EMPL = :PFLCOD_EMPL AND FEC_INGR > :PDTFECHA OR (COD_EMPR = "
      ":PSMCOD_EMPR AND 1 = 0)",
      params);
  ASSERT_EQ(packet.RowCount(), 1u);
  EXPECT_EQ(packet.At(0, 0), rt::Variant("2"));
  // MAX over a date column is still described as DateTime, although the result column is an
  // expression and not a table field.
  EXPECT_EQ(packet.Columns[1].DataType, TFieldType::DateTime);
  EXPECT_EQ(packet.At(0, 1), rt::Variant(rt::EncodeDate(2024, 5, 1)));
  EXPECT_EQ(packet.Columns[2].DataType, TFieldType::LargeInt);
  EXPECT_EQ(packet.At(0, 2), rt::Variant(1));
}

TEST_P(ProvidersTest, ParameterValueWithQuotesAndSqlStaysAValue) {
  // Pasted into the SQL text, this value would close a literal and begin a DELETE; bound as a
  // parameter, it has to come back character for character.
  const std::string hostile = "x'); DELETE FROM NM_CONTR; --";
  InsertContract(*server_, 1, 1, "1");
  fixtures::InsertRow(*server_, "BP_VENRE",
                      {{"COD_EMPR", 1}, {"RMT_ENTR", 1}, {"COD_EMPL", 1.0}, {"NRO_CONT", "1"}});
  data::TParams params;
  params.CreateParam(TFieldType::String, "PSTTEXTO").Value = hostile;
  EXPECT_EQ(Temporal("SELECT :PSTTEXTO", params).At(0, 0), rt::Variant(hostile));

  // EjecutarSQL takes the statement followed by its values in the order of the placeholders,
  // without names: the text goes to :P_OBS and 1.0 to :P_EMPL. The last argument receives the
  // error text, printed if the status is not 0.
  std::vector<rt::Variant> args = {
      rt::Variant::Array{"UPDATE BP_VENRE SET COD_MDEJ = :P_OBS WHERE COD_EMPL = :P_EMPL", hostile,
                         1.0},
      rt::Variant::Array{}, ""};
  ASSERT_EQ(server_->CallMethod("EjecutarSQL", args), rt::Variant(0)) << args[2].AsString();
  EXPECT_EQ(Temporal("SELECT COUNT(*) FROM NM_CONTR").At(0, 0), rt::Variant(1));
  const data::TDataPacket rows = Temporal("SELECT COD_MDEJ FROM BP_VENRE");
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 0), rt::Variant(hostile));
}

TEST_P(ProvidersTest, BadRequestsAreRefusedWithAClearError) {
  struct Case {
    const char* Provider;
    const char* Sql;
    const char* Message;
  };
  // One case for each stage a request can fail at: finding the provider, counting statements,
  // having a statement, binding values, and the database itself. PostgreSQL folds unquoted names
  // to lower case, hence no_table in its message.
  const Case cases[] = {
      {"DtsPNoExiste", "SELECT 1", "Provider 'DtsPNoExiste' not found on the application server"},
      {"DtsPTemporal", "SELECT 1; DELETE FROM NM_CONTR",
       "The SQL text holds 2 statements; only one statement may be sent at a time"},
      {"DtsPTemporal", "",
       "Provider 'DtsPTemporal' has no statement of its own and the client sent none"},
      {"DtsPTemporal", "SELECT :PFALTA", "Parameter 'PFALTA' has no value"},
      {"DtsPTemporal", "SELECT * FROM NO_TABLE",
       OnPostgres() ? "relation \"no_table\" does not exist" : "no such table: NO_TABLE"},
  };
  // Gives the DELETE in the second case a row to remove, so the final count of 1 proves that it
  // did not run.
  InsertContract(*server_, 1, 1, "1");
  for (const Case& c : cases) {
    try {
      server_->GetRecords(c.Provider, c.Sql, data::TParams());
      ADD_FAILURE() << "no error for " << c.Sql;
    } catch (const rt::Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  EXPECT_EQ(Temporal("SELECT COUNT(*) FROM NM_CONTR").At(0, 0), rt::Variant(1));
}

TEST(ProviderCatalogue, ReadsBlocksWithStatementsOverSeveralLines) {
  appserver::ProviderCatalogue catalogue;
  // Indented lines, by spaces or a tab, continue the value above and keep their line break and
  // indentation. The key list is split at semicolons and trimmed.
  catalogue.Load(
      "# comment\n"
      "[DtsPGnPelmf]\n"
      "sql = SELECT VAL_VARI\n"
      "  FROM GN_PELMF\n"
      "\tWHERE COD_VARI = :PCODVARI\n"
      "[DtspExpDcon]\n"
      "table = NM_DECON\n"
      "keys = COD_EMPR; COD_VARI\n"
      "identity = RMT_DECO\n",
      "test");
  const appserver::Provider* pelmf = catalogue.Find("DTSPGNPELMF");
  ASSERT_NE(pelmf, nullptr);
  EXPECT_EQ(pelmf->Sql, "SELECT VAL_VARI\n  FROM GN_PELMF\n\tWHERE COD_VARI = :PCODVARI");
  const appserver::Provider* decon = catalogue.Find("DtsPExpDcon");
  ASSERT_NE(decon, nullptr);
  EXPECT_EQ(decon->MainTable, "NM_DECON");
  EXPECT_EQ(decon->KeyFields, (std::vector<std::string>{"COD_EMPR", "COD_VARI"}));
  EXPECT_EQ(decon->IdentityField, "RMT_DECO");
  EXPECT_EQ(catalogue.Find("DtsPOtro"), nullptr);
}

TEST(ProviderCatalogue, MalformedLinesAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"table = X\n", "test:1: expected [name] or key = value"},
      {"[A]\nsize = 3\n", "test:2: unknown key 'size'"},
      {"[A]\n[a]\n", "test:2: provider a named twice"},
  };
  // Each text gets a new catalogue, so the provider A of one case cannot count as a duplicate in
  // the next. [A] and [a] clash because names ignore case.
  for (const auto& [text, message] : cases) {
    appserver::ProviderCatalogue catalogue;
    try {
      catalogue.Load(text, "test");
      ADD_FAILURE() << text;
    } catch (const rt::Exception& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

// A script run after the server started may change a table: the columns of
// a statement read before it are described again.
TEST_P(ProvidersTest, AScriptThatChangesATableRenewsTheColumnsOfItsReads) {
  // Both reads send the identical text, so column descriptions remembered from the first would
  // show up as a wrong count in the second.
  const std::string sql = "SELECT * FROM GN_USUAR";
  const size_t before = Temporal(sql).ColumnCount();
  server_->Execute("ALTER TABLE GN_USUAR ADD COLUMN ZZ_NUEV VARCHAR(5)");
  const data::TDataPacket after = Temporal(sql);
  ASSERT_EQ(after.ColumnCount(), before + 1);
  EXPECT_EQ(after.Columns.back().Name, "ZZ_NUEV");
  EXPECT_EQ(after.Columns.back().Size, 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProvidersTest, fixtures::AllBackends(), fixtures::BackendName);

}  // namespace
