// Workstations on one application server process: signing in, each session's
// own transaction, the rows one saves seen by the other, a dropped connection
// that leaves nothing half-written, and a server gone that the workstation is
// told of. The server runs in the test's process over a database file, on a
// loopback port, with a self-signed certificate the test makes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grpcpp/grpcpp.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Processes.h"
#include "appserver/SqliteAppServer.h"
#include "data/ClientDataSet.h"
#include "fixtures/Raised.h"
#include "fixtures/ServerFixture.h"
#include "host/SignIn.h"
#include "remote/AppServerService.h"
#include "remote/KeepAlive.h"
#include "remote/RemoteAppServer.h"
#include "remote/Wire.h"
#include "rt/FileContents.h"
#include "suite/EmbeddedServer.h"

namespace {

// The password user DEMO signs in with, both by default in `Workstation` and in the sign-in made
// on the raw stub. The log test also searches for it in the server program's output.
constexpr const char* kDemoPassword = "Contratos.Demo1";

// A port of the loopback interface nobody listens on now.
int FreePort() {
  // The port field stays zero from the braces below, so `bind` has the system pick a port and
  // `getsockname` reads back which one. The probe doesn't listen, and it closes before returning
  // because the server program has to bind the same port itself.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  close(probe);
  return ntohs(address.sin_port);
}

// A database file with the demo company and a server process's service on
// it, listening on a free loopback port with a certificate for "localhost".
class RemoteServerWorld : public testing::Test {
 protected:
  RemoteServerWorld() {
    // `mkdtemp` overwrites the six X's in place, so it needs a modifiable string, not a constant
    // one. Each test constructs its own fixture and so works in its own folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "remote_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    location_ = {folder_, fixtures::SourceFile("db")};
    {
      // The block closes this first server before `Start` opens the database for the service. Here
      // a missing database is created; the service's own opening in `Start` doesn't ask for that.
      auto server = suite::OpenEmbeddedServer(location_, "demo", suite::TMissingDatabase::Create);
      dynamic_cast<appserver::SqliteAppServer&>(*server).Execute(
          rt::ReadFileContents(fixtures::SourceFile("db/demo.sql")));
    }
    certificate_ = folder_ + "/servidor.pem";
    key_ = folder_ + "/servidor.key";
    // `-nodes` leaves the key without a passphrase, so gRPC can read it as it stands. The
    // alternative name is what a client compares with the host it dialled, which is why clients
    // here dial "localhost" and not 127.0.0.1. Being self-signed, the certificate also serves the
    // clients as the root they trust.
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
        " -addext subjectAltName=DNS:localhost -keyout " +
        key_ + " -out " + certificate_ + " 2>/dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0);
    Start();
  }
  ~RemoteServerWorld() override {
    // The server and its sessions go first, so the database isn't in use when its folder is
    // deleted.
    Stop();
    std::filesystem::remove_all(folder_);
  }

  // Can be called again after `Stop`. The first time `port_` is 0 and the system chooses a port;
  // `port_` then keeps that number, so a later call listens on the same one and existing
  // workstations find the server at the address they already have.
  void Start() {
    // The service receives functions, not an open server: one opens the database, the other checks
    // a user and password. The first captures the fixture, so the service must be gone before the
    // fixture's members are.
    service_ = std::make_unique<remote::AppServerService>(
        [this] { return suite::OpenEmbeddedServer(location_, "demo"); },
        [](data::IAppServer& server, const std::string& user, const std::string& password) {
          return host::CheckPassword(server, user, password);
        });
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back(
        {rt::ReadFileContents(key_), rt::ReadFileContents(certificate_)});
    grpc::ServerBuilder builder;
    // The address text is built from the old `port_`; `BuildAndStart` then writes the bound port
    // back through the pointer. It writes 0 when binding fails, which the assertion at the end
    // catches.
    builder.AddListeningPort("127.0.0.1:" + std::to_string(port_), grpc::SslServerCredentials(tls),
                             &port_);
    // The builder keeps a plain pointer, so `service_` must outlive `server_`.
    builder.RegisterService(service_.get());
    // Ping settings belong to the builder, so they must be in place before `BuildAndStart`. The
    // silent network test depends on them to end its session.
    remote::KeepAlive(builder);
    server_ = builder.BuildAndStart();
    ASSERT_NE(port_, 0);
  }

