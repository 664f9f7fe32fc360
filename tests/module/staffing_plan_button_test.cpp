// The contracts window's staffing-plan button: refused without both rights or
// without the contract's seat data, and otherwise asking the labour type and a
// confirmation before the employee's seat is brought into line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace {

using fixtures::InsertRow;

constexpr const char* kConfirm = "Esta seguro de Realizar esta actualización?";

// Company 1 with employee 1001's contract "C-1" on post GER01 and the
// employee's seat 7 on post ANA02 with labour type "I".
class StaffingPlanClick : public testing::Test {
 protected:
  // The contract and the seat share employee, cost centre and node but differ in post, GER01
  // against ANA02, so an update of the seat is visible in StoredSeat().
  StaffingPlanClick() { Seed(); }
  // A fresh server with the company, the contract and the seat.
  void Seed() {
    // The window refers to the data module, and its connection is attached to the server, so they
    // are released in that order before the server is replaced. Loops call Seed() between rounds
    // to start again from the original seat.
    window_.reset();
    dtm_.reset();
    server_ = fixtures::MemoryServer();
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    InsertRow(*server_, "NM_PARAM", {{"COD_EMPR", 1}, {"TIP_PLAN", "N"}});
    fixtures::InsertContract(*server_, 1, 1001, "C-1",
                             {{"COD_CARG", "GER01"},
                              {"COD_CCOS", 10},
                              {"COD_ARBO", 1},
                              {"RMT_NIVE", 500},
                              {"COD_ESCA", "E1"}});
    InsertRow(*server_, "AC_PLANT",
              {{"RMT_PLAN", 7},
               {"COD_EMPR", 1},
               {"COD_CARG", "ANA02"},
               {"COD_CCOS", 10},
               {"COD_ARBO", 1},
               {"RMT_NIVE", 500},
               {"TIP_MANO", "I"},
               {"COD_EMPL", 1001.0},
               {"ACT_USUA", "OLD"},
               {"ACT_ESTA", "A"},
               {"ACT_HORA", fixtures::FixtureNow()}});
  }
  ~StaffingPlanClick() override {
    window_.reset();
    dtm_.reset();
    // The tag belongs to the application and outlives the fixture, so it is cleared for the tests
    // that follow.
    ui::Application().SetTag(0);
  }

