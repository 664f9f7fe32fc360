// The contracts window's variables grid: the value column offers its button
// only on the sub-cost-centre variable, and a value typed into the grid goes
// through the variable's check.
#include <gtest/gtest.h>

#include "ContractWindowWorld.h"
#include "rt/Exception.h"

namespace {

using moduletest::ContractWindowWorld;

constexpr double kEmployee = 1001;

// Seeds one contract, C-1, with three variables that each hold "15". The rows go in before
// Create(), and the variables query is then opened by hand for that contract, so a test starts
// with a filled grid.
class VariablesWindow : public ContractWindowWorld {
 protected:
  VariablesWindow() {
    fixtures::InsertContract(*server_, 1, kEmployee, "C-1");
    // The sub-cost centre on the server is 15. That is why the typing test expects "16" to be
    // refused and "015" to be accepted, while TALLA takes "XL" without such a row.
    fixtures::InsertRow(*server_, "NM_SUBCC", {{"COD_EMPR", 1}, {"COD_SUBC", "15"}});
    for (const char* code : {"SUB_CENC", "TALLA", "ZONA"})
      fixtures::InsertRow(*server_, "NM_DECON",
                          {{"COD_EMPR", 1},
                           {"COD_EMPL", kEmployee},
                           {"NRO_CONT", "C-1"},
                           {"COD_VARI", code},
                           {"VAL_VARI", "15"}});
    ProgramRights("ANA", "S", "S");
    Create();
    data::TClientDataSet& variables = dtm_->QryNmDecon1();
    // Closed first because the rows are fetched by Open(): parameters set after it would not
    // filter what the grid shows.
    variables.Close();
    variables.Params().ParamByName("PSMCOD_EMPR").SetAsSmallInt(1);
    variables.Params().ParamByName("PFLCOD_EMPL").SetAsFloat(kEmployee);
    variables.Params().ParamByName("PSTNRO_CONT").SetAsString("C-1");
    variables.Open();
  }
  ui::TDBGrid& Grid() { return Control<ui::TDBGrid>("DBGrdDetalle"); }
  // Looks the code up in column 0 at each call, so callers need not know the query's row order. An
  // absent code throws, which fails the test at once rather than passing a bad row number to the
  // grid.
  int Row(const std::string& code) {
    ui::TDBGrid& grid = Grid();
    for (int row = 0; row < grid.RowCount(); ++row)
      if (grid.CellText(row, 0) == code) return row;
    throw std::runtime_error("no variable " + code);
  }
};

TEST_F(VariablesWindow, TheValueColumnButtonFollowsTheVariableOfTheRow) {
  ui::TDBGrid& grid = Grid();
  ASSERT_EQ(grid.Column(2).FieldName(), "VAL_VARI");
  const struct {
    const char* Code;
    ui::TColumnButtonStyle Style;
  } rows[] = {
      {"TALLA", ui::TColumnButtonStyle::Auto},
      {"SUB_CENC", ui::TColumnButtonStyle::Ellipsis},
      {"ZONA", ui::TColumnButtonStyle::Auto},
      {"SUB_CENC", ui::TColumnButtonStyle::Ellipsis},
  };
  // SUB_CENC comes between and after ordinary variables, so the style has to change both ways: a
  // button left at Ellipsis when the current row moves on to ZONA fails the third case.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Code);
    grid.SetCurrentRow(Row(row.Code));
    EXPECT_EQ(grid.Column(2).ButtonStyle(), row.Style);
  }
}

TEST_F(VariablesWindow, AValueTypedIntoTheGridIsChecked) {
  ui::TDBGrid& grid = Grid();
  const int row = Row("SUB_CENC");
  EXPECT_THROW(grid.EditCell(row, 2, "16"), rt::Exception);
  EXPECT_EQ(grid.CellText(row, 2), "15");
  grid.EditCell(row, 2, "015");
  EXPECT_EQ(grid.CellText(row, 2), "015");
  // Drops the pending edit of the SUB_CENC row, so that it is not still open when TALLA is edited.
  dtm_->QryNmDecon1().Cancel();

  grid.EditCell(Row("TALLA"), 2, "XL");
  EXPECT_EQ(grid.CellText(Row("TALLA"), 2), "XL");
  dtm_->QryNmDecon1().Cancel();
}

TEST_F(VariablesWindow, TheNavigatorAddsAVariableOnlyToAContractNotBeingEdited) {
  auto& navigator = Control<ui::TDBNavigator>("DBNvgDetalle");
  data::TClientDataSet& variables = dtm_->QryNmDecon1();
  EXPECT_FALSE(navigator.ButtonVisible(ui::TNavigateBtn::Refresh));

  Contract().Open();
  Contract().Edit();
  try {
    navigator.BtnClick(ui::TNavigateBtn::Insert);
    ADD_FAILURE() << "no error";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(error.Message(), "Datos Principales del Empleado Se Encuentran en Edición!!!");
  }
  EXPECT_EQ(variables.State(), data::TDataSetState::Browse);
  Contract().Cancel();

  navigator.BtnClick(ui::TNavigateBtn::Insert);
  ASSERT_EQ(variables.State(), data::TDataSetState::Insert);
  EXPECT_EQ(variables.FieldByName("ACT_USUA").AsString(), "ANA");
  EXPECT_EQ(variables.FieldByName("ACT_ESTA").AsString(), "A");
  EXPECT_EQ(variables.FieldByName("NRO_CONT").AsString(), "C-1");
  navigator.BtnClick(ui::TNavigateBtn::Cancel);
}

TEST_F(VariablesWindow, TheNavigatorOffersOnlyWhatTheUsersProgramRightsAllow) {
  auto& navigator = Control<ui::TDBNavigator>("DBNvgDetalle");
  data::TClientDataSet& variables = dtm_->QryNmDecon1();
  struct Case {
    const char* Insert;
    const char* Modify;
  };
  for (const Case& c : {Case{"S", "S"}, Case{"S", "N"}, Case{"N", "S"}}) {
    SCOPED_TRACE(std::string(c.Insert) + "/" + c.Modify);
    suite::gpStPerIns = c.Insert;
    suite::gpStPerMod = c.Modify;
    // The rights are globals changed after the window was built, so the query is reopened before
    // the buttons are looked at. Delete follows the modify right: S/N shows Insert alone, N/S
    // shows Edit and Delete without Insert.
    variables.Close();
    variables.Open();
    EXPECT_EQ(navigator.ButtonVisible(ui::TNavigateBtn::Insert), *c.Insert == 'S');
    EXPECT_EQ(navigator.ButtonVisible(ui::TNavigateBtn::Edit), *c.Modify == 'S');
    EXPECT_EQ(navigator.ButtonVisible(ui::TNavigateBtn::Delete), *c.Modify == 'S');
  }
}

}  // namespace