  // Does nothing when no server runs, so a test may stop the server itself and the destructor can
  // still call this.
  void Stop() {
    if (!server_) return;
    service_->EndSessions();
    // Calls still running get 200 ms to finish, after which gRPC cancels them. Without a deadline,
    // a call that stays open would hold the shutdown.
    server_->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(200));
    // The server goes before the service whose methods it calls.
    server_.reset();
    service_.reset();
  }

  remote::TRemoteServer Where() const {
    return {"localhost:" + std::to_string(port_), certificate_, {}};
  }
  // The constructor signs in, so a wrong password raises here, and each call that returns holds a
  // session separate from the others.
  std::unique_ptr<remote::RemoteAppServer> Workstation(
      const std::string& password = kDemoPassword) {
    return std::make_unique<remote::RemoteAppServer>(Where(), "DEMO", password);
  }

  // Who last changed employee `code`'s row, as a fresh query through
  // `server` reads it.
  static std::string StampOf(data::IAppServer& server, int code) {
    data::TParams params;
    params.CreateParam(data::TFieldType::Integer, "P").SetAsInteger(code);
    const data::TDataPacket packet = server.GetRecords(
        "DtsPTemporal", "SELECT ACT_USUA FROM BI_EMPLE WHERE COD_EMPL = :P", params);
    // A missing row gives "(ninguno)", which keeps it apart from a row whose stamp is empty, as
    // the demo rows used here are at first.
    return packet.RowCount() == 1 ? packet.At(0, 0).AsString() : std::string("(ninguno)");
  }

  // Stamps employee `code`'s row with `user` through a client data set on
  // `server`, applying at once.
  static void Stamp(data::IAppServer& server, int code, const std::string& user) {
    // A failed assertion in this function returns from it alone; the calling test records the
    // failure and goes on.
    data::TClientDataSet employees;
    employees.SetRemoteServer(&server);
    employees.SetProviderName("DtsPUpHoja");
    employees.SetCommandText(
        "SELECT COD_EMPR, COD_EMPL, ACT_USUA, ACT_HORA, ACT_ESTA FROM BI_EMPLE WHERE COD_EMPL = " +
        std::to_string(code));
    employees.Open();
    employees.Edit();
    employees.FieldByName("ACT_USUA").SetAsString(user);
    // `Post` puts the change in the data set's local log; the server hears of it at
    // `ApplyUpdates`. The argument 0 tolerates no errors, and the result is the number of rows
    // that failed. If the session has a transaction open, the change becomes part of it.
    employees.Post();
    ASSERT_EQ(employees.ApplyUpdates(0), 0);
  }

  std::string folder_;
  suite::TServerLocation location_;
  std::string certificate_;
  std::string key_;
  // 0 until the first `Start`, then the same port for the rest of the test.
  int port_ = 0;
  std::unique_ptr<remote::AppServerService> service_;
  // Declared after `service_`, so it is also destroyed before it.
  std::unique_ptr<grpc::Server> server_;
};

TEST_F(RemoteServerWorld, AWorkstationSignsInOnlyWithTheRightPassword) {
  EXPECT_EQ(fixtures::Raised([&] { Workstation("otra-clave"); }), "Usuario o clave no válidos");
  auto workstation = Workstation();
  // One refused sign-in and one accepted give a count of 1: the refused one left no session
  // behind.
  EXPECT_EQ(service_->SessionCount(), 1u);
  EXPECT_EQ(workstation->DriverName(), "MSSQL");
  // An unstamped demo row reads as empty text; later tests compare with "" to show that a change
  // was not kept.
  EXPECT_EQ(StampOf(*workstation, 1001), "");
}

