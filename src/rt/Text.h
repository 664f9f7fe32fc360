// Text helpers on UTF-8 strings. Upper-casing and case-insensitive comparison
// know the Spanish letters (á é í ó ú ñ ü and the rest of Latin-1), not only
// ASCII; other characters pass through unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Equal without regard to case.
bool SameText(std::string_view a, std::string_view b);
// <0, 0, >0 comparing without regard to case.
int CompareText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view text);
bool ContainsText(std::string_view text, std::string_view part);

// Blanks and control characters (<= ' ') removed.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// Every occurrence of `from` replaced by `to` (from must not be empty).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// Every occurrence without regard to case.
std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to);
std::vector<std::string> Split(std::string_view text, char separator);
// The first `count` characters of UTF-8 text (all of it when shorter), as a
// view into it.
std::string_view FirstCharacters(std::string_view text, size_t count);

// Hash and equality for maps keyed without regard to case.
struct CaseInsensitiveHash {
  size_t operator()(std::string_view s) const;
};
struct CaseInsensitiveEqual {
  bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

// UTF-8 <-> UTF-16 at the boundaries that need it. Invalid UTF-8 bytes become
// U+FFFD.
// `text` with every byte but ASCII letters, digits and those of `safe` written
// as %XX (upper-case hexadecimal).
std::string PercentEncoded(std::string_view text, std::string_view safe);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// --- Text handed to file formats that take well-formed UTF-8 only ---------
// The length of the well-formed UTF-8 sequence at text[i] (1 to 4), or 0 when
// the bytes there are not one: a stray or truncated byte, an overlong form, a
// surrogate or a value above U+10FFFF.
size_t Utf8SequenceLength(std::string_view text, size_t i);
// `text` with each byte that starts no well-formed sequence replaced by
// U+FFFD; well-formed text comes back unchanged.
std::string ValidUtf8(std::string_view text);

}  // namespace rt
