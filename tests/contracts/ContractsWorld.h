// The small world of the contracts data module's tests: an in-memory server,
// the folder the suite function library is built into, a window that answers
// the data module's calls with fixed values, and a server that fails every
// call with a chosen message.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "contracts/WindowServices.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/SuiteModules.h"
#include "rt/Exception.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contractstest {

// The folder where the build puts the run-time libraries.
inline std::string LibraryFolder() {
  return ZN_LIB_DIR;
}

// A window that holds what the data module reaches and records what it sets.
class TestWindow : public contracts::IContractWindow {
 public:
  explicit TestWindow(data::IAppServer& server) { connection_.Attach(server); }

  std::string CodUsua() const override { return "ADMIN"; }
  std::string NomProg() const override { return "ZNmContr"; }
  std::string GetDriver() const override { return "MSSQL"; }
  int16_t PaisEmpresa() const override { return country; }
  uint16_t ZMessageDlg(const std::string&, int32_t, const std::vector<std::string>&) override {
    return 0;
  }
  suite::SDCOMConnection& DCOMCnction() override { return connection_; }
  data::TClientDataSet& CdsTemporal() override { return temporal_; }
  data::TDataSet& CdsGnEmpre() override { return companies_; }
  data::TDataSource& dtsFrm() override { return source_; }
  std::string NombreEmpresaSeleccionada() const override { return "Empresa Uno"; }
  int NumCol(const std::string&) const override { return -1; }
  void SetColumnReadOnly(const std::string&, bool) override {}
  ui::TForm& Form() override { return form_; }
  ui::TTreeView& VirtualStringTree1() override { return tree_; }
  void CalculaNroDias() override {}
  void DbRdGrpTIP_CONTChange() override {}
  void VirtualStringTree1DblClick(ui::TControl&) override {}
  void MostrarClausulas(const std::string&) override {}
  std::string gStZ0000402() const override { return z0000402; }
  void SetgStZ0000402(const std::string& value) override { z0000402 = value; }
  int16_t gSmPaisEmpresa() const override { return country; }
  std::string gStPelmf036() const override { return "N"; }
  std::string gStZ0000018() const override { return "0"; }
  int gInZ0000019() const override { return 0; }
  std::string gStZ0000006() const override { return "N"; }
  std::string gStCalculaFecAnti() const override { return "N"; }
  bool DistribucionFacturacionVisible() const override { return false; }
  std::string PelmfTQN() const override { return "0"; }
  std::string gStFlagZ0000018() const override { return ""; }
  bool gBoZ0000017() const override { return false; }

  void SetDtFecNove(rt::TDateTime date) override { dtFecNove = date; }
  std::string CodUsuaCreacion() const override { return codUsuaCreacion; }
  void AppException(const std::exception& error) override { shownErrors.push_back(error.what()); }
  rt::TDateTime GetDtFecNove() const override { return dtFecNove; }
  bool LocalizaNodoAct() override { return true; }
  // The server's generic entry, as the master form calls it.
  int ExecRemoteFunction(const std::string& name, const rt::Variant::Array& params,
                         rt::Variant& result, std::string& message) override {
    rt::Variant output;
    const int status = static_cast<int>(contracts::Generic(
        connection_, name, std::vector<rt::Variant>(params.begin(), params.end()), output));
    const rt::Variant::Array answer = output.IsArray() ? output.AsArray() : rt::Variant::Array{};
    message = answer.empty() ? std::string() : answer[0].AsString();
    result = answer.size() > 1 ? answer[1] : rt::Variant();
    return status;
  }

  int16_t country = 1;
  std::string z0000402 = "unset";
  rt::TDateTime dtFecNove;
  std::string codUsuaCreacion = "CREADOR";
  // The errors handed to the window's exception handler, in order.
  std::vector<std::string> shownErrors;

 private:
  suite::SDCOMConnection connection_;
  data::TClientDataSet temporal_{"CdsTemporal"};
  data::TClientDataSet companies_{"CdsGnEmpre"};
  data::TDataSource source_;
  ui::TForm form_;
  ui::TTreeView tree_;
};

// A server whose every call fails with `message`.
class FailingServer : public data::IAppServer {
 public:
  explicit FailingServer(std::string message) : message_(std::move(message)) {}
  data::TDataPacket GetRecords(const std::string&, const std::string&,
                               const data::TParams&) override {
    ++calls;
    throw rt::Exception(message_);
  }
  data::TApplyResult ApplyUpdates(const std::string&, const data::TDelta&, int) override {
    ++calls;
    throw rt::Exception(message_);
  }
  rt::Variant CallMethod(const std::string&, std::vector<rt::Variant>&) override {
    ++calls;
    throw rt::Exception(message_);
  }
  std::string DriverName() const override { return "MSSQL"; }
  void BeginTransaction() override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() const override { return false; }

  int calls = 0;

 private:
  std::string message_;
};

// A data module on a fresh in-memory server, with the current company set.
struct ModuleWorld {
  explicit ModuleWorld(int company = 1) {
    ui::Application().SetTag(company);
    module = std::make_unique<contracts::TDtmNmContr>(LibraryFolder());
    module->SetRemoteServer(server.get());
  }
  ~ModuleWorld() { ui::Application().SetTag(0); }

  // The company row of `company` in country `country` and variable group
  // `group`, opened in QryGnEmpre as the window's company change does.
  void OpenCompany(int company, int country, int group) {
    fixtures::InsertRow(*server, "GN_EMPRE",
                        {{"COD_EMPR", company},
                         {"NOM_EMPR", "Empresa " + std::to_string(company)},
                         {"PAI_EMPR", country},
                         {"COD_PEFL", group}});
    module->QryGnEmpre().Close();
    module->QryGnEmpre().Params().ParamByName("PCODEMPR").Value = company;
    module->QryGnEmpre().Open();
  }

  // The customer edition's second database is attached, as the rules that
  // read it expect to find it.
  static std::unique_ptr<appserver::SqliteAppServer> ServerWithSecondDatabase() {
    appserver::ServerOptions options = fixtures::MemoryOptions();
    options.Attached.push_back({"ZUMBRAQDV", ":memory:", fixtures::SourceFile("db/schema.sql")});
    return fixtures::MemoryServer(std::move(options));
  }

  fixtures::SuiteModules suite_modules;
  std::unique_ptr<appserver::SqliteAppServer> server = ServerWithSecondDatabase();
  std::unique_ptr<contracts::TDtmNmContr> module;
};

// A fresh, empty folder under the system's temporary folder.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace contractstest
