// Rules of single contract fields: shifts, how the contract is carried out
// and its modality, the pension and salary regimes, the pensioner test, the
// other job protection and the pension exemption of foreign employees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/DateWorld.h"
#include "fixtures/Raised.h"
#include "rt/Exception.h"
#include "ui/DataControls.h"

namespace {

using fixtures::Raised;

using contractstest::DateWorld;

constexpr double kEmployee = DateWorld::kEmployee;

// The window records the grid columns it makes read-only and editable.
class FieldRulesWindow : public contractstest::DateWindow {
 public:
  using DateWindow::DateWindow;
  // Only records the request, so the tests can check which columns were changed and in what order.
  void SetColumnReadOnly(const std::string& fieldName, bool readOnly) override {
    columns.push_back(fieldName + (readOnly ? " read-only" : " editable"));
  }
  std::vector<std::string> columns;
};

struct FieldRulesWorld : DateWorld {
  // Attaches a window of its own in place of the base world's, so that column changes are
  // recorded. Its temporary dataset needs the server connection and provider name before the
  // module can query through it.
  FieldRulesWorld() {
    window = std::make_unique<FieldRulesWindow>(*server);
    window->CdsTemporal().SetRemoteServer(&window->DCOMCnction());
    window->CdsTemporal().SetProviderName("DtsPTemporal");
    module->AttachWindow(*window);
    ui::TForm& form = window->Form();
    // Labels stand in for all of these controls, since the tests look only at visibility and
    // enabled state.
    for (const char* name :
         {"DBCmbModAlid", "lblModAlid", "LblOtrFuer", "DBEdtOtrFuer", "dbchkEXN_NOCP"})
      form.CreateIn<ui::TLabel>(name, form);
  }
  // Stores contract "C-1" with `values`, opens the list and, unless told
  // otherwise, edits it.
  data::TDataSet& Edit(const fixtures::Row& values = {}, bool edit = true) {
    fixtures::InsertContract(*server, kCompany, kEmployee, "C-1", values);
    module->QryNmContr().Open();
    if (edit) module->QryNmContr().Edit();
    // Opening the list already updates the window. Clearing the record here leaves only the
    // columns changed by the test's own steps.
    window->columns.clear();
    return module->QryNmContr();
  }
  ui::TControl& Control(const std::string& name) {
    return dynamic_cast<ui::TControl&>(*window->Form().FindComponent(name));
  }

