// The contracts window's company change on a small embedded server: what the
// person sees after choosing a company (labels, captions, choices, shown and
// hidden controls, the empty contract list), the errors that stop the change,
// the program links and help keys handed to the help component, and the
// fixed-concept pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ModuleWorld.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace {

using fixtures::InsertRow;

// The base of the company tests: a window over a memory server with company 1 in country 1 and
// company 2 in country 2. Tests insert their rows first, then call Choose, which runs the change
// as the person's choice would. Configuration given for one country only is how a test makes the
// two companies differ.
class CompanyChange : public testing::Test {
 protected:
  CompanyChange() : server_(fixtures::MemoryServer()) {
    // The signed-in user and the two suite modules are globals of the process; they are set up
    // before any window exists and taken down after it.
    suite::gStParUsu = "ANA";
    suite::DtmGnArbol = new suite::TDtmGnArbol();
    suite::DtmGnLibre = new suite::TDtmGnLibre();
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 2}, {"NOM_EMPR", "Beta C.A."}, {"PAI_EMPR", 2}});
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}});
  }
  ~CompanyChange() override {
    // The window goes first, as it was built on the data module. Both are reset here by hand
    // because members are destroyed only after this body, when the suite modules would already be
    // gone.
    window_.reset();
    dtm_.reset();
    delete suite::DtmGnArbol;
    suite::DtmGnArbol = nullptr;
    delete suite::DtmGnLibre;
    suite::DtmGnLibre = nullptr;
    // These values outlive the fixture, so they are put back for the next test; a parameter switch
    // left on would keep its contract list from being emptied.
    suite::gStParEmp.clear();
    suite::gBoParametro = false;
    ui::Application().SetTag(0);
  }

  // A configuration variable of every company of `country` (0: all).
  void Variable(const std::string& code, const std::string& value, int country = 0) {
    InsertRow(*server_, "GN_PELMF",
              {{"COD_VARI", code}, {"PAI_VARI", country}, {"EMP_VARI", 0}, {"VAL_VARI", value}});
  }

  // Creates the window with `loginCompany` as the host's company ("" for
  // none chosen at start).
  module::TFrmNmContr& Create(const std::string& loginCompany = "") {
    suite::gStParPas = suite::TSecret("clave-secreta");
    suite::gStParEmp = loginCompany;
    // The application's Tag holds the code of the current company, and 0 stands for none. Creation
    // with a login company sets it.
    ui::Application().SetTag(0);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    // The server is attached before the creation handler runs, because with a login company the
    // handler already carries out a company change.
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    return *window_;
  }

  // Creates the window and chooses `company` as the person does.
  module::TFrmNmContr& Choose(int company) {
    // Only the first call creates the window. Later calls change the company in the same window,
    // which is what tests of leftovers from an earlier company rely on.
    if (!window_) Create();
    // Setting the code runs the whole change at once, so an error in it is raised from this line.
    window_->cmbEmpresa.SetCodigo(std::to_string(company));
    return *window_;
  }

  template <class T>
  T& Control(const std::string& name) {
    return moduletest::ComponentOf<T>(*window_, name);
  }

  data::TField& ContractField(const std::string& name) {
    return dtm_->QryNmContr().FieldByName(name);
  }

  // The message of the error the company change raises.
  std::string ErrorOfChoosing(int company) {
    try {
      Choose(company);
    } catch (const std::exception& error) {
      return error.what();
    }
    // A text that no expected message starts with, so a change that unexpectedly succeeds fails
    // the caller's comparison and not silently.
    return "no error";
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

TEST_F(CompanyChange, TheWindowStartsOnTheLoginCompanyWithTheListEmpty) {
  // The contract is in the table before the window opens, so the empty list below comes from the
  // statement and not from a lack of data.
  fixtures::InsertContract(*server_, 1, 10, "1");
  module::TFrmNmContr& window = Create("1");
  EXPECT_EQ(window.cmbEmpresa.Text(), "Alfa S.A.");
  EXPECT_EQ(ui::Application().Tag(), 1);
  suite::SClientDataSet& contract = dtm_->QryNmContr();
  ASSERT_TRUE(contract.Active());
  EXPECT_TRUE(contract.IsEmpty());
  const std::string statement = contract.CommandText();
  // The last 8 characters are a condition that is always false: the list opens with its fields but
  // without rows. It is joined with AND because the statement already has a company condition.
  EXPECT_EQ(statement.substr(statement.size() - 8), " AND 1=0");
  EXPECT_NE(statement.find("C.COD_EMPR = 1"), std::string::npos) << statement;
  // The person's query then lists the company's contracts.
  window.DBQbe1.Zquery("");
  EXPECT_EQ(contract.RecordCount(), 1);
}

TEST_F(CompanyChange, CompanyZeroArmsTheListWithAWhere) {
  InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 0}, {"NOM_EMPR", "Todas"}, {"PAI_EMPR", 1}});
  Choose(0);
  suite::SClientDataSet& contract = dtm_->QryNmContr();
  const std::string statement = contract.CommandText();
  // For company 0 the statement has no condition to join to, so the same false condition comes
  // with its own WHERE; that ending is 10 characters long.
  EXPECT_EQ(statement.substr(statement.size() - 10), " WHERE 1=0");
  EXPECT_TRUE(contract.Active());
  EXPECT_TRUE(contract.IsEmpty());
}

