// Editing the contract list in its grid: the flag columns' key filter, the
// columns switched on leaving the activity and shift columns, and the date
// pickers behind the ellipsis of the date columns.
#include <gtest/gtest.h>

#include <string>

#include "ContractWindowWorld.h"
#include "rt/DateTime.h"

namespace {

using moduletest::ContractWindowWorld;

// Fixture on top of the window, data module, server and dialogs that ContractWindowWorld supplies.
// Its helpers name a column by field and move the grid's selected index; moving the index away
// from a column is what makes the window apply its leaving rules.
class GridEditing : public ContractWindowWorld {
 protected:
  // Stores contract "1" of employee 10 in company 1, with `values` as its columns, before the
  // dataset is opened, because the listing has to read it. The six extra columns are in place
  // before a test selects one of them.
  module::TFrmNmContr& OpenList(fixtures::Row values = {}) {
    fixtures::InsertContract(*server_, 1, 10, "1", values);
    module::TFrmNmContr& window = Create();
    // Columns a person adds to the grid through its column menu.
    for (const char* field :
         {"CES_CONG", "BEN_FLEX", "man_turn", "rot_turn", "cod_turn", "cod_gtur"})
      window.DBGFrm.AddColumn(field);
    Contract().Open();
    return window;
  }
  void Select(const std::string& field) {
    window_->DBGFrm.SetSelectedIndex(window_->NumCol(field));
  }
  // Enters the column of `field`, types `value` there (unless null) and
  // leaves it for another column.
  void Leave(const std::string& field, const char* value = nullptr) {
    // Selecting the column first makes the second Select below a departure from it. The value goes
    // straight to the dataset field, so a call with a value needs the dataset in edit state.
    Select(field);
    if (value) Contract().FieldByName(field).SetAsString(value);
    // The target has to be a different column: cod_empl serves for every field but itself, where
    // fec_ingr takes its place.
    Select(field == "cod_empl" ? "fec_ingr" : "cod_empl");
  }
  // `key` is a local copy that the handler can change through a reference, so the return value is
  // the key as the grid would receive it: 's' in a flag column comes back as 'S'.
  char Press(const std::string& field, char key) {
    Select(field);
    window_->DBGFrm.OnKeyPress(window_->DBGFrm, key);
    return key;
  }
};

// One key press: an `entered` of 0 means the key was swallowed, and 8 is the backspace character.
struct TKeyCase {
  const char* field;
  char typed;
  char entered;
};

TEST_F(GridEditing, FlagColumnsTakeOnlySAndNAndBackspace) {
  OpenList();
  // The two cod_carg rows are the counter-check: 'x' and '5' pass there unchanged, so the filter
  // has to depend on the selected column.
  const TKeyCase cases[] = {
      {"CES_CONG", 's', 'S'}, {"CES_CONG", 'n', 'N'}, {"CES_CONG", 'S', 'S'}, {"CES_CONG", 'x', 0},
      {"CES_CONG", '5', 0},   {"CES_CONG", 8, 8},     {"BEN_FLEX", 's', 'S'}, {"BEN_FLEX", 'a', 0},
      {"BEN_FLEX", 8, 8},     {"cod_carg", 'x', 'x'}, {"cod_carg", '5', '5'},
  };
  for (const TKeyCase& c : cases)
    EXPECT_EQ(Press(c.field, c.typed), c.entered) << c.field << " " << int(c.typed);
}

TEST_F(GridEditing, MakingAContractActiveEmptiesTheLeavingData) {
  OpenList({{"IND_ACTI", "R"}, {"RES_DEJA", "R-1"}, {"COD_MDEJ", 3}});
  Contract().Edit();
  // Passing through the column keeps the data.
  Leave("ind_acti");
  EXPECT_EQ(Contract().FieldByName("res_deja").AsString(), "R-1");
  // Kept by the answer No, the movement reason is emptied by leaving the column.
  dialogs_
      .ExpectMessage("Desea Modificar el Motivo de Movimiento?", ui::TMsgDlgType::Confirmation,
                     ui::mbYesNo, ui::mrNo)
      .ExpectMessage("Desea Cambiar la Fecha Actual de Transacción?", ui::TMsgDlgType::Confirmation,
                     ui::mbYesNo, ui::mrNo);
  // The change from R to A asks both questions in the order queued above. Answering No to the
  // first does not save cod_mdej: it is null afterwards, like res_deja.
  Leave("ind_acti", "A");
  for (const char* field : {"res_deja", "cod_mdej"})
    EXPECT_TRUE(Contract().FieldByName(field).IsNull()) << field;
  EXPECT_TRUE(Column("res_deja").ReadOnly());
}

TEST_F(GridEditing, RetiringAContractFreesTheLeavingColumns) {
  OpenList({{"IND_ACTI", "A"}, {"RES_DEJA", "R-1"}});
  Contract().Edit();
  Leave("ind_acti", "R");
  // The opposite change, from A to R, keeps the text already there and makes the column editable.
  EXPECT_EQ(Contract().FieldByName("res_deja").AsString(), "R-1");
  EXPECT_FALSE(Column("res_deja").ReadOnly());
}

TEST_F(GridEditing, ChangingTheRotationEmptiesShiftAndShiftGroup) {
  for (const char* rotation : {"S", "N"}) {
    SCOPED_TRACE(rotation);
    // The second rotation needs a fresh world within the same test. The window goes first because
    // it works on the data module, and both go before the server they are attached to is replaced.
    window_.reset();
    dtm_.reset();
    server_ = fixtures::MemoryServer();
    // The replaced server took its rows with it, so company 1 and user ANA are stored in the new
    // one before OpenList uses them.
    fixtures::InsertRow(*server_, "GN_EMPRE",
                        {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    fixtures::InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "U"}});
    // "S" means work by shift group, "N" by single shift. The row starts with the opposite value,
    // so typing `rotation` is a real change.
    const bool group = std::string(rotation) == "S";
    OpenList(
        {{"MAN_TURN", "S"}, {"ROT_TURN", group ? "N" : "S"}, {"COD_TURN", 4}, {"COD_GTUR", 5}});
    Contract().Edit();
    // Passing through without typing keeps shift 4; the emptying below therefore comes from the
    // changed value, not from leaving the column.
    Leave("rot_turn");
    EXPECT_EQ(Contract().FieldByName("cod_turn").AsInteger(), 4);
    Leave("rot_turn", rotation);
    EXPECT_TRUE(Contract().FieldByName("cod_turn").IsNull());
    EXPECT_TRUE(Contract().FieldByName("cod_gtur").IsNull());
    // One of the two columns stays editable: for "S" the group cod_gtur, for "N" the shift
    // cod_turn.
    EXPECT_EQ(Column("cod_gtur").ReadOnly(), !group);
    EXPECT_EQ(Column("cod_turn").ReadOnly(), group);
  }
}

