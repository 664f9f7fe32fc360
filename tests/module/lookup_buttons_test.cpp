// The contracts window's lookup buttons on a small embedded server: each
// button's statement lists the current company's rows and the chosen row
// reaches the contract; the employee lookup only for a new contract; the
// position right and the salary date; the boss lists and the subordinate-boss
// question; the sub-cost centre of a contract variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModuleWorld.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/Captura.h"
#include "module/FrmNmContr.h"
#include "rt/DateTime.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace {

using fixtures::InsertRow;

// Employee codes are doubles because the tests pass them with SetAsFloat and read them back with
// AsFloat; whole numbers this small compare exactly.
constexpr double kEmployee = 1001;
constexpr double kBoss = 2002;
constexpr const char* kSubordinateQuestion =
    "El Jefe Inmediato es subalterno del Empleado\r\n¿Desea Continuar ?";

// Each test adds its own rows, calls Open, registers the dialogs it expects and then clicks. The
// order matters: a click runs the whole lookup, and the registered callbacks play the person
// inside it. What the callbacks record and what the contract fields hold afterwards is then
// compared.
class LookupButtons : public testing::Test {
 protected:
  // The window's module-wide pointers are swapped for the fixture's own objects, and the former
  // ones are kept so that the destructor can put them back.
  LookupButtons() : server_(fixtures::MemoryServer()) {
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}, {"COD_EMPL", 77}});
    InsertRow(
        *server_, "BI_EMPLE",
        {{"COD_EMPR", 1}, {"COD_EMPL", kEmployee}, {"APE_EMPL", "Pérez"}, {"NOM_EMPL", "Ana"}});
    InsertRow(*server_, "BI_EMPLE",
              {{"COD_EMPR", 1}, {"COD_EMPL", kBoss}, {"APE_EMPL", "Gómez"}, {"NOM_EMPL", "Luis"}});
    // Employee 3003 belongs to company 2, so the code may show up only in a boss list that spans
    // the company group.
    InsertRow(*server_, "BI_EMPLE",
              {{"COD_EMPR", 2}, {"COD_EMPL", 3003}, {"APE_EMPL", "Ruiz"}, {"NOM_EMPL", "Eva"}});
    // Code 0 is in company 1 and still expected in no list: the employee lookup must give exactly
    // 1001 and 2002.
    InsertRow(*server_, "BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 0}, {"APE_EMPL", "Nadie"}});
    previous_libre_ = suite::DtmGnLibre;
    suite::DtmGnLibre = &libre_;
    previous_arbol_ = suite::DtmGnArbol;
    suite::DtmGnArbol = &arbol_;
    previous_captura_ = module::Captura;
    module::Captura = &captura_;
  }
  // The window goes before the data module because it was built on a reference to it, and both go
  // before the global pointers are restored. The application tag is reset so that the next test
  // does not inherit this company.
  ~LookupButtons() override {
    window_.reset();
    dtm_.reset();
    module::Captura = previous_captura_;
    suite::DtmGnLibre = previous_libre_;
    suite::DtmGnArbol = previous_arbol_;
    ui::Application().SetTag(0);
  }

  // Creates the window on `company` (GN_EMPRE row with `group` as GRU_EMPR)
  // and opens the contract list on contract "C-1" of employee 1001.
  module::TFrmNmContr& Open(int company = 1, const std::string& group = "N",
                            const fixtures::Row& contract = {}) {
    // The company row and the contract belong to company 1 whatever `company` is. Open(0)
    // therefore has data on the server but no current company.
    InsertRow(*server_, "GN_EMPRE",
              {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}, {"GRU_EMPR", group}});
    fixtures::InsertContract(*server_, 1, kEmployee, "C-1", contract);
    // User, driver and company tag are process-wide values; they are in place before the data
    // module and the window are built.
    suite::gStParUsu = "ANA";
    suite::gStDriver = "MSSQL";
    suite::gStParPas = suite::TSecret("clave-secreta");
    ui::Application().SetTag(company);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    // The connection gets the embedded server before FormCreate runs and before the contract list
    // is opened, since opening the list reads from it.
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    Contract().Open();
    return *window_;
  }
  // The user may change the related position, the position state and the
  // pay centre, whose lookups the editing state otherwise switches off.
  void LookupRights() {
    // Called before Open in the tests. A rights row changed later needs QryNmPectr closed and
    // opened again, as the position test does.
    InsertRow(*server_, "NM_PECTR",
              {{"COD_USUA", "ANA"}, {"PER_CARE", "S"}, {"PER_ESFU", "S"}, {"MOD_CENT", "S"}});
  }
  // Goes through dtm_, so it works from Open until dtm_ is reset; a reference kept across a second
  // Open would dangle.
  data::TDataSet& Contract() { return dtm_->QryNmContr(); }
  data::TField& Field(const std::string& name) { return Contract().FieldByName(name); }
  // The cast is to a reference, so a component of another class throws std::bad_cast instead of
  // giving a null pointer.
  suite::TZPField& Button(const std::string& name) {
    return dynamic_cast<suite::TZPField&>(*window_->FindComponent(name));
  }
  // A person clicks the button.
  void Click(const std::string& name) { Button(name).Click(); }

  // Expects the boss lookup's filter form, accepted without conditions.
  void ExpectFilterAccepted() {
    // The filter comes up ahead of the capture dialog, so the boss tests register this expectation
    // first.
    dialogs_.ExpectModal("FrmZQbe", [](ui::TForm& filter) {
      dynamic_cast<ui::TButton&>(*filter.FindComponent("BtnAceptar")).Click();
    });
  }
  // Expects the capture dialog: `codes` receives the first column of its
  // rows; the person accepts the row `accept` (or cancels with -1).
  void ExpectCapture(std::vector<std::string>& codes, int accept = 0) {
    // `codes` is captured by reference and must live until the click has returned. Rows are
    // appended and the vector is not cleared, which is why the loops declare a new one for each
    // case.
    dialogs_.ExpectModal("Captura", [&codes, accept](ui::TForm& form) {
      auto& dialog = dynamic_cast<module::TCaptura&>(form);
      // The rows are read before the answer is given, so a cancelled lookup still reports its full
      // list.
      for (int row = 0; row < dialog.DBGrid1.RowCount(); ++row)
        codes.push_back(dialog.DBGrid1.CellText(row, 0));
      if (accept < 0) return dialog.BitBtn2.Click();
      // `accept` is a zero-based row: 0 takes the first row, 1 the second.
      dialog.DBGrid1.SetCurrentRow(accept);
      dialog.BitBtnAceptar.Click();
    });
  }

  // Members are destroyed in reverse order of declaration, so the server, declared first, outlives
  // the window and the data module that use it.
  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  suite::TDtmGnLibre libre_;
  suite::TDtmGnLibre* previous_libre_ = nullptr;
  suite::TDtmGnArbol arbol_;
  suite::TDtmGnArbol* previous_arbol_ = nullptr;
  module::TCaptura captura_;
  module::TCaptura* previous_captura_ = nullptr;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

