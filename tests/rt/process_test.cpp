/*
 * Runs real programs through rt::RunProgram and rt::Process and checks their exit codes,
 * arguments, waiting and failures to start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rt/Process.h"

namespace {

TEST(Process, ExitCodesComeBack) {
  EXPECT_EQ(rt::RunProgram("true", {}), 0);
  EXPECT_EQ(rt::RunProgram("false", {}), 1);
  EXPECT_EQ(rt::RunProgram("/bin/sh", {"-c", "exit 7"}), 7);
  // The shell kills itself; a death by signal is reported as 128 plus the signal number, here 137.
  EXPECT_EQ(rt::RunProgram("/bin/sh", {"-c", "kill -9 $$"}), 128 + 9);
}

TEST(Process, ArgumentsArriveUnsplitAndUnread) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("rt_process_" + std::to_string(::getpid()));
  // Each argument on its own line, exactly as passed: no shell sees them.
  const std::string hostile = "a b; rm -rf / \"q\" $(x) 'y'";
  // After sh -c and the script, the next argument becomes $0, here the output path, and "$@" holds
  // the two under test. printf repeats its format for each, so the empty one leaves a bare line
  // break.
  EXPECT_EQ(rt::RunProgram("/bin/sh",
                           {"-c", "printf '%s\\n' \"$@\" > \"$0\"", out.string(), hostile, ""}),
            0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), hostile + "\n\n");
  std::filesystem::remove(out);
}

TEST(Process, StartWithoutWaitingAndWaitLater) {
  rt::Process p = rt::Process::Start("/bin/sh", {"-c", "exit 3"});
  EXPECT_GT(p.Id(), 0);
  EXPECT_EQ(p.WaitForExit(), 3);
  // A second wait gives the remembered code again.
  EXPECT_EQ(p.WaitForExit(), 3);
  // Not waited for: the program runs on and is collected in the background.
  { rt::Process::Start("true", {}); }
}

TEST(Process, FailureToStartNamesTheProgram) {
  for (const char* program : {"/nonexistent/zGnImage", "zn-no-such-program"}) {
    try {
      rt::RunProgram(program, {"1"});
      ADD_FAILURE() << program;
    } catch (const rt::EProcessStart& e) {
      EXPECT_EQ(e.Message().rfind("Cannot start program '" + std::string(program) + "'", 0), 0u)
          << e.Message();
    }
  }
}

}  // namespace
