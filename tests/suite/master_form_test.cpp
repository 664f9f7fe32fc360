// The master form on a real embedded server: the connection from the login
// values, the company selector, the standard export read back from the
// workbook, the field-change log and its views, and the exception handler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "SuiteWorld.h"
#include "fixtures/WorkbookReader.h"
#include "fixtures/ui_Dialogs.h"
#include "rt/Exception.h"
#include "suite/EmbeddedServer.h"
#include "suite/FrmFormaMaestro.h"
#include "suite/ScExcelExport.h"
#include "suite/SharedValues.h"
#include "suite/ZLogCampo.h"
#include "ui/Application.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  // mkdtemp fills in the X characters of its argument and creates the folder, so two tests running
  // at once get different paths.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "suite_test_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The login values are process-wide globals, so each test sets all of them again. The
// application's Tag holds the chosen company and is reset to 0; a company left by an earlier test
// would otherwise look like a choice made in this one.
void SetLoginValues(const std::string& alias, const std::string& user,
                    const std::string& company = "") {
  suite::gStAliasCnx = alias;
  suite::gStParEmp = company;
  suite::gStParUsu = user;
  suite::gStParPas = suite::TSecret("clave-secreta");
  suite::gStNombProg = "ZNmContr";
  ui::Application().SetTag(0);
}

suite::TServerLocation Location(const TempFolder& folder) {
  return suite::TServerLocation{folder.Path(), fixtures::SourceFile("db")};
}

TEST(MasterForm, OpensTheEmbeddedServerFromTheLoginValuesAndChoosesACompany) {
  // Declared before the form, so the folder is removed after the form and its open database have
  // been destroyed.
  TempFolder folder;
  {
    // The data is written through a server of its own, which the block closes before the form
    // opens the same file through its alias.
    auto server =
        suite::OpenEmbeddedServer(Location(folder), "ZPRUEBA", suite::TMissingDatabase::Create);
    auto& sqlite = dynamic_cast<appserver::SqliteAppServer&>(*server);
    fixtures::InsertRow(sqlite, "GN_EMPRE", {{"COD_EMPR", 7}, {"NOM_EMPR", "Zeta S.A."}});
    fixtures::InsertRow(sqlite, "GN_EMPRE", {{"COD_EMPR", 3}, {"NOM_EMPR", "Alfa Ltda."}});
    // The rights come from two tables: GN_USUAR gives the user type, GN_USPRO the permissions for
    // one program. PER_MODI holds "s " on purpose, a value that must not count as "S".
    fixtures::InsertRow(sqlite, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}});
    fixtures::InsertRow(sqlite, "GN_USPRO",
                        {{"COD_USUA", "ANA"},
                         {"COD_PROG", "ZNmContr"},
                         {"PER_INSE", "S"},
                         {"PER_MODI", "s "},
                         {"USU_AUDI", "N"}});
  }
  SetLoginValues("ZPRUEBA", "ANA");
  suite::TfrmFormaMaestro form;
  form.ServerLocation = Location(folder);
  form.FormCreate(&form);

  EXPECT_TRUE(fs::exists(folder.Path() + "/ZPRUEBA.db"));
  // Zeta was inserted first, yet Alfa is listed first: the selector orders the companies and does
  // not follow insertion.
  ASSERT_EQ(form.cmbEmpresa.Items().Count(), 2);
  EXPECT_EQ(form.cmbEmpresa.Items().Strings(0), "Alfa Ltda.");
  // The login gave no company, so none is chosen and Tag stays 0, the value for "no company".
  EXPECT_EQ(form.cmbEmpresa.ItemIndex(), -1);
  EXPECT_EQ(ui::Application().Tag(), 0);
  EXPECT_EQ(suite::gStCodiUsua, "ANA");
  EXPECT_EQ(suite::gStPassUsua.Reveal(), "clave-secreta");
  EXPECT_EQ(suite::gStTipoUsuario, "D");
  EXPECT_EQ(suite::gpStPerIns, "S");
  EXPECT_EQ(suite::gpStPerMod, "N") << "only \"S\" grants";
  EXPECT_FALSE(suite::gBoUsuaAudi);
  EXPECT_EQ(suite::gStDriver, "MSSQL");

  // Choosing an item runs the change handler, which must keep three things in step: the
  // application's Tag, the code as text in gStCodiEmpr and the current record of CdsGnEmpre.
  // Choosing -1 sets Tag back to 0.
  form.cmbEmpresa.SetItemIndex(1);
  EXPECT_EQ(ui::Application().Tag(), 7);
  EXPECT_EQ(suite::gStCodiEmpr, "7");
  EXPECT_EQ(form.CdsGnEmpre.FieldByName("NOM_EMPR").AsString(), "Zeta S.A.");
  form.cmbEmpresa.SetItemIndex(-1);
  EXPECT_EQ(ui::Application().Tag(), 0);
}

// A master form that counts its company changes.
class CountingForm : public suite::TfrmFormaMaestro {
 public:
  // Counts before calling the base handler, so a change is counted even if the base handler
  // throws.
  void cmbEmpresaChange(ui::TComponent* sender) override {
    ++changes;
    TfrmFormaMaestro::cmbEmpresaChange(sender);
  }
  int changes = 0;
};

