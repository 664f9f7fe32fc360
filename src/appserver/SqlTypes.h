// What the server makes of a declared SQL type ("CHAR(12)", "MONEY",
// "DATETIME"): the field type a column of it reads as, how its values are
// bound and read, and how CAST and CONVERT treat it. One table answers all
// three, so that the server's parts agree.
#pragma once

#include <string_view>

#include "data/FieldType.h"

namespace appserver {

// How a column stores its values, from its declared type.
enum class StorageKind { Integer, Float, Text, Date, Other };

// How CAST and CONVERT convert to the type; Unknown: they refuse it.
enum class TypeClass { Integer, Decimal, Float, Text, Date, Unknown };

struct SqlType {
  data::TFieldType FieldType = data::TFieldType::Unknown;
  StorageKind Storage = StorageKind::Other;
  TypeClass Cast = TypeClass::Unknown;
  bool FixedChar = false;  // CHAR(n): blank-padded to its width
};

// The type named (any case; a size in parentheses is allowed); a type the
// server does not know answers the defaults above.
SqlType ClassifySqlType(std::string_view declared);

}  // namespace appserver