// The list is compared as a whole, so one row too many fails the case even when the accepted first
// row is the right one.
TEST_F(LookupButtons, EachLookupListsTheCompanysRowsAndFillsTheContract) {
  // Rows of company 1 the lookup offers, then rows it must leave out.
  InsertRow(*server_, "NM_ESCAR",
            {{"COD_EMPR", 1}, {"COD_ESCA", "E1"}, {"NOM_ESCA", "Escala"}, {"AFE_NOMI", "S"}});
  // E2 is left out by AFE_NOMI alone and E3 below by its company alone, so losing either condition
  // shows up in the list.
  InsertRow(*server_, "NM_ESCAR",
            {{"COD_EMPR", 1}, {"COD_ESCA", "E2"}, {"NOM_ESCA", "No"}, {"AFE_NOMI", "N"}});
  InsertRow(*server_, "NM_ESCAR",
            {{"COD_EMPR", 2}, {"COD_ESCA", "E3"}, {"NOM_ESCA", "Otra"}, {"AFE_NOMI", "S"}});
  InsertRow(*server_, "GN_CCOST",
            {{"COD_EMPR", 1}, {"COD_CCOS", 5}, {"NOM_CCOS", "Ventas"}, {"IND_ACTI", "A"}});
  InsertRow(*server_, "GN_CCOST",
            {{"COD_EMPR", 1}, {"COD_CCOS", 6}, {"NOM_CCOS", "Viejo"}, {"IND_ACTI", "I"}});
  InsertRow(*server_, "GN_CCOST",
            {{"COD_EMPR", 2}, {"COD_CCOS", 7}, {"NOM_CCOS", "Otro"}, {"IND_ACTI", "A"}});
  // The active mark differs between tables: here IND_ACTI is S or N, while GN_CCOST above uses A
  // and I.
  InsertRow(*server_, "NM_CENTP",
            {{"COD_EMPR", 1}, {"COD_CENP", 3}, {"NOM_CENP", "Centro"}, {"IND_ACTI", "S"}});
  InsertRow(*server_, "NM_CENTP",
            {{"COD_EMPR", 1}, {"COD_CENP", 4}, {"NOM_CENP", "Cerrado"}, {"IND_ACTI", "N"}});
  InsertRow(*server_, "SO_AREAS",
            {{"COD_EMPR", 1}, {"COD_AREA", 11}, {"NOM_AREA", "Área"}, {"ACT_ARRI", "S"}});
  InsertRow(*server_, "SO_AREAS",
            {{"COD_EMPR", 1}, {"COD_AREA", 12}, {"NOM_AREA", "Otra"}, {"ACT_ARRI", "N"}});
  InsertRow(*server_, "NM_TNOMI", {{"COD_EMPR", 1}, {"COD_TNOM", 2}, {"NOM_TNOM", "Quincenal"}});
  InsertRow(*server_, "NM_TNOMI", {{"COD_EMPR", 2}, {"COD_TNOM", 3}, {"NOM_TNOM", "Otra"}});
  // This table and NM_GRTUR hold a single row, so their cases show the list and the copied value
  // but no exclusion.
  InsertRow(*server_, "NM_MDEJA", {{"COD_EMPR", 1}, {"COD_MDEJ", "M1"}, {"NOM_MDEJ", "Renuncia"}});
  InsertRow(*server_, "NM_GRTUR", {{"COD_EMPR", 1}, {"COD_GTUR", 4}, {"NOM_GTUR", "Rotativo"}});
  InsertRow(*server_, "NM_TURNO", {{"COD_EMPR", 1}, {"COD_TURN", 8}, {"NOM_TURN", "Noche"}});
  InsertRow(*server_, "NM_TURNO", {{"COD_EMPR", 2}, {"COD_TURN", 9}, {"NOM_TURN", "Otra"}});
  InsertRow(*server_, "NM_CAREL",
            {{"COD_EMPR", 1}, {"COD_CARE", "R1"}, {"NOM_CARE", "Rel"}, {"CAR_ACTI", "S"}});
  InsertRow(*server_, "NM_CAREL",
            {{"COD_EMPR", 1}, {"COD_CARE", "R2"}, {"NOM_CARE", "Baja"}, {"CAR_ACTI", "N"}});
  // ARB_CONT and ARB_CODI differ on purpose. Tree 2 gets 72 and "T2": the dialog shows 72 in its
  // first column, while the contract field must receive T2.
  for (int tree : {1, 2, 4})
    InsertRow(*server_, "IC_ARBOL",
              {{"EMP_CODI", 1},
               {"TAR_CODI", tree},
               {"ARB_CONT", 70 + tree},
               {"ARB_CODI", "T" + std::to_string(tree)},
               {"ARB_NOMB", "Nodo"}});
  // A node of company 2 in tree 2; if the company condition were lost, 99 would join 72 in the
  // list of ZPFArbSucu.
  InsertRow(*server_, "IC_ARBOL",
            {{"EMP_CODI", 2}, {"TAR_CODI", 2}, {"ARB_CONT", 99}, {"ARB_CODI", "X"}});

  // Codes is the dialog's expected first column, and Value is what the contract's Field holds once
  // the first row is accepted. They differ for the three tree buttons.
  struct Case {
    const char* Button;
    std::vector<std::string> Codes;
    const char* Field;
    const char* Value;
  };
  const Case cases[] = {
      {"ZPFldcod_esca", {"E1"}, "cod_esca", "E1"},  {"ZPFldcod_ccos", {"5"}, "cod_ccos", "5"},
      {"ZPFldcod_cenp", {"3"}, "cod_cenp", "3"},    {"ZPFldcod_area", {"11"}, "cod_area", "11"},
      {"ZPFldcod_tnom", {"2"}, "cod_tnom", "2"},    {"ZPFldcod_mdej", {"M1"}, "cod_mdej", "M1"},
      {"ZPFldcod_gtur", {"4"}, "cod_gtur", "4"},    {"ZPFldcod_turn", {"8"}, "cod_turn", "8"},
      {"ZPFieldNmCarel", {"R1"}, "COD_CARE", "R1"}, {"ZPFArbSucu", {"72"}, "ARB_CSUC", "T2"},
      {"ZPFArbProy", {"74"}, "ARB_CPRO", "T4"},     {"ZPFArbArea", {"71"}, "ARB_CARE", "T1"},
  };
  LookupRights();
  Open(1, "N", {{"MAN_TURN", "S"}});  // shifts handled: the shift lookups are enabled
  // Each case edits and then cancels, so a value filled in by one lookup is gone before the next
  // button is tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Button);
    Contract().Edit();
    std::vector<std::string> codes;
    ExpectCapture(codes);
    Click(c.Button);
    EXPECT_EQ(codes, c.Codes);
    EXPECT_EQ(Field(c.Field).AsString(), c.Value);
    Contract().Cancel();
  }
}

