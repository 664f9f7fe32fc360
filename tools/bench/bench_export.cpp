// What the contract-detail export costs over the writer itself: the Excel
// button's "Detalle de Contratos" of 10,000 contracts with one variable each
// (the query through the application server, the per-type formats, the text
// checks and the workbook: 10,000 rows of 12 columns) against a plain
// libxlsxwriter loop writing the same cells, with the same formats and the
// same row-by-row mode of the writer, from values already in memory. Prints one line per case and,
// last, "ratio: X", the best time of ours over the best time of the plain loop.
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "data/ClientDataSet.h"
#include "module/FrmExpExcel.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/ScriptedDialogs.h"

namespace {

// With one variable per contract, this is also the number of rows the export must produce.
constexpr int kContracts = 10000;
constexpr int kRounds = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Company 1 with 10,000 employees, each with one contract and one variable.
void Fill(appserver::SqliteAppServer& server) {
  // The same counting prefix is put before each of the three inserts, because a WITH clause
  // belongs to a single statement. Number i is the employee in all three tables, so each person
  // has one contract and one variable.
  const std::string rows =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kContracts) + ") ";
  server.Execute(
      "BEGIN;"
      "INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR, PAI_EMPR) VALUES (1, 'Alfa S.A.', 1);"
      "INSERT INTO GN_USUAR (COD_USUA, TIP_USUA) VALUES ('ANA', 'D');" +
      rows +
      "INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, COD_INTE)"
      " SELECT 1, i, 'José ' || i, 'Núñez Peña', 'I-' || i FROM n;" +
      rows +
      "INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, FEC_CONT, FEC_INGR, FEC_DEJA,"
      " IND_ACTI, COD_TNOM, ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT)"
      " SELECT 1, i, '1', '2024-02-01 00:00:00', '2024-02-01 00:00:00', '2024-02-01 00:00:00',"
      " 'A', 1, 'ADMIN', '2024-03-15 10:30:00', 'A', i FROM n;" +
      rows +
      "INSERT INTO NM_DECON (COD_EMPR, COD_EMPL, NRO_CONT, COD_VARI, VAL_VARI, ACT_USUA,"
      " ACT_HORA, ACT_ESTA) SELECT 1, i, '1', 'HORAS', CAST(40 + i % 9 AS TEXT), 'ADMIN',"
      " '2024-03-15 10:30:00', 'A' FROM n;"
      "COMMIT;");
}

// One exported cell as the plain loop writes it.
struct Cell {
  // kind tells which of the other members holds the value; a cell nobody fills stays Empty.
  enum class Kind { Empty, Number, Date, Text } kind = Kind::Empty;
  double number = 0;
  lxw_datetime date{};
  std::string text;
};

// headers and formats have one entry per column, in the same order as the cells of each row.
struct Sheet {
  std::vector<std::string> headers;
  std::vector<std::string> formats;
  std::vector<std::vector<Cell>> rows;
};

// The cells of the detail as the workbook holds them, read back from the
// data set once, untimed: the plain loop's input.
Sheet CellsOf(data::TDataSet& detail) {
  Sheet sheet;
  for (int i = 0; i < detail.FieldCount(); ++i) {
    const data::TField& field = detail.Fields(i);
    sheet.headers.push_back(field.DisplayLabel());
    const data::TFieldType type = field.DataType();
    // Text columns get "@", date columns a day and time pattern, and the remaining types "0".
    sheet.formats.push_back(data::IsTextType(type)   ? "@"
                            : data::IsDateType(type) ? "dd/mm/yyyy hh:mm"
                                                     : "0");
  }
  for (detail.First(); !detail.Eof(); detail.Next()) {
    std::vector<Cell>& row = sheet.rows.emplace_back();
    for (int i = 0; i < detail.FieldCount(); ++i) {
      const data::TField& field = detail.Fields(i);
      // The cell is added before the null test, so a null field still takes its place and later
      // cells keep lining up with their column's format.
      Cell& cell = row.emplace_back();
      if (field.IsNull()) continue;
      const data::TFieldType type = field.DataType();
      if (data::IsDateType(type)) {
        const rt::DateParts d = rt::DecodeDate(field.AsDateTime());
        const rt::TimeParts t = rt::DecodeTime(field.AsDateTime());
        cell.kind = Cell::Kind::Date;
        cell.date = lxw_datetime{d.Year, d.Month, d.Day, t.Hour, t.Minute, double(t.Second)};
      } else if (data::IsTextType(type)) {
        cell.kind = Cell::Kind::Text;
        cell.text = field.AsString();
      } else {
        cell.kind = Cell::Kind::Number;
        cell.number = field.AsFloat();
      }
    }
  }
  return sheet;
}

