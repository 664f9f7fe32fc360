/*
 * Runs the server and the workstation as child processes over a demo database in SQLite or
 * PostgreSQL, with a relay that can break or stall the traffic between a client and the server. A
 * backend's Create fills the database and returns the options that ServerProcess passes on;
 * HoldWrites finds the same database through the same folder, so Create comes first. ServerProcess
 * learns its port from the log, and WorkstationProcess exchanges lines over two pipes, each answer
 * ending with "listo". Network counts its cuts and notes the time of the last byte, which its
 * relay loops share with the calling test.
 */
#include "Processes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "appserver/SqliteAppServer.h"
#include "fixtures/Backends.h"
#include "fixtures/ServerFixture.h"
#include "rt/FileContents.h"
#include "suite/EmbeddedServer.h"

namespace remotetest {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(30);
// Answer spends this on a whole answer; the workstation's destructor allows it anew for each wait.
constexpr int kAnswerLimitMs = 120000;

// Milliseconds on the steady clock, so a change of the system's time neither shortens nor
// stretches a wait.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The environment of this process with `settings` ("NAME=value") over it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    // The "=" is part of the comparison: the setting "HOME=/x" replaces HOME but leaves HOMEPAGE
    // alone.
    for (const std::string& setting : settings)
      replaced = replaced || setting.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) environment.push_back(text);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// The pointers lead into `texts`, which must outlive them unchanged. The null at the end is how
// execve finds the end of the list.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `arguments` (the program first) in `folder` with `settings` in its
// environment, standard input and output on the given descriptors (-1:
// inherited) and standard error on `log`.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder,
            const std::vector<std::string>& settings, int input, int output,
            const std::string& log) {
  // Everything that allocates is built before fork: in a program with threads, the child may hold
  // a copy of a locked heap.
  const std::vector<std::string> environment = EnvironmentWith(settings);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  const int errors = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (input >= 0) dup2(input, 0);
  // Without an output descriptor, standard output joins standard error in the log, where
  // PortListenedIn looks for the port.
  dup2(output >= 0 ? output : errors, 1);
  dup2(errors, 2);
  if (chdir(folder.c_str()) != 0) _exit(126);
  execve(argv[0], argv.data(), envp.data());
  // _exit leaves without running the exit handlers or flushing the buffers copied from the parent.
  _exit(127);
}

// The port the server program says it listens on, in what it wrote to `log`
// after its first `from` bytes.
int PortListenedIn(const std::string& log, size_t from) {
  const std::string said = "escuchando en el puerto ";
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = rt::ReadFileContents(log);
    const size_t at = text.size() > from ? text.find(said, from) : std::string::npos;
    // The line must be complete, or a port half written, say "50" of "50051", would be taken for
    // the whole. atoi stops at the first character that is no digit.
    if (at != std::string::npos && text.find('\n', at) != std::string::npos)
      return std::atoi(text.c_str() + at + said.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the server program did not start: " + rt::ReadFileContents(log));
}

}  // namespace

TBackend SqliteBackend() {
  TBackend backend;
  backend.Name = "SQLite";
  backend.Create = [](const std::string& folder, const std::string& extraSql) {
    const suite::TServerLocation location{folder, fixtures::SourceFile("db")};
    auto server = suite::OpenEmbeddedServer(location, "demo", suite::TMissingDatabase::Create);
    dynamic_cast<appserver::SqliteAppServer&>(*server).Execute(
        rt::ReadFileContents(fixtures::SourceFile("db/demo.sql")) + "\n" + extraSql);
    return std::vector<std::string>{"--datos", folder, "--db", location.SchemaFolder,
                                    "--alias", "demo"};
  };
  backend.HoldWrites = [](const std::string& folder) {
    const std::string file = suite::DatabaseFileOf({folder, fixtures::SourceFile("db")}, "demo");
    sqlite3* db = nullptr;
    // BEGIN IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would take it only at the
    // first write.
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot hold the writes of " + file);
    // The lock lasts as long as any copy of this pointer; the last one to go rolls back and closes
    // the connection.
    return std::shared_ptr<void>(db, [](void* held) {
      auto* writer = static_cast<sqlite3*>(held);
      sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(writer);
    });
  };
  return backend;
}

// The file of a test's folder that names its PostgreSQL database.
std::string PostgresDatabaseFile(const std::string& folder) {
  return folder + "/base-postgres";
}

