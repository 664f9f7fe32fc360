// What zhost is told to do: the options of its command line over the values
// of its settings file. The password is never among them: the sign-in dialog
// asks for it, or, with --screenshot, standard input or ZHOST_CLAVE gives it.
#pragma once

#include <string>
#include <vector>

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
  // missing, then exits.
  std::string CreateDatabase;
};

// Reads the settings file (section [zhost]: protocolo, alias, servidor,
// usuario, empresa, parametros, version, datos, db, biblioteca, ancho, alto)
// named by --config (default zhost.ini), then the options:
//   --config FILE  --usuario U  --empresa N  --alias A  --servidor S
//   --protocolo P  --parametros TEXT  --datos DIR  --db DIR  --biblioteca FILE
//   --ancho N  --alto N  --offscreen  --screenshot FILE.png  --consultar
//   --crear-base FILE.sql
// Raises rt::Exception for an unknown option, an option without its value,
// and any option that would carry a password.
THostOptions ReadHostOptions(const std::vector<std::string>& arguments);

}  // namespace host
