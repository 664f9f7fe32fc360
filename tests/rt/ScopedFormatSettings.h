// Puts format settings in force for one test and restores the previous ones.
#pragma once

#include "rt/FormatSettings.h"

namespace rt_test {

class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(const rt::FormatSettings& settings)
      : previous_(rt::GetFormatSettings()) {
    rt::SetFormatSettings(settings);
  }
  ~ScopedFormatSettings() { rt::SetFormatSettings(previous_); }
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  rt::FormatSettings previous_;
};

// The workstation of a Spanish-speaking country: "1.234,50", "26-12-2026".
inline rt::FormatSettings SpanishSettings() {
  rt::FormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.DateSeparator = '-';
  fs.TimeSeparator = '.';
  fs.CurrencyString = "$";
  return fs;
}

}  // namespace rt_test
