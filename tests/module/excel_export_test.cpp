// The Excel button of the contracts window: its export dialog, and the
// contract detail written into a workbook that a spreadsheet reader written
// elsewhere (openpyxl) reads back with its headers, kinds and formats.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ContractWindowWorld.h"
#include "fixtures/WorkbookReader.h"
#include "module/FrmExpExcel.h"
#include "rt/FormatSettings.h"
#include "suite/ZumbraControls.h"

namespace {

namespace fs = std::filesystem;
using fixtures::InsertRow;

// Presses the Excel button of the contracts window against an embedded server holding two
// contracts and three contract variables, then reads the resulting workbook back. A test first
// opens the list, then queues the answers to the export and save dialogs, and only then clicks,
// because both dialogs are answered from inside the click. The audit flag, the wait window and the
// application's message hook are process-wide, so the destructor resets the flag and the hook for
// the next test. The last test stands apart and checks the translation of date display formats
// without a window.
class ExcelButton : public moduletest::ContractWindowWorld {
 protected:
  ExcelButton() {
    std::string pattern = (fs::temp_directory_path() / "excel_button_XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer itself and creates the folder, which is
    // why the pattern is a mutable string. Each test thus gets a folder of its own, and an empty
    // folder later proves that no file was written.
    folder_ = mkdtemp(pattern.data());
    path_ = folder_ + "/detalle.xlsx";
    InsertRow(*server_, "BI_EMPLE",
              {{"COD_EMPR", 1},
               {"COD_EMPL", 10},
               {"NOM_EMPL", "José Ángel"},
               {"APE_EMPL", "Núñez"},
               {"COD_INTE", "0042"}});
    InsertRow(*server_, "BI_EMPLE",
              {{"COD_EMPR", 1}, {"COD_EMPL", 20}, {"NOM_EMPL", "Luis"}, {"APE_EMPL", "Peña"}});
    fixtures::InsertContract(*server_, 1, 10, "1");
    fixtures::InsertContract(*server_, 1, 20, "1");
    // Three rows mean three detail records: two for employee 10 and one for employee 20. The
    // values "007" and "=1+2" are there to show that leading zeros survive and that a text
    // starting with an equals sign is not turned into a formula.
    const struct {
      int Employee;
      const char* Variable;
      const char* Value;
    } variables[] = {{10, "007", "=1+2"}, {10, "HORAS", "48"}, {20, "HORAS", "40"}};
    for (const auto& v : variables)
      InsertRow(*server_, "NM_DECON",
                {{"COD_EMPR", 1},
                 {"COD_EMPL", v.Employee},
                 {"NRO_CONT", "1"},
                 {"COD_VARI", v.Variable},
                 {"VAL_VARI", v.Value}});
  }
  ~ExcelButton() override {
    suite::gBoUsuaAudi = false;
    // The hooks set by the tests capture a local vector by reference. Left in place, a hook would
    // write to a vector that no longer exists.
    ui::Application().OnProcessMessages = nullptr;
    fs::remove_all(folder_);
  }

  void OpenList() {
    // The window and its data module must exist before the query text can be set. The sign-in also
    // happens here and overwrites the audit flag, so a test changes that flag only after this
    // call.
    Create();
    Contract().SetCommandText(dtm_->gStQuery + "WHERE (C.COD_EMPR = 1) ORDER BY C.COD_EMPL");
    Contract().Open();
  }

  // The person chooses export `item` in the dialog; `act` may change the
  // dialog before "Aceptar" is pressed.
  void Choose(int item, const std::function<void(module::TFrmExpExcel&)>& act = {}) {
    // The handler runs later, inside ClickExcel, when this method has already returned; item and
    // act are therefore captured by copy. The standard export must be preselected when the dialog
    // opens, and this is checked before the choice changes it.
    dialogs_.ExpectModal("FrmExpExcel", [item, act](ui::TForm& form) {
      auto& dialog = dynamic_cast<module::TFrmExpExcel&>(form);
      EXPECT_EQ(dialog.Caption(), "Exportar a Excel");
      EXPECT_EQ(dialog.RdGrpTipExport.Items().Strings(0), "Exportación estándar");
      EXPECT_EQ(dialog.RdGrpTipExport.Items().Strings(1), "Detalle de Contratos");
      EXPECT_EQ(dialog.RdGrpTipExport.ItemIndex(), 0);
      dialog.RdGrpTipExport.Choose(item);
      if (act) act(dialog);
      dialog.SpeedButton1.Click();
    });
  }

  void ClickExcel() { window_->SpBExcelClick(&window_->SpBExcel); }

  std::vector<std::string> Headers(const fixtures::Workbook& book) {
    std::vector<std::string> headers;
    // at(0) throws when the sheet has no rows, so a workbook without a header row fails the test
    // instead of reading past the end.
    for (const fixtures::WorkbookCell& cell : book.Rows.at(0)) {
      EXPECT_TRUE(cell.Bold) << cell.Value;
      headers.push_back(cell.Value);
    }
    return headers;
  }

  std::string folder_;
  std::string path_;
};

TEST_F(ExcelButton, TheContractDetailReadsBackWithItsHeadersKindsAndFormats) {
  OpenList();
  Choose(module::TFrmExpExcel::kDetalleContratos);
  dialogs_.ExpectSaveFile(path_);

  ClickExcel();

  const fixtures::Workbook book = fixtures::ReadWorkbook(path_);
  EXPECT_EQ(book.SheetName, "Detalle de Contratos");
  EXPECT_EQ(Headers(book), (std::vector<std::string>{"COD_EMPR", "COD_EMPL", "Nombres", "Apellidos",
                                                     "Código Interno", "NRO_CONT", "COD_VARI",
                                                     "VAL_VARI", "Nombre Variable"}))
      << "no audit column for this user";
  // One header row plus three records. The check is fatal because the cell lookups below rely on
  // these rows.
  ASSERT_EQ(book.Rows.size(), 4u);
  // The kind matters as much as the value: COD_EMPR and NRO_CONT both hold 1, yet the first must
  // be a number with format 0 and the second a text with format @.
  const struct {
    size_t Column;
    const char* Kind;
    const char* Value;
    const char* Format;
  } first[] = {
      {0, "number", "1", "0"},   {1, "number", "10", "0"}, {2, "text", "José Ángel", "@"},
      {3, "text", "Núñez", "@"}, {4, "text", "0042", "@"}, {5, "text", "1", "@"},
      {6, "text", "007", "@"},   {7, "text", "=1+2", "@"},
  };
  for (const auto& cell : first) {
    const fixtures::WorkbookCell read = book.Cell(1, cell.Column);
    EXPECT_EQ(read.Kind, cell.Kind) << cell.Column;
    EXPECT_EQ(read.Value, cell.Value) << cell.Column;
    EXPECT_EQ(read.Format, cell.Format) << cell.Column;
  }
  EXPECT_EQ(book.Cell(3, 3).Value, "Peña");
  // Texts wider than 30 characters get their width (40 characters, which the
  // file stores with the cell's padding); the others the default.
  std::map<size_t, int> widths;
  // The cast drops the fraction that the padding adds, so a stored width between 40 and 41
  // compares as 40.
  for (const auto& [column, width] : book.Widths) widths[column] = static_cast<int>(width);
  EXPECT_EQ(widths, (std::map<size_t, int>{{2, 40}, {3, 40}}));
  EXPECT_FALSE(dtm_->DataSet("QryExpDcon").Active()) << "the export's rows are let go";
}

TEST_F(ExcelButton, AnAuditUserGetsTheAuditColumnsWithTheirDates) {
  OpenList();
  suite::gBoUsuaAudi = true;  // after the sign-in, which reads it from the user's row
  Choose(module::TFrmExpExcel::kDetalleContratos);
  dialogs_.ExpectSaveFile(path_);

  ClickExcel();

  const fixtures::Workbook book = fixtures::ReadWorkbook(path_);
  const std::vector<std::string> headers = Headers(book);
  // Nine columns as for an ordinary user plus three audit columns, which come right after COD_EMPR
  // and shift the others. The check is fatal because the headers are indexed next.
  ASSERT_EQ(headers.size(), 12u) << testing::PrintToString(headers);
  EXPECT_EQ(headers[0], "COD_EMPR");
  EXPECT_EQ(headers[1], "ACT_USUA");
  EXPECT_EQ(book.Cell(1, 1).Value, "ADMIN");
  EXPECT_EQ(book.Cell(1, 2).Kind, "date");
  EXPECT_EQ(book.Cell(1, 2).Value, "2024-03-15T10:30:00");
  EXPECT_EQ(book.Cell(1, 2).Format, "dd/mm/yyyy hh:mm") << "the first record shows a time";
  EXPECT_EQ(book.Cell(1, 3).Value, "A");
}

TEST_F(ExcelButton, NothingIsExportedWithoutAceptarOrAFileName) {
  OpenList();
  // Cancelling ends the export before a file name is asked for, so no save dialog is queued for
  // this first click. The second click accepts the export but gets an empty file name.
  dialogs_.ExpectModal("FrmExpExcel", [](ui::TForm& form) { form.SetModalResult(ui::mrCancel); });
  ClickExcel();
  Choose(module::TFrmExpExcel::kDetalleContratos);
  dialogs_.ExpectSaveFile("");
  ClickExcel();

  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_FALSE(dtm_->DataSet("QryExpDcon").Active());
}

// A sheet of three rows takes the header and two records; the detail has
// three. The error reaches the person with the export's prefix.
TEST_F(ExcelButton, TooManyRecordsFailTheExportWithTheRowLimitMessage) {
  OpenList();
  // The limit counts the header: 1 + 3 records = 4 rows, one more than the 3 allowed. It is set
  // from inside the dialog because the export component belongs to the dialog.
  Choose(module::TFrmExpExcel::kDetalleContratos,
         [](module::TFrmExpExcel& dialog) { dialog.scExcelExport1.SetLimiteFilas(3); });
  dialogs_.ExpectSaveFile(path_);
  try {
    ClickExcel();
    // Without this line the test would pass silently if the export raised no error.
    ADD_FAILURE() << "not refused";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(error.Message(),
              "Se produjo un error durante la exportación: Se ha sobrepasado la cantidad de "
              "registros permitidos para la versión de Excel.");
  }
  EXPECT_FALSE(dtm_->DataSet("QryExpDcon").Active());
  EXPECT_EQ(suite::FrmEspera, nullptr) << "the wait window is gone";
}

// While the detail is written the wait window shows how far it is, and the
// windows repaint through the application's message hook.
TEST_F(ExcelButton, TheWaitWindowFollowsTheExport) {
  OpenList();
  std::vector<std::string> seen;
  // The hook may also run while no wait window exists, hence the null check.
  ui::Application().OnProcessMessages = [&seen] {
    if (suite::FrmEspera)
      seen.push_back(suite::FrmEspera->LblMensaje().Caption() + " | " +
                     suite::FrmEspera->LblAvance().Caption());
  };
  Choose(module::TFrmExpExcel::kDetalleContratos);
  dialogs_.ExpectSaveFile(path_);

  ClickExcel();

  // Exactly two repaints are expected: one before any progress text is set, and one at the last of
  // the three records.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Exportando a Excel, espere por favor. | ",
                                      "Exportando a Excel, espere por favor. | Registro 3 de 3"}));
  EXPECT_EQ(suite::FrmEspera, nullptr);
}

