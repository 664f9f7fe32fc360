// The print of the contract list to PDF: the list report of 10,000 contracts
// printed through the window's data module and report, against the same rows
// stepped raw from SQLite and drawn by a plain QPainter loop (the same cells
// a page, two contracts a page), each side in a child process of its own.
// Then the print of 100,000 contracts (about 50,000 pages) with its peak
// memory, which must not grow with the pages (target under 300 MB): each page
// is drawn into the PDF as the print lays it out. That case takes a few
// minutes.
// Prints one line per case and, last, "ratio: X", the report's time over the
// plain loop's (target at most 2).
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ContractDatabase.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "module/DtmReportes.h"
#include "module/FrmNmContr.h"
#include "qtview/ReportPdf.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"

namespace {

namespace fs = std::filesystem;

constexpr int kContracts = 10000;
constexpr int kLargeContracts = 100000;
// The columns the report's master band prints, and how many cells it has.
constexpr const char* kRawColumns =
    "COD_EMPL, NRO_CONT, COD_CCOS, COD_CARG, FEC_INGR, FEC_VENC, TIP_CONT, SUE_BASI";
constexpr int kCellsPerContract = 40;
constexpr int kContractsPerPage = 2;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A dialog service that names the PDF file and answers every message.
class BenchDialogs : public ui::IDialogService {
 public:
  explicit BenchDialogs(std::string pdf) : pdf_(std::move(pdf)) {}
  ui::TModalResult MessageDlg(const std::string&, ui::TMsgDlgType, ui::TMsgDlgButtons,
                              const std::string&) override {
    return ui::mrOk;
  }
  ui::TModalResult MessageBox(const std::string&, const std::string&, ui::TMsgDlgType,
                              ui::TMsgDlgButtons) override {
    return ui::mrOk;
  }
  int ChooseButton(const std::string&, ui::TMsgDlgType, const std::vector<std::string>&) override {
    return 0;
  }
  std::string SaveFile(const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
    return pdf_;
  }
  std::string OpenFile(const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
    return {};
  }
  void RunModal(ui::TForm&) override {}

 private:
  std::string pdf_;
};

// Prints the list through the window's print (the module's own path) into
// the PDF file.
double PrintThroughTheModule(const std::string& database, const std::string& pdf) {
  appserver::ServerOptions options;
  options.DatabasePath = database;
  options.ProvidersPath = ZN_SOURCE_DIR "/db/providers.txt";
  appserver::SqliteAppServer server(options);
  BenchDialogs dialogs(pdf);
  ui::Application().SetDialogs(&dialogs);
  suite::TDtmGnArbol tree;
  suite::TDtmGnLibre libre;
  suite::DtmGnArbol = &tree;
  suite::DtmGnLibre = &libre;
  module::TDtmReportes reports;
  module::DtmReportes = &reports;
  reports.frxPDFPrint = qtview::OpenReportPdf;
  suite::gStParUsu = "ANA";
  ui::Application().SetTag(1);
  contracts::TDtmNmContr dtm(ZN_LIB_DIR);
  module::TFrmNmContr window(dtm, ZN_LIB_DIR);
  window.DCOMCnction().Attach(server);
  window.FormCreate(&window);
  dtm.QryGnEmpre().Close();
  dtm.QryGnEmpre().Params().ParamByName("PCODEMPR").SetAsSmallInt(1);
  dtm.QryGnEmpre().Open();
  dtm.QryNmContr().Open();
  const auto start = std::chrono::steady_clock::now();
  window.spbImprimir.Click();
  return Seconds(start);
}

// The same rows stepped raw into a vector and drawn with a plain QPainter.
double PrintWithAPlainLoop(const std::string& database, const std::string& pdf) {
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = std::string("SELECT ") + kRawColumns + " FROM NM_CONTR ORDER BY COD_EMPL";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  std::vector<std::vector<std::string>> rows;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int c = 0; c < columns; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      row.emplace_back(text ? text : "");
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  QPdfWriter writer(QString::fromStdString(pdf));
  writer.setResolution(300);
  writer.setPageLayout(QPageLayout(QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter),
                                   QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                   QPageLayout::Millimeter));
  const double dotsPerMm = writer.resolution() / 25.4;
  QPainter painter(&writer);
  QFont plain("Helvetica");
  plain.setPointSizeF(7);
  painter.setFont(plain);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r % kContractsPerPage == 0) {
      if (r > 0) writer.newPage();
      painter.drawText(QRectF(10 * dotsPerMm, 10 * dotsPerMm, 100 * dotsPerMm, 5 * dotsPerMm),
                       Qt::AlignLeft | Qt::TextWordWrap,
                       QString("Página: %1").arg(r / kContractsPerPage + 1));
    }
    const double top = 20 + (r % kContractsPerPage) * 120;
    for (int cell = 0; cell < kCellsPerContract; ++cell) {
      const QRectF box((10 + (cell % 4) * 48) * dotsPerMm, (top + (cell / 4) * 10) * dotsPerMm,
                       48 * dotsPerMm, 5 * dotsPerMm);
      painter.drawRect(box);
      painter.drawText(box, Qt::AlignLeft | Qt::TextWordWrap,
                       QString::fromStdString(rows[r][cell % columns]));
    }
  }
  painter.end();
  return Seconds(start);
}

// Runs `work` in a child process with its own Qt application; returns the
// seconds it reported and sets `peakKb` to the largest resident set of the
// children waited for so far.
template <class Work>
double InChild(Work work, long& peakKb) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_report";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const double seconds = work();
    if (write(pipeEnds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
    _exit(0);
  }
  close(pipeEnds[1]);
  double seconds = -1;
  if (read(pipeEnds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  peakKb = usage.ru_maxrss;
  return seconds;
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("bench_report_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string database = (folder / "contratos.db").string();
  const std::string large = (folder / "contratos_grande.db").string();
  const std::string pdf = (folder / "contratos.pdf").string();
  bench::BuildContractDatabase(database, kContracts);
  bench::BuildContractDatabase(large, kLargeContracts);

  long rawPeak = 0, modulePeak = 0, largePeak = 0;
  const double raw = InChild([&] { return PrintWithAPlainLoop(database, pdf); }, rawPeak);
  const double rawSize = static_cast<double>(fs::file_size(pdf));
  const double ours = InChild([&] { return PrintThroughTheModule(database, pdf); }, modulePeak);
  const double ourSize = static_cast<double>(fs::file_size(pdf));
  std::printf("%d contracts: report %.2f s (%.0f KB PDF), plain QPainter loop %.2f s (%.0f KB)\n",
              kContracts, ours, ourSize / 1024, raw, rawSize / 1024);
  std::fflush(stdout);
  std::printf("peak memory: plain loop %.0f MB, report at most %.0f MB\n", rawPeak / 1024.0,
              modulePeak / 1024.0);
  const double largeTime = InChild([&] { return PrintThroughTheModule(large, pdf); }, largePeak);
  std::printf(
      "%d contracts (about %d pages): %.2f s (%.0f MB PDF), peak memory %.0f MB (target < 300)\n",
      kLargeContracts, kLargeContracts / kContractsPerPage, largeTime,
      static_cast<double>(fs::file_size(pdf)) / (1024 * 1024), largePeak / 1024.0);
  fs::remove_all(folder);
  std::printf("ratio: %.2f\n", ours / raw);
  return 0;
}