TEST_F(CompanyChange, WithTheParameterSwitchTheListStaysAsItWas) {
  fixtures::InsertContract(*server_, 1, 10, "1");
  module::TFrmNmContr& window = Choose(1);
  window.DBQbe1.Zquery("");
  ASSERT_EQ(dtm_->QryNmContr().RecordCount(), 1);
  suite::gBoParametro = true;
  Choose(2);
  // Company 2 has no contracts, so the one record counted is still company 1's: with the switch
  // on, the change does not run the list again.
  EXPECT_EQ(dtm_->QryNmContr().RecordCount(), 1);
}

// One way to make the change fail: the value of Z0000059, whether the security table is missing,
// and how the resulting message starts.
struct TErrorCase {
  const char* name;
  const char* z0000059;
  bool dropSecurityTable;
  const char* message;  // start of the error's text
};

class CompanyChangeErrors : public CompanyChange, public testing::WithParamInterface<TErrorCase> {};

TEST_P(CompanyChangeErrors, StopTheChangeWithTheirText) {
  const TErrorCase& c = GetParam();
  // Given for country 1 only, so that company 2, which is in country 2, can be chosen first
  // without meeting the bad value.
  Variable("Z0000059", c.z0000059, 1);
  Variable("Z0000018", "1", 1);
  fixtures::InsertContract(*server_, 2, 10, "B-1");
  Choose(2);
  // The change left the list with the false condition. Opening it again with the data module's
  // statement puts company 2's contract on show, so there is something that the failing change
  // must take away.
  dtm_->QryNmContr().Close();
  dtm_->QryNmContr().SetCommandText(dtm_->gStQuery);
  dtm_->QryNmContr().Open();
  ASSERT_FALSE(dtm_->QryNmContr().IsEmpty());
  // Dropped only after company 2 was chosen, since that change needs the table too.
  if (c.dropSecurityTable) server_->Execute("DROP TABLE GN_PSEGU");
  const std::string message = ErrorOfChoosing(1);
  // The earlier company's contracts are not left on show.
  EXPECT_FALSE(dtm_->QryNmContr().Active());
  // Only the start is compared, because a server's own message may follow it.
  EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
  // The later steps did not run for this company.
  EXPECT_EQ(Control<ui::TLabel>("LblCodCare").Caption(), "Cargo Relacionado");
  // Z0000018 is 1 for this company, so the flag would read "S" if the change had reached that
  // step.
  EXPECT_EQ(window_->gStFlagZ0000018(), "");
}

// The first case has a valid 0 and fails on the missing table; the second has its tables and fails
// because "S" is not a number.
INSTANTIATE_TEST_SUITE_P(
    Errors, CompanyChangeErrors,
    testing::Values(
        TErrorCase{"DataSetBlock", "0", true, "Problemas Abriendo Consultas En Base de Datos!!.\r"},
        TErrorCase{"ReserveForceNotANumber", "S", false, "Problemas Leyendo Pelmflag : Z0000059"}),
    [](const testing::TestParamInfo<TErrorCase>& test) { return std::string(test.param.name); });

TEST_F(CompanyChange, TheDataSetBlockKeepsTheServersMessage) {
  Create();
  // The table is dropped after the creation, so the failure belongs to the company change alone.
  server_->Execute("DROP TABLE GN_PSEGU");
  const std::string message = ErrorOfChoosing(1);
  const std::string prefix = "Problemas Abriendo Consultas En Base de Datos!!.\r";
  ASSERT_GT(message.size(), prefix.size());
  // The search starts behind the fixed prefix, so the table's name has to come from the server's
  // text that was added to it.
  EXPECT_NE(message.find("GN_PSEGU", prefix.size()), std::string::npos) << message;
}

