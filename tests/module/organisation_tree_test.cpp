// The organisation tree and the staffing-plan seat on the contracts window,
// through the events a person causes: the level dialog button, leaving the
// typed level identifier, a double click on the tree, the seat lookup and the
// staffing-plan program's link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContractWindowWorld.h"
#include "module/Captura.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"
#include "suite/SuiteWorld.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"

namespace {

using fixtures::InsertRow;

// Plays a person's actions on the contracts window and checks the record, the focused tree node
// and the dialogs that follow. A test seeds its rows, calls Open to get a window with contract
// "C-1" current, registers the dialogs it expects and then clicks. The registration has to come
// before the click, because the dialog is answered while the click is still running. The seat
// lookup reaches its dialog through the global module::Captura, which the fixture replaces with
// its own instance.
constexpr const char* kCaption = "Definición de Contratos";
constexpr double kEmployee = 1001;

class OrganisationTree : public moduletest::ContractWindowWorld {
 protected:
  // The old pointer is saved in the initialiser list, before the body overwrites it.
  OrganisationTree() : previous_captura_(module::Captura) {
    module::Captura = &captura_;
    suitetest::InsertThreeLevelTree(*server_);
    // The position, cost centre and salary scale that Seat() names in its rows.
    InsertRow(*server_, "BI_CARGO",
              {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"NOM_CARG", "Gerente"}, {"IND_ACTI", "A"}});
    InsertRow(*server_, "GN_CCOST",
              {{"COD_EMPR", 1}, {"COD_CCOS", 20}, {"NOM_CCOS", "Gerencia"}, {"IND_ACTI", "A"}});
    InsertRow(*server_, "NM_ESCAR", {{"COD_EMPR", 1}, {"COD_ESCA", "E1"}, {"AFE_NOMI", "S"}});
    fixtures::GrantAllContractRights(*server_, "ANA");
  }
  ~OrganisationTree() override {
    // The base class owns the window and would destroy it after captura_ is gone, so it is
    // released here first.
    window_.reset();
    module::Captura = previous_captura_;
  }

  // The window on company 1 (company change run, "Z0000006" = `z6`), the
  // contract "C-1" of employee 1001 shown, the user with modify right
  // `modify`.
  module::TFrmNmContr& Open(const fixtures::Row& contract, const std::string& modify = "S",
                            const std::string& z6 = "N") {
    fixtures::InsertContract(*server_, 1, kEmployee, "C-1", contract);
    InsertRow(*server_, "GN_PELMF", {{"COD_VARI", "Z0000006"}, {"VAL_VARI", z6}});
    ProgramRights("ANA", "S", modify);
    module::TFrmNmContr& window = Create();
    window.cmbEmpresa.SetCodigo("1");
    suite::DtmGnArbol->AbrirArbol(window.DCOMCnction(), 1, "BI");
    // The company change leaves the list empty until the person queries.
    Contract().Close();
    Contract().SetCommandText(dtm_->gStQuery);
    Contract().Open();
    return window;
  }
  // Adds seat number `seat`, held by `employee`, to one of the staffing tables. The seats share
  // position GER01, cost centre 20, node 301 and scale E1, so a test can tell copied seat data
  // from the contract's own values.
  void Seat(const char* table, int seat, double employee, fixtures::Row more = {}) {
    more.insert(more.end(), {{"RMT_PLAN", seat},
                             {"COD_EMPR", 1},
                             {"COD_CARG", "GER01"},
                             {"COD_CCOS", 20},
                             {"RMT_NIVE", 301},
                             {"COD_ESCA", "E1"},
                             {"COD_EMPL", employee}});
    InsertRow(*server_, table, more);
  }
  // Expects the seat lookup: `seats` receives its rows' first column; the
  // person accepts row `accept`.
  // A position that changes asks whether salaries follow it: No.
  void ExpectSalaryQuestion() {
    dialogs_.ExpectMessageBox("Desea Actualizar Sueldos a Partir de Cargos ?", ui::mrNo);
  }
  // The callback runs later, inside the click that opens the dialog, and fills `seats` by
  // reference, so the vector must outlive that click. `accept` counts grid rows from 0. Rows are
  // appended, so a vector used twice has to be cleared between lookups.
  void ExpectSeats(std::vector<std::string>& seats, int accept) {
    dialogs_.ExpectModal("Captura", [&seats, accept](ui::TForm& form) {
      auto& dialog = dynamic_cast<module::TCaptura&>(form);
      for (int row = 0; row < dialog.DBGrid1.RowCount(); ++row)
        seats.push_back(dialog.DBGrid1.CellText(row, 0));
      dialog.DBGrid1.SetCurrentRow(accept);
      dialog.BitBtnAceptar.Click();
    });
  }
  ui::TTreeView& Tree() { return window_->VirtualStringTree1(); }
  // Gives -1 when no node has the focus, so a comparison with a real node fails instead of reading
  // through a null pointer.
  int64_t FocusedNode() { return Tree().FocusedNode() ? Tree().FocusedNode()->Data() : -1; }
  data::TField& Field(const std::string& name) { return Contract().FieldByName(name); }

