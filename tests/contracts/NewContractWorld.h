// The world of the new-contract, edit-rights, numbering and organisation-tree
// rules: the contract rules' world with a window whose database driver,
// "Z0000224" and thirteenth and fourteenth salary groups a test reads or sets,
// the suite's tree module on the same server, and helpers for the company
// row, its trees and the signed-in user's rights row.
#pragma once

#include <memory>
#include <string>

#include "contracts/ContractRuleWorld.h"
#include "suite/DtmGnArbol.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contractstest {

class NewContractWindow : public RuleWindow {
 public:
  explicit NewContractWindow(data::IAppServer& server) : RuleWindow(server) {
    for (const char* name : {"rgDecTercero", "rgDecCuarto"})
      Form().CreateIn<ui::TRadioGroup>(name, Form()).SetEnabled(false);
  }
  std::string GetDriver() const override { return driver; }
  std::string PelmfTQN() const override { return tqn; }

  bool Enabled(const char* name) {
    return dynamic_cast<ui::TControl&>(*Form().FindComponent(name)).Enabled();
  }

  std::string driver = "MSSQL";
  std::string tqn = "0";
};

struct NewContractWorld : ContractRuleWorld {
  NewContractWorld() {
    suite::DtmGnArbol = &arbol;
    contractWindow = std::make_unique<NewContractWindow>(*server);
    contractWindow->CdsTemporal().SetRemoteServer(&contractWindow->DCOMCnction());
    contractWindow->CdsTemporal().SetProviderName("DtsPTemporal");
    module->AttachWindow(*contractWindow);
  }
  ~NewContractWorld() { suite::DtmGnArbol = nullptr; }

  // The current company's row, opened in QryGnEmpre as a company change does.
  void OpenCompanyRow(int country, const std::string& manVist = "N") {
    const int64_t company = ui::Application().Tag();
    Insert("GN_EMPRE", {{"COD_EMPR", company},
                        {"NOM_EMPR", "Empresa"},
                        {"PAI_EMPR", country},
                        {"COD_PEFL", 0},
                        {"MAN_VIST", manVist}});
    module->QryGnEmpre().Close();
    module->QryGnEmpre().Params().ParamByName("PCODEMPR").Value = company;
    module->QryGnEmpre().Open();
  }

  // A tree of the company's list; OpenTrees loads the list as the window
  // does at a company change.
  void Tree(int code, const std::string& active, const std::string& fixed) {
    Insert("GN_ARBOL", {{"COD_EMPR", kCompany},
                        {"COD_ARBO", code},
                        {"IDE_ARBO", "BI"},
                        {"NUM_NIVE", 3},
                        {"EST_ACTI", active},
                        {"CAP_FIJA", fixed}});
  }
  void OpenTrees() { arbol.AbrirArbol(*server, kCompany, "BI"); }

  // The signed-in user's rights row with `values`, opened as the window does.
  void Rights(const fixtures::Row& values) {
    fixtures::Row row{{"COD_USUA", contractWindow->CodUsua()}};
    row.insert(row.end(), values.begin(), values.end());
    Insert("NM_PECTR", row);
    OpenRights();
  }
  void OpenRights() {
    data::TClientDataSet& rights = module->DataSet("QryNmPectr");
    rights.Close();
    rights.Params().ParamByName("P_COD_USUA").Value = contractWindow->CodUsua();
    rights.Open();
  }

  data::TField& Field(const std::string& name) const {
    return module->QryNmContr().FieldByName(name);
  }

  suite::TDtmGnArbol arbol;
  std::unique_ptr<NewContractWindow> contractWindow;
};

}  // namespace contractstest
