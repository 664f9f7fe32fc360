// What the application server process costs on PostgreSQL over libpq itself:
// 100,000 contracts opened by a workstation through zappserver (gRPC with TLS,
// signed in as the demo user) against libpq reading the same rows into a
// vector, and 10,000 salary changes applied as one delta through the server
// against a prepared UPDATE loop in one transaction. The cluster is a
// throwaway one (scripts/postgres) in a temporary folder. Prints the time of
// each and, last, "ratio: X", the larger of the two ratios.
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appserver/SqlFunctions.h"
#include "appserver/SqliteAppServer.h"
#include "data/Params.h"
#include "remote/RemoteAppServer.h"
#include "rt/Exception.h"
#include "rt/FileContents.h"

namespace {

// Times the same two jobs, a read of all contracts of one company and a batch of salary changes,
// once through the server process and once through bare libpq. main builds the stages in order: a
// cluster, a filled database, the server process on it, then a client signed in to that process.
// Each stage needs the one before it, and scope exit takes them down in reverse. The four timing
// functions return seconds measured after their connection exists, so connecting and signing in
// stay out of the figures. Failures travel as exceptions to main, which prints them and returns 1.
constexpr int kContracts = 100000;
constexpr int kChanges = 10000;
// Both reads select this list, and RawOpen picks its values by position: 7 is SUE_BASI and 9 is
// ACT_HORA. A change of order here has to be carried into RawOpen and RawContract.
constexpr const char* kColumns =
    "COD_EMPR, COD_EMPL, NRO_CONT, TIP_CONT, FEC_INGR, FEC_VENC, COD_CARG, SUE_BASI, IND_ACTI, "
    "ACT_HORA";

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Source(const std::string& relative) {
  return std::string(ZN_SOURCE_DIR) + "/" + relative;
}

// The command goes through the shell, so callers put paths in single quotes to keep spaces intact.
// Any non-zero status becomes an exception.
void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw rt::Exception("Failed: " + command);
}

// The throwaway cluster, removed when the benchmark ends.
struct Cluster {
  std::string Folder;
  explicit Cluster(std::string folder) : Folder(std::move(folder)) {
    Run("'" + Source("scripts/postgres") + "' start '" + Folder + "' >/dev/null");
  }
  ~Cluster() {
    // Calls std::system directly instead of Run, because an exception leaving a destructor during
    // unwinding would end the program.
    std::system(("'" + Source("scripts/postgres") + "' drop '" + Folder + "'").c_str());
  }
  std::string Connection(const std::string& database) const {
    // libpq takes a host that begins with a slash as the directory of a Unix socket, so the
    // cluster's folder serves as the address.
    return "host=" + Folder + " user=postgres dbname=" + database;
  }
};

// Owns one libpq connection for the length of a scope; operator* lends the raw handle for calls
// that need more than Exec.
class Pq {
 public:
  explicit Pq(const std::string& connection) : conn_(PQconnectdb(connection.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) throw rt::Exception(PQerrorMessage(conn_));
  }
  ~Pq() { PQfinish(conn_); }
  PGconn* operator*() const { return conn_; }
  void Exec(const std::string& sql) {
    PGresult* result = PQexec(conn_, sql.c_str());
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    // The text belongs to the result, so it is copied before PQclear frees it.
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (!ok) throw rt::Exception(message);
  }

 private:
  PGconn* conn_;
};

// The demo company with 100,000 contracts of company 1 beside its own.
void FillDatabase(const std::string& connection) {
  appserver::ServerOptions options;
  options.PostgresConnection = connection;
  options.SchemaPath = Source("db/schema.sql");
  options.ProvidersPath = Source("db/providers.txt");
  appserver::SqliteAppServer server(std::move(options));
  server.RunScript(rt::ReadFileContents(Source("db/demo.sql")));
  // Row g gets employee 500000 + g and salary 1000000 + g, so g = 1 is employee 500001 earning
  // 1000001. Both update functions rebuild these keys from the same formula.
  server.Execute(
      "INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, TIP_CONT, FEC_CONT, FEC_INGR, FEC_DEJA, "
      "COD_TNOM, IND_ACTI, ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, COD_CARG, SUE_BASI) "
      "SELECT 1, 500000 + g, '1', 'I', '2024-01-01', '2024-01-01', '2024-01-01', 1, 'A', 'DEMO', "
      "'2024-01-01 08:00:00', 'A', g, 'AUX03', 1000000 + g FROM generate_series(1, " +
      std::to_string(kContracts) + ") g");
  // Gives the planner statistics on the freshly inserted rows before anything is timed.
  server.Execute("ANALYZE");
}

