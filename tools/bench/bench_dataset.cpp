// What a client data set costs over raw SQLite: opening 100,000 NM_CONTR rows
// through the application server against stepping the same statement into a
// vector, and applying 10,000 modified rows against a prepared UPDATE loop in
// one transaction. Prints one line per case and, last, "ratio: X", the larger
// of the two time ratios. Heap use is counted by this program's operator new.
#include <sqlite3.h>
#include <unistd.h>

#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "RawCell.h"
#include "appserver/SqlFunctions.h"
#include "appserver/SqliteAppServer.h"
#include "data/ClientDataSet.h"
#include "rt/Exception.h"
#include "rt/Variant.h"

namespace {

// Bytes held now and the most held since the last HeapMark, both in usable block sizes. They are
// atomic because operator new may be called from any thread.
std::atomic<size_t> g_current{0};
std::atomic<size_t> g_peak{0};

// Adds the block and raises the peak if needed. A failed exchange reloads peak, so the loop ends
// once another thread has stored a higher one: with now at 120 and peak at 100 it stores 120, but
// if 150 got there first it stops.
void Count(void* p) {
  if (!p) return;
  const size_t now = g_current += malloc_usable_size(p);
  size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// Replaces the global operator for the whole program. Memory that C code takes straight from
// malloc, such as SQLite's own, does not pass through here and is not counted.
void* operator new(size_t size) {
  // malloc(0) may return null, which would look like a failure, so an empty request takes one
  // byte.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}
void operator delete(void* p) noexcept {
  // The size has to be read before the block is freed, and by the same function that Count used,
  // or the balance would drift.
  if (p) g_current -= malloc_usable_size(p);
  std::free(p);
}
// The size passed in is the requested one, not the usable one that was counted, so it is ignored.
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}

namespace {

constexpr int kRows = 100000;
constexpr int kUpdates = 10000;
constexpr int kRounds = 3;

// Heap held at the start of a case; PeakSince gives the most held above it.
struct HeapMark {
  size_t start = g_current.load();
  // start is initialised before this body runs, so the peak restarts from the heap held now.
  // Because the peak is shared, a second mark made while one is in use would reset the first one's
  // measurement.
  HeapMark() { g_peak = start; }
  size_t PeakSince() const { return g_peak.load() - start; }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Check(int rc, sqlite3* db, const char* what) {
  // Success has three codes here: SQLITE_OK from open, prepare and exec, and SQLITE_ROW or
  // SQLITE_DONE from step.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// 100,000 contracts of one company, with the columns a contract fills.
void FillContracts(appserver::SqliteAppServer& server) {
  // The recursive query counts from 1 to kRows, and each number makes one contract. NRO_CONT
  // cycles from 1 to 7: employee 6 has 7 and employee 7 has 1. RawUpdate repeats that formula to
  // find its rows.
  server.Execute(
      "BEGIN;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kRows) +
      ") INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, TIP_CONT, TIP_SALA, FEC_CONT,"
      " FEC_INGR, FEC_VENC, COD_CARG, COD_CCOS, IND_ACTI, FEC_DEJA, COD_TNOM, SUE_BASI,"
      " FEC_SUEL, COD_ARBO, OBS_ERVA, ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT)"
      " SELECT 1, i, CAST(i % 7 + 1 AS TEXT), 'F', 'B', '2024-02-01 00:00:00',"
      " '2024-02-01 00:00:00', '2025-01-31 00:00:00', 'CARGO' || (i % 50), i % 200, 'A',"
      " '2024-02-01 00:00:00', 1, 1000000 + i, '2024-02-01 00:00:00', i % 30,"
      " 'Contrato de prueba número ' || i, 'ADMIN', '2024-03-15 10:30:00', 'A', i FROM n;"
      "COMMIT;");
}

// The provider's statement as the server runs it on SQLite.
std::string ProviderStatement(appserver::SqliteAppServer& server) {
  // The data set opens this same provider, so both sides of the read comparison run the same
  // statement.
  return server.Providers().Find("DtsPNmContr")->Sql;
}

struct Result {
  double seconds;
  size_t peakBytes;
};

Result RawRead(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  // SQLite keeps functions per connection, so the server's registration does not reach this one.
  appserver::RegisterSqlFunctions(db, nullptr);
  // Taken after the connection is open, so neither the time nor the heap of opening counts.
  HeapMark mark;
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, "prepare");
  const int columns = sqlite3_column_count(stmt);
  std::vector<rt::Variant> cells;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) cells.push_back(bench::RawCell(stmt, c));
  }
  // The loop ends on an error as well as on the last row; only SQLITE_DONE passes here.
  Check(rc, db, "step");
  sqlite3_finalize(stmt);
  // Built while cells is still alive. The peak includes the moments when the growing vector holds
  // its old and new buffers together.
  Result result{Seconds(start), mark.PeakSince()};
  if (cells.size() != static_cast<size_t>(kRows) * columns) std::exit(1);
  sqlite3_close(db);
  return result;
}

Result RawUpdate(const std::string& path, int round) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db), db, "open");
  appserver::RegisterSqlFunctions(db, nullptr);
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  // One transaction for the whole loop, so the cost of a commit is paid once and not for each row.
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  Check(sqlite3_prepare_v2(db,
                           "UPDATE NM_CONTR SET SUE_BASI = ? WHERE COD_EMPR = ? AND COD_EMPL = ?"
                           " AND NRO_CONT = ?",
                           -1, &stmt, nullptr),
        db, "prepare");
  for (int i = 1; i <= kUpdates; ++i) {
    // The round shifts the values so that each pass writes new ones: for i = 5, round 0 gives
    // 3000005 and round 1 gives 3010005.
    sqlite3_bind_double(stmt, 1, 3000000 + round * kUpdates + i);
    sqlite3_bind_int(stmt, 2, 1);
    sqlite3_bind_double(stmt, 3, i);
    const std::string number = std::to_string(i % 7 + 1);
    // SQLITE_TRANSIENT makes SQLite copy the text, since the binding lasts beyond the reset while
    // the string dies with this pass.
    sqlite3_bind_text(stmt, 4, number.c_str(), -1, SQLITE_TRANSIENT);
    Check(sqlite3_step(stmt), db, "update");
    // The three key columns must hit exactly one contract, or the loop would be timing something
    // else.
    if (sqlite3_changes(db) != 1) std::exit(1);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  Result result{Seconds(start), 0};
  sqlite3_close(db);
  return result;
}

