// Perl-compatible regular expressions over the system's texts. TRegex matches
// UTF-8 std::string (libpcre2-8); TRegex16 matches UTF-16 std::u16string
// (libpcre2-16), the text form of the SQL parser. Both compile in UTF mode with
// the line feed as the only newline and ASCII character classes (\w, \d, \s
// and \b know only ASCII), and accept subjects with ill-formed UTF (a lone
// surrogate or a stray byte never matches a character class but does not fail).
//
// A compiled pattern is immutable and may be shared between threads; every
// match allocates its own match data. Cached() keeps recently used patterns of
// the calling thread compiled in a bounded cache.
//
// A pattern that does not compile raises ERegexError with the library's text
// and the offset. Data spliced into a pattern goes through Quote(); data used as
// a replacement goes through ReplaceLiteral(), which gives "$" no meaning.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/Exception.h"

namespace rt {

class ERegexError : public Exception {
 public:
  using Exception::Exception;
};

// Option sets; combine with |.
enum RegexOptions : unsigned {
  kRegexNone = 0,
  kRegexCaseless = 1,   // letters match in either case
  kRegexMultiline = 2,  // "^" and "$" also match at line starts and ends
  kRegexDotAll = 4,     // "." also matches a line feed
};

// One match: the whole match is group 0. A group that did not take part has
// offset npos and length 0.
struct RegexMatch {
  struct Group {
    size_t offset;
    size_t length;
  };
  std::vector<Group> groups;
  size_t Offset() const { return groups[0].offset; }
  size_t Length() const { return groups[0].length; }
  size_t End() const { return groups[0].offset + groups[0].length; }
};

template <typename Char>
class BasicRegex {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  // Compiles the pattern; raises ERegexError when it is malformed.
  BasicRegex(View pattern, unsigned options);
  ~BasicRegex();
  BasicRegex(const BasicRegex&) = delete;
  BasicRegex& operator=(const BasicRegex&) = delete;
  BasicRegex(BasicRegex&&) noexcept;
  BasicRegex& operator=(BasicRegex&&) noexcept;

  // The compiled pattern for (pattern, options) from the calling thread's
  // cache of the most recently used patterns; the reference stays valid until
  // the cache drops the entry, so use it before compiling other patterns.
  static const BasicRegex& Cached(View pattern, unsigned options);

  // `text` with every character that has a meaning in a pattern escaped, so
  // that the result matches `text` literally.
  static String Quote(View text);

  // Whether the pattern matches anywhere in `subject`.
  bool Matches(View subject) const;
  // Every match from left to right, without overlap (an empty match moves the
  // next attempt on by one character).
  std::vector<RegexMatch> FindAll(View subject) const;
  // `subject` with every match replaced by `replacement`, in which $0 to $99
  // and ${n} stand for the groups (an absent group gives nothing) and "$$" for
  // a dollar sign.
  String Replace(View subject, View replacement) const;
  // `subject` with every match replaced by `text` as it is.
  String ReplaceLiteral(View subject, View text) const;
  // Expands $n, ${n} and $$ of `replacement` for one match of `subject`.
  static void AppendExpansion(String& out, View subject, const RegexMatch& match, View replacement);

 private:
  template <typename Append>
  String ReplaceEach(View subject, Append append) const;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

using TRegex = BasicRegex<char>;
using TRegex16 = BasicRegex<char16_t>;

extern template class BasicRegex<char>;
extern template class BasicRegex<char16_t>;

}  // namespace rt
