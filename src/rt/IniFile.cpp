/*
 * Loads a whole settings file into nested case-insensitive maps at construction, then answers
 * reads from memory. The constructor settles the encoding first, so Parse deals in UTF-8 alone.
 * Parse fills sections_, and the Read methods go through Find, giving the caller's fallback when
 * it yields null. Nothing is written back to disk.
 */
#include "rt/IniFile.h"

#include <fstream>
#include <sstream>

#include "rt/Variant.h"

namespace rt {
namespace {

// Decides the encoding of the file. Latin-1 letters rarely form valid sequences: "año" stored as
// 61 F1 6F fails, because F1 announces three continuation bytes and only one byte follows.
bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t extra = (c & 0xE0) == 0xC0   ? 1
                         : (c & 0xF0) == 0xE0 ? 2
                         : (c & 0xF8) == 0xF0 ? 3
                                              : 0;
    // C0 and C1 could only start overlong forms of ASCII; the length test keeps the loop below
    // inside the text.
    if (extra == 0 || c == 0xC0 || c == 0xC1 || i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// Windows Latin-1 (code page 1252) to UTF-8; 0x80..0x9F hold the code page's
// own letters and signs.
std::string Windows1252ToUtf8(std::string_view text) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string wide;
  wide.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Outside 0x80..0x9F a byte's number is already its code point.
    wide += c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : static_cast<char16_t>(c);
  }
  return Utf16ToUtf8(wide);
}

std::string Unquote(std::string value) {
  // The size test stops a lone quote from counting as both opening and closing.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

TIniFile::TIniFile(const std::string& path) : path_(path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  Parse(IsValidUtf8(text) ? text : Windows1252ToUtf8(text));
}

void TIniFile::Parse(std::string_view text) {
  Keys* section = nullptr;
  for (const std::string& raw : Split(text, '\n')) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      const std::string name = Trim(line.substr(1, close == std::string::npos ? close : close - 1));
      // Creates the section even if no key follows, and reopens it when the header appears again.
      // The pointer stays valid because unordered_map does not move its elements on a rehash.
      section = &sections_[name];
      continue;
    }
    const size_t eq = line.find('=');
    if (section == nullptr || eq == std::string::npos) continue;
    // emplace keeps the first of two equal keys. Trimming before unquoting preserves blanks inside
    // quotes, and cutting at the first '=' lets a value contain more of them.
    section->emplace(Trim(line.substr(0, eq)), Unquote(Trim(line.substr(eq + 1))));
  }
}

const std::string* TIniFile::Find(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(std::string(section));
  if (s == sections_.end()) return nullptr;
  const auto k = s->second.find(std::string(key));
  return k == s->second.end() ? nullptr : &k->second;
}

bool TIniFile::SectionExists(std::string_view section) const {
  return sections_.count(std::string(section)) > 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
  const std::string* value = Find(section, key);
  return value ? *value : std::string(fallback);
}

int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                              int64_t fallback) const {
  const std::string* value = Find(section, key);
  int64_t result;
  return value && TryStrToInt(*value, result) ? result : fallback;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

}  // namespace rt
