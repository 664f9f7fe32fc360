// The providers the server offers, read from a catalogue file (db/providers.txt
// documents its format at its top). A provider has a name (matched without
// regard to case), its own statement for clients that send none, the main
// table that changes are applied to, the key columns that find a row and the
// identity column that the server assigns on insert.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rt/Text.h"

namespace appserver {

struct Provider {
  std::string Name;
  std::string Sql;
  std::string MainTable;
  std::vector<std::string> KeyFields;
  std::string IdentityField;
};

class ProviderCatalogue {
 public:
  // Reads the catalogue text. Raises rt::Exception naming the line of a
  // malformed entry or a provider named twice.
  void Load(std::string_view text, const std::string& source);
  // Reads the catalogue file; raises rt::Exception when it cannot be read.
  void LoadFile(const std::string& path);
  // Adds or replaces a provider.
  void Add(Provider provider);

  // nullptr when there is no provider of that name.
  const Provider* Find(std::string_view name) const;
  size_t Count() const { return providers_.size(); }

 private:
  std::unordered_map<std::string, Provider, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual>
      providers_;
};

}  // namespace appserver
