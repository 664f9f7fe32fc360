// What a save leaves on the database file outlives the program: a raised
// salary saved in the module as the host loads it (a process of its own over
// the file of its connection's alias) is read back, with its salary history,
// by the module loaded again on the same file after that process ended,
// whether it was unloaded first or ended at once after the save.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ModuleWorld.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveWorld.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "module/ModuleEntry.h"
#include "module/ModuleInstances.h"
#include "suite/EmbeddedServer.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace {

constexpr double kEmployee = 1001;
constexpr double kRaisedSalary = 2500;

module::TLoginValues Login() {
  module::TLoginValues login;
  login.Protocolo = "DCOM";
  login.Alias = "ZPRUEBA";
  login.Servidor = "localhost";
  login.Usuario = "ANA";
  login.Clave = suite::TSecret("clave-secreta");
  login.Empresa = "1";
  login.VersionFecha = "1.0;2024-03-15";
  return login;
}

// How the program that saved ends.
enum class TEnd { Unloaded, AtOnce };

class ProgramRestart : public testing::TestWithParam<TEnd> {
 protected:
  void SetUp() override {
    auto opened = suite::OpenEmbeddedServer(suite::DefaultServerLocation(), "ZPRUEBA");
    auto& server = dynamic_cast<appserver::SqliteAppServer&>(*opened);
    fixtures::InsertRow(server, "GN_EMPRE",
                        {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    fixtures::InsertRow(server, "GN_USUAR",
                        {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}, {"COD_EMPL", 77}});
    fixtures::InsertRow(
        server, "GN_USPRO",
        {{"COD_USUA", "ANA"}, {"COD_PROG", "ZNmContr"}, {"PER_INSE", "S"}, {"PER_MODI", "S"}});
    fixtures::GrantAllContractRights(server, "ANA");
    fixtures::InsertContract(server, 1, kEmployee, "1", contractstest::SaveReadyContract());
  }

  // The first run, in a process of its own: the module loaded over the file
  // saves the raised salary; the process then ends as `end` says. Its exit
  // status is 0 when everything it checked held.
  static int SaveInAProgram(TEnd end) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      int status = 1;
      try {
        status = RaiseTheSalary() ? 0 : 1;
        if (end == TEnd::Unloaded) module::UnloadModule();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "the saving program failed: %s\n", error.what());
      }
      std::fflush(stdout);
      _exit(status);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // "Consultar", accepted without a condition, as a person lists the
  // company's contracts.
  static void QueryEveryContract(fixtures::TestDialogs& dialogs) {
    dialogs.ExpectModal("FrmZQbe", [](ui::TForm& filter) {
      dynamic_cast<ui::TButton&>(*filter.FindComponent("BtnAceptar")).Click();
    });
    module::FrmNmContr->SpBQbe.Click();
  }

  static bool RaiseTheSalary() {
    fixtures::TestDialogs dialogs;
    ui::IDialogService* previous = ui::Application().SetDialogs(&dialogs);
    module::LoadModule(Login(), ZN_LIB_DIR);
    QueryEveryContract(dialogs);
    dialogs.ExpectMessage("Desea Cambiar la Fecha de Novedad?", ui::mrNo);
    dialogs.ExpectMessage(
        "Está Modificando el Contrato.\r Desea Actualizar la Hoja de Vida Interna?", ui::mrOk);
    suite::SClientDataSet& contract = contracts::DtmNmContr->QryNmContr();
    const bool found = contract.Locate("cod_empl", rt::Variant(kEmployee));
    if (found) {
      contract.Edit();
      contract.FieldByName("sue_basi").SetAsFloat(kRaisedSalary);
      contract.Post();
    }
    dialogs.Verify();
    ui::Application().SetDialogs(previous);
    return found && !::testing::Test::HasFailure();
  }

  moduletest::TempDataFolder folder_;
};

TEST_P(ProgramRestart, TheSavedSalaryAndItsHistoryAreThereWhenTheModuleStartsAgain) {
  ASSERT_EQ(SaveInAProgram(GetParam()), 0);

  fixtures::TestDialogs dialogs;
  ui::IDialogService* previous = ui::Application().SetDialogs(&dialogs);
  module::LoadModule(Login(), ZN_LIB_DIR);
  QueryEveryContract(dialogs);
  suite::SClientDataSet& contract = contracts::DtmNmContr->QryNmContr();
  ASSERT_TRUE(contract.Locate("cod_empl", rt::Variant(kEmployee)));
  EXPECT_EQ(contract.FieldByName("sue_basi").AsFloat(), kRaisedSalary);
  const data::TDataPacket history = module::FrmNmContr->DCOMCnction().GetRecords(
      "DtsPTemporal",
      "SELECT CAST(COD_EMPL AS INTEGER) || '|' || CAST(SUE_BASI AS INTEGER) FROM NM_HSUEL",
      data::TParams());
  ASSERT_EQ(history.RowCount(), 1u);
  EXPECT_EQ(history.At(0, 0).AsString(), "1001|2500");
  module::UnloadModule();
  ui::Application().SetDialogs(previous);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramRestart, testing::Values(TEnd::Unloaded, TEnd::AtOnce),
                         [](const testing::TestParamInfo<TEnd>& end) {
                           return end.param == TEnd::Unloaded ? "Unloaded" : "AtOnce";
                         });

}  // namespace