// Times everything from creating the workbook to closing it. The formats belong to the workbook
// and are freed with it.
double PlainLoop(const Sheet& sheet, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  lxw_workbook_options options{};
  // In this mode the library writes out each row as soon as the next one begins, so cells must
  // come in row order: the header first, then the data from top to bottom.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* worksheet = workbook_add_worksheet(workbook, "Detalle de Contratos");
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  std::vector<lxw_format*> formats;
  for (const std::string& code : sheet.formats) {
    formats.push_back(workbook_add_format(workbook));
    format_set_num_format(formats.back(), code.c_str());
  }
  for (size_t c = 0; c < sheet.headers.size(); ++c)
    worksheet_write_string(worksheet, 0, lxw_col_t(c), sheet.headers[c].c_str(), bold);
  for (size_t r = 0; r < sheet.rows.size(); ++r) {
    // Row 0 holds the headers, so data row 0 goes to sheet row 1.
    const auto row = lxw_row_t(r + 1);
    for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
      const Cell& cell = sheet.rows[r][c];
      const auto col = lxw_col_t(c);
      switch (cell.kind) {
        case Cell::Kind::Number:
          worksheet_write_number(worksheet, row, col, cell.number, formats[c]);
          break;
        case Cell::Kind::Date: {
          // The writer takes a pointer to a non-const date while the sheet is const, hence the
          // copy.
          lxw_datetime date = cell.date;
          worksheet_write_datetime(worksheet, row, col, &date, formats[c]);
          break;
        }
        case Cell::Kind::Text:
          worksheet_write_string(worksheet, row, col, cell.text.c_str(), formats[c]);
          break;
        // Nothing is written for a null, not even a formatted blank.
        case Cell::Kind::Empty:
          break;
      }
    }
  }
  // Closing assembles the file, so it belongs to the measured time, and a failed close makes the
  // round worthless.
  if (workbook_close(workbook) != LXW_NO_ERROR) throw rt::Exception("plain loop failed");
  return Seconds(start);
}

// The person presses the Excel button, chooses the contract detail and names
// the file; the export runs as in the window.
double DetailExport(module::TFrmNmContr& window, ui::ScriptedDialogs& dialogs,
                    const std::string& path) {
  // Scripted before the click because the form opens inside it. The choice must precede the
  // button, which acts on it, and the file question is listed second since it is asked after that.
  // The cast to a reference throws if another form opens.
  dialogs.ExpectModal("FrmExpExcel", [](ui::TForm& form) {
    auto& dialog = dynamic_cast<module::TFrmExpExcel&>(form);
    dialog.RdGrpTipExport.Choose(module::TFrmExpExcel::kDetalleContratos);
    dialog.SpeedButton1.Click();
  });
  dialogs.ExpectSaveFile(path);
  // Started after the script is set up, so the time covers the export form, the query and the
  // writing of the file.
  const auto start = std::chrono::steady_clock::now();
  window.SpBExcelClick(&window.SpBExcel);
  const double seconds = Seconds(start);
  // Entries left in the script mean that the export stopped early, and its short time must not be
  // taken as the best one.
  if (!dialogs.Done()) throw rt::Exception("the export did not run as expected");
  return seconds;
}

}  // namespace

int main() {
  try {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench_export_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    appserver::ServerOptions options;
    options.SchemaPath = std::string(ZN_SOURCE_DIR) + "/db/schema.sql";
    options.ProvidersPath = std::string(ZN_SOURCE_DIR) + "/db/providers.txt";
    appserver::SqliteAppServer server(options);
    // The contracts are stored before the window exists, so none of the filling falls within a
    // measured time.
    Fill(server);

    suite::TDtmGnArbol tree;
    suite::TDtmGnLibre libre;
    // These globals point to locals of main. tree and libre are declared before the data module
    // and the window, so they are destroyed after them.
    suite::DtmGnArbol = &tree;
    suite::DtmGnLibre = &libre;
    ui::ScriptedDialogs dialogs;
    ui::Application().SetDialogs(&dialogs);
    suite::gStParUsu = "ANA";
    ui::Application().SetTag(1);
    contracts::TDtmNmContr dtm(ZN_LIB_DIR);
    module::TFrmNmContr window(dtm, ZN_LIB_DIR);
    window.DCOMCnction().Attach(server);
    window.FormCreate(&window);
    suite::gBoUsuaAudi = true;  // every column of the detail
    dtm.QryNmContr().SetCommandText(dtm.gStQuery + "WHERE (C.COD_EMPR = 1) ORDER BY C.COD_EMPL");
    dtm.QryNmContr().Open();

    // Both bests start above any real time. The minimum of the rounds is kept, as the round least
    // disturbed by other work on the machine.
    double ours = 1e9;
    double plain = 1e9;
    for (int round = 0; round < kRounds; ++round)
      ours = std::min(ours, DetailExport(window, dialogs, folder + "/detalle.xlsx"));
    // No statement or parameter is set here: the data set is opened as the data module and the
    // export rounds leave it, so this step stays after them.
    data::TClientDataSet& detail = dtm.DataSet("QryExpDcon");
    detail.Open();
    const Sheet sheet = CellsOf(detail);
    detail.Close();
    // A detail of another size would have the plain loop write a different amount from the one
    // reported.
    if (sheet.rows.size() != static_cast<size_t>(kContracts))
      throw rt::Exception("the detail has " + std::to_string(sheet.rows.size()) + " rows");
    for (int round = 0; round < kRounds; ++round)
      plain = std::min(plain, PlainLoop(sheet, folder + "/plano.xlsx"));

    std::printf("detail export, %d rows    %8.3f s\n", kContracts, ours);
    std::printf("plain libxlsxwriter loop    %8.3f s\n", plain);
    std::filesystem::remove_all(folder);
    // dialogs is a local, so the application must drop its pointer before main returns.
    ui::Application().SetDialogs(nullptr);
    std::printf("ratio: %.2f\n", ours / plain);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_export: %s\n", error.what());
    return 1;
  }
  return 0;
}
