// The contracts window's creation on a small embedded server: the controls
// the company's parameters and modules show, the rights of the staffing-plan
// button, the union choice, the export SELECT (run on the server) and the
// signed-in user's own employee.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModuleWorld.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "data/Params.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace {

using fixtures::InsertRow;

// Leaves the window unbuilt, because the rows a test puts on the server decide what creation
// shows: insert first, then call Create(). Company 1 belongs to country 1 and company 2 to country
// 2, and ANA is a type D user linked to employee 77.
class WindowCreation : public testing::Test {
 protected:
  WindowCreation() : server_(fixtures::MemoryServer()) {
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 2}, {"NOM_EMPR", "Beta C.A."}, {"PAI_EMPR", 2}});
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}, {"COD_EMPL", 77}});
  }
  ~WindowCreation() override {
    // The window was built on *dtm_, so it goes first. The application's tag outlives the fixture;
    // setting it back to 0 keeps this test's company out of the next test.
    window_.reset();
    dtm_.reset();
    ui::Application().SetTag(0);
  }

  // The country defaults to 0; the union tests pass 1, the country of company 1. EMP_VARI is 0
  // either way.
  void Variable(const std::string& code, const std::string& value, int country = 0) {
    InsertRow(*server_, "GN_PELMF",
              {{"COD_VARI", code}, {"PAI_VARI", country}, {"EMP_VARI", 0}, {"VAL_VARI", value}});
  }
  void Module(const std::string& code, const std::string& installed) {
    InsertRow(*server_, "GN_MODUL", {{"INI_MODU", code}, {"INS_MODU", installed}});
  }
  void PlanRight(const std::string& user, const std::string& actPlan) {
    InsertRow(*server_, "NM_PECTR", {{"COD_USUA", user}, {"ACT_PLAN", actPlan}});
  }

  // Signs `user` in on `company` and creates the window.
  module::TFrmNmContr& Create(const std::string& user = "ANA", int company = 1) {
    // These session values are globals that outlive a test, so each creation sets them again
    // instead of relying on what an earlier one left.
    suite::gStParUsu = user;
    suite::gStParPas = suite::TSecret("clave-secreta");
    suite::gStServerGUID = "{88D1D585-57B7-40AB-8EFC-0E4784963618}";
    // The host's company is set as the tag; no login company is chosen.
    suite::gStParEmp.clear();
    ui::Application().SetTag(company);
    // A second call in one test replaces the data module before the window. Reset window_
    // beforehand, as the looping tests do, or the old window is left for a moment with a reference
    // to a data module that is gone.
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    // The server is attached before FormCreate, because creation already reads the company's
    // parameters and modules from it.
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    return *window_;
  }

  template <class T>
  T& Control(const std::string& name) {
    return moduletest::ComponentOf<T>(*window_, name);
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

// tipPlan and z0000011 are inserted only when they are not null, which keeps an absent row apart
// from a row holding "N".
struct TPlanCase {
  const char* name;
  const char* tipPlan;  // nullptr: no company parameter row
  const char* z0000011;
  bool seatControlsShown;
  bool buttonShown;
};

class StaffingPlanControls : public WindowCreation,
                             public testing::WithParamInterface<TPlanCase> {};

// The button and the three seat controls exclude each other: TIP_PLAN N, or G together with
// Z0000011 = S, shows the button, and another value shows the seat controls. G with Z0000011 = N
// therefore gives true, false. Without an NM_PARAM row all four stay hidden, even though that case
// sets Z0000011 to S.
TEST_P(StaffingPlanControls, FollowTheCompanyParameterRow) {
  const TPlanCase& c = GetParam();
  if (c.tipPlan) InsertRow(*server_, "NM_PARAM", {{"COD_EMPR", 1}, {"TIP_PLAN", c.tipPlan}});
  if (c.z0000011) Variable("Z0000011", c.z0000011);
  module::TFrmNmContr& window = Create();
  EXPECT_EQ(window.DBEdtRmtPlan.Visible(), c.seatControlsShown);
  EXPECT_EQ(window.Label64.Visible(), c.seatControlsShown);
  EXPECT_EQ(window.ZPFRmtPlan.Visible(), c.seatControlsShown);
  EXPECT_EQ(window.SpdBttnPlanta.Visible(), c.buttonShown);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, StaffingPlanControls,
    testing::Values(TPlanCase{"NoRowHidesAllFour", nullptr, "S", false, false},
                    TPlanCase{"PlanNShowsTheButton", "N", nullptr, false, true},
                    TPlanCase{"PlanGWithZ0000011ShowsTheButton", "G", "S", false, true},
                    TPlanCase{"PlanGWithoutZ0000011IsLikeAnyValue", "G", "N", true, false},
                    TPlanCase{"PlanGWithMissingZ0000011IsLikeAnyValue", "G", nullptr, true, false},
                    TPlanCase{"OtherValueShowsTheSeatControls", "S", nullptr, true, false}),
    [](const testing::TestParamInfo<TPlanCase>& test) { return std::string(test.param.name); });

// Enabled needs ACT_PLAN = S and, besides it, either user type D or PER_MODI = S on ZACPLANT. Type
// U with S and N fails for want of the second part; type D with N and S fails although both
// alternatives of the second part hold.
struct TButtonCase {
  const char* name;
  const char* userType;
  const char* actPlan;      // nullptr: no rights row
  const char* planProgram;  // PER_MODI on ZACPLANT, nullptr: no row
  bool enabled;
};

class StaffingPlanButton : public WindowCreation,
                           public testing::WithParamInterface<TButtonCase> {};

TEST_P(StaffingPlanButton, NeedsBothRights) {
  const TButtonCase& c = GetParam();
  InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "LUIS"}, {"TIP_USUA", c.userType}});
  if (c.actPlan) PlanRight("LUIS", c.actPlan);
  if (c.planProgram)
    InsertRow(*server_, "GN_PERMI",
              {{"COD_PROG", "ZACPLANT"}, {"COD_USUA", "LUIS"}, {"PER_MODI", c.planProgram}});
  // No NM_PARAM row is inserted, so the button is hidden here, as in the NoRowHidesAllFour case;
  // its enabled state is worked out all the same.
  EXPECT_EQ(Create("LUIS").SpdBttnPlanta.Enabled(), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, StaffingPlanButton,
    testing::Values(TButtonCase{"NoRightsRow", "D", nullptr, nullptr, false},
                    TButtonCase{"ActPlanAndUnrestrictedUser", "D", "S", nullptr, true},
                    TButtonCase{"ActPlanAndPlanProgramRight", "U", "S", "S", true},
                    TButtonCase{"ActPlanWithoutEitherOther", "U", "S", "N", false},
                    TButtonCase{"UnrestrictedUserWithoutActPlan", "D", "N", "S", false}),
    [](const testing::TestParamInfo<TButtonCase>& test) { return std::string(test.param.name); });

