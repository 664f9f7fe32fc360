// The server methods as the module calls them, on the in-memory server.
#include <gtest/gtest.h>

#include <functional>

#include "contracts/ContractsWorld.h"
#include "contracts/ServerMethods.h"

namespace {

using contractstest::FailingServer;

TEST(ServerMethods, AnswerAsTheModuleReliesOn) {
  auto server = fixtures::MemoryServer();

  EXPECT_DOUBLE_EQ(contracts::BuscarFechaServidor(*server).Value, fixtures::FixtureNow().Value);

  // The starting number depends on the server's data, so only the step is checked: a second call
  // for the same company, table and field must answer exactly one more.
  const int64_t first = contracts::GenerarRMT(*server, 1, "NM_CONTR", "CAS_CONT");
  EXPECT_EQ(contracts::GenerarRMT(*server, 1, "NM_CONTR", "CAS_CONT"), first + 1);

  // The text starts non-empty so that the check for "" below proves a successful call clears what
  // an earlier one left.
  std::string error = "stale";
  EXPECT_EQ(contracts::EjecutarSQL(*server, "UPDATE GN_WUGRU SET TIP_EMPL = :P WHERE COD_USUA = :M",
                                   {"S", "ANA"}, error),
            0);
  EXPECT_EQ(error, "");
  // A statement the server rejects comes back as a non-zero result with its text in error; no
  // exception is expected here, unlike the failed calls of the next test.
  EXPECT_NE(contracts::EjecutarSQL(*server, "UPDATE NO_TABLE SET X = 1", {}, error), 0);
  EXPECT_NE(error, "");

  std::string message;
  EXPECT_TRUE(contracts::NotificarMail(*server, "ADMIN", "Asunto", "Cuerpo", "a@b.co", message));
  EXPECT_EQ(contracts::Procedimientos(*server, 1, 1001, "C-1", fixtures::FixtureNow(), message), 0);
  rt::Variant output;
  EXPECT_EQ(contracts::IntegQuorlan(*server, "{}", output, message), 0);
  EXPECT_EQ(contracts::Generic(*server, "CamposTabla", {"GN_MODUL"}, output), 0);
  ASSERT_TRUE(output.IsArray());
  EXPECT_EQ(output.AsArray().front().AsString(), "");
}

TEST(ServerMethods, AFailedCallCarriesTheMethodsName) {
  FailingServer server("Conexión perdida");
  std::string text;
  rt::Variant output;
  // Each call is wrapped in a lambda so that it runs inside the try block below. The captured text
  // and output are only places to write to and are not checked.
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"BuscarFechaServidor", [&] { contracts::BuscarFechaServidor(server); }},
      {"GenerarRMT", [&] { contracts::GenerarRMT(server, 1, "NM_PAZYS", "RMT_PAZY"); }},
      {"EjecutarSQL", [&] { contracts::EjecutarSQL(server, "SELECT 1", {}, text); }},
      {"NotificarMail", [&] { contracts::NotificarMail(server, "U", "S", "B", "R", text); }},
      {"Procedimientos",
       [&] { contracts::Procedimientos(server, 1, 1, "C", rt::TDateTime(), text); }},
      {"IntegQuorlan", [&] { contracts::IntegQuorlan(server, "{}", output, text); }},
      {"Generic", [&] { contracts::Generic(server, "CamposTabla", {}, output); }},
  };
  for (const auto& [method, call] : calls) {
    try {
      call();
      // This records a failure without leaving the loop, so the remaining methods are still tried.
      ADD_FAILURE() << method << " did not raise";
    } catch (const rt::Exception& error) {
      // The server's own text follows the method name and a colon, as in "GenerarRMT: Conexión
      // perdida".
      EXPECT_EQ(error.Message(), method + ": Conexión perdida");
    }
  }
}

}  // namespace