// The standard export shows its progress in the master form's wait window
// in the same way, and lets its data set go.
TEST_F(ExcelButton, TheStandardExportFollowsInTheWaitWindowToo) {
  OpenList();
  // The standard export takes its company condition from this query panel, not from the query text
  // that OpenList sets.
  window_->DBQbe1.SetEmpresa("1");
  std::vector<std::string> seen;
  ui::Application().OnProcessMessages = [&seen] {
    if (suite::FrmEspera) seen.push_back(suite::FrmEspera->LblAvance().Caption());
  };
  Choose(module::TFrmExpExcel::kExportacionEstandar);
  dialogs_.ExpectSaveFile(path_);

  ClickExcel();

  // This export counts contracts, not variables, so the total is 2 where the detail has 3.
  EXPECT_EQ(seen, std::vector<std::string>{"Registro 2 de 2"});
  EXPECT_FALSE(window_->CdsTmpExpExcel.Active());
  const fixtures::Workbook book = fixtures::ReadWorkbook(path_);
  EXPECT_EQ(book.Rows.size(), 3u) << "the header and the two contracts";
}

// In the display format nn means minutes and mm months, while the workbook uses mm for both.
// "DD/MM/YYYY HH:NN:SS" becomes "dd/mm/yyyy hh:mm:ss": the letters turn lower case and NN turns
// into mm. Both AMPM and am/pm end as AM/PM.
TEST(ExcelDateFormats, DisplayFormatsBecomeTheWorkbooksCodes) {
  const struct {
    const char* Display;
    const char* Excel;
  } cases[] = {
      {"dd/mm/yyyy", "dd/mm/yyyy"},
      {"DD/MM/YYYY HH:NN:SS", "dd/mm/yyyy hh:mm:ss"},
      {"dd/mm/yyyy hh:nn AMPM", "dd/mm/yyyy hh:mm AM/PM"},
      {"hh:nn am/pm", "hh:mm AM/PM"},
      {"dd/mm/yyyy hh:nn", "dd/mm/yyyy hh:mm"},
  };
  for (const auto& c : cases) EXPECT_EQ(module::FormatoFechaExcel(c.Display), c.Excel) << c.Display;
}

}  // namespace