TEST_F(WindowCreation, ThePensionModalityPageIsForCountry1Only) {
  EXPECT_TRUE(Create("ANA", 1).TbShtModalidadPension.TabVisible());
  window_.reset();
  EXPECT_FALSE(Create("ANA", 2).TbShtModalidadPension.TabVisible());
  window_.reset();
  EXPECT_FALSE(Create("ANA", 0).TbShtModalidadPension.TabVisible()) << "no company chosen";
}

// There are three states, not two: without a row COD_FACT is hidden but not on the exclusion list,
// while a row puts it on that list whether it says N or S. The excluded flag can therefore not be
// derived from shown.
TEST_F(WindowCreation, BillingModuleRowDecidesThePageAndTheExportColumn) {
  struct {
    const char* installed;  // nullptr: no row
    bool shown;
    bool excluded;
  } cases[] = {{nullptr, false, false}, {"N", false, true}, {"S", true, true}};
  for (const auto& c : cases) {
    // Clears the row of the round before, so that each case stands alone.
    server_->Execute("DELETE FROM GN_MODUL");
    if (c.installed) Module("FA", c.installed);
    module::TFrmNmContr& window = Create();
    const std::string label = c.installed ? c.installed : "no row";
    EXPECT_EQ(window.tbsDistFacturacion.TabVisible(), c.shown) << label;
    EXPECT_EQ(dtm_->QryNmContr().FieldByName("COD_FACT").Visible(), c.shown) << label;
    EXPECT_EQ(window.DBQbe1.ExcluirCampos().IndexOf("COD_FACT") >= 0, c.excluded) << label;
    EXPECT_EQ(window.StSqlExportar.find(", C.COD_FACT") != std::string::npos, c.shown) << label;
    window_.reset();
  }
}

