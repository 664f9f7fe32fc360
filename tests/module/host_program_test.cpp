// The host program end to end, without a display: it creates the demo
// database, signs the demo user in against the salted hash, shows the
// contracts window and saves it as a PNG. Skipped in builds without Qt, where
// zhost is not built.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ModuleWorld.h"
#include "rt/Process.h"

namespace {

namespace fs = std::filesystem;

// The path is joined at compile time from adjacent string literals, so ZN_LIB_DIR has to be
// defined as a quoted string.
constexpr const char* kHost = ZN_LIB_DIR "/zhost";
constexpr const char* kDemoPassword = "Contratos.Demo1";

// Runs the real program as a child process in a temporary folder that holds its settings, its
// database and its pictures. The checks rest on the exit code, the printed text and the files left
// behind.
class HostProgram : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test tries to start a missing
    // program.
    if (!fs::exists(kHost)) GTEST_SKIP() << "zhost is built with Qt only";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    settings_ = folder_.Path() + "/zhost.ini";
    // The unnamed stream closes at the end of this statement, so the settings are on disk before
    // Run starts the host.
    std::ofstream(settings_) << "[zhost]\nusuario=DEMO\nalias=demo\nempresa=1\ndatos="
                             << folder_.Path() << "\ndb=" << fixtures::SourceFile("db") << "\n";
    ASSERT_EQ(Run({"--crear-base", fixtures::SourceFile("db/demo.sql")}), 0);
  }
  // Child processes inherit the environment; a password left set would reach the host started by
  // the next test.
  void TearDown() override { unsetenv("ZHOST_CLAVE"); }

  // Puts the settings option ahead of the test's own and returns the exit code. In these tests 0
  // is success, 1 a refused sign-in and 2 a refused command line.
  int Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--config", settings_});
    return rt::Process::Start(kHost, arguments).WaitForExit();
  }
  // What the host prints (standard output and error) for `arguments`, which
  // hold no quote.
  std::string Output(const std::string& arguments) {
    // The shell splits `arguments` as written, so a path inside it brings its own single quotes.
    // Joining standard error to the output lets one search cover both.
    const std::string command =
        std::string("'") + kHost + "' --config '" + settings_ + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
    return text;
  }

  moduletest::TempDataFolder folder_;
  std::string settings_;
};

TEST_F(HostProgram, SignsInWithTheDemoPasswordAndSavesTheWindow) {
  const std::string png = folder_.Path() + "/contratos.png";
  setenv("ZHOST_CLAVE", kDemoPassword, 1);
  ASSERT_EQ(Run({"--offscreen", "--screenshot", png}), 0);
  std::ifstream file(png, std::ios::binary);
  char signature[8] = {};
  file.read(signature, sizeof signature);
  // A PNG file starts with a non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_GT(fs::file_size(png), 10000u);
}

TEST_F(HostProgram, AWrongPasswordOrAnUnknownUserIsRefused) {
  const std::string png = folder_.Path() + "/no.png";
  // Differs from the right password in letter case alone, so the comparison has to be
  // case-sensitive.
  setenv("ZHOST_CLAVE", "contratos.demo1", 1);
  EXPECT_EQ(Run({"--offscreen", "--screenshot", png}), 1);
  // With the right password back in place, the unknown user is the one remaining reason for the
  // refusal.
  setenv("ZHOST_CLAVE", kDemoPassword, 1);
  EXPECT_EQ(Run({"--offscreen", "--screenshot", png, "--usuario", "OTRO"}), 1);
  EXPECT_FALSE(fs::exists(png));
}

TEST_F(HostProgram, APasswordOptionIsRefused) {
  // Code 2 and not 1: the option itself is rejected, although the password after it is the right
  // one.
  EXPECT_EQ(
      Run({"--offscreen", "--screenshot", folder_.Path() + "/x.png", "--clave", kDemoPassword}), 2);
}

TEST_F(HostProgram, SigningInOverAMissingDatabaseCreatesNothingAndSaysWhichIsMissing) {
  // The password is right, so that the missing database is the reason for the failure.
  setenv("ZHOST_CLAVE", kDemoPassword, 1);
  const std::string output =
      Output("--offscreen --screenshot '" + folder_.Path() + "/x.png' --alias demoo");
  EXPECT_NE(output.find("No existe la base de datos demoo"), std::string::npos) << output;
  // SQLite by default creates a missing file on opening it, so a mistyped alias could leave an
  // empty demoo.db behind.
  EXPECT_FALSE(fs::exists(folder_.Path() + "/demoo.db"));
  EXPECT_FALSE(fs::exists(folder_.Path() + "/x.png"));
}

TEST_F(HostProgram, AnUnknownOptionOrAPasswordPrintsTheUsageButNoValue) {
  // Three ways a password can end up on the command line: joined to its option, after an unknown
  // option, and as a bare word. The output is searched for its first part, so a shortened echo is
  // caught too.
  for (const char* arguments : {"--clave=Secreta.99", "--colores Secreta.99", "Secreta.99"}) {
    const std::string output = Output(arguments);
    EXPECT_NE(output.find("Uso: zhost"), std::string::npos) << arguments;
    EXPECT_EQ(output.find("Secreta"), std::string::npos) << output;
  }
  EXPECT_NE(Output("--ayuda").find("--crear-base"), std::string::npos);
  EXPECT_EQ(Run({"--help"}), 0);
}

TEST_F(HostProgram, CreatingTheDatabaseAgainKeepsIt) {
  const fs::path database = folder_.Path() + "/demo.db";
  // SetUp has already created the database; an unchanged write time shows that the second run
  // succeeds without touching the file.
  const auto written = fs::last_write_time(database);
  EXPECT_EQ(Run({"--crear-base", fixtures::SourceFile("db/demo.sql")}), 0);
  EXPECT_EQ(fs::last_write_time(database), written);
}

}  // namespace
