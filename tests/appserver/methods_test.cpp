// The server's named methods.
#include <gtest/gtest.h>

#include "data/Params.h"
#include "fixtures/Backends.h"
#include "fixtures/ServerFixture.h"
#include "rt/Exception.h"

namespace {

using Array = rt::Variant::Array;

class MethodsTest : public fixtures::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped()) return;
    server_ = Server();
  }

  rt::Variant Call(const std::string& method, std::vector<rt::Variant>& args) {
    return server_->CallMethod(method, args);
  }
  data::TDataPacket Query(const std::string& sql) {
    return server_->GetRecords("DtsPTemporal", sql, data::TParams());
  }
  int64_t NextRmt(const char* table, const char* column) {
    std::vector<rt::Variant> args = {Array{1, table, column}};
    return Call("GenerarRMT", args).AsInteger();
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
};

TEST_P(MethodsTest, BuscarFechaServidorAnswersTheServerClock) {
  std::vector<rt::Variant> none;
  EXPECT_EQ(Call("buscarfechaservidor", none), rt::Variant(fixtures::FixtureNow()));
}

TEST_P(MethodsTest, GenerarRMTHandsOutTheNextIdentifierEachTime) {
  EXPECT_EQ(NextRmt("NM_CONTR", "RMT_IMAG"), 1);
  EXPECT_EQ(NextRmt("nm_contr", "rmt_imag"), 2);
  EXPECT_EQ(NextRmt("NM_CONTR", "RMT_PLAN"), 1);
  // Rows stored with higher identifiers move the sequence past them.
  fixtures::InsertContract(*server_, 1, 1, "1", {{"RMT_IMAG", 10}});
  EXPECT_EQ(NextRmt("NM_CONTR", "RMT_IMAG"), 11);
  EXPECT_EQ(NextRmt("NM_CONTR", "RMT_IMAG"), 12);
}

TEST_P(MethodsTest, GenerarRMTRefusesNamesThatAreNoTableOrColumn) {
  const std::pair<const char*, const char*> cases[] = {
      {"NM_CONTR; DELETE FROM NM_CONTR", "RMT_IMAG"},
      {"NO_TABLE", "RMT_X"},
      {"NM_CONTR", "RMT_NONE"},
  };
  for (const auto& [table, column] : cases) EXPECT_THROW(NextRmt(table, column), rt::Exception);
  std::vector<rt::Variant> shortArgs = {Array{1, "NM_CONTR"}};
  EXPECT_THROW(Call("GenerarRMT", shortArgs), rt::Exception);
}

TEST_P(MethodsTest, EjecutarSQLBindsEachDistinctNameOnceInOrderOfAppearance) {
  std::vector<rt::Variant> args = {
      Array{"INSERT INTO BP_VENRE (COD_EMPR, NRO_CONT, RMT_ENTR, ACT_USUA, COD_EMPL) "
            "VALUES (:P_EMP, :P_USU, :P_RMT, :P_USU, :P_EMPL)",
            1, "ANA", 5, 10.0},
      Array{}, "old message"};
  ASSERT_EQ(Call("EjecutarSQL", args), rt::Variant(0));
  EXPECT_EQ(args[2], rt::Variant(""));
  const data::TDataPacket row =
      Query("SELECT COD_EMPR, NRO_CONT, RMT_ENTR, ACT_USUA, COD_EMPL FROM BP_VENRE");
  ASSERT_EQ(row.RowCount(), 1u);
  const rt::Variant expected[] = {1, "ANA", 5, "ANA", 10.0};
  for (size_t c = 0; c < 5; ++c) EXPECT_EQ(row.At(0, c), expected[c]) << row.Columns[c].Name;
}

