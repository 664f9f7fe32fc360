// Where the master form's connection finds its database: the embedded
// application server over the file that the connection alias names, in the
// data folder. Signing in and loading the module open an existing database
// only; the host's --crear-base alone creates one from the schema.
//
// The alias is outside input (it comes from the host): it must be a plain file
// name (letters, digits, "_", "-" and "."; no folder, not starting with ".");
// anything else is refused, so that an alias cannot reach a file outside the
// data folder. An alias without an extension gets ".db".
#pragma once

#include <memory>
#include <string>

#include "data/AppServer.h"

namespace suite {

struct TServerLocation {
  // The folder of the databases; "." when empty.
  std::string DataFolder;
  // The folder holding schema.sql and providers.txt.
  std::string SchemaFolder;
};

// The folders from the environment: ZN_DATA_DIR (default ".") and ZN_DB_DIR
// (default "db").
TServerLocation DefaultServerLocation();

// The database file for `alias` in `location`. Raises rt::Exception
// "Alias de conexión no válido: <alias>" for an alias that is not a plain file
// name.
std::string DatabaseFileOf(const TServerLocation& location, const std::string& alias);

// What opening does with a database file that does not exist.
enum class TMissingDatabase { Refuse, Create };

// Opens the embedded server over the alias's database and the customer
// edition's second database beside it. A missing file is created from
// schema.sql with TMissingDatabase::Create; otherwise it raises rt::Exception
// "No existe la base de datos <name> (<file>)" and creates nothing. Raises
// rt::Exception when the alias is refused or the database cannot be opened.
std::unique_ptr<data::IAppServer> OpenEmbeddedServer(
    const TServerLocation& location, const std::string& alias,
    TMissingDatabase missing = TMissingDatabase::Refuse);

}  // namespace suite
