/*
 * Compares, converts, trims, splits, replaces and checks UTF-8 text held as plain bytes. The
 * case-aware functions decode with NextCodePoint and map through ToUpper, so equality, hashing and
 * prefix tests agree on which letters are the same. Decoding does not raise: a byte it cannot read
 * comes out as U+FFFD, so case conversion may change the length of a text. Trimming, Split and
 * ReplaceAll work on bytes, and ValidUtf8 relies on the stricter Utf8SequenceLength instead of
 * NextCodePoint. Results are new strings, except the view FirstCharacters returns, which lives no
 * longer than the caller's text.
 */
#include "rt/Text.h"

#include <cctype>
#include <cstdint>

namespace rt {
namespace {

// Decodes one code point at text[i], advancing i. Invalid bytes read as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  // REQUIRES: i < text.size(). Every path moves i by at least one byte, which is what ends the
  // callers' loops.
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // i + extra is the index of the last continuation byte. A sequence cut off by the end of the
  // text gives up its lead byte alone.
  if (i + extra >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = static_cast<unsigned char>(text[i + k]);
    // Skips the lead byte only, so the byte that broke the sequence is decoded on its own next: C3
    // 41 reads as U+FFFD and then 'A'.
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Writes the shortest form for the value: U+00E9 gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t ToUpper(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  // The lower-case Latin-1 letters lie 32 above their capitals. U+00F7 is the division sign in the
  // middle of that range and must stay; ß (U+00DF) lies just below it and stays too.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;  // à..þ
  // ÿ is the exception: its capital is outside Latin-1, at U+0178. Both take two bytes in UTF-8,
  // so the length still holds.
  if (cp == 0xFF) return 0x178;
  return cp;
}

char32_t ToLower(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  // U+00D7 is the multiplication sign, not a letter; mapping it would turn it into the division
  // sign.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  if (cp == 0x178) return 0xFF;
  return cp;
}

// The cast matters where char is signed: without it the bytes of accented letters would be
// negative and be trimmed as blanks.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// The primary weight of an upper-case code point: accented Latin capitals
// weigh as their base letter, Ñ between N and O; every other code point
// keeps its own place.
uint32_t CollationWeight(char32_t cp) {
  char32_t base = cp;
  if (cp >= 0xC0 && cp <= 0xDD) {
    // À..Ý: the base letter of each Latin-1 capital (0 keeps the code point).
    static constexpr char kBase[] = "AAAAAAACEEEEIIII\0NOOOOO\0OUUUUY";
    // Indexed from U+00C0, so the table needs one entry for each code point up to U+00DD. The two
    // zeros stand at U+00D0 and U+00D7, which have no base letter here.
    const char letter = kBase[cp - 0xC0];
    if (cp == 0xD1) return ('N' << 1) | 1;  // Ñ
    if (letter != '\0') base = static_cast<char32_t>(letter);
  }
  // Doubling leaves an odd number free between neighbours: N weighs 156, Ñ 157 and O 158.
  return base << 1;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      ++i;
    } else {
      // An unreadable byte is written back as the three bytes of U+FFFD, so the result can be
      // longer than the input. ReplaceAllText detects such texts by that change in length.
      AppendUtf8(out, ToUpper(NextCodePoint(text, i)));
    }
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
    } else {
      AppendUtf8(out, ToLower(NextCodePoint(text, i)));
    }
  }
  return out;
}

