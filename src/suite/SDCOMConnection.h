// The connection to the application server (the master form's DCOMCnction).
// Client data sets name the connection as their remote server as soon as they
// are created; the calls reach the server only once the connection is open,
// and raise "Conexión con el servidor de aplicaciones no establecida" before.
// The connection owns the server it opened; a server attached from outside
// (tests, a host that runs its own) stays the caller's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "data/AppServer.h"
#include "ui/Component.h"

namespace suite {

// Connects to a remote application server ("host:port") and signs `user` in
// on it. The program that can reach such servers sets it; without one, a
// login that names a remote server is refused.
using TRemoteConnector = std::function<std::unique_ptr<data::IAppServer>(
    const std::string& server, const std::string& user, const std::string& password)>;
void SetRemoteConnector(TRemoteConnector connector);
const TRemoteConnector& RemoteConnector();

class SDCOMConnection : public ui::TComponent, public data::IAppServer {
 public:
  // Makes the server for Open: the database named by the connection alias.
  using TServerFactory = std::function<std::unique_ptr<data::IAppServer>()>;

  SDCOMConnection();
  ~SDCOMConnection() override;

  // The server's class identifier and program identifier.
  const std::string& ServerGUID() const { return server_guid_; }
  void SetServerGUID(std::string guid) { server_guid_ = std::move(guid); }
  const std::string& ServerName() const { return server_name_; }
  void SetServerName(std::string name) { server_name_ = std::move(name); }

  // Opens the connection with the server the factory makes; does nothing when
  // already connected. Raises the factory's error, leaving it closed.
  void Open();
  void Close();
  bool Connected() const { return server_ != nullptr; }
  // Uses `server` (not owned) in place of one the connection opens itself.
  void Attach(data::IAppServer& server);
  void SetServerFactory(TServerFactory factory) { factory_ = std::move(factory); }

  // The server the remote method calls go to. Raises when not connected.
  data::IAppServer& AppServer() const;

  // IAppServer, passed on to the connected server.
  data::TDataPacket GetRecords(const std::string& provider, const std::string& commandText,
                               const data::TParams& params) override;
  data::TApplyResult ApplyUpdates(const std::string& provider, const data::TDelta& delta,
                                  int maxErrors) override;
  rt::Variant CallMethod(const std::string& method, std::vector<rt::Variant>& args) override;
  std::string DriverName() const override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;

 private:
  std::string server_guid_;
  std::string server_name_;
  TServerFactory factory_;
  std::unique_ptr<data::IAppServer> owned_;
  data::IAppServer* server_ = nullptr;
};

}  // namespace suite
