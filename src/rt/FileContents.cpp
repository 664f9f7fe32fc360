/*
 * Reads a file in binary mode through a string stream, checking for failure both on opening and
 * after the copy.
 */
#include "rt/FileContents.h"

#include <fstream>
#include <sstream>

#include "rt/Exception.h"

namespace rt {

std::string ReadFileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("No se pudo leer " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Exception("No se pudo leer " + path);
  return text.str();
}

}  // namespace rt
