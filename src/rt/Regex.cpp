/*
 * Compiles and runs PCRE2 patterns over 8-bit and 16-bit text from one template, with Pcre<Char>
 * choosing the library functions for the width. ForEachMatch is the shared scanning loop: Matches,
 * FindAll and ReplaceEach pass it a callback, which returns false to stop. Replace and
 * ReplaceLiteral build on ReplaceEach and differ only in what they append for a match. Cached
 * keeps compiled patterns per thread so that repeated use need not recompile. Match offsets count
 * code units, not characters.
 */
#include "rt/Regex.h"

// Width 0 leaves out the library's unsuffixed names, since both the _8 and _16 sets are used here.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <list>
#include <unordered_map>

namespace rt {

namespace {

// The libpcre2 entry points of one code-unit width.
template <typename Char>
struct Pcre;

template <>
struct Pcre<char> {
  using Code = pcre2_code_8;
  using MatchData = pcre2_match_data_8;
  using Sptr = PCRE2_SPTR8;
  using Uchar = PCRE2_UCHAR8;
  static constexpr auto compile = pcre2_compile_8;
  static constexpr auto code_free = pcre2_code_free_8;
  static constexpr auto jit_compile = pcre2_jit_compile_8;
  static constexpr auto match = pcre2_match_8;
  static constexpr auto match_data_create = pcre2_match_data_create_from_pattern_8;
  static constexpr auto match_data_free = pcre2_match_data_free_8;
  static constexpr auto ovector = pcre2_get_ovector_pointer_8;
  static constexpr auto error_message = pcre2_get_error_message_8;
  static constexpr auto pattern_info = pcre2_pattern_info_8;
  static constexpr auto compile_context_create = pcre2_compile_context_create_8;
  static constexpr auto compile_context_free = pcre2_compile_context_free_8;
  static constexpr auto set_newline = pcre2_set_newline_8;
};

template <>
struct Pcre<char16_t> {
  using Code = pcre2_code_16;
  using MatchData = pcre2_match_data_16;
  using Sptr = PCRE2_SPTR16;
  using Uchar = PCRE2_UCHAR16;
  static constexpr auto compile = pcre2_compile_16;
  static constexpr auto code_free = pcre2_code_free_16;
  static constexpr auto jit_compile = pcre2_jit_compile_16;
  static constexpr auto match = pcre2_match_16;
  static constexpr auto match_data_create = pcre2_match_data_create_from_pattern_16;
  static constexpr auto match_data_free = pcre2_match_data_free_16;
  static constexpr auto ovector = pcre2_get_ovector_pointer_16;
  static constexpr auto error_message = pcre2_get_error_message_16;
  static constexpr auto pattern_info = pcre2_pattern_info_16;
  static constexpr auto compile_context_create = pcre2_compile_context_create_16;
  static constexpr auto compile_context_free = pcre2_compile_context_free_16;
  static constexpr auto set_newline = pcre2_set_newline_16;
};

// Serves error messages only: a code unit outside ASCII becomes '?', so a surrogate pair gives
// two.
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}
std::string Narrow(std::string_view text) {
  return std::string(text);
}

template <typename Char>
std::string LibraryMessage(int code) {
  Char buffer[256] = {};
  Pcre<Char>::error_message(code, reinterpret_cast<typename Pcre<Char>::Uchar*>(buffer), 256);
  return Narrow(std::basic_string_view<Char>(buffer));
}

}  // namespace

template <typename Char>
struct BasicRegex<Char>::Impl {
  typename Pcre<Char>::Code* code = nullptr;
  uint32_t groups = 0;
};

template <typename Char>
BasicRegex<Char>::BasicRegex(View pattern, unsigned options) : impl_(std::make_unique<Impl>()) {
  using P = Pcre<Char>;
  // PCRE2_MATCH_INVALID_UTF makes malformed sequences in the subject fail to match instead of
  // raising an error.
  uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (options & kRegexCaseless) flags |= PCRE2_CASELESS;
  if (options & kRegexMultiline) flags |= PCRE2_MULTILINE;
  if (options & kRegexDotAll) flags |= PCRE2_DOTALL;
  auto* context = P::compile_context_create(nullptr);
  // Fixes the newline as LF whatever default the library was built with; it governs ^ and $ in
  // multiline mode and where the dot stops.
  P::set_newline(context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  impl_->code = P::compile(reinterpret_cast<typename P::Sptr>(pattern.data()), pattern.size(),
                           flags, &error, &offset, context);
  P::compile_context_free(context);
  if (!impl_->code) {
    throw ERegexError("Regular expression \"" + Narrow(pattern) + "\" at offset " +
                      std::to_string(offset) + ": " + LibraryMessage<Char>(error));
  }
  P::jit_compile(impl_->code, PCRE2_JIT_COMPLETE);  // without JIT support the interpreter runs
  P::pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &impl_->groups);
}