TEST_F(CompanyChange, AReserveForceCompanyRelabelsTheShiftFieldAndALaterOneKeepsIt) {
  // The value 2 is given for country 1 only; company 2 has no such variable.
  Variable("Z0000059", "2", 1);
  Choose(1);
  auto& checkBox = Control<ui::TControl>("DBCB2");
  EXPECT_EQ(ContractField("man_turn").DisplayLabel(), "Integrante reserva fuerza aérea");
  EXPECT_EQ(checkBox.Caption(), "Integrante reserva fuerza aérea");
  // The change also places and sizes the check box itself, so these numbers are set by code and
  // not by the form's design.
  EXPECT_EQ(checkBox.Left(), 430);
  EXPECT_EQ(checkBox.Width(), 225);
  // Company 2 does not ask for the new label, but nothing restores the old one: once set, it stays
  // for the life of the window.
  Choose(2);
  EXPECT_EQ(ContractField("man_turn").DisplayLabel(), "Integrante reserva fuerza aérea");
}

TEST_F(CompanyChange, WithoutReserveForceTheShiftFieldKeepsItsLabel) {
  Create();
  // The label is read after creation and before the change, so the test does not depend on its
  // wording.
  const std::string before = ContractField("man_turn").DisplayLabel();
  Choose(1);
  EXPECT_EQ(ContractField("man_turn").DisplayLabel(), before);
}

// One entity kind and what it makes of the salary regime group: caption, choices and the field's
// label. A null label means that the field keeps the one it was designed with.
struct TEntityCase {
  const char* name;
  const char* tipEnti;
  const char* caption;
  std::vector<std::string> items;
  const char* regSalaLabel;  // nullptr: unchanged
};

class EntityKind : public CompanyChange, public testing::WithParamInterface<TEntityCase> {};

TEST_P(EntityKind, DecidesTheSalaryRegimeGroup) {
  const TEntityCase& c = GetParam();
  // Written before the window is created, so the first change of company already reads the kind
  // under test.
  server_->Execute("UPDATE GN_EMPRE SET TIP_ENTI = ?1 WHERE COD_EMPR = 1", {c.tipEnti});
  Create();
  // Kept from before the change, for the case that must leave the label alone.
  const std::string designLabel = ContractField("REG_SALA").DisplayLabel();
  Choose(1);
  auto& group = Control<ui::TDBRadioGroup>("DBRGTpReg");
  EXPECT_EQ(group.Caption(), c.caption);
  EXPECT_EQ(group.Items().Lines(), c.items);
  EXPECT_EQ(ContractField("REG_SALA").DisplayLabel(),
            c.regSalaLabel ? c.regSalaLabel : designLabel);
}

// P and R replace caption, choices and label, and p counts as P. Any other letter, here X, leaves
// the group as designed but copies its caption to the field's label. A blank does not even do
// that.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EntityKind,
    testing::Values(
        TEntityCase{
            "Public", "P", " Régimen salarial ", {"Acogido", "No acogido"}, "Régimen salarial"},
        TEntityCase{"LowerCaseIsLikeUpper",
                    "p",
                    " Régimen salarial ",
                    {"Acogido", "No acogido"},
                    "Régimen salarial"},
        TEntityCase{
            "PaymentKind", "R", " Tipo de pago ", {"Completo", "Por horas"}, "Tipo de pago"},
        TEntityCase{"OtherLetterOnlyCopiesTheCaption",
                    "X",
                    "Régimen Salarial",
                    {"Ordinario", "Otros Sueldos"},
                    "Régimen Salarial"},
        TEntityCase{"BlankChangesNothing",
                    " ",
                    "Régimen Salarial",
                    {"Ordinario", "Otros Sueldos"},
                    nullptr}),
    [](const testing::TestParamInfo<TEntityCase>& test) { return std::string(test.param.name); });

// The two variables that decide the related position's label, followed by what the window should
// show and hold for them.
struct TSeniorityCase {
  const char* name;
  const char* z0000018;
  const char* z0000017;
  const char* caption;
  const char* flag;
  bool boss;
};

class SeniorityValues : public CompanyChange, public testing::WithParamInterface<TSeniorityCase> {};

