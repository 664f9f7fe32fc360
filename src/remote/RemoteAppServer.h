// The application server of another process, reached over gRPC with TLS: the
// same interface the embedded server offers, for a workstation that shares one
// server with others. One instance is one signed-in session: the server keeps
// the session's client transaction, and rolls it back when the session's
// connection drops.
//
// A call that cannot reach the server raises "Se perdió la conexión con el
// servidor de aplicaciones …" and changes nothing on the workstation: a client
// data set keeps its change log for the next try. A call whose session the
// server no longer knows (it restarted, or ended the session when the
// connection dropped) signs the user in again with the login's user and
// password and raises the report of it; the call is not repeated, because
// the transaction it may have belonged to is gone, so the user repeats it.
//
// Not thread-safe: one workstation's user-interface thread uses it.
#pragma once

#include <memory>
#include <string>

#include "data/AppServer.h"
#include "remote/ServerAddress.h"

namespace grpc {
class Status;
}

namespace remote {

// Where the server is and how to trust it.
struct TRemoteServer {
  std::string Address;  // "host:port"
  // The PEM file of the certificate (or its authority) the server must show.
  std::string TrustedCertificate;
  // The host name the certificate must name; empty: the address's host.
  std::string HostName;
};

// The certificate (or its authority) remote application servers must show,
// named by the setting ZN_CERTIFICADO_SERVIDOR (a PEM file). Raises
// rt::Exception when the setting is missing.
std::string TrustedServerCertificate();

class RemoteAppServer : public data::IAppServer {
 public:
  // Connects and signs in `user` with `password` (the password travels only
  // inside the TLS connection, and is kept in memory only, to sign in again
  // after a lost session). Raises rt::Exception "Usuario o clave no válidos"
  // when the server refuses them, or the connection's error in Spanish
  // naming the server.
  RemoteAppServer(const TRemoteServer& server, const std::string& user,
                  const std::string& password);
  // Ends the session (its open transaction is rolled back on the server).
  ~RemoteAppServer() override;
  RemoteAppServer(const RemoteAppServer&) = delete;
  RemoteAppServer& operator=(const RemoteAppServer&) = delete;

  data::TDataPacket GetRecords(const std::string& provider, const std::string& commandText,
                               const data::TParams& params) override;
  data::TApplyResult ApplyUpdates(const std::string& provider, const data::TDelta& delta,
                                  int maxErrors) override;
  rt::Variant CallMethod(const std::string& method, std::vector<rt::Variant>& args) override;
  std::string DriverName() const override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return inTransaction_; }

 private:
  struct Connection;
  void Step(int step);
  // The failure of a call as the workstation reports it; a lost session is
  // signed in again first.
  [[noreturn]] void Fail(const grpc::Status& status);

  std::unique_ptr<Connection> connection_;
  std::string driver_;
  bool inTransaction_ = false;
};

}  // namespace remote
