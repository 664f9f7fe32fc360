// A cell of a row stepped raw from SQLite, as a value: the baseline the
// benchmarks compare the data layer with.
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "rt/Variant.h"

namespace bench {

inline rt::Variant RawCell(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return rt::Variant::Null();
    case SQLITE_INTEGER:
      return rt::Variant(static_cast<long long>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
      return rt::Variant(sqlite3_column_double(stmt, column));
    default:
      return rt::Variant(
          std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, column))));
  }
}

}  // namespace bench