  module::TCaptura captura_;
  module::TCaptura* previous_captura_;
};

TEST_F(OrganisationTree, TheLevelButtonWritesTheChosenLevelWithTheModifyRight) {
  struct Case {
    const char* modify;
    int64_t node;
  };
  // The dialog opens and is accepted in both rounds. With "S" the contract moves from node 300 to
  // 301; with "N" the choice is dropped and 300 stays.
  for (const Case& c : {Case{"S", 301}, Case{"N", 300}}) {
    SCOPED_TRACE(c.modify);
    // The window is built on the data module, so it goes first. The rows are then deleted because
    // Open() inserts "C-1" again, and company, employee and contract number must be unique
    // together.
    window_.reset();
    dtm_.reset();
    server_->Execute("DELETE FROM NM_CONTR");
    server_->Execute("DELETE FROM GN_USPRO");
    server_->Execute("DELETE FROM GN_PELMF");
    module::TFrmNmContr& window =
        Open({{"COD_ARBO", 1}, {"IDE_ARBO", "01"}, {"RMT_NIVE", 300}}, c.modify);
    dialogs_.ExpectModal("FrmNiveles", [](ui::TForm& form) {
      auto& nodes = moduletest::ComponentOf<ui::TTreeView>(form, "TrvNiveles");
      nodes.SetFocusedNode(nodes.FindNode(301));
      moduletest::ComponentOf<ui::TButton>(form, "BtnAceptar").Click();
    });
    moduletest::ComponentOf<ui::TControl>(window, "ZNivel1").Click();
    EXPECT_EQ(Field("rmt_nive").AsInteger(), c.node);
  }
  // Looks at the last round, the one without the right: no edit was left open.
  EXPECT_EQ(Contract().State(), data::TDataSetState::Browse);
}

TEST_F(OrganisationTree, TheLevelButtonNeedsTheTreeCode) {
  // The contract has no COD_ARBO, so the button stops at the error message and the level dialog is
  // not expected.
  module::TFrmNmContr& window = Open({});
  dialogs_.ExpectMessageBox("Código de Árbol no puede ser nulo!!!", kCaption,
                            ui::TMsgDlgType::Error, ui::mbOK, ui::mrOk);
  moduletest::ComponentOf<ui::TControl>(window, "ZNivel1").Click();
  EXPECT_EQ(Contract().State(), data::TDataSetState::Browse);
}

