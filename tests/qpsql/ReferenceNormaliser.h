// The normaliser as its steps are defined: one regular expression after
// the other, without the walks and shortcuts that make FixSQLtext fast. The
// tests and the differential fuzz target hold the normaliser to it.
#pragma once

#include <string>
#include <string_view>

namespace qpsql::reference {

// The blank-line steps as their regular expressions define them.
std::u16string ReferenceSaltosContinuos(std::u16string_view value);
std::u16string ReferenceSaltoInicioFinal(std::u16string_view value);
std::u16string ReferenceFixSQLtext(std::u16string_view value);

}  // namespace qpsql::reference
