/*
 * Looks parameters up by a linear, case-insensitive scan that the other methods build on. They
 * differ in how they treat a missing or existing name: raise, return null or add.
 */
#include "data/Params.h"

#include "rt/Exception.h"
#include "rt/Text.h"

namespace data {

TParam& TParams::CreateParam(TFieldType type, const std::string& name) {
  // Keeps names unique regardless of case: after "id", creating "ID" raises.
  if (FindParam(name)) throw rt::Exception("Parameter '" + name + "' already exists");
  items_.push_back(TParam{name, type, rt::Variant::Null()});
  return items_.back();
}

TParam* TParams::FindParam(const std::string& name) {
  for (TParam& p : items_)
    if (rt::SameText(p.Name, name)) return &p;
  return nullptr;
}

const TParam* TParams::FindParam(const std::string& name) const {
  return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const std::string& name) {
  if (TParam* p = FindParam(name)) return *p;
  throw rt::Exception("Parameter '" + name + "' not found");
}

const TParam& TParams::ParamByName(const std::string& name) const {
  return const_cast<TParams*>(this)->ParamByName(name);
}

// An existing parameter comes back with its type and value untouched; a new one starts Unknown and
// null.
TParam& TParams::Ensure(const std::string& name) {
  if (TParam* p = FindParam(name)) return *p;
  items_.push_back(TParam{name, TFieldType::Unknown, rt::Variant::Null()});
  return items_.back();
}

}  // namespace data
