/*
 * Maps each field type to its type name with a switch, returning views of string literals that
 * stay valid for the whole run. Spelling can differ from the enumerator, as SmallInt gives
 * "ftSmallint".
 */
#include "data/FieldType.h"

namespace data {

std::string_view FieldTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::Unknown:
      return "ftUnknown";
    case TFieldType::String:
      return "ftString";
    case TFieldType::WideString:
      return "ftWideString";
    case TFieldType::SmallInt:
      return "ftSmallint";
    case TFieldType::Integer:
      return "ftInteger";
    case TFieldType::LargeInt:
      return "ftLargeint";
    case TFieldType::AutoInc:
      return "ftAutoInc";
    case TFieldType::Float:
      return "ftFloat";
    case TFieldType::Currency:
      return "ftCurrency";
    case TFieldType::Boolean:
      return "ftBoolean";
    case TFieldType::Date:
      return "ftDate";
    case TFieldType::Time:
      return "ftTime";
    case TFieldType::DateTime:
      return "ftDateTime";
    case TFieldType::Memo:
      return "ftMemo";
    case TFieldType::Blob:
      return "ftBlob";
  }
  // Reached only by a value outside the enumerators, such as a cast from a bad number.
  return "ftUnknown";
}

}  // namespace data