// One login company and what the form must make of it: the selected index, the resulting Tag and
// how often the change handler ran.
struct TLoginCompanyCase {
  const char* name;
  const char* login;
  int chosenIndex;
  int tag;
  int changes;
};

class LoginCompany : public testing::TestWithParam<TLoginCompanyCase> {};

TEST_P(LoginCompany, IsChosenAtCreation) {
  const TLoginCompanyCase& c = GetParam();
  TempFolder folder;
  {
    auto server =
        suite::OpenEmbeddedServer(Location(folder), "ZPRUEBA", suite::TMissingDatabase::Create);
    auto& sqlite = dynamic_cast<appserver::SqliteAppServer&>(*server);
    fixtures::InsertRow(sqlite, "GN_EMPRE", {{"COD_EMPR", 7}, {"NOM_EMPR", "Zeta S.A."}});
    fixtures::InsertRow(sqlite, "GN_EMPRE", {{"COD_EMPR", 3}, {"NOM_EMPR", "Alfa Ltda."}});
  }
  // Has to come before FormCreate, which reads the login company from the globals.
  SetLoginValues("ZPRUEBA", "ANA", c.login);
  CountingForm form;
  form.ServerLocation = Location(folder);
  form.FormCreate(&form);
  EXPECT_EQ(form.cmbEmpresa.ItemIndex(), c.chosenIndex);
  EXPECT_EQ(ui::Application().Tag(), c.tag);
  // The count catches a form that selects the company and then also calls the handler itself,
  // which would run the company's start work twice. For a company that is not listed the handler
  // must not run at all.
  EXPECT_EQ(form.changes, c.changes);
  // The global outlives the test; a company left here would be chosen by the next form created
  // without login values of its own.
  suite::gStParEmp.clear();
}

// Alfa (3) is at index 0 and Zeta (7) at index 1. " 3 " must therefore be trimmed before the
// comparison to give index 0. Code 9 matches no company and behaves like an empty login.
INSTANTIATE_TEST_SUITE_P(Companies, LoginCompany,
                         testing::Values(TLoginCompanyCase{"ListedCompany", "7", 1, 7, 1},
                                         TLoginCompanyCase{"BlanksAroundTheCode", " 3 ", 0, 3, 1},
                                         TLoginCompanyCase{"CompanyNotListed", "9", -1, 0, 0},
                                         TLoginCompanyCase{"NoLoginCompany", "", -1, 0, 0}),
                         [](const testing::TestParamInfo<TLoginCompanyCase>& test) {
                           // gtest allows just letters, digits and underscores in a parameter
                           // name, so the case names are written without spaces.
                           return std::string(test.param.name);
                         });

// A company change that fails at start is shown to the person; the form
// still opens on the chosen company.
class FailingChangeForm : public suite::TfrmFormaMaestro {
 public:
  // Throws after the base handler has finished, so the company is already set when the error
  // arises; the checks on the index and on Tag depend on this order.
  void cmbEmpresaChange(ui::TComponent* sender) override {
    TfrmFormaMaestro::cmbEmpresaChange(sender);
    throw rt::Exception("Problemas Leyendo Pelmflag : Z0000059");
  }
};

TEST(MasterForm, AFailedStartCompanyChangeIsShownAndTheFormOpens) {
  TempFolder folder;
  {
    auto server =
        suite::OpenEmbeddedServer(Location(folder), "ZPRUEBA", suite::TMissingDatabase::Create);
    auto& sqlite = dynamic_cast<appserver::SqliteAppServer&>(*server);
    fixtures::InsertRow(sqlite, "GN_EMPRE", {{"COD_EMPR", 7}, {"NOM_EMPR", "Zeta S.A."}});
  }
  SetLoginValues("ZPRUEBA", "ANA", "7");
  fixtures::TestDialogs dialogs;
  dialogs.ExpectError("Problemas Leyendo Pelmflag : Z0000059");
  FailingChangeForm form;
  form.ServerLocation = Location(folder);
  // Must return normally: the form catches the handler's error and shows it, and the exception
  // does not reach the caller.
  form.FormCreate(&form);
  EXPECT_EQ(form.cmbEmpresa.ItemIndex(), 0);
  EXPECT_EQ(ui::Application().Tag(), 7);
  suite::gStParEmp.clear();
}

TEST(MasterForm, AUserWithoutARightsRowMayDoNothing) {
  TempFolder folder;
  // Creates the database files and closes them again at once; no user or rights rows are inserted.
  suite::OpenEmbeddedServer(Location(folder), "ZPRUEBA", suite::TMissingDatabase::Create);
  SetLoginValues("ZPRUEBA", "LUIS");
  // Sets the rights as a previous user might have left them. FormCreate has to overwrite them,
  // since merely skipping the assignment when no row is found would hand LUIS those rights.
  suite::gpStPerIns = suite::gpStPerMod = "S";
  suite::gBoUsuaAudi = true;
  suite::TfrmFormaMaestro form;
  form.ServerLocation = Location(folder);
  form.FormCreate(&form);
  EXPECT_EQ(suite::gpStPerIns, "N");
  EXPECT_EQ(suite::gpStPerMod, "N");
  EXPECT_FALSE(suite::gBoUsuaAudi);
  EXPECT_EQ(suite::gStTipoUsuario, "");
}