TEST_F(RemoteServerWorld, ACallWithoutAValidSessionIsRefused) {
  auto channel = grpc::CreateChannel("localhost:" + std::to_string(port_),
                                     grpc::SslCredentials(grpc::SslCredentialsOptions{
                                         rt::ReadFileContents(certificate_), "", ""}));
  // The raw stub stands in for `RemoteAppServer`, which signs in by itself, so that the session
  // token can be left out or invented.
  auto stub = zn::remote::AppServer::NewStub(channel);
  for (const char* token : {"", "0123456789abcdef"}) {
    // A gRPC client context serves a single call, so each round makes its own. The empty token
    // sends no session metadata at all, while the other sends one that no sign-in gave out.
    grpc::ClientContext context;
    if (*token) context.AddMetadata("zn-session", token);
    zn::remote::MethodRequest request;
    request.set_method("BuscarFechaServidor");
    zn::remote::MethodReply reply;
    EXPECT_EQ(stub->CallMethod(&context, request, &reply).error_code(),
              grpc::StatusCode::UNAUTHENTICATED)
        << token;
  }
}

TEST_F(RemoteServerWorld, ValuesTravelWithTheirKinds) {
  auto workstation = Workstation();
  data::TParams params;
  params.CreateParam(data::TFieldType::Date, "D").SetAsDate(rt::TDateTime(46000));
  // The ñ takes more than one byte in UTF-8, so a wrong conversion on the way there or back would
  // change the text.
  params.CreateParam(data::TFieldType::String, "T").SetAsString("Peña");
  const data::TDataPacket packet =
      workstation->GetRecords("DtsPTemporal", "SELECT :D AS D, :T AS T, NULL AS N", params);
  ASSERT_EQ(packet.RowCount(), 1u);
  EXPECT_EQ(packet.At(0, 1).AsString(), "Peña");
  EXPECT_TRUE(packet.At(0, 2).IsNull());
  std::vector<rt::Variant> args{rt::Variant()};
  const rt::Variant now = workstation->CallMethod("BuscarFechaServidor", args);
  EXPECT_GT(now.AsDateTime().Value, 46000.0);
}

TEST_F(RemoteServerWorld, EachWorkstationSeesWhatTheOtherSaved) {
  auto first = Workstation();
  auto second = Workstation();
  // Each workstation writes a different row, so neither holds an outdated copy of what it changes.
  // `StampOf` queries afresh, so it shows the saved row and not a cached one.
  Stamp(*first, 1001, "ANA");
  EXPECT_EQ(StampOf(*second, 1001), "ANA");
  Stamp(*second, 1002, "LUIS");
  EXPECT_EQ(StampOf(*first, 1002), "LUIS");
}

// Both workstations read the row, then change the same column: the second
// apply is a conflict, not a silent overwrite of the first.
TEST_F(RemoteServerWorld, TheSameColumnChangedOnTwoWorkstationsIsAConflict) {
  auto first = Workstation();
  auto second = Workstation();
  auto open = [](data::TClientDataSet& employees, data::IAppServer& server) {
    employees.SetRemoteServer(&server);
    employees.SetProviderName("DtsPUpHoja");
    employees.SetCommandText(
        "SELECT COD_EMPR, COD_EMPL, ACT_USUA, ACT_HORA, ACT_ESTA FROM BI_EMPLE "
        "WHERE COD_EMPL = 1001");
    employees.Open();
  };
  // Both data sets open before either changes anything, so both remember an empty stamp. The first
  // apply turns it into "ANA"; the second still expects the empty value, finds "ANA" and is
  // refused, so `ApplyUpdates` returns 1 and "ANA" stays.
  data::TClientDataSet mine, theirs;
  open(mine, *first);
  open(theirs, *second);
  mine.Edit();
  mine.FieldByName("ACT_USUA").SetAsString("ANA");
  mine.Post();
  ASSERT_EQ(mine.ApplyUpdates(0), 0);
  std::string conflict;
  // Must be set before `ApplyUpdates`, which calls it for the row in conflict. `Cancel` gives up
  // the pending "LUIS".
  theirs.OnReconcileError = [&conflict](data::TDataSet&, const data::EReconcileError& error,
                                        data::TUpdateKind, data::TReconcileAction& action) {
    conflict = error.what();
    action = data::TReconcileAction::Cancel;
  };
  theirs.Edit();
  theirs.FieldByName("ACT_USUA").SetAsString("LUIS");
  theirs.Post();
  EXPECT_EQ(theirs.ApplyUpdates(0), 1);
  EXPECT_NE(conflict.find("changed by another user"), std::string::npos) << conflict;
  EXPECT_EQ(StampOf(*second, 1001), "ANA");
}

