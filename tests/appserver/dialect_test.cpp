// Statements written for the suite's database run on the embedded server.
#include <gtest/gtest.h>

#include "appserver/Dialect.h"
#include "appserver/SqlFunctions.h"
#include "data/Params.h"
#include "fixtures/Backends.h"
#include "fixtures/ServerFixture.h"
#include "rt/DateTime.h"
#include "rt/Exception.h"

namespace {

using fixtures::InsertContract;
using fixtures::InsertRow;

class DialectTest : public fixtures::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped()) return;
    server_ = Server();
    InsertRow(*server_, "BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 10.0}, {"NOM_EMPL", "Ana"}});
    InsertRow(*server_, "BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 20.0}, {"NOM_EMPL", "Beto"}});
    InsertRow(*server_, "BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 30.0}, {"NOM_EMPL", "Ñandú"}});
    InsertContract(*server_, 1, 10, "0012", {{"COD_FREP", 20.0}, {"COD_CARG", "A1"}});
    InsertContract(*server_, 1, 20, "7", {{"COD_CARG", rt::Variant::Null()}});
  }

  // The first cell of the statement's first row.
  rt::Variant Scalar(const std::string& sql) {
    const data::TDataPacket packet = server_->GetRecords("DtsPTemporal", sql, data::TParams());
    EXPECT_EQ(packet.RowCount(), 1u) << sql;
    return packet.RowCount() ? packet.At(0, 0) : rt::Variant();
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
};

struct ScalarCase {
  const char* Sql;
  rt::Variant Expected;
};

TEST_P(DialectTest, RewrittenStatementsRunAndAnswerAsTheSuitesDatabase) {
  const ScalarCase cases[] = {
      {"SELECT TOP 1 NOM_EMPL FROM BI_EMPLE ORDER BY COD_EMPL DESC", "Ñandú"},
      {"SELECT TOP 1 NOM_EMPL FROM BI_EMPLE ORDER BY COD_EMPL -- the first", "Ana"},
      {"SELECT COUNT(*) FROM (SELECT TOP 2 COD_EMPL FROM BI_EMPLE ORDER BY COD_EMPL) X", 2},
      {"SELECT {IF ORA} (SELECT NOM_EMPL FROM BI_EMPLE WHERE BI_EMPLE.COD_EMPL = C.COD_FREP AND "
       "ROWNUM = 1){FI} {IF MSSQL} (SELECT TOP 1 NOM_EMPL FROM BI_EMPLE WHERE BI_EMPLE.COD_EMPL = "
       "C.COD_FREP) {FI} AS DTFNMBFREP FROM NM_CONTR C WHERE C.COD_EMPL = 10",
       "Beto"},
      {"select 1 {if mssql}+ 1{fi}{If Ora} + 100{Fi}", 2},
      {" SELECT MAX(CONVERT(DECIMAL(12,0), NRO_CONT)) AS MAXCONTRATO FROM NM_CONTR", 12},
      {" SELECT MAX(CAST(CAST (NRO_CONT AS NUMERIC(12,0)) AS INT)) AS MAXCONTRATO FROM NM_CONTR",
       12},
      {"SELECT CONVERT(VARCHAR(3), 'abcdef')", "abc"},
      {"SELECT CAST(12.7 AS INT)", 12},
      {"SELECT ISNULL(COD_CARG, 'none') FROM NM_CONTR WHERE COD_EMPL = 20", "none"},
      {"SELECT LEN('abc   ')", 3},
      {"SELECT LEN('ñandú')", 5},
      {"SELECT GETDATE()", fixtures::FixtureNow()},
      {"SELECT COUNT(*) FROM NM_CONTR WHERE FEC_INGR < GETDATE()", 2},
      {"SELECT UPPER('ñandú')", "ÑANDÚ"},
      {"SELECT 'TOP 5 -- CAST(x AS INT) :P ' || '{x}'", "TOP 5 -- CAST(x AS INT) :P {x}"},
  };
  for (const ScalarCase& c : cases) EXPECT_EQ(Scalar(c.Sql), c.Expected) << c.Sql;
}

TEST_P(DialectTest, DeleteWithoutFromRemovesTheRows) {
  for (const auto& [entry, contract] : {std::pair{1, "0012"}, std::pair{2, "7"}})
    InsertRow(*server_, "BP_VENRE",
              {{"COD_EMPR", 1}, {"RMT_ENTR", entry}, {"COD_EMPL", 10.0}, {"NRO_CONT", contract}});
  std::vector<rt::Variant> args = {
      rt::Variant::Array{"DELETE BP_VENRE WHERE COD_EMPR = :P_COD_EMPR   AND NRO_CONT = :P_NRO", 1,
                         "7"},
      rt::Variant::Array{}, ""};
  EXPECT_EQ(server_->CallMethod("EjecutarSQL", args), rt::Variant(0)) << args[2].AsString();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM BP_VENRE"), rt::Variant(1));
}

TEST_P(DialectTest, TextColumnsCompareWithoutCaseAndTrailingBlanks) {
  const ScalarCase cases[] = {
      {"SELECT COUNT(*) FROM BI_EMPLE WHERE NOM_EMPL = 'ANA'", 1},
      {"SELECT COUNT(*) FROM BI_EMPLE WHERE NOM_EMPL = 'ana   '", 1},
      {"SELECT COUNT(*) FROM BI_EMPLE WHERE NOM_EMPL = 'ñANDÚ'", 1},
      {"SELECT COUNT(*) FROM BI_EMPLE WHERE NOM_EMPL = 'Anas'", 0},
      {"SELECT COUNT(*) FROM NM_CONTR WHERE NRO_CONT = '0012  '", 1},
      {"SELECT COUNT(*) FROM BI_EMPLE WHERE 'ABC' = 'abc' COLLATE SQL_Latin1_General_CP1_CI_AS", 3},
      {"SELECT NOM_EMPL FROM BI_EMPLE ORDER BY NOM_EMPL DESC LIMIT 1", "Ñandú"},
  };
  for (const ScalarCase& c : cases) EXPECT_EQ(Scalar(c.Sql), c.Expected) << c.Sql;
}

TEST_P(DialectTest, CastOfTextThatIsNoNumberRaisesAnSqlError) {
  InsertContract(*server_, 1, 30, "A-1");
  const char* statements[] = {
      "SELECT MAX(CAST(CAST (NRO_CONT AS NUMERIC(12,0)) AS INT)) FROM NM_CONTR",
      "SELECT CONVERT(INT, 'abc')",
      "SELECT CAST('12.5' AS INT)",
      "SELECT CAST('x' AS FLOAT)",
  };
  for (const char* sql : statements)
    EXPECT_THROW(server_->GetRecords("DtsPTemporal", sql, data::TParams()), rt::Exception) << sql;
  try {
    server_->GetRecords("DtsPTemporal", "SELECT CONVERT(INT, 'abc')", data::TParams());
  } catch (const rt::Exception& e) {
    EXPECT_EQ(e.Message(),
              "Conversion failed when converting the varchar value 'abc' to data type int.");
  }
  EXPECT_THROW(Scalar("SELECT CAST(40000 AS SMALLINT)"), rt::Exception);
}

TEST_P(DialectTest, AttachedDatabaseIsReachedThroughItsDboPrefix) {
  appserver::ServerOptions options = fixtures::MemoryOptions();
  options.Attached.push_back({"ZUMBRAQDV", ":memory:", fixtures::SourceFile("db/schema.sql")});
  auto server = Server(options);
  server->Execute(
      "INSERT INTO ZUMBRAQDV.NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, FEC_CONT, FEC_INGR, FEC_DEJA, "
      "COD_TNOM, ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, IND_ACTI, TIP_CONT) VALUES (1, 5, '1', "
      "'2024-01-01', '2024-01-01', '2024-01-01', 1, 'U', '2024-01-01', 'A', 1, 'A', 'I')");
  data::TParams params;
  params.CreateParam(data::TFieldType::SmallInt, "PSM_COD_EMPR").Value = 1;
  const data::TDataPacket packet = server->GetRecords(
      "DtsPTemporal",
      "SELECT COUNT(1) NUM_EMPL FROM zumbraqdv.dbo.NM_CONTR WHERE COD_EMPR = :PSM_COD_EMPR AND "
      "IND_ACTI = 'A' AND TIP_CONT = 'I'",
      params);
  EXPECT_EQ(packet.At(0, 0), rt::Variant(1));
  EXPECT_EQ(server->GetRecords("DtsPTemporal", "SELECT COUNT(*) FROM NM_CONTR", params).At(0, 0),
            rt::Variant(0));
}

TEST_P(DialectTest, DatesWithATimeComeBackAsTheyWereBound) {
  const rt::TDateTime dates[] = {
      rt::TDateTime(rt::EncodeDate(1899, 12, 29).Value + rt::EncodeTime(6, 0, 0, 0).Value),
      rt::TDateTime(rt::EncodeDate(1850, 3, 1).Value + rt::EncodeTime(18, 30, 15, 500).Value),
      rt::TDateTime(rt::EncodeDate(2024, 2, 1).Value + rt::EncodeTime(12, 0, 0, 0).Value),
  };
  for (const rt::TDateTime date : dates) {
    data::TParams params;
    params.CreateParam(data::TFieldType::DateTime, "PFECHA").SetAsDateTime(date);
    const data::TDataPacket packet =
        server_->GetRecords("DtsPTemporal", "SELECT :PFECHA AS FEC", params);
    ASSERT_EQ(packet.RowCount(), 1u);
    EXPECT_NEAR(packet.At(0, 0).AsDateTime().Value, date.Value, 1e-9) << date.Value;
  }
}

TEST(DateText, IsNeverCutWhateverTheYear) {
  const rt::TDateTime last = rt::EncodeDate(9999, 12, 31);
  EXPECT_EQ(appserver::DateText(last), "9999-12-31 00:00:00");
  EXPECT_EQ(appserver::DateText(rt::TDateTime(last.Value + 1.5)), "10000-01-01 12:00:00");
  EXPECT_EQ(appserver::DateText(rt::TDateTime(last.Value + 1 + 1.0 / 86400000)),
            "10000-01-01 00:00:00.001");
  const double time = rt::EncodeTime(13, 4, 9, 7).Value;
  EXPECT_EQ(appserver::DateText(rt::TDateTime(rt::EncodeDate(2024, 3, 5).Value + time)),
            "2024-03-05 13:04:09.007");
  EXPECT_EQ(appserver::DateText(rt::EncodeDate(987, 1, 2)), "0987-01-02 00:00:00");
}

TEST(TranslateSql, ParametersBecomeOnePlaceholderPerDistinctName) {
  const appserver::TranslatedSql t = appserver::TranslateSql(
      "SELECT * FROM T WHERE A = :P_A AND B = ':P_B' AND C = :p_a AND D = :P_D", {});
  EXPECT_EQ(t.Text, "SELECT * FROM T WHERE A = ?1 AND B = ':P_B' AND C = ?1 AND D = ?2");
  EXPECT_EQ(t.ParamNames, (std::vector<std::string>{"P_A", "P_D"}));
  EXPECT_EQ(t.StatementCount, 1);
}

TEST(TranslateSql, CountsStatements) {
  const std::pair<const char*, int> cases[] = {
      {"SELECT 1", 1},
      {"SELECT 1;", 1},
      {"SELECT 1; -- done", 1},
      {"SELECT ';'", 1},
      {"SELECT 1; DROP TABLE NM_CONTR", 2},
      {"SELECT 1 /* ; */ ;; SELECT 2", 2},
  };
  for (const auto& [sql, count] : cases)
    EXPECT_EQ(appserver::TranslateSql(sql, {}).StatementCount, count) << sql;
}

TEST(TranslateSql, UnterminatedSectionIsAnError) {
  EXPECT_THROW(appserver::TranslateSql("SELECT 1 {IF MSSQL} + 1", {}), rt::Exception);
}

}  // namespace

namespace {

// Markers typed inside a value, a quoted name or a comment are text: a
// person's search value never switches a dialect section on or off.
TEST(TranslateSql, MarkersInsideLiteralsAndCommentsAreText) {
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT 'GER{IF ORA}XYZ{FI}01'", "SELECT 'GER{IF ORA}XYZ{FI}01'"},
      {"SELECT 'GER{if ora}'", "SELECT 'GER{if ora}'"},
      {"SELECT \"A{IF ORA}\" FROM T", "SELECT \"A{IF ORA}\" FROM T"},
      {"SELECT 1 -- {IF ORA}\nFROM T", "SELECT 1 -- {IF ORA}\nFROM T"},
      {"SELECT {IF ORA}'x{FI}'{FI} 2", "SELECT  2"},
      {"SELECT {IF MSSQL}'it''s {FI}'{FI} AS A", "SELECT 'it''s {FI}' AS A"},
  };
  for (const auto& [sql, expected] : cases)
    EXPECT_EQ(appserver::TranslateSql(sql, {}).Text, expected) << sql;
}

INSTANTIATE_TEST_SUITE_P(Backends, DialectTest, fixtures::AllBackends(), fixtures::BackendName);

}  // namespace
