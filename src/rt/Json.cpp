/*
 * Builds the object in an ordered nlohmann::json value hidden behind Impl, so the header does not
 * need that library. The Add methods assign through operator[], which appends a new key or
 * overwrites an existing one in place.
 */
#include "rt/Json.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace rt {

struct JsonObject::Impl {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
};

JsonObject::JsonObject() : impl_(std::make_unique<Impl>()) {}
JsonObject::~JsonObject() = default;

void JsonObject::AddString(std::string_view key, std::string_view value) {
  impl_->object[std::string(key)] = std::string(value);
}

void JsonObject::AddInteger(std::string_view key, int64_t value) {
  impl_->object[std::string(key)] = value;
}

void JsonObject::AddFloat(std::string_view key, double value) {
  auto& slot = impl_->object[std::string(key)];
  // The 9.0e18 bound stays below the int64_t limit of about 9.22e18, keeping the cast defined;
  // larger whole values stay doubles.
  if (!std::isfinite(value))
    slot = nullptr;
  else if (value == std::trunc(value) && std::fabs(value) < 9.0e18)
    slot = static_cast<int64_t>(value);
  else
    slot = value;
}

bool JsonObject::Contains(std::string_view key) const {
  return impl_->object.contains(std::string(key));
}

int JsonObject::Count() const {
  return static_cast<int>(impl_->object.size());
}

std::string JsonObject::ToString() const {
  return impl_->object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace rt