TEST_P(MethodsTest, EjecutarSQLReportsFailuresInItsErrorArgument) {
  struct Case {
    Array Input;
    const char* Message;
  };
  const Case cases[] = {
      {Array{"UPDATE NO_TABLE SET A = 1"},
       OnPostgres() ? "relation \"no_table\" does not exist" : "no such table: NO_TABLE"},
      {Array{"DELETE BP_VENRE WHERE NRO_CONT = :P_A", "x", "y"},
       "The statement names 1 parameters and 2 values were sent"},
      {Array{"DELETE FROM BP_VENRE; DELETE FROM NM_CONTR"},
       "The SQL text holds 2 statements; only one statement may be sent at a time"},
      {Array{"INSERT INTO BP_VENRE (COD_EMPR, RMT_ENTR, COD_EMPL, NRO_CONT) "
             "VALUES (1, CAST('S' AS INT), 1, '1')"},
       "Conversion failed when converting the varchar value 'S' to data type int."},
  };
  for (const Case& c : cases) {
    std::vector<rt::Variant> args = {c.Input, Array{}, ""};
    EXPECT_EQ(Call("EjecutarSQL", args), rt::Variant(1));
    EXPECT_EQ(args[2], rt::Variant(c.Message));
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM BP_VENRE").At(0, 0), rt::Variant(0));
}

TEST_P(MethodsTest, HandOversAreRecordedAndAnswerSuccess) {
  struct Case {
    const char* Method;
    Array Input;
    rt::Variant Success;
    const char* Json;
  };
  const Case cases[] = {
      {"NotificarMail", Array{"ADMIN", "Asunto", "Cuerpo", "a@x.co,b@x.co", "", ""}, true,
       R"(["ADMIN","Asunto","Cuerpo","a@x.co,b@x.co","",""])"},
      {"Procedimientos", Array{1, 1234.0, "7", rt::EncodeDate(2020, 1, 31), 0}, 0,
       R"([1,1234.0,"7","2020-01-31 00:00:00",0])"},
      {"IntegQuorlan", Array{R"({"a":1})"}, 0, R"(["{\"a\":1}"])"},
      {"IntegraTessivar", Array{"T", "{}", 1234.0}, 0, R"(["T","{}",1234.0])"},
  };
  for (const Case& c : cases) {
    std::vector<rt::Variant> args = {c.Input, rt::Variant(), "x"};
    EXPECT_EQ(Call(c.Method, args), c.Success) << c.Method;
    EXPECT_EQ(args[2], rt::Variant("")) << c.Method;
  }
  const data::TDataPacket rows =
      Query("SELECT MET_HAND, ARG_HAND, FEC_HAND FROM ZN_HANDOVER ORDER BY RMT_HAND");
  ASSERT_EQ(rows.RowCount(), 4u);
  for (size_t r = 0; r < 4; ++r) {
    EXPECT_EQ(rows.At(r, 0), rt::Variant(cases[r].Method));
    EXPECT_EQ(rows.At(r, 1), rt::Variant(cases[r].Json));
    EXPECT_EQ(rows.At(r, 2), rt::Variant(fixtures::FixtureNow()));
  }
}

TEST_P(MethodsTest, IntegQuorlanAnswersAnArrayWhoseFirstElementIsText) {
  std::vector<rt::Variant> args = {Array{"{}"}, rt::Variant(), ""};
  EXPECT_EQ(Call("IntegQuorlan", args).AsInteger(), 0);
  ASSERT_TRUE(args[1].IsArray());
  EXPECT_EQ(args[1].AsArray().at(0).kind(), rt::Variant::Kind::String);
}

TEST_P(MethodsTest, GenericRunsNamedFunctions) {
  std::vector<rt::Variant> args = {Array{"CamposTabla", "NM_PARSS"}, rt::Variant()};
  EXPECT_EQ(Call("Generic", args), rt::Variant(0));
  EXPECT_EQ(args[1], rt::Variant(Array{"", Array{"COD_EMPR", "TIP_ENTI"}}));

  args = {Array{"IntegraTessivar", "T", "{}", 5.0}, rt::Variant()};
  EXPECT_EQ(Call("Generic", args), rt::Variant(0));
  EXPECT_EQ(Query("SELECT ARG_HAND FROM ZN_HANDOVER").At(0, 0), rt::Variant(R"(["T","{}",5.0])"));

  args = {Array{"NoSuchFunction"}, rt::Variant()};
  EXPECT_EQ(Call("Generic", args), rt::Variant(1));
  EXPECT_EQ(
      args[1],
      rt::Variant(Array{"Remote function 'NoSuchFunction' not found on the application server"}));
}

TEST_P(MethodsTest, BuscarPathProgramaArregloAnswersOneCommandLinePerProgram) {
  fixtures::InsertRow(*server_, "ZN_PROGRAMA",
                      {{"COD_PROG", "ZNmTurno"}, {"LIN_PROG", "/opt/zumbra/zNmTurno"}});
  fixtures::InsertRow(*server_, "ZN_PROGRAMA",
                      {{"COD_PROG", "ZAcPlant"}, {"LIN_PROG", "/opt/zumbra/zAcPlant"}});
  fixtures::InsertRow(*server_, "ZN_PROGRAMA",
                      {{"COD_PROG", "ZNmLiqui"}, {"LIN_PROG", R"(/opt/zumbra/zNmLiqui -t "a,b")"}});
  std::vector<rt::Variant> args = {Array{R"("ZNmTurno", "ZNmGrtur","ZAcPlant",ZNmLiqui)"},
                                   "ADMIN secret 1D", "D", "ADMIN", rt::Variant()};
  EXPECT_TRUE(Call("BuscarPathProgramaArreglo", args).IsEmpty());
  // A line holding blanks, commas or quotes comes back quoted as one item.
  EXPECT_EQ(args[4], rt::Variant(Array{"/opt/zumbra/zNmTurno,,/opt/zumbra/zAcPlant,"
                                       R"("/opt/zumbra/zNmLiqui -t ""a,b""")"}));
}

TEST_P(MethodsTest, UnknownMethodIsNamed) {
  std::vector<rt::Variant> none;
  try {
    Call("BorrarTodo", none);
    FAIL();
  } catch (const rt::Exception& e) {
    EXPECT_EQ(e.Message(), "Method 'BorrarTodo' not found on the application server");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, MethodsTest, fixtures::AllBackends(), fixtures::BackendName);

}  // namespace