TBackend PostgresBackend() {
  TBackend backend;
  backend.Name = "PostgreSQL";
  backend.Create = [](const std::string& folder, const std::string& extraSql) {
    const std::string connection = fixtures::NewPostgresDatabase();
    appserver::ServerOptions options = fixtures::MemoryOptions();
    options.PostgresConnection = connection;
    appserver::SqliteAppServer server(std::move(options));
    server.RunScript(rt::ReadFileContents(fixtures::SourceFile("db/demo.sql")));
    server.Execute(extraSql);
    // Leaves the connection string where HoldWrites, which is given only the folder, can read it.
    std::ofstream(PostgresDatabaseFile(folder)) << connection;
    return std::vector<std::string>{"--base-postgres", connection, "--db",
                                    fixtures::SourceFile("db")};
  };
  // A connection of its own locks the contracts against every other writer;
  // readers still read.
  backend.HoldWrites = [](const std::string& folder) {
    const std::string connection = rt::ReadFileContents(PostgresDatabaseFile(folder));
    PGconn* db = PQconnectdb(connection.c_str());
    const auto run = [db](const char* sql) {
      PGresult* result = PQexec(db, sql);
      const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
      PQclear(result);
      return done;
    };
    // LOCK TABLE works only inside a transaction, so BEGIN comes first and the lock stands until
    // the ROLLBACK below.
    if (PQstatus(db) != CONNECTION_OK || !run("BEGIN") ||
        !run("LOCK TABLE nm_contr IN SHARE ROW EXCLUSIVE MODE")) {
      // Copied before PQfinish, which frees the connection together with its message.
      const std::string reason = PQerrorMessage(db);
      PQfinish(db);
      throw std::runtime_error("cannot hold the writes of " + connection + ": " + reason);
    }
    return std::shared_ptr<void>(db, [run](void* held) {
      run("ROLLBACK");
      PQfinish(static_cast<PGconn*>(held));
    });
  };
  return backend;
}

// Makes a self-signed certificate for localhost, valid for one day. Its key has no passphrase, so
// the server can load it unattended.
TCertificate MakeCertificate(const std::string& folder) {
  TCertificate made{folder + "/servidor.pem", folder + "/servidor.key"};
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
      " -addext subjectAltName=DNS:localhost -keyout '" +
      made.Key + "' -out '" + made.Certificate + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl failed");
  return made;
}

ServerProcess::ServerProcess(const std::vector<std::string>& backendOptions,
                             const TCertificate& certificate, const std::string& log, int port) {
  std::vector<std::string> arguments{std::string(ZN_LIB_DIR) + "/zappserver"};
  arguments.insert(arguments.end(), backendOptions.begin(), backendOptions.end());
  for (const std::string& option : {std::string("--escuchar"), "127.0.0.1:" + std::to_string(port),
                                    std::string("--certificado"), certificate.Certificate,
                                    std::string("--clave-privada"), certificate.Key})
    arguments.push_back(option);
  // Where the log starts this time: a restart writes to the same log.
  std::ofstream(log, std::ios::app).close();
  // Measured before the start, so that PortListenedIn skips the port line of an earlier run in the
  // same log.
  const size_t before = rt::ReadFileContents(log).size();
  // `log` must include a folder: "/tmp/t/server.log" gives "/tmp/t" as the working folder.
  const std::string folder = log.substr(0, log.rfind('/'));
  pid_ = Spawn(arguments, folder, {"GRPC_VERBOSITY=DEBUG"}, -1, -1, log);
  port_ = PortListenedIn(log, before);
}

ServerProcess::~ServerProcess() {
  Kill(SIGTERM);
}