TEST_P(SeniorityValues, NameTheRelatedPositionLabel) {
  const TSeniorityCase& c = GetParam();
  Variable("Z0000018", c.z0000018);
  Variable("Z0000017", c.z0000017);
  Variable("Z0000019", "3");
  module::TFrmNmContr& window = Choose(1);
  EXPECT_EQ(Control<ui::TLabel>("LblCodCare").Caption(), c.caption);
  EXPECT_EQ(window.gStFlagZ0000018(), c.flag);
  EXPECT_EQ(window.gBoZ0000017(), c.boss);
  // The variable is kept as it was read, "0" or "1", beside the flag made from it, which is "" or
  // "S".
  EXPECT_EQ(window.gStZ0000018(), c.z0000018);
  EXPECT_EQ(window.gStCalculaFecAnti(), c.flag);
}

// "Jefatura" needs both variables. In the first case Z0000017 is "S", but with Z0000018 at 0 it
// has no effect: the boss value stays false.
INSTANTIATE_TEST_SUITE_P(
    Values, SeniorityValues,
    testing::Values(TSeniorityCase{"Off", "0", "S", "Cargo Relacionado", "", false},
                    TSeniorityCase{"OnWithBosses", "1", "S", "Jefatura", "S", true},
                    TSeniorityCase{"OnWithoutBosses", "1", "N", "Cargo Relacionado", "S", false}),
    [](const testing::TestParamInfo<TSeniorityCase>& test) {
      return std::string(test.param.name);
    });

TEST_F(CompanyChange, ACompanyWithoutSeniorityKeepsTheEarlierCompanysDaysButNoSeniorityDates) {
  // All three are given for country 1 only, so the change to company 2 finds the seniority
  // switched off.
  Variable("Z0000018", "1", 1);
  Variable("Z0000019", "3", 1);
  Variable("Z0000017", "S", 1);
  module::TFrmNmContr& window = Choose(1);
  Choose(2);
  // The flag is cleared for company 2, but the days and the boss value keep what company 1 set.
  // Code that reads those two must look at the flag first.
  EXPECT_EQ(window.gStFlagZ0000018(), "");
  EXPECT_EQ(window.gInZ0000019(), 3);
  EXPECT_TRUE(window.gBoZ0000017());
  EXPECT_EQ(window.gStCalculaFecAnti(), "");
  // The label is back to its plain text although the boss value is still true, so it follows the
  // flag as well.
  EXPECT_EQ(Control<ui::TLabel>("LblCodCare").Caption(), "Cargo Relacionado");
}

TEST_F(CompanyChange, TheRulesReadTheCompanysValues) {
  // Rows and variables are all in place before the first change, which reads them in one go; the
  // checks below then look at where each value ended up.
  InsertRow(*server_, "GN_PSEGU", {{"ADI_CONT", "S"}, {"PER_MOUS", "S"}});
  InsertRow(*server_, "NM_PARSS", {{"COD_EMPR", 1}, {"TIP_ENTI", "U"}});
  Variable("Z0000224", "T");
  Variable("Z0000400", "S");
  Variable("Z0000070", "S");
  Variable("Z0000231", "S");
  Variable("Z0000257", "7");
  Variable("Z0000036", "S");
  Variable("Z0000006", "S");
  Variable("Z0000111", "S");
  module::TFrmNmContr& window = Choose(1);
  EXPECT_EQ(window.gStPelmfLaborCont, "S");
  EXPECT_EQ(window.gStPelmfTQN, "T");
  EXPECT_EQ(window.gStPelmf400, "S");
  EXPECT_EQ(window.gStPelmf036(), "S");
  EXPECT_EQ(window.gStZ0000006(), "S");
  EXPECT_EQ(window.gSmPaisEmpresa(), 1);
  EXPECT_TRUE(dtm_->gBoAdiCont);
  EXPECT_TRUE(dtm_->gBoPerMous);
  // The "U" of the company's NM_PARSS row becomes 1.
  EXPECT_EQ(dtm_->gInTipEntidad, 1);
  EXPECT_EQ(dtm_->gStPelmfQDV, "S");
  EXPECT_TRUE(dtm_->gBoPelmZ209);
  EXPECT_EQ(dtm_->gStPelmZ257, "7");
  EXPECT_FALSE(window.DBEdtRmtPlan.Enabled());
  EXPECT_EQ(window.DBEdtRmtPlan.Color(), 0xE9E9E9);
  EXPECT_TRUE(dtm_->DataSet("QryNmPadef").Active());
  // Open but without rows: the query has run, and there is simply no history for it to list.
  EXPECT_TRUE(dtm_->DataSet("QryNmHSuel").Active());
  EXPECT_TRUE(dtm_->DataSet("QryNmHSuel").IsEmpty());
  // The second company has no social-security row.
  Choose(2);
  // Company 2 has no row, and the value falls back to 0 instead of keeping company 1's 1.
  EXPECT_EQ(dtm_->gInTipEntidad, 0);
  EXPECT_EQ(window.gSmPaisEmpresa(), 2);
}

