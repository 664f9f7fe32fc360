// The free parameter text the host passes at load, and the client's version
// and date: how the load function splits them into the suite's shared values.
#pragma once

#include <string>

#include "rt/StringList.h"

namespace module {

// Splits the host's free parameter text into its arguments and puts them, in
// order, into a new shared list gSlParams; `text` then holds the last argument
// whose upper-case form begins with "AND" (the extra query condition), or
// nothing when none does.
//
// Arguments are separated by blanks only. A double-quoted argument keeps its
// blanks (the quotes and the blanks at its ends are dropped); an opening quote
// without its partner gives an empty argument and only the quote is dropped;
// a text that begins with a blank gives an empty first argument. Any length is
// read in one pass.
void LeerParametrosHost(std::string& text);

// The arguments of `text` as LeerParametrosHost reads them.
rt::TStringList HostArguments(const std::string& text);

// The client's version and date, separated by the first semicolon: without a
// semicolon the whole text is the version and the date is empty; further
// semicolons stay in the date.
struct TVersionFecha {
  std::string Version;
  std::string Fecha;
};
TVersionFecha SplitVersionFecha(const std::string& text);

}  // namespace module