TEST(MasterForm, RefusesAnAliasThatIsNoPlainFileName) {
  TempFolder folder;
  // The alias becomes part of a file name, so path separators, a leading dot, an empty name and
  // characters such as ';' are refused. A new form is used for each alias, so one failure cannot
  // affect the next.
  for (const char* alias : {"../ZPRUEBA", "/tmp/x", "a/b", ".oculto", "", "x;y"}) {
    SetLoginValues(alias, "ANA");
    suite::TfrmFormaMaestro form;
    form.ServerLocation = Location(folder);
    EXPECT_THROW(form.FormCreate(&form), rt::Exception) << alias;
    // The refusal has to come before the connection is made, not after it.
    EXPECT_FALSE(form.DCOMCnction.Connected());
  }
}

// A form attached to an in-memory server with three contracts of company 1
// listed through the query by example.
class MasterFormWorld : public ::testing::Test {
 protected:
  // The order matters. The server is attached before FormCreate because no database file named
  // MEMORIA exists, and company 1 must be stored by then to appear in the selector. The list is
  // bound to the form and to the query by example next, and Zquery opens it last, once the company
  // is known.
  void SetUp() override {
    SetLoginValues("MEMORIA", "ANA");
    fixtures::InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Uno"}});
    const struct {
      double employee;
      const char* position;
      rt::TDateTime hired;
      double salary;
    } contracts[] = {
        {10, "GER01", rt::EncodeDate(2024, 2, 1), 5000.5},
        {11, "AUX02", rt::EncodeDate(2023, 7, 15), 1500},
        {12, "GER02", rt::EncodeDate(2022, 1, 3), 2500},
    };
    // The employees get different positions, dates and salaries, so a test can tell from a single
    // value which record it is looking at.
    for (const auto& c : contracts)
      fixtures::InsertContract(*server_, 1, c.employee, "1",
                               {{"COD_CARG", c.position},
                                {"FEC_INGR", c.hired},
                                {"FEC_CONT", c.hired},
                                {"SUE_BASI", c.salary}});
    form_.DCOMCnction.Attach(*server_);
    form_.FormCreate(&form_);
    form_.cmbEmpresa.SetItemIndex(0);
    list_.SetRemoteServer(&form_.DCOMCnction);
    // The list runs a statement of its own, so the table its changes belong to is named
    // explicitly.
    list_.SetSMainTable("NM_CONTR");
    list_.SetCommandText(
        "SELECT C.COD_EMPR, C.COD_EMPL, C.NRO_CONT, C.COD_CARG, C.FEC_INGR, C.SUE_BASI,"
        " C.ACT_USUA, C.ACT_HORA, C.ACT_ESTA, C.CAS_CONT FROM NM_CONTR C");
    form_.dtsFrm.SetDataSet(&list_);
    form_.DBQbe1.SetDataset(&list_);
    form_.DBQbe1.Inicializar(false);
    form_.DBQbe1.SetEmpresa("1");
    form_.DBQbe1.Zquery("");
  }

  // Declared first and so destroyed last: the form and the list both hold pointers or references
  // to this server.
  std::unique_ptr<appserver::SqliteAppServer> server_ = suitetest::SuiteServer();
  suite::TfrmFormaMaestro form_;
  suite::SClientDataSet list_{"QryNmContr"};
};

TEST_F(MasterFormWorld, TheStandardExportWritesTheListedRowsIntoAWorkbook) {
  TempFolder folder;
  const std::string path = folder.Path() + "/contratos.xlsx";
  // A sheet name may not contain ':', '[' or ']'. The caption holds all three, and each is
  // replaced by an underscore.
  form_.SetCaption("Contratos: lista [general]");
  form_.StSqlExportar =
      "SELECT C.COD_EMPL, C.COD_CARG, C.FEC_INGR, C.SUE_BASI FROM NM_CONTR C ORDER BY C.COD_EMPL";
  // The export must apply the conditions of the query by example to its own statement. "GER*"
  // keeps employees 10 and 12 and drops 11, so the workbook has a header and two rows.
  form_.DBQbe1.SetCondicion("COD_CARG", "GER*");
  fixtures::TestDialogs dialogs;
  dialogs.ExpectSaveFile(path);
  form_.SpBExcelClick(&form_.SpBExcel);

  // As a spreadsheet reader finds it: bold headers, numbers as numbers,
  // dates as dates, codes as text; the export's data set is let go.
  const fixtures::Workbook book = fixtures::ReadWorkbook(path);
  EXPECT_EQ(book.SheetName, "Contratos_ lista _general_");
  ASSERT_EQ(book.Rows.size(), 3u);
  const char* const headers[] = {"COD_EMPL", "COD_CARG", "FEC_INGR", "SUE_BASI"};
  for (size_t c = 0; c < std::size(headers); ++c) {
    EXPECT_EQ(book.Cell(0, c).Value, headers[c]);
    EXPECT_TRUE(book.Cell(0, c).Bold) << headers[c];
  }
  // The kind is checked along with the value: a number written as text would show the same digits
  // but could not be summed. Row 2 is employee 12, because the statement orders by employee.
  const struct {
    size_t row, column;
    const char* kind;
    const char* value;
  } cells[] = {
      {1, 0, "number", "10"},     {1, 1, "text", "GER01"}, {1, 2, "date", "2024-02-01T00:00:00"},
      {1, 3, "number", "5000.5"}, {2, 0, "number", "12"},  {2, 2, "date", "2022-01-03T00:00:00"},
  };
  for (const auto& cell : cells) {
    EXPECT_EQ(book.Cell(cell.row, cell.column).Kind, cell.kind) << cell.row << "," << cell.column;
    EXPECT_EQ(book.Cell(cell.row, cell.column).Value, cell.value) << cell.row << "," << cell.column;
  }
  // A temporary data set left open would keep the exported rows in memory and could show old rows
  // to the next export.
  EXPECT_FALSE(form_.CdsTmpExpExcel.Active());
}

