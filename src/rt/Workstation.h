// What the system asks of the machine it runs on: environment variables, the
// host name and the IPv4 addresses of its network interfaces. Callers go
// through GetWorkstation(); tests put their own implementation in place with
// SetWorkstation and so decide what the rules see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

class IWorkstation {
 public:
  virtual ~IWorkstation() = default;
  // The variable's value as the environment gives it; "" when it is not set.
  virtual std::string EnvironmentVariable(std::string_view name) const = 0;
  // The machine's host name; "" when it cannot be read.
  virtual std::string HostName() const = 0;
  // Dotted-decimal IPv4 addresses of the interfaces that are up, in the order
  // the system lists them, each once. Loopback addresses (127.x.x.x) are
  // excluded, so a machine without a network gives an empty list.
  virtual std::vector<std::string> IPv4Addresses() const = 0;
};

// The workstation in force: the real machine unless a test put another one in
// place.
IWorkstation& GetWorkstation();
// Puts `workstation` in force (not owned; it must outlive its use) and
// returns the one it replaces. nullptr puts the real machine back.
IWorkstation* SetWorkstation(IWorkstation* workstation);

// The computer's name as the suite records it: the COMPUTERNAME variable of
// the workstation in force, or its host name where that variable is not set.
std::string ComputerName();

}  // namespace rt
