/*
 * Turns a connection alias into database paths and opens the embedded SQLite server over them. The
 * alias is checked and completed to a file in the data folder, and the second database's path is
 * built the same way. Both files must exist unless creation was asked for; the paths then go to
 * the server in one options object.
 */
#include "suite/EmbeddedServer.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "appserver/SqliteAppServer.h"
#include "rt/Exception.h"

namespace suite {
namespace {

constexpr const char* kCustomerEditionDatabase = "ZUMBRAQDV";

bool IsPlainFileName(const std::string& name) {
  // Refusing a leading dot also refuses "." and ".."; as the loop below allows no slash, the name
  // stays a single path component.
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
      return false;
  return true;
}

std::string Folder(const std::string& folder, const char* fallback) {
  return folder.empty() ? std::string(fallback) : folder;
}

void RequireDatabase(const std::string& name, const std::string& file) {
  if (access(file.c_str(), F_OK) != 0)
    throw rt::Exception("No existe la base de datos " + name + " (" + file + ")");
}

}  // namespace

TServerLocation DefaultServerLocation() {
  TServerLocation location;
  // An unset variable leaves the folder empty; the default is filled in later, when a path is
  // built from it.
  if (const char* data = std::getenv("ZN_DATA_DIR")) location.DataFolder = data;
  if (const char* db = std::getenv("ZN_DB_DIR")) location.SchemaFolder = db;
  return location;
}

std::string DatabaseFileOf(const TServerLocation& location, const std::string& alias) {
  if (!IsPlainFileName(alias)) throw rt::Exception("Alias de conexión no válido: " + alias);
  // "ventas" becomes "ventas.db", while "ventas.dat" is kept as it is.
  const std::string file = alias.find('.') == std::string::npos ? alias + ".db" : alias;
  return Folder(location.DataFolder, ".") + "/" + file;
}

std::unique_ptr<data::IAppServer> OpenEmbeddedServer(const TServerLocation& location,
                                                     const std::string& alias,
                                                     TMissingDatabase missing) {
  const std::string schemaFolder = Folder(location.SchemaFolder, "db");
  appserver::ServerOptions options;
  options.DatabasePath = DatabaseFileOf(location, alias);
  const std::string secondFile = DatabaseFileOf(location, kCustomerEditionDatabase);
  options.CreateMissing = missing == TMissingDatabase::Create;
  // Both files are checked before the server is built, so a missing second database stops the
  // opening even when the main one exists.
  if (!options.CreateMissing) {
    RequireDatabase(alias, options.DatabasePath);
    RequireDatabase(kCustomerEditionDatabase, secondFile);
  }
  options.SchemaPath = schemaFolder + "/schema.sql";
  options.ProvidersPath = schemaFolder + "/providers.txt";
  // The customer edition's second database lies beside the main one; its
  // statements reach it as ZUMBRAQDV.dbo.<table>.
  options.Attached.push_back({kCustomerEditionDatabase, secondFile, options.SchemaPath});
  return std::make_unique<appserver::SqliteAppServer>(std::move(options));
}

}  // namespace suite
