// Two workstations on one server program, each a process of its own that
// loads the module and signs in: what one saves the other sees after a
// refresh; the same column of one contract changed on both is a conflict the
// second is shown; a network cut during an apply stores nothing and keeps the
// change pending; a server restart is reported and the workstation goes on
// after signing in again. Nothing either side writes names a password or a
// session. Each backend of the server runs the same cases.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Processes.h"
#include "fixtures/Backends.h"
#include "rt/FileContents.h"
#include "rt/Text.h"

namespace {

using namespace std::chrono_literals;
using remotetest::Network;
using remotetest::ServerProcess;
using remotetest::TBackend;
using remotetest::WorkstationProcess;

constexpr const char* kPassword = "Contratos.Demo1";
// The demo company, whose contracts a save accepts as they are: it does not
// demand the whole organisation tree, and they name their pension regime
// and their place in the tree.
constexpr const char* kCompanyRows =
    "UPDATE GN_PELMF SET VAL_VARI = 'N' WHERE COD_VARI = 'Z0000230';"
    "UPDATE NM_CONTR SET REG_PENS = 'N', COD_ARBO = 1, RMT_NIVE = 1, FEC_CESA = FEC_INGR, "
    "FEC_VACA = FEC_INGR "
    "WHERE COD_EMPR = 1;";
constexpr const char* kConflict = "Record not found or changed by another user";

}  // namespace

namespace remotetest {
void PrintTo(const TBackend& backend, std::ostream* out) {
  *out << backend.Name;
}
}  // namespace remotetest

namespace {

class Workstations : public testing::TestWithParam<TBackend> {
 protected:
  void SetUp() override {
    if (GetParam().Name == "PostgreSQL" && !fixtures::PostgresInstalled())
      GTEST_SKIP()
          << "PostgreSQL is not installed: the PostgreSQL run needs the postgresql package";
    std::string pattern = (std::filesystem::temp_directory_path() / "workstations_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    certificate_ = remotetest::MakeCertificate(folder_);
    backendOptions_ = GetParam().Create(folder_, kCompanyRows);
    server_ = std::make_unique<ServerProcess>(backendOptions_, certificate_, ServerLog());
  }
  void TearDown() override {
    if (folder_.empty()) return;
    workstations_.clear();
    server_.reset();
    ExpectNoSecretInAnyLog();
    if (HasFailure()) ShowTranscripts();
    std::filesystem::remove_all(folder_);
  }

  std::string ServerLog() const { return folder_ + "/zappserver.log"; }

  // A workstation signed in as DEMO on port `port` (the server's when 0).
  WorkstationProcess& Workstation(int port = 0) {
    const std::string name = "estacion" + std::to_string(workstations_.size() + 1);
    const std::string folder = folder_ + "/" + name;
    std::filesystem::create_directory(folder);
    workstations_.push_back(std::make_unique<WorkstationProcess>(
        "localhost:" + std::to_string(port ? port : server_->Port()), certificate_.Certificate,
        "DEMO", kPassword, folder, folder + "/" + name + ".log"));
    WorkstationProcess& workstation = *workstations_.back();
    EXPECT_EQ(workstation.SignedIn(), "ingresó\n");
    return workstation;
  }
  // The workstation's list of contracts, on employee `employee`'s contract 1.
  static void OpenContract(WorkstationProcess& workstation, int employee) {
    EXPECT_EQ(workstation.Run("consultar"), "filas: 4\n");
    EXPECT_EQ(workstation.Run("ir " + std::to_string(employee) + " 1"), "en el contrato\n");
  }
  // Saves the contract and returns the messages shown (without the
  // questions every save of an edit asks, answered No).
  static std::string Save(WorkstationProcess& workstation) {
    std::string shown;
    for (const std::string& line : rt::Split(workstation.Run("grabar"), '\n'))
      if (!line.empty() && line.rfind("pregunta: ", 0) != 0) shown += line + "\n";
    return shown;
  }
  // Types `text` as the contract's detail and saves: the messages shown.
  static std::string SaveDetail(WorkstationProcess& workstation, const std::string& text) {
    const std::string typed = workstation.Run("escribir obs_erva " + text);
    return typed + Save(workstation);
  }
  // The detail of employee `employee`'s contract in the workstation's list.
  static std::string Detail(WorkstationProcess& workstation, int employee) {
    EXPECT_EQ(workstation.Run("ir " + std::to_string(employee) + " 1"), "en el contrato\n");
    return workstation.Run("valor obs_erva");
  }
  // The contract's detail as a fresh workstation reads it.
  std::string DetailSeenAfresh(int employee) {
    WorkstationProcess& reader = Workstation();
    EXPECT_EQ(reader.Run("consultar"), "filas: 4\n");
    return Detail(reader, employee);
  }

  // Neither a password nor a session token (64 hexadecimal digits) nor the
  // header that carries it in what the server and the workstations wrote:
  // their output and every file under the test's folder but the database
  // and the key.
  void ExpectNoSecretInAnyLog() {
    const std::regex token("[0-9a-f]{64}");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || extension == ".db" || extension == ".key") continue;
      const std::string written = rt::ReadFileContents(entry.path().string());
      SCOPED_TRACE(entry.path().string());
      EXPECT_EQ(written.find(kPassword), std::string::npos);
      EXPECT_EQ(written.find("zn-session"), std::string::npos);
      EXPECT_FALSE(std::regex_search(written, token));
    }
  }

  // What each workstation printed, for the failure's report.
  void ShowTranscripts() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
      if (entry.path().extension() == ".salida")
        std::cout << entry.path().filename().string() << ":\n"
                  << rt::ReadFileContents(entry.path().string());
  }

  std::string folder_;
  remotetest::TCertificate certificate_;
  std::vector<std::string> backendOptions_;
  std::unique_ptr<ServerProcess> server_;
  std::vector<std::unique_ptr<WorkstationProcess>> workstations_;
};

