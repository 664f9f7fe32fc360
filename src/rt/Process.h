// Starting another program. The program gets an argument vector, never a
// command line: no shell reads the arguments, so blanks, quotes and ';' in
// them reach the program unchanged. It inherits the environment, the working
// folder and the standard streams.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "rt/Exception.h"

namespace rt {

// "Cannot start program 'name': <reason>"
class EProcessStart : public Exception {
 public:
  using Exception::Exception;
};

class Process {
 public:
  // Starts `program` (a path, or a bare name looked up in PATH) with
  // `arguments` after its own name. Raises EProcessStart naming the program
  // when it cannot be started (not found, not executable).
  static Process Start(const std::string& program, const std::vector<std::string>& arguments);

  // Destroying a Process that was not waited for leaves the program running;
  // its end is collected in the background.
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&&) = delete;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Id() const { return pid_; }
  // Waits for the program to end and returns its exit code (128 + the signal
  // number when a signal ended it; -1 when it cannot be waited for). A second
  // call returns the same code.
  int WaitForExit();

 private:
  explicit Process(pid_t pid) : pid_(pid) {}

  pid_t pid_ = -1;
  bool waited_ = false;
  int exitCode_ = 0;
};

// Starts the program and waits for it: its exit code.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace rt