  // Signs in `user` of type `userType`, with ACT_PLAN `actPlan` (nullptr: no
  // rights row), and shows the contract list on "C-1".
  module::TFrmNmContr& Window(const char* userType, const char* actPlan) {
    // Inserts the user anew, so a second call needs a Seed() in between to avoid storing LUIS
    // twice.
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "LUIS"}, {"TIP_USUA", userType}});
    if (actPlan) InsertRow(*server_, "NM_PECTR", {{"COD_USUA", "LUIS"}, {"ACT_PLAN", actPlan}});
    suite::gStParUsu = "LUIS";
    suite::gStParPas = suite::TSecret("clave-secreta");
    ui::Application().SetTag(1);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    // The connection must have its server before FormCreate and the contract query run, as both
    // come after it and may read data.
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    dtm_->QryNmContr().Open();
    dtm_->QryNmContr().Locate("nro_cont", rt::Variant("C-1"));
    return *window_;
  }
  // Returns the message of a refused click, or "(accepted)" when nothing is thrown, so a click
  // that wrongly succeeds shows up as a text mismatch. Exceptions of other types pass through and
  // fail the test.
  std::string Refusal(module::TFrmNmContr& window) {
    try {
      window.SpdBttnPlantaClick(window.SpdBttnPlanta);
    } catch (const rt::Exception& error) {
      return error.what();
    }
    return "(accepted)";
  }
  // Joins post, labour type and last user of seat 7, such as "ANA02|I|OLD" as seeded, so one
  // comparison covers the fields an update rewrites.
  std::string StoredSeat() {
    const data::TDataPacket rows = server_->GetRecords(
        "DtsPTemporal", "SELECT COD_CARG, TIP_MANO, ACT_USUA FROM AC_PLANT WHERE RMT_PLAN = 7",
        data::TParams());
    return rows.At(0, 0).AsString() + "|" + rows.At(0, 1).AsString() + "|" +
           rows.At(0, 2).AsString();
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

TEST_F(StaffingPlanClick, IsRefusedWithoutBothRights) {
  struct Case {
    const char* Name;
    const char* UserType;
    const char* ActPlan;
  };
  // The first two users lack the staffing right, by having no row or an "N". The third has
  // ACT_PLAN "S" but is of type "U" with no program right stored, so one right alone is not
  // enough.
  for (const Case& c : {Case{"no rights row", "D", nullptr}, Case{"ACT_PLAN N", "D", "N"},
                        Case{"restricted user without the program right", "U", "S"}}) {
    SCOPED_TRACE(c.Name);
    module::TFrmNmContr& window = Window(c.UserType, c.ActPlan);
    EXPECT_EQ(Refusal(window), "No tiene permisos para actualizar la Planta de Personal.");
    EXPECT_EQ(StoredSeat(), "ANA02|I|OLD");
    Seed();
  }
}

TEST_F(StaffingPlanClick, NeedsPositionCostCentreAndNode) {
  module::TFrmNmContr& window = Window("D", "S");
  // A contract stored without node (the save rules refuse to post one).
  server_->Execute("UPDATE NM_CONTR SET RMT_NIVE = NULL");
  // The list still holds the row as first read, so it is reopened to pick up the missing node.
  // Post and cost centre remain, which shows that one gap is enough for a refusal.
  dtm_->QryNmContr().Close();
  dtm_->QryNmContr().Open();
  EXPECT_EQ(Refusal(window),
            "Para Actualizar Planta es Necesario Tener Asignados el Cargo, Centro de Costo y la "
            "Dependencia.");
}

TEST_F(StaffingPlanClick, AsksTheLabourTypeAndRewritesTheSeatOnConfirmation) {
  for (ui::TModalResult answer : {ui::mrNo, ui::mrOk}) {
    SCOPED_TRACE(answer == ui::mrOk ? "confirmed" : "declined");
    module::TFrmNmContr& window = Window("D", "S");
    dialogs_.ExpectModal("FrmTipMaObr", [](ui::TForm& form) {
      auto& group = dynamic_cast<ui::TRadioGroup&>(*form.FindComponent("RdGrpTipManoObr"));
      // The seat's "I" is item 2 of the group; choosing item 3 instead makes the labour type "V".
      EXPECT_EQ(group.ItemIndex(), 2) << "preset from the seat's labour type";
      group.SetItemIndex(3);
      form.SetModalResult(ui::mrOk);
    });
    dialogs_.ExpectMessage(kConfirm, answer);
    window.SpdBttnPlantaClick(window.SpdBttnPlanta);
    // The chosen type is kept in the data module even when the confirmation is declined; the seat
    // row alone depends on the answer, staying "ANA02|I|OLD" after No and becoming "GER01|V|LUIS"
    // after OK.
    EXPECT_EQ(dtm_->gStTipMObr, "V");
    EXPECT_EQ(StoredSeat(), answer == ui::mrOk ? "GER01|V|LUIS" : "ANA02|I|OLD");
    Seed();
  }
}

TEST_F(StaffingPlanClick, WithoutAChoiceTheSeatKeepsItsOwnLabourType) {
  // "X" matches no item of the group, so the dialog opens with nothing selected and there is no
  // choice to take over.
  server_->Execute("UPDATE AC_PLANT SET TIP_MANO = 'X'");
  module::TFrmNmContr& window = Window("D", "S");
  // A leftover value from earlier use: were it not replaced by the seat's own "X", the seat would
  // be stored with "G".
  dtm_->gStTipMObr = "G";
  dialogs_.ExpectModal("FrmTipMaObr", [](ui::TForm& form) {
    auto& group = dynamic_cast<ui::TRadioGroup&>(*form.FindComponent("RdGrpTipManoObr"));
    EXPECT_EQ(group.ItemIndex(), -1);
    form.SetModalResult(ui::mrCancel);
  });
  // Cancelling the labour type dialog does not end the operation. The confirmation still follows,
  // and on OK the post and user are rewritten while the labour type stays.
  dialogs_.ExpectMessage(kConfirm, ui::mrOk);
  window.SpdBttnPlantaClick(window.SpdBttnPlanta);
  EXPECT_EQ(dtm_->gStTipMObr, "X");
  EXPECT_EQ(StoredSeat(), "GER01|X|LUIS");
}

}  // namespace
