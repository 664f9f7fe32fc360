/*
 * Forwards data set calls to whichever application server is current. Open gets one from the
 * factory and owns it, while Attach borrows the caller's; server_ points at either, and null means
 * closed. The forwarding methods reach it through AppServer, which raises while closed.
 */
#include "suite/SDCOMConnection.h"

#include "rt/Exception.h"

namespace suite {

namespace {

// A function-local static is built on first use, so the connector can be set even during another
// unit's static initialization.
TRemoteConnector& Connector() {
  static TRemoteConnector connector;
  return connector;
}

}  // namespace

void SetRemoteConnector(TRemoteConnector connector) {
  Connector() = std::move(connector);
}

const TRemoteConnector& RemoteConnector() {
  return Connector();
}

SDCOMConnection::SDCOMConnection() = default;
SDCOMConnection::~SDCOMConnection() = default;

void SDCOMConnection::Open() {
  if (server_) return;
  if (!factory_) throw rt::Exception("Conexión con el servidor de aplicaciones no configurada");
  // The factory runs before any member changes, so its exception leaves the connection closed and
  // Open can be tried again.
  std::unique_ptr<data::IAppServer> server = factory_();
  owned_ = std::move(server);
  server_ = owned_.get();
}

void SDCOMConnection::Close() {
  server_ = nullptr;
  owned_.reset();
}

// An owned server is destroyed here; the attached one must stay alive until Close or another
// Attach.
void SDCOMConnection::Attach(data::IAppServer& server) {
  owned_.reset();
  server_ = &server;
}

data::IAppServer& SDCOMConnection::AppServer() const {
  if (!server_) throw rt::Exception("Conexión con el servidor de aplicaciones no establecida");
  return *server_;
}

data::TDataPacket SDCOMConnection::GetRecords(const std::string& provider,
                                              const std::string& commandText,
                                              const data::TParams& params) {
  return AppServer().GetRecords(provider, commandText, params);
}

data::TApplyResult SDCOMConnection::ApplyUpdates(const std::string& provider,
                                                 const data::TDelta& delta, int maxErrors) {
  return AppServer().ApplyUpdates(provider, delta, maxErrors);
}

rt::Variant SDCOMConnection::CallMethod(const std::string& method, std::vector<rt::Variant>& args) {
  return AppServer().CallMethod(method, args);
}

std::string SDCOMConnection::DriverName() const {
  return AppServer().DriverName();
}
void SDCOMConnection::BeginTransaction() {
  AppServer().BeginTransaction();
}
void SDCOMConnection::Commit() {
  AppServer().Commit();
}
void SDCOMConnection::Rollback() {
  AppServer().Rollback();
}
// Answers false while closed instead of raising, so it can be asked at any time.
bool SDCOMConnection::InTransaction() const {
  return server_ && server_->InTransaction();
}

}  // namespace suite
