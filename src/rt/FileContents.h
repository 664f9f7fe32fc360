// A whole file read at once, as bytes.
#pragma once

#include <string>

namespace rt {

// The bytes of the file at `path`. Raises rt::Exception "No se pudo leer
// <path>" when it cannot be read.
std::string ReadFileContents(const std::string& path);

}  // namespace rt