// One setting of Z0000050 with the field label, group caption and four choices that it brings.
struct TUnionCase {
  const char* name;
  const char* z0000050;
  const char* label;
  const char* caption;
  std::vector<std::string> items;
};

class UnionChoices : public CompanyChange, public testing::WithParamInterface<TUnionCase> {};

TEST_P(UnionChoices, FollowZ0000050AndKeepTheValues) {
  const TUnionCase& c = GetParam();
  Variable("Z0000050", c.z0000050);
  // The creation's replacement of the fourth choice does not survive.
  Variable("Z0000185", "S");
  Choose(1);
  auto& group = Control<ui::TDBRadioGroup>("DBRG8");
  EXPECT_EQ(ContractField("ind_sind").DisplayLabel(), c.label);
  EXPECT_EQ(group.Caption(), c.caption);
  EXPECT_EQ(group.Items().Lines(), c.items);
  // Only the wording changes. The stored values stay N, C, S and P in this order and are paired
  // with the choices by position, so contracts saved under one wording remain valid under the
  // other: "P" is the fourth choice in both.
  EXPECT_EQ(group.Values().Lines(), (std::vector<std::string>{"N", "C", "S", "P"}));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, UnionChoices,
    testing::Values(TUnionCase{"FoodVouchers",
                               "S",
                               "Vales de Alimentación",
                               "Vales de Alimentación",
                               {"Médicos Sal.Fijo", "Flexible Integral", "Med. Gen. Sal. Variable",
                                "Med. Ped. Sal. Variable"}},
                    TUnionCase{"Union",
                               "N",
                               "Indicador Sindicato",
                               "Sindicato",
                               {"Ninguno", "Convencionado", "Sindicalizado", "Pacto Colectivo"}}),
    [](const testing::TestParamInfo<TUnionCase>& test) { return std::string(test.param.name); });

// One plan kind of the company and which of the two ways to a seat it shows.
struct TSeatCase {
  const char* name;
  const char* tipPlan;  // nullptr: no parameter row
  bool seatShown;
  bool buttonShown;
};

class SeatControls : public CompanyChange, public testing::WithParamInterface<TSeatCase> {};

TEST_P(SeatControls, FollowTheCompanysPlanKind) {
  const TSeatCase& c = GetParam();
  // A null kind leaves the company without any parameter row, which is a case of its own and not
  // the same as a blank kind.
  if (c.tipPlan) InsertRow(*server_, "NM_PARAM", {{"COD_EMPR", 2}, {"TIP_PLAN", c.tipPlan}});
  module::TFrmNmContr& window = Choose(2);
  EXPECT_EQ(window.DBEdtRmtPlan.Visible(), c.seatShown);
  EXPECT_EQ(window.Label64.Visible(), c.seatShown);
  EXPECT_EQ(window.ZPFRmtPlan.Visible(), c.seatShown);
  EXPECT_EQ(window.SpdBttnPlanta.Visible(), c.buttonShown);
}

