// The window's change-log actions: the refusal for a restricted user whose
// own contract is listed, the warning of the general view and the copy of the
// list it keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ContractWindowWorld.h"

namespace {

constexpr const char* kRefusal = "Usuario no tiene permiso para realizar este movimiento.";
constexpr const char* kWarning =
    "Al ejecutar esta operación, no se realizará la actualización de las tablas complementarias, "
    "Históricos de: Sueldos, Cargos, Hoja de Vida Interna, Centros de Costos, entre otros.\r\n"
    "Desea Continuar?";

class ChangeLogActions : public moduletest::ContractWindowWorld {
 protected:
  // The window over the contracts "1" of employee 10 and "2" of employee 20,
  // signed in as employee `ownEmployee`, restricted or not.
  module::TFrmNmContr& OpenList(bool restricted, double ownEmployee) {
    fixtures::InsertContract(*server_, 1, 10, "1");
    fixtures::InsertContract(*server_, 1, 20, "2");
    module::TFrmNmContr& window = Create();
    // Both values are set straight on the data module after the window's creation, so no rights
    // row is needed and creation cannot overwrite them.
    dtm_->gBoPerMous = restricted;
    dtm_->gDbCodEmplUsua = ownEmployee;
    Contract().Open();
    return window;
  }
  void ExpectWarning(ui::TModalResult answer) {
    dialogs_.ExpectMessageBox(kWarning, ui::Application().Title(), ui::TMsgDlgType::Confirmation,
                              ui::mbYesNo, answer);
  }
  std::string Current() { return Contract().FieldByName("nro_cont").AsString(); }
};

TEST_F(ChangeLogActions, ARestrictedUserWhoseOwnContractIsListedIsRefusedEveryAction) {
  using Action = std::function<void(module::TFrmNmContr&)>;
  // Asks marks the one action that shows the warning before it checks the user. It must be
  // answered with yes, or the action would end there and never reach the refusal.
  const struct {
    const char* Name;
    Action Run;
    bool Asks;
  } actions[] = {
      {"LogGeneral1", [](module::TFrmNmContr& w) { w.LogGeneral1Click(&w.LogGeneral1); }, false},
      {"LogGeneral2", [](module::TFrmNmContr& w) { w.LogGeneral2Click(&w.LogGeneral2); }, true},
      {"LogRegistro1", [](module::TFrmNmContr& w) { w.LogRegistro1Click(&w.LogRegistro1); }, false},
      {"LogRegistro2", [](module::TFrmNmContr& w) { w.LogRegistro2Click(&w.LogRegistro2); }, false},
  };
  // Employee 20 owns the second contract, so the check has to walk past the first record to find
  // it.
  module::TFrmNmContr& window = OpenList(true, 20);
  for (const auto& action : actions) {
    SCOPED_TRACE(action.Name);
    Contract().First();
    if (action.Asks) ExpectWarning(ui::mrYes);
    try {
      action.Run(window);
      ADD_FAILURE() << "not refused";
    } catch (const rt::Exception& error) {
      EXPECT_STREQ(error.what(), kRefusal);
    }
    // The refusal leaves as an exception, yet the list is put back on contract "1" first.
    EXPECT_EQ(Current(), "1") << "back on the contract it stood on";
    EXPECT_FALSE(dtm_->DataSet("CdsTmpContrPyZAnt").Active());
    // OnCalcFields stands for the handlers taken off during the walk; they must return on the
    // refused path as well.
    ASSERT_TRUE(Contract().OnCalcFields);  // the handlers are back
  }
}

TEST_F(ChangeLogActions, AnUnrestrictedUserRunsTheActionWithoutTheListBeingWalked) {
  // Employee 10 owns a listed contract, so only the missing restriction lets the action through.
  module::TFrmNmContr& window = OpenList(false, 10);
  Contract().First();
  dialogs_.ExpectModal("FrmLogCampo", [](ui::TForm& f) { f.SetModalResult(ui::mrClose); });
  window.LogRegistro1Click(&window.LogRegistro1);
  EXPECT_EQ(Current(), "1");
}

// The check walks the list and comes back, so that a record-log action shows
// the contract the person chose, not the last one.
TEST_F(ChangeLogActions, ARestrictedUserWhoIsNotListedRunsTheActionOnTheContractItStoodOn) {
  module::TFrmNmContr& window = OpenList(true, 30);
  Contract().First();
  int scrolls = 0;
  // Counting starts after First, so that this positioning is not counted. The check must keep this
  // handler off while it walks both contracts and returns.
  Contract().AfterScroll = [&scrolls](data::TDataSet&) { ++scrolls; };
  dialogs_.ExpectModal("FrmLogCampo", [this](ui::TForm& f) {
    // Checked while the form is open, since that is when the log of the current contract is shown.
    EXPECT_EQ(Current(), "1");
    f.SetModalResult(ui::mrClose);
  });
  window.LogRegistro1Click(&window.LogRegistro1);
  EXPECT_EQ(Current(), "1");
  EXPECT_EQ(scrolls, 0) << "neither the walk nor the return drives the window";
}

TEST_F(ChangeLogActions, TheGeneralViewRunsOnlyWhenTheWarningIsAnsweredYes) {
  module::TFrmNmContr& window = OpenList(true, 30);
  ExpectWarning(ui::mrNo);
  window.LogGeneral2Click(&window.LogGeneral2);
  // With "no" the action leaves no trace: no copy is made and the list stays open.
  EXPECT_FALSE(dtm_->DataSet("CdsTmpContrPyZAnt").Active());
  EXPECT_TRUE(Contract().Active());

  ExpectWarning(ui::mrYes);
  dialogs_.ExpectModal("FrmLogGeneral", [](ui::TForm& f) { f.SetModalResult(ui::mrClose); });
  window.LogGeneral2Click(&window.LogGeneral2);
  data::TClientDataSet& copy = dtm_->DataSet("CdsTmpContrPyZAnt");
  ASSERT_TRUE(copy.Active());
  // The copy holds both listed contracts and stays open after the contract list itself has been
  // closed.
  EXPECT_EQ(copy.RecordCount(), 2);
  EXPECT_FALSE(Contract().Active());  // the user queries again
}

TEST_F(ChangeLogActions, TheQueryByExampleBindsTheMovementNameToTheDataModule) {
  module::TFrmNmContr& window = Create();
  // Cancelling is enough: the binding does not depend on the form being accepted.
  dialogs_.ExpectModal("FrmZQbe", [](ui::TForm& f) { f.SetModalResult(ui::mrCancel); });
  window.DBQbe1Click(&window.DBQbe1);
  EXPECT_EQ(Control<ui::TDBEdit>("DtfMotDeja").DataSource(), &dtm_->DtsNmContr());
}

}  // namespace
