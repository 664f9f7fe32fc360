/*
 * Fills the first "%s" of a format; a text without one comes back unchanged.
 */
#include "qpsql/Exceptions.h"

namespace qpsql {

std::string FormatMessage(std::string_view format, std::string_view argument) {
  std::string out(format);
  if (const size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, argument);
  return out;
}

}  // namespace qpsql
