/*
 * Checks the data-aware controls against small in-memory data sets, from the current record to the
 * screen and back. ContractForm binds an edit for the name, one for the salary, a radio group, a
 * check box and a grid to one data source, so a move or a field change reaches them all. Typed
 * text goes the other way: it waits in the editor until Enter, loss of focus or a post writes it
 * to the field, whose OnValidate may refuse it. The Type helper enters text as a person would,
 * with errors going to the dialogs. The navigator tests drive the same data set through buttons.
 */
#include <gtest/gtest.h>

#include "data/ClientDataSet.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "fixtures/ui_Dialogs.h"
#include "rt/Exception.h"
#include "ui/DBGrid.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

namespace {

using namespace ui;

// A small contract list in memory, with an edit, a radio group, a check box
// and a grid on one data source.
struct ContractForm {
  // Members are built in this order and destroyed in reverse: the source needs the data set's
  // address, and the controls in form go away before the source and data set they are bound to.
  data::TDataSet contracts{"QryNmContr"};
  data::TDataSource source{&contracts};
  TForm form;
  TDBEdit& nombre = form.CreateIn<TDBEdit>("DBEnom_empl", form);
  TDBEdit& sueldo = form.CreateIn<TDBEdit>("DBEsue_basi", form);
  TDBRadioGroup& tipo = form.CreateIn<TDBRadioGroup>("DbRdGrpTIP_CONT", form);
  TDBCheckBox& activo = form.CreateIn<TDBCheckBox>("DBChBxIndActi", form);
  TDBGrid& grid = form.CreateIn<TDBGrid>("DBGFrm", form);

  ContractForm() {
    contracts.AddField("cod_empl", data::TFieldType::Integer);
    contracts.AddField("nom_empl", data::TFieldType::String, 20);
    contracts.AddField("sue_basi", data::TFieldType::Float);
    contracts.AddField("tip_cont", data::TFieldType::String, 1);
    contracts.AddField("ind_acti", data::TFieldType::String, 1);
    contracts.Open();
    AddRow(10, "Ana", 1000, "I", "A");
    AddRow(20, "Luis", 2000, "F", "I");
    AddRow(30, "Marta", 3000, "P", "A");
    // Appending leaves the cursor on the last row. Tests start from Ana, row 0 in the grid and
    // record number 1.
    contracts.First();

    for (TDBEdit* edit : {&nombre, &sueldo}) edit->SetDataSource(&source);
    nombre.SetDataField("nom_empl");
    sueldo.SetDataField("sue_basi");
    tipo.Items().Assign({"Indefinido", "Fijo", "Pensionado"});
    // Values runs parallel to Items: a stored "F" is at index 1 and so selects Fijo.
    tipo.Values().Assign({"I", "F", "P"});
    tipo.SetDataSource(&source);
    tipo.SetDataField("tip_cont");
    activo.SetValueChecked("A");
    activo.SetValueUnchecked("I");
    activo.SetDataSource(&source);
    activo.SetDataField("ind_acti");
    grid.SetDataSource(&source);
    // The tests address these columns by position: 0 is the code, 1 the name, 2 the salary.
    for (const char* name : {"cod_empl", "nom_empl", "sue_basi"}) grid.AddColumn(name);
  }

  void AddRow(int code, const char* name, double salary, const char* type, const char* active) {
    contracts.Append();
    contracts.FieldByName("cod_empl").SetAsInteger(code);
    contracts.FieldByName("nom_empl").SetAsString(name);
    contracts.FieldByName("sue_basi").SetAsFloat(salary);
    contracts.FieldByName("tip_cont").SetAsString(type);
    contracts.FieldByName("ind_acti").SetAsString(active);
    contracts.Post();
  }

