// Normalises and tokenizes arbitrary texts. The first byte chooses how the
// rest becomes UTF-16: as UTF-8, or as raw code units (lone surrogates and
// NULs included). A quote error is an expected outcome; a crash, a leak, a
// hang or token texts that do not give back the scanned text are faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qpsql/BasicSQLParser.h"
#include "rt/Exception.h"
#include "rt/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::u16string text;
  if (data[0] & 1) {
    for (size_t i = 1; i + 1 < size; i += 2)
      text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  } else {
    text = rt::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  }
  qpsql::TqpBasicSQLParser parser;
  if (data[0] & 2) {
    qpsql::TqpLocaleFacts farEast;
    farEast.farEast = true;
    farEast.primaryLanguage = 17;
    for (int b = 0x81; b <= 0x9F; ++b) farEast.leadBytes[b] = true;
    parser.SetLocaleFacts(farEast);
  }
  std::u16string joined;
  parser.OnTokenParsed = [&](qpsql::TqpBasicSQLParser& p) {
    if (p.TokenType() == qpsql::stParameter) joined += u':';
    if (p.TokenQuoted()) joined += p.StartQuote();
    joined += p.TokenString();
    if (p.TokenQuoted()) joined += p.EndQuote();
  };
  try {
    parser.SetText(text);
    while (parser.TokenType() != qpsql::stEnd) parser.NextToken();
  } catch (const rt::Exception&) {
    return 0;
  }
  const std::u16string& scanned = parser.Text();
  if (joined != std::u16string_view(scanned).substr(0, scanned.find(u'\0'))) __builtin_trap();
  return 0;
}
