/*
 * Spawns a child with posix_spawnp and collects its status with waitpid, either in WaitForExit or,
 * for an abandoned child, on a background thread. pid_ and waited_ together record whether this
 * object still owes that wait.
 */
#include "rt/Process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace rt {

Process Process::Start(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0)
    throw EProcessStart("Cannot start program '" + program + "': " + std::strerror(error));
  return Process(pid);
}

// The source gets pid -1, so its destructor does not wait for a child it no longer owns.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), waited_(other.waited_), exitCode_(other.exitCode_) {}

Process::~Process() {
  if (pid_ <= 0 || waited_) return;
  // Without a wait the ended child would stay a zombie while this process runs.
  std::thread([pid = pid_] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

int Process::WaitForExit() {
  if (waited_ || pid_ <= 0) return exitCode_;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  waited_ = true;
  if (done < 0) return exitCode_ = -1;
  // A child killed by signal 9 reports 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode_;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  return Process::Start(program, arguments).WaitForExit();
}

}  // namespace rt