TEST_F(WindowCreation, DistributionModuleShowsItsPageAndNamesTheUnitsInTheExport) {
  Module("CN", "S");
  module::TFrmNmContr& window = Create();
  EXPECT_TRUE(window.TbsDistribucion.TabVisible());
  EXPECT_TRUE(dtm_->gBoDistri);
  EXPECT_NE(window.StSqlExportar.find("FROM IC_ARBOL I WHERE I.TAR_CODI = 4"), std::string::npos);
  EXPECT_EQ(window.StSqlExportar.find("' ' AS DTFNMBSUCU"), std::string::npos);
}

TEST_F(WindowCreation, WithoutDistributionTheUnitNamesAreBlank) {
  Module("CN", "N");
  module::TFrmNmContr& window = Create();
  EXPECT_FALSE(window.TbsDistribucion.TabVisible());
  EXPECT_FALSE(dtm_->gBoDistri);
  // The blanks keep the three DTFNMB aliases, so the export has these column names with and
  // without the distribution module.
  EXPECT_NE(
      window.StSqlExportar.find(" ' ' AS DTFNMBSUCU,  ' ' AS DTFNMBPROY,  ' ' AS DTFNMBARSE, "),
      std::string::npos);
}

TEST_F(WindowCreation, Z0000292AddsTheTwoTimeColumnsToTheExport) {
  struct {
    const char* value;  // nullptr: no variable
    bool added;
  } cases[] = {{"S", true}, {"N", false}, {nullptr, false}};
  for (const auto& c : cases) {
    server_->Execute("DELETE FROM GN_PELMF");
    if (c.value) Variable("Z0000292", c.value);
    const std::string sql = Create().StSqlExportar;
    EXPECT_EQ(sql.find(" ,C.TIM_MESE, C.TIM_ANOS ") != std::string::npos, c.added)
        << (c.value ? c.value : "missing");
    window_.reset();
  }
}

// The catalogues the export joins, as small tables of code and name.
void CreateExportCatalogues(appserver::SqliteAppServer& server) {
  const char* catalogues[][2] = {
      {"NM_ESCAR", "ESCA"}, {"BI_CARGO", "CARG"}, {"GN_CCOST", "CCOS"}, {"NM_CENTP", "CENP"},
      {"SO_AREAS", "AREA"}, {"NM_GPROT", "GPRO"}, {"NM_TNOMI", "TNOM"}, {"NM_MDEJA", "MDEJ"},
      {"NM_TURNO", "TURN"}, {"NM_GRTUR", "GTUR"}, {"NM_CAREL", "CARE"},
  };
  // Each pair gives a table and the ending of its two columns: BI_CARGO with CARG becomes COD_CARG
  // and NOM_CARG. IF NOT EXISTS leaves a table that the server fixture already made as it is.
  for (const auto& catalogue : catalogues) {
    const std::string table = catalogue[0];
    const std::string subject = catalogue[1];
    server.Execute("CREATE TABLE IF NOT EXISTS " + table + " (COD_EMPR SMALLINT, COD_" + subject +
                   " VARCHAR(10), NOM_" + subject + " VARCHAR(60))");
  }
  server.Execute(
      "CREATE TABLE IF NOT EXISTS IC_ARBOL (EMP_CODI SMALLINT, TAR_CODI SMALLINT, ARB_CONT "
      "INTEGER, ARB_CODI VARCHAR(10), ARB_NOMB VARCHAR(60))");
}

