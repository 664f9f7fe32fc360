/*
 * Keeps a table of signed-in sessions by token and runs incoming calls on the backend of the
 * session they name. SignIn fills the table; GetRecords, ApplyUpdates, CallMethod and Transaction
 * go through OnSession, which finds the session, takes its lock and turns exceptions into a
 * status. Attend and SignOut finish in EndSession, while EndSessions empties the whole table.
 * `mutex_` guards the table and each session has a lock for its backend; the table's lock is
 * released before a session's is taken, so a slow call holds up its own session and not the
 * others.
 */
#include "remote/AppServerService.h"

#include <openssl/rand.h>

#include <chrono>
#include <thread>

#include "remote/Wire.h"
#include "rt/Exception.h"

namespace remote {

namespace {

// The client sends its token under this same name, defined separately there; change both together.
// gRPC wants metadata keys in lower case.
constexpr const char* kSessionHeader = "zn-session";
// Rows a batch of a result carries.
constexpr size_t kRowsPerBatch = 2000;
// How often an attendance looks whether its workstation is still there.
constexpr auto kAttendancePoll = std::chrono::milliseconds(100);

// 32 random bytes become 64 hex digits, two per byte with the high half first: 0xA7 gives "a7".
std::string NewToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw rt::Exception("No se pudo crear la sesión");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(2 * sizeof bytes);
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

// The client reacts to this status code by signing in again, so a refusal for another reason needs
// another code.
grpc::Status Refused() {
  return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "Sesión no válida");
}

// Runs a write in a transaction of its own, committed only while the call's
// workstation still waits for the answer: a write whose connection dropped
// meanwhile is undone, so that the workstation, told the connection was
// lost, keeps its changes pending and they are not stored behind its back.
// Inside the client transaction the write is the transaction's, and the
// session's end undoes it with the transaction.
void RunWhileAttended(const grpc::ServerContext& context, data::IAppServer& backend,
                      const std::function<void()>& write) {
  if (backend.InTransaction()) return write();
  backend.BeginTransaction();
  try {
    write();
    // Asked after the write and before the commit, the last moment at which the work can still be
    // undone.
    if (context.IsCancelled())
      throw rt::Exception("La estación de trabajo se desconectó antes de recibir la respuesta");
    backend.Commit();
  } catch (...) {
    // The write or the commit may have failed with the transaction already closed; a rollback then
    // could throw and hide the first error.
    if (backend.InTransaction()) backend.Rollback();
    throw;
  }
}

}  // namespace

// Held by shared_ptr because a call can still be using the session after it has left the table.
// `mutex` guards `backend` and `ended`.
struct AppServerService::Session {
  std::string user;
  std::mutex mutex;
  std::unique_ptr<data::IAppServer> backend;
  // Tells a call that found the session before its removal, and then waited for `mutex`, that the
  // backend is gone.
  bool ended = false;
};

AppServerService::AppServerService(TBackendFactory factory, TPasswordCheck check)
    : factory_(std::move(factory)), check_(std::move(check)) {}

AppServerService::~AppServerService() {
  EndSessions();
}

void AppServerService::EndSessions() {
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions;
  {
    std::lock_guard lock(mutex_);
    // Emptying the table first makes new calls fail at the lookup, and lets the loop wait for
    // running calls without holding `mutex_`.
    sessions.swap(sessions_);
  }
  for (auto& [token, session] : sessions) {
    std::lock_guard lock(session->mutex);
    if (session->backend && session->backend->InTransaction()) session->backend->Rollback();
    session->backend.reset();
    session->ended = true;
  }
}

size_t AppServerService::SessionCount() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::shared_ptr<AppServerService::Session> AppServerService::SessionOf(
    const grpc::ServerContext& context) const {
  const auto& metadata = context.client_metadata();
  const auto found = metadata.find(kSessionHeader);
  if (found == metadata.end()) return nullptr;
  // The metadata value is a view without a closing zero, so its length has to be passed along.
  const std::string token(found->second.data(), found->second.size());
  std::lock_guard lock(mutex_);
  const auto session = sessions_.find(token);
  return session == sessions_.end() ? nullptr : session->second;
}

void AppServerService::EndSession(const std::string& token) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(token);
    // A token that has already been ended is no error: a sign-out and a dropped attendance may
    // both arrive here for the same session.
    if (found == sessions_.end()) return;
    session = found->second;
    sessions_.erase(found);
  }
  // Waits for the session's running call to finish before its backend is taken away.
  std::lock_guard lock(session->mutex);
  try {
    if (session->backend && session->backend->InTransaction()) session->backend->Rollback();
  } catch (const std::exception&) {
    // The backend goes with the session; its connection drops the transaction.
  }
  session->backend.reset();
  session->ended = true;
}

grpc::Status AppServerService::OnSession(const grpc::ServerContext& context,
                                         const std::function<void(data::IAppServer&)>& work) {
  std::shared_ptr<Session> session = SessionOf(context);
  if (!session) return Refused();
  std::lock_guard lock(session->mutex);
  // Checked again under the lock, since the session may have ended between the lookup and this
  // point.
  if (session->ended || !session->backend) return Refused();
  try {
    work(*session->backend);
    return grpc::Status::OK;
  } catch (const std::exception& error) {
    // The client shows the text of an UNKNOWN status as it stands, whereas UNAVAILABLE would be
    // reported there as a lost connection.
    return grpc::Status(grpc::StatusCode::UNKNOWN, error.what());
  }
}

