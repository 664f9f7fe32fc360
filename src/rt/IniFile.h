// A settings file of "[section]" headers and "key=value" lines, read once when
// the object is made. Sections and keys match without regard to case; keys
// and values are trimmed and a value wholly in matching double or single
// quotes loses them; lines starting with ';' are comments. A file that is
// missing or unreadable reads as empty, so every read gives its default. The
// file may be UTF-8 (with or without a byte-order mark) or Windows Latin-1;
// texts come back as UTF-8. The first of two equal keys of a section wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rt/Text.h"

namespace rt {

class TIniFile {
 public:
  explicit TIniFile(const std::string& path);

  const std::string& FileName() const { return path_; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // The value of the key; `fallback` when the key is absent (a key written
  // with an empty value reads as "").
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // The value read as an integer (decimal, or hexadecimal "$1F" / "0x1F");
  // `fallback` when absent or not a number.
  int64_t ReadInteger(std::string_view section, std::string_view key, int64_t fallback) const;
  // The value read as an integer: true when it is not 0; `fallback` when
  // absent or not a number (so "S" or "true" read as the fallback).
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

 private:
  using Keys =
      std::unordered_map<std::string, std::string, CaseInsensitiveHash, CaseInsensitiveEqual>;
  const std::string* Find(std::string_view section, std::string_view key) const;
  void Parse(std::string_view text);

  std::string path_;
  std::unordered_map<std::string, Keys, CaseInsensitiveHash, CaseInsensitiveEqual> sections_;
};

}  // namespace rt
