// What the contracts window serves the new-contract and edit rules: the user
// it kept at creation for the audit stamp, its novelty date, the thirteenth
// and fourteenth salary groups, and its error display for a refused save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "rt/DateTime.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace {

using fixtures::InsertRow;
using rt::EncodeDate;

class NewContractWindow : public testing::Test {
 protected:
  NewContractWindow() : server_(fixtures::MemoryServer()) {
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}, {"COD_EMPL", 77}});
    for (const char* number : {"1", "2"})
      fixtures::InsertContract(*server_, 1, 1001, number,
                               {{"FEC_DEJA", EncodeDate(2024, 2, 20)}, {"COD_GPRO", 3}});
    previous_libre_ = suite::DtmGnLibre;
    suite::DtmGnLibre = &libre_;
    suite::gStParUsu = "ANA";
    suite::gStParEmp.clear();  // the window starts on no company
    suite::gStDriver = "MSSQL";
    ui::Application().SetTag(1);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    dtm_->QryNmContr().Open();
  }
  ~NewContractWindow() override {
    window_.reset();
    dtm_.reset();
    suite::DtmGnLibre = previous_libre_;
    suite::gStCodiUsua = previous_user_;
    ui::Application().SetTag(0);
  }

  bool Enabled(const char* name) {
    return dynamic_cast<ui::TControl&>(*window_->FindComponent(name)).Enabled();
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
  suite::TDtmGnLibre libre_;
  suite::TDtmGnLibre* previous_libre_ = nullptr;
  std::string previous_user_ = suite::gStCodiUsua;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
  fixtures::TestDialogs dialogs_;
};

TEST_F(NewContractWindow, AnEditIsStampedWithTheUserKeptAtCreation) {
  suite::gStCodiUsua = "OTRO";  // changed after the window was created
  ASSERT_FALSE(Enabled("rgDecTercero"));

  dtm_->QryNmContr().Edit();

  EXPECT_EQ(dtm_->QryNmContr().FieldByName("act_usua").AsString(), module::gStCodUsuaImagen);
  EXPECT_NE(module::gStCodUsuaImagen, "OTRO");
  EXPECT_EQ(window_->DtFecNove, EncodeDate(2024, 2, 20));
  EXPECT_EQ(dtm_->pInCodGrpo, 3);
  EXPECT_TRUE(Enabled("rgDecTercero"));
  EXPECT_TRUE(Enabled("rgDecCuarto"));
}

TEST_F(NewContractWindow, ARefusedSaveIsShownByTheWindowAndBackedOut) {
  dtm_->QryNmContr().Edit();
  dtm_->QryNmContr().FieldByName("nro_cont").SetAsString("2");
  dialogs_.ExpectError(
      "UNIQUE constraint failed: NM_CONTR.COD_EMPR, NM_CONTR.COD_EMPL, "
      "NM_CONTR.NRO_CONT");
  // The server's refusal is what is tested here, not the save rules.
  dtm_->QryNmContr().BeforePost = nullptr;

  dtm_->QryNmContr().Post();

  EXPECT_EQ(dtm_->QryNmContr().FieldByName("nro_cont").AsString(), "1");
}

}  // namespace