// The contract is only browsed here and each dialog is cancelled: the test is about the statement
// each button ends up with, not about the chosen row.
TEST_F(LookupButtons, WithoutACompanyOnlyTheTreesAndRelatedPositionsKeepTheCondition) {
  struct Case {
    const char* Button;
    const char* LastLine;
  };
  // The last line shows whether a company condition was added. The pay centre's statement ends
  // with its bare select, while the scale's ends with its own AFE_NOMI condition, so neither has a
  // company condition after it.
  const Case cases[] = {
      {"ZPFldcod_esca", "where   a.afe_nomi = 'S'"},
      {"ZPFldcod_cenp", "select cod_cenp,nom_cenp  from nm_centp "},
      {"ZPFldcod_gpro", "select cod_gpro,nom_gpro from nm_gprot "},
      {"ZPFldcod_carg", "WHERE  IND_ACTI = 'A'"},
      {"ZPFieldNmCarel", "  AND (CAR_ACTI = 'S')"},
      {"ZPFArbArea", "  AND TAR_CODI = 1"},
  };
  LookupRights();
  Open(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Button);
    std::vector<std::string> codes;
    ExpectCapture(codes, -1);
    Click(c.Button);
    // Read after the click, so the lines are those the lookup ran with.
    const rt::TStringList& sql = Button(c.Button).SQL();
    EXPECT_EQ(sql.Strings(sql.Count() - 1), c.LastLine);
  }
  // Lines count from zero, so Strings(2) is the third. These two statements keep their company
  // condition and compare with 0, which matches none of the seeded rows, instead of dropping it
  // and listing every company.
  EXPECT_EQ(Button("ZPFieldNmCarel").SQL().Strings(2), "WHERE (COD_EMPR = 0)");
  EXPECT_EQ(Button("ZPFArbArea").SQL().Strings(1), "WHERE EMP_CODI = 0");
}

