// The company's settings of an external service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/ContractsWorld.h"
#include "fixtures/ui_Dialogs.h"

namespace {

using contractstest::FailingServer;
using contractstest::ModuleWorld;

// Calls ExisteWebService for `kind`: its result and its eight outputs.
std::pair<bool, std::vector<std::string>> Settings(contracts::TDtmNmContr& module,
                                                   const std::string& kind) {
  // The outputs start with a text that no row contains, so a value the method forgot to set would
  // show up in the comparison, also when nothing is found.
  std::vector<std::string> out(8, "stale");
  const bool found =
      module.ExisteWebService(kind, out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7]);
  return {found, out};
}

TEST(ExisteWebService, ReadsTheTrimmedSettingsOfTheCurrentCompanysKind) {
  // The current company is 2. The blanks around the first setting and after BDE_PASS must be gone
  // in the result.
  ModuleWorld world(2);
  fixtures::InsertRow(*world.server, "GN_WEBSE",
                      {{"COD_EMPR", 2},
                       {"TIP_SERV", "P"},
                       {"WES_URLU", " http://docs/ "},
                       {"WES_SERV", "svc"},
                       {"WES_PEUR", "8080"},
                       {"BDE_SERV", "db1"},
                       {"BDE_NOBD", "docs"},
                       {"BDE_USER", "lector"},
                       {"BDE_PASS", "clave "},
                       {"BDE_MOTO", "MSSQL"}});
  fixtures::InsertRow(*world.server, "GN_WEBSE",
                      {{"COD_EMPR", 1}, {"TIP_SERV", "X"}, {"WES_URLU", "http://other/"}});

  const auto [found, out] = Settings(*world.module, "P");
  EXPECT_TRUE(found);
  // The order is that of the method's output parameters, which here matches the order of the
  // columns inserted above.
  EXPECT_EQ(out, (std::vector<std::string>{"http://docs/", "svc", "8080", "db1", "docs", "lector",
                                           "clave", "MSSQL"}));

  // Kind X exists for another company and kind S for none; both must give false and eight empty
  // outputs.
  for (const char* kind : {"X", "S"}) {
    const auto [other, empty] = Settings(*world.module, kind);
    EXPECT_FALSE(other) << kind << ": the row of kind X belongs to company 1";
    EXPECT_EQ(empty, std::vector<std::string>(8)) << kind;
  }
}

// A read error is not passed on to the caller: it becomes a warning naming the kind and the
// server's text, and the result is the same as for a missing row.
TEST(ExisteWebService, AFailingReadCountsAsNotConfiguredAndIsShownAsAWarning) {
  ModuleWorld world(1);
  fixtures::TestDialogs dialogs;
  dialogs.ExpectMessage(
      "No se pudo leer la configuración del servicio externo \"P\": Timeout expired",
      ui::TMsgDlgType::Warning, ui::mbOK, ui::mrOk);
  FailingServer failing("Timeout expired");
  // The failing server is attached after the module is built, and just to the query that reads the
  // settings, so that the error arises in the call under test.
  world.module->QryTemporal().SetRemoteServer(&failing);
  const auto [found, out] = Settings(*world.module, "P");
  EXPECT_FALSE(found);
  // The outputs are emptied on failure as well, so the caller cannot go on with old settings.
  EXPECT_EQ(out, std::vector<std::string>(8));
}

}  // namespace
