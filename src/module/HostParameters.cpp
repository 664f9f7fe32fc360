/*
 * Cuts the host's text into a list with one forward scan over a view, then looks through that list
 * for the query condition. LeerParametrosHost uses its parameter both ways: the whole text goes
 * in, and only the condition comes out, so the full list survives only in gSlParams.
 */
#include "module/HostParameters.h"

#include "rt/Text.h"
#include "suite/SharedValues.h"

namespace module {

rt::TStringList HostArguments(const std::string& text) {
  rt::TStringList arguments;
  // The text not read yet; trimming only moves its ends, nothing is copied.
  std::string_view rest = text;
  const auto trimmed = [](std::string_view part) {
    while (!part.empty() && static_cast<unsigned char>(part.front()) <= ' ') part.remove_prefix(1);
    while (!part.empty() && static_cast<unsigned char>(part.back()) <= ' ') part.remove_suffix(1);
    return part;
  };
  // Each turn drops at least one character, so the loop ends; a remainder of blanks adds no
  // argument.
  while (!trimmed(rest).empty()) {
    if (rest.front() == '"') {
      const size_t closing = rest.find('"', 1);
      if (closing == std::string_view::npos) {
        arguments.Add("");
        // The remainder is not trimmed here, so a blank after the lone quote gives another empty
        // argument: a quote, a blank and X are read as "", "" and "X".
        rest.remove_prefix(1);
      } else {
        arguments.Add(std::string(trimmed(rest.substr(1, closing - 1))));
        rest = trimmed(rest.substr(closing + 1));
      }
    } else if (rest.front() == ' ') {
      arguments.Add("");
      rest = trimmed(rest);
    } else {
      const size_t blank = rest.find(' ');
      if (blank == std::string_view::npos) {
        arguments.Add(std::string(trimmed(rest)));
        rest = {};
      } else {
        arguments.Add(std::string(trimmed(rest.substr(0, blank))));
        rest = trimmed(rest.substr(blank));
      }
    }
  }
  return arguments;
}

void LeerParametrosHost(std::string& text) {
  suite::gSlParams.emplace(HostArguments(text));
  std::string condition;
  for (int i = 0; i < suite::gSlParams->Count(); ++i) {
    const std::string& argument = suite::gSlParams->Strings(i);
    if (rt::UpperCase(argument).starts_with("AND")) condition = argument;
  }
  text = condition;
}

TVersionFecha SplitVersionFecha(const std::string& text) {
  const size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) return {text, ""};
  return {text.substr(0, semicolon), text.substr(semicolon + 1)};
}

}  // namespace module
