// The host's command line: what it accepts, and what it refuses without
// printing a value back (a password typed where it does not belong).
#include <gtest/gtest.h>

#include "host/HostOptions.h"

namespace {

// Returns the text of the usage error, or "(accepted)" when none is thrown, so a wrongly accepted
// case shows up as a readable mismatch. Other exceptions pass through and fail the test.
std::string RefusalOf(const std::vector<std::string>& arguments) {
  try {
    host::ReadHostOptions(arguments);
  } catch (const host::EUsageError& error) {
    return error.what();
  }
  return "(accepted)";
}

TEST(HostOptions, RefusalsNameTheOptionAndNeverTheValue) {
  struct Case {
    std::vector<std::string> Arguments;
    const char* Message;
  };
  // A password option is refused on its name alone, in either form and in any mix of case, and is
  // shown as typed. Positions count from 1, so the stray third argument is 3. The twenty nines do
  // not fit in 64 bits and must be refused, not wrapped round to some width.
  const Case cases[] = {
      {{"--clave=Secreta.99"}, "La clave no se acepta en la línea de órdenes: --clave"},
      {{"--clave", "Secreta.99"}, "La clave no se acepta en la línea de órdenes: --clave"},
      {{"--usuario", "ANA", "--Password=Secreta.99"},
       "La clave no se acepta en la línea de órdenes: --Password"},
      {{"--usuario", "ANA", "Secreta.99"}, "Argumento no reconocido en la posición 3"},
      {{"--colour=Secreta.99"}, "Opción desconocida: --colour"},
      {{"--ancho", "Secreta.99"}, "Valor no válido para --ancho"},
      {{"--alto", "99999999999999999999"}, "Valor no válido para --alto"},
      {{"--alias"}, "Falta el valor de --alias"},
  };
  for (const Case& c : cases) {
    const std::string message = RefusalOf(c.Arguments);
    EXPECT_EQ(message, c.Message);
    EXPECT_EQ(message.find("Secreta"), std::string::npos) << message;
  }
}

TEST(HostOptions, HelpAsksForTheUsageWhichNamesEveryOption) {
  EXPECT_TRUE(host::ReadHostOptions({"--ayuda"}).ShowUsage);
  EXPECT_TRUE(host::ReadHostOptions({"--help"}).ShowUsage);
  // No arguments at all is a valid command line.
  EXPECT_FALSE(host::ReadHostOptions({}).ShowUsage);
  const std::string usage = host::HostUsage();
  for (const char* option : {"--usuario", "--alias", "--crear-base", "--screenshot", "--ayuda"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(HostOptions, OptionsOverTheDefaults) {
  // The config path names a file that should not exist: this is no error, and it keeps the
  // machine's own settings out of the result.
  const host::THostOptions options =
      host::ReadHostOptions({"--config", "/nonexistent/zhost.ini", "--usuario", "ANA", "--alias",
                             "demo2", "--ancho", "800", "--offscreen"});
  EXPECT_EQ(options.Usuario, "ANA");
  EXPECT_EQ(options.Alias, "demo2");
  EXPECT_EQ(options.Width, 800);
  EXPECT_TRUE(options.Offscreen);
}

}  // namespace
