// The real-world SELECT statements the parser's benchmarks run over, read in
// place from ZN_CORPUS_DIR (set by the build), in file-name order. Empty when
// the folder is missing.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> ReadCorpus() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  if (fs::is_directory(ZN_CORPUS_DIR)) {
    for (const auto& entry : fs::directory_iterator(ZN_CORPUS_DIR))
      if (entry.path().extension() == ".sql") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> texts;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    texts.push_back(text.str());
  }
  return texts;
}

}  // namespace bench