TEST_F(OrganisationTree, LeavingTheTypedIdentifierFindsItsNode) {
  module::TFrmNmContr& window = Open({{"COD_ARBO", 1}, {"IDE_ARBO", "01"}, {"RMT_NIVE", 300}});
  auto& editor = moduletest::ComponentOf<ui::TDBEdit>(window, "DBdtrmt_nive");
  auto& next = moduletest::ComponentOf<ui::TDBEdit>(window, "DBEcod_niv1");
  window.PageControl1.ChoosePage(moduletest::ComponentOf<ui::TTabSheet>(window, "TbSNiveles"));
  editor.SetFocus();
  editor.EditText("201");
  // Moving the focus away is what starts the search. Node 201 exists, so the tree moves to it and
  // the focus change goes through.
  next.SetFocus();
  EXPECT_EQ(FocusedNode(), 201);
  EXPECT_TRUE(next.Focused());

  editor.SetFocus();
  editor.EditText("999");
  dialogs_.ExpectMessageBox("No existe asociación de Niveles relacionada con este Identificador!!!",
                            kCaption, ui::TMsgDlgType::Error, ui::mbOK, ui::mrOk);
  // No node is 999, so the exit handler shows the error and raises EAbort, which cancels the focus
  // change and keeps the person in the editor.
  EXPECT_THROW(next.SetFocus(), rt::EAbort);
  EXPECT_TRUE(editor.Focused());
}

TEST_F(OrganisationTree, ADoubleClickOnANodeEditsTheContract) {
  module::TFrmNmContr& window = Open({{"COD_ARBO", 1}, {"IDE_ARBO", "01"}, {"RMT_NIVE", 300}});
  ASSERT_EQ(FocusedNode(), 300);
  Tree().SetFocusedNode(Tree().FindNode(201));
  // There is no Edit() call before this: the double click itself puts the record in edit state and
  // writes the focused node, 201.
  Tree().DblClick();
  EXPECT_EQ(Contract().State(), data::TDataSetState::Edit);
  EXPECT_EQ(Field("rmt_nive").AsInteger(), 201);
  EXPECT_TRUE(window.LocalizaNodoAct());
}

TEST_F(OrganisationTree, TheSeatLookupListsTheEmployeesSeats) {
  struct Case {
    const char* activity;
    const char* type;
    std::vector<std::string> seats;
  };
  // An active contract lists the seats of AC_PLANT: 7, held by the employee, and 8, held by 55 but
  // with the employee in COD_RTEM. Type "S" adds 9, which does not name the employee. Inactive
  // contracts take 17 from AC_HPLAN instead, and "R" adds 27 from AC_PLANH.
  const Case cases[] = {
      {"A", "I", {"7", "8"}},
      {"A", "S", {"7", "8", "9"}},
      {"I", "I", {"17"}},
      {"R", "I", {"17", "27"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.activity) + c.type);
    window_.reset();
    dtm_.reset();
    for (const char* table :
         {"NM_CONTR", "AC_PLANT", "AC_HPLAN", "AC_PLANH", "GN_PELMF", "GN_USPRO"})
      server_->Execute(std::string("DELETE FROM ") + table);
    Seat("AC_PLANT", 7, kEmployee);
    Seat("AC_PLANT", 8, 55, {{"COD_RTEM", kEmployee}});
    Seat("AC_PLANT", 9, 55);
    Seat("AC_HPLAN", 17, kEmployee, {{"RMT_HPLA", 1}});
    Seat("AC_PLANH", 27, kEmployee);
    Open({{"IND_ACTI", c.activity}, {"TIP_CONT", c.type}}, "S", "S");
    // Of the three activity values, "I" is the one whose Edit() asks for confirmation.
    if (std::string(c.activity) == "I")
      dialogs_.ExpectMessage(" Está Modificando un Contrato Inactivo.\r Desea Continuar ?",
                             ui::mrOk);
    Contract().Edit();
    std::vector<std::string> seats;
    ExpectSeats(seats, 0);
    // The inactive and "R" rounds accept a seat without a salary question.
    if (std::string(c.activity) == "A") ExpectSalaryQuestion();
    window_->ZPFRmtPlan.Click();
    EXPECT_EQ(seats, c.seats);
    EXPECT_EQ(Field("RMT_PLAN").AsString(), c.seats[0]);
    // Ends the edit before the next round destroys the window and deletes the contract.
    Contract().Cancel();
  }
}