TEST_F(LookupButtons, TheEmployeeLookupRunsOnlyForANewContract) {
  Open();
  // No dialog is registered for this click or the next one, since neither may open one.
  Click("ZPFldcod_empl");  // browsing: no dialog
  Contract().Edit();
  Click("ZPFldcod_empl");  // editing: no dialog
  Contract().Cancel();

  Contract().Insert();
  std::vector<std::string> codes;
  // Row 1 is employee 2002. The contract opened earlier belongs to 1001, so the field can hold
  // 2002 only through this choice.
  ExpectCapture(codes, 1);
  Click("ZPFldcod_empl");
  EXPECT_EQ(codes, (std::vector<std::string>{"1001", "2002"}));
  EXPECT_EQ(Field("cod_empl").AsFloat(), kBoss);
}

TEST_F(LookupButtons, ChangingThePositionNeedsTheRightWhenAModifyRightIsMissing) {
  InsertRow(*server_, "BI_CARGO",
            {{"COD_EMPR", 1}, {"COD_CARG", "C10"}, {"NOM_CARG", "Analista"}, {"IND_ACTI", "A"}});
  InsertRow(*server_, "BI_CARGO",
            {{"COD_EMPR", 1}, {"COD_CARG", "C20"}, {"NOM_CARG", "Viejo"}, {"IND_ACTI", "I"}});
  // PerMod2 is the one modify right that varies; the other three stay at S. CamCarg is the right
  // to change the position, where null counts like N.
  struct Case {
    bool Inserting;
    const char* PerMod2;
    rt::Variant CamCarg;
    bool Refused;
  };
  // Refusal takes three things together: an existing contract, a modify right at N and CAM_CARG
  // other than S. The last two cases each lift one of them, so a null CAM_CARG no longer matters.
  const Case cases[] = {
      {false, "N", rt::Variant::Null(), true},
      {false, "N", "N", true},
      {false, "N", "S", false},
      {false, "S", rt::Variant::Null(), false},
      {true, "N", rt::Variant::Null(), false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Inserting ? "insert " : "edit ") + c.PerMod2 + " " +
                 c.CamCarg.AsString());
    // Each case replaces the user's rights row, so exactly one row is there to be read.
    server_->Execute("DELETE FROM NM_PECTR");
    InsertRow(*server_, "NM_PECTR",
              {{"COD_USUA", "ANA"},
               {"PER_MODS", "S"},
               {"PER_MOD1", "S"},
               {"PER_MOD2", c.PerMod2},
               {"PER_MOD3", "S"},
               {"CAM_CARG", c.CamCarg}});
    // The rights were loaded earlier, so the data set is reopened to fetch the new row before the
    // contract enters its edit or insert state.
    data::TClientDataSet& rights = dtm_->DataSet("QryNmPectr");
    rights.Close();
    rights.Open();
    if (c.Inserting)
      Contract().Insert();
    else
      Contract().Edit();
    if (c.Refused) {
      try {
        Click("ZPFldcod_carg");
        // Reached only if the click raised nothing. ADD_FAILURE records the failure, and the loop
        // goes on to the remaining cases.
        ADD_FAILURE() << "no refusal";
      } catch (const rt::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "No puede hacer un cambio de Cargo, ya que no posee los permisos suficientes "
                     "para hacerlo.");
      }
    } else {
      std::vector<std::string> codes;
      // Cancelling leaves the position alone; the list alone shows that the lookup was allowed and
      // that the inactive C20 is left out.
      ExpectCapture(codes, -1);
      Click("ZPFldcod_carg");
      EXPECT_EQ(codes, (std::vector<std::string>{"C10"}));
    }
    Contract().Cancel();
  }
}

