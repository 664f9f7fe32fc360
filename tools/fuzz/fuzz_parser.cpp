// Parses arbitrary texts to the end and frees the statement. A parser
// exception (any rt::Exception) is an expected outcome; a crash, a leak, a
// hang, another exception or a token left alive are faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qpsql/SelectStatement.h"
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
  const int64_t liveBefore = qpsql::TqpSQLTokenObj::LiveCount();
  {
    qpsql::TqpAdvancedSQLParser parser;
    try {
      parser.SetText(text);
      parser.ParseToEnd();
    } catch (const rt::Exception&) {
    }
    // A second parse on the same parser frees the first statement.
    if (data[0] & 2) {
      try {
        parser.Reset();
        parser.ParseToEnd();
      } catch (const rt::Exception&) {
      }
    }
  }
  if (qpsql::TqpSQLTokenObj::LiveCount() != liveBefore) __builtin_trap();
  return 0;
}