TEST_P(Workstations, EachSeesTheContractsTheOtherSavedAfterARefresh) {
  WorkstationProcess& ana = Workstation();
  WorkstationProcess& luis = Workstation();
  OpenContract(ana, 1001);
  OpenContract(luis, 1002);
  EXPECT_EQ(SaveDetail(ana, "Revisado por Ana"), "");
  EXPECT_EQ(ana.Run("pendientes"), "pendientes: 0\n");
  EXPECT_EQ(SaveDetail(luis, "Revisado por Luis"), "");

  EXPECT_EQ(Detail(luis, 1001), "valor: \n") << "read before Ana saved";
  EXPECT_EQ(luis.Run("refrescar"), "");
  EXPECT_EQ(Detail(luis, 1001), "valor: Revisado por Ana\n");
  EXPECT_EQ(ana.Run("refrescar"), "");
  EXPECT_EQ(Detail(ana, 1002), "valor: Revisado por Luis\n");
}

// Both read the contract, then change its detail: the second save finds the
// row changed, is shown the conflict by the contract's reconcile handler and
// does not overwrite the first.
TEST_P(Workstations, TheSameColumnChangedOnBothIsAConflictTheSecondIsShown) {
  WorkstationProcess& ana = Workstation();
  WorkstationProcess& luis = Workstation();
  OpenContract(ana, 1001);
  OpenContract(luis, 1001);
  EXPECT_EQ(SaveDetail(ana, "Primero"), "");
  const std::string shown = SaveDetail(luis, "Segundo");
  EXPECT_NE(shown.find("mensaje: El contrato 1 del empleado 1001 no se encontró como se leyó: "
                       "otro usuario lo modificó o lo borró."),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find(kConflict), std::string::npos) << shown;
  EXPECT_EQ(luis.Run("pendientes"), "pendientes: 0\n") << "the refused change is backed out";
  EXPECT_EQ(luis.Run("refrescar"), "");
  EXPECT_EQ(Detail(luis, 1001), "valor: Primero\n");
}

// The network goes while the server waits to write the apply (another writer
// holds the database): the server stores nothing once it can, the
// workstation is told the connection was lost and keeps the change pending,
// and once the network is back it signs in again and saves.
TEST_P(Workstations, ANetworkCutDuringAnApplyStoresNothingAndKeepsTheChangePending) {
  Network network(server_->Port());
  WorkstationProcess& ana = Workstation(network.Port());
  OpenContract(ana, 1001);
  EXPECT_EQ(ana.Run("escribir obs_erva Sin red"), "");
  {
    const std::shared_ptr<void> held = GetParam().HoldWrites(folder_);
    ana.Send("grabar");
    // The save's reads are done and its apply waits on the server.
    network.WaitUntilQuiet(500ms, 3s);
    network.Cut();
    const std::string shown = ana.Answer();
    EXPECT_NE(shown.find("mensaje: Se perdió la conexión con el servidor de aplicaciones"),
              std::string::npos)
        << shown;
    // The server sees its workstation gone before it may write.
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_EQ(ana.Run("pendientes"), "pendientes: 1\n");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(DetailSeenAfresh(1001), "valor: \n");

  // The person goes on: the first step that reaches the server again is told
  // the session went and signs in again; then the typing is saved with the
  // change kept pending.
  std::string shown;
  for (int i = 0; i < 20; ++i) {
    shown = ana.Run("escribir obs_erva Con red");
    if (shown.find("Se perdió") == std::string::npos) break;
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_NE(shown.find("Se ingresó de nuevo al sistema: repita la operación"), std::string::npos)
      << shown;
  EXPECT_EQ(ana.Run("pendientes"), "pendientes: 1\n");
  EXPECT_EQ(SaveDetail(ana, "Con red"), "");
  EXPECT_EQ(ana.Run("pendientes"), "pendientes: 0\n");
  EXPECT_EQ(DetailSeenAfresh(1001), "valor: Con red\n");
}

// The server goes down and comes back: the workstation is told the
// connection went, then that the session went and that it signed in again,
// and the person queries and saves again.
TEST_P(Workstations, AServerRestartIsReportedAndTheWorkstationGoesOnAfterSigningInAgain) {
  WorkstationProcess& ana = Workstation();
  OpenContract(ana, 1001);
  const int port = server_->Port();
  server_->Kill(SIGKILL);
  EXPECT_NE(ana.Run("consultar")
                .find("mensaje: Se perdió la conexión con el servidor de "
                      "aplicaciones localhost:" +
                      std::to_string(port)),
            std::string::npos);
  server_ = std::make_unique<ServerProcess>(backendOptions_, certificate_, ServerLog(), port);

  std::string shown;
  for (int i = 0; i < 20; ++i) {
    shown = ana.Run("consultar");
    if (shown.find("Se perdió") == std::string::npos) break;
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_NE(shown.find("mensaje: El servidor de aplicaciones localhost:" + std::to_string(port) +
                       " cerró la sesión (se reinició o se cortó la conexión). Se ingresó de "
                       "nuevo al sistema: repita la operación"),
            std::string::npos)
      << shown;
  OpenContract(ana, 1001);
  EXPECT_EQ(SaveDetail(ana, "Tras el reinicio"), "");
  EXPECT_EQ(DetailSeenAfresh(1001), "valor: Tras el reinicio\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, Workstations,
                         testing::Values(remotetest::SqliteBackend(),
                                         remotetest::PostgresBackend()),
                         [](const testing::TestParamInfo<TBackend>& backend) {
                           return backend.param.Name;
                         });

}  // namespace
