// A flat JSON object written for other systems: keys keep the order in which
// they were first added, values are strings or numbers, and the text is
// compact (no blanks or line breaks between tokens).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rt {

class JsonObject {
 public:
  JsonObject();
  ~JsonObject();
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  // Adding a key that is already there replaces its value and keeps its place.
  void AddString(std::string_view key, std::string_view value);
  void AddInteger(std::string_view key, int64_t value);
  // A whole value is written without decimals (5, not 5.0); a value that is
  // not finite is written as null.
  void AddFloat(std::string_view key, double value);

  bool Contains(std::string_view key) const;
  int Count() const;

  // The compact text, e.g. {"Nombre":"Ana","Edad":31,"Saldo":1.5}. Quotes,
  // backslashes and control characters are escaped; other characters are
  // written as UTF-8, invalid bytes as U+FFFD.
  std::string ToString() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