// The audit columns go into the workbook only for a user who may see them.
TEST_F(MasterFormWorld, TheStandardExportLeavesTheAuditColumnsToAuditUsers) {
  form_.StSqlExportar =
      "SELECT C.COD_EMPL, C.ACT_USUA, C.ACT_HORA, C.COD_CARG FROM NM_CONTR C ORDER BY C.COD_EMPL";
  // The same statement is exported twice; the user's flag alone decides whether ACT_USUA and
  // ACT_HORA appear. The remaining columns must keep their order.
  const struct {
    bool auditUser;
    std::vector<std::string> header;
  } users[] = {
      {false, {"COD_EMPL", "COD_CARG"}},
      {true, {"COD_EMPL", "ACT_USUA", "ACT_HORA", "COD_CARG"}},
  };
  for (const auto& user : users) {
    // Set after the form was created, so the export has to read the flag at the time of the click.
    suite::gBoUsuaAudi = user.auditUser;
    TempFolder folder;
    const std::string path = folder.Path() + "/contratos.xlsx";
    fixtures::TestDialogs dialogs;
    dialogs.ExpectSaveFile(path);
    form_.SpBExcelClick(&form_.SpBExcel);
    const fixtures::Workbook book = fixtures::ReadWorkbook(path);
    // A header and three rows: hiding columns must not change which records are exported.
    ASSERT_EQ(book.Rows.size(), 4u);
    std::vector<std::string> header;
    for (const fixtures::WorkbookCell& cell : book.Rows[0]) header.push_back(cell.Value);
    EXPECT_EQ(header, user.header) << user.auditUser;
  }
  // The flag is global and would otherwise let later tests see the audit columns.
  suite::gBoUsuaAudi = false;
}

// While a company is chosen, the export never runs over every company: a
// list without the company condition is refused before the file is asked for.
TEST_F(MasterFormWorld, TheStandardExportNeedsTheCompanyCondition) {
  // Opened on its provider's statement and not through Zquery, so nothing limited it to company 1.
  suite::SClientDataSet catalogue{"QryNmContr"};
  catalogue.SetRemoteServer(server_.get());
  catalogue.Open();
  const struct {
    const char* label;
    data::TClientDataSet* list;
    const char* company;
    const char* exportSql;
  } cases[] = {
      {"a list on its provider's statement", &catalogue, "1", "SELECT C.COD_EMPL FROM NM_CONTR C"},
      {"the same without an export statement", &catalogue, "1", ""},
      {"no company given to the query by example", &list_, "", "SELECT C.COD_EMPL FROM NM_CONTR C"},
  };
  for (const auto& c : cases) {
    form_.DBQbe1.SetDataset(c.list);
    // Initialising again after changing the data set drops the fields and conditions of the
    // previous case.
    form_.DBQbe1.Inicializar(false);
    form_.DBQbe1.SetEmpresa(c.company);
    form_.StSqlExportar = c.exportSql;
    // No save dialog is queued here: the export is expected to throw before it reaches that
    // question.
    fixtures::TestDialogs dialogs;
    EXPECT_THROW(form_.SpBExcelClick(&form_.SpBExcel), rt::Exception) << c.label;
    EXPECT_FALSE(form_.CdsTmpExpExcel.Active()) << c.label;
  }
  // The fixture's form outlives the local catalogue, so the query by example is pointed back at
  // list_ before catalogue is destroyed.
  form_.DBQbe1.SetDataset(&list_);
}

TEST_F(MasterFormWorld, ACancelledSaveDialogWritesNothing) {
  fixtures::TestDialogs dialogs;
  // An empty file name stands for a cancelled dialog.
  dialogs.ExpectSaveFile("");
  form_.SpBExcelClick(&form_.SpBExcel);
  EXPECT_FALSE(form_.CdsTmpExpExcel.Active());
}