TEST_F(OrganisationTree, TheChosenSeatBringsItsDataForTheEmployeesOwnSeatOnly) {
  Seat("AC_PLANT", 7, kEmployee, {{"COD_ESCA", "E1"}});
  Seat("AC_PLANT", 8, 55, {{"COD_RTEM", kEmployee}});
  // Position X, cost centre 1 and node 300 all differ from the seat's GER01, 20 and 301, so each
  // copied value shows. The last "S" sets "Z0000006", which makes the lookup copy seat data.
  Open({{"IND_ACTI", "A"},
        {"COD_CARG", "X"},
        {"COD_CCOS", 1},
        {"COD_ARBO", 1},
        {"IDE_ARBO", "01"},
        {"RMT_NIVE", 300}},
       "S", "S");
  // Browsing: nothing happens.
  window_->ZPFRmtPlan.Click();
  Contract().Edit();
  std::vector<std::string> seats;
  // Row 1 is seat 8, held by 55. Its position, cost centre and node are copied, but the salary
  // scale stays null because the seat is not the employee's own.
  ExpectSeats(seats, 1);
  ExpectSalaryQuestion();
  window_->ZPFRmtPlan.Click();
  EXPECT_EQ(Field("RMT_PLAN").AsInteger(), 8);
  EXPECT_EQ(Field("rmt_nive").AsInteger(), 301);
  EXPECT_EQ(Field("cod_carg").AsString(), "GER01");
  EXPECT_EQ(Field("cod_ccos").AsInteger(), 20);
  EXPECT_TRUE(Field("cod_esca").IsNull());
  EXPECT_EQ(FocusedNode(), 301);

  seats.clear();
  // Row 0 is seat 7, the employee's own, so this time the scale is copied too.
  ExpectSeats(seats, 0);
  ExpectSalaryQuestion();
  window_->ZPFRmtPlan.Click();
  EXPECT_EQ(Field("RMT_PLAN").AsInteger(), 7);
  EXPECT_EQ(Field("cod_esca").AsString(), "E1");
}

TEST_F(OrganisationTree, WithoutSeatDataTheLookupWritesOnlyTheSeat) {
  Seat("AC_PLANT", 7, kEmployee, {{"COD_ARBO", 1}, {"IDE_ARBO", "01"}});
  // "Z0000006" is left at "N": the seat number is written, node 300 and cost centre 1 stay, and no
  // salary question comes.
  Open({{"IND_ACTI", "A"}, {"RMT_NIVE", 300}, {"COD_CCOS", 1}});
  Contract().Edit();
  std::vector<std::string> seats;
  ExpectSeats(seats, 0);
  window_->ZPFRmtPlan.Click();
  EXPECT_EQ(seats, std::vector<std::string>{"7"});
  EXPECT_EQ(Field("RMT_PLAN").AsInteger(), 7);
  EXPECT_EQ(Field("rmt_nive").AsInteger(), 300);
  EXPECT_EQ(Field("cod_ccos").AsInteger(), 1);
}

TEST_F(OrganisationTree, TheLinkStartsTheStaffingPlanProgram) {
  InsertRow(*server_, "ZN_PROGRAMA",
            {{"COD_PROG", "ZAcPlant"}, {"LIN_PROG", "/opt/suite/bin/zAcPlant"}});
  module::TFrmNmContr& window = Open({});
  std::vector<std::string> started;
  // Replaces the launcher with a recorder, so no process starts. The path comes from the LIN_PROG
  // of program ZAcPlant, and it is passed without arguments.
  window.StartProgram = [&](const std::string& program, const std::vector<std::string>& args,
                            const std::string&) {
    started.push_back(program);
    EXPECT_TRUE(args.empty());
  };
  window.HLLabel1Click(window);
  EXPECT_EQ(started, std::vector<std::string>{"/opt/suite/bin/zAcPlant"});
}

}  // namespace
