/*
 * Parses line-based text into providers held in a map keyed by name without regard to case, which
 * Find then searches. Load gathers one section at a time and stores it when the next header or the
 * end of the text closes it. A name already in the map, even from an earlier call, makes Load
 * raise, whereas Add replaces the entry. When Load raises, the sections closed before that point
 * stay registered.
 */
#include "appserver/ProviderCatalogue.h"

#include <fstream>
#include <sstream>

#include "rt/Exception.h"

namespace appserver {
namespace {

[[noreturn]] void Malformed(const std::string& source, int line, const std::string& what) {
  throw rt::Exception(source + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> KeyList(const std::string& text) {
  std::vector<std::string> keys;
  // Empty items are dropped: "A; B;;" gives A and B.
  for (const std::string& key : rt::Split(text, ';')) {
    std::string trimmed = rt::Trim(key);
    if (!trimmed.empty()) keys.push_back(std::move(trimmed));
  }
  return keys;
}

}  // namespace

void ProviderCatalogue::Load(std::string_view text, const std::string& source) {
  std::istringstream in{std::string(text)};
  std::string line;
  Provider current;
  bool open = false, inSql = false;
  int number = 0;
  auto finish = [&]() {
    if (!open) return;
    current.Sql = rt::Trim(current.Sql);
    if (providers_.count(current.Name))
      Malformed(source, number, "provider " + current.Name + " named twice");
    providers_.emplace(current.Name, std::move(current));
    current = Provider{};
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Indented lines continue the statement, even those whose first visible character is '#' or
    // '['. An unindented line, including an empty one, ends it.
    if (inSql && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      current.Sql.append(line).append("\n");
      continue;
    }
    inSql = false;
    const std::string trimmed = rt::Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (trimmed.front() == '[') {
      if (trimmed.back() != ']') Malformed(source, number, "provider name without ']'");
      // Stores the previous section before its name is overwritten; does nothing at the first
      // header.
      finish();
      current.Name = rt::Trim(trimmed.substr(1, trimmed.size() - 2));
      if (current.Name.empty()) Malformed(source, number, "empty provider name");
      open = true;
      continue;
    }
    // Splits at the first '=' only, so "sql = SELECT A FROM T WHERE B = 1" keeps its condition.
    const size_t equal = trimmed.find('=');
    if (!open || equal == std::string::npos)
      Malformed(source, number, "expected [name] or key = value");
    const std::string key = rt::Trim(trimmed.substr(0, equal));
    const std::string value = rt::Trim(trimmed.substr(equal + 1));
    if (rt::SameText(key, "table")) {
      current.MainTable = value;
    } else if (rt::SameText(key, "keys")) {
      current.KeyFields = KeyList(value);
    } else if (rt::SameText(key, "identity")) {
      current.IdentityField = value;
    } else if (rt::SameText(key, "sql")) {
      current.Sql = value.empty() ? std::string() : value + "\n";
      inSql = true;
    } else {
      Malformed(source, number, "unknown key '" + key + "'");
    }
  }
  finish();
}

void ProviderCatalogue::LoadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw rt::Exception("Cannot read the provider catalogue " + path);
  std::ostringstream text;
  text << file.rdbuf();
  Load(text.str(), path);
}

void ProviderCatalogue::Add(Provider provider) {
  // Copied first, so that the key does not depend on a provider being moved from.
  std::string name = provider.Name;
  providers_.insert_or_assign(std::move(name), std::move(provider));
}

const Provider* ProviderCatalogue::Find(std::string_view name) const {
  const auto it = providers_.find(std::string(name));
  // The pointer survives later insertions, but an Add of the same name overwrites the provider it
  // points to.
  return it == providers_.end() ? nullptr : &it->second;
}

}  // namespace appserver