// The two ways exclude each other: N shows the button alone, G the edit box with its label and
// lookup button. Without a row neither is shown.
INSTANTIATE_TEST_SUITE_P(Plans, SeatControls,
                         testing::Values(TSeatCase{"NoRowHidesAll", nullptr, false, false},
                                         TSeatCase{"PlanNShowsTheButton", "N", false, true},
                                         TSeatCase{"PlanGShowsTheSeat", "G", true, false}),
                         [](const testing::TestParamInfo<TSeatCase>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(CompanyChange, TimeColumnsShowAndLeaveTheQueryExclusionsWithZ0000292) {
  // A third company, also in country 2 and so without the variable, lets two hiding changes follow
  // each other at the end.
  InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 3}, {"NOM_EMPR", "Gama S.A."}, {"PAI_EMPR", 2}});
  Variable("Z0000292", "S", 1);
  module::TFrmNmContr& window = Choose(2);
  // A reference to the component's own list, so the checks after each later change see its current
  // content.
  const rt::TStringList& excluded = window.DBQbe1.ExcluirCampos();
  // The column numbers are looked up once and used again after the next change: hiding a column
  // does not remove it from the grid.
  const int months = window.NumCol("TIM_MESE");
  const int years = window.NumCol("TIM_ANOS");
  ASSERT_GE(months, 0);
  ASSERT_GE(years, 0);
  EXPECT_FALSE(ContractField("TIM_MESE").Visible());
  EXPECT_FALSE(window.DBGFrm.Column(years).Visible());
  EXPECT_GE(excluded.IndexOf("TIM_MESE"), 0);
  EXPECT_GE(excluded.IndexOf("TIM_ANOS"), 0);
  Choose(1);
  EXPECT_TRUE(ContractField("TIM_MESE").Visible());
  EXPECT_TRUE(ContractField("TIM_ANOS").Visible());
  EXPECT_TRUE(window.DBGFrm.Column(months).Visible());
  EXPECT_LT(excluded.IndexOf("TIM_MESE"), 0);
  EXPECT_LT(excluded.IndexOf("TIM_ANOS"), 0);
  // Only the two time columns leave the list; a name excluded for other reasons stays in it.
  EXPECT_GE(excluded.IndexOf("CAS_CONT"), 0);
  // Hidden by two companies in a row, each name is excluded once.
  Choose(2);
  Choose(3);
  int times = 0;
  // Each comparison adds 1 or 0. A change that added the name without looking for it first would
  // give 2 here.
  for (int i = 0; i < excluded.Count(); ++i) times += excluded.Strings(i) == "TIM_MESE";
  EXPECT_EQ(times, 1);
}

TEST_F(CompanyChange, ThePensionRegimeIsForCountry1Only) {
  // Company 2 comes first so that the controls are hidden and then shown again; the other order
  // would not prove that they return.
  module::TFrmNmContr& window = Choose(2);
  auto& group = Control<ui::TControl>("DBRGRegPens");
  EXPECT_FALSE(ContractField("REG_PENS").Visible());
  EXPECT_FALSE(group.Visible());
  EXPECT_FALSE(window.DBGFrm.Column(window.NumCol("REG_PENS")).Visible());
  Choose(1);
  EXPECT_TRUE(ContractField("REG_PENS").Visible());
  EXPECT_TRUE(group.Visible());
  EXPECT_TRUE(window.DBGFrm.Column(window.NumCol("REG_PENS")).Visible());
}

TEST_F(CompanyChange, LabelsOpenTheProgramsTheServerNames) {
  InsertRow(*server_, "ZN_PROGRAMA", {{"COD_PROG", "ZNmTurno"}, {"LIN_PROG", "/opt/zn/turnos"}});
  // The program's line holds arguments, quotes and a comma, so a path that was split or unquoted
  // on its way would not match below.
  InsertRow(*server_, "ZN_PROGRAMA",
            {{"COD_PROG", "ZBiEmple"}, {"LIN_PROG", "/opt/zn/empleados --modo \"lista, breve\""}});
  InsertRow(*server_, "ZN_PROGRAMA", {{"COD_PROG", "ZNmCnobr"}, {"LIN_PROG", "/opt/zn/cnobr"}});
  module::TFrmNmContr& window = Choose(1);
  std::vector<std::string> opened;
  // Takes the place of starting a program: each click only notes the path it was given.
  window.ZInfoAyudaContratos.OnAbrirPrograma = [&](const std::string& path) {
    opened.push_back(path);
  };
  for (const char* label : {"Label44", "Label1", "Label51", "Label21", "Label67"})
    Control<ui::TLabel>(label).Click();
  // Five clicks give four paths, in click order. Label1 and Label51 share one program, and Label21
  // opens nothing.
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "/opt/zn/turnos", "/opt/zn/empleados --modo \"lista, breve\"",
                        "/opt/zn/empleados --modo \"lista, breve\"", "/opt/zn/cnobr"}))
      << "Label21 has no program path";
}

TEST_F(CompanyChange, AFailedProgramSearchStopsBeforeTheHelpKeysAndHidesThePassword) {
  Variable("Z0000231", "S");
  module::TFrmNmContr& window = Create();
  // Dropped after creation, so that the search for the programs is the first step of the change to
  // miss it.
  server_->Execute("DROP TABLE ZN_PROGRAMA");
  const std::string message = ErrorOfChoosing(1);
  EXPECT_NE(message.find("ZN_PROGRAMA"), std::string::npos) << message;
  // The sign-in password set in Create must not turn up in a text that is shown to the person.
  EXPECT_EQ(message.find("clave-secreta"), std::string::npos) << message;
  // Both values come from steps behind the program search, so they are still as they were before
  // the change.
  EXPECT_TRUE(window.ZInfoAyudaContratos.Llaves().empty());
  EXPECT_FALSE(dtm_->gBoPelmZ209);
}

