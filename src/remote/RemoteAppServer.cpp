/*
 * Carries out the application server's operations by calling a remote server over a TLS channel.
 * The constructor connects and signs in; after that an operation builds its request, has
 * Connection::Prepare add the session token and a deadline, makes the call, and hands a failed
 * status to Fail, which throws. A background thread keeps the attendance stream open for the
 * session, and it has to be stopped before the session is replaced or the connection destroyed.
 * `inTransaction_` mirrors what the server last reported.
 */
#include "remote/RemoteAppServer.h"

#include <grpcpp/grpcpp.h>
#include <openssl/crypto.h>

#include <cstdlib>
#include <thread>

#include "remote/KeepAlive.h"
#include "remote/Wire.h"
#include "remote/appserver.grpc.pb.h"
#include "rt/Exception.h"
#include "rt/FileContents.h"

namespace remote {

namespace {

constexpr const char* kSessionHeader = "zn-session";
// How long a call waits for the server before it is reported as lost.
constexpr auto kCallDeadline = std::chrono::minutes(5);
// Applies separately to connecting and to signing in, so the constructor may wait about 10 s for
// each.
constexpr auto kConnectDeadline = std::chrono::seconds(10);
// How soon a channel whose server went tries again, and how long a call
// waits for it to reconnect.
constexpr int kReconnectBackoffMs = 250;
constexpr int kMaxReconnectBackoffMs = 2000;
// Longer than the 2 s backoff limit, so that a waiting call normally sees at least one new
// connection attempt.
constexpr auto kReconnectWait = std::chrono::seconds(3);

// Overwrites the bytes before clearing, as clear() alone would leave them in memory.
// OPENSSL_cleanse is used because a plain memset may be optimised away.
void Cleanse(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

std::string TrustedServerCertificate() {
  const char* path = std::getenv("ZN_CERTIFICADO_SERVIDOR");
  // A variable set to nothing counts as missing. The result is the file's path, not its contents.
  if (!path || !*path)
    throw rt::Exception(
        "Falta el certificado del servidor de aplicaciones (ZN_CERTIFICADO_SERVIDOR)");
  return path;
}

// Keeps the user and password after signing in, because Fail needs them to open a new session when
// the server has ended the old one.
struct RemoteAppServer::Connection {
  std::string address;
  std::string user;
  std::string password;
  std::shared_ptr<grpc::Channel> channel;
  std::unique_ptr<zn::remote::AppServer::Stub> stub;
  std::string session;
  // The session's attendance: a stream kept open while the workstation is
  // connected, so that the server sees it go.
  std::unique_ptr<grpc::ClientContext> attendance;
  // Works through `attendance`, so it must be destroyed before that context.
  std::unique_ptr<grpc::ClientReader<zn::remote::Empty>> attending;
  std::thread listener;

  ~Connection() {
    // Comes first: destroying `listener` while it is still joinable would terminate the program.
    StopAttending();
    Cleanse(password);
    Cleanse(session);
  }

  // Takes a fresh context for each call, as gRPC does not allow reusing one. The deadline is set
  // after Reconnect, so the wait for the server does not shorten the call's own time.
  void Prepare(grpc::ClientContext& context) const {
    Reconnect();
    context.AddMetadata(kSessionHeader, session);
    context.set_deadline(std::chrono::system_clock::now() + kCallDeadline);
  }

  // A channel whose server went stays failed until it reconnects: a call
  // made then waits a moment for the server, so that the clerk who repeats
  // an operation once the server is back reaches it.
  void Reconnect() const {
    // Passing true also makes an idle channel start connecting. The result of the wait is ignored,
    // since the call that follows reports the failure in its status.
    const grpc_connectivity_state state = channel->GetState(true);
    if (state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_IDLE)
      channel->WaitForConnected(std::chrono::system_clock::now() + kReconnectWait);
  }

  // Signs the user in on a session of its own and attends it; the driver's
  // name comes back in `driver`.
  grpc::Status SignIn(std::string& driver) {
    // The old stream must end before Attend assigns a new thread to `listener`; assigning over a
    // running one terminates the program.
    StopAttending();
    // Stays empty if the sign-in fails, which tells the destructor that there is no session to
    // sign out of.
    Cleanse(session);
    zn::remote::SignInRequest request;
    request.set_user(user);
    request.set_password(password);
    zn::remote::SignInReply reply;
    grpc::ClientContext context;
    Reconnect();
    context.set_deadline(std::chrono::system_clock::now() + kConnectDeadline);
    const grpc::Status status = stub->SignIn(&context, request, &reply);
    // Done before the status is looked at, so that the request's copy of the password is wiped on
    // failure as well.
    Cleanse(*request.mutable_password());
    if (!status.ok()) return status;
    session = reply.session();
    Cleanse(*reply.mutable_session());
    driver = reply.driver();
    Attend();
    return status;
  }

  // Sets no deadline, unlike the other calls, because the stream has to last as long as the
  // session.
  void Attend() {
    attendance = std::make_unique<grpc::ClientContext>();
    attendance->AddMetadata(kSessionHeader, session);
    attending = stub->Attend(attendance.get(), zn::remote::Empty());
    // The server sends no messages here, so Read blocks until the stream ends. The thread holds a
    // bare pointer to the reader and must be joined before the reader is reset.
    listener = std::thread([reader = attending.get()] {
      zn::remote::Empty beat;
      while (reader->Read(&beat)) {
      }
    });
  }

  // The order matters: cancelling makes the blocked Read return false, the join then waits for the
  // thread, and Finish may follow once no read is pending. Does nothing when no attendance is
  // open, as on the first sign-in.
  void StopAttending() {
    if (!attending) return;
    attendance->TryCancel();
    if (listener.joinable()) listener.join();
    attending->Finish();
    attending.reset();
    attendance.reset();
  }

  std::string LostConnection() const {
    return "Se perdió la conexión con el servidor de aplicaciones " + address +
           "; vuelva a intentarlo en un momento";
  }
};

// If it throws, the destructor of RemoteAppServer does not run, but that of Connection does, and
// it stops the thread and wipes the secrets.
RemoteAppServer::RemoteAppServer(const TRemoteServer& server, const std::string& user,
                                 const std::string& password)
    : connection_(std::make_unique<Connection>()) {
  Connection& c = *connection_;
  c.address = server.Address;
  c.user = user;
  c.password = password;
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = rt::ReadFileContents(server.TrustedCertificate);
  grpc::ChannelArguments arguments;
  // For a server reached by an address that its certificate does not name: the certificate is
  // checked against this name instead.
  if (!server.HostName.empty()) arguments.SetSslTargetNameOverride(server.HostName);
  // Lifts gRPC's 4 MB limit on a received message: a batch of 2000 rows of 3 KB each already takes
  // about 6 MB.
  arguments.SetMaxReceiveMessageSize(-1);
  arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, kReconnectBackoffMs);
  arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, kMaxReconnectBackoffMs);
  KeepAlive(arguments);
  c.channel = grpc::CreateCustomChannel(server.Address, grpc::SslCredentials(tls), arguments);
  // The channel is created without connecting; waiting here tells an unreachable server apart from
  // a refused sign-in.
  if (!c.channel->WaitForConnected(std::chrono::system_clock::now() + kConnectDeadline))
    throw rt::Exception("No se pudo conectar con el servidor de aplicaciones " + server.Address);
  c.stub = zn::remote::AppServer::NewStub(c.channel);
  const grpc::Status status = c.SignIn(driver_);
  // Handled here and not by Fail, which would sign in again with the same rejected password.
  if (status.error_code() == grpc::StatusCode::UNAUTHENTICATED)
    throw rt::Exception("Usuario o clave no válidos");
  if (status.error_code() == grpc::StatusCode::UNAVAILABLE ||
      status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED)
    throw rt::Exception(c.LostConnection());
  if (!status.ok()) throw rt::Exception(status.error_message());
}

RemoteAppServer::~RemoteAppServer() {
  Connection& c = *connection_;
  // A server out of reach ends the session itself when the attendance drops.
  if (c.session.empty() || c.channel->GetState(false) != GRPC_CHANNEL_READY) return;
  grpc::ClientContext context;
  c.Prepare(context);
  // Replaces the five minutes set by Prepare, so that closing does not hang. The status is not
  // looked at: if the sign-out is lost, dropping the attendance ends the session.
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
  zn::remote::Empty none;
  c.stub->SignOut(&context, none, &none);
}

// Throws in every branch; callers count on it not returning, as they would otherwise go on with an
// incomplete reply.
void RemoteAppServer::Fail(const grpc::Status& status) {
  Connection& c = *connection_;
  switch (status.error_code()) {
    case grpc::StatusCode::UNAVAILABLE:
    case grpc::StatusCode::DEADLINE_EXCEEDED:
      throw rt::Exception(c.LostConnection());
    case grpc::StatusCode::UNAUTHENTICATED: {
      // The server ended the session, and rolled back its transaction.
      inTransaction_ = false;
      const std::string ended = "El servidor de aplicaciones " + c.address +
                                " cerró la sesión (se reinició o se cortó la conexión)";
      // The failed operation is not repeated here: the new session starts without a transaction,
      // and earlier steps of the old one are undone. The exception therefore asks the user to
      // repeat it even when the sign-in succeeds.
      if (c.SignIn(driver_).ok())
        throw rt::Exception(ended + ". Se ingresó de nuevo al sistema: repita la operación");
      throw rt::Exception(ended + "; ingrese de nuevo al sistema");
    }
    default:
      throw rt::Exception(status.error_message());
  }
}

data::TDataPacket RemoteAppServer::GetRecords(const std::string& provider,
                                              const std::string& commandText,
                                              const data::TParams& params) {
  zn::remote::GetRecordsRequest request;
  request.set_provider(provider);
  request.set_command_text(commandText);
  ToWire(params, *request.mutable_params());
  grpc::ClientContext context;
  connection_->Prepare(context);
  auto reader = connection_->stub->GetRecords(&context, request);
  data::TDataPacket packet;
  zn::remote::RecordBatch batch;
  // Columns arrive with the first batch, and cells are appended in the order received, row after
  // row.
  while (reader->Read(&batch)) {
    for (const zn::remote::Column& column : batch.columns())
      packet.Columns.push_back(FromWire(column));
    // Each distinct value is kept once, as the embedded server keeps them.
    for (const zn::remote::Value& cell : batch.cells()) packet.Pooled.Append(FromWire(cell));
  }
  // Read returns false both at the end and on a broken stream; Finish tells which. After a failure
  // the rows already received are discarded.
  const grpc::Status status = reader->Finish();
  if (!status.ok()) Fail(status);
  return packet;
}

data::TApplyResult RemoteAppServer::ApplyUpdates(const std::string& provider,
                                                 const data::TDelta& delta, int maxErrors) {
  zn::remote::ApplyRequest request;
  request.set_provider(provider);
  request.set_max_errors(maxErrors);
  ToWire(delta, request);
  zn::remote::ApplyReply reply;
  grpc::ClientContext context;
  connection_->Prepare(context);
  // If the deadline passes, gRPC cancels the call on the server too, and an apply outside a client
  // transaction is then rolled back there.
  const grpc::Status status = connection_->stub->ApplyUpdates(&context, request, &reply);
  if (!status.ok()) Fail(status);
  return FromWire(reply);
}

rt::Variant RemoteAppServer::CallMethod(const std::string& method, std::vector<rt::Variant>& args) {
  zn::remote::MethodRequest request;
  request.set_method(method);
  for (const rt::Variant& arg : args) ToWire(arg, *request.add_args());
  zn::remote::MethodReply reply;
  grpc::ClientContext context;
  connection_->Prepare(context);
  const grpc::Status status = connection_->stub->CallMethod(&context, request, &reply);
  if (!status.ok()) Fail(status);
  // Stops at the shorter list: with 3 arguments and 2 returned, the third keeps its value. A
  // failed call leaves `args` untouched.
  for (size_t i = 0; i < args.size() && i < static_cast<size_t>(reply.args_size()); ++i)
    args[i] = FromWire(reply.args(static_cast<int>(i)));
  return FromWire(reply.result());
}

// Answers from the name stored by the latest sign-in, without a call to the server.
std::string RemoteAppServer::DriverName() const {
  return driver_;
}

void RemoteAppServer::Step(int step) {
  zn::remote::TransactionRequest request;
  request.set_step(static_cast<zn::remote::TransactionRequest::Step>(step));
  zn::remote::TransactionReply reply;
  grpc::ClientContext context;
  connection_->Prepare(context);
  const grpc::Status status = connection_->stub->Transaction(&context, request, &reply);
  if (!status.ok()) Fail(status);
  // Reached after a successful step; a lost connection leaves the previous value, and an ended
  // session has it set to false in Fail.
  inTransaction_ = reply.in_transaction();
}

void RemoteAppServer::BeginTransaction() {
  Step(zn::remote::TransactionRequest::BEGIN);
}

void RemoteAppServer::Commit() {
  Step(zn::remote::TransactionRequest::COMMIT);
}

void RemoteAppServer::Rollback() {
  Step(zn::remote::TransactionRequest::ROLLBACK);
}

}  // namespace remote
