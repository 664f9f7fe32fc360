// The contracts window's exports on a small embedded server: the standard
// export's SELECT with its placeholders filled, the text and XML files of the
// list written through the save dialog and read back, and the grid-column
// entries of the grid's pop-up menu.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "data/ClientDataSet.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/WorkbookReader.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "rt/Process.h"
#include "suite/SharedValues.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace {

namespace fs = std::filesystem;
using fixtures::InsertRow;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The window of company 1 signed in as ANA, over contracts of employees 10
// and 20, with a folder of its own for the files.
class WindowExports : public testing::Test {
 protected:
  WindowExports() : server_(fixtures::MemoryServer()) {
    std::string pattern = (fs::temp_directory_path() / "export_test_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 2}, {"NOM_EMPR", "Beta C.A."}, {"PAI_EMPR", 2}});
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}});
    fixtures::GrantAllContractRights(*server_, "ANA");
    suite::gStParUsu = "ANA";
    suite::gStParPas = suite::TSecret("clave-secreta");
    ui::Application().SetTag(1);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
  }
  ~WindowExports() override {
    window_.reset();
    dtm_.reset();
    suite::gBoUsuaAudi = false;
    ui::Application().SetTag(0);
    fs::remove_all(folder_);
  }

  // Opens the list of company 1 with every field hidden except `shown`.
  suite::SClientDataSet& OpenList(const std::vector<std::string>& shown,
                                  const std::string& condition = "WHERE C.COD_EMPR = 1") {
    suite::SClientDataSet& list = dtm_->QryNmContr();
    list.SetCommandText(dtm_->gStQuery + condition + " ORDER BY C.COD_EMPL");
    list.Open();
    // After the open: the window's rights rules show fields when the list opens.
    for (int i = 0; i < list.FieldCount(); ++i) list.Fields(i).SetVisible(false);
    for (const std::string& name : shown) list.FieldByName(name).SetVisible(true);
    return list;
  }

  void InsertTwoContracts() {
    fixtures::InsertContract(*server_, 1, 10, "1", {{"RES_NOMB", "R-10"}});
    fixtures::InsertContract(*server_, 1, 20, "2", {{"RES_NOMB", "R-20"}, {"TIP_CONT", "I"}});
    fixtures::InsertContract(*server_, 2, 30, "1", {{"RES_NOMB", "otra empresa"}});
  }

  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
  std::string folder_;
};

TEST_F(WindowExports, BeforeOpenFillsThePlaceholdersOfTheExportText) {
  suite::SClientDataSet& exportSet = window_->CdsTmpExpExcel;
  exportSet.SetCommandText(
      "SELECT /*consultafrep*/ X, /*CONSULTAFREP*/ C.FUE_LABO, /*NombreFueLabo*/ "
      "/*NOMBREFUELABO*/");
  window_->CdsTmpExpExcelBeforeOpen(exportSet);
  const std::string sql = exportSet.CommandText();

  EXPECT_EQ(sql.find("/*consultafrep*/"), std::string::npos);
  EXPECT_EQ(sql.find("/*CONSULTAFREP*/"), std::string::npos);
  EXPECT_EQ(sql.find("/*NombreFueLabo*/"), std::string::npos);
  EXPECT_NE(sql.find("/*NOMBREFUELABO*/"), std::string::npos) << "only the first one is replaced";
  const std::string superior =
      "{IF ORA} (SELECT NOM_EMPL FROM BI_EMPLE WHERE BI_EMPLE.COD_EMPR = C.COD_EMPR AND "
      "BI_EMPLE.COD_EMPL = C.COD_FREP AND ROWNUM = 1){FI} {IF MSSQL} (SELECT TOP 1 NOM_EMPL FROM "
      "BI_EMPLE WHERE BI_EMPLE.COD_EMPR = C.COD_EMPR AND BI_EMPLE.COD_EMPL = C.COD_FREP) {FI} AS "
      "DTFNMBFREP,{IF ORA} (SELECT APE_EMPL ";
  EXPECT_NE(sql.find("SELECT " + superior), std::string::npos) << sql;
  EXPECT_NE(sql.find("AS DTFCODFREP, X, " + superior), std::string::npos) << "each occurrence";
  EXPECT_NE(sql.find("C.FUE_LABO,  CASE       WHEN C.FUE_LABO = 'FCI' THEN 'Fuero circunstancial'"
                     "      WHEN C.FUE_LABO = 'FSA' THEN 'Fuero de salud'"),
            std::string::npos)
      << sql;
  EXPECT_NE(sql.find("WHEN C.FUE_LABO = 'FSI' THEN 'Fuero sindical' END AS DTFNMBFUELABO,  "
                     "/*NOMBREFUELABO*/"),
            std::string::npos)
      << sql;
}