grpc::Status AppServerService::SignIn(grpc::ServerContext*,
                                      const zn::remote::SignInRequest* request,
                                      zn::remote::SignInReply* reply) {
  try {
    auto session = std::make_shared<Session>();
    session->backend = factory_();
    // A refused user leaves nothing behind: the session is not in the table yet, so its backend
    // goes with the local pointer.
    if (!check_(*session->backend, request->user(), request->password()))
      return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "Usuario o clave no válidos");
    session->user = request->user();
    reply->set_driver(session->backend->DriverName());
    const std::string token = NewToken();
    reply->set_session(token);
    std::lock_guard lock(mutex_);
    // Entered last, when backend and user are set, so that no call can find a half-made session.
    sessions_.emplace(token, std::move(session));
    return grpc::Status::OK;
  } catch (const std::exception& error) {
    return grpc::Status(grpc::StatusCode::UNAVAILABLE, error.what());
  }
}

// Writes nothing to the stream; its being open is the signal. It occupies a server thread for as
// long as the workstation stays connected.
grpc::Status AppServerService::Attend(grpc::ServerContext* context, const zn::remote::Empty*,
                                      grpc::ServerWriter<zn::remote::Empty>*) {
  std::shared_ptr<Session> session = SessionOf(*context);
  if (!session) return Refused();
  const auto& metadata = context->client_metadata();
  const auto found = metadata.find(kSessionHeader);
  // `found` is valid here, because SessionOf has just found the session through the same header.
  const std::string token(found->second.data(), found->second.size());
  while (!context->IsCancelled()) {
    {
      // A running call holds this lock, so a disconnection during it is acted on when the call
      // returns.
      std::lock_guard lock(session->mutex);
      if (session->ended) return grpc::Status::OK;
    }
    std::this_thread::sleep_for(kAttendancePoll);
  }
  EndSession(token);
  return grpc::Status::CANCELLED;
}

grpc::Status AppServerService::GetRecords(grpc::ServerContext* context,
                                          const zn::remote::GetRecordsRequest* request,
                                          grpc::ServerWriter<zn::remote::RecordBatch>* writer) {
  return OnSession(*context, [&](data::IAppServer& backend) {
    const data::TDataPacket packet = backend.GetRecords(
        request->provider(), request->command_text(), FromWire(request->params()));
    const size_t columns = packet.ColumnCount();
    const size_t rows = packet.RowCount();
    size_t row = 0;
    // Runs at least once, so that an empty result still delivers its columns. With 4500 rows the
    // batches cover rows 0-1999, 2000-3999 and 4000-4499, and the first one alone carries the
    // columns.
    do {
      zn::remote::RecordBatch batch;
      if (row == 0)
        for (const data::TColumnDesc& column : packet.Columns) ToWire(column, *batch.add_columns());
      const size_t end = std::min(rows, row + kRowsPerBatch);
      batch.mutable_cells()->Reserve(static_cast<int>((end - row) * columns));
      // Cells lie row after row: with 3 columns, row 2000 starts at cell 6000. A packet with
      // nothing in `Cells` has its values in `Pooled`.
      for (size_t cell = row * columns; cell < end * columns; ++cell)
        ToWire(packet.Cells.empty() ? packet.Pooled[cell] : packet.Cells[cell], *batch.add_cells());
      row = end;
      // Write returns false once the stream is broken; throwing stops the remaining batches and
      // frees the session.
      if (!writer->Write(batch)) throw rt::Exception("La estación de trabajo dejó de recibir");
    } while (row < rows);
  });
}

grpc::Status AppServerService::ApplyUpdates(grpc::ServerContext* context,
                                            const zn::remote::ApplyRequest* request,
                                            zn::remote::ApplyReply* reply) {
  return OnSession(*context, [&](data::IAppServer& backend) {
    RunWhileAttended(*context, backend, [&] {
      // The reply is filled inside the write, so a failure in converting the result also rolls the
      // changes back.
      ToWire(
          backend.ApplyUpdates(request->provider(), DeltaFromWire(*request), request->max_errors()),
          *reply);
    });
  });
}

grpc::Status AppServerService::CallMethod(grpc::ServerContext* context,
                                          const zn::remote::MethodRequest* request,
                                          zn::remote::MethodReply* reply) {
  return OnSession(*context, [&](data::IAppServer& backend) {
    std::vector<rt::Variant> args;
    args.reserve(request->args_size());
    for (const zn::remote::Value& arg : request->args()) args.push_back(FromWire(arg));
    ToWire(backend.CallMethod(request->method(), args), *reply->mutable_result());
    // Sent back after the call because the method may have changed its arguments; the client
    // copies them over its own.
    for (const rt::Variant& arg : args) ToWire(arg, *reply->add_args());
  });
}

grpc::Status AppServerService::Transaction(grpc::ServerContext* context,
                                           const zn::remote::TransactionRequest* request,
                                           zn::remote::TransactionReply* reply) {
  return OnSession(*context, [&](data::IAppServer& backend) {
    switch (request->step()) {
      case zn::remote::TransactionRequest::BEGIN:
        backend.BeginTransaction();
        break;
      case zn::remote::TransactionRequest::COMMIT:
        backend.Commit();
        break;
      case zn::remote::TransactionRequest::ROLLBACK:
        backend.Rollback();
        break;
      default:
        throw rt::Exception("Paso de transacción no válido");
    }
    // Read from the backend instead of being deduced from the step, so that the client's flag
    // follows the real state.
    reply->set_in_transaction(backend.InTransaction());
  });
}

grpc::Status AppServerService::SignOut(grpc::ServerContext* context, const zn::remote::Empty*,
                                       zn::remote::Empty*) {
  const auto& metadata = context->client_metadata();
  const auto found = metadata.find(kSessionHeader);
  if (found == metadata.end()) return Refused();
  // Answers OK for an unknown token too, since the session is then already gone.
  EndSession(std::string(found->second.data(), found->second.size()));
  return grpc::Status::OK;
}

}  // namespace remote
