// The data types of fields, parameters and the columns of a data packet.
#pragma once

#include <string_view>

namespace data {

enum class TFieldType {
  Unknown,
  String,      // text of at most Size bytes; FixedChar marks a blank-padded column
  WideString,  // text without a declared width limit other than Size
  SmallInt,
  Integer,
  LargeInt,
  AutoInc,
  Float,
  Currency,
  Boolean,
  Date,
  Time,
  DateTime,
  Memo,
  Blob,
};

// The class library's type name ("ftString", "ftInteger", ...), for messages and
// the XML data packet.
std::string_view FieldTypeName(TFieldType type);

inline bool IsTextType(TFieldType t) {
  return t == TFieldType::String || t == TFieldType::WideString || t == TFieldType::Memo;
}
inline bool IsIntegerType(TFieldType t) {
  return t == TFieldType::SmallInt || t == TFieldType::Integer || t == TFieldType::LargeInt ||
         t == TFieldType::AutoInc;
}
inline bool IsFloatType(TFieldType t) {
  return t == TFieldType::Float || t == TFieldType::Currency;
}
inline bool IsDateType(TFieldType t) {
  return t == TFieldType::Date || t == TFieldType::Time || t == TFieldType::DateTime;
}

}  // namespace data