TEST_F(GridEditing, LeavingAColumnWhileBrowsingChangesNothing) {
  OpenList({{"IND_ACTI", "A"}, {"RES_DEJA", "R-1"}, {"ROT_TURN", "S"}, {"COD_TURN", 4}});
  // No Edit call came before, so the dataset is still browsing, and leaving either column must not
  // touch the stored values.
  Leave("ind_acti");
  Leave("rot_turn");
  EXPECT_EQ(Contract().FieldByName("res_deja").AsString(), "R-1");
  EXPECT_EQ(Contract().FieldByName("cod_turn").AsInteger(), 4);
}

TEST_F(GridEditing, TheEllipsisOfTheExpiryDateOpensItsCalendarWithTheRight) {
  RightsRow("ANA", {{"PER_MDFV", "S"}});
  OpenList();
  Contract().Edit();
  // The form's own date control is disabled and the calendar still opens from the grid: the right
  // PER_MDFV decides here, not the state of that control.
  Control<ui::TControl>("ZsFecVenc").SetEnabled(false);
  // The expectation is queued before the click, since the dialog runs inside EditButtonClick; the
  // function plays the person who picks a date and accepts.
  dialogs_.ExpectModal("FrmCalendario", [](ui::TForm& form) {
    dynamic_cast<ui::TDateTimePicker&>(*form.FindComponent("DtpFecha"))
        .ChooseDate(rt::EncodeDate(2025, 3, 31));
    dynamic_cast<ui::TButton&>(*form.FindComponent("BtnAceptar")).Click();
  });
  Select("fec_venc");
  window_->DBGFrm.EditButtonClick();
  EXPECT_EQ(Contract().FieldByName("fec_venc").AsDateTime(), rt::EncodeDate(2025, 3, 31));
}

TEST_F(GridEditing, WithoutItsRightTheEllipsisOpensNothing) {
  RightsRow("ANA", {{"PER_MDFV", "N"}});
  OpenList();
  Contract().Edit();
  Select("fec_venc");
  window_->DBGFrm.EditButtonClick();
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(GridEditing, WithoutARightsRowOnlyThePickersThatNeedNoRightOpen) {
  OpenList();
  Contract().Edit();
  // The expiry date needs PER_MDFV: nothing opens.
  Select("fec_venc");
  window_->DBGFrm.EditButtonClick();
  window_->DBGFrm.AddColumn("FEC_INFU");
  // Queued after the expiry date's click, so this calendar belongs to FEC_INFU, which opens
  // although ANA has no rights row.
  dialogs_.ExpectModal("FrmCalendario", [](ui::TForm& form) {
    dynamic_cast<ui::TButton&>(*form.FindComponent("BtnCancelar")).Click();
  });
  Select("FEC_INFU");
  window_->DBGFrm.EditButtonClick();
}

}  // namespace