TEST_F(MasterFormWorld, TheFieldChangeLogRecordsAnEditAndTheViewsShowIt) {
  suite::TZLogCampo log;
  log.SetDataSet(&list_);
  log.SetUsuario("ANA");
  log.SetRemoteServer(&form_.DCOMCnction);
  log.SetPrograma("ZNmContr");
  log.SetEmpresa(1);
  int postsSeen = 0;
  // Installed before the log is enabled. The log hooks the same event, so it has to keep this
  // handler and call it; replacing it would leave the count at 0.
  list_.AfterPost = [&](data::TDataSet&) { ++postsSeen; };
  // Enabled after the data set, user, server, program and company are known, since each logged row
  // carries them.
  log.SetEnabled(true);

  ASSERT_TRUE(list_.Locate("COD_EMPL", 11.0));
  list_.Edit();
  list_.FieldByName("COD_CARG").SetAsString("JEF03");
  list_.FieldByName("SUE_BASI").SetAsFloat(1800);
  list_.Post();
  EXPECT_EQ(postsSeen, 1) << "the data set's own handler still runs";
  // A second post on the same record must log COD_CARG alone, with JEF03 as the old value. A log
  // that kept comparing with the first values would write AUX02, or the salary again.
  list_.Edit();
  list_.FieldByName("COD_CARG").SetAsString("JEF04");
  list_.Post();

  struct Row {
    std::string field, before, after;
  };
  // Reads the rows through the grid's own data set, as the person would see them, and then closes
  // the dialog so that the click that opened it can return.
  auto readView = [](ui::TForm& viewer, std::vector<Row>& rows) {
    auto& grid = dynamic_cast<ui::TDBGrid&>(*viewer.FindComponent("DBGLog"));
    data::TDataSet& ds = *grid.DataSet();
    for (ds.First(); !ds.Eof(); ds.Next())
      rows.push_back({ds.FieldByName("NOM_CAMP").AsString(), ds.FieldByName("VAL_ANTE").AsString(),
                      ds.FieldByName("VAL_NUEV").AsString()});
    dynamic_cast<ui::TButton&>(*viewer.FindComponent("BtnCerrar")).Click();
  };

  fixtures::TestDialogs dialogs;
  std::vector<Row> record;
  dialogs.ExpectModal("FrmLogCampo", [&](ui::TForm& f) { readView(f, record); });
  form_.LogRegistro1Click(&form_.LogRegistro1);
  // One row per changed field, not per post: two from the first edit and one from the second.
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0].field, "COD_CARG");
  EXPECT_EQ(record[0].before, "AUX02");
  EXPECT_EQ(record[0].after, "JEF03");
  EXPECT_EQ(record[1].field, "SUE_BASI");
  EXPECT_EQ(record[1].before, "1500");
  EXPECT_EQ(record[1].after, "1800");
  EXPECT_EQ(record[2].before, "JEF03");
  EXPECT_EQ(record[2].after, "JEF04");

  std::vector<Row> ofField;
  // The second view narrows the log to the grid's selected field. Column 5 is the sixth field of
  // the list's statement, SUE_BASI, which changed once.
  form_.DBGFrm.SetSelectedIndex(form_.DBGFrm.Column(5).Index());
  ASSERT_EQ(form_.DBGFrm.SelectedField()->FieldName(), "SUE_BASI");
  dialogs.ExpectModal("FrmLogCampo", [&](ui::TForm& f) { readView(f, ofField); });
  form_.LogRegistro2Click(&form_.LogRegistro2);
  ASSERT_EQ(ofField.size(), 1u);
  EXPECT_EQ(ofField[0].after, "1800");

  // Moving the list to employee 10 changes the record key the view searches for, so the rows of
  // employee 11 must not appear.
  ASSERT_TRUE(list_.Locate("COD_EMPL", 10.0));
  std::vector<Row> other;
  dialogs.ExpectModal("FrmLogCampo", [&](ui::TForm& f) { readView(f, other); });
  form_.LogRegistro1Click(&form_.LogRegistro1);
  EXPECT_TRUE(other.empty()) << "another record has no changes";

  std::vector<Row> general;
  dialogs.ExpectModal("FrmLogCampo", [&](ui::TForm& f) { readView(f, general); });
  // The general view ignores the current record: employee 10 is still selected, yet the three
  // changes of employee 11 are shown.
  form_.LogGeneral1Click(&form_.LogGeneral1);
  EXPECT_EQ(general.size(), 3u);
}

// The window sets no company on its log: the rows take the record's
// COD_EMPR or, for a data set without one, the company chosen, so that the
// views (which read the chosen company's rows) show them.
TEST_F(MasterFormWorld, TheLogWithoutACompanyTakesTheRecordsOrTheChosenOne) {
  suite::TZLogCampo log;
  log.SetDataSet(&list_);
  log.SetUsuario("ANA");
  log.SetRemoteServer(&form_.DCOMCnction);
  log.SetPrograma("ZNmContr");
  // SetEmpresa is left out. The list has a COD_EMPR field, so the row takes company 1 from the
  // record.
  log.SetEnabled(true);
  ASSERT_TRUE(list_.Locate("COD_EMPL", 11.0));
  list_.Edit();
  list_.FieldByName("COD_CARG").SetAsString("JEF03");
  list_.Post();
  // Switched off before the next log is tried, so this one takes no further part.
  log.SetEnabled(false);

  fixtures::TestDialogs dialogs;
  // Starts at -1, so a dialog that never opened is not mistaken for an empty view.
  int rows = -1;
  dialogs.ExpectModal("FrmLogCampo", [&](ui::TForm& f) {
    rows = dynamic_cast<ui::TDBGrid&>(*f.FindComponent("DBGLog")).DataSet()->RecordCount();
    f.SetModalResult(ui::mrClose);
  });
  form_.LogRegistro1Click(&form_.LogRegistro1);
  EXPECT_EQ(rows, 1);

  // A data set held purely in memory and without COD_EMPR, which leaves the chosen company as the
  // source of the code.
  data::TClientDataSet notes{"CdsNotas"};
  notes.AddField("COD_NOTA", data::TFieldType::Integer);
  notes.AddField("TEX_NOTA", data::TFieldType::String, 20);
  notes.CreateDataSet();
  notes.Append();
  notes.FieldByName("COD_NOTA").SetAsInteger(1);
  notes.Post();
  // Makes the appended record the original state, so the edit that follows is the one change left
  // to log.
  notes.MergeChangeLog();
  suite::TZLogCampo notesLog;
  notesLog.SetDataSet(&notes);
  notesLog.SetUsuario("ANA");
  notesLog.SetRemoteServer(&form_.DCOMCnction);
  notesLog.SetPrograma("ZNmContr");
  // There is no server table behind this data set, so the table name for the log is given by hand.
  notesLog.SetTabla("GN_NOTAS");
  notesLog.SetEnabled(true);
  notes.Edit();
  notes.FieldByName("TEX_NOTA").SetAsString("revisar");
  notes.Post();
  notesLog.SetEnabled(false);
  // Reads GN_LOGCA directly and not through a view, which would filter by the chosen company and
  // so hide a row stored under a wrong one.
  suite::SClientDataSet stored("QryLog");
  stored.SetRemoteServer(server_.get());
  stored.SetProviderName("DtsPTemporal");
  stored.SetCommandText("SELECT COD_EMPR FROM GN_LOGCA WHERE NOM_TABL = 'GN_NOTAS'");
  stored.Open();
  ASSERT_EQ(stored.RecordCount(), 1);
  EXPECT_EQ(stored.FieldByName("COD_EMPR").AsInteger(), 1);
}

