// The one way the contracts window's code reaches a control by its name: the
// component `name` of `owner` as a T. A name that matches no component of
// that kind raises rt::Exception naming it, so that a control renamed in the
// form but not in a rule fails at once instead of being skipped.
#pragma once

#include <string>
#include <string_view>

#include "rt/Exception.h"
#include "ui/Component.h"

namespace module {

template <class T>
T& NamedControl(const ui::TComponent& owner, std::string_view name) {
  auto* component = dynamic_cast<T*>(owner.FindComponent(name));
  if (!component) throw rt::Exception("TFrmNmContr: no component " + std::string(name));
  return *component;
}

}  // namespace module
