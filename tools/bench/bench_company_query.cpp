// Changing company and querying 100,000 demo-like contracts through the
// contracts window's data module (the company selector, then the query by
// example with no condition), against the same statement stepped raw from
// SQLite into a vector of values. Each side runs in a child process of its
// own; peak memory comes from getrusage(RUSAGE_CHILDREN). Prints the bytes
// the list holds per contract (target under 2 KB), the time and peak-memory
// ratios and, last, "ratio: X", the larger of the two (target at most 2).
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ContractDatabase.h"
#include "RawCell.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "module/FrmNmContr.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"

namespace {

namespace fs = std::filesystem;

constexpr int kContracts = 100000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// What a child reports back.
struct Report {
  double Seconds = 0;
  double BytesPerRow = 0;
  int Rows = 0;
  char Statement[8192] = {};
};

// The company change and the query through the window on the headless form
// model; reports the statement the list ran.
Report QueryThroughTheWindow(const std::string& database) {
  appserver::ServerOptions options;
  options.DatabasePath = database;
  options.ProvidersPath = ZN_SOURCE_DIR "/db/providers.txt";
  appserver::SqliteAppServer server(options);
  suite::TDtmGnArbol tree;
  suite::TDtmGnLibre libre;
  suite::DtmGnArbol = &tree;
  suite::DtmGnLibre = &libre;
  suite::gStParUsu = "ANA";
  ui::Application().SetTag(0);
  contracts::TDtmNmContr dtm(ZN_LIB_DIR);
  module::TFrmNmContr window(dtm, ZN_LIB_DIR);
  window.DCOMCnction().Attach(server);
  window.FormCreate(&window);
  const auto start = std::chrono::steady_clock::now();
  window.cmbEmpresa.SetCodigo("1");
  window.DBQbe1.Zquery("");
  Report report;
  report.Seconds = Seconds(start);
  data::TClientDataSet& list = dtm.QryNmContr();
  report.Rows = list.RecordCount();
  report.BytesPerRow = static_cast<double>(list.StorageBytes()) / std::max(report.Rows, 1);
  std::strncpy(report.Statement, list.CommandText().c_str(), sizeof report.Statement - 1);
  return report;
}

// The same statement stepped raw into a vector of values.
Report QueryRaw(const std::string& database, const std::string& statement) {
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr);
  const int columns = sqlite3_column_count(stmt);
  std::vector<rt::Variant> cells;
  Report report;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) cells.push_back(bench::RawCell(stmt, c));
    ++report.Rows;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  report.Seconds = Seconds(start);
  return report;
}

// Runs `work` in a child process; returns its report and sets `peakKb` to
// the largest resident set of the children waited for so far.
template <class Work>
Report InChild(Work work, long& peakKb) {
  int ends[2];
  Report report;
  if (pipe(ends) != 0) return report;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    const Report done = work();
    if (write(ends[1], &done, sizeof done) != sizeof done) _exit(1);
    _exit(0);
  }
  close(ends[1]);
  size_t got = 0;
  while (got < sizeof report) {
    const ssize_t n = read(ends[0], reinterpret_cast<char*>(&report) + got, sizeof report - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  peakKb = usage.ru_maxrss;
  return report;
}

}  // namespace

int main() {
  const fs::path folder =
      fs::temp_directory_path() / ("bench_company_query_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string database = (folder / "contratos.db").string();
  bench::BuildContractDatabase(database, kContracts);
  std::fflush(stdout);

  // The window first, for its statement; its peak is the larger one.
  long afterWindow = 0, afterRaw = 0;
  const Report ours = InChild([&] { return QueryThroughTheWindow(database); }, afterWindow);
  const std::string statement = ours.Statement;
  // Memory of a fresh child for the raw side: the parent's peak so far is the
  // window's, so the raw side runs from a child that measures itself.
  const Report raw = InChild(
      [&] {
        Report r = QueryRaw(database, statement);
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        r.BytesPerRow = static_cast<double>(self.ru_maxrss);
        return r;
      },
      afterRaw);
  const double rawPeakKb = raw.BytesPerRow;
  const double ourPeakKb = static_cast<double>(afterWindow);
  const double timeRatio = ours.Seconds / raw.Seconds;
  const double memoryRatio = ourPeakKb / rawPeakKb;
  std::printf("%d contracts: window %.2f s (%d rows), raw %.2f s (%d rows)\n", kContracts,
              ours.Seconds, ours.Rows, raw.Seconds, raw.Rows);
  std::printf("bytes per contract in the list: %.0f (target < 2048)\n", ours.BytesPerRow);
  std::printf("peak memory: window %.0f MB, raw %.0f MB\n", ourPeakKb / 1024, rawPeakKb / 1024);
  std::printf("time ratio: %.2f\nmemory ratio: %.2f\n", timeRatio, memoryRatio);
  fs::remove_all(folder);
  std::printf("ratio: %.2f\n", std::max(timeRatio, memoryRatio));
  return 0;
}