// The standard export from the master form's button: the window's SELECT with
// the list's company condition, filled before it opens, runs on the server.
TEST_F(WindowExports, TheStandardExportNamesTheJobProtectionAndTheSuperior) {
  InsertRow(*server_, "BI_EMPLE",
            {{"COD_EMPR", 1}, {"COD_EMPL", 10}, {"NOM_EMPL", "Ana"}, {"APE_EMPL", "Rojas"}});
  InsertRow(*server_, "BI_EMPLE",
            {{"COD_EMPR", 1}, {"COD_EMPL", 20}, {"NOM_EMPL", "Luis"}, {"APE_EMPL", "Pérez"}});
  // The same employee code in another company is someone else.
  InsertRow(*server_, "BI_EMPLE",
            {{"COD_EMPR", 2}, {"COD_EMPL", 5}, {"NOM_EMPL", "Ajeno"}, {"APE_EMPL", "Otro"}});
  InsertRow(*server_, "BI_EMPLE",
            {{"COD_EMPR", 1},
             {"COD_EMPL", 5},
             {"NOM_EMPL", "Marta"},
             {"APE_EMPL", "Gil"},
             {"COD_INTE", "J-5"}});
  fixtures::InsertContract(*server_, 2, 5, "1");
  fixtures::InsertContract(*server_, 1, 10, "1", {{"FUE_LABO", "FSI"}, {"COD_FREP", 5.0}});
  fixtures::InsertContract(*server_, 1, 20, "1", {{"FUE_LABO", ""}});
  window_->DBQbe1.SetEmpresa("1");
  const std::string path = File("contratos.xlsx");
  dialogs_.ExpectModal("FrmExpExcel", [](ui::TForm& dialog) {
    auto& button = dynamic_cast<ui::TSpeedButton&>(*dialog.FindComponent("SpeedButton1"));
    button.Click();  // the standard export is chosen when the dialog opens
  });
  dialogs_.ExpectSaveFile(path);

  window_->SpBExcelClick(&window_->SpBExcel);

  EXPECT_FALSE(window_->CdsTmpExpExcel.Active()) << "the export's rows are let go";
  const fixtures::Workbook book = fixtures::ReadWorkbook(path);
  ASSERT_EQ(book.Rows.size(), 3u);
  std::map<std::string, size_t> columns;
  for (size_t c = 0; c < book.Rows[0].size(); ++c) columns[book.Cell(0, c).Value] = c;
  // employee code -> the texts of the job protection and the superior's columns
  std::map<std::string, std::vector<std::string>> rows;
  for (size_t r = 1; r < book.Rows.size(); ++r)
    for (const char* column : {"DTFNMBFUELABO", "DTFNMBFREP", "DTFAPEFREP", "DTFCODFREP"})
      rows[book.Cell(r, columns.at("COD_EMPL")).Value].push_back(
          book.Cell(r, columns.at(column)).Value);
  EXPECT_EQ(rows["10"], (std::vector<std::string>{"Fuero sindical", "Marta", "Gil", "J-5"}));
  EXPECT_EQ(rows["20"], (std::vector<std::string>{"", "", "", ""}))
      << "an empty code names nothing, and there is no superior";
}

