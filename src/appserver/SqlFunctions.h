// What the server adds to SQLite so that the module's statements behave as on
// the suite's database: the text collation, the functions the statements call
// and the date text the database stores. Registered once per connection.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rt/DateTime.h"

struct sqlite3;

namespace appserver {

// Name of the collation of the schema's text columns: no regard to case
// (Spanish letters included) nor to trailing blanks. Also registered as
// "SQL_Latin1_General_CP1_CI_AS", the name the module's statements write.
inline constexpr const char* kTextCollation = "ZN_CI";

// Registers the collation and the functions ZN_CAST(value, 'type'),
// ZN_CONVERT('type', value), GETDATE(), LEN(text) and the Spanish-aware
// UPPER(text) and LOWER(text). `clock` answers GETDATE() and must outlive the
// connection; without a clock GETDATE() is not registered. Raises
// rt::Exception when SQLite refuses a registration.
void RegisterSqlFunctions(sqlite3* db, const std::function<rt::TDateTime()>* clock);

// The room FormatDateText needs, its terminating NUL included, for any date
// (a year of more than four digits too).
inline constexpr size_t kDateTextCapacity = 40;
// The stored text of a date: "YYYY-MM-DD HH:MM:SS", with ".mmm" when the time
// carries milliseconds. `out` holds kDateTextCapacity bytes; the text is
// never cut. Returns its length.
size_t FormatDateText(rt::TDateTime value, char* out);
std::string DateText(rt::TDateTime value);

// Reads "YYYY-MM-DD", optionally followed by " HH:MM", ":SS" and ".fff" (a "T"
// may stand for the blank). False for any other text or an impossible date.
bool ParseDateText(std::string_view text, rt::TDateTime& result);

}  // namespace appserver