void PrintCase(const char* name, const Result& ours, const Result& raw, bool memory) {
  std::printf("%-28s %8.3f s   raw %8.3f s   x%.2f", name, ours.seconds, raw.seconds,
              ours.seconds / raw.seconds);
  // Left out for the update case, whose peaks are not measured: the raw one is 0 and would be the
  // divisor.
  if (memory)
    std::printf("   peak %.1f MiB   raw %.1f MiB   x%.2f", ours.peakBytes / 1048576.0,
                raw.peakBytes / 1048576.0,
                static_cast<double>(ours.peakBytes) / static_cast<double>(raw.peakBytes));
  std::printf("\n");
}

}  // namespace

int main() {
  try {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_dataset_" + std::to_string(getpid()) + ".db"))
                                 .string();
    appserver::ServerOptions options;
    options.DatabasePath = path;
    options.SchemaPath = std::string(ZN_SOURCE_DIR) + "/db/schema.sql";
    options.ProvidersPath = std::string(ZN_SOURCE_DIR) + "/db/providers.txt";
    auto server = std::make_unique<appserver::SqliteAppServer>(options);
    FillContracts(*server);
    const std::string sql = ProviderStatement(*server);

    // Warm the file cache once, then measure.
    RawRead(path, sql);
    const Result rawRead = RawRead(path, sql);

    data::TClientDataSet ds("QryNmContr");
    ds.SetRemoteServer(server.get());
    ds.SetProviderName("DtsPNmContr");
    Result open;
    {
      HeapMark mark;
      const auto start = std::chrono::steady_clock::now();
      ds.Open();
      open = {Seconds(start), mark.PeakSince()};
    }
    if (ds.RecordCount() != kRows) return 1;
    PrintCase("open 100000 NM_CONTR", open, rawRead, true);

    // Modify 10,000 salaries, then apply them; the best of three rounds, as
    // for the raw loop.
    data::TField& salary = ds.FieldByName("SUE_BASI");
    // Starts above any real time, so the first round always replaces it.
    Result apply{1e9, 0};
    double editing = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      const auto editStart = std::chrono::steady_clock::now();
      // Every round edits the same first 10,000 rows, and the round offset keeps the values
      // changing: the first row gets 2000000, then 2010000, then 2020000.
      ds.First();
      for (int i = 0; i < kUpdates; ++i, ds.Next()) {
        ds.Edit();
        salary.SetAsFloat(2000000 + round * kUpdates + i);
        ds.Post();
      }
      editing = std::min(editing, Seconds(editStart));
      const auto applyStart = std::chrono::steady_clock::now();
      const int errors = ds.ApplyUpdates(-1);
      apply.seconds = std::min(apply.seconds, Seconds(applyStart));
      // An error or a change still pending would mean that the timed apply had not done all its
      // work.
      if (errors != 0 || ds.ChangeCount() != 0) return 1;
    }
    // Closed while the server it points to still exists. The server then goes before RawUpdate
    // writes to the file, so no other connection of this program competes for it.
    ds.Close();
    server.reset();

    Result rawUpdate{1e9, 0};
    for (int round = 0; round < kRounds; ++round)
      rawUpdate.seconds = std::min(rawUpdate.seconds, RawUpdate(path, round).seconds);
    PrintCase("apply 10000 modified rows", apply, rawUpdate, false);
    std::printf("(editing the 10000 rows in the data set before the apply: %.3f s)\n", editing);
    std::filesystem::remove(path);
    // SQLite's write-ahead log files may or may not be there; remove simply returns false for a
    // missing one.
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");

    std::printf("ratio: %.2f\n",
                std::max(open.seconds / rawRead.seconds, apply.seconds / rawUpdate.seconds));
  } catch (const rt::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