template <typename Char>
BasicRegex<Char>::~BasicRegex() {
  if (impl_) Pcre<Char>::code_free(impl_->code);
}

template <typename Char>
BasicRegex<Char>::BasicRegex(BasicRegex&&) noexcept = default;

template <typename Char>
BasicRegex<Char>& BasicRegex<Char>::operator=(BasicRegex&& other) noexcept {
  if (this != &other) {
    if (impl_) Pcre<Char>::code_free(impl_->code);
    impl_ = std::move(other.impl_);
  }
  return *this;
}

// Looks the pattern up in a least-recently-used list of 64 entries. The reference holds only until
// 64 other patterns have been asked for on the same thread, so a caller must not store it.
template <typename Char>
const BasicRegex<Char>& BasicRegex<Char>::Cached(View pattern, unsigned options) {
  constexpr size_t kCapacity = 64;
  struct Entry {
    String key;
    std::unique_ptr<BasicRegex> regex;
  };
  struct Cache {
    std::list<Entry> recent;  // most recently used first
    std::unordered_map<std::basic_string_view<Char>, typename std::list<Entry>::iterator> index;
  };
  thread_local Cache cache;
  String key(pattern);
  key += static_cast<Char>(options + 1);  // the options end the key
  if (auto found = cache.index.find(key); found != cache.index.end()) {
    // splice relinks the node without copying it, so the stored iterator and the key view into the
    // node remain valid.
    cache.recent.splice(cache.recent.begin(), cache.recent, found->second);
    return *found->second->regex;
  }
  // Compiled before anything is evicted, so a bad pattern throws and leaves the cache as it was.
  auto regex = std::make_unique<BasicRegex>(pattern, options);
  if (cache.recent.size() == kCapacity) {
    // The index entry goes first, because its key points into the node about to be destroyed.
    cache.index.erase(cache.recent.back().key);
    cache.recent.pop_back();
  }
  cache.recent.push_front(Entry{std::move(key), std::move(regex)});
  // The view must be taken from the string in the list; the local key has been moved from.
  cache.index.emplace(cache.recent.front().key, cache.recent.begin());
  return *cache.recent.front().regex;
}

template <typename Char>
typename BasicRegex<Char>::String BasicRegex<Char>::Quote(View text) {
  String out;
  out.reserve(text.size());
  for (Char c : text) {
    // Escaping letters or digits could give them a special meaning, as in \d or \1, so just the
    // other ASCII characters get a backslash: "a.b" becomes "a\.b".
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       c == '_' || static_cast<uint32_t>(c) >= 128;
    if (!plain) out += static_cast<Char>('\\');
    out += c;
  }
  return out;
}