  data::TField& Field(const char* name) { return contracts.FieldByName(name); }
};

// What a person does: types a whole value into an editor and presses Enter.
void Type(TDBEdit& edit, const std::string& text) {
  // An exception raised inside does not reach the caller but is shown through the dialogs, so a
  // test that expects one must register it with ExpectError first.
  Application().RunUserAction([&] {
    edit.EditText(text);
    edit.EditDone();
  });
}

TEST(DataControls, EditorsAndGridFollowInsertEditPostAndCancel) {
  ContractForm f;
  auto& label = f.form.CreateIn<TDBText>("DBTxtNombre", f.form);
  label.SetDataSource(&f.source);
  // The field was added as nom_empl; field names are matched without regard to case.
  label.SetDataField("NOM_EMPL");
  EXPECT_EQ(label.Caption(), "Ana");
  EXPECT_EQ(f.nombre.Text(), "Ana");
  EXPECT_EQ(f.grid.RowCount(), 3);
  EXPECT_EQ(f.grid.CellText(1, 1), "Luis");
  EXPECT_EQ(f.grid.CurrentRow(), 0);

  f.contracts.Next();
  EXPECT_EQ(f.nombre.Text(), "Luis");
  EXPECT_EQ(label.Caption(), "Luis");
  EXPECT_EQ(f.tipo.ItemIndex(), 1);
  EXPECT_EQ(f.activo.State(), TCheckBoxState::Unchecked);
  EXPECT_EQ(f.grid.CurrentRow(), 1);

  f.contracts.Insert();
  EXPECT_EQ(f.nombre.Text(), "");
  EXPECT_EQ(f.tipo.ItemIndex(), -1);
  // A new record holds neither "A" nor "I", so the check box can show neither state and is grayed.
  EXPECT_EQ(f.activo.State(), TCheckBoxState::Grayed);
  // The row being inserted already counts in the grid, before it is posted.
  EXPECT_EQ(f.grid.RowCount(), 4);
  Type(f.nombre, "Pedro");
  f.tipo.Choose(2);
  // From Grayed, one click leads to Checked, which writes the checked value "A" to the field.
  f.activo.Click();
  EXPECT_EQ(f.Field("nom_empl").AsString(), "Pedro");
  EXPECT_EQ(f.Field("tip_cont").AsString(), "P");
  EXPECT_EQ(f.Field("ind_acti").AsString(), "A");
  f.contracts.Post();
  EXPECT_EQ(f.grid.CellText(f.grid.CurrentRow(), 1), "Pedro");

  f.contracts.Edit();
  Type(f.nombre, "Pedro Pablo");
  // The grid reads the edit buffer for the current row, so it shows the new name before Post;
  // Cancel brings back the posted one.
  EXPECT_EQ(f.grid.CellText(f.grid.CurrentRow(), 1), "Pedro Pablo");
  f.contracts.Cancel();
  EXPECT_EQ(f.nombre.Text(), "Pedro");
  EXPECT_EQ(f.grid.CellText(f.grid.CurrentRow(), 1), "Pedro");

  // Here the extra row appears and goes again: the four left are the three original rows and
  // Pedro.
  f.contracts.Insert();
  f.contracts.Cancel();
  EXPECT_EQ(f.grid.RowCount(), 4);
}

TEST(DataControls, PendingTextIsWrittenWhenTheDataSetPosts) {
  ContractForm f;
  f.contracts.Edit();
  // Without EditDone the text is only pending: the editor is modified while the field still holds
  // Ana. Post has to collect such text before it saves the record.
  f.nombre.EditText("Ana María");
  EXPECT_TRUE(f.nombre.Modified());
  EXPECT_EQ(f.Field("nom_empl").AsString(), "Ana");
  f.contracts.Post();
  EXPECT_EQ(f.Field("nom_empl").AsString(), "Ana María");
  EXPECT_FALSE(f.nombre.Modified());
}

TEST(DataControls, LeavingAnEditorWritesItsText) {
  ContractForm f;
  f.nombre.SetFocus();
  f.nombre.EditText("Ana Lucía");
  // Moving the focus is what writes the pending name, with no Enter pressed. The write comes
  // before the focus settles on the salary.
  f.sueldo.SetFocus();
  EXPECT_EQ(f.Field("nom_empl").AsString(), "Ana Lucía");
  EXPECT_TRUE(f.sueldo.Focused());
}

TEST(DataControls, RefusedValueKeepsTheOldOneAndReachesTheDialogs) {
  ContractForm f;
  std::vector<std::string> events;
  f.Field("sue_basi").OnValidate = [&](data::TField& field) {
    // While the handler runs, the field already reads as the new value, hence "validate -5".
    // Raising puts 1000 back.
    events.push_back("validate " + field.AsString());
    if (field.AsFloat() < 0) throw rt::Exception("El sueldo no puede ser negativo");
  };
  // Runs only for accepted values: -5 leaves a validate event alone, while 1500 leaves validate
  // and then change.
  f.Field("sue_basi").OnChange = [&](data::TField& field) {
    events.push_back("change " + field.AsString());
  };

  fixtures::TestDialogs dialogs;
  dialogs.ExpectError("El sueldo no puede ser negativo");
  Type(f.sueldo, "-5");
  EXPECT_EQ(f.Field("sue_basi").AsFloat(), 1000);
  // The refused text is dropped as well, so the editor again agrees with the field and has nothing
  // pending.
  EXPECT_EQ(f.sueldo.Text(), "1000");
  EXPECT_FALSE(f.sueldo.Modified());

  Type(f.sueldo, "1500");
  EXPECT_EQ(f.Field("sue_basi").AsFloat(), 1500);
  EXPECT_EQ(events, (std::vector<std::string>{"validate -5", "validate 1500", "change 1500"}));

  dialogs.ExpectError("'abc' is not a valid floating point value for field 'sue_basi'");
  Type(f.sueldo, "abc");
  EXPECT_EQ(f.Field("sue_basi").AsFloat(), 1500);
}

TEST(DataControls, EditorShowsTheDisplayTextUntilItHasTheFocus) {
  ContractForm f;
  data::TField& salary = f.Field("sue_basi");
  salary.SetDisplayFormat("$ #,##0.00");
  f.contracts.Next();
  // If both texts were equal, the checks below could not tell which one the editor shows.
  ASSERT_NE(salary.DisplayText(), salary.Text());
  EXPECT_EQ(f.sueldo.Text(), salary.DisplayText());
  // With the focus the editor switches to the unformatted text, 2000, which can be edited and read
  // back as a number.
  f.sueldo.SetFocus();
  EXPECT_EQ(f.sueldo.Text(), "2000");
  Type(f.sueldo, "2500");
  EXPECT_EQ(salary.AsFloat(), 2500);
}

TEST(DataControls, RefusedValueOnExitKeepsTheFocus) {
  ContractForm f;
  f.Field("nom_empl").OnValidate = [](data::TField& field) {
    if (field.AsString().empty()) throw rt::Exception("Nombre requerido");
  };
  f.nombre.SetFocus();
  f.nombre.EditText("");
  // No RunUserAction surrounds this call, so the exception comes out of SetFocus itself. The focus
  // stays on the name, and its text returns to Ana.
  EXPECT_THROW(f.sueldo.SetFocus(), rt::Exception);
  EXPECT_TRUE(f.nombre.Focused());
  EXPECT_EQ(f.nombre.Text(), "Ana");
}

TEST(DataControls, BrowseIsReadOnlyUnlessTheSourceIsAutoEdit) {
  ContractForm f;
  EXPECT_TRUE(f.nombre.Editable());
  // With AutoEdit on, typing in Browse puts the data set into Edit by itself. The Cancel below
  // returns it to Browse for the next part.
  Type(f.nombre, "Anita");
  EXPECT_EQ(f.contracts.State(), data::TDataSetState::Edit);
  f.contracts.Cancel();

  f.source.SetAutoEdit(false);
  EXPECT_FALSE(f.nombre.Editable());
  // With AutoEdit off, the edit, the radio group and the check box must each ignore the person and
  // keep showing Ana, index 0 and Checked.
  Type(f.nombre, "Anita");
  f.tipo.Choose(1);
  f.activo.Click();
  EXPECT_EQ(f.contracts.State(), data::TDataSetState::Browse);
  EXPECT_EQ(f.nombre.Text(), "Ana");
  EXPECT_EQ(f.tipo.ItemIndex(), 0);
  EXPECT_EQ(f.activo.State(), TCheckBoxState::Checked);
  EXPECT_FALSE(f.grid.CanEditColumn(1));

  // AutoEdit is still off, but once the program has started the edit itself, the controls accept
  // input.
  f.contracts.Edit();
  EXPECT_TRUE(f.nombre.Editable());
  f.Field("nom_empl").SetReadOnly(true);
  EXPECT_FALSE(f.nombre.Editable());
  f.nombre.SetReadOnly(false);
  f.Field("nom_empl").SetReadOnly(false);
  // The field is writable again at this point, so this checks the control's own flag alone; either
  // flag is enough to block editing.
  f.nombre.SetReadOnly(true);
  EXPECT_FALSE(f.nombre.Editable());
}

TEST(DataControls, NestedAssignmentsFromADataChangeHandlerRefreshEveryControl) {
  ContractForm f;
  // Choosing the pensioner type sets the salary and the activity at once,
  // from the data source's data-change handler, which runs again nested.
  int calls = 0;
  f.source.OnDataChange = [&](data::TDataSource&, data::TField* field) {
    ++calls;
    // The field can be null, so it is tested first. The nested calls carry sue_basi or ind_acti
    // and fail the name test, which ends the recursion.
    if (field && field->FieldName() == "tip_cont" && field->AsString() == "P") {
      f.Field("sue_basi").SetAsFloat(0);
      f.Field("ind_acti").SetAsString("I");
    }
  };
  f.tipo.Choose(2);
  EXPECT_EQ(f.sueldo.Text(), "0");
  EXPECT_EQ(f.activo.State(), TCheckBoxState::Unchecked);
  EXPECT_EQ(f.grid.CellText(0, 2), "0");
  EXPECT_EQ(f.tipo.ItemIndex(), 2);
  // One call for tip_cont and one for each of the two fields set inside it give at least three.
  EXPECT_GE(calls, 3);
}

TEST(DataControls, RadioGroupMatchesValuesAndFallsBackToItems) {
  ContractForm f;
  struct Case {
    std::vector<std::string> values;
    const char* stored;
    int index;
  };
  const std::vector<Case> cases = {
      {{"I", "F", "P"}, "F", 1},
      {{"I", "F", "P"}, "X", -1},
      {{"I", "F"}, "Pensionado", 2},  // no third value: the item's text is the value
      {{}, "Fijo", 1},
  };
  f.contracts.Edit();
  for (const Case& c : cases) {
    f.tipo.Values().Assign(c.values);
    // The field was defined with size 1, too short for texts such as "Pensionado".
    f.Field("tip_cont").SetSize(20);
    f.Field("tip_cont").SetAsString(c.stored);
    EXPECT_EQ(f.tipo.ItemIndex(), c.index) << c.stored;
  }
  f.tipo.Values().Assign({"I", "F", "P"});
  // Writing follows the same pairing: index 0 stores "I" from Values, not the item text
  // Indefinido.
  f.tipo.Choose(0);
  EXPECT_EQ(f.Field("tip_cont").AsString(), "I");
  EXPECT_EQ(f.tipo.Value(), "I");
}

TEST(Grid, ColumnsReadBackAsSet) {
  ContractForm f;
  TColumn& column = f.grid.AddColumn("tip_cont");
  column.PickList().Assign({"F-Fijo", "I-Indefinido", "S-Aprendices"});
  column.PickList().SetStrings(2, "S-Pasantes");
  column.SetButtonStyle(TColumnButtonStyle::Ellipsis);
  column.SetTitle("Tipo");
  column.SetColor(clInfoBk);
  column.SetReadOnly(true);
  column.SetWidth(12);
  column.SetVisible(false);

  EXPECT_EQ(f.grid.ColumnCount(), 4);
  EXPECT_EQ(column.Index(), 3);
  EXPECT_EQ(column.PickList().Lines(),
            (std::vector<std::string>{"F-Fijo", "I-Indefinido", "S-Pasantes"}));
  EXPECT_EQ(column.ButtonStyle(), TColumnButtonStyle::Ellipsis);
  EXPECT_EQ(column.Title(), "Tipo");
  EXPECT_EQ(column.Color(), clInfoBk);
  EXPECT_TRUE(column.ReadOnly());
  EXPECT_EQ(column.Width(), 12);
  EXPECT_FALSE(column.Visible());
  EXPECT_EQ(column.Field(), &f.Field("tip_cont"));
  // A column without a title of its own shows its field name.
  EXPECT_EQ(f.grid.Column(1).Title(), "nom_empl");
  EXPECT_FALSE(f.grid.CanEditColumn(3));
  // The data set is in Browse, but the source edits automatically, so a writable column counts as
  // editable.
  EXPECT_TRUE(f.grid.CanEditColumn(1));
}

TEST(Grid, CellEditingGoesThroughTheFieldAndColumnExitCanRefuse) {
  ContractForm f;
  int edits = 0;
  f.Field("nom_empl").OnChange = [&](data::TField&) { ++edits; };
  // Grid rows count from 0 and records from 1, so row 2 is record 3. The call moves the cursor,
  // selects column 1 and writes through the field, but does not post.
  f.grid.EditCell(2, 1, "Marta Lucía");
  EXPECT_EQ(f.contracts.RecNo(), 3);
  EXPECT_EQ(f.grid.SelectedIndex(), 1);
  EXPECT_EQ(f.grid.SelectedField(), &f.Field("nom_empl"));
  EXPECT_EQ(f.nombre.Text(), "Marta Lucía");
  EXPECT_EQ(edits, 1);

  f.grid.Column(0).SetReadOnly(true);
  // A read-only column keeps its 30, yet the call still selects column 0, on which the OnColExit
  // part below depends.
  f.grid.EditCell(2, 0, "99");
  EXPECT_EQ(f.Field("cod_empl").AsInteger(), 30);

  // A row the data set does not have is refused; the current one is not
  // written in its place.
  for (int row : {3, 7, -1}) {
    f.grid.EditCell(row, 1, "Nadie");
    EXPECT_EQ(f.Field("nom_empl").AsString(), "Marta Lucía") << row;
    EXPECT_EQ(f.contracts.State(), data::TDataSetState::Edit) << row;
  }

  f.grid.OnColExit = [](TDBGrid& grid) {
    // SelectedField is still the column being left when this runs. Raising cancels the move, so
    // the index stays 0.
    if (grid.SelectedField()->FieldName() == "cod_empl") throw rt::Exception("Código requerido");
  };
  EXPECT_THROW(f.grid.SetSelectedIndex(2), rt::Exception);
  EXPECT_EQ(f.grid.SelectedIndex(), 0);
}

TEST(Grid, KeyPressHandlerSeesAndChangesTheKey) {
  ContractForm f;
  f.grid.OnKeyPress = [](TDBGrid& grid, char& key) {
    if (grid.SelectedField()->FieldName() != "nom_empl") return;
    key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (key != 'S' && key != 'N' && key != kBackspace) key = 0;
  };
  f.grid.SetSelectedIndex(1);
  EXPECT_EQ(f.grid.KeyPress('s'), 'S');
  // A result of 0 tells the caller that the handler discarded the key.
  EXPECT_EQ(f.grid.KeyPress('x'), 0);
  EXPECT_EQ(f.grid.KeyPress(kBackspace), kBackspace);
  f.grid.SetSelectedIndex(0);
  EXPECT_EQ(f.grid.KeyPress('x'), 'x');
}

TEST(Grid, WithoutColumnsShowsTheVisibleFields) {
  data::TDataSet set{"QryNmPectr"};
  set.AddField("COD_USUA", data::TFieldType::String, 10);
  set.AddField("ACT_PLAN", data::TFieldType::String, 1).SetVisible(false);
  set.AddField("MOD_ACTI", data::TFieldType::String, 1);
  data::TDataSource source{&set};
  TDBGrid grid;
  grid.SetDataSource(&source);
  EXPECT_EQ(grid.ColumnCount(), 0);
  // Opening builds a default column for each visible field: COD_USUA and MOD_ACTI, with ACT_PLAN
  // left out.
  set.Open();
  ASSERT_EQ(grid.ColumnCount(), 2);
  EXPECT_TRUE(grid.DefaultColumns());
  EXPECT_EQ(grid.Column(1).FieldName(), "MOD_ACTI");
  grid.SetSelectedIndex(1);
  // The first column added by hand replaces the default ones, and it may name a field that is not
  // visible. The selected index 1 no longer exists, so it falls back to 0.
  grid.AddColumn("ACT_PLAN");
  EXPECT_EQ(grid.ColumnCount(), 1);
  EXPECT_FALSE(grid.DefaultColumns());
  EXPECT_EQ(grid.SelectedIndex(), 0) << "the selected column is one of the new columns";
  EXPECT_EQ(grid.SelectedField(), &set.FieldByName("ACT_PLAN"));
}

TEST(Navigator, ButtonsFollowThePositionAndDeleteAsksFirst) {
  ContractForm f;
  TDBNavigator& navigator = f.form.CreateIn<TDBNavigator>("ZNvgdrFrm", f.form);
  navigator.SetDataSource(&f.source);
  EXPECT_FALSE(navigator.ButtonEnabled(TNavigateBtn::Prior));
  EXPECT_TRUE(navigator.ButtonEnabled(TNavigateBtn::Next));
  EXPECT_FALSE(navigator.ButtonEnabled(TNavigateBtn::Post));
  navigator.BtnClick(TNavigateBtn::Last);
  EXPECT_EQ(f.nombre.Text(), "Marta");
  EXPECT_FALSE(navigator.ButtonEnabled(TNavigateBtn::Next));

  fixtures::TestDialogs dialogs;
  // The two expectations are used in order: the first delete is answered with Cancel and keeps 3
  // records, the second with OK and leaves 2.
  dialogs.ExpectMessage("Delete record?", TMsgDlgType::Confirmation, mbOKCancel, mrCancel)
      .ExpectMessage("Delete record?", TMsgDlgType::Confirmation, mbOKCancel, mrOk);
  navigator.BtnClick(TNavigateBtn::Delete);
  EXPECT_EQ(f.contracts.RecordCount(), 3);
  navigator.BtnClick(TNavigateBtn::Delete);
  EXPECT_EQ(f.contracts.RecordCount(), 2);
  EXPECT_EQ(f.grid.RowCount(), 2);

  navigator.SetButtonVisible(TNavigateBtn::Edit, false);
  // Clicking a hidden button from code does nothing either, so the data set stays in Browse.
  navigator.BtnClick(TNavigateBtn::Edit);
  EXPECT_EQ(f.contracts.State(), data::TDataSetState::Browse);
}

// Reading the rows again would drop the changes not yet applied: the
// navigator does not refresh while a client data set holds any.
TEST(Navigator, RefreshWaitsForPendingChanges) {
  data::TClientDataSet contracts{"QryNmContr"};
  contracts.AddField("cod_empl", data::TFieldType::Integer);
  contracts.AddField("cod_carg", data::TFieldType::String, 10);
  contracts.CreateDataSet();
  data::TDataSource source{&contracts};
  TForm form;
  TDBNavigator& navigator = form.CreateIn<TDBNavigator>("ZNvgdrFrm", form);
  navigator.SetDataSource(&source);
  contracts.Append();
  contracts.FieldByName("cod_empl").SetAsInteger(10);
  contracts.FieldByName("cod_carg").SetAsString("AUX02");
  contracts.Post();
  // The rest of the test means something only if the posted row is still an unapplied change.
  ASSERT_GT(contracts.ChangeCount(), 0);

  EXPECT_FALSE(navigator.ButtonEnabled(TNavigateBtn::Refresh));
  // BtnClick follows the same rule as ButtonEnabled, so the call is a no-op: the row and its
  // pending change both remain.
  navigator.BtnClick(TNavigateBtn::Refresh);
  EXPECT_TRUE(contracts.Active());
  EXPECT_EQ(contracts.RecordCount(), 1);
  EXPECT_EQ(contracts.FieldByName("cod_carg").AsString(), "AUX02");
  EXPECT_GT(contracts.ChangeCount(), 0);

  // Merging makes the logged changes part of the base data. Nothing is pending after that, so a
  // refresh is allowed again.
  contracts.MergeChangeLog();
  EXPECT_TRUE(navigator.ButtonEnabled(TNavigateBtn::Refresh));
}

TEST(DataControls, ClosingTheDataSetEmptiesTheControls) {
  ContractForm f;
  f.contracts.Close();
  EXPECT_EQ(f.nombre.Text(), "");
  EXPECT_EQ(f.nombre.Field(), nullptr);
  EXPECT_EQ(f.grid.RowCount(), 0);
  // Asking for a cell of a row that is gone gives an empty text instead of an error.
  EXPECT_EQ(f.grid.CellText(0, 1), "");
  // The editor keeps its field name while the set is closed and finds the field again on opening,
  // with no new SetDataField.
  f.contracts.Open();
  EXPECT_EQ(f.nombre.Field(), &f.Field("nom_empl"));
}

}  // namespace
