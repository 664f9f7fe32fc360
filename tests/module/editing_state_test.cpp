// The window's editing state: what a user may edit or sees as the contract
// list is opened, edited and inserted into, by the suite's program rights and
// the user's rights row, and the novelty-date question on entering edit state.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContractWindowWorld.h"
#include "fixtures/ServerFixture.h"
#include "module/FrmNmContr.h"
#include "rt/Clock.h"
#include "suite/DtmGnArbol.h"
#include "ui/Application.h"

namespace {

using moduletest::ContractWindowWorld;

// Colour of the key columns and their editors in edit state, of the observations editor in every
// state tested, and of a column closed by Descol. HabilitarColumnasGrilla paints its closed
// columns clBtnFace instead.
constexpr ui::TColor kGrey = 0xE9E9E9;
// Raised on entering edit state while fec_deja is null, which is the situation
// OneContractWithoutNoveltyDate sets up.
constexpr const char* kNoveltyQuestion =
    "No se ha definido una fecha valida para esta novedad.\r\n"
    "¿Desea asignar la fecha actual como fecha de novedad?";

// A test stores rights and contracts first, then opens the list and moves the dataset through
// browse, edit and insert. The window reapplies its switches on these state changes, so the tests
// look at columns, editors, pickers and pages by name right after one. Rights inserted later are
// not seen until another state change.
class EditingState : public ContractWindowWorld {
 protected:
  // One contract of employee 10 with a leaving date, or `values` instead.
  void OneContract(const fixtures::Row& values = {}) {
    fixtures::InsertContract(*server_, 1, 10, "1", values);
  }
  // Creates the window and opens the contract list.
  module::TFrmNmContr& OpenList(const std::string& user = "ANA") {
    // The default user is the one the tests store rights rows for; without such a row the governed
    // columns come out closed.
    module::TFrmNmContr& window = Create(user);
    Contract().Open();
    return window;
  }
  // Contracts kept without a novelty date: the contract table of the schema
  // with FEC_DEJA nullable, and one contract of employee 10 without it.
  void OneContractWithoutNoveltyDate() {
    // The table definition is taken from the schema file and altered in one place, so the test
    // table differs from the real one only in allowing a null date.
    std::ifstream file(fixtures::SourceFile("db/schema.sql"));
    const std::string schema((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    const size_t begin = schema.find("CREATE TABLE NM_CONTR (");
    // The statement ends at the first closing parenthesis followed by a semicolon, and end + 2
    // keeps those two characters. A column definition containing that pair would cut the statement
    // short.
    const size_t end = schema.find(");", begin);
    ASSERT_NE(begin, std::string::npos);
    std::string table = schema.substr(begin, end + 2 - begin);
    const std::string required = "FEC_DEJA DATETIME NOT NULL";
    // Stops here if the schema words the column differently, since replace needs a valid position.
    // Fatal assertions need a function returning void, so this helper cannot return a value.
    ASSERT_NE(table.find(required), std::string::npos);
    table.replace(table.find(required), required.size(), "FEC_DEJA DATETIME");
    // Dropping the table discards any contract stored before, leaving the one inserted below as
    // the only row.
    server_->Execute("DROP TABLE NM_CONTR");
    server_->Execute(table);
    OneContract({{"FEC_DEJA", rt::Variant()}});
  }
  bool Enabled(const std::string& name) { return Control<ui::TControl>(name).Enabled(); }
  bool Shown(const std::string& name) { return Control<ui::TControl>(name).Visible(); }
  // A page is judged by its tab, which is switched separately from the Visible flag that Shown
  // reads.
  bool TabShown(const std::string& name) { return Control<ui::TTabSheet>(name).TabVisible(); }
};

// --- Key columns and editors by state ------------------------------------------

TEST_F(EditingState, KeyColumnsAndEditorsFollowTheState) {
  OneContract();
  module::TFrmNmContr& window = OpenList();
  // Checks columns and editors together for one state. The surname column is compared by colour
  // only, because its read-only flag does not follow the others.
  auto expectKeys = [&](const char* state, ui::TColor columnColour, bool columnsEditable,
                        ui::TColor editorColour, bool editorsEnabled) {
    for (const char* field : {"nro_cont", "cod_empl", "DtfNomEmpl", "DtfCodInte"}) {
      EXPECT_EQ(Column(field).Color(), columnColour) << state << " " << field;
      EXPECT_EQ(Column(field).ReadOnly(), !columnsEditable) << state << " " << field;
    }
    EXPECT_EQ(Column("DtfApeEmpl").Color(), columnColour) << state;
    for (const char* editor : {"DBEnro_cont", "DBEcod_empl", "DBEDtfNomEmpl", "DBEDtfApeEmpl"})
      EXPECT_EQ(Control<ui::TControl>(editor).Color(), editorColour) << state << " " << editor;
    EXPECT_EQ(Enabled("DBEcod_empl"), editorsEnabled) << state;
    EXPECT_EQ(Enabled("DBEnro_cont"), editorsEnabled) << state;
  };

  // Browse and insert share their colours and differ only in what may be edited, while edit is
  // both grey and closed. The final browse check shows that cancelling an insert closes the keys
  // again.
  expectKeys("browse", ui::clInfoBk, false, ui::clWindow, false);
  Contract().Edit();
  expectKeys("edit", kGrey, false, kGrey, false);
  EXPECT_FALSE(Column("DtfApeEmpl").ReadOnly()) << "the surname column is only painted";
  Contract().Cancel();
  Contract().Insert();
  expectKeys("insert", ui::clInfoBk, true, ui::clWindow, true);
  Contract().Cancel();
  expectKeys("browse again", ui::clInfoBk, false, ui::clWindow, false);
  EXPECT_EQ(window.dtsFrm().State(), data::TDataSetState::Browse);
}

TEST_F(EditingState, ObservationsStayReadOnlyInEveryState) {
  OneContract();
  OpenList();
  // The unary plus turns each lambda into a plain function pointer, giving the list one element
  // type. The steps run on the same dataset, so they pass through edit, browse and insert in turn.
  for (auto change : {+[](data::TDataSet& d) { d.Edit(); }, +[](data::TDataSet& d) { d.Cancel(); },
                      +[](data::TDataSet& d) { d.Insert(); }}) {
    change(Contract());
    EXPECT_TRUE(Column("obs_erva").ReadOnly());
    EXPECT_FALSE(Enabled("DBEdit25"));
    EXPECT_EQ(Control<ui::TControl>("DBEdit25").Color(), kGrey);
  }
}

// --- Date pickers by the suite's program rights ------------------------------------

struct TPickerCase {
  const char* name;
  const char* insertRight;
  const char* modifyRight;
  // Chooses the right that counts: insertRight when true, modifyRight when the list stays in
  // browse.
  bool inserting;
  bool enabled;
};

class DatePickers : public EditingState, public testing::WithParamInterface<TPickerCase> {};

// The two rights are opposite in each case, so reading the wrong one gives the wrong result.
// BrowseWithoutModify, for instance, holds the insert right and still expects closed pickers.
TEST_P(DatePickers, FollowTheInsertOrModifyRight) {
  const TPickerCase& c = GetParam();
  ProgramRights("ANA", c.insertRight, c.modifyRight);
  OneContract();
  OpenList();
  if (c.inserting) Contract().Insert();
  // Pickers no rights row switches afterwards.
  for (const char* picker : {"ZsFecha4", "ZsFchFecSuel", "ZsFecha11", "ZsFecha12", "ZsFecha13"})
    EXPECT_EQ(Enabled(picker), c.enabled) << picker;
}

INSTANTIATE_TEST_SUITE_P(Rights, DatePickers,
                         testing::Values(TPickerCase{"BrowseWithModify", "N", "S", false, true},
                                         TPickerCase{"BrowseWithoutModify", "S", "N", false, false},
                                         TPickerCase{"InsertWithInsert", "S", "N", true, true},
                                         TPickerCase{"InsertWithoutInsert", "N", "S", true, false}),
                         [](const testing::TestParamInfo<TPickerCase>& test) {
                           // The name becomes part of the test's name, so it may hold only
                           // letters, digits and underscores and must be unique within the suite.
                           return std::string(test.param.name);
                         });

// --- Rights switches in browse and edit --------------------------------------------

// One editing right, the grid columns and the picker it switches.
struct TEditRightCase {
  // Column of the rights row that is set to each flag in turn. The other rights are left to the
  // row's defaults.
  const char* right;
  std::vector<std::string> columns;
  const char* picker;  // "" for none
};

class EditRights : public EditingState, public testing::WithParamInterface<TEditRightCase> {};

// Only a capital S grants the right; N, an empty flag and a small s all leave the columns
// read-only and the picker closed.
TEST_P(EditRights, SwitchColumnsAndPickersOnlyWhenTheFlagIsS) {
  const TEditRightCase& c = GetParam();
  // Both program rights are granted so that a closed picker can be put down to the flag under
  // test.
  ProgramRights("ANA", "S", "S");
  OneContract();
  for (const char* flag : {"S", "N", "", "s"}) {
    // The old row has to go first, or the user would have two rights rows with different flags.
    server_->Execute("DELETE FROM NM_PECTR");
    RightsRow("ANA", {{c.right, flag}});
    OpenList();
    const bool holds = std::string(flag) == "S";
    for (const std::string& column : c.columns)
      EXPECT_EQ(Column(column).ReadOnly(), !holds) << c.right << "='" << flag << "' " << column;
    if (*c.picker) {
      EXPECT_EQ(Enabled(c.picker), holds) << c.right << "='" << flag << "'";
    }
    // Entering edit state applies the rights again, so the columns are checked a second time.
    Contract().Edit();
    for (const std::string& column : c.columns)
      EXPECT_EQ(Column(column).ReadOnly(), !holds) << "edit " << c.right << "='" << flag << "'";
    Contract().Cancel();
    // Each pass gets its own window, so nothing switched under the previous flag carries over.
    window_.reset();
  }
}

// MOD_POSE and MOD_NOMB each govern a date and its resolution column along with one picker. The
// rights with an empty picker name switch grid columns only.
INSTANTIATE_TEST_SUITE_P(
    Rights, EditRights,
    testing::Values(TEditRightCase{"MOD_ACTI", {"ind_acti"}, ""},
                    TEditRightCase{"MOD_FECO", {"fec_cont"}, "ZsFecha3"},
                    TEditRightCase{"MOD_FEIN", {"fec_ingr"}, "ZsFecha2"},
                    TEditRightCase{"MOD_POSE", {"fec_pose", "res_pose"}, "ZsFecha5"},
                    TEditRightCase{"MOD_NOMB", {"fec_nomb", "res_nomb"}, "ZsFecha6"},
                    TEditRightCase{"CAM_CARG", {"cod_carg"}, ""},
                    TEditRightCase{"MOD_CCOS", {"cod_ccos"}, ""},
                    TEditRightCase{
                        "MOD_ARNO", {"cod_arbo", "cod_niv1", "cod_niv7", "rmt_nive"}, ""}),
    [](const testing::TestParamInfo<TEditRightCase>& test) {
      return std::string(test.param.right);
    });

// A column seen by one right and changed by another.
struct TSeenCase {
  const char* name;
  const char* see;
  const char* change;
  // False means the column is hidden; editable is then not compared.
  bool shown;
  bool editable;
};

class SeenColumns : public EditingState, public testing::WithParamInterface<TSeenCase> {};

// Seeing and changing are separate rights, and the right to change does not make a hidden column
// appear. Four pairs follow the same rule, so all eight flags go into one rights row and a single
// window checks them together.
TEST_P(SeenColumns, AreShownByOneRightAndEditedByTheOther) {
  const TSeenCase& c = GetParam();
  const struct {
    const char* see;
    const char* change;
    const char* column;
  } columns[] = {{"PER_VIRS", "PER_MORS", "REG_SALA"},
                 {"PER_VIFC", "PER_MOFC", "fec_cesa"},
                 {"PER_VIFV", "PER_MOFV", "fec_vaca"},
                 {"PER_VIFA", "PER_MOFA", "fec_anti"}};
  fixtures::Row flags;
  for (const auto& column : columns) {
    flags.emplace_back(column.see, c.see);
    flags.emplace_back(column.change, c.change);
  }
  RightsRow("ANA", flags);
  OneContract();
  OpenList();
  for (const auto& column : columns) {
    EXPECT_EQ(Column(column.column).Visible(), c.shown) << column.column;
    // The read-only flag is checked only on columns the user can see.
    if (c.shown) {
      EXPECT_EQ(Column(column.column).ReadOnly(), !c.editable) << column.column;
    }
  }
}

// EmptyIsNotSeen keeps the right to change, so an empty flag for seeing is enough to hide the
// column.
INSTANTIATE_TEST_SUITE_P(Rights, SeenColumns,
                         testing::Values(TSeenCase{"SeenAndChanged", "S", "S", true, true},
                                         TSeenCase{"SeenOnly", "S", "N", true, false},
                                         TSeenCase{"NotSeen", "N", "S", false, false},
                                         TSeenCase{"EmptyIsNotSeen", "", "S", false, false}),
                         [](const testing::TestParamInfo<TSeenCase>& test) {
                           return std::string(test.param.name);
                         });

// The program rights are granted in full, so what is closed here is closed for want of a rights
// row. Some things are hidden outright, such as the date editors and the two pages, while others
// stay visible but disabled, such as the resolution and career editors.
TEST_F(EditingState, AUserWithoutARightsRowMayChangeAndSeeNothingGoverned) {
  ProgramRights("ANA", "S", "S");
  OneContract();
  module::TFrmNmContr& window = OpenList();
  for (const char* column : {"ind_acti", "fec_cont", "fec_ingr", "fec_pose", "res_pose", "fec_nomb",
                             "res_nomb", "cod_carg", "cod_ccos", "cod_arbo"})
    EXPECT_TRUE(Column(column).ReadOnly()) << column;
  for (const char* column : {"REG_SALA", "fec_cesa", "fec_vaca", "fec_anti", "fec_venc"})
    EXPECT_FALSE(Column(column).Visible()) << column;
  for (const char* picker : {"ZsFecha2", "ZsFecha3", "ZsFecha5", "ZsFecha6"})
    EXPECT_FALSE(Enabled(picker)) << picker;
  EXPECT_FALSE(TabShown("TbSNiveles"));
  EXPECT_FALSE(TabShown("TbShtRegimenCesantias"));
  // FEC_PPRU is hidden through its dataset field, not through a grid column like the ones checked
  // above.
  EXPECT_FALSE(Contract().FieldByName("FEC_PPRU").Visible());
  for (const char* name : {"lblFecPpru", "dbEdtFEC_PPRU", "ZsFecha1", "LblFEC_CESA",
                           "DBEdtFEC_CESA", "ZsfFEC_CESA", "Label28", "DBEfec_anti", "ZsFecha9"})
    EXPECT_FALSE(Shown(name)) << name;
  for (const char* name : {"DBEdtCodCare", "ZPFieldNmCarel", "DBEdtNomCare", "DBEcod_esca",
                           "DBEfec_reso", "ZsFecha14", "DBEres_deja"})
    EXPECT_FALSE(Enabled(name)) << name;
  // The disabled editor also leaves the tab order, and its grid column is locked with it.
  EXPECT_FALSE(Control<ui::TControl>("DBEres_deja").TabStop());
  EXPECT_EQ(Column("FEC_PPRU").Color(), ui::clBtnFace);
  EXPECT_TRUE(Column("res_deja").ReadOnly());
  EXPECT_EQ(window.dtsFrm().State(), data::TDataSetState::Browse);
}

// The flags mix the combinations in one window. PER_VIFC with PER_MOFC gives an open editor and
// picker; PER_VIFV without PER_MOFV shows them but leaves the editor read-only and the picker
// disabled; without PER_VIFA the label, editor and picker all disappear.
TEST_F(EditingState, PagesAndDateEditorsFollowTheirRights) {
  RightsRow("ANA", {{"VIS_ARNO", "S"},
                    {"PER_VIRC", "S"},
                    {"PER_MORC", "N"},
                    {"PER_VIFC", "S"},
                    {"PER_MOFC", "S"},
                    {"PER_VIFV", "S"},
                    {"PER_MOFV", "N"},
                    {"PER_VIFA", "N"}});
  ProgramRights("ANA", "S", "S");
  OneContract();
  module::TFrmNmContr& window = OpenList();
  EXPECT_TRUE(TabShown("TbSNiveles"));
  EXPECT_TRUE(TabShown("TbShtRegimenCesantias"));
  // PER_VIRC shows the page, but PER_MORC = N keeps its radio group from being changed.
  EXPECT_TRUE(window.DbRdGrpRegimenCesantias.ReadOnly());
  for (const char* name : {"LblFEC_CESA", "DBEdtFEC_CESA", "ZsfFEC_CESA", "LblFEC_VACA",
                           "DBEdtFEC_VACA", "ZsfFEC_VACA"})
    EXPECT_TRUE(Shown(name)) << name;
  EXPECT_FALSE(Control<ui::TControl>("DBEdtFEC_CESA").ReadOnly());
  EXPECT_TRUE(Enabled("ZsfFEC_CESA"));
  EXPECT_TRUE(Control<ui::TControl>("DBEdtFEC_VACA").ReadOnly());
  EXPECT_FALSE(Enabled("ZsfFEC_VACA"));
  for (const char* name : {"Label28", "DBEfec_anti", "ZsFecha9"}) EXPECT_FALSE(Shown(name)) << name;
  for (const char* name : {"LblFEC_CESAP", "DBEdtFEC_CESAP", "ZsfFEC_CESAP", "LblFEC_VACAP",
                           "DBEdtFEC_VACAP", "ZsfFEC_VACAP"})
    EXPECT_FALSE(Shown(name)) << name << ": not a pensioner's contract";
}

// A contract counts as a pensioner's when TIP_CONT is P and IND_ACTI is P, J or R. P/A and I/P
// each fail one half of that rule. The two sets of date controls exclude each other, so exactly
// one is shown in each case.
TEST_F(EditingState, APensionersContractShowsTheSuspensionDatesInstead) {
  // Both view rights are needed, so that a hidden control is explained by the kind of contract and
  // not by a missing right.
  RightsRow("ANA", {{"PER_VIFC", "S"}, {"PER_VIFV", "S"}});
  struct {
    const char* tipCont;
    const char* indActi;
    bool pensioner;
  } const cases[] = {
      {"P", "P", true}, {"P", "J", true}, {"P", "R", true}, {"P", "A", false}, {"I", "P", false}};
  for (const auto& c : cases) {
    server_->Execute("DELETE FROM NM_CONTR");
    OneContract({{"TIP_CONT", c.tipCont}, {"IND_ACTI", c.indActi}});
    OpenList();
    Contract().Edit();
    const std::string label = std::string(c.tipCont) + "/" + c.indActi;
    EXPECT_EQ(dtm_->EsContratoDePensionados(), c.pensioner) << label;
    for (const char* name : {"LblFEC_CESA", "DBEdtFEC_CESA", "ZsfFEC_CESA", "LblFEC_VACA",
                             "DBEdtFEC_VACA", "ZsfFEC_VACA"})
      EXPECT_EQ(Shown(name), !c.pensioner) << label << " " << name;
    for (const char* name : {"LblFEC_CESAP", "DBEdtFEC_CESAP", "ZsfFEC_CESAP", "LblFEC_VACAP",
                             "DBEdtFEC_VACAP", "ZsfFEC_VACAP"})
      EXPECT_EQ(Shown(name), c.pensioner) << label << " " << name;
    // The next pass replaces the contract, so the window showing the old one is dropped first.
    window_.reset();
  }
}

// --- Insert state ----------------------------------------------------------------

TEST_F(EditingState, InsertOpensTheGovernedColumnsAndKeepsTheViewRights) {
  ProgramRights("ANA", "S", "S");
  OneContract();
  OpenList();
  Contract().Insert();
  for (const char* column : {"ind_acti", "fec_cont", "fec_ingr", "fec_pose", "res_pose", "fec_nomb",
                             "res_nomb", "cod_carg", "cod_ccos", "cod_arbo", "rmt_nive"})
    EXPECT_FALSE(Column(column).ReadOnly()) << column;
  for (const char* picker : {"ZsFecha2", "ZsFecha3", "ZsFecha5", "ZsFecha6"})
    EXPECT_TRUE(Enabled(picker)) << picker;
  for (const char* column : {"REG_SALA", "fec_cesa", "fec_vaca", "fec_anti", "fec_venc"})
    EXPECT_FALSE(Column(column).Visible()) << column << " keeps what browse set";
  EXPECT_FALSE(Contract().FieldByName("FEC_PPRU").Visible()) << "common switches apply too";
}

TEST_F(EditingState, InsertEmptiesTheTreeAndClearsTheHistoryFlags) {
  OneContract();
  module::TFrmNmContr& window = OpenList();
  // Put in by hand so that there is a node to remove.
  window.VirtualStringTree1().AddNode(nullptr, "1 - Gerencia", 1);
  // Raised after the list is open, so that the insert below is what has to clear them.
  dtm_->gBoHojaVida = dtm_->gBoHisdistr = true;
  // Without the new-record defaults, whose field changes mark the career
  // record again.
  Contract().OnNewRecord = nullptr;
  Contract().Insert();
  EXPECT_EQ(window.VirtualStringTree1().NodeCount(), 0);
  EXPECT_FALSE(dtm_->gBoHojaVida);
  EXPECT_FALSE(dtm_->gBoHisdistr);
  // The tree selector is usable in insert and edit; the next test shows it disabled in browse.
  EXPECT_TRUE(Enabled("DBLkpCmbArbol"));
}

// Opening the list already sets the position filter, so the test has to undo it before checking
// that edit sets it as well.
TEST_F(EditingState, EditClearsTheHistoryFlagsAndFiltersThePositions) {
  OneContract();
  OpenList();
  EXPECT_EQ(dtm_->DataSet("QryBusCarg").Filter(), "COD_EMPR > 0 ");
  EXPECT_FALSE(Enabled("DBLkpCmbArbol"));
  dtm_->gBoHojaVida = dtm_->gBoHisdistr = true;
  // Emptied so that the check after Edit cannot pass on the filter left over from browse.
  dtm_->DataSet("QryBusCarg").SetFilter("");
  Contract().Edit();
  EXPECT_FALSE(dtm_->gBoHojaVida);
  EXPECT_FALSE(dtm_->gBoHisdistr);
  EXPECT_EQ(dtm_->DataSet("QryBusCarg").Filter(), "COD_EMPR > 0 ");
  EXPECT_TRUE(Enabled("DBLkpCmbArbol"));
}

// --- Common switches -----------------------------------------------------------------

TEST_F(EditingState, CommonRightsSwitchTheirEditorsInEveryState) {
  // With these five rights granted, the same editors must be open in both passes, unlike the
  // columns whose editing rights only count outside insert.
  RightsRow("ANA", {{"PER_VSPP", "S"},
                    {"PER_CARE", "S"},
                    {"PER_ESFU", "S"},
                    {"PER_FERE", "S"},
                    {"PER_RESO", "S"}});
  OneContract();
  OpenList();
  for (int pass = 0; pass < 2; ++pass) {
    const char* state = pass ? "insert" : "browse";
    EXPECT_TRUE(Contract().FieldByName("FEC_PPRU").Visible()) << state;
    for (const char* name : {"lblFecPpru", "dbEdtFEC_PPRU", "ZsFecha1"})
      EXPECT_TRUE(Shown(name)) << state << " " << name;
    for (const char* name :
         {"dbEdtFEC_PPRU", "DBEdtCodCare", "DBEcod_esca", "DBEfec_reso", "DBEres_deja"})
      EXPECT_TRUE(Control<ui::TControl>(name).TabStop()) << state << " " << name;
    for (const char* name :
         {"DBEdtCodCare", "ZPFieldNmCarel", "DBEdtNomCare", "DBEcod_esca", "ZPFldcod_esca",
          "DBEDtfEstCarg", "DBEfec_reso", "ZsFecha14", "DBEres_deja"})
      EXPECT_TRUE(Enabled(name)) << state << " " << name;
    for (const char* column : {"FEC_PPRU", "COD_CARE", "cod_esca", "res_deja"}) {
      EXPECT_EQ(Column(column).Color(), ui::clInfoBk) << state << " " << column;
      EXPECT_FALSE(Column(column).ReadOnly()) << state << " " << column;
    }
    // The first pass looks at browse; this step puts the dataset in insert state for the second.
    Contract().Insert();
  }
}

// --- The directory-service button ----------------------------------------------------

TEST_F(EditingState, TheDirectoryButtonWorksOnlyInBrowseOnAListWithRows) {
  OneContract();
  module::TFrmNmContr& window = Create();
  // Create makes the data module, so the flag is set after it, and before Open because the button
  // is switched as the list opens.
  dtm_->gBoAdiCont = true;
  Contract().Open();
  EXPECT_TRUE(Enabled("BtnDirectorioActivo"));
  Contract().Edit();
  EXPECT_FALSE(Enabled("BtnDirectorioActivo"));
  Contract().Cancel();
  Contract().Insert();
  EXPECT_FALSE(Enabled("BtnDirectorioActivo"));
  Contract().Cancel();
  // The list is closed and reopened so that the button is worked out again with the changed flag.
  Contract().Close();
  dtm_->gBoAdiCont = false;
  Contract().Open();
  EXPECT_FALSE(Enabled("BtnDirectorioActivo")) << "without the directory service";
  Contract().Close();
  // Deleted while the list is closed, so that the next Open finds no rows.
  server_->Execute("DELETE FROM NM_CONTR");
  dtm_->gBoAdiCont = true;
  Contract().Open();
  EXPECT_FALSE(Enabled("BtnDirectorioActivo")) << "an empty list";
  EXPECT_EQ(window.dtsFrm().State(), data::TDataSetState::Browse);
}

// --- The rights row --------------------------------------------------------------------

TEST_F(EditingState, TheRightsRowIsReloadedForAnotherUser) {
  RightsRow("ANA", {{"MOD_FECO", "S"}});
  RightsRow("LUIS", {{"MOD_FECO", "N"}});
  OneContract();
  OpenList();
  EXPECT_FALSE(Column("fec_cont").ReadOnly());
  // Changing the user alone switches nothing. The following Edit notices that the loaded row
  // belongs to someone else and fetches the one for LUIS, whose N closes the column ANA could
  // edit.
  suite::gStCodiUsua = "LUIS";
  Contract().Edit();
  EXPECT_EQ(dtm_->DataSet("QryNmPectr").FieldByName("COD_USUA").AsString(), "LUIS");
  EXPECT_TRUE(Column("fec_cont").ReadOnly());
}

// --- The novelty-date question ----------------------------------------------------------

TEST_F(EditingState, AValidNoveltyDateAsksNothing) {
  OneContract();
  OpenList();
  Contract().Edit();
  // The default contract has a leaving date, so entering edit state raises no dialog.
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(EditingState, YesTakesTodayAndAppliesTheRights) {
  OneContractWithoutNoveltyDate();
  module::TFrmNmContr& window = OpenList();
  // Opened by hand: ANA has no rights row, so only applying the rights can make the column
  // read-only again.
  window.Habcol("fec_cont");
  // The clock stands at 16:45, yet the expected value is 20 May 2024 with no time part, so a date
  // that kept the time would fail.
  rt::FixedClock clock(rt::TDateTime(rt::EncodeDate(2024, 5, 20) + rt::EncodeTime(16, 45, 0)));
  dialogs_.ExpectMessage(kNoveltyQuestion, ui::TMsgDlgType::Warning, ui::mbYesNo, ui::mrYes);
  Contract().Edit();
  EXPECT_EQ(Contract().FieldByName("fec_deja").AsDateTime().Value,
            rt::EncodeDate(2024, 5, 20).Value);
  EXPECT_TRUE(Column("fec_cont").ReadOnly()) << "the rights of the edit state were applied";
}

// Answering no does not leave edit state. It brings the user to the empty date and stops before
// the rights are applied, so the switches made earlier stand and the later ones are skipped.
TEST_F(EditingState, NoShowsTheDatesPageAndLeavesTheRightsOfThatChangeUnapplied) {
  OneContractWithoutNoveltyDate();
  module::TFrmNmContr& window = OpenList();
  window.Habcol("fec_cont");
  int messagesRun = 0;
  // The handler refers to a local counter, so it is taken off again as soon as Edit returns. One
  // run is expected while the dates page is brought up.
  ui::Application().OnProcessMessages = [&messagesRun] { ++messagesRun; };
  dialogs_.ExpectMessage(kNoveltyQuestion, ui::mrNo);
  Contract().Edit();
  ui::Application().OnProcessMessages = nullptr;

  EXPECT_EQ(window.dtsFrm().State(), data::TDataSetState::Edit);
  EXPECT_TRUE(Contract().FieldByName("fec_deja").IsNull());
  // The dates page must be the active one and the focus must be in the date editor, ready for
  // typing.
  EXPECT_EQ(window.PageControl1.ActivePage(), &Control<ui::TTabSheet>("TbSFechas"));
  EXPECT_TRUE(Control<ui::TControl>("DBEfec_deja").Focused());
  EXPECT_EQ(messagesRun, 1);
  EXPECT_FALSE(Column("fec_cont").ReadOnly()) << "the column keeps what it had";
  EXPECT_EQ(Column("nro_cont").Color(), kGrey) << "the key columns were switched before";

  Contract().Cancel();
  // A scripted answer serves one question, so the second entry needs its own. Shown keeps both,
  // hence the count of 2.
  dialogs_.ExpectMessage(kNoveltyQuestion, ui::mrNo);
  Contract().Edit();
  EXPECT_EQ(dialogs_.Shown().size(), 2u) << "asked again on every entry into edit state";
}

// --- The column and control switches -------------------------------------------------

TEST(BuscarEnArreglo, FindsTheFirstExactMatch) {
  // The repeated name shows that the first position wins: fec_cont is at 0 and 2, and 0 is
  // returned. That 0 means found at the front, while a name not in the list, or an empty list,
  // gives a result that tests false.
  const std::vector<std::string> names = {"fec_cont", "FEC_PPRU", "fec_cont"};
  EXPECT_EQ(module::TFrmNmContr::BuscarEnArreglo("fec_cont", names), 0);
  EXPECT_EQ(module::TFrmNmContr::BuscarEnArreglo("FEC_PPRU", names), 1);
  EXPECT_FALSE(module::TFrmNmContr::BuscarEnArreglo("fec_ppru", names)) << "case matters";
  EXPECT_FALSE(module::TFrmNmContr::BuscarEnArreglo("fec_cont", {}));
}

// Names are looked up among the grid's columns, and one without a column is passed over without an
// error.
TEST_F(EditingState, ColumnSwitchesSkipNamesNoColumnHas) {
  OneContract();
  module::TFrmNmContr& window = OpenList();
  // The unknown name comes first on purpose: cod_gpro after it must still be locked.
  window.HabilitarColumnasGrilla(false, {"no_such_field", "cod_gpro"}, window.DBGFrm);
  EXPECT_TRUE(Column("cod_gpro").ReadOnly());
  EXPECT_EQ(Column("cod_gpro").Color(), ui::clBtnFace);
  // A column not named in the list keeps its state, which also makes cod_area a fair subject for
  // Descol below.
  EXPECT_FALSE(Column("cod_area").ReadOnly());
  window.Habcol("no_such_field");
  window.Descol("no_such_field");
  window.Clscol("no_such_field");
  window.Descol("cod_area");
  EXPECT_TRUE(Column("cod_area").ReadOnly());
  EXPECT_EQ(Column("cod_area").Color(), kGrey);
}

TEST_F(EditingState, ClscolClearsOnlyWhileEditing) {
  OneContract({{"COD_GPRO", 4}});
  module::TFrmNmContr& window = OpenList();
  // In browse the call leaves the stored 4 alone; the same call after Edit empties the field.
  window.Clscol("cod_gpro");
  EXPECT_EQ(Contract().FieldByName("cod_gpro").AsInteger(), 4);
  Contract().Edit();
  window.Clscol("cod_gpro");
  EXPECT_TRUE(Contract().FieldByName("cod_gpro").IsNull());
}

// HabilitarConceptos switches the amount editors and then activates the first concept page, from 0
// to 3, whose tab is visible. If there is none it falls back to page 4.
TEST_F(EditingState, ConceptControlsFollowTheEnablingButNotTheirDatePickers) {
  OneContract();
  module::TFrmNmContr& window = OpenList();
  window.PgCConceptos.Page(0).SetTabVisible(true);
  // Hides the other three concept pages, leaving page 0 as the only candidate.
  for (int page = 1; page < 4; ++page) window.PgCConceptos.Page(page).SetTabVisible(false);
  window.HabilitarConceptos(false);
  EXPECT_FALSE(Enabled("DBEdtSueBasi"));
  // Compared with another picker instead of a fixed value, since both take their state from the
  // program rights and not from this call.
  EXPECT_TRUE(Enabled("ZsFchFecSuel") == Enabled("ZsFecha4")) << "follows the date pickers";
  EXPECT_TRUE(Enabled("DBEdtPorPrimAnt1")) << "the compensation page is left alone";
  EXPECT_EQ(window.PgCConceptos.ActivePageIndex(), 0);

  window.PgCConceptos.Page(0).SetTabVisible(false);
  // With page 0 hidden and page 2 shown the search has to pass over 0 and 1, so 2 becomes active.
  window.PgCConceptos.Page(2).SetTabVisible(true);
  window.HabilitarConceptos(true);
  EXPECT_EQ(window.PgCConceptos.ActivePageIndex(), 2);
  // No concept page has a tab any more, which leads to the fallback.
  window.PgCConceptos.Page(2).SetTabVisible(false);
  window.HabilitarConceptos(true);
  EXPECT_EQ(window.PgCConceptos.ActivePageIndex(), 4) << "no concept page has a tab";
}

}  // namespace