// A delete the server refused stays in the change log: it is not logged,
// while one the server stored is.
TEST_F(MasterFormWorld, OnlyDeletesTheServerStoredAreLogged) {
  suite::TZLogCampo log;
  log.SetDataSet(&list_);
  log.SetUsuario("ANA");
  log.SetRemoteServer(&form_.DCOMCnction);
  log.SetPrograma("ZNmContr");
  log.SetEnabled(true);
  int refusals = 0;
  list_.OnReconcileError = [&](data::TDataSet&, const data::EReconcileError&, data::TUpdateKind,
                               data::TReconcileAction& action) {
    ++refusals;
    // Skip keeps the refused change pending in the list's change log. That is why the next delete
    // sends it again and the handler runs a second time.
    action = data::TReconcileAction::Skip;
  };
  // Gone from the server behind the list's back: deleting it is a conflict.
  server_->Execute("DELETE FROM NM_CONTR WHERE COD_EMPL = 12");
  ASSERT_TRUE(list_.Locate("COD_EMPL", 12.0));
  // The row no longer exists on the server, so the delete finds nothing to remove and is refused.
  // The list itself no longer shows the record, and so the log must judge by the server's answer.
  list_.Delete();
  EXPECT_EQ(refusals, 1);
  ASSERT_TRUE(list_.Locate("COD_EMPL", 10.0));
  // Sends two deletes in one go: employee 12 is refused again and employee 10 is stored. The log
  // must tell them apart within the same update.
  list_.Delete();
  EXPECT_EQ(refusals, 2) << "the refused delete is sent again with the next";
  log.SetEnabled(false);

  suite::SClientDataSet stored("QryLog");
  stored.SetRemoteServer(server_.get());
  stored.SetProviderName("DtsPTemporal");
  stored.SetCommandText("SELECT LLA_REGI FROM GN_LOGCA WHERE TIP_OPER = 'E'");
  stored.Open();
  // A single delete row, of type 'E', must exist. Its key names employee 10, so the refused delete
  // of employee 12 was logged neither the first time nor on the retry.
  ASSERT_EQ(stored.RecordCount(), 1);
  EXPECT_NE(stored.FieldByName("LLA_REGI").AsString().find("COD_EMPL=10"), std::string::npos);
}

TEST_F(MasterFormWorld, TheGeneralViewChangesListedRecordsAndTheLogKeepsThem) {
  suite::TZLogCampo log;
  log.SetDataSet(&list_);
  log.SetUsuario("ANA");
  log.SetRemoteServer(&form_.DCOMCnction);
  log.SetPrograma("ZNmContr");
  log.SetEmpresa(1);
  log.SetEnabled(true);

  fixtures::TestDialogs dialogs;
  dialogs.ExpectModal("FrmLogGeneral", [](ui::TForm& f) {
    auto& grid = dynamic_cast<ui::TDBGrid&>(*f.FindComponent("DBGGeneral"));
    // The column is searched for by field name because its position in the dialog's grid is not
    // fixed by this test; ASSERT_GE stops before a cell in column -1 is edited.
    int column = -1;
    for (int i = 0; i < grid.ColumnCount(); ++i)
      if (grid.Column(i).FieldName() == "COD_CARG") column = i;
    ASSERT_GE(column, 0);
    // Rows 0 and 2 are employees 10 and 12. Editing two rows in one visit shows that the change to
    // the first is kept when the second is edited.
    grid.EditCell(0, column, "DIR01");
    grid.EditCell(2, column, "DIR02");
    dynamic_cast<ui::TButton&>(*f.FindComponent("BtnCerrar")).Click();
  });
  form_.LogGeneral2Click(&form_.LogGeneral2);
  // Closing the view must leave no edit pending on the list, or the last change would be neither
  // stored nor logged.
  EXPECT_EQ(list_.State(), data::TDataSetState::Browse);

  std::vector<std::string> changes;
  dialogs.ExpectModal("FrmLogCampo", [&](ui::TForm& f) {
    data::TDataSet& ds = *dynamic_cast<ui::TDBGrid&>(*f.FindComponent("DBGLog")).DataSet();
    for (ds.First(); !ds.Eof(); ds.Next())
      changes.push_back(ds.FieldByName("VAL_ANTE").AsString() + ">" +
                        ds.FieldByName("VAL_NUEV").AsString());
    f.SetModalResult(ui::mrClose);
  });
  form_.LogGeneral1Click(&form_.LogGeneral1);
  // Each old value is the one its own record held, so both edits were compared with the right
  // record.
  EXPECT_EQ(changes, (std::vector<std::string>{"GER01>DIR01", "GER02>DIR02"}));

  // A separate query to the server shows that the change was stored and not merely made in the
  // list.
  suite::SClientDataSet stored("QryGuardado");
  stored.SetRemoteServer(server_.get());
  stored.SetProviderName("DtsPTemporal");
  stored.SetCommandText("SELECT COD_CARG FROM NM_CONTR WHERE COD_EMPL = 12");
  stored.Open();
  EXPECT_EQ(stored.FieldByName("COD_CARG").AsString(), "DIR02");
}

