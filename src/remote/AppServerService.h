// The server side of the remote application server: serves the interface of
// one backend connection per signed-in session to many workstations at once.
// A workstation signs in with its user and password (checked by the server
// against the users table) and gets a session token that every call carries;
// a call without a valid token is refused. A session's calls run one at a
// time on its own backend connection, so that its client transaction is its
// own; when the session's attendance stream drops, its open transaction is
// rolled back and the session ends. An apply outside the client transaction
// is committed only while its workstation still waits for the answer: one
// whose connection dropped meanwhile is rolled back, so that nothing is
// stored of a change the workstation was told it lost.
//
// Thread-safe: gRPC calls it from its threads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "data/AppServer.h"
#include "remote/appserver.grpc.pb.h"

namespace remote {

class AppServerService final : public zn::remote::AppServer::Service {
 public:
  // Makes a backend connection for a new session.
  using TBackendFactory = std::function<std::unique_ptr<data::IAppServer>()>;
  // Whether `password` is `user`'s, asked on a backend connection.
  using TPasswordCheck =
      std::function<bool(data::IAppServer&, const std::string& user, const std::string& password)>;

  AppServerService(TBackendFactory factory, TPasswordCheck check);
  ~AppServerService() override;

  // Ends every session (their transactions are rolled back): for a server
  // that stops.
  void EndSessions();
  size_t SessionCount() const;

  grpc::Status SignIn(grpc::ServerContext* context, const zn::remote::SignInRequest* request,
                      zn::remote::SignInReply* reply) override;
  grpc::Status Attend(grpc::ServerContext* context, const zn::remote::Empty* request,
                      grpc::ServerWriter<zn::remote::Empty>* writer) override;
  grpc::Status GetRecords(grpc::ServerContext* context,
                          const zn::remote::GetRecordsRequest* request,
                          grpc::ServerWriter<zn::remote::RecordBatch>* writer) override;
  grpc::Status ApplyUpdates(grpc::ServerContext* context, const zn::remote::ApplyRequest* request,
                            zn::remote::ApplyReply* reply) override;
  grpc::Status CallMethod(grpc::ServerContext* context, const zn::remote::MethodRequest* request,
                          zn::remote::MethodReply* reply) override;
  grpc::Status Transaction(grpc::ServerContext* context,
                           const zn::remote::TransactionRequest* request,
                           zn::remote::TransactionReply* reply) override;
  grpc::Status SignOut(grpc::ServerContext* context, const zn::remote::Empty* request,
                       zn::remote::Empty* reply) override;

 private:
  struct Session;
  // The session the call's token names, or null.
  std::shared_ptr<Session> SessionOf(const grpc::ServerContext& context) const;
  // Runs `work` on the call's session, one call of the session at a time;
  // the session's errors come back as the call's status.
  grpc::Status OnSession(const grpc::ServerContext& context,
                         const std::function<void(data::IAppServer&)>& work);
  void EndSession(const std::string& token);

  TBackendFactory factory_;
  TPasswordCheck check_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
};

}  // namespace remote
