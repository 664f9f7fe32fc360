// Errors of the whole system. Every failure is an exception derived from
// rt::Exception carrying its message exactly as the system words it; callers
// catch only where a rule says so.
#pragma once

#include <stdexcept>
#include <string>

namespace rt {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The silent abort: stops the current operation without a message. The
// application's exception handler shows nothing for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// A value that cannot be converted to the type asked for ("'abc' is not a
// valid integer value").
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Raises the silent abort.
[[noreturn]] inline void Abort() {
  throw EAbort();
}

}  // namespace rt