namespace {

// The offset of the character after the one at `at`: UTF-8 continuation
// bytes and the low half of a UTF-16 surrogate pair belong to the character.
template <typename Char>
size_t NextCharacter(std::basic_string_view<Char> subject, size_t at) {
  // At the end of the subject this gives size + 1, which is what ends the loop in ForEachMatch.
  ++at;
  if constexpr (sizeof(Char) == 1) {
    while (at < subject.size() && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80) ++at;
  } else {
    const auto unit = [&](size_t i) { return static_cast<uint32_t>(subject[i]); };
    if (at < subject.size() && unit(at - 1) >= 0xD800 && unit(at - 1) <= 0xDBFF &&
        unit(at) >= 0xDC00 && unit(at) <= 0xDFFF)
      ++at;
  }
  return at;
}

// Runs the pattern over the subject from left to right and calls `found` for
// each match; an empty match retries at the same place for a non-empty one
// before moving on by one character.
template <typename Char, typename Found>
void ForEachMatch(typename Pcre<Char>::Code* code, uint32_t groups,
                  std::basic_string_view<Char> subject, Found found) {
  using P = Pcre<Char>;
  auto* data = P::match_data_create(code, nullptr);
  const auto* text = reinterpret_cast<typename P::Sptr>(subject.data());
  // For a* over "ba": an empty match at 0, a failed retry there, then "a" at 1, an empty match at
  // 2, and a last failed retry that moves start to 3, past the end.
  PCRE2_SIZE start = 0;
  uint32_t flags = 0;
  RegexMatch match;
  match.groups.resize(groups + 1);
  while (start <= subject.size()) {
    const int rc = P::match(code, text, subject.size(), start, flags, data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) {
      // With no flags set the rest of the subject was searched, so nothing is left; with them set,
      // just the one position was tried.
      if (flags == 0) break;
      flags = 0;
      start = NextCharacter(subject, start);
      continue;
    }
    if (rc < 0) {
      P::match_data_free(data);
      throw ERegexError("Regular expression match failed: " + LibraryMessage<Char>(rc));
    }
    const PCRE2_SIZE* ov = P::ovector(data);
    for (uint32_t g = 0; g <= groups; ++g) {
      // rc is one more than the highest group that took part. Later groups, and skipped ones
      // marked PCRE2_UNSET, get offset npos to tell them from an empty capture.
      if (static_cast<int>(g) < rc && ov[2 * g] != PCRE2_UNSET) {
        match.groups[g] = {ov[2 * g], ov[2 * g + 1] - ov[2 * g]};
      } else {
        match.groups[g] = {std::basic_string_view<Char>::npos, 0};
      }
    }
    if (!found(match)) break;
    start = ov[1];
    // An empty match leaves start where it was; without these flags the same match would be found
    // forever.
    flags = ov[0] == ov[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
  P::match_data_free(data);
}

}  // namespace

template <typename Char>
bool BasicRegex<Char>::Matches(View subject) const {
  bool any = false;
  ForEachMatch<Char>(impl_->code, impl_->groups, subject, [&](const RegexMatch&) {
    any = true;
    return false;
  });
  return any;
}

template <typename Char>
std::vector<RegexMatch> BasicRegex<Char>::FindAll(View subject) const {
  std::vector<RegexMatch> all;
  ForEachMatch<Char>(impl_->code, impl_->groups, subject, [&](const RegexMatch& m) {
    all.push_back(m);
    return true;
  });
  return all;
}

template <typename Char>
template <typename Append>
typename BasicRegex<Char>::String BasicRegex<Char>::ReplaceEach(View subject, Append append) const {
  String out;
  size_t copied = 0;
  bool any = false;
  ForEachMatch<Char>(impl_->code, impl_->groups, subject, [&](const RegexMatch& m) {
    out.append(subject.substr(copied, m.Offset() - copied));
    append(out, m);
    copied = m.End();
    any = true;
    return true;
  });
  if (!any) return String(subject);
  out.append(subject.substr(copied));
  return out;
}

// Expands $n, ${n} and $$, reading at most two digits: "$123" is group 12 followed by "3", and
// "${1}2" is group 1 followed by "2".
template <typename Char>
void BasicRegex<Char>::AppendExpansion(String& out, View subject, const RegexMatch& match,
                                       View replacement) {
  auto isDigit = [](Char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < replacement.size(); ++i) {
    const Char c = replacement[i];
    if (c != '$' || i + 1 == replacement.size()) {
      out += c;
      continue;
    }
    size_t j = i + 1;
    if (replacement[j] == '$') {
      out += c;
      i = j;
      continue;
    }
    const bool braced = replacement[j] == '{';
    if (braced) ++j;
    size_t number = 0;
    size_t digits = 0;
    while (j < replacement.size() && isDigit(replacement[j]) && digits < 2) {
      number = number * 10 + (replacement[j] - '0');
      ++j;
      ++digits;
    }
    // Not a valid reference: the '$' is copied and the scan resumes right after it, so "${x}"
    // comes out unchanged.
    if (digits == 0 || (braced && (j == replacement.size() || replacement[j] != '}'))) {
      out += c;
      continue;
    }
    // A group that does not exist or took no part expands to nothing.
    if (number < match.groups.size() && match.groups[number].offset != View::npos) {
      out.append(subject.substr(match.groups[number].offset, match.groups[number].length));
    }
    i = braced ? j : j - 1;
  }
}

template <typename Char>
typename BasicRegex<Char>::String BasicRegex<Char>::Replace(View subject, View replacement) const {
  return ReplaceEach(subject, [&](String& out, const RegexMatch& m) {
    AppendExpansion(out, subject, m, replacement);
  });
}

template <typename Char>
typename BasicRegex<Char>::String BasicRegex<Char>::ReplaceLiteral(View subject, View text) const {
  // The text bypasses AppendExpansion, so "$1" in it stays as written.
  return ReplaceEach(subject, [&](String& out, const RegexMatch&) { out.append(text); });
}

// The template bodies live in this .cpp, so other code can link against these two instantiations
// and no others.
template class BasicRegex<char>;
template class BasicRegex<char16_t>;

}  // namespace rt
