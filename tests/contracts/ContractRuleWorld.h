// A world for the contract rules that run while a contract is edited: the
// data module's world attached to a window whose company values a test sets, the window's
// general-purpose data set on the server, a scripted dialog service, and helpers that put the
// contract data set in insert or edit state.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "contracts/ContractsWorld.h"
#include "fixtures/ui_Dialogs.h"

namespace contractstest {

// A window whose company values the test chooses.
class RuleWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  std::string gStZ0000018() const override { return z0000018; }
  int gInZ0000019() const override { return z0000019; }
  std::string gStCalculaFecAnti() const override { return calculaFecAnti; }

  std::string z0000018 = "0";
  int z0000019 = 0;
  std::string calculaFecAnti = "N";
};

struct ContractRuleWorld : ModuleWorld {
  static constexpr int kCompany = 1;

  ContractRuleWorld() : ModuleWorld(kCompany) {
    window = std::make_unique<RuleWindow>(*server);
    window->CdsTemporal().SetRemoteServer(&window->DCOMCnction());
    window->CdsTemporal().SetProviderName("DtsPTemporal");
    module->AttachWindow(*window);
  }

  void Insert(const std::string& table, const fixtures::Row& values) {
    fixtures::InsertRow(*server, table, values);
  }
  // A row of the second database.
  void InsertQdv(const std::string& table, const fixtures::Row& values) {
    fixtures::InsertRow(*server, "ZUMBRAQDV\".\"" + table, values);
  }

  // Opens the contract list and starts a new contract of `employee`. The
  // record starts blank: the rules tested with it set what they read, and the
  // new-contract defaults are tested through a plain Insert.
  data::TDataSet& NewContract(double employee, const std::string& number = "") {
    contracts::TDtmNmContr& m = *module;
    m.QryNmContr().Open();
    {
      auto defaults = std::exchange(m.QryNmContr().OnNewRecord, nullptr);
      struct Rebind {
        data::TDataSet& set;
        data::TDataSet::TDataSetNotifyEvent& handler;
        ~Rebind() { set.OnNewRecord = std::move(handler); }
      } rebind{m.QryNmContr(), defaults};
      m.QryNmContr().Insert();
    }
    m.QryNmContr().FieldByName("cod_empr").SetAsInteger(kCompany);
    m.QryNmContr().FieldByName("cod_empl").SetAsFloat(employee);
    if (!number.empty()) m.QryNmContr().FieldByName("nro_cont").SetAsString(number);
    return m.QryNmContr();
  }
  // Opens the contract list and edits the stored contract `number`.
  data::TDataSet& EditContract(const std::string& number) {
    contracts::TDtmNmContr& m = *module;
    m.QryNmContr().Open();
    if (!m.QryNmContr().Locate("nro_cont", rt::Variant(number)))
      throw rt::Exception("no contract " + number);
    m.QryNmContr().Edit();
    return m.QryNmContr();
  }

  std::unique_ptr<RuleWindow> window;
  fixtures::TestDialogs dialogs;
};

}  // namespace contractstest
