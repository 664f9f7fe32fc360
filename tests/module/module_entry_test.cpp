// The load and unload in the process: where the login values land, the
// instances created in their order, and what a failed load leaves behind.
#include <gtest/gtest.h>

#include "ModuleWorld.h"
#include "contracts/DtmNmContr.h"
#include "module/FrmNmContr.h"
#include "module/ModuleEntry.h"
#include "module/ModuleInstances.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"

namespace {

// Loading copies one login record into the suite's global values, fills the global instance
// pointers and returns the main window's handle; unloading empties the pointers but keeps the
// login values. These globals outlive a test, so the fixture unloads after each one, and a test
// that depends on a starting value resets it itself. The record built here varies by alias and
// host text; its other fields are fixed so that the tests can compare the globals with literals.
module::TLoginValues Login(const std::string& alias, const std::string& hostParameters) {
  module::TLoginValues login;
  login.Protocolo = "DCOM";
  login.Alias = alias;
  login.Servidor = "srv01";
  login.Usuario = "ANA";
  login.Clave = suite::TSecret("clave-secreta");
  login.Empresa = "1";
  login.ParametrosHost = hostParameters;
  login.VersionFecha = "5.2.1;2024-03-15";
  return login;
}

class ModuleEntry : public testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so no instance reaches the next test. Some tests
  // have already unloaded by then, so a repeated unload must be harmless.
  ~ModuleEntry() override { module::UnloadModule(); }
  moduletest::TempDataFolder folder_;
};

TEST_F(ModuleEntry, StoresTheLoginValuesAndCreatesEveryInstance) {
  // The host text splits into two parameters, the quotes keeping the spaces of the second
  // together. Hence the count of 2 below, and gStParHpv holding the second one without its quotes.
  const intptr_t handle =
      module::LoadModule(Login("ZPRUEBA", "ZNMCONTR \"AND C.COD_CCOS = 5\""), ZN_LIB_DIR);
  EXPECT_EQ(suite::gStProtocolo, "DCOM");
  EXPECT_EQ(suite::gStAliasCnx, "ZPRUEBA");
  EXPECT_EQ(suite::gStParSrv, "srv01");
  EXPECT_EQ(suite::gStParUsu, "ANA");
  EXPECT_EQ(suite::gStParPas.Reveal(), "clave-secreta");
  EXPECT_EQ(suite::gStParEmp, "1");
  EXPECT_EQ(suite::gStParHpv, "AND C.COD_CCOS = 5");
  ASSERT_TRUE(suite::gSlParams.has_value());
  EXPECT_EQ(suite::gSlParams->Count(), 2);
  // "5.2.1;2024-03-15" is cut at the semicolon into version and date.
  EXPECT_EQ(suite::gStVersionCliente, "5.2.1");
  EXPECT_EQ(suite::gStFechaCliente, "2024-03-15");
  EXPECT_EQ(suite::gStServerGUID, "{88D1D585-57B7-40AB-8EFC-0E4784963618}");
  EXPECT_EQ(suite::gStServerName, "ZNmContr.ZNmContrDmr");
  EXPECT_EQ(suite::gStServerGUIDNet, "{48389CC9-A144-492D-947C-11B8C7FB0DAB}");
  EXPECT_EQ(suite::gStServerNameNet, "ZNmContrBD.ZNmContr");
  EXPECT_EQ(suite::gStPublicKeyToken, module::kPublicKeyToken);

  ASSERT_NE(module::FrmNmContr, nullptr);
  EXPECT_EQ(handle, module::FrmNmContr->Handle());
  EXPECT_EQ(module::FrmNmContr->DCOMCnction().ServerGUID(), suite::gStServerGUID);
  EXPECT_NE(contracts::DtmNmContr, nullptr);
  EXPECT_NE(suite::DtmGnArbol, nullptr);
  EXPECT_NE(suite::DtmGnLibre, nullptr);
  EXPECT_NE(module::DtmReportes, nullptr);
  EXPECT_NE(module::DtmGnMailCliente, nullptr);
  EXPECT_NE(module::Captura, nullptr);

  module::UnloadModule();
  EXPECT_EQ(module::FrmNmContr, nullptr);
  EXPECT_EQ(contracts::DtmNmContr, nullptr);
  EXPECT_EQ(suite::DtmGnArbol, nullptr);
  EXPECT_EQ(module::Captura, nullptr);
  EXPECT_EQ(suite::gStParUsu, "ANA") << "the login values stay";
}

TEST_F(ModuleEntry, ABlankHostTextStaysAsItCameAndCreatesNoList) {
  // A list from an earlier test would survive its unload and make the last check fail.
  suite::gSlParams.reset();
  module::LoadModule(Login("ZPRUEBA", "   "), ZN_LIB_DIR);
  EXPECT_EQ(suite::gStParHpv, "   ");
  EXPECT_FALSE(suite::gSlParams.has_value());
}

TEST_F(ModuleEntry, ASecondLoadChangesNothing) {
  const intptr_t handle = module::LoadModule(Login("ZPRUEBA", ""), ZN_LIB_DIR);
  module::TLoginValues other = Login("OTRA", "");
  other.Usuario = "LUIS";
  // Alias and user both differ, so a second load that stored its values would show as "LUIS".
  EXPECT_EQ(module::LoadModule(other, ZN_LIB_DIR), handle);
  EXPECT_EQ(suite::gStParUsu, "ANA");
}

TEST_F(ModuleEntry, AFailedWindowLeavesItsVariableEmptyAndTheDataModulesInPlace) {
  // The alias makes the window's creation throw. The data modules exist by then and are not rolled
  // back.
  EXPECT_THROW(module::LoadModule(Login("../fuera", ""), ZN_LIB_DIR), rt::Exception);
  EXPECT_EQ(module::FrmNmContr, nullptr);
  EXPECT_EQ(module::Captura, nullptr);
  EXPECT_NE(contracts::DtmNmContr, nullptr);
  EXPECT_NE(module::DtmGnMailCliente, nullptr);
  module::ResizeWindow(800, 600);  // no window: nothing happens
  // A new load replaces what the failed one left.
  EXPECT_NE(module::LoadModule(Login("ZPRUEBA", ""), ZN_LIB_DIR), 0);
  module::UnloadModule();
  EXPECT_EQ(contracts::DtmNmContr, nullptr);
}

TEST_F(ModuleEntry, AMissingSuiteLibraryFailsTheFirstCreation) {
  // The folder holds no suite library, so creation stops at the first instance and no pointer is
  // set, unlike after a failed window.
  EXPECT_THROW(module::LoadModule(Login("ZPRUEBA", ""), folder_.Path()), rt::Exception);
  EXPECT_EQ(contracts::DtmNmContr, nullptr);
  EXPECT_EQ(suite::DtmGnArbol, nullptr);
  EXPECT_EQ(module::FrmNmContr, nullptr);
}

TEST_F(ModuleEntry, ResizesReachTheMasterForm) {
  module::LoadModule(Login("ZPRUEBA", ""), ZN_LIB_DIR);
  module::ResizeWindow(1024, 700);
  EXPECT_EQ(module::FrmNmContr->Width(), 1024);
  EXPECT_EQ(module::FrmNmContr->Height(), 700);
  module::ResizeWindowHeight(650);
  EXPECT_EQ(module::FrmNmContr->Height(), 650);
}

}  // namespace