  // As a member of the derived world, the window is created after the base's server and destroyed
  // before it, so the server it was built with outlives it.
  std::unique_ptr<FieldRulesWindow> window;
};

// Setting man_turn to "S" clears both codes and turns rotation off, while "N" changes nothing.
// Assigning rot_turn clears both codes for either value, even when "S" was already stored, and
// keeps the value assigned.
TEST(ContractFieldRules, ShiftsClearTheShiftAndItsGroup) {
  struct Case {
    const char* Field;
    const char* Value;
    bool Cleared;
    const char* Rotation;  // rot_turn afterwards
  };
  for (const Case& c : {Case{"man_turn", "S", true, "N"}, Case{"man_turn", "N", false, "S"},
                        Case{"rot_turn", "N", true, "N"}, Case{"rot_turn", "S", true, "S"}}) {
    SCOPED_TRACE(std::string(c.Field) + " " + c.Value);
    FieldRulesWorld world;
    data::TDataSet& contract =
        world.Edit({{"MAN_TURN", "N"}, {"ROT_TURN", "S"}, {"COD_TURN", 4}, {"COD_GTUR", 2}});
    contract.FieldByName(c.Field).SetAsString(c.Value);
    EXPECT_EQ(contract.FieldByName("cod_turn").IsNull(), c.Cleared);
    EXPECT_EQ(contract.FieldByName("cod_gtur").IsNull(), c.Cleared);
    EXPECT_EQ(contract.FieldByName("rot_turn").AsString(), c.Rotation);
  }
}

// Switching to "T" sets the modality to "A" and shows its controls; switching away empties and
// hides them.
TEST(ContractFieldRules, TeleworkAloneHasAModality) {
  FieldRulesWorld world;
  data::TDataSet& contract = world.Edit({{"EJE_CONT", "P"}, {"MOD_ALID", "H"}});
  contract.FieldByName("EJE_CONT").SetAsString("T");
  EXPECT_EQ(contract.FieldByName("MOD_ALID").AsString(), "A");
  EXPECT_TRUE(world.Control("DBCmbModAlid").Visible());
  EXPECT_TRUE(world.Control("lblModAlid").Visible());
  // The modality is moved off its default first, so the clearing below is checked on a value the
  // user chose.
  contract.FieldByName("MOD_ALID").SetAsString("H");
  contract.FieldByName("EJE_CONT").SetAsString("P");
  EXPECT_TRUE(contract.FieldByName("MOD_ALID").AsString().empty());
  EXPECT_FALSE(world.Control("DBCmbModAlid").Visible());
  EXPECT_FALSE(world.Control("lblModAlid").Visible());
  // One entry for each change of EJE_CONT, in that order; assigning MOD_ALID itself must add none.
  EXPECT_EQ(world.window->columns,
            (std::vector<std::string>{"MOD_ALID editable", "MOD_ALID read-only"}));
}

TEST(ContractFieldRules, TheContributorTypeIsTypedAsItsListsTextOrAsABareCode) {
  const struct {
    const char* Typed;
    rt::Variant Stored;
  } cases[] = {{"12. Aprendices SENA en etapa lectiva", 12},
               {" 12 ", 12},
               {"1.", 1},
               {"   ", rt::Variant::Null()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    FieldRulesWorld world;
    data::TField& type = world.Edit({{"PEN_TIPO", 30}}).FieldByName("pen_tipo");
    // SetText goes through the conversion used for typed text, which SetAsString would bypass. It
    // takes the number before the period, ignores surrounding blanks, and turns blank text into
    // null.
    type.SetText(c.Typed);
    EXPECT_EQ(type.IsNull(), c.Stored.IsNull());
    // The number is compared only when one is expected, because reading a null as an integer would
    // hide the difference between null and 0.
    if (!c.Stored.IsNull()) {
      EXPECT_EQ(type.AsInteger(), c.Stored.AsInteger());
    }
  }
}

// A refused assignment throws and leaves the earlier value in place. An empty string is refused
// for both fields, so neither can be blanked once it has a value.
TEST(ContractFieldRules, RefusedValuesKeepTheFieldAndSayWhy) {
  FieldRulesWorld world;
  data::TDataSet& contract = world.Edit({{"EJE_CONT", "P"}, {"REG_PENS", "N"}, {"REG_SALA", "A"}});
  const std::string execution = "Valor No válido para Ejecución del Contrato ...";
  struct Case {
    const char* Field;
    const char* Value;
    std::string Error;  // "" accepted
  };
  for (const Case& c : {Case{"EJE_CONT", "X", execution}, Case{"EJE_CONT", "", execution},
                        Case{"EJE_CONT", "R", ""}, Case{"EJE_CONT", "C", ""},
                        Case{"REG_PENS", "Z", "Campo Régimen de Pensión [Z] no es valido."},
                        Case{"REG_PENS", "", "Campo Régimen de Pensión [] no es valido."},
                        Case{"REG_PENS", "L", ""}, Case{"REG_PENS", "T", ""}}) {
    SCOPED_TRACE(std::string(c.Field) + " '" + c.Value + "'");
    data::TField& field = contract.FieldByName(c.Field);
    // Taken anew for each case, because accepted values stay in the field: after "R" is accepted,
    // that is what a later refusal would have to keep.
    const std::string before = field.AsString();
    EXPECT_EQ(Raised([&] { field.SetAsString(c.Value); }), c.Error);
    EXPECT_EQ(field.AsString(), c.Error.empty() ? c.Value : before);
  }
  // The salary-regime check is published but attached to no event.
  data::TField& regime = contract.FieldByName("REG_SALA");
  regime.SetAsString("X");
  // The assignment above succeeds even with "X", so the check is called directly on the stored
  // value; it only reports and does not change the field.
  EXPECT_EQ(Raised([&] { world.module->QryNmContrREG_SALAValidate(regime); }),
            "Valor Invalido para este campo [ A , N ]");
  regime.SetAsString("N");
  EXPECT_EQ(Raised([&] { world.module->QryNmContrREG_SALAValidate(regime); }), "");
}

TEST(ContractFieldRules, PensionersContractsArePensionContractsInAPensionState) {
  struct Case {
    const char* Type;
    const char* State;
    bool Pensioner;
  };
  for (const Case& c :
       {Case{"P", "A", false}, Case{"P", "J", true}, Case{"P", "P", true}, Case{"P", "B", true},
        Case{"P", "I", true}, Case{"P", "R", true}, Case{"F", "J", false}}) {
    SCOPED_TRACE(std::string(c.Type) + c.State);
    FieldRulesWorld world;
    // The contract is only browsed here, as the test needs no edit state.
    world.Edit({{"TIP_CONT", c.Type}, {"IND_ACTI", c.State}}, false);
    EXPECT_EQ(world.module->EsContratoDePensionados(), c.Pensioner);
  }
}

// "FOT" enables the text and its label, and other codes disable them. The text is cleared only
// while the contract is being edited, so looking at a contract with "FSA" leaves the stored text
// alone.
TEST(ContractFieldRules, OnlyTheOtherProtectionKeepsItsText) {
  struct Case {
    const char* Protection;
    bool Editing;
    bool Enabled;
    const char* Text;
  };
  for (const Case& c : {Case{"FSA", true, false, ""}, Case{"FOT", true, true, "Fuero sindical"},
                        Case{"FSA", false, false, "Fuero sindical"}}) {
    SCOPED_TRACE(std::string(c.Protection) + (c.Editing ? " editing" : " browsing"));
    FieldRulesWorld world;
    data::TDataSet& contract = world.Edit({{"OTR_FUER", "Fuero sindical"}}, c.Editing);
    world.module->HabilitaOtroFuero(c.Protection);
    EXPECT_EQ(world.Control("LblOtrFuer").Enabled(), c.Enabled);
    EXPECT_EQ(world.Control("DBEdtOtrFuer").Enabled(), c.Enabled);
    EXPECT_EQ(contract.FieldByName("OTR_FUER").AsString(), c.Text);
  }
}

// Nationalities D and E show the check box; C hides it, and so does an employee without a row.
TEST(ContractFieldRules, OnlyForeignEmployeesSeeThePensionExemption) {
  struct Case {
    const char* Nationality;  // nullptr: the employee has no row
    bool Shown;
  };
  for (const Case& c : {Case{"D", true}, Case{"E", true}, Case{"C", false}, Case{nullptr, false}}) {
    SCOPED_TRACE(c.Nationality ? c.Nationality : "no employee row");
    FieldRulesWorld world;
    if (c.Nationality)
      world.Insert("BI_EMPLE",
                   {{"COD_EMPR", 1}, {"COD_EMPL", kEmployee}, {"NAC_IONA", c.Nationality}});
    // The control starts in the opposite state, so the expected visibility must have been set by
    // the module.
    world.Control("dbchkEXN_NOCP").SetVisible(!c.Shown);
    world.Edit();
    world.module->ValidarExtraPension();
    EXPECT_EQ(world.Control("dbchkEXN_NOCP").Visible(), c.Shown);
  }
}

// ValidarExtraPension is not called here: moving to a contract must update the check box by
// itself. Returning to the first employee checks that it is shown again after having been hidden.
TEST(ContractFieldRules, TheExemptionFollowsTheEmployeeOfTheContractShown) {
  FieldRulesWorld world;
  world.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", kEmployee}, {"NAC_IONA", "E"}});
  world.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 2002}, {"NAC_IONA", "C"}});
  fixtures::InsertContract(*world.server, 1, kEmployee, "C-1", {});
  fixtures::InsertContract(*world.server, 1, 2002, "C-2", {});
  data::TDataSet& contract = world.module->QryNmContr();
  contract.Open();
  for (const auto& [employee, shown] :
       {std::pair{kEmployee, true}, {2002.0, false}, {kEmployee, true}}) {
    ASSERT_TRUE(contract.Locate("cod_empl", rt::Variant(employee)));
    EXPECT_EQ(world.Control("dbchkEXN_NOCP").Visible(), shown) << employee;
  }
}

}  // namespace
