/*
 * Builds the host's options in layers: the defaults of THostOptions, then the settings file, then
 * the command line, each overriding the one before. The arguments are therefore walked twice,
 * first only to find the settings file and then to apply the options. One table drives the text
 * options in both the settings and the command line step. Helpers that take a value advance the
 * caller's index past it, and whatever no branch recognises ends in a usage error that does not
 * repeat the value.
 */
#include "host/HostOptions.h"

#include "rt/Exception.h"
#include "rt/IniFile.h"
#include "rt/Text.h"
#include "rt/Variant.h"

namespace host {
namespace {

// An option with a value, the settings key that gives its default, and the
// field it sets.
struct TTextOption {
  const char* Option;
  // nullptr when the option can be given on the command line only.
  const char* Key;
  // A pointer to member, so one loop can fill any text field of THostOptions.
  std::string THostOptions::*Field;
};

constexpr TTextOption kTextOptions[] = {
    {"--usuario", "usuario", &THostOptions::Usuario},
    {"--empresa", "empresa", &THostOptions::Empresa},
    {"--alias", "alias", &THostOptions::Alias},
    {"--servidor", "servidor", &THostOptions::Servidor},
    {"--protocolo", "protocolo", &THostOptions::Protocolo},
    {"--parametros", "parametros", &THostOptions::Parametros},
    {"--datos", "datos", &THostOptions::DataFolder},
    {"--db", "db", &THostOptions::SchemaFolder},
    {"--biblioteca", "biblioteca", &THostOptions::Library},
    {"--screenshot", nullptr, &THostOptions::Screenshot},
    {"--crear-base", nullptr, &THostOptions::CreateDatabase},
};

// The name of an option written as "--name" or "--name=value".
std::string OptionName(const std::string& argument) {
  // Without '=' find gives npos and substr returns the whole argument. "--clave=abc" is cut to
  // "--clave", which keeps the value out of messages.
  return argument.substr(0, argument.find('='));
}

// Looks for the words anywhere in the name, so "--clave-db" counts as well.
bool CarriesAPassword(const std::string& name) {
  for (const char* word : {"clave", "password", "pass", "contrasena", "contraseña"})
    if (rt::ContainsText(name, word)) return true;
  return false;
}

// Moves i onto the value, so the caller's own ++i then goes on to the next option. Raises when the
// option is the last argument.
const std::string& ValueOf(const std::vector<std::string>& arguments, size_t& i) {
  if (i + 1 >= arguments.size()) throw EUsageError("Falta el valor de " + arguments[i]);
  return arguments[++i];
}

int SizeOf(const std::vector<std::string>& arguments, size_t& i) {
  // Bound before ValueOf moves i; afterwards arguments[i] would be the value, and the message
  // would show it.
  const std::string& option = arguments[i];
  int64_t value = 0;
  // Accepts 1 to 100000, which also makes the cast to int lossless.
  if (!rt::TryStrToInt(ValueOf(arguments, i), value) || value <= 0 || value > 100000)
    throw EUsageError("Valor no válido para " + option);
  return static_cast<int>(value);
}

// Refuses what is no option of zhost, naming only what may be shown.
[[noreturn]] void RefuseArgument(const std::string& argument, size_t position) {
  // A stray word might be a password, so only its position is told, counted from 1.
  if (!argument.starts_with("-"))
    throw EUsageError("Argumento no reconocido en la posición " + std::to_string(position + 1));
  const std::string name = OptionName(argument);
  if (CarriesAPassword(name))
    throw EUsageError("La clave no se acepta en la línea de órdenes: " + name);
  throw EUsageError("Opción desconocida: " + name);
}

bool ReadTextOption(const std::vector<std::string>& arguments, size_t& i, THostOptions& options) {
  for (const TTextOption& option : kTextOptions) {
    // The match is exact: "--alias=demo" is not taken here and ends up refused as the unknown
    // option "--alias".
    if (arguments[i] != option.Option) continue;
    options.*option.Field = ValueOf(arguments, i);
    return true;
  }
  return false;
}

}  // namespace

std::string HostUsage() {
  return "Uso: zhost [opciones]\n"
         "  --config ARCHIVO       archivo de ajustes (por omisión zhost.ini)\n"
         "  --usuario U            usuario que ingresa\n"
         "  --empresa N            empresa con que abre la ventana\n"
         "  --alias A              base de datos (en la carpeta de datos)\n"
         "  --servidor S           servidor\n"
         "  --protocolo P          protocolo de la conexión\n"
         "  --parametros TEXTO     parámetros del anfitrión para el módulo\n"
         "  --datos CARPETA        carpeta de las bases de datos\n"
         "  --db CARPETA           carpeta de schema.sql y providers.txt\n"
         "  --biblioteca ARCHIVO   biblioteca del módulo\n"
         "  --ancho N  --alto N    tamaño de la ventana\n"
         "  --offscreen            sin pantalla\n"
         "  --screenshot ARCHIVO   ingresa sin diálogo, guarda la ventana como PNG y sale\n"
         "  --consultar            con --screenshot: consulta la lista antes de la imagen\n"
         "  --crear-base ARCHIVO   crea la base de datos con este SQL si no existe y sale\n"
         "  --ayuda, --help        muestra este texto\n"
         "La clave no se da en la línea de órdenes: la pide el diálogo de ingreso\n"
         "(con --screenshot, de ZHOST_CLAVE o de la entrada estándar).\n";
}

THostOptions ReadHostOptions(const std::vector<std::string>& arguments) {
  THostOptions options;
  // The last --config wins. One without a file name is passed over here and raises in the second
  // walk.
  for (size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "--config") options.SettingsFile = arguments[i + 1];

  const rt::TIniFile settings(options.SettingsFile);
  // The field's present value is passed as the default, so a key absent from the file leaves it
  // unchanged.
  for (const TTextOption& option : kTextOptions)
    if (option.Key)
      options.*option.Field = settings.ReadString("zhost", option.Key, options.*option.Field);
  options.Version = settings.ReadString("zhost", "version", options.Version);
  options.Width = static_cast<int>(settings.ReadInteger("zhost", "ancho", options.Width));
  options.Height = static_cast<int>(settings.ReadInteger("zhost", "alto", options.Height));

  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--ayuda" || argument == "--help") {
      // Reading goes on, so a wrong argument after --help still raises.
      options.ShowUsage = true;
    } else if (argument == "--config") {
      // The file was already read; this call only checks that the name is there and steps over it.
      ValueOf(arguments, i);
    } else if (argument == "--consultar") {
      options.Consultar = true;
    } else if (argument == "--offscreen") {
      options.Offscreen = true;
    } else if (argument == "--ancho") {
      options.Width = SizeOf(arguments, i);
    } else if (argument == "--alto") {
      options.Height = SizeOf(arguments, i);
    } else if (!ReadTextOption(arguments, i, options)) {
      RefuseArgument(argument, i);
    }
  }
  return options;
}

}  // namespace host