int CompareText(std::string_view a, std::string_view b) {
  // Letters order by their base letter first (Á with A, Ñ after N as Spanish
  // orders it), so that sorted lists read as a person expects; texts equal on
  // base letters order by their letters as written, without regard to case.
  size_t i = 0, j = 0;
  // The first pass compares weights only. "Ángel" and "Ana" tie on A and N, then G against A puts
  // "Ángel" later.
  while (i < a.size() && j < b.size()) {
    const uint32_t x = CollationWeight(ToUpper(NextCodePoint(a, i)));
    const uint32_t y = CollationWeight(ToUpper(NextCodePoint(b, j)));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is a prefix of the other by weight, the shorter one comes first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Both texts have the same number of code points here, so this pass needs no length check. It
  // separates "A" from "Á", which weigh the same, and keeps a result of 0 for texts that differ in
  // case alone.
  i = j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = ToUpper(NextCodePoint(a, i));
    const char32_t y = ToUpper(NextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool SameText(std::string_view a, std::string_view b) {
  // Quick path for ASCII texts of equal length, without decoding. The first byte at or above 0x80
  // in either text ends it, and CompareText then starts again from the beginning.
  if (a.size() == b.size()) {
    size_t k = 0;
    for (; k < a.size(); ++k) {
      unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
      if ((x | y) >= 0x80) break;
      if (x >= 'a' && x <= 'z') x -= 32;
      if (y >= 'a' && y <= 'z') y -= 32;
      if (x != y) return false;
    }
    if (k == a.size()) return true;
  }
  // Texts of different byte length also come here, since they can still be equal: one unreadable
  // byte matches a written U+FFFD, which takes three bytes.
  return CompareText(a, b) == 0;
}

// Steps through both texts by code point, each with its own index, because matching characters may
// differ in byte length. An empty prefix matches any text.
bool StartsText(std::string_view prefix, std::string_view text) {
  size_t i = 0, j = 0;
  while (i < prefix.size()) {
    if (j >= text.size()) return false;
    if (ToUpper(NextCodePoint(prefix, i)) != ToUpper(NextCodePoint(text, j))) return false;
  }
  return true;
}

bool ContainsText(std::string_view text, std::string_view part) {
  // An empty part is found at position 0, so the answer is then true.
  return UpperCase(text).find(UpperCase(part)) != std::string::npos;
}

std::string Trim(std::string_view text) {
  // The string TrimLeft returns lives until the end of this expression, long enough for TrimRight
  // to read it through a view.
  return TrimRight(TrimLeft(text));
}

std::string TrimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string_view FirstCharacters(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size() && seen < count; ++seen) {
    // One character is a byte plus the continuation bytes after it, so the cut does not fall
    // inside a sequence: two characters of "añb" are three bytes.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

std::string TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  // An empty `from` would be found at pos again and again without moving it, and the loop would
  // not end.
  if (from.empty()) return std::string(text);
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search goes on in the source after the match, so a `to` that contains `from` is not
    // replaced again, and matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

namespace {

// Bytes of `text` from `start` that equal `part` without regard to case, or
// npos when it does not start there.
size_t MatchTextAt(std::string_view text, size_t start, std::string_view part) {
  size_t i = start, j = 0;
  while (j < part.size()) {
    if (i >= text.size()) return std::string_view::npos;
    if (ToUpper(NextCodePoint(text, i)) != ToUpper(NextCodePoint(part, j)))
      return std::string_view::npos;
  }
  // Counted in bytes of `text`, which may differ from part.size(). An empty part would give 0 and
  // stall the caller's loop; ReplaceAllText returns early for that case.
  return i - start;
}

// ReplaceAllText for texts holding bytes that are not UTF-8 (upper-casing
// changes their length): compares code point by code point in place.
std::string ReplaceAllTextByCodePoints(std::string_view text, std::string_view from,
                                       std::string_view to) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t matched = MatchTextAt(text, i, from);
    if (matched != std::string_view::npos) {
      out.append(to);
      i += matched;
      continue;
    }
    const size_t start = i;
    NextCodePoint(text, i);
    // Copies the original bytes, not the decoded code point, so unreadable bytes outside a match
    // survive unchanged.
    out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  // Upper-casing keeps byte lengths for the letters it maps (Latin-1 range), so
  // positions found in the upper-cased copy hold in the original.
  const std::string upperText = UpperCase(text);
  const std::string upperFrom = UpperCase(from);
  // A change in length means that offsets in the upper-cased copy no longer point to the same
  // place in `text`.
  if (upperText.size() != text.size() || upperFrom.size() != from.size()) {
    return ReplaceAllTextByCodePoints(text, from, to);
  }
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = upperText.find(upperFrom, pos);
    if (hit == std::string::npos) break;
    // The hit comes from the upper-cased copy, but the kept text is taken from the original, which
    // preserves its case.
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(separator, pos);
    if (hit == std::string_view::npos) {
      // The rest after the last separator is added even when empty: "a,,b" gives three parts, "a,"
      // gives two and an empty text gives one empty part.
      parts.emplace_back(text.substr(pos));
      return parts;
    }
    parts.emplace_back(text.substr(pos, hit - pos));
    pos = hit + 1;
  }
}

size_t CaseInsensitiveHash::operator()(std::string_view s) const {
  // FNV-1a over the upper-cased code points.
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    if (c < 0x80) {
      cp = c >= 'a' && c <= 'z' ? c - 32 : c;
      ++i;
    } else {
      cp = ToUpper(NextCodePoint(s, i));
    }
    // Must fold case exactly as SameText does: keys that compare equal have to hash equally or map
    // lookups miss them. A change to ToUpper reaches both; the ASCII shortcut above has to be kept
    // in step by hand.
    h = (h ^ cp) * 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    if (cp >= 0x10000) {
      // Code points above U+FFFF need a surrogate pair: U+1F600 leaves v = 0xF600, written as D83D
      // (v >> 10 is 0x3D) and DE00 (the low ten bits are 0x200).
      const char32_t v = cp - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low half was read with the high one; together with the loop's own step this moves past
      // both.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string PercentEncoded(std::string_view text, std::string_view safe) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The test for ASCII comes first so that a process locale cannot make isalnum accept a higher
    // byte. Encoding goes byte by byte: "ñ" becomes %C3%B1 unless `safe` lists those bytes.
    if ((byte < 0x80 && std::isalnum(byte)) || safe.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // REQUIRES: i < text.size(). C0 and C1 are left out as lead bytes because they could only begin
  // overlong forms.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end of a truncated
  // sequence.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

std::string ValidUtf8(std::string_view text) {
  // Pure ASCII text is returned at once; otherwise the ASCII start is copied whole and checking
  // begins at the first higher byte.
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  out.reserve(text.size() + 8);
  while (i < text.size()) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Moves one byte, not a whole broken sequence, so a truncated E2 82 yields two replacement
      // characters.
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace rt
