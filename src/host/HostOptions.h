// What zhost is told to do: the options of its command line over the values
// of its settings file. The password is never among them: the sign-in dialog
// asks for it, or, with --screenshot, standard input or ZHOST_CLAVE gives it.
#pragma once

#include <string>
#include <vector>

#include "rt/Exception.h"

namespace host {

struct THostOptions {
  std::string SettingsFile = "zhost.ini";
  // Login values passed to the module.
  std::string Protocolo = "DCOM";
  std::string Alias = "demo";
  std::string Servidor = "localhost";
  std::string Usuario;
  std::string Empresa = "1";
  std::string Parametros;
  std::string Version = "1.0";
  // Where the databases and the schema files are (ZN_DATA_DIR, ZN_DB_DIR).
  std::string DataFolder = ".";
  std::string SchemaFolder = "db";
  // The module's library; empty: libZNmContr.so beside the program.
  std::string Library;
  // The window's size.
  int Width = 1280;
  int Height = 860;
  bool Offscreen = false;
  std::string Screenshot;
  // With Screenshot: runs the list query first, as a person pressing
  // "Consultar" and accepting the query-by-example dialog would.
  bool Consultar = false;
  // Creates the database from the schema and this SQL file when it is
  // missing, then exits. Only this creates a database: signing in over a
  // missing one is an error.
  std::string CreateDatabase;
  // --ayuda or --help: print the usage and exit.
  bool ShowUsage = false;
};

// A command line zhost cannot read: an unknown option or a stray argument, an
// option without its value or with a value of the wrong kind. The message
// names the option only, never a value, so that a password typed in the
// wrong place is not printed back.
class EUsageError : public rt::Exception {
 public:
  using rt::Exception::Exception;
};

// What zhost accepts, for --ayuda and after a usage error.
std::string HostUsage();

// Reads the settings file (section [zhost]: protocolo, alias, servidor,
// usuario, empresa, parametros, version, datos, db, biblioteca, ancho, alto)
// named by --config (default zhost.ini), then the options:
//   --config FILE  --usuario U  --empresa N  --alias A  --servidor S
//   --protocolo P  --parametros TEXT  --datos DIR  --db DIR  --biblioteca FILE
//   --ancho N  --alto N  --offscreen  --screenshot FILE.png  --consultar
//   --crear-base FILE.sql  --ayuda | --help
// Raises EUsageError for an unknown option or argument, an option without its
// value, and any option whose name says it would carry a password (refused
// by its name, whatever follows it).
THostOptions ReadHostOptions(const std::vector<std::string>& arguments);

}  // namespace host