TEST_F(MasterFormWorld, TheColumnMenuAndTheDetailSwitchChangeWhatShows) {
  ASSERT_GT(form_.DBGFrm.ColumnCount(), 3);
  ui::TColumn& position = form_.DBGFrm.Column(3);
  ui::TMenuItem& entry = form_.Create<ui::TMenuItem>("MnColumna");
  // The menu entry is tied to its column by the caption alone: SetupColumnaGrilla looks for the
  // column with this title, so the two texts must be equal.
  entry.SetCaption(position.Title());
  // Each call flips the column's visibility and sets the check mark to match it, so two calls
  // restore the first state.
  form_.SetupColumnaGrilla(&entry);
  EXPECT_FALSE(position.Visible());
  EXPECT_FALSE(entry.Checked());
  form_.SetupColumnaGrilla(&entry);
  EXPECT_TRUE(position.Visible());
  EXPECT_TRUE(entry.Checked());
  EXPECT_TRUE(form_.DBGFrm.Column(2).Visible()) << "other columns stay";

  EXPECT_FALSE(form_.PnlDetalle.Visible());
  // The detail and grid panels take turns: showing one hides the other, and a second click goes
  // back.
  form_.SpeedButton1Click(&form_.SpeedButton1);
  EXPECT_TRUE(form_.PnlDetalle.Visible());
  EXPECT_FALSE(form_.PnlGrilla.Visible());
  form_.SpeedButton1Click(&form_.SpeedButton1);
  EXPECT_TRUE(form_.PnlGrilla.Visible());
}

TEST_F(MasterFormWorld, TheExceptionHandlerShowsErrorsButNotTheSilentAbort) {
  fixtures::TestDialogs dialogs;
  // One error is expected and two exceptions are handled. EAbort has no dialog queued for it,
  // because it ends an operation without telling the person anything.
  dialogs.ExpectError("Error Borrando de NM_HJEFE: sin conexión");
  ui::Application().HandleException(rt::Exception("Error Borrando de NM_HJEFE: sin conexión"));
  ui::Application().HandleException(rt::EAbort());
}

// The change-log views and the attachments read by program, table, company
// and record: the server finds those rows through an index.
TEST_F(MasterFormWorld, TheLogAndTheAttachmentsAreSearchedByIndex) {
  // Each lookup compares the leading columns with equality, the form an index can serve. A new
  // condition in the views needs a matching change here and in the index.
  const char* lookups[] = {
      "SELECT VAL_NUEV FROM GN_LOGCA WHERE COD_PROG = 'ZNmContr' AND NOM_TABL = 'NM_CONTR'"
      " AND COD_EMPR = 1 AND LLA_REGI = 'COD_EMPL=10'",
      "SELECT NOM_ARCH FROM GN_ADJUN WHERE COD_PROG = 'ZNmContr' AND NOM_TABL = 'NM_CONTR'"
      " AND LLA_REGI = 'COD_EMPL=10'",
  };
  for (const char* lookup : lookups) {
    suite::SClientDataSet plan("QryPlan");
    plan.SetRemoteServer(server_.get());
    plan.SetProviderName("DtsPTemporal");
    // EXPLAIN QUERY PLAN makes SQLite return its plan in place of the rows, one step per record
    // with the text in "detail". A full table scan would not contain "USING INDEX".
    plan.SetCommandText(std::string("EXPLAIN QUERY PLAN ") + lookup);
    plan.Open();
    std::string steps;
    for (plan.First(); !plan.Eof(); plan.Next()) steps += plan.FieldByName("detail").AsString();
    EXPECT_NE(steps.find("USING INDEX"), std::string::npos) << lookup << ": " << steps;
  }
}

