/*
 * Asks the dynamic loader which binary holds this function's own address, and falls back to "."
 * without a usable path.
 */
#include "module/ModuleFolder.h"

#include <dlfcn.h>

namespace module {

std::string ModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || !info.dli_fname) return ".";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace module
