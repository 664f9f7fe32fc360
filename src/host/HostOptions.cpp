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
  const char* Key;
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

bool CarriesAPassword(const std::string& option) {
  for (const char* word : {"clave", "password", "pass", "contrasena", "contraseña"})
    if (rt::ContainsText(option, word)) return true;
  return false;
}

const std::string& ValueOf(const std::vector<std::string>& arguments, size_t& i) {
  if (i + 1 >= arguments.size()) throw rt::Exception("Falta el valor de " + arguments[i]);
  return arguments[++i];
}

}  // namespace

THostOptions ReadHostOptions(const std::vector<std::string>& arguments) {
  THostOptions options;
  for (size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "--config") options.SettingsFile = arguments[i + 1];

  const rt::TIniFile settings(options.SettingsFile);
  for (const TTextOption& option : kTextOptions)
    if (option.Key)
      options.*option.Field = settings.ReadString("zhost", option.Key, options.*option.Field);
  options.Version = settings.ReadString("zhost", "version", options.Version);
  options.Width = static_cast<int>(settings.ReadInteger("zhost", "ancho", options.Width));
  options.Height = static_cast<int>(settings.ReadInteger("zhost", "alto", options.Height));

  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.starts_with("-") && CarriesAPassword(argument))
      throw rt::Exception("La clave no se acepta en la línea de órdenes: " + argument);
    if (argument == "--config") {
      ValueOf(arguments, i);
      continue;
    }
    if (argument == "--consultar") {
      options.Consultar = true;
      continue;
    }
    if (argument == "--offscreen") {
      options.Offscreen = true;
      continue;
    }
    if (argument == "--ancho" || argument == "--alto") {
      const int value = static_cast<int>(rt::StrToInt(ValueOf(arguments, i)));
      (argument == "--ancho" ? options.Width : options.Height) = value;
      continue;
    }
    bool known = false;
    for (const TTextOption& option : kTextOptions) {
      if (argument != option.Option) continue;
      options.*option.Field = ValueOf(arguments, i);
      known = true;
      break;
    }
    if (!known) throw rt::Exception("Opción desconocida: " + argument);
  }
  return options;
}

}  // namespace host
