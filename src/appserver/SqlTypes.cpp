/*
 * Maps a declared SQL type to its field type, storage and conversion class through one constant
 * table. ClassifySqlType skips leading white space and takes the first entry whose name begins the
 * text, so sizes and other suffixes need no parsing. The order of the table therefore decides the
 * result when one name begins with another.
 */
#include "appserver/SqlTypes.h"

#include <cctype>

namespace appserver {
namespace {

using data::TFieldType;

// `prefix` must be in upper case, because the comparison changes the case of the declared text and
// not of the prefix.
struct Entry {
  const char* prefix;
  SqlType type;
};

// Longer names before the shorter ones they start with (DATETIME, DATE).
constexpr Entry kTypes[] = {
    {"NCHAR", {TFieldType::String, StorageKind::Text, TypeClass::Text, true}},
    {"CHAR", {TFieldType::String, StorageKind::Text, TypeClass::Text, true}},
    {"NVARCHAR", {TFieldType::String, StorageKind::Text, TypeClass::Text, false}},
    {"VARCHAR", {TFieldType::String, StorageKind::Text, TypeClass::Text, false}},
    {"NTEXT", {TFieldType::Memo, StorageKind::Text, TypeClass::Text, false}},
    {"TEXT", {TFieldType::Memo, StorageKind::Text, TypeClass::Text, false}},
    {"CLOB", {TFieldType::Memo, StorageKind::Text, TypeClass::Text, false}},
    {"SMALLINT", {TFieldType::SmallInt, StorageKind::Integer, TypeClass::Integer, false}},
    {"TINYINT", {TFieldType::SmallInt, StorageKind::Integer, TypeClass::Integer, false}},
    {"BIGINT", {TFieldType::LargeInt, StorageKind::Integer, TypeClass::Integer, false}},
    {"INT", {TFieldType::Integer, StorageKind::Integer, TypeClass::Integer, false}},
    {"SMALLMONEY", {TFieldType::Currency, StorageKind::Float, TypeClass::Float, false}},
    {"MONEY", {TFieldType::Currency, StorageKind::Float, TypeClass::Float, false}},
    {"FLOAT", {TFieldType::Float, StorageKind::Float, TypeClass::Float, false}},
    {"REAL", {TFieldType::Float, StorageKind::Float, TypeClass::Float, false}},
    {"DOUBLE", {TFieldType::Float, StorageKind::Float, TypeClass::Float, false}},
    {"NUMERIC", {TFieldType::Float, StorageKind::Float, TypeClass::Decimal, false}},
    {"DECIMAL", {TFieldType::Float, StorageKind::Float, TypeClass::Decimal, false}},
    {"SMALLDATETIME", {TFieldType::DateTime, StorageKind::Date, TypeClass::Date, false}},
    {"DATETIME", {TFieldType::DateTime, StorageKind::Date, TypeClass::Date, false}},
    {"DATE", {TFieldType::Date, StorageKind::Date, TypeClass::Date, false}},
    {"TIME", {TFieldType::Time, StorageKind::Date, TypeClass::Unknown, false}},
    {"BIT", {TFieldType::Boolean, StorageKind::Integer, TypeClass::Unknown, false}},
    {"BOOL", {TFieldType::Boolean, StorageKind::Integer, TypeClass::Unknown, false}},
    {"BLOB", {TFieldType::Blob, StorageKind::Other, TypeClass::Unknown, false}},
};

// Looks at the beginning alone: "int" and "INTEGER" both match INT, and "double precision" matches
// DOUBLE.
bool StartsWithName(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

SqlType ClassifySqlType(std::string_view declared) {
  while (!declared.empty() && std::isspace(static_cast<unsigned char>(declared.front())))
    declared.remove_prefix(1);
  // The first match wins. With DATE ahead of DATETIME, a "DATETIME" column would be read as a
  // plain date.
  for (const Entry& entry : kTypes)
    if (StartsWithName(declared, entry.prefix)) return entry.type;
  // Reached for an empty declaration too, as an expression column may have; its field type stays
  // Unknown and CAST refuses it.
  return {};
}

}  // namespace appserver
