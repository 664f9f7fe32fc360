// The processes of a test of several workstations: the server program on a
// database of a backend, the workstations (each a process that loads the
// module), and a network between a workstation and the server that the test
// can cut. Everything runs on loopback ports chosen by the system, so that
// tests run in parallel.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/LoopbackServer.h"

namespace remotetest {

// The database a server program serves.
struct TBackend {
  std::string Name;
  // Makes the demo company's database under `folder`, with `extraSql` run
  // after the demo rows; returns the server program's options that name it.
  std::function<std::vector<std::string>(const std::string& folder, const std::string& extraSql)>
      Create;
  // Holds back every other writer of that database (a transaction of its
  // own that has written) until the returned object goes.
  std::function<std::shared_ptr<void>(const std::string& folder)> HoldWrites;
};

// The embedded server's database: a SQLite file in the folder.
TBackend SqliteBackend();
// A database of its own on the tests' PostgreSQL cluster (fixtures/Backends.h).
TBackend PostgresBackend();

// A certificate for "localhost" and its key, made with openssl in `folder`.
struct TCertificate {
  std::string Certificate;
  std::string Key;
};
TCertificate MakeCertificate(const std::string& folder);

// The server program (zappserver) with the backend's options, listening on
// 127.0.0.1; its standard output and error go to `log`.
class ServerProcess {
 public:
  // `port` 0: a free port the system chooses.
  ServerProcess(const std::vector<std::string>& backendOptions, const TCertificate& certificate,
                const std::string& log, int port = 0);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return port_; }
  // Ends the program as a crash does (SIGKILL) or as an administrator does
  // (SIGTERM), and waits for it.
  void Kill(int signal);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A workstation: zworkstation signed in on `server` ("host:port", whose
// certificate is the PEM file `certificate`) as `user`, working in `folder`.
// Each step written to it is answered with the lines it prints up to "listo"
// (what the person saw); its standard error goes to `log`, and all it
// printed to `log`.salida when it ends.
class WorkstationProcess {
 public:
  WorkstationProcess(const std::string& server, const std::string& certificate,
                     const std::string& user, const std::string& password,
                     const std::string& folder, const std::string& log);
  ~WorkstationProcess();
  WorkstationProcess(const WorkstationProcess&) = delete;
  WorkstationProcess& operator=(const WorkstationProcess&) = delete;

  // What the sign-in printed.
  const std::string& SignedIn() const { return signedIn_; }
  // Runs `step` and returns what it printed before "listo", one line each.
  std::string Run(const std::string& step);
  // Starts `step` without waiting; Answer() waits for what it printed.
  void Send(const std::string& step);
  std::string Answer();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string log_;
  std::string pending_;
  std::string transcript_;
  std::string signedIn_;
};

// A network between a workstation and the server at `port`: a loopback port
// that passes the bytes both ways, whose connections the test can cut while
// the workstation waits; connections made after a cut pass again.
class Network {
 public:
  explicit Network(int serverPort);
  int Port() const { return peer_.Port(); }
  // Waits until no byte has passed for `quiet` (at most `limit`).
  void WaitUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
  // Closes the connection in progress on both sides.
  void Cut();
  // Passes no more bytes but keeps the connections open, as a pulled cable
  // does: neither end is told.
  void FallSilent();

 private:
  void Pass(int client);

  int serverPort_;
  std::atomic<int> cuts_{0};
  std::atomic<bool> silent_{false};
  std::atomic<int64_t> lastByte_{0};
  fixtures::LoopbackServer peer_;
};

}  // namespace remotetest