TEST_F(CompanyChange, HelpKeysOfLabel29OnlyWithListedContracts) {
  fixtures::InsertContract(*server_, 1, 10, "1");
  module::TFrmNmContr& window = Choose(1);
  // Writes each entry as label=key/second key in the order of registration, so one comparison
  // covers names, both keys and order.
  auto labelsWithKeys = [&] {
    std::vector<std::string> labels;
    for (const auto& key : window.ZInfoAyudaContratos.Llaves())
      labels.push_back(key.Etiqueta->Name() + "=" + key.Llave + "/" + key.SegundaLlave);
    return labels;
  };
  // The contract list is empty right after a change, so these seven come without Label29.
  EXPECT_EQ(
      labelsWithKeys(),
      (std::vector<std::string>{
          "Label67=COD_EMPL/cod_empl", "Label51=cod_empl/cod_frep", "Label49=COD_AREA/cod_area",
          "LblCodCare=COD_CARE/COD_CARE", "LblZNmHocof=COD_EMPL;NRO_CONT/COD_EMPL;NRO_CONT",
          "LabelSunat=COD_EMPL;NRO_CONT/cod_empl;nro_cont", "Label83=COD_EMPL/cod_empl"}));
  window.DBQbe1.Zquery("");
  // The switch keeps company 1's contract listed during the change to company 2. The list is then
  // not empty when the keys are set, and Label29 gets its own.
  suite::gBoParametro = true;
  Choose(2);
  const std::vector<std::string> keys = labelsWithKeys();
  EXPECT_NE(std::find(keys.begin(), keys.end(), "Label29=cod_empl;nro_cont/cod_empl;nro_cont"),
            keys.end());
  // The seven labels from before plus Label29. If keys were added without replacing the earlier
  // ones, there would be 15.
  EXPECT_EQ(keys.size(), 8u) << "a second company change replaces each label's keys";
}

TEST_F(CompanyChange, TheInstallationsCaptionsReplaceTheWindowsAndTheFieldsTexts) {
  InsertRow(
      *server_, "GN_TRADU",
      {{"NOM_FORM", "FrmNmContr"}, {"NOM_COMP", "Label19"}, {"TEX_TRAD", "Fecha del Contrato"}});
  // A field's text is stored under the data module's name, with the dataset and the field joined
  // by a dot; a control's is stored under the window's name.
  InsertRow(*server_, "GN_TRADU",
            {{"NOM_FORM", "DtmNmContr"},
             {"NOM_COMP", "QryNmContr.fec_cont"},
             {"TEX_TRAD", "Fecha del Contrato"}});
  Choose(1);
  EXPECT_EQ(Control<ui::TLabel>("Label19").Caption(), "Fecha del Contrato");
  EXPECT_EQ(ContractField("fec_cont").DisplayLabel(), "Fecha del Contrato");
}

TEST_F(CompanyChange, EachDemoCompanyCanBeChosen) {
  // Replaces the fixture's server with an empty one. This must come before Create, because the
  // window is attached to the server that exists at that moment.
  server_ = fixtures::MemoryServer();
  std::ifstream demo(fixtures::SourceFile("db/demo.sql"));
  // The script is read whole and run in a single call.
  server_->Execute(std::string(std::istreambuf_iterator<char>(demo), {}));
  suite::gStParUsu = "DEMO";
  module::TFrmNmContr& window = Create("1");
  EXPECT_EQ(ui::Application().Tag(), 1);
  EXPECT_EQ(Control<ui::TTabSheet>("TbSFijo1").Caption(), "Aux.Transp");
  EXPECT_TRUE(window.gBoConFijo2);
  window.DBQbe1.Zquery("");
  // This count and the one for company 2 depend on the demo script and change with its contracts.
  EXPECT_EQ(dtm_->QryNmContr().RecordCount(), 4);
  Choose(2);
  EXPECT_EQ(ui::Application().Tag(), 2);
  // The same page takes the second company's concept name, so captions are set anew by each
  // change.
  EXPECT_EQ(Control<ui::TTabSheet>("TbSFijo1").Caption(), "Bono Alim.");
  EXPECT_FALSE(window.gBoConFijo2);
  window.DBQbe1.Zquery("");
  EXPECT_EQ(dtm_->QryNmContr().RecordCount(), 2);
}

// --- Fixed-concept columns ---------------------------------------------------

