// Parses arbitrary texts to the end and frees the statement, and, for every
// kind of statement (SELECT, INSERT, UPDATE, DELETE), runs the analyser's
// statement completion with a join to insert. A parser exception (any
// rt::Exception) is an expected outcome; a crash, a leak, a hang, an
// assertion (ordinary input is no programming error), another exception or
// a token left alive are faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qpsql/SelectStatement.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "sqlparser/ZSQLParser.h"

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
    } catch (const qpsql::EqpAssertionFailed&) {
      __builtin_trap();
    } catch (const rt::Exception&) {
    }
    // A second parse on the same parser frees the first statement.
    if (data[0] & 2) {
      try {
        parser.Reset();
        parser.ParseToEnd();
      } catch (const qpsql::EqpAssertionFailed&) {
        __builtin_trap();
      } catch (const rt::Exception&) {
      }
    }
  }
  if (data[0] & 4) {
    // Completion: qualified columns, a join inserted, the alias replaced.
    sqlparser::TZSQLParser analyser;
    analyser.SetCompleteFieldNames(true);
    analyser.Joins().SQLLabel = "FZ";
    analyser.Joins().Add("NM_EMPLE", (data[0] & 8) ? "E" : "");
    analyser.Joins().Item(0).Parts().Add("COD_EMPL", "COD_EMPL");
    analyser.DiccTablas()->AddOrSetValue("NM_CONTR", "COD_EMPL");
    try {
      analyser.SQLText().SetText(text);
      analyser.DoTotalParse();
      analyser.SQLParsed();
      analyser.SQLClauses().JoinString();
      analyser.SQLClauses().WherePosition();
      sqlparser::TZSQLParser::TableAliasReplace(text);
    } catch (const qpsql::EqpAssertionFailed&) {
      __builtin_trap();
    } catch (const rt::Exception&) {
    }
  }
  if (qpsql::TqpSQLTokenObj::LiveCount() != liveBefore) __builtin_trap();
  return 0;
}