TEST_F(LookupButtons, APositionForANewContractTakesTheHiringDateAsSalaryDate) {
  InsertRow(*server_, "BI_CARGO",
            {{"COD_EMPR", 1}, {"COD_CARG", "C10"}, {"NOM_CARG", "Analista"}, {"IND_ACTI", "A"}});
  // Without the salary right but allowed to change positions: the window
  // does not ask whether salaries follow the new position.
  InsertRow(*server_, "NM_PECTR",
            {{"COD_USUA", "ANA"}, {"PER_MODS", "N"}, {"PER_MOD2", "S"}, {"CAM_CARG", "S"}});
  struct Case {
    int Entity;
    const char* Position;  // the position before the lookup ("" none)
    int Accept;            // -1 cancels
    bool Copied;
  };
  // With entity 0 the date is copied whenever a position is present after the dialog: C10 just
  // accepted, or C10 set before and the dialog cancelled. Cancelling with no position copies
  // nothing, and neither does entity 1, even with C10 accepted.
  const Case cases[] = {
      {0, "", 0, true},
      {0, "C10", -1, true},
      {0, "", -1, false},
      {1, "", 0, false},
  };
  Open();
  const rt::TDateTime hired = rt::EncodeDate(2024, 6, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Entity) + " " + c.Position + " " + std::to_string(c.Accept));
    dtm_->gInTipEntidad = c.Entity;
    Contract().Insert();
    Field("fec_ingr").SetAsDateTime(hired);
    if (*c.Position) Field("cod_carg").SetAsString(c.Position);
    // Cleared after the other fields are set, so a date found later comes from the click.
    Field("fec_suel").Clear();
    std::vector<std::string> codes;
    ExpectCapture(codes, c.Accept);
    Click("ZPFldcod_carg");
    // The null test comes first so that an empty field is not read as a date; a date other than
    // the hiring date also counts as not copied.
    EXPECT_EQ(!Field("fec_suel").IsNull() && Field("fec_suel").AsDateTime() == hired, c.Copied);
    Contract().Cancel();
  }
}