TEST_F(WindowCreation, TheExportSelectRunsOnTheServerWithItsPlaceholdersLeftIn) {
  CreateExportCatalogues(*server_);
  // All three switches are on, so the optional parts stand in one SELECT: the unit names from CN,
  // COD_FACT from FA and the TIM columns from Z0000292. The IndexOf checks at the end look for one
  // column of each.
  Module("CN", "S");
  Module("FA", "S");
  Variable("Z0000292", "S");
  InsertRow(*server_, "BI_EMPLE",
            {{"COD_EMPR", 1}, {"COD_EMPL", 10}, {"NOM_EMPL", "Ana"}, {"APE_EMPL", "Rojas"}});
  fixtures::InsertContract(*server_, 1, 10, "1");
  InsertRow(*server_, "BI_CARGO", {{"COD_EMPR", 1}, {"COD_CARG", "A1"}, {"NOM_CARG", "Analista"}});
  // Points the only contract at code A1, so the join to BI_CARGO has a name to return. The other
  // catalogues get no rows here and still one row must come back: a join that dropped unmatched
  // contracts would fail the count.
  server_->Execute("UPDATE NM_CONTR SET COD_CARG = 'A1'");
  const std::string sql = Create().StSqlExportar;

  EXPECT_NE(sql.find("/*CONSULTAFREP*/"), std::string::npos);
  EXPECT_NE(sql.find(" /*NOMBREFUELABO*/ "), std::string::npos);
  EXPECT_NE(sql.find("{IF MSSQL} COLLATE SQL_Latin1_General_CP1_CI_AS {fi}"), std::string::npos);
  // The unit sub-selects have a WHERE I. of their own, so only the contract table's alias C is
  // searched for.
  EXPECT_EQ(sql.find("WHERE C."), std::string::npos) << "the text has no WHERE part";

  const data::TDataPacket rows = server_->GetRecords("DtsPTemporal", sql, data::TParams());
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, rows.IndexOf("DTFNOMEMPL")).AsString(), "Ana");
  EXPECT_EQ(rows.At(0, rows.IndexOf("DTFNMBCARG")).AsString(), "Analista");
  EXPECT_GE(rows.IndexOf("TIM_ANOS"), 0);
  EXPECT_GE(rows.IndexOf("COD_FACT"), 0);
  EXPECT_GE(rows.IndexOf("DTFNMBARSE"), 0);
}

TEST_F(WindowCreation, UnionChoiceZ0000185RenamesTheFourthUnionEntry) {
  // The value has a trailing blank and must still count as S.
  Variable("Z0000185", "S ", 1);
  module::TFrmNmContr& window = Create();
  const int column = window.NumCol("ind_sind");
  ASSERT_GE(column, 0);
  const ui::TStrings& pickList = window.DBGFrm.Column(column).PickList();
  ASSERT_EQ(pickList.Count(), 4);
  EXPECT_EQ(pickList.Strings(3), "Extralegales");
  EXPECT_EQ(pickList.Strings(2), "Convencionado");
  ASSERT_EQ(window.DBRG8.Items().Count(), 4);
  EXPECT_EQ(window.DBRG8.Items().Strings(3), "Extralegales");
  // Only the caption changes: the stored values keep their order, so the fourth entry, index 3,
  // still stands for P under its new name.
  EXPECT_EQ(window.DBRG8.Values().Join(","), "N,C,S,P");
  EXPECT_EQ(window.pStDBGIndSIndItems,
            "Ninguno\r\nSindicalizado\r\nConvencionado\r\nPacto Colectivo\r\n")
      << "the design text was saved before";
}

TEST_F(WindowCreation, UnionChoiceOtherThanSKeepsTheDesignEntries) {
  Variable("Z0000185", "N", 1);
  module::TFrmNmContr& window = Create();
  EXPECT_EQ(window.DBGFrm.Column(window.NumCol("ind_sind")).PickList().Strings(3),
            "Pacto Colectivo");
  EXPECT_EQ(window.DBRG8.Items().Strings(3), "Pacto Colectivo");
}

