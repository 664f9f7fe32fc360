// The module's exports called from a host written in C with bad input: each
// failure is reported on the host's log and answered with the export's
// failure value; the C program runs to its end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ModuleWorld.h"
#include "suite/EmbeddedServer.h"

namespace {

struct TRun {
  int Status = -1;
  std::string Output;
};

TRun RunCHost(const std::string& folder) {
  const std::string command = std::string("ZN_DATA_DIR='") + folder + "' '" + ZN_C_BOUNDARY_HOST +
                              "' '" + ZN_LIB_DIR + "/libZNmContr.so' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  TRun run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.Output.append(buffer, n);
  run.Status = pclose(pipe);
  return run;
}

TEST(CBoundary, BadInputIsReportedAndAnsweredWithTheFailureValue) {
  moduletest::TempDataFolder folder;
  std::ofstream(folder.Path() + "/CORRUPTA.db") << std::string(4096, 'x');
  const TRun run = RunCHost(folder.Path());
  ASSERT_TRUE(WIFEXITED(run.Status)) << run.Output;
  EXPECT_EQ(WEXITSTATUS(run.Status), 0) << run.Output;
  for (const char* line :
       {"todo nulo: 0", "alias nulo: 0", "alias malo: 0", "base que no existe: 0",
        "base corrupta: 0", "sin ventana: ok", "base buena: 1", "fin",
        "ZOpLoadDllW: Alias de conexión no válido: ../fuera",
        "ZOpLoadDllW: No existe la base de datos NOEXISTE",
        "CambiarTamanoW: Tamaño de ventana no válido: abc",
        "CambiarTamanoW: Tamaño de ventana no válido: 12345678901234567890",
        "CambiarTamanoW: Tamaño de ventana no válido: \n"})
    EXPECT_NE(run.Output.find(line), std::string::npos) << line << "\n" << run.Output;
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/NOEXISTE.db"));
}

}  // namespace
