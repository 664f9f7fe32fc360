// A contracts window created on a small embedded server for one signed-in
// user, with helpers that give the user a rights row and program rights and
// that put contracts on the server.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ModuleWorld.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace moduletest {

class ContractWindowWorld : public testing::Test {
 protected:
  ContractWindowWorld() : server_(fixtures::MemoryServer()) {
    fixtures::InsertRow(*server_, "GN_EMPRE",
                        {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    fixtures::InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "U"}});
  }
  ~ContractWindowWorld() override {
    window_.reset();
    dtm_.reset();
    ui::Application().SetTag(0);
  }

  // The user's rights row: COD_USUA and the given flags.
  void RightsRow(const std::string& user, fixtures::Row flags) {
    flags.emplace_back("COD_USUA", user);
    fixtures::InsertRow(*server_, "NM_PECTR", flags);
  }
  // The user's insert and modify rights on the contracts program.
  void ProgramRights(const std::string& user, const std::string& insert,
                     const std::string& modify) {
    fixtures::InsertRow(
        *server_, "GN_USPRO",
        {{"COD_USUA", user}, {"COD_PROG", "ZNmContr"}, {"PER_INSE", insert}, {"PER_MODI", modify}});
  }

  // Signs `user` in with company 1 as the application's company and creates
  // the window; no company change runs. `beforeCreation` runs on the window
  // between its construction and its creation handler.
  module::TFrmNmContr& Create(
      const std::string& user = "ANA",
      const std::function<void(module::TFrmNmContr&)>& beforeCreation = {}) {
    suite::gStParUsu = user;
    suite::gStParPas = suite::TSecret("clave-secreta");
    suite::gStParEmp.clear();
    ui::Application().SetTag(1);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    if (beforeCreation) beforeCreation(*window_);
    window_->FormCreate(window_.get());
    return *window_;
  }

  // The window's control of that name and kind.
  template <class T>
  T& Control(const std::string& name) {
    auto* control = dynamic_cast<T*>(window_->FindComponent(name));
    if (!control) throw std::runtime_error("no control " + name);
    return *control;
  }
  // The grid column showing `field`.
  ui::TColumn& Column(const std::string& field) {
    const int column = window_->NumCol(field);
    if (column < 0) throw std::runtime_error("no column of " + field);
    return window_->DBGFrm.Column(column);
  }
  suite::SClientDataSet& Contract() { return dtm_->QryNmContr(); }

  SuiteModules suite_modules_;
  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

}  // namespace moduletest