TEST_F(WindowCreation, TheUsersOwnEmployeeIsKept) {
  // SINEMP has a user row without an employee and NADIE has no row; both must give 0, where ANA
  // gives the 77 of the fixture.
  InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "SINEMP"}, {"TIP_USUA", "D"}});
  Create("ANA");
  EXPECT_EQ(dtm_->gDbCodEmplUsua, 77.0);
  window_.reset();
  dtm_->gDbCodEmplUsua = 5;
  Create("SINEMP");
  EXPECT_EQ(dtm_->gDbCodEmplUsua, 0.0);
  window_.reset();
  Create("NADIE");
  EXPECT_EQ(dtm_->gDbCodEmplUsua, 0.0) << "a user code without a user row";
}

TEST_F(WindowCreation, BindsTheListTheLookupsAndTheProgramValues) {
  module::TFrmNmContr& window = Create();
  EXPECT_EQ(window.dtsFrm().DataSet(), &dtm_->QryNmContr());
  EXPECT_EQ(window.DBQbe1.Dataset(), &dtm_->QryNmContr());
  EXPECT_EQ(suite::gStNombProg, "ZNmContr");
  EXPECT_EQ(suite::gStCampoLlave, "cod_empl");
  EXPECT_EQ(suite::gByParametro, 3);
  EXPECT_EQ(module::gStCodUsuaImagen, "ANA");
  for (const char* name : {"ZPFldcod_empl", "ZPFldcod_gtur", "ZPFieldNmCarel"})
    EXPECT_EQ(Control<suite::TZPField>(name).DataSet(), &dtm_->QryNmContr()) << name;
  EXPECT_EQ(window.ZPFRmtPlan.DataSet(), nullptr) << "the seat lookup is not in the list";
  EXPECT_EQ(window.PageControl1.ActivePage(), &window.TbSInformacion);
  EXPECT_EQ(window.PageControl2.ActivePage(), &window.TabSheet6);
  EXPECT_EQ(window.PageControl3.ActivePageIndex(), 0);
  // Off here because no Z0000017 variable was inserted; the next test shows that S switches it on.
  EXPECT_FALSE(window.ZLogCampo.Enabled());
  EXPECT_EQ(window.LstItemsCargo->Count(), 0);
}

TEST_F(WindowCreation, Z0000017StartsTheFieldChangeLog) {
  Variable("Z0000017", "S");
  module::TFrmNmContr& window = Create();
  EXPECT_TRUE(window.ZLogCampo.Enabled());
  EXPECT_EQ(window.ZLogCampo.DataSet(), &dtm_->QryNmContr());
  EXPECT_EQ(window.ZLogCampo.Usuario(), "ANA");
  EXPECT_EQ(window.ZLogCampo.Programa(), "ZNmContr");
}

TEST_F(WindowCreation, NumColFindsTheColumnByItsExactFieldName) {
  module::TFrmNmContr& window = Create();
  const int column = window.NumCol("ind_sind");
  ASSERT_GE(column, 0);
  EXPECT_EQ(window.DBGFrm.Column(column).FieldName(), "ind_sind");
  // The match is case-sensitive: the column is named ind_sind, so the upper-case spelling gives -1
  // like an unknown field. SetColumnReadOnly takes an unknown name without raising.
  EXPECT_EQ(window.NumCol("IND_SIND"), -1);
  EXPECT_EQ(window.NumCol("no_such_field"), -1);
  window.SetColumnReadOnly("no_such_field", true);  // skipped
  window.SetColumnReadOnly("fec_venc", true);
  EXPECT_TRUE(window.DBGFrm.Column(window.NumCol("fec_venc")).ReadOnly());
}

TEST_F(WindowCreation, SessionValuesAreReadAtTheMomentOfTheCall) {
  module::TFrmNmContr& window = Create();
  EXPECT_EQ(window.CodUsua(), "ANA");
  EXPECT_EQ(window.NomProg(), "ZNmContr");
  EXPECT_EQ(window.GetDriver(), "MSSQL");
  EXPECT_EQ(window.PaisEmpresa(), 1);
  // Changed after the window was built, so an accessor that kept a copy from creation would still
  // answer ANA and MSSQL.
  suite::gStCodiUsua = "OTRO";
  suite::gStDriver = "ORA";
  EXPECT_EQ(window.CodUsua(), "OTRO");
  EXPECT_EQ(window.GetDriver(), "ORA");
}

}  // namespace