// zappserver on the database, listening on a free port; stopped when the
// benchmark ends.
class ServerProcess {
 public:
  // Makes a one-day certificate for localhost, starts the program with its standard output on a
  // pipe, and blocks until the first line arrives. The port is taken from the end of that line, so
  // once the constructor returns, Address can be dialled.
  ServerProcess(const std::string& connection, const std::string& folder) {
    Run("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext "
        "subjectAltName=DNS:localhost -keyout '" +
        folder + "/k.pem' -out '" + folder + "/c.pem' 2>/dev/null");
    int out[2];
    if (pipe(out) != 0) throw rt::Exception("pipe");
    const std::string program = std::string(ZN_LIB_DIR) + "/zappserver";
    const std::string key = folder + "/k.pem", cert = folder + "/c.pem", db = Source("db");
    std::vector<const char*> argv = {
        program.c_str(), "--base-postgres", connection.c_str(), "--db",
        db.c_str(),      "--escuchar",      "127.0.0.1:0",      "--certificado",
        cert.c_str(),    "--clave-privada", key.c_str(),        nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execv(program.c_str(), const_cast<char* const*>(argv.data()));
      // Reached only if execv fails. _exit ends the child without running the exit handlers it
      // inherited from the parent.
      _exit(127);
    }
    // The parent must drop its copy of the write end; otherwise the read below would never see end
    // of file if the child died without printing a line.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const size_t space = line.rfind(' ');
    if (line.find("escuchando") == std::string::npos || space == std::string::npos)
      throw rt::Exception("zappserver did not start: " + line);
    // Whatever follows the last space is the port.
    Address = "127.0.0.1:" + line.substr(space + 1);
    Certificate = cert;
  }
  ~ServerProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string Address, Certificate;

 private:
  pid_t pid_ = -1;
};

// A contract row as a program reading it with libpq keeps it.
struct RawContract {
  int Company;
  double Employee;
  std::string Number, Type;
  rt::TDateTime Hired, Expires;
  std::string Position;
  double Salary;
  std::string Active;
  rt::TDateTime Stamp;
};

// A null column leaves the date as default-constructed.
rt::TDateTime DateOf(const PGresult* result, int row, int column) {
  rt::TDateTime date;
  if (!PQgetisnull(result, row, column))
    appserver::ParseDateText(PQgetvalue(result, row, column), date);
  return date;
}

