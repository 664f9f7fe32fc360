// Moving between contracts: the coded combos, the locks of indefinite
// contracts, the withholding wording of country 1, the seniority bonus, the
// salary wording of fee contracts, the pensioners' date controls, and the
// fixed-term subtype's validation and contract type. The window is a form
// holding the controls the data module writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/DateWorld.h"
#include "rt/Exception.h"
#include "ui/DataControls.h"

namespace {

using contractstest::DateWorld;

constexpr double kEmployee = DateWorld::kEmployee;
// Background expected of locked editors; unlocked ones go back to ui::clWindow.
constexpr ui::TColor kGrey = 0xE9E9E9;

// Builds by name the controls that moving between contracts reads or writes. They must exist
// before a list is opened, since opening already lands on a contract and updates the form. The
// country is fixed per world because code lists and wording depend on it.
struct BrowsingWorld : DateWorld {
  explicit BrowsingWorld(int country = 1) : DateWorld(country) {
    ui::TForm& form = dateWindow->Form();
    for (const char* name : {"CmbBoxPenTipo", "CmbBoxCodPens", "CmbBoxtip_coti", "CmbBoxCsrPamp",
                             "CmbModPens", "CmbTipVila"}) {
      auto& combo = form.CreateIn<ui::TComboBox>(name, form);
      // Seventy items leave room for the highest index expected in these tests, 63 for contributor
      // code 121 in country 1.
      for (int i = 0; i < 70; ++i) combo.Items().Add(std::to_string(i));
    }
    for (const char* name : {"rgDecCuarto", "rgDecTercero"}) {
      auto& group = form.CreateIn<ui::TRadioGroup>(name, form);
      // "Anual" is index 0 and "Mensual" index 1; an index of -1 in the tests means that neither
      // is chosen.
      group.Items().Assign({"Anual", "Mensual"});
    }
    for (const char* name :
         {"DBEdtTiempo", "DBEdtFecVenc", "DBEdtSueAnte", "DBEdtPorPrimAnt1", "DBEdtPorPrimAnt2",
          "DBEdtPorPrimAnt3", "DBEdtFEC_CESA", "DBEdtFEC_VACA", "DBEdtFEC_CESAP", "DBEdtFEC_VACAP"})
      form.CreateIn<ui::TDBEdit>(name, form);
    for (const char* name : {"LblTipRete", "Label71", "lblSueBasi", "LblFecSuel", "LblPorPrimAnt1",
                             "LblPorPrimAnt2", "LblPorPrimAnt3", "LblFEC_CESA", "LblFEC_VACA",
                             "LblFEC_CESAP", "LblFEC_VACAP", "lblModAlid"})
      form.CreateIn<ui::TLabel>(name, form);
    // Some of these names stand for other kinds of control. A plain button is enough because the
    // tests reach them through ui::TControl, for visibility and enabled state only.
    for (const char* name : {"ZsFecVenc", "ZsfFEC_CESA", "ZsfFEC_VACA", "ZsfFEC_CESAP",
                             "ZsfFEC_VACAP", "DBCmbModAlid", "dbchkEXN_NOCP"})
      form.CreateIn<ui::TButton>(name, form);
    form.CreateIn<ui::TDBCheckBox>("DBCB2", form);
    auto& subtypes = form.CreateIn<ui::TDBRadioGroup>("DBRGTIP_CNFJ", form);
    // The subtype check consults these values, so the list decides which letters the validation
    // tests see accepted.
    subtypes.Values().Assign({"A", "F", "H", "S", "G", "L"});
  }