TEST_F(RemoteServerWorld, ATransactionIsItsSessionsAndGoesWithIt) {
  auto second = Workstation();
  {
    auto first = Workstation();
    first->BeginTransaction();
    EXPECT_TRUE(first->InTransaction());
    // The stamp is applied but not committed. Its own session reads it back, and the end of the
    // block destroys the workstation with the transaction still open, so the other session then
    // finds the row as it was.
    Stamp(*first, 1001, "SINCONF");
    EXPECT_EQ(StampOf(*first, 1001), "SINCONF");
  }
  EXPECT_EQ(StampOf(*second, 1001), "");
  EXPECT_EQ(service_->SessionCount(), 1u);
}

// The workstation's process dies or its network goes: its attendance ends
// without a sign-out, and the server undoes what it left open.
TEST_F(RemoteServerWorld, ADroppedConnectionRollsBackWhatItLeftOpen) {
  auto channel = grpc::CreateChannel("localhost:" + std::to_string(port_),
                                     grpc::SslCredentials(grpc::SslCredentialsOptions{
                                         rt::ReadFileContents(certificate_), "", ""}));
  // With the raw stub the test holds the attendance call itself and can break it off without
  // signing out.
  auto stub = zn::remote::AppServer::NewStub(channel);
  zn::remote::SignInRequest signIn;
  signIn.set_user("DEMO");
  signIn.set_password(kDemoPassword);
  zn::remote::SignInReply session;
  {
    grpc::ClientContext context;
    ASSERT_TRUE(stub->SignIn(&context, signIn, &session).ok());
  }
  // This context must live as long as the attendance stream, since cancelling it is how the test
  // drops the connection.
  grpc::ClientContext attendance;
  attendance.AddMetadata("zn-session", session.session());
  auto attending = stub->Attend(&attendance, zn::remote::Empty());
  {
    grpc::ClientContext context;
    context.AddMetadata("zn-session", session.session());
    zn::remote::TransactionRequest begin;
    zn::remote::TransactionReply reply;
    ASSERT_TRUE(stub->Transaction(&context, begin, &reply).ok());
  }
  {
    grpc::ClientContext context;
    context.AddMetadata("zn-session", session.session());
    zn::remote::MethodRequest request;
    request.set_method("EjecutarSQL");
    zn::remote::MethodReply reply;
    // The method takes three arguments: an array of statements and two nulls. A result of 0 means
    // the insert worked; otherwise the failure prints the third argument as it came back in the
    // reply.
    remote::ToWire(rt::Variant(rt::Variant::Array{
                       "INSERT INTO GN_WUGRU (COD_EMPR, COD_GUSW, COD_USUA, TIP_EMPL, ACT_USUA) "
                       "VALUES (1, 1, '9', 'E', 'A MEDIAS')"}),
                   *request.add_args());
    remote::ToWire(rt::Variant(), *request.add_args());
    remote::ToWire(rt::Variant(), *request.add_args());
    ASSERT_TRUE(stub->CallMethod(&context, request, &reply).ok());
    EXPECT_EQ(remote::FromWire(reply.result()).AsInteger(), 0)
        << remote::FromWire(reply.args(2)).AsString();
  }
  EXPECT_EQ(service_->SessionCount(), 1u);
  // `Finish` returns once the client's side of the call is over, but the server ends the session
  // in its own time. Hence the wait of up to 50 rounds of 20 ms, one second in all.
  attendance.TryCancel();
  attending->Finish();
  for (int i = 0; i < 50 && service_->SessionCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(service_->SessionCount(), 0u);
  // A new session counts the rows, so zero means the insert was undone, not just hidden from
  // others by an open transaction.
  auto other = Workstation();
  const data::TDataPacket rows = other->GetRecords(
      "DtsPTemporal", "SELECT COUNT(*) FROM GN_WUGRU WHERE ACT_USUA = 'A MEDIAS'", {});
  EXPECT_EQ(rows.At(0, 0).AsInteger(), 0);
}

// A network that falls silent, with no end told, is noticed by the server
// through its pings: the session ends and its open transaction is rolled
// back, so other workstations are not held by its locks.
TEST_F(RemoteServerWorld, ASilentNetworkEndsTheSessionAndRollsBackItsTransaction) {
  // The TLS bytes pass through unchanged and the workstation still dials "localhost", so the
  // server's certificate stays valid on this other port. Declared before `silent`, the network
  // outlives the workstation that uses it.
  remotetest::Network network(port_);
  remote::RemoteAppServer silent({"localhost:" + std::to_string(network.Port()), certificate_, {}},
                                 "DEMO", kDemoPassword);
  silent.BeginTransaction();
  Stamp(silent, 1001, "A MEDIAS");
  ASSERT_EQ(service_->SessionCount(), 1u);
  network.FallSilent();
  // The limit is three full rounds of ping and wait for its answer, so it follows the keep-alive
  // constants if they change. The loop stops as soon as the session is gone.
  const auto limit =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(3 * (remote::kKeepAlivePingMs + remote::kKeepAliveAnswerMs));
  while (service_->SessionCount() > 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(service_->SessionCount(), 0u);
  auto other = Workstation();
  EXPECT_NE(StampOf(*other, 1001), "A MEDIAS");
  // Writing the same row shows more than the rollback: a lock left by the silent session would get
  // in this write's way.
  Stamp(*other, 1001, "OTRA");
  EXPECT_EQ(StampOf(*other, 1001), "OTRA");
}

// The network goes between an edit and its apply: nothing is applied, and the
// change stays pending in the data set's change log for the next try.
TEST_F(RemoteServerWorld, AnApplyWhoseServerWentKeepsTheChangePending) {
  // The data set keeps a pointer to this workstation, so the workstation is declared first and
  // destroyed last.
  auto workstation = Workstation();
  data::TClientDataSet employees;
  employees.SetRemoteServer(workstation.get());
  employees.SetProviderName("DtsPUpHoja");
  employees.SetCommandText(
      "SELECT COD_EMPR, COD_EMPL, ACT_USUA, ACT_HORA, ACT_ESTA FROM BI_EMPLE WHERE COD_EMPL = "
      "1001");
  employees.Open();
  employees.Edit();
  employees.FieldByName("ACT_USUA").SetAsString("ANA");
  employees.Post();
  // Stopped after `Post` and before the apply, so the change exists in the local log alone.
  Stop();
  const std::string message = fixtures::Raised([&] { employees.ApplyUpdates(0); });
  EXPECT_NE(message.find("Se perdió la conexión"), std::string::npos) << message;
  EXPECT_GT(employees.ChangeCount(), 0);
  Start();
  // A new workstation on the restarted server reads the database itself, where the stamp is still
  // empty.
  auto other = Workstation();
  EXPECT_EQ(StampOf(*other, 1001), "");
}

TEST_F(RemoteServerWorld, AServerThatWentIsReportedAndTheWorkstationSignsInAgainOnItsReturn) {
  auto workstation = Workstation();
  Stop();
  const std::string message = fixtures::Raised([&] { StampOf(*workstation, 1001); });
  EXPECT_NE(message.find("Se perdió la conexión con el servidor de aplicaciones"),
            std::string::npos)
      << message;
  Start();
  // Once the connection is back, the old session is reported gone and the
  // workstation signs in again.
  std::string ended;
  // Tries for about five seconds, 50 rounds with 100 ms between them. "Se perdió" means the
  // connection isn't back yet; any other outcome, even a call that raises nothing, ends the loop,
  // and the checks below judge it.
  for (int i = 0; i < 50; ++i) {
    ended = fixtures::Raised([&] { StampOf(*workstation, 1001); });
    if (ended.find("Se perdió") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(ended.find("cerró la sesión"), std::string::npos) << ended;
  EXPECT_NE(ended.find("Se ingresó de nuevo al sistema: repita la operación"), std::string::npos)
      << ended;
  // The restarted service began with no sessions, so the one counted is the workstation's new
  // sign-in. The call that met the ended session was not repeated for the user, so the test makes
  // it again below.
  EXPECT_EQ(service_->SessionCount(), 1u);
  EXPECT_EQ(StampOf(*workstation, 1001), "");
  Stamp(*workstation, 1001, "ANA");
  EXPECT_EQ(StampOf(*Workstation(), 1001), "ANA");
}

// The server ended the session while the workstation was inside a
// transaction: the transaction went with it, and the workstation knows.
TEST_F(RemoteServerWorld, ASessionEndedByTheServerLeavesNoTransactionBehind) {
  auto workstation = Workstation();
  workstation->BeginTransaction();
  Stamp(*workstation, 1001, "SINCONF");
  // Ends the sessions while the server keeps running: the connection holds, and what the
  // workstation meets is a lost session, not a lost server.
  service_->EndSessions();
  EXPECT_NE(fixtures::Raised([&] { workstation->Commit(); }).find("cerró la sesión"),
            std::string::npos);
  EXPECT_FALSE(workstation->InTransaction());
  // The same workstation can query again, and the empty stamp shows that "SINCONF" was not
  // committed by the failed `Commit`.
  EXPECT_EQ(StampOf(*workstation, 1001), "");
}

// The server program as an administrator starts it: what it writes while
// workstations sign in and work names neither a password nor a session.
TEST_F(RemoteServerWorld, TheServerProgramLogsNoPasswordAndNoSession) {
  // The fixture's own server keeps `port_`, so the program needs another port. Both work on the
  // same database folder.
  const int port = FreePort();
  const std::string log = folder_ + "/zappserver.log";
  const std::string program = std::string(ZN_LIB_DIR) + "/zappserver";
  const std::vector<std::string> arguments = {program,
                                              "--datos",
                                              folder_,
                                              "--db",
                                              location_.SchemaFolder,
                                              "--alias",
                                              "demo",
                                              "--escuchar",
                                              "127.0.0.1:" + std::to_string(port),
                                              "--certificado",
                                              certificate_,
                                              "--clave-privada",
                                              key_};
  // Makes an empty log before the fork, so the wait below has a file to read even if the child
  // hasn't opened it yet.
  std::ofstream(log).close();
  const pid_t server = fork();
  if (server == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    // `execv` wants modifiable pointers and a null at the end. They point into `arguments`, which
    // stays alive until the program replaces this process.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached when `execv` fails. `_exit` ends the child at once, without running the test
    // program's exit handlers a second time.
    _exit(127);
  }
  // Waits up to about five seconds, 100 rounds of 50 ms, for the program to write that it is
  // listening; signing in earlier would find nobody on the port.
  for (int i = 0; i < 100 && rt::ReadFileContents(log).find("escuchando") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    remote::RemoteAppServer workstation({"localhost:" + std::to_string(port), certificate_, {}},
                                        "DEMO", kDemoPassword);
    Stamp(workstation, 1001, "ANA");
    // A refused sign-in is part of the check, since a rejected password must not reach the log
    // either.
    EXPECT_EQ(fixtures::Raised([&] {
                remote::RemoteAppServer({"localhost:" + std::to_string(port), certificate_, {}},
                                        "DEMO", "Otra.Clave9");
              }),
              "Usuario o clave no válidos");
  }
  kill(server, SIGTERM);
  int status = 0;
  // Waiting for the program to end means the log is complete when it is read.
  waitpid(server, &status, 0);
  const std::string written = rt::ReadFileContents(log);
  // Proves that the output reached the log; with an empty file the searches below would pass
  // without showing anything.
  EXPECT_NE(written.find("escuchando"), std::string::npos) << written;
  for (const char* secret : {kDemoPassword, "Otra.Clave9", "zn-session"})
    EXPECT_EQ(written.find(secret), std::string::npos) << secret << " in " << written;
}

}  // namespace