// The clock covers the query, the conversion of each text value and the release of the result. A
// failed query yields zero tuples, which main's row count check then turns into an error.
double RawOpen(const std::string& connection, size_t& rows) {
  Pq pq(connection);
  const auto start = std::chrono::steady_clock::now();
  const std::string sql = std::string("SELECT ") + kColumns + " FROM nm_contr WHERE cod_empr = $1";
  const char* values[] = {"1"};
  PGresult* result = PQexecParams(*pq, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
  std::vector<RawContract> contracts;
  contracts.reserve(static_cast<size_t>(PQntuples(result)));
  for (int r = 0; r < PQntuples(result); ++r)
    contracts.push_back({std::atoi(PQgetvalue(result, r, 0)),
                         std::strtod(PQgetvalue(result, r, 1), nullptr), PQgetvalue(result, r, 2),
                         PQgetvalue(result, r, 3), DateOf(result, r, 4), DateOf(result, r, 5),
                         PQgetvalue(result, r, 6), std::strtod(PQgetvalue(result, r, 7), nullptr),
                         PQgetvalue(result, r, 8), DateOf(result, r, 9)});
  PQclear(result);
  rows = contracts.size();
  return Since(start);
}

// BEGIN, the prepare and COMMIT all fall inside the measured time. The new salary 5000000 + k
// differs from the one RemoteUpdates leaves, 3000000 + k, so each statement still changes a value.
double RawUpdates(const std::string& connection) {
  Pq pq(connection);
  const auto start = std::chrono::steady_clock::now();
  pq.Exec("BEGIN");
  PQclear(PQprepare(*pq, "up",
                    "UPDATE nm_contr SET sue_basi = $1 WHERE cod_empr = $2 AND cod_empl = $3 "
                    "AND nro_cont = $4",
                    4, nullptr));
  for (int k = 1; k <= kChanges; ++k) {
    const std::string salary = std::to_string(5000000 + k), employee = std::to_string(500000 + k);
    const char* values[] = {salary.c_str(), "1", employee.c_str(), "1"};
    PGresult* result = PQexecPrepared(*pq, "up", 4, values, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
      throw rt::Exception(PQresultErrorMessage(result));
    PQclear(result);
  }
  pq.Exec("COMMIT");
  return Since(start);
}

double RemoteOpen(remote::RemoteAppServer& server, size_t& rows) {
  data::TParams params;
  params.CreateParam(data::TFieldType::SmallInt, "PCOD_EMPR").Value = 1;
  const auto start = std::chrono::steady_clock::now();
  const data::TDataPacket packet = server.GetRecords(
      "DtsPNmContr",
      std::string("SELECT ") + kColumns + " FROM NM_CONTR WHERE COD_EMPR = :PCOD_EMPR", params);
  rows = packet.RowCount();
  return Since(start);
}

// The salary of 10,000 contracts changed, as the data set's change log sends
// it: the key, the old and the new value.
double RemoteUpdates(remote::RemoteAppServer& server) {
  data::TDelta delta;
  for (const char* name : {"COD_EMPR", "COD_EMPL", "NRO_CONT", "SUE_BASI"}) {
    data::TColumnDesc column;
    column.Name = name;
    delta.Columns.push_back(column);
  }
  // Indexes into Columns: the first three identify the row, and the 3 in each record below is
  // SUE_BASI. For k = 1 the record takes employee 500001 from 1000001 to 3000001.
  delta.KeyColumns = {0, 1, 2};
  for (int k = 1; k <= kChanges; ++k)
    delta.Records.push_back(
        {data::TUpdateKind::Modify, {1, 500000.0 + k, "1"}, {{3, 1000000.0 + k, 3000000.0 + k}}});
  const auto start = std::chrono::steady_clock::now();
  const data::TApplyResult result = server.ApplyUpdates("DtsPNmContr", delta, 0);
  const double seconds = Since(start);
  if (result.ErrorCount() != 0) throw rt::Exception(result.Errors[0].Message);
  return seconds;
}

}  // namespace

int main() {
  try {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_remote_XXXXXX").string();
    // mkdtemp replaces the X characters in place, hence the writable string, and creates the
    // folder open to its owner alone.
    const std::string folder = mkdtemp(pattern.data());
    // The cluster's unprivileged owner reaches its folder inside.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec);
    {
      const Cluster cluster(folder + "/cluster");
      // The temporary connection closes at the end of this statement, before the new database is
      // used.
      Pq(cluster.Connection("postgres")).Exec("CREATE DATABASE zn_bench");
      const std::string database = cluster.Connection("zn_bench");
      FillDatabase(database);
      const ServerProcess process(database, folder);
      // The address is numeric, so the name the certificate carries is passed separately.
      remote::RemoteAppServer server({process.Address, process.Certificate, "localhost"}, "DEMO",
                                     "Contratos.Demo1");
      size_t rawRows = 0, remoteRows = 0;
      // Each side once before it is timed, so that both read warm pages.
      RawOpen(database, rawRows);
      RemoteOpen(server, remoteRows);
      const double rawOpen = RawOpen(database, rawRows);
      const double remoteOpen = RemoteOpen(server, remoteRows);
      // The demo data may add rows of company 1, so the count is checked as a minimum.
      if (rawRows != remoteRows || rawRows < static_cast<size_t>(kContracts))
        throw rt::Exception("The two reads answered different rows");
      // Runs before RawUpdates because the old salaries in its delta are those FillDatabase
      // stored, which holds only until another update touches them.
      const double remoteUpdates = RemoteUpdates(server);
      const double rawUpdates = RawUpdates(database);
      std::printf("open %zu contracts: server %.3f s, libpq %.3f s (%.2fx)\n", rawRows, remoteOpen,
                  rawOpen, remoteOpen / rawOpen);
      std::printf("apply %d changes: server %.3f s, libpq %.3f s (%.2fx)\n", kChanges,
                  remoteUpdates, rawUpdates, remoteUpdates / rawUpdates);
      std::printf("ratio: %.2f\n", std::max(remoteOpen / rawOpen, remoteUpdates / rawUpdates));
    }
    // Comes after the inner block, when the client, the server process and the cluster have
    // already been torn down and no longer use the folder.
    std::filesystem::remove_all(folder);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_remote: %s\n", error.what());
    return 1;
  }
}
