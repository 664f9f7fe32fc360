// zappserver: the application server as a process of its own, serving the
// contracts module's server interface to many workstations over gRPC with TLS.
// Each workstation signs in with its user and password and works on a session
// of its own over the alias's database.
//
//   zappserver --datos DIR --db DIR --alias A --escuchar HOST:PORT
//              --certificado CERT.pem --clave-privada KEY.pem
//
// The certificate and its private key are files named by the options; the
// server prints nothing of what the workstations send.
#include <grpcpp/grpcpp.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "host/SignIn.h"
#include "remote/AppServerService.h"
#include "rt/Exception.h"
#include "rt/FileContents.h"
#include "suite/EmbeddedServer.h"

namespace {

struct TServerOptions {
  suite::TServerLocation Location{".", "db"};
  std::string Alias = "demo";
  std::string Listen = "127.0.0.1:50051";
  std::string Certificate;
  std::string PrivateKey;
};

constexpr const char* kUsage =
    "Uso: zappserver --datos DIR --db DIR --alias ALIAS --escuchar HOST:PUERTO\n"
    "                --certificado CERT.pem --clave-privada CLAVE.pem\n";

TServerOptions ReadOptions(const std::vector<std::string>& arguments) {
  TServerOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--ayuda" || name == "--help") {
      std::cout << kUsage;
      std::exit(0);
    }
    if (i + 1 >= arguments.size()) throw rt::Exception("Falta el valor de " + name);
    const std::string& value = arguments[++i];
    if (name == "--datos")
      options.Location.DataFolder = value;
    else if (name == "--db")
      options.Location.SchemaFolder = value;
    else if (name == "--alias")
      options.Alias = value;
    else if (name == "--escuchar")
      options.Listen = value;
    else if (name == "--certificado")
      options.Certificate = value;
    else if (name == "--clave-privada")
      options.PrivateKey = value;
    else
      throw rt::Exception("Opción desconocida: " + name);
  }
  if (options.Certificate.empty() || options.PrivateKey.empty())
    throw rt::Exception("El servidor necesita --certificado y --clave-privada");
  return options;
}

std::atomic<bool> gStop{false};

}  // namespace

int main(int argc, char** argv) {
  TServerOptions options;
  try {
    options = ReadOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "zappserver: " << error.what() << '\n' << kUsage;
    return 2;
  }
  try {
    // The database must exist: a mistyped alias is an error, not a new database.
    suite::OpenEmbeddedServer(options.Location, options.Alias);
    remote::AppServerService service(
        [&options] { return suite::OpenEmbeddedServer(options.Location, options.Alias); },
        [](data::IAppServer& server, const std::string& user, const std::string& password) {
          return host::CheckPassword(server, user, password);
        });
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back(
        {rt::ReadFileContents(options.PrivateKey), rt::ReadFileContents(options.Certificate)});
    grpc::ServerBuilder builder;
    int port = 0;
    builder.AddListeningPort(options.Listen, grpc::SslServerCredentials(tls), &port);
    builder.RegisterService(&service);
    builder.SetMaxReceiveMessageSize(-1);
    std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    if (!server || port == 0) throw rt::Exception("No se pudo escuchar en " + options.Listen);
    std::cout << "zappserver: escuchando en el puerto " << port << std::endl;
    signal(SIGINT, [](int) { gStop = true; });
    signal(SIGTERM, [](int) { gStop = true; });
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    service.EndSessions();
    server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "zappserver: " << error.what() << '\n';
    return 1;
  }
}