// Which columns a user gets: visible ones, never CAS_CONT or ADJ_GUID, the
// audit columns only for an audit user. tip_cont is empty on the first row.
struct TTextCase {
  const char* name;
  bool audit;
  std::string expected;
};

class TextExport : public WindowExports, public testing::WithParamInterface<TTextCase> {};

TEST_P(TextExport, WritesOneTabSeparatedLinePerListedContract) {
  const TTextCase& c = GetParam();
  InsertTwoContracts();
  suite::gBoUsuaAudi = c.audit;
  OpenList({"tip_cont", "res_nomb", "act_usua", "CAS_CONT", "ADJ_GUID"});
  const std::string path = File("contratos.txt");
  dialogs_.ExpectSaveFile(path);

  window_->MnExportarTexto.Click();

  EXPECT_EQ(ReadFile(path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Users, TextExport,
    testing::Values(TTextCase{"NotAnAuditUser", false, "\tR-10\r\nI\tR-20\r\n"},
                    TTextCase{"AuditUser", true, "\tR-10\tADMIN\r\nI\tR-20\tADMIN\r\n"}),
    [](const testing::TestParamInfo<TTextCase>& test) { return std::string(test.param.name); });

TEST_F(WindowExports, TheXmlPacketHoldsTheExportedFieldsAndRows) {
  InsertTwoContracts();
  server_->Execute("UPDATE NM_CONTR SET TIP_RETE = '2' WHERE COD_EMPL = 10");
  suite::SClientDataSet& list =
      OpenList({"cod_empl", "res_nomb", "sue_basi", "act_usua", "DtfTipRete"});
  list.FieldByName("res_nomb").SetDisplayWidth(33);
  const std::string path = File("contratos.xml");
  dialogs_.ExpectSaveFile(path);

  window_->MnExportarXML.Click();

  data::TClientDataSet back("Leido");
  back.LoadFromFile(path);
  ASSERT_EQ(back.FieldCount(), 4) << "no audit column for this user";
  const struct {
    const char* name;
    data::TFieldType type;
    const char* label;
  } fields[] = {
      {"cod_empl", data::TFieldType::Float, "Identificación"},
      {"res_nomb", data::TFieldType::String, "Resolución Nombramiento"},
      {"sue_basi", data::TFieldType::Float, "Sueldo Básico"},
      {"DtfTipRete", data::TFieldType::String,
       list.FieldByName("DtfTipRete").DisplayLabel().c_str()},
  };
  for (int i = 0; i < back.FieldCount(); ++i) {
    EXPECT_EQ(back.Fields(i).FieldName(), fields[i].name);
    EXPECT_EQ(back.Fields(i).DataType(), fields[i].type) << fields[i].name;
    EXPECT_EQ(back.Fields(i).DisplayLabel(), fields[i].label);
    EXPECT_EQ(back.Fields(i).FieldKind(), data::TFieldKind::Data) << fields[i].name;
  }
  EXPECT_EQ(back.FieldByName("res_nomb").Size(), 20);
  EXPECT_EQ(back.FieldByName("res_nomb").DisplayWidth(), 33);
  ASSERT_EQ(back.RecordCount(), 2);
  back.First();
  EXPECT_EQ(back.FieldByName("cod_empl").AsInteger(), 10);
  EXPECT_EQ(back.FieldByName("res_nomb").AsString(), "R-10");
  EXPECT_EQ(back.FieldByName("DtfTipRete").AsString(), "Ordinario Con IVA") << "a calculated value";
  back.Next();
  EXPECT_EQ(back.FieldByName("cod_empl").AsInteger(), 20);
  EXPECT_EQ(back.FieldByName("res_nomb").AsString(), "R-20");
}

// A tab, carriage return or line feed inside a value would split or shift the
// record: each becomes a blank.
TEST_F(WindowExports, TheTextExportKeepsEveryValueInItsColumn) {
  fixtures::InsertContract(*server_, 1, 10, "1", {{"RES_NOMB", "a\tb\r\nc\nd"}});
  OpenList({"res_nomb", "nro_cont"});
  const std::string path = File("contratos.txt");
  dialogs_.ExpectSaveFile(path);

  window_->MnExportarTexto.Click();

  EXPECT_EQ(ReadFile(path), "1\ta b  c d\r\n");
}

// The XML file is well-formed for a strict parser whatever the values hold:
// the control characters XML forbids are dropped and bytes that are not
// UTF-8 become U+FFFD; tab and line breaks stay.
TEST_F(WindowExports, TheXmlFileIsWellFormedWhateverTheValuesHold) {
  fixtures::InsertContract(*server_, 1, 10, "1",
                           {{"RES_NOMB",
                             "a\x01"
                             "b\x1F"
                             "c\xF1"
                             "d"}});
  fixtures::InsertContract(*server_, 1, 20, "1", {{"RES_NOMB", "Peña\tx\ny"}});
  OpenList({"res_nomb"});
  const std::string path = File("contratos.xml");
  dialogs_.ExpectSaveFile(path);

  window_->MnExportarXML.Click();

  EXPECT_EQ(rt::RunProgram(
                "/usr/bin/python3",
                {"-c", "import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])", path}),
            0)
      << ReadFile(path);
  data::TClientDataSet back("Leido");
  back.LoadFromFile(path);
  ASSERT_EQ(back.RecordCount(), 2);
  back.First();
  EXPECT_EQ(back.FieldByName("res_nomb").AsString(),
            "abc\uFFFD"
            "d");
  back.Next();
  EXPECT_EQ(back.FieldByName("res_nomb").AsString(), "Peña\tx\ny");
}

// While a file is written the wait window shows how far it is, and the
// windows repaint through the application's message hook.
TEST_F(WindowExports, TheWaitWindowFollowsTheTextAndXmlExports) {
  InsertTwoContracts();
  OpenList({"res_nomb"});
  std::vector<std::string> seen;
  ui::Application().OnProcessMessages = [&seen] {
    if (suite::FrmEspera)
      seen.push_back(suite::FrmEspera->LblMensaje().Caption() + " | " +
                     suite::FrmEspera->LblAvance().Caption());
  };
  dialogs_.ExpectSaveFile(File("a.txt")).ExpectSaveFile(File("a.xml"));

  window_->MnExportarTexto.Click();
  window_->MnExportarXML.Click();
  ui::Application().OnProcessMessages = nullptr;

  const std::vector<std::string> once = {"Exportando, espere por favor. | ",
                                         "Exportando, espere por favor. | Registro 2 de 2"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(seen, twice);
  EXPECT_EQ(suite::FrmEspera, nullptr);
}

TEST_F(WindowExports, AnEmptyListGivesAnEmptyTextAndAnXmlWithoutRows) {
  OpenList({"cod_empl", "res_nomb"});
  dialogs_.ExpectSaveFile(File("vacio.txt")).ExpectSaveFile(File("vacio.xml"));

  window_->MnExportarTexto.Click();
  window_->MnExportarXML.Click();

  ASSERT_TRUE(fs::exists(File("vacio.txt")));
  EXPECT_EQ(ReadFile(File("vacio.txt")), "");
  data::TClientDataSet back("Leido");
  back.LoadFromFile(File("vacio.xml"));
  EXPECT_EQ(back.FieldCount(), 2);
  EXPECT_EQ(back.RecordCount(), 0);
}

// The scroll handlers of the list do not run while the export walks it, come
// back afterwards, and the list returns to the record it stood on.
TEST_F(WindowExports, TheListsScrollHandlersRestAndComeBack) {
  InsertTwoContracts();
  suite::SClientDataSet& list = OpenList({"res_nomb"});
  list.First();
  int scrolls = 0;
  list.AfterScroll = [&](data::TDataSet&) { ++scrolls; };
  list.BeforeScroll = [&](data::TDataSet&) { ++scrolls; };
  dialogs_.ExpectSaveFile(File("a.txt")).ExpectSaveFile(File("a.xml"));

  window_->MnExportarTexto.Click();
  window_->MnExportarXML.Click();

  EXPECT_EQ(scrolls, 0);
  EXPECT_FALSE(list.Eof());
  EXPECT_EQ(list.FieldByName("cod_empl").AsInteger(), 10);
  list.Last();
  EXPECT_EQ(scrolls, 2) << "both handlers are bound again";
  EXPECT_EQ(ui::Screen().Cursor(), ui::TCursor::Default);
}

TEST_F(WindowExports, ACancelledSaveDialogWritesNothing) {
  InsertTwoContracts();
  OpenList({"res_nomb"});
  dialogs_.ExpectSaveFile("").ExpectSaveFile("");

  window_->MnExportarTexto.Click();
  window_->MnExportarXML.Click();

  EXPECT_TRUE(fs::is_empty(folder_));
}

// The chosen name is only ever opened as a file: a folder or a missing
// folder is refused, and shell characters are just part of the name.
TEST_F(WindowExports, TheChosenNameIsTakenAsAFilePath) {
  InsertTwoContracts();
  suite::SClientDataSet& list = OpenList({"res_nomb"});
  int scrolls = 0;
  list.AfterScroll = [&](data::TDataSet&) { ++scrolls; };
  struct Case {
    std::string path;
    bool written;
  };
  const Case cases[] = {
      {folder_, false},
      {File("no-existe/contratos.txt"), false},
      {File("a;b $(touch x) `y`.txt"), true},
      {File("año 2024.txt"), true},
  };
  for (const Case& c : cases) {
    dialogs_.ExpectSaveFile(c.path);
    if (c.written) {
      window_->MnExportarTexto.Click();
      EXPECT_EQ(ReadFile(c.path), "R-10\r\nR-20\r\n") << c.path;
    } else {
      EXPECT_THROW(window_->MnExportarTexto.Click(), rt::Exception) << c.path;
    }
  }
  EXPECT_FALSE(fs::exists(File("x")));
  EXPECT_FALSE(fs::exists(File("no-existe")));
  list.First();
  EXPECT_EQ(scrolls, 1) << "the handler comes back after an error too";
}

TEST_F(WindowExports, GridColumnEntriesAreSortedDistinctTitles) {
  ui::TPopupMenu& menu = window_->PpMGrilla;
  const int before = menu.Items().Count();
  // Every column gets one of four titles, two of them the same.
  const char* const titles[] = {"Zona", "cargo", "Area", "cargo"};
  ui::TDBGrid& grid = window_->DBGFrm;
  ASSERT_GE(grid.ColumnCount(), 4);
  for (int i = 0; i < grid.ColumnCount(); ++i) grid.Column(i).SetTitle(titles[i % 4]);
  const std::vector<std::string> expected = {"-", "Area", "cargo", "Zona"};

  window_->GenerarListaCamposGrilla();

  std::vector<std::string> added;
  for (int i = before; i < menu.Items().Count(); ++i)
    added.push_back(menu.Items().Item(i).Caption());
  EXPECT_EQ(added, expected);

  // An entry shows or hides the columns of its title.
  ui::TMenuItem& zona = menu.Items().Item(before + 3);
  const bool shown = grid.Column(0).Visible();
  zona.Click();
  EXPECT_EQ(grid.Column(0).Visible(), !shown);
  EXPECT_EQ(grid.Column(4).Visible(), !shown);

  window_->GenerarListaCamposGrilla();
  EXPECT_EQ(menu.Items().Count(), before + 2 * static_cast<int>(expected.size()));
}

}  // namespace