// A memo list for the exporter: one text field and the given values.
class ExcelExport : public testing::Test {
 protected:
  // Builds a new data set each time and hands it to the exporter again, because the previous one
  // is destroyed by the assignment. A test that exports twice calls Fill twice, since an export
  // closes its data set.
  void Fill(const std::vector<std::string>& texts) {
    notes_ = std::make_unique<data::TClientDataSet>("CdsNotas");
    notes_->AddField("TEX_NOTA", data::TFieldType::Memo).SetDisplayLabel("Nota Señalada");
    notes_->CreateDataSet();
    for (const std::string& text : texts) {
      notes_->Append();
      notes_->FieldByName("TEX_NOTA").SetAsString(text);
      notes_->Post();
    }
    exporter_.SetDataSet(notes_.get());
  }
  // The texts of column A below the header, as the reader finds them.
  std::vector<std::string> Export() {
    exporter_.Exportar(path_, "Notas");
    const fixtures::Workbook book = fixtures::ReadWorkbook(path_);
    std::vector<std::string> texts;
    // Starts at 1 to pass over the header row. The kind is checked for each cell, so a text stored
    // as a number or formula fails even if its value looks right.
    for (size_t row = 1; row < book.Rows.size(); ++row) {
      EXPECT_EQ(book.Cell(row, 0).Kind, "text") << row;
      texts.push_back(book.Cell(row, 0).Value);
    }
    return texts;
  }

  // Declared before path_, whose initializer uses it, and removed after the data set and the
  // exporter are destroyed.
  TempFolder folder_;
  std::string path_ = folder_.Path() + "/notas.xlsx";
  std::unique_ptr<data::TClientDataSet> notes_;
  suite::TscExcelExport exporter_;
};

TEST_F(ExcelExport, CutsATextLongerThanACellTakes) {
  // 32,767 characters fit a cell; the cut never splits a character.
  const std::string fits = std::string(32766, 'a') + "ñ";
  Fill({fits + "más texto", "corta"});
  EXPECT_EQ(Export(), (std::vector<std::string>{fits, "corta"}));
}

// Whatever a text holds, the workbook stays readable and the text stays text:
// never a formula, bytes that are not UTF-8 as U+FFFD, control characters
// kept, Spanish letters as they are.
TEST_F(ExcelExport, EveryTextReachesTheReaderAsText) {
  // The literal is split after \xF1 because the following "a" would otherwise be read as another
  // hex digit. \xF1 alone and \xC3 before "(" are both incomplete UTF-8; each becomes one U+FFFD,
  // and the "a" and "(" after them are kept. "+34" and "00123" would lose their sign or zeros if
  // they were taken for numbers.
  Fill({"=SUM(A1:A3)", "=cmd|' /C calc'!A0", "Pérez Núñez, José Ángel",
        "ca\xF1"
        "a \xC3(",
        "tab\tand\nline", "+34", "00123"});
  EXPECT_EQ(Export(), (std::vector<std::string>{"=SUM(A1:A3)", "=cmd|' /C calc'!A0",
                                                "Pérez Núñez, José Ángel", "ca\uFFFDa \uFFFD(",
                                                "tab\tand\nline", "+34", "00123"}));
  EXPECT_FALSE(notes_->Active()) << "the export lets its data set go";
}

TEST_F(ExcelExport, FailsWhenTheRecordsExceedTheSheetsRowsBelowTheHeader) {
  EXPECT_EQ(exporter_.LimiteFilas(), 1048576);
  Fill({"uno", "dos", "tres"});
  // The limit includes the header row: three records and the header make exactly 4, which is
  // allowed, and with a limit of 3 the same records are refused.
  exporter_.SetLimiteFilas(4);
  EXPECT_EQ(Export().size(), 3u) << "three records and the header fill four rows";
  Fill({"uno", "dos", "tres"});
  exporter_.SetLimiteFilas(3);
  try {
    exporter_.Exportar(path_, "Notas");
    ADD_FAILURE() << "not refused";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(error.Message(),
              "Se ha sobrepasado la cantidad de registros permitidos para la versión de Excel.");
  }
  // The data set is let go on the failing path as well, not just after a successful export.
  EXPECT_FALSE(notes_->Active());
}

TEST_F(ExcelExport, TakesAtMostTheColumnsASheetTakesHere) {
  data::TClientDataSet wide("CdsAncho");
  // 257 fields is one more than the 256 the exporter takes. The expected text comes from the
  // exporter's own function, so a new wording does not break the test.
  for (int i = 0; i < 257; ++i) wide.AddField("C" + std::to_string(i), data::TFieldType::Integer);
  wide.CreateDataSet();
  exporter_.SetDataSet(&wide);
  try {
    exporter_.Exportar(path_, "Notas");
    ADD_FAILURE() << "not refused";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(error.Message(), suite::TscExcelExport::TooManyColumnsMessage(256));
  }
}

TEST_F(MasterFormWorld, ExecRemoteFunctionReachesTheServersGenericEntry) {
  rt::Variant result;
  // Starts with a text, so the empty message afterwards shows that a successful call clears what
  // an earlier one left.
  std::string message = "antes";
  EXPECT_EQ(form_.ExecRemoteFunction("IntegraTessivar", {"T", "{\"a\":1}", 10.0}, result, message),
            0);
  EXPECT_EQ(message, "");
  // A failure inside the remote function comes back as the result 1 with a message naming the
  // unknown table, and not as an exception. Callers therefore have to check the returned number.
  EXPECT_EQ(form_.ExecRemoteFunction("CamposTabla", {"NO_EXISTE"}, result, message), 1);
  EXPECT_NE(message.find("NO_EXISTE"), std::string::npos);
}

}  // namespace
