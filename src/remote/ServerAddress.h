// Which application server a login names: the embedded one, or one of its own
// ("host:port", a port given) that several workstations share.
#pragma once

#include <string>

namespace remote {

inline bool NamesRemoteServer(const std::string& server) {
  const size_t colon = server.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == server.size()) return false;
  for (size_t i = colon + 1; i < server.size(); ++i)
    if (server[i] < '0' || server[i] > '9') return false;
  return true;
}

}  // namespace remote