class ConceptColumns : public CompanyChange {
 protected:
  void Concept(int company, int code, const std::string& shortName) {
    InsertRow(*server_, "NM_CONCE",
              {{"COD_EMPR", company}, {"COD_CONC", code}, {"ABR_CONC", shortName}});
  }
  // The codes are text and may be blank, unknown or not a number; the tests use each of these.
  void Concepts(int company, const char* first, const char* second, const char* third) {
    InsertRow(
        *server_, "NM_PARCO",
        {{"COD_EMPR", company}, {"COD_CON1", first}, {"COD_CON2", second}, {"COD_CON3", third}});
  }
  bool TabShown(const std::string& page) { return Control<ui::TTabSheet>(page).TabVisible(); }
};

TEST_F(ConceptColumns, NameTheUsedConceptsAndHideTheOthers) {
  // Company 2 has a concept with the same code 5, so the name "BONO" also shows that the search
  // keeps to the chosen company. Concept 7 exists but is named by no parameter.
  Concept(1, 5, "BONO");
  Concept(2, 5, "OTRO");
  Concept(1, 7, "RODAM");
  // Concept 5 of company 2 is not company 1's; 99 is no concept; "x" no code.
  Concepts(1, "5", "99", "x");
  module::TFrmNmContr& window = Choose(1);
  EXPECT_TRUE(window.gBoConFijo1);
  EXPECT_FALSE(window.gBoConFijo2);
  EXPECT_FALSE(window.gBoConFijo3);
  EXPECT_TRUE(TabShown("TbSFijo1"));
  EXPECT_FALSE(TabShown("TbsFijo2"));
  EXPECT_FALSE(TabShown("TbSFijo3"));
  EXPECT_EQ(Control<ui::TTabSheet>("TbSFijo1").Caption(), "BONO");
  EXPECT_EQ(Control<ui::TLabel>("Label34").Caption(), "BONO");
  // The short name is built into three texts: alone for the value, after "Fecha" for the date and
  // before "Anterior" for the earlier value. Labels and fields get the same ones.
  EXPECT_EQ(Control<ui::TLabel>("Label35").Caption(), "Fecha BONO");
  EXPECT_EQ(Control<ui::TLabel>("Label36").Caption(), "BONO Anterior");
  EXPECT_EQ(ContractField("con_fij1").DisplayLabel(), "BONO");
  EXPECT_EQ(ContractField("fec_fij1").DisplayLabel(), "Fecha BONO");
  EXPECT_EQ(ContractField("ant_fij1").DisplayLabel(), "BONO Anterior");
  // The query that looks up the names is closed again after use.
  EXPECT_FALSE(dtm_->DataSet("QryNomConc").Active());
}

TEST_F(ConceptColumns, ACompanyWithoutParametersUsesNoConcept) {
  // Company 2 has no NM_PARCO row at all, which counts the same as three unused concepts.
  module::TFrmNmContr& window = Choose(2);
  EXPECT_FALSE(window.gBoConFijo1 || window.gBoConFijo2 || window.gBoConFijo3);
  for (const char* page : {"TbSFijo1", "TbsFijo2", "TbSFijo3"})
    EXPECT_FALSE(TabShown(page)) << page;
}

TEST_F(ConceptColumns, ALaterCompanyShowsItsConceptsAndKeepsTheUnusedTexts) {
  Concept(1, 5, "BONO");
  Concept(2, 8, "PRIMA");
  // Each company uses a different position, so the change has to hide one page and show another.
  Concepts(1, "5", "", "");
  Concepts(2, "", "8", "");
  module::TFrmNmContr& window = Choose(1);
  Choose(2);
  EXPECT_FALSE(window.gBoConFijo1);
  EXPECT_TRUE(window.gBoConFijo2);
  EXPECT_FALSE(TabShown("TbSFijo1"));
  EXPECT_TRUE(TabShown("TbsFijo2"));
  EXPECT_EQ(Control<ui::TLabel>("Label37").Caption(), "PRIMA");
  EXPECT_EQ(ContractField("ant_fij2").DisplayLabel(), "PRIMA Anterior");
  // The first page is hidden for company 2, and its texts are left as company 1 set them. Whether
  // a concept is in use is told by gBoConFijo1, not by the caption.
  EXPECT_EQ(Control<ui::TTabSheet>("TbSFijo1").Caption(), "BONO");
  EXPECT_EQ(ContractField("con_fij1").DisplayLabel(), "BONO");
}

}  // namespace
