// What saving a contract costs over writing its rows by hand: 1,000 stored
// contracts, each edited with a salary change and saved one by one through
// the contracts data module (every save rule and the whole propagation, on
// the embedded application server in memory; no question is asked), against
// the same rows (the contract's update, its salary-history row and its
// fixed-concept row) written as raw prepared SQL on SQLite, one transaction
// per contract. Prints the requests the server spent most of its time on
// (how many per save and how long each took), the time of each way, the
// server round trips per save and, last, "ratio: X".
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "appserver/SqlFunctions.h"
#include "contracts/CountingServer.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveWorld.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/SuiteModules.h"
#include "ui/Application.h"
#include "ui/ScriptedDialogs.h"

namespace {

// Both ways loop over this count and the per-save figures divide by it, so changing it keeps the
// ratio a comparison of equal work. Employee codes run from 1 to this number.
constexpr int kContracts = 1000;
// WriteRaw spells the company as a literal 1 in its SQL, so a change here has to be repeated there
// for the rows to stay the same.
constexpr int kCompany = 1;

// The steady clock never goes backwards, so a change of the system time during a run cannot
// distort the result.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The requests the server spends most of its time on, per save.
void PrintWhereTheRoundTripsGo(const contractstest::CountingServer& counting) {
  // The tally is printed in the order it arrives; nothing here sorts it. A shorter tally is
  // printed whole.
  constexpr size_t kShown = 12;
  const auto tally = counting.Tally();
  // For example, 2,000 calls taking 0.05 s in total print as 2.00 per save and 25.0 us each. The
  // max keeps an entry with a zero count from dividing by zero.
  for (size_t i = 0; i < tally.size() && i < kShown; ++i)
    std::printf("  %5.2f per save %7.1f us each  %s\n",
                static_cast<double>(tally[i].second.Count) / kContracts,
                tally[i].second.Seconds * 1e6 / std::max(1L, tally[i].second.Count),
                tally[i].first.c_str());
  std::printf("  the server's share: %.1f us per save\n", counting.Seconds() * 1e6 / kContracts);
}

// The module: every contract saved once with a raised salary.
double SaveThroughTheModule(long& roundTrips) {
  fixtures::SuiteModules suiteModules;
  auto server = fixtures::MemoryServer();
  // The wrapper sits between the window and the real server. Seeding below goes straight to the
  // server and is not counted. Locals are destroyed in reverse order, so the module and the window
  // go before the servers declared here.
  contractstest::CountingServer counting(*server);
  ui::ScriptedDialogs dialogs;
  // A failure dialog means a save did not go through, and timing it would be meaningless, so the
  // run ends with status 1.
  dialogs.OnFailure = [](const std::string& message) {
    std::fprintf(stderr, "unexpected dialog: %s\n", message.c_str());
    std::exit(1);
  };
  // The application keeps a pointer to a local object, so the previous service must be put back
  // before this function returns.
  ui::IDialogService* previous = ui::Application().SetDialogs(&dialogs);
  ui::Application().SetTag(kCompany);
  fixtures::InsertRow(*server, "GN_EMPRE",
                      {{"COD_EMPR", kCompany}, {"NOM_EMPR", "Empresa"}, {"PAI_EMPR", 1}});
  fixtures::InsertRow(*server, "NM_POCOF", {{"COD_EMPR", kCompany}, {"CON_FIJ4", 41}});
  // The post GER01 and the value 400 are the ones the raw insert into NM_HOCOF writes as literals.
  fixtures::InsertRow(*server, "BI_ACARG",
                      {{"COD_EMPR", kCompany}, {"COD_CARG", "GER01"}, {"CON_FIJ4", 400.0}});
  for (int i = 0; i < kContracts; ++i)
    fixtures::InsertContract(*server, kCompany, 1 + i, "1", contractstest::SaveReadyContract());
  contracts::TDtmNmContr module(ZN_LIB_DIR);
  contractstest::SaveWindow window(counting);
  window.CdsTemporal().SetRemoteServer(&window.DCOMCnction());
  window.CdsTemporal().SetProviderName("DtsPTemporal");
  module.AttachWindow(window);
  // The parameter has to hold the company before Open, which runs the query with it.
  module.QryGnEmpre().Params().ParamByName("PCODEMPR").Value = kCompany;
  module.QryGnEmpre().Open();
  suite::SClientDataSet& contract = module.QryNmContr();
  contract.Open();
  // Resetting after the contracts are loaded leaves the opening queries out of the tally, as the
  // clock leaves them out of the time.
  counting.Reset();
  const auto start = std::chrono::steady_clock::now();
  for (contract.First(); !contract.Eof(); contract.Next()) {
    contract.Edit();
    // The flags and dates are set again for each contract, between Edit and Post, so every save
    // starts alike whatever the last one left in them.
    module.gBoCamFecNov = true;
    window.dtFecNove = contractstest::kStart;
    contract.FieldByName("sue_basi").SetAsFloat(contract.FieldByName("sue_basi").AsFloat() + 100);
    contract.FieldByName("fec_suel").SetAsDateTime(contractstest::kStart);
    module.gBoCambioSueldo = true;
    module.gBoActualizaSueldoCargo = true;
    contract.Post();
  }
  // The time is taken before any printing or checking, so neither counts as saving.
  const double seconds = Since(start);
  roundTrips = counting.Calls();
  PrintWhereTheRoundTripsGo(counting);
  // A save that quietly skipped its history row would look fast. The count covers the whole table,
  // so the seeding must add no salary rows of its own.
  const data::TDataPacket written =
      server->GetRecords("DtsPTemporal", "SELECT COUNT(*) FROM NM_HSUEL", data::TParams());
  if (written.At(0, 0).AsInteger() != kContracts) {
    std::fprintf(stderr, "the saves wrote %lld salary rows\n",
                 static_cast<long long>(written.At(0, 0).AsInteger()));
    std::exit(1);
  }
  ui::Application().SetDialogs(previous);
  ui::Application().SetTag(0);
  return seconds;
}

// It serves prepare and exec, which succeed with SQLITE_OK, as well as step, which succeeds with
// SQLITE_DONE or SQLITE_ROW. An UPDATE that matches no row also ends in SQLITE_DONE and passes.
void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The raw cost: the same rows with prepared statements, one transaction per
// contract.
double WriteRaw() {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db), db, "open");
  appserver::RegisterSqlFunctions(db, nullptr);
  // If the schema file cannot be read, the text is empty and executes without error; the failure
  // then shows up at "prepare seed" as a missing table.
  std::ifstream file(fixtures::SourceFile("db/schema.sql"));
  std::stringstream schema;
  schema << file.rdbuf();
  Check(sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr), db, "schema");
  sqlite3_stmt* seed = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, SUE_BASI, "
                           "IND_ACTI, CAS_CONT, FEC_CONT, FEC_INGR, FEC_DEJA, COD_TNOM, "
                           "ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (1, ?, '1', 1000, 'A', ?, 0, 0, "
                           "0, 1, 'ADMIN', 0, 'A')",
                           -1, &seed, nullptr),
        db, "prepare seed");
  for (int i = 0; i < kContracts; ++i) {
    sqlite3_bind_double(seed, 1, 1 + i);
    sqlite3_bind_int(seed, 2, 1 + i);
    Check(sqlite3_step(seed), db, "seed");
    // A stepped statement must be reset before it can be bound again.
    sqlite3_reset(seed);
  }
  sqlite3_finalize(seed);
  // The three statements are compiled once, before the clock starts, so the loop pays only for
  // binding, stepping and resetting them.
  sqlite3_stmt* update = nullptr;
  sqlite3_stmt* salary = nullptr;
  sqlite3_stmt* conceptRow = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "UPDATE NM_CONTR SET SUE_BASI = ?, FEC_SUEL = ?, ACT_USUA = 'ADMIN', "
                           "ACT_HORA = ?, ACT_ESTA = 'M' WHERE COD_EMPR = 1 AND COD_EMPL = ? AND "
                           "NRO_CONT = '1'",
                           -1, &update, nullptr),
        db, "prepare update");
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO NM_HSUEL (COD_EMPR, RMT_HSUE, COD_EMPL, NRO_CONT, "
                           "SUE_BASI, FEC_NOVE, OBS_ERVA, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES "
                           "(1, ?, ?, '1', ?, ?, 'ACTUALIZACION EN CONTRATOS', 'ADMIN', ?, 'A')",
                           -1, &salary, nullptr),
        db, "prepare salary");
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO NM_HOCOF (COD_EMPR, RMT_HOCO, COD_EMPL, NRO_CONT, "
                           "NUM_CONC, FEC_NOVE, VAL_CONC, CAN_CONC, SUE_BASI, COD_CARG, "
                           "ACT_USUA, ACT_HORA, ACT_ESTA, EST_NOVE) VALUES (1, ?, ?, '1', 4, ?, "
                           "400, 0, ?, 'GER01', 'ADMIN', ?, 'A', 'A')",
                           -1, &conceptRow, nullptr),
        db, "prepare conceptRow");
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kContracts; ++i) {
    const double employee = 1 + i;
    const double amount = 1100;
    // The seeded salary of 1000 plus the same raise of 100 that the module's loop applies.
    const double date = contractstest::kStart.Value;
    // One transaction per contract mirrors saving one by one; a single transaction around the loop
    // would make the raw side cheaper and raise the ratio.
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_bind_double(update, 1, amount);
    sqlite3_bind_double(update, 2, date);
    sqlite3_bind_double(update, 3, date);
    sqlite3_bind_double(update, 4, employee);
    Check(sqlite3_step(update), db, "update");
    sqlite3_reset(update);
    // One row per contract lets the loop index serve as a unique row number, from 1 upwards.
    sqlite3_bind_int(salary, 1, 1 + i);
    sqlite3_bind_double(salary, 2, employee);
    sqlite3_bind_double(salary, 3, amount);
    sqlite3_bind_double(salary, 4, date);
    sqlite3_bind_double(salary, 5, date);
    Check(sqlite3_step(salary), db, "salary");
    sqlite3_reset(salary);
    sqlite3_bind_int(conceptRow, 1, 1 + i);
    sqlite3_bind_double(conceptRow, 2, employee);
    // Here the date comes before the amount, the reverse of the salary insert, following the
    // column order of the statement.
    sqlite3_bind_double(conceptRow, 3, date);
    sqlite3_bind_double(conceptRow, 4, amount);
    sqlite3_bind_double(conceptRow, 5, date);
    Check(sqlite3_step(conceptRow), db, "conceptRow");
    sqlite3_reset(conceptRow);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  }
  const double seconds = Since(start);
  // SQLite refuses to close a connection that still has unfinalized statements.
  sqlite3_finalize(update);
  sqlite3_finalize(salary);
  sqlite3_finalize(conceptRow);
  sqlite3_close(db);
  return seconds;
}

}  // namespace

int main() {
  long roundTrips = 0;
  const double module = SaveThroughTheModule(roundTrips);
  const double raw = WriteRaw();
  std::printf("saves through the module: %d contracts in %.3f s (%.1f round trips per save)\n",
              kContracts, module, static_cast<double>(roundTrips) / kContracts);
  std::printf("raw prepared SQL:         %d contracts in %.3f s\n", kContracts, raw);
  // With 2.5 s for the module and 0.05 s for raw SQL this prints 50.0; the higher the figure, the
  // more the module adds.
  std::printf("ratio: %.1f\n", module / raw);
  return 0;
}
