// Errors of the SQL statement parser. Every failure is an exception with an
// English text: the lists raise EqpLinkListError and EqpListBookmarkError, the
// grammar EqpSQLParserException and its descendants, the tokenizer and the
// property setters of parsed clauses the general class rt::Exception. A broken
// internal invariant (a programming error) raises EqpAssertionFailed.
#pragma once

#include <string>
#include <string_view>

#include "rt/Exception.h"

namespace qpsql {

class EqpLinkListError : public rt::Exception {
 public:
  using Exception::Exception;
};

class EqpListBookmarkError : public rt::Exception {
 public:
  using Exception::Exception;
};

class EqpSQLParserException : public rt::Exception {
 public:
  using Exception::Exception;
};

class EqpSQLInvalidParseState : public EqpSQLParserException {
 public:
  using EqpSQLParserException::EqpSQLParserException;
};

// A precondition or invariant that callers must keep does not hold.
class EqpAssertionFailed : public rt::Exception {
 public:
  using Exception::Exception;
};

// Raises EqpAssertionFailed with `message` (or "Assertion failed") unless
// `condition` holds.
inline void QpAssert(bool condition, std::string_view message = "Assertion failed") {
  if (!condition) throw EqpAssertionFailed(std::string(message));
}

// The format strings with one "%s" filled with `argument`, as the parser's
// resource strings are filled.
std::string FormatMessage(std::string_view format, std::string_view argument);

}  // namespace qpsql
