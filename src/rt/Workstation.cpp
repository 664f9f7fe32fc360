/*
 * Reads the environment, host name and interface addresses through the C library, behind one
 * process-wide pointer that can be swapped. GetWorkstation gives the replacement while one is set
 * and otherwise a single real instance built on first use, and ComputerName asks whichever is in
 * force.
 */
#include "rt/Workstation.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace rt {
namespace {

class RealWorkstation : public IWorkstation {
 public:
  std::string EnvironmentVariable(std::string_view name) const override {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? value : "";
  }

  std::string HostName() const override {
    char name[HOST_NAME_MAX + 1] = {};
    // The zeroed buffer keeps its last byte out of reach, so the name ends in a NUL even when
    // gethostname fills the rest.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
  }

  std::vector<std::string> IPv4Addresses() const override {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
      // An interface may be listed without an address, so the null test must come before the
      // family is read.
      if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
      if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
      const in_addr address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
      // Tests the address too, because a 127.x.x.x address can sit on an interface without the
      // loopback flag.
      if ((ntohl(address.s_addr) >> 24) == 127) continue;
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &address, text, sizeof text);
      if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
        addresses.emplace_back(text);
    }
    freeifaddrs(list);
    return addresses;
  }
};

RealWorkstation& Real() {
  static RealWorkstation real;
  return real;
}

// Hands out the pointer by reference so that SetWorkstation can assign through it.
IWorkstation*& Current() {
  static IWorkstation* current = nullptr;
  return current;
}

}  // namespace

IWorkstation& GetWorkstation() {
  return Current() ? *Current() : Real();
}

IWorkstation* SetWorkstation(IWorkstation* workstation) {
  IWorkstation* previous = Current();
  Current() = workstation;
  return previous;
}

std::string ComputerName() {
  const IWorkstation& workstation = GetWorkstation();
  std::string name = workstation.EnvironmentVariable("COMPUTERNAME");
  return name.empty() ? workstation.HostName() : name;
}

}  // namespace rt
