// zappserver: the application server as a process of its own, serving the
// contracts module's server interface to many workstations over gRPC with TLS.
// Each workstation signs in with its user and password and works on a session
// of its own over the alias's database.
//
//   zappserver --datos DIR --db DIR --alias A --escuchar HOST:PORT
//              --certificado CERT.pem --clave-privada KEY.pem
//   zappserver --base-postgres CONEXION --db DIR --escuchar HOST:PORT ...
//   zappserver --base-postgres CONEXION --db DIR --crear-base SCRIPT.sql
//
// The certificate and its private key are files named by the options; the
// server prints nothing of what the workstations send. On PostgreSQL the
// connection string is libpq's without a password (libpq takes it from its
// password file, a service file or PGPASSWORD); the tables are created from
// schema.sql when the database has none, and --crear-base runs a script such
// as db/demo.sql on it and ends.
#include <grpcpp/grpcpp.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "appserver/PgConnection.h"
#include "appserver/SqliteAppServer.h"
#include "host/SignIn.h"
#include "remote/AppServerService.h"
#include "remote/KeepAlive.h"
#include "rt/Exception.h"
#include "rt/FileContents.h"
#include "suite/EmbeddedServer.h"

namespace {

struct TServerOptions {
  suite::TServerLocation Location{".", "db"};
  std::string Alias = "demo";
  std::string Postgres;
  std::string Script;
  std::string Listen = "127.0.0.1:50051";
  std::string Certificate;
  std::string PrivateKey;
};

constexpr const char* kUsage =
    "Uso: zappserver --datos DIR --db DIR --alias ALIAS --escuchar HOST:PUERTO\n"
    "                --certificado CERT.pem --clave-privada CLAVE.pem\n"
    "     zappserver --base-postgres CONEXION --db DIR --escuchar HOST:PUERTO\n"
    "                --certificado CERT.pem --clave-privada CLAVE.pem\n"
    "     zappserver --base-postgres CONEXION --db DIR --crear-base SCRIPT.sql\n";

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
    else if (name == "--base-postgres")
      options.Postgres = value;
    else if (name == "--crear-base")
      options.Script = value;
    else
      throw rt::Exception("Opción desconocida: " + name);
  }
  if (appserver::CarriesPassword(options.Postgres))
    throw rt::Exception(
        "La contraseña de la base no va en la línea de órdenes: use el archivo de contraseñas "
        "de PostgreSQL (PGPASSFILE), un servicio (PGSERVICE) o PGPASSWORD");
  if (!options.Script.empty() && options.Postgres.empty())
    throw rt::Exception("--crear-base va con --base-postgres (zhost crea las bases SQLite)");
  if (options.Script.empty() && (options.Certificate.empty() || options.PrivateKey.empty()))
    throw rt::Exception("El servidor necesita --certificado y --clave-privada");
  return options;
}

// The server over the PostgreSQL database, as the embedded one is over its
// file: the schema's tables (created when the database has none), the
// providers, and the customer edition's second database as a schema.
std::unique_ptr<appserver::SqliteAppServer> OpenPostgresServer(const TServerOptions& options) {
  appserver::ServerOptions server;
  server.PostgresConnection = options.Postgres;
  server.SchemaPath = options.Location.SchemaFolder + "/schema.sql";
  server.ProvidersPath = options.Location.SchemaFolder + "/providers.txt";
  server.Attached.push_back({"ZUMBRAQDV", "", server.SchemaPath});
  return std::make_unique<appserver::SqliteAppServer>(std::move(server));
}

std::unique_ptr<data::IAppServer> OpenServer(const TServerOptions& options) {
  if (!options.Postgres.empty()) return OpenPostgresServer(options);
  return suite::OpenEmbeddedServer(options.Location, options.Alias);
}

int CreateDatabase(const TServerOptions& options) {
  OpenPostgresServer(options)->RunScript(rt::ReadFileContents(options.Script));
  std::cout << "zappserver: base creada con " << options.Script << std::endl;
  return 0;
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
    if (!options.Script.empty()) return CreateDatabase(options);
    // The database must exist: a mistyped alias is an error, not a new database.
    OpenServer(options);
    remote::AppServerService service(
        [&options] { return OpenServer(options); },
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
    remote::KeepAlive(builder);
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