// Returns once the process has ended and been reaped. The -1 makes a later call, such as the
// destructor's after a test's own Kill, do nothing instead of signalling a number that may belong
// to another process.
void ServerProcess::Kill(int signal) {
  if (pid_ < 0) return;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

WorkstationProcess::WorkstationProcess(const std::string& server, const std::string& certificate,
                                       const std::string& user, const std::string& password,
                                       const std::string& folder, const std::string& log) {
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
  const std::vector<std::string> arguments{std::string(ZN_LIB_DIR) + "/zworkstation",
                                           "--servidor",
                                           server,
                                           "--usuario",
                                           user,
                                           "--biblioteca",
                                           ZN_LIB_DIR};
  // The child must not keep this side's pipe ends: holding the write end of its own input, it
  // would never see that input end.
  fcntl(toChild[1], F_SETFD, FD_CLOEXEC);
  fcntl(fromChild[0], F_SETFD, FD_CLOEXEC);
  // Its own folder as working, home, temporary and data folder: any file it
  // writes stays where the test reads it.
  pid_ = Spawn(arguments, folder,
               {"HOME=" + folder, "TMPDIR=" + folder, "ZN_DATA_DIR=" + folder,
                "ZN_CERTIFICADO_SERVIDOR=" + certificate, "GRPC_VERBOSITY=DEBUG"},
               toChild[0], fromChild[1], log);
  // The child has its own copies. While this side kept the write end of the output, reading would
  // never report that the child had ended.
  close(toChild[0]);
  close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
  log_ = log;
  const std::string line = password + "\n";
  if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("the workstation took no password");
  // Waits for the first "listo", so the constructor returns with what was printed up to then.
  signedIn_ = Answer();
}

WorkstationProcess::~WorkstationProcess() {
  const std::string line = "salir\n";
  if (write(input_, line.data(), line.size()) < 0) kill(pid_, SIGKILL);
  close(input_);
  // What it prints to its end joins the transcript, kept beside its log.
  char buffer[4096];
  // Reads to the end before waitpid, since a child blocked on a full pipe would never exit. The
  // loop also stops when nothing comes within the limit.
  for (pollfd waiting{output_, POLLIN, 0}; poll(&waiting, 1, kAnswerLimitMs) > 0;) {
    const ssize_t read = ::read(output_, buffer, sizeof buffer);
    if (read <= 0) break;
    transcript_.append(buffer, read);
  }
  close(output_);
  int status = 0;
  waitpid(pid_, &status, 0);
  std::ofstream(log_ + ".salida") << transcript_;
}

// Does not wait, so a test can act while the step runs. Each Send needs its own Answer, or later
// answers pair with the wrong steps.
void WorkstationProcess::Send(const std::string& step) {
  const std::string line = step + "\n";
  if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("the workstation took no step: " + step);
}

// Gathers lines up to "listo", which is left out. Bytes after it stay in `pending_` for the next
// call: "a\nlisto\nb" returns "a\n" and keeps "b".
std::string WorkstationProcess::Answer() {
  std::string answer;
  const int64_t deadline = Now() + kAnswerLimitMs;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line == "listo") return answer;
      answer += line + "\n";
      continue;
    }
    pollfd waiting{output_, POLLIN, 0};
    // The time left shrinks with each round, so a slow trickle of output cannot extend the limit.
    const int64_t left = deadline - Now();
    if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0)
      throw std::runtime_error("the workstation did not answer: " + answer);
    char buffer[4096];
    const ssize_t read = ::read(output_, buffer, sizeof buffer);
    if (read <= 0) throw std::runtime_error("the workstation ended: " + answer);
    pending_.append(buffer, read);
    transcript_.append(buffer, read);
  }
}

std::string WorkstationProcess::Run(const std::string& step) {
  Send(step);
  return Answer();
}

Network::Network(int serverPort)
    : serverPort_(serverPort), peer_([this](int client) { Pass(client); }) {}

// Returns once no byte has passed for `quiet`, or at `limit`, without telling which. With a quiet
// of 200 ms and the last byte at 1000, it returns at about 1200.
void Network::WaitUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const int64_t deadline = Now() + limit.count();
  while (Now() - lastByte_ < quiet.count() && Now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// A count and not a flag: each relay compares it with the value at its own start, so open
// connections end while later ones pass.
void Network::Cut() {
  ++cuts_;
}

// Connections stay open but their bytes are left unread, on new connections too. A Cut still ends
// them.
void Network::FallSilent() {
  silent_ = true;
}

// Relays one connection both ways until either end closes, the network is cut or `peer_` stops. It
// closes the server socket it opened, but only shuts `client` down.
void Network::Pass(int client) {
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(serverPort_));
  if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(server);
    return;
  }
  const int cut = cuts_;
  pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  while (!peer_.Stopping() && cuts_ == cut) {
    if (silent_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    // The short timeout lets an idle connection notice a cut, a silence or a stop within about 20
    // ms.
    if (poll(ends, 2, 20) <= 0) continue;
    bool closed = false;
    for (int i = 0; i < 2; ++i) {
      if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[16384];
      const ssize_t read = ::read(ends[i].fd, buffer, sizeof buffer);
      // Index 1 - i is the opposite end: 0 is the client, 1 the server. A partial write counts as
      // closed, so no stream goes on with bytes missing.
      if (read <= 0 || write(ends[1 - i].fd, buffer, read) != read) {
        closed = true;
        break;
      }
      lastByte_ = Now();
    }
    if (closed) break;
  }
  // A cut network is gone on both sides at once.
  shutdown(client, SHUT_RDWR);
  shutdown(server, SHUT_RDWR);
  close(server);
}

}  // namespace remotetest