TEST_F(LookupButtons, TheBossListFollowsTheCompanyGroup) {
  // Employee 3003 of company 2 has an active contract; 2002 has none.
  fixtures::InsertContract(*server_, 2, 3003, "C-9");
  struct Case {
    const char* Group;
    bool Flag;
    std::vector<std::string> Codes;
  };
  // In group S the flag narrows the list to employees with an active contract: 1001 and 3003 stay,
  // 2002 drops out. Without the flag all three appear. In group N the list stays within company 1
  // and the flag changes nothing, so 2002 is there without a contract.
  const Case cases[] = {
      {"S", true, {"1001", "3003"}},
      {"S", false, {"1001", "2002", "3003"}},
      {"N", true, {"1001", "2002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Group) + (c.Flag ? " flag" : ""));
    // The window is built anew for each case because the group is part of the company row that
    // Open inserts.
    Open(1, c.Group);
    dtm_->gBoPelmZ209 = c.Flag;
    Contract().Edit();
    std::vector<std::string> codes;
    ExpectFilterAccepted();
    ExpectCapture(codes, -1);
    Click("ZPFldcod_frep");
    // The order of the list is not under test. The codes have four digits each, so sorting them as
    // text is also sorting by number.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, c.Codes);
    window_.reset();
    dtm_.reset();
    // Open will insert the company and contract C-1 again, so both are removed. Only company 1's
    // contracts go: C-9 of employee 3003 has to last for all the cases.
    server_->Execute("DELETE FROM GN_EMPRE");
    server_->Execute("DELETE FROM NM_CONTR WHERE COD_EMPR = 1");
  }
}

TEST_F(LookupButtons, ABossWhoReportsToTheEmployeeIsQuestioned) {
  // The boss's own contract reports to the employee.
  fixtures::InsertContract(*server_, 1, kBoss, "C-2", {{"COD_FREP", kEmployee}});
  Open();
  // The list now holds the contracts of both people, so the cursor is put on the employee's before
  // editing.
  ASSERT_TRUE(Contract().Locate("cod_empl", kEmployee));
  struct Case {
    ui::TModalResult Answer;
    bool StillEditing;
  };
  // Yes keeps the chosen boss and the editing state, and the case cancels it. No ends the editing
  // by itself and leaves the field null, as it was, so there is nothing to cancel.
  for (const Case& c : {Case{ui::mrYes, true}, Case{ui::mrNo, false}}) {
    SCOPED_TRACE(c.StillEditing ? "Yes" : "No");
    Contract().Edit();
    ExpectFilterAccepted();
    dialogs_.ExpectModal("Captura", [](ui::TForm& form) {
      auto& dialog = dynamic_cast<module::TCaptura&>(form);
      // The boss is found by code rather than by row number, so the test does not depend on the
      // order of the list.
      dialog.CdsTmp.Locate("COD_EMPL", kBoss);
      dialog.BitBtnAceptar.Click();
    });
    dialogs_.ExpectMessage(kSubordinateQuestion, ui::TMsgDlgType::Warning, ui::mbYesNo, c.Answer);
    Click("ZPFldcod_frep");
    EXPECT_EQ(Contract().State() == data::TDataSetState::Edit, c.StillEditing);
    EXPECT_EQ(Field("cod_frep").IsNull(), !c.StillEditing);
    if (c.StillEditing) Contract().Cancel();
  }
  EXPECT_TRUE(dtm_->gBoValidaJefe);
}

TEST_F(LookupButtons, BrowsingTheBossButtonStillChecksTheStoredBoss) {
  fixtures::InsertContract(*server_, 1, kBoss, "C-2", {{"COD_FREP", kEmployee}});
  // Each of the two contracts names the other person as boss. The click while browsing must go
  // straight to the question: no filter or capture dialog is expected.
  Open(1, "N", {{"COD_FREP", kBoss}});
  ASSERT_TRUE(Contract().Locate("cod_empl", kEmployee));
  dialogs_.ExpectMessage(kSubordinateQuestion, ui::TMsgDlgType::Warning, ui::mbYesNo, ui::mrNo);
  Click("ZPFldcod_frep");
  EXPECT_EQ(Contract().State(), data::TDataSetState::Browse);
}

TEST_F(LookupButtons, TheVariablesGridValueButtonLooksUpSubCostCentres) {
  InsertRow(*server_, "NM_SUBCC", {{"COD_EMPR", 1}, {"COD_SUBC", "21"}, {"NOM_SUBC", "Sub"}});
  InsertRow(*server_, "NM_SUBCC", {{"COD_EMPR", 2}, {"COD_SUBC", "22"}, {"NOM_SUBC", "Otro"}});
  // The stored value 20 is not among the codes on offer, so finding 21 afterwards proves that the
  // lookup wrote it.
  InsertRow(*server_, "NM_DECON",
            {{"COD_EMPR", 1},
             {"COD_EMPL", kEmployee},
             {"NRO_CONT", "C-1"},
             {"COD_VARI", "SUB_CENC"},
             {"VAL_VARI", "20"}});
  InsertRow(*server_, "GN_USPRO",
            {{"COD_USUA", "ANA"}, {"COD_PROG", "ZNmContr"}, {"PER_INSE", "S"}, {"PER_MODI", "S"}});
  Open();
  data::TClientDataSet& variables = dtm_->QryNmDecon1();
  // The data set is closed while its parameters change and then reopened, so its rows are those of
  // company 1, employee 1001 and contract C-1.
  variables.Close();
  variables.Params().ParamByName("PSMCOD_EMPR").SetAsSmallInt(1);
  variables.Params().ParamByName("PFLCOD_EMPL").SetAsFloat(kEmployee);
  variables.Params().ParamByName("PSTNRO_CONT").SetAsString("C-1");
  variables.Open();
  auto& grid = dynamic_cast<ui::TDBGrid&>(*window_->FindComponent("DBGrdDetalle"));

  // Column 2 is the value column. The button needs both that column and a data set being edited,
  // and the two idle clicks each lack one of them.
  grid.SetSelectedIndex(2);
  grid.EditButtonClick();  // browsing: nothing
  variables.Edit();
  grid.SetSelectedIndex(0);
  grid.EditButtonClick();  // another column: nothing
  grid.SetSelectedIndex(2);
  std::vector<std::string> codes;
  ExpectCapture(codes);
  grid.EditButtonClick();
  EXPECT_EQ(codes, (std::vector<std::string>{"21"}));
  EXPECT_EQ(variables.FieldByName("VAL_VARI").AsString(), "21");
  variables.Cancel();
}

}  // namespace