  void Contract(const std::string& number, const fixtures::Row& values) {
    fixtures::InsertContract(*server, kCompany, kEmployee, number, values);
  }
  // Opens the list and moves onto contract `number`.
  void Show(const std::string& number) {
    module->QryNmContr().Open();
    // A failed ASSERT leaves only this helper, not the calling test, so the expectations after
    // Show still run on whatever contract is current.
    ASSERT_TRUE(module->QryNmContr().Locate("nro_cont", rt::Variant(number))) << number;
  }
  // The name must be one the constructor created. Asking for a type the control does not have
  // throws std::bad_cast, which fails the test.
  template <class T = ui::TControl>
  T& Control(const std::string& name) {
    return dynamic_cast<T&>(*dateWindow->Form().FindComponent(name));
  }
  // Combos and radio groups share this base class, so one helper reads the selection of both.
  int Item(const std::string& name) { return Control<ui::TCustomListControl>(name).ItemIndex(); }
  bool Shown(const std::string& name) { return Control(name).Visible(); }
};

// The contributor code is not the item index; it is looked up in a list that depends on the
// country. Code 121 is item 63 in country 1 but item 59 in country 2, and code 63 exists only in
// the first. A code that is not in the list selects item 0, not -1.
TEST(ContractBrowsing, ContributorTypeFollowsTheCountrysCodeList) {
  struct Case {
    int Country;
    int PenTipo;
    int Item;
  };
  for (const Case& c :
       {Case{1, 63, 38}, Case{2, 63, 0}, Case{1, 12, 5}, Case{2, 12, 5}, Case{1, 121, 63},
        Case{2, 121, 59}, Case{1, 72, 45}, Case{2, 101, 42}, Case{1, 999, 0}, Case{2, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.Country) + " / " + std::to_string(c.PenTipo));
    BrowsingWorld world(c.Country);
    world.Contract("C-1", {{"PEN_TIPO", c.PenTipo}});
    world.Show("C-1");
    EXPECT_EQ(world.Item("CmbBoxPenTipo"), c.Item);
  }
}

// Most codes serve directly as the item index, and "3.1" selects item 3, its fraction dropped.
// Null codes fall back to item 0, except tip_coti, where both a blank and a null select nothing.
TEST(ContractBrowsing, CodedCombosAndRadioGroupsFollowEachContract) {
  BrowsingWorld world;
  world.Contract(
      "C-1",
      {{"COD_PENS", 2}, {"TIP_COTI", "1"}, {"CSR_PAMP", 4}, {"MOD_PENS", 3}, {"TIP_VILA", "3.1"}});
  world.Contract("C-2", {{"COD_PENS", 7}, {"TIP_COTI", " "}, {"TIP_VILA", "12"}});
  world.Contract("C-3", {});
  struct Case {
    const char* Number;
    int CodPens, TipCoti, CsrPamp, ModPens, TipVila, Cuarto, Tercero;
  };
  // A null cod_pens or tip_coti leaves its radio group as it was.
  for (const Case& c : {Case{"C-1", 2, 1, 4, 3, 3, 1, 0}, Case{"C-2", 7, -1, 0, 0, 12, -1, 0},
                        Case{"C-3", 0, -1, 0, 0, 0, -1, 0}}) {
    SCOPED_TRACE(c.Number);
    // All contracts pass through the same window, so each case starts from the selections left by
    // the one before. CmbBoxCsrPamp, for instance, has to drop from 4 to 0 on the way from C-1 to
    // C-2.
    world.Show(c.Number);
    EXPECT_EQ(world.Item("CmbBoxCodPens"), c.CodPens);
    EXPECT_EQ(world.Item("CmbBoxtip_coti"), c.TipCoti);
    EXPECT_EQ(world.Item("CmbBoxCsrPamp"), c.CsrPamp);
    EXPECT_EQ(world.Item("CmbModPens"), c.ModPens);
    EXPECT_EQ(world.Item("CmbTipVila"), c.TipVila);
    EXPECT_EQ(world.Item("rgDecCuarto"), c.Cuarto);
    EXPECT_EQ(world.Item("rgDecTercero"), c.Tercero);
  }
}

// A code that is not numeric must not abort the update of the form. The combo is set to -1 and the
// later steps still run.
TEST(ContractBrowsing, CodesThatAreNoNumberSelectNoItemAndTheHandlerGoesOn) {
  BrowsingWorld world;
  world.Contract("C-1", {{"TIP_VILA", "A1"}, {"TIP_COTI", "X"}, {"EJE_CONT", "T"}});
  // The modality control is hidden first, so its becoming visible for EJE_CONT "T" shows that the
  // handler got past the two bad codes.
  world.Control("DBCmbModAlid").SetVisible(false);
  // Both combos start on item 2, so the expected -1 must have been written by the handler.
  world.Control<ui::TCustomListControl>("CmbTipVila").SetItemIndex(2);
  world.Control<ui::TCustomListControl>("CmbBoxtip_coti").SetItemIndex(2);
  EXPECT_NO_THROW(world.module->QryNmContr().Open());
  EXPECT_EQ(world.Item("CmbTipVila"), -1);
  EXPECT_EQ(world.Item("CmbBoxtip_coti"), -1);
  EXPECT_TRUE(world.Shown("DBCmbModAlid")) << "the steps after them ran";
}

// The sequence goes from indefinite to fixed-term and back, so it checks locking, unlocking and
// locking again on the same controls.
TEST(ContractBrowsing, IndefiniteContractsLockDurationAndExpiry) {
  BrowsingWorld world;
  world.Contract("I-1", {{"TIP_CONT", "I"}});
  world.Contract("F-1", {{"TIP_CONT", "F"}});
  world.module->QryNmContr().Open();
  for (const char* number : {"I-1", "F-1", "I-1"}) {
    SCOPED_TRACE(number);
    const bool indefinite = number[0] == 'I';
    // Cleared before each move, because the window only appends; otherwise an entry from the
    // previous contract would remain for F-1.
    world.dateWindow->readOnlyColumns.clear();
    world.Show(number);
    for (const char* editor : {"DBEdtTiempo", "DBEdtFecVenc"}) {
      EXPECT_EQ(world.Control(editor).ReadOnly(), indefinite) << editor;
      EXPECT_EQ(world.Control(editor).Color(), indefinite ? kGrey : ui::clWindow) << editor;
    }
    // The button beside the expiry date has to follow the editor's lock, or the date could still
    // be changed through it.
    EXPECT_EQ(world.Control("ZsFecVenc").Enabled(), !indefinite);
    EXPECT_EQ(world.dateWindow->readOnlyColumns,
              indefinite ? std::vector<std::string>{"fec_venc"} : std::vector<std::string>{});
  }
}

// In country 1 the subtype sets both the caption and the choices: S and H get the four-entry list,
// P only code "2", and F codes "1" and "2". In country 2 the subtype P changes neither, so the
// full list remains.
TEST(ContractBrowsing, WithholdingWordingAndChoicesInCountry1Only) {
  struct Case {
    int Country;
    const char* Subtype;
    const char* Caption;
    std::vector<std::string> Codes;
  };
  for (const Case& c :
       {Case{1, "S", "Tipo de Régimen", {"1", "2", "5", "6"}},
        Case{1, "H", "Tipo de Régimen", {"1", "2", "5", "6"}},
        Case{1, "P", "Tipo de Retención", {"2"}}, Case{1, "F", "Tipo de Retención", {"1", "2"}},
        Case{2, "P", "(design)", {"1", "2", "5", "6"}}}) {
    SCOPED_TRACE(std::to_string(c.Country) + " " + c.Subtype);
    BrowsingWorld world(c.Country);
    // A marker caption makes it visible whether the handler wrote the label at all; country 2 must
    // leave it as it is.
    world.Control("LblTipRete").SetCaption("(design)");
    world.Contract("C-1", {{"TIP_CNFJ", c.Subtype}});
    world.Show("C-1");
    EXPECT_EQ(world.Control("LblTipRete").Caption(), c.Caption);
    std::vector<std::string> codes;
    data::TClientDataSet& choices = world.module->CdsTipRete();
    for (choices.First(); !choices.Eof(); choices.Next())
      codes.push_back(choices.FieldByName("COD_TRET").AsString());
    EXPECT_EQ(codes, c.Codes);
  }
}

// A bonus appears when the company's parameter names concept 2, the contract has a nonzero value
// for it, and a bonus row exists for that value. Each case after the first breaks one of these
// conditions.
TEST(ContractBrowsing, SeniorityBonusShowsOnlyTheCompanysConceptWithAPercentage) {
  struct Case {
    const char* Name;
    int Concept;   // NM_PRAPA's CON_FIJO; 0: no row
    double Value;  // the contract's value of that concept
    double Bonus;  // POR_PRIA of NM_PRAPR for that value; 0: no row
    int Shown;     // the bonus shown; 0: none
  };
  for (const Case& c :
       {Case{"concept 2 with a bonus", 2, 100, 5, 2},
        Case{"concept 2 without a bonus row", 2, 100, 0, 0},
        Case{"concept 2 with no value", 2, 0, 5, 0}, Case{"no company parameter", 0, 100, 5, 0},
        Case{"concept 4 shows nothing", 4, 100, 5, 0}}) {
    SCOPED_TRACE(c.Name);
    BrowsingWorld world;
    if (c.Concept) world.Insert("NM_PRAPA", {{"COD_EMPR", 1}, {"CON_FIJO", c.Concept}});
    // The row takes the contract's own value. In the case with value 0 a row with VAL_PRIA 0 does
    // match, yet nothing may be shown.
    if (c.Bonus)
      world.Insert("NM_PRAPR", {{"COD_EMPR", 1},
                                {"COD_EMPL", kEmployee},
                                {"NRO_CONT", "C-1"},
                                {"VAL_PRIA", c.Value},
                                {"POR_PRIA", c.Bonus}});
    world.Contract("C-1", {{"CON_FIJ2", c.Value}});
    // The labels start visible, so those that do not apply must be actively hidden.
    for (int n = 1; n <= 3; ++n)
      world.Control("LblPorPrimAnt" + std::to_string(n)).SetVisible(true);
    world.Show("C-1");
    for (int n = 1; n <= 3; ++n) {
      // Shown is 0 when no bonus is expected; n never equals 0, so all three pairs must then be
      // hidden.
      EXPECT_EQ(world.Shown("LblPorPrimAnt" + std::to_string(n)), n == c.Shown) << n;
      EXPECT_EQ(world.Shown("DBEdtPorPrimAnt" + std::to_string(n)), n == c.Shown) << n;
    }
  }
}

// C-2 has the same concept value as C-1 but no bonus row of its own, so its percentage must be 0
// and not the 7.5 left from C-1. Returning to C-1 must bring back 7.5.
TEST(ContractBrowsing, TheSeniorityBonusEditorShowsThePercentageOfEachContractScrolledTo) {
  BrowsingWorld world;
  world.Insert("NM_PRAPA", {{"COD_EMPR", 1}, {"CON_FIJO", 2}});
  world.Insert("NM_PRAPR", {{"COD_EMPR", 1},
                            {"COD_EMPL", kEmployee},
                            {"NRO_CONT", "C-1"},
                            {"VAL_PRIA", 100.0},
                            {"POR_PRIA", 7.5}});
  world.Contract("C-1", {{"CON_FIJ2", 100.0}});
  world.Contract("C-2", {{"CON_FIJ2", 100.0}});
  // The reference is taken before the list opens and is reused after each move, so it always shows
  // the value of the current contract.
  const data::TField& percentage = world.module->QryNmContr().FieldByName("DtfPorPrimAnti");
  for (const auto& [number, shown] : {std::pair{"C-1", 7.5}, {"C-2", 0.0}, {"C-1", 7.5}}) {
    SCOPED_TRACE(number);
    world.Show(number);
    EXPECT_EQ(percentage.AsFloat(), shown);
  }
}

// Subtypes H and S count as fee contracts whatever their letter case; a null subtype gets the
// ordinary wording, like F.
TEST(ContractBrowsing, FeeContractsRelabelTheSalaryControls) {
  struct Case {
    const char* Subtype;  // "" leaves TIP_CNFJ null
    bool Fees;
  };
  for (const Case& c :
       {Case{"H", true}, Case{"S", true}, Case{"h", true}, Case{"F", false}, Case{"", false}}) {
    SCOPED_TRACE(c.Subtype);
    BrowsingWorld world;
    // An empty string in the case becomes a null value, so the test covers a subtype never filled
    // in rather than a blank one.
    world.Contract("C-1", {{"TIP_CNFJ", *c.Subtype ? rt::Variant(c.Subtype) : rt::Variant()}});
    world.Show("C-1");
    const ui::TControl& shifts = world.Control("DBCB2");
    data::TDataSet& contract = world.module->QryNmContr();
    EXPECT_EQ(shifts.Caption(),
              c.Fees ? "Autoriza descuento de seguridad social" : "Maneja Turnos");
    // The longer fee caption needs more room: the check box moves left from 524 to 456 and widens
    // from 97 to 210.
    EXPECT_EQ(shifts.Left(), c.Fees ? 456 : 524);
    EXPECT_EQ(shifts.Width(), c.Fees ? 210 : 97);
    EXPECT_EQ(world.Control("Label71").Caption(),
              c.Fees ? "Honorarios/Comisión/Servicio Anterior" : "Sueldo Anterior");
    EXPECT_EQ(world.Control("DBEdtSueAnte").Width(), c.Fees ? 178 : 121);
    EXPECT_EQ(world.Control("lblSueBasi").Caption(), c.Fees ? "Honorarios" : "Sueldo");
    // The field labels change along with the form's captions, so places that take their heading
    // from the field use the same wording.
    EXPECT_EQ(contract.FieldByName("sue_basi").DisplayLabel(),
              c.Fees ? "Honorarios" : "Sueldo Básico");
    EXPECT_EQ(contract.FieldByName("man_turn").DisplayLabel(),
              c.Fees ? "Descuento seguridad social" : "Turnos");
    EXPECT_EQ(contract.FieldByName("DtfNmbFecSuel").DisplayLabel(),
              c.Fees ? "Fecha de Honorarios" : "Fecha de Sueldo");
    EXPECT_EQ(contract.FieldByName("DtfTipRete").DisplayLabel(),
              c.Fees ? "Tipo Régimen" : "Tipo Retención");
  }
}

// The pensioner controls need contract type P and a state other than A; either alone is not
// enough, as P/A and F/P show. For the other contracts the user's rights decide whether the
// ordinary severance date is visible.
TEST(ContractBrowsing, PensionersContractsShowTheirOwnDatesAndRightsGovernTheOthers) {
  struct Case {
    const char* Type;
    const char* State;
    const char* SeeSeverance;  // PER_VIFC of the rights row
    bool Ordinary, Pensioner;
  };
  // In the last case both sets of severance controls are hidden: the contract is not a
  // pensioner's, and the right to see the ordinary date is missing.
  for (const Case& c : {Case{"P", "J", "S", false, true}, Case{"P", "A", "S", true, false},
                        Case{"F", "P", "S", true, false}, Case{"F", "A", "N", false, false}}) {
    SCOPED_TRACE(std::string(c.Type) + c.State + c.SeeSeverance);
    BrowsingWorld world;
    world.Insert("NM_PECTR",
                 {{"COD_USUA", "ADMIN"}, {"PER_VIFC", c.SeeSeverance}, {"PER_VIFV", "S"}});
    data::TClientDataSet& rights = world.module->DataSet("QryNmPectr");
    // The parameter must be set before opening, and the rights must be loaded before a contract is
    // shown, because the move takes visibility from them.
    rights.Params().ParamByName("P_COD_USUA").SetAsString("ADMIN");
    rights.Open();
    world.Contract("C-1", {{"TIP_CONT", c.Type}, {"IND_ACTI", c.State}});
    world.Show("C-1");
    for (const char* name : {"LblFEC_CESA", "DBEdtFEC_CESA", "ZsfFEC_CESA"})
      EXPECT_EQ(world.Shown(name), c.Ordinary) << name;
    // PER_VIFV is "S" in each case, so the vacation date depends on the pensioner test alone and
    // stays visible even where severance is denied.
    EXPECT_EQ(world.Shown("DBEdtFEC_VACA"), !c.Pensioner);
    for (const char* name : {"LblFEC_CESAP", "DBEdtFEC_CESAP", "ZsfFEC_VACAP"})
      EXPECT_EQ(world.Shown(name), c.Pensioner) << name;
  }
}

TEST(ContractBrowsing, TheScrollKeepsTheContractAndResetsTheEditState) {
  BrowsingWorld world;
  world.Contract("C-1", {});
  world.Contract("C-2", {});
  world.Insert("NM_DECON", {{"COD_EMPR", 1},
                            {"COD_EMPL", kEmployee},
                            {"NRO_CONT", "C-2"},
                            {"COD_VARI", "SUB_CENC"},
                            {"VAL_VARI", "7"}});
  // Both members get values that a fresh move must discard, so that an edit state from one
  // contract does not carry over to the next.
  world.module->gBoValActu = true;
  world.module->lStCodMDejanterior = "RET";
  world.Show("C-2");
  EXPECT_EQ(world.module->gStNroCont, "C-2");
  EXPECT_EQ(world.module->gExCodEmpl, kEmployee);
  EXPECT_FALSE(world.module->gBoValActu);
  EXPECT_EQ(world.module->lStCodMDejanterior, "");
  // The contract's variables follow the move: C-2 has one row, and going back to C-1 must empty
  // the dataset rather than keep that row.
  EXPECT_EQ(world.module->QryNmDecon1().RecordCount(), 1);
  world.Show("C-1");
  EXPECT_EQ(world.module->QryNmDecon1().RecordCount(), 0);
}

// With no window attached, the move still records the contract and employee and opens the
// variables, but leaves gBoValActu as it was. The TIP_VILA text is no number and must not matter,
// since there is no combo to set.
TEST(ContractBrowsing, WithoutAWindowOnlyTheContractAndItsVariablesAreRefreshed) {
  contractstest::ModuleWorld world;
  fixtures::InsertContract(*world.server, 1, kEmployee, "C-1", {{"TIP_VILA", "not a number"}});
  world.module->gBoValActu = true;
  world.module->QryNmContr().Open();
  EXPECT_EQ(world.module->gStNroCont, "C-1");
  EXPECT_EQ(world.module->gExCodEmpl, kEmployee);
  EXPECT_TRUE(world.module->gBoValActu);
  EXPECT_TRUE(world.module->QryNmDecon1().Active());
}

TEST(ContractBrowsing, TheSubtypeMustBeOneOfTheWindowsChoices) {
  BrowsingWorld world;
  world.Contract("C-1", {{"TIP_CNFJ", "F"}});
  world.Show("C-1");
  data::TDataSet& contract = world.module->QryNmContr();
  contract.Edit();
  data::TField& subtype = contract.FieldByName("TIP_CNFJ");
  struct Case {
    const char* Value;
    const char* Error;  // "" accepted
    const char* Kept;
  };
  // Letter case is ignored in the check but kept in the field, so "g" is accepted and stored as
  // typed. "N" is accepted although the radio group does not list it, while "M" is refused.
  for (const Case& c : {Case{"Z", "'Z' No es un TIP_CNFJ válido.", "F"},
                        Case{"M", "'M' No es un TIP_CNFJ válido.", "F"}, Case{"g", "", "g"},
                        Case{"N", "", "N"}, Case{"H", "", "H"}}) {
    SCOPED_TRACE(c.Value);
    // Starting again from "F" gives each refused value a known one to fall back to.
    subtype.SetAsString("F");
    std::string error;
    try {
      subtype.SetAsString(c.Value);
    } catch (const rt::Exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(subtype.AsString(), c.Kept);
  }
}

// A gives type S; F, H and S give F; G gives I, also in lower case. L and N end with type C, the
// value set just before.
TEST(ContractBrowsing, TheSubtypesFirstLetterSetsTheContractType) {
  BrowsingWorld world;
  world.Contract("C-1", {{"TIP_CONT", "C"}, {"TIP_CNFJ", "N"}});
  world.Show("C-1");
  data::TDataSet& contract = world.module->QryNmContr();
  contract.Edit();
  struct Case {
    const char* Subtype;
    const char* Type;
  };
  for (const Case& c :
       {Case{"A", "S"}, Case{"F", "F"}, Case{"H", "F"}, Case{"S", "F"}, Case{"G", "I"},
        Case{"L", "C"}, Case{"h", "F"}, Case{"g", "I"}, Case{"a", "S"}, Case{"N", "C"}}) {
    SCOPED_TRACE(c.Subtype);
    // The type must be written before the subtype, because assigning the subtype may replace it.
    // Resetting it to "C" keeps one case's result out of the next.
    contract.FieldByName("tip_cont").SetAsString("C");
    contract.FieldByName("TIP_CNFJ").SetAsString(c.Subtype);
    EXPECT_EQ(contract.FieldByName("tip_cont").AsString(), c.Type);
    EXPECT_EQ(contract.FieldByName("TIP_CNFJ").AsString(), c.Subtype);
  }
}

}  // namespace
