// The workstation's number, money and date conventions, held in one settings
// object that every formatter and conversion reads. Tests and the host replace
// it with SetFormatSettings; nothing else keeps its own copy.
#pragma once

#include <string>

namespace rt {

struct FormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string CurrencyString = "$";
  // Pattern of dates shown to people, in the "dd/mm/yyyy" pattern language.
  std::string ShortDateFormat = "dd/mm/yyyy";
};

// The settings in force. Until SetFormatSettings is called they are read once
// from the process's locale (decimal and thousands separators, currency
// symbol), falling back to the defaults above.
const FormatSettings& GetFormatSettings();
void SetFormatSettings(const FormatSettings& settings);

}  // namespace rt
