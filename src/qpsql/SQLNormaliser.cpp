// The normaliser: each step is a regular expression over the whole text,
// compiled once per process, or a walk over the text that finds exactly what
// the expression would. A step runs only when the text holds what its pattern
// needs (its keyword, its punctuation), so a text pays for the steps that can
// change it.
#include <algorithm>
#include <array>
#include <span>

#include "qpsql/BasicSQLParser.h"
#include "rt/Regex.h"
#include "rt/Text.h"

namespace qpsql {

namespace {

using rt::TRegex16;

constexpr unsigned kTestSet = rt::kRegexCaseless | rt::kRegexMultiline;
constexpr unsigned kReplaceSet = rt::kRegexCaseless | rt::kRegexMultiline | rt::kRegexDotAll;
constexpr unsigned kSearchSet = rt::kRegexCaseless;

std::u16string_view TrimControl(std::u16string_view value) {
  size_t begin = 0;
  size_t end = value.size();
  while (begin < end && value[begin] <= 32) ++begin;
  while (end > begin && value[end - 1] <= 32) --end;
  return value.substr(begin, end - begin);
}

// The character as a caseless pattern for an ASCII word sees it: the
// long s and the Kelvin sign match "s" and "k" in either case.
char16_t FoldAscii(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  if (c == 0x017F) return u's';
  if (c == 0x212A) return u'k';
  return c;
}

// The text with every character folded by FoldAscii: a caseless pattern for
// an ASCII lower-case word can match the text only where the folded text holds
// the word.
std::u16string FoldedText(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = FoldAscii(c);
  return folded;
}

bool MayContainWord(std::u16string_view folded, std::u16string_view lowerWord) {
  return folded.find(lowerWord) != std::u16string_view::npos;
}

std::u16string CaseOf(std::u16string_view text, bool upper) {
  const std::string utf8 = rt::Utf16ToUtf8(text);
  return rt::Utf8ToUtf16(upper ? rt::UpperCase(utf8) : rt::LowerCase(utf8));
}

// The three patterns of one clause keyword's line-break pass.
struct KeywordBreakPatterns {
  explicit KeywordBreakPatterns(std::u16string_view keyword)
      : lowerKeyword(CaseOf(keyword, false)),
        line(u"[^\\n].*\\h+" + TRegex16::Quote(keyword), kSearchSet),
        comment(u"[-]{2,}.*\\h+" + TRegex16::Quote(keyword), kSearchSet),
        blanks(u"([^\\n])\\h+(" + TRegex16::Quote(keyword) + u")", kTestSet) {}
  std::u16string lowerKeyword;
  TRegex16 line;     // from a character of a line to the last blanks and keyword on it
  TRegex16 comment;  // a "--" stands before the keyword
  TRegex16 blanks;   // the blanks before the keyword
};

// A horizontal blank as "\\h" knows it.
inline bool IsHorizontalBlank(char16_t c) {
  if (c > u' ' && c < 0x00A0) return false;
  return c == u'\t' || c == u' ' || c == 0x00A0 || c == 0x1680 || c == 0x180E ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// What the steps need to know of the characters outside ASCII: whether the
// text holds surrogates, and a long s or a Kelvin sign (they fold into ASCII
// letters of a caseless pattern). No step before the upper-casing makes or
// takes out such a character.
struct NonAscii {
  bool surrogates = false;
  bool foldsIntoAscii = false;
};

NonAscii NonAsciiIn(std::u16string_view text) {
  NonAscii facts;
  for (char16_t c : text) {
    if (c < 0x017F) continue;
    if (c == 0x017F || c == 0x212A) {
      facts.foldsIntoAscii = true;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      facts.surrogates = true;
    }
  }
  return facts;
}

struct Span {
  size_t offset;
  size_t end;
};

// The matches of KeywordBreakPatterns::line for an ASCII keyword of letters
// in a text without surrogates: a line matches from its first character to
// the end of its last keyword that stands after a blank and after the line's
// first character. `occurrences` are where the keyword stands in the folded
// text, in order, at least those after a blank; the walk sorts them into
// lines as it meets them.
std::vector<Span> KeywordLines(std::u16string_view text, const std::vector<size_t>& occurrences,
                               size_t length) {
  std::vector<Span> spans;
  // The first occurrence finds its line.
  size_t lineStart = 0;
  size_t lineEnd = 0;
  size_t last = std::u16string_view::npos;
  const auto closeLine = [&] {
    if (last != std::u16string_view::npos) spans.push_back({lineStart, last + length});
    last = std::u16string_view::npos;
  };
  for (size_t at : occurrences) {
    if (at >= lineEnd) {
      closeLine();
      const size_t lineFeed = text.rfind(u'\n', at);
      lineStart = lineFeed == std::u16string_view::npos ? 0 : lineFeed + 1;
      lineEnd = std::min(text.find(u'\n', at), text.size());
    }
    if (at >= lineStart + 2 && IsHorizontalBlank(text[at - 1])) last = at;
  }
  closeLine();
  return spans;
}

// A keyword pass: each match gets its blanks before the keyword turned into a
// line break, unless a "--" comment stands before the keyword. The match is
// replaced where it stands. The pass changes only blanks.
std::u16string BreakBeforeKeyword(std::u16string_view value, const KeywordBreakPatterns& p,
                                  const std::vector<Span>& spans) {
  std::u16string result;
  size_t copied = 0;
  for (const Span& span : spans) {
    const std::u16string_view text = value.substr(span.offset, span.end - span.offset);
    result.append(value.substr(copied, span.offset - copied));
    if (p.comment.Matches(text)) {
      result.append(text);
    } else {
      result.append(p.blanks.Replace(text, u"$1\r\n$2"));
    }
    copied = span.end;
  }
  result.append(value.substr(copied));
  return result;
}

std::vector<Span> RegexLines(std::u16string_view value, const KeywordBreakPatterns& p) {
  std::vector<Span> spans;
  for (const rt::RegexMatch& m : p.line.FindAll(value)) spans.push_back({m.Offset(), m.End()});
  return spans;
}

struct KeywordCase {
  explicit KeywordCase(std::u16string_view keyword)
      : pattern(u"\\b" + TRegex16::Quote(CaseOf(keyword, false)) + u"\\b", kReplaceSet),
        upper(CaseOf(keyword, true)) {}
  TRegex16 pattern;
  std::u16string upper;
};

// A word character of the patterns (ASCII classes).
constexpr std::array<bool, 128> kWordUnits = [] {
  std::array<bool, 128> table{};
  for (int c = 0; c < 128; ++c) {
    table[c] =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  return table;
}();

inline bool IsWordUnit(char16_t c) {
  return c < 128 && kWordUnits[c];
}

// An ASCII keyword upper-cased where it stands as a whole word, matched
// without regard to case as "\b<keyword>\b" matches it.
struct UpperCaseWord {
  explicit UpperCaseWord(std::u16string_view keyword)
      : lower(CaseOf(keyword, false)),
        upper(CaseOf(keyword, true)),
        firstWord(std::min(lower.find(u' '), lower.size())) {}
  std::u16string lower;
  std::u16string upper;
  size_t firstWord;  // the length of its first word ("ORDER" of "ORDER BY")
};

// Replaces every whole-word match of `word` in `text`, left to right without
// overlap. The word boundaries are those of the text as the pass found it (a
// long s upper-cased to "S" becomes a word character only for later passes).
// `folded` is FoldedText of `text`; upper-casing keeps it valid.
void UpperCaseWholeWord(std::u16string& text, const std::u16string& folded,
                        const UpperCaseWord& word, std::vector<size_t>& found) {
  const size_t length = word.lower.size();
  found.clear();
  for (size_t at = folded.find(word.lower); at != std::u16string::npos;) {
    const size_t end = at + length;
    const bool wordBefore = at > 0 && IsWordUnit(text[at - 1]);
    const bool wordAfter = end < text.size() && IsWordUnit(text[end]);
    const bool whole = wordBefore != IsWordUnit(text[at]) && wordAfter != IsWordUnit(text[end - 1]);
    if (whole) found.push_back(at);
    at = folded.find(word.lower, whole ? end : at + 1);
  }
  for (size_t at : found) text.replace(at, length, word.upper);
}

// Without a long s or a Kelvin sign, upper-casing a keyword changes no word
// boundary and no two keywords match over the same characters, so one walk
// over the word starts finds what the passes find one after the other.
// The keywords by the letter they start with, in their order, and for each
// letter the lengths of their first words as bits (bit n: a first word of n
// letters): most words of a text start no keyword of their length, which the
// bits tell at one look.
struct WordsByFirstLetter {
  std::array<std::vector<const UpperCaseWord*>, 26> words;
  std::array<uint32_t, 26> firstWordLengths{};
};

// The keyword of `letter` (its place in the alphabet) whose first word is
// the word of `text` from `start` to `wordEnd`, or none.
const UpperCaseWord* KeywordOfLetterAt(std::u16string_view text, size_t start, size_t wordEnd,
                                       const std::vector<const UpperCaseWord*>& ofLetter) {
  const size_t size = text.size();
  for (const UpperCaseWord* word : ofLetter) {
    if (word->firstWord != wordEnd - start) continue;
    const size_t end = start + word->lower.size();
    if (end > size) continue;
    if (end < size && IsWordUnit(text[end])) continue;
    if (!std::equal(word->lower.begin(), word->lower.end(), text.begin() + start,
                    [](char16_t lower, char16_t c) { return FoldAscii(c) == lower; }))
      continue;
    return word;
  }
  return nullptr;
}

// The keyword that the word of `text` from `start` to `wordEnd` begins, or
// none. A keyword's first word ends where the word of the text ends.
inline const UpperCaseWord* KeywordAtWord(std::u16string_view text, size_t start, size_t wordEnd,
                                          const WordsByFirstLetter& words) {
  const char16_t first = FoldAscii(text[start]);
  if (first < u'a' || first > u'z') return nullptr;
  const size_t letter = first - u'a';
  const size_t length = wordEnd - start;
  if (length >= 32 || ((words.firstWordLengths[letter] >> length) & 1u) == 0) return nullptr;
  return KeywordOfLetterAt(text, start, wordEnd, words.words[letter]);
}

// The text is upper-cased in place: the words it holds keep their
// boundaries and fold to the same letters, so every later look sees what it
// would see in the text as it was.
void UpperCaseAtWordStarts(std::u16string& text, const WordsByFirstLetter& words) {
  const size_t size = text.size();
  size_t at = 0;
  while (at < size) {
    if (!IsWordUnit(text[at])) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < size && IsWordUnit(text[at])) ++at;
    if (const UpperCaseWord* word = KeywordAtWord(text, start, at, words)) {
      std::copy(word->upper.begin(), word->upper.end(), text.begin() + start);
    }
  }
}

// A keyword found in a text: where it is to be written in upper case.
struct KeywordHit {
  size_t at;
  const UpperCaseWord* word;
};

constexpr std::array<std::u16string_view, 8> kClauseKeywords = {
    u"FROM", u"INNER", u"LEFT", u"RIGHT", u"WHERE", u"ORDER", u"GROUP", u"HAVING"};

constexpr bool FirstLettersDiffer(const std::array<std::u16string_view, 8>& words) {
  for (size_t a = 0; a < words.size(); ++a) {
    for (size_t b = a + 1; b < words.size(); ++b) {
      if (words[a][0] == words[b][0]) return false;
    }
  }
  return true;
}
static_assert(FirstLettersDiffer(kClauseKeywords), "a clause keyword is told by its first letter");

// Where each clause keyword stands in `text` after a horizontal blank, its
// characters folded by FoldAscii, by the keyword's place in kClauseKeywords
// (and in Patterns::clauseBreaks), found by the walk that reads the text
// first (AddClauseKeywordAt after each horizontal blank): the keywords start
// with letters of their own. Only a keyword after a blank can end a line pattern's
// match or get a break, and a keyword pass leaves no keyword newly after a
// blank (it turns blanks into line breaks).
using ClauseKeywordPlaces = std::array<std::vector<size_t>, kClauseKeywords.size()>;

// The clause keyword a letter starts, by its place in kClauseKeywords, or -1.
constexpr std::array<int8_t, 128> kClauseKeywordByFirstLetter = [] {
  std::array<int8_t, 128> table{};
  table.fill(-1);
  for (size_t k = 0; k < kClauseKeywords.size(); ++k) {
    table[kClauseKeywords[k][0]] = static_cast<int8_t>(k);
    table[kClauseKeywords[k][0] - u'A' + u'a'] = static_cast<int8_t>(k);
  }
  return table;
}();

// Records the clause keyword that starts at `at` in `text` with the letter
// `first`, if one does, at `placeAt` (where it stands in the text the caller
// builds).
void AddClauseKeywordFrom(std::u16string_view text, size_t at, int8_t first, size_t placeAt,
                          ClauseKeywordPlaces& places) {
  const std::u16string_view keyword = kClauseKeywords[first];
  if (at + keyword.size() > text.size()) return;
  for (size_t i = 1; i < keyword.size(); ++i) {
    if (FoldAscii(text[at + i]) != keyword[i] - u'A' + u'a') return;
  }
  places[first].push_back(placeAt);
}

// AddClauseKeywordFrom for whatever character stands at `at`; most blanks
// stand before no keyword letter, which one look at the table tells.
inline void AddClauseKeywordAt(std::u16string_view text, size_t at, size_t placeAt,
                               ClauseKeywordPlaces& places) {
  // No keyword starts with S or K, the letters that fold from outside ASCII.
  if (at >= text.size() || text[at] >= 128) return;
  const int8_t first = kClauseKeywordByFirstLetter[text[at]];
  if (first >= 0) AddClauseKeywordFrom(text, at, first, placeAt, places);
}

constexpr std::array<std::u16string_view, 23> kUpperCaseKeywords = {
    u"SELECT", u"DISTINCT", u"AS",      u"COALESCE", u"SUM",   u"MAX",  u"COUNT",   u"CASE",
    u"FROM",   u"INNER",    u"LEFT",    u"RIGHT",    u"OUTER", u"JOIN", u"ON",      u"WHERE",
    u"AND",    u"OR",       u"BETWEEN", u"ORDER BY", u"ASC",   u"DESC", u"GROUP BY"};

// A character of "\\s" (the patterns have no Unicode classes).
constexpr bool IsSpaceUnit(char16_t c) {
  return (c >= 9 && c <= 13) || c == 32;
}

// Whether "\\n\\s*\\n|\\r\\s*\\r|\\r\\n\\s*\\r\\n|\\n\\r\\s*\\n\\r" matches: two line
// feeds, or two carriage returns, with only blanks of "\\s" between them (the
// other two alternatives hold one of these).
bool IsLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r';
}

// The run of blanks of "\\s" from a line break: where it ends, and whether a
// second break of the same kind in it makes a blank line.
struct BreakRun {
  size_t end;
  bool blankLine;
};

BreakRun RunFromBreak(std::u16string_view text, size_t at) {
  bool lineFeed = false;
  bool carriageReturn = false;
  bool blankLine = false;
  for (; at < text.size() && IsSpaceUnit(text[at]); ++at) {
    if (text[at] == u'\n') {
      blankLine |= lineFeed;
      lineFeed = true;
    } else if (text[at] == u'\r') {
      blankLine |= carriageReturn;
      carriageReturn = true;
    }
  }
  return {at, blankLine};
}

bool HasBlankLine(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] > u'\r' || !IsLineBreak(text[at])) {
      ++at;
      continue;
    }
    const BreakRun run = RunFromBreak(text, at);
    if (run.blankLine) return true;
    at = run.end;
  }
  return false;
}

// Whether a line break follows a line feed: in a trimmed text the only place
// where Patterns::leadingBreak can match (its "^" is the start of the text or
// a place after a line feed), and Patterns::trailingBreak cannot match at all.
bool HasBreakAfterLineFeed(std::u16string_view text) {
  for (size_t at = text.find(u'\n'); at != std::u16string_view::npos;
       at = text.find(u'\n', at + 1)) {
    if (at + 1 < text.size() && (text[at + 1] == u'\n' || text[at + 1] == u'\r')) return true;
  }
  return false;
}

// The layout steps as walks over a text without surrogates, each finding the
// matches of its pattern from the left without overlap as the expression
// does. Every pattern holds punctuation (the step's `needs`), and the walk
// looks around each place of it. In such a text every pattern character is
// one code unit, and a pattern's parts cannot give way to each other (a run
// of blanks never holds the punctuation after it), so each match is found
// without backtracking.
//
// A step only inserts blanks next to its punctuation and takes blanks out,
// so every step keeps every piece of punctuation, and "<" next to ">": the
// places of the punctuation are found once for all the steps, and after a
// step that changes the text they move by what its edits put in or took out
// before them. A step whose walk finds no match leaves the text untouched.
namespace walk {

constexpr size_t npos = std::u16string_view::npos;

bool Other(char16_t c) {
  return !IsSpaceUnit(c);
}

// The punctuation the layout steps look around: "<" stands for "<>".
enum Mark : uint8_t { kComma, kEquals, kNotEqual, kOpenBrace, kCloseBrace, kOpen, kClose, kPeriod };
constexpr size_t kMarkCount = 8;

constexpr std::array<int8_t, 128> kMarkOf = [] {
  std::array<int8_t, 128> table{};
  table.fill(-1);
  table[u','] = kComma;
  table[u'='] = kEquals;
  table[u'<'] = kNotEqual;
  table[u'{'] = kOpenBrace;
  table[u'}'] = kCloseBrace;
  table[u'('] = kOpen;
  table[u')'] = kClose;
  table[u'.'] = kPeriod;
  return table;
}();

// Where a piece of punctuation stands.
struct Place {
  size_t at;
  Mark mark;
};
using Places = std::vector<Place>;

// Room for the places of a text's punctuation, as most texts need.
void ReservePlaces(Places& places, std::u16string_view text) {
  places.reserve(text.size() / 8 + 8);
}

// The punctuation that stands at `at` in `text` (a "<" only before a ">"),
// or -1.
inline int8_t MarkAt(std::u16string_view text, size_t at) {
  const char16_t c = text[at];
  if (c >= 128 || (c == u'<' && (at + 1 >= text.size() || text[at + 1] != u'>'))) return -1;
  return kMarkOf[c];
}

// The text from `begin` to `end` replaced by `insert`; a step's edits come
// in order and apart.
struct Edit {
  size_t begin;
  size_t end;
  std::u16string_view insert;
};
using Edits = std::vector<Edit>;

void ApplyEdits(std::u16string& text, const Edits& edits, std::u16string& spare) {
  spare.clear();
  size_t copied = 0;
  for (const Edit& edit : edits) {
    spare.append(text, copied, edit.begin - copied);
    spare.append(edit.insert);
    copied = edit.end;
  }
  spare.append(text, copied);
  text.swap(spare);
}

// The places of `list`, in order, after the edits: an edit moves what stands
// at its end or after it. No edit holds a place. `place(item)` is the place
// of an item.
template <typename List, typename PlaceOf>
void MovePlaces(List& list, const Edits& edits, PlaceOf place) {
  if (edits.empty()) return;
  // What stands before the first edit's end stays where it is.
  const size_t firstEnd = edits.front().end;
  auto item = std::partition_point(list.begin(), list.end(),
                                   [&](auto& each) { return place(each) < firstEnd; });
  ptrdiff_t shift = 0;
  size_t next = 0;
  for (; item != list.end(); ++item) {
    size_t& at = place(*item);
    for (; next < edits.size() && edits[next].end <= at; ++next) {
      shift += static_cast<ptrdiff_t>(edits[next].insert.size()) -
               static_cast<ptrdiff_t>(edits[next].end - edits[next].begin);
    }
    at = static_cast<size_t>(static_cast<ptrdiff_t>(at) + shift);
  }
}

// Which places of a list are those of one kind of punctuation, in order.
using Indices = std::span<const uint32_t>;

// Every match of a step, found around each place of the step's punctuation
// (`ofMark`) from the left. `match(at, copied, edits)` tells whether a match holds the
// punctuation at `at` and begins at `copied` or later; when it does, it adds
// the edits that make the match's replacement, and returns the match's end.
// The search goes on after the match, or after `at` when there is none.
template <typename Match>
void FindAround(const Places& places, Indices ofMark, Edits& edits, Match match) {
  size_t copied = 0;
  size_t from = 0;
  for (const uint32_t index : ofMark) {
    const size_t at = places[index].at;
    if (at < from) continue;
    from = at + 1;
    const size_t end = match(at, copied, edits);
    if (end == npos) continue;
    copied = end;
    from = std::max(from, end);
  }
}

using Walk = void (*)(std::u16string_view text, std::u16string_view punctuation,
                      const Places& places, Indices ofMark, Edits& edits);

// Where the one character of a class stands to the punctuation, and what the
// match is replaced by: "$1 $2", or the punctuation alone.
enum class Side : uint8_t { after, before };
enum class Keep : uint8_t { both, punctuation };

// "(punctuation)(class)" or "(class)(punctuation)".
template <Side side, bool (*Class)(char16_t), Keep keep>
void Pair(std::u16string_view text, std::u16string_view punctuation, const Places& places,
          Indices ofMark, Edits& edits) {
  FindAround(places, ofMark, edits, [&](size_t at, size_t copied, Edits& out) {
    if (side == Side::after) {
      const size_t other = at + punctuation.size();
      if (other >= text.size() || !Class(text[other])) return npos;
      if (keep == Keep::both) {
        out.push_back({other, other, u" "});
      } else {
        out.push_back({other, other + 1, u""});
      }
      return other + 1;
    }
    // The character before must not belong to the previous match.
    if (at <= copied || !Class(text[at - 1])) return npos;
    if (keep == Keep::both) {
      out.push_back({at, at, u" "});
    } else {
      out.push_back({at - 1, at, u""});
    }
    return at + punctuation.size();
  });
}

// "(\\s+)(\\,)" replaced by "$2": a run of blanks before a comma goes (the
// comma stays for the text after the match).
void BlanksBeforeComma(std::u16string_view text, std::u16string_view, const Places& places,
                       Indices ofMark, Edits& edits) {
  FindAround(places, ofMark, edits, [&](size_t at, size_t copied, Edits& out) {
    size_t run = at;
    while (run > copied && IsSpaceUnit(text[run - 1])) --run;
    if (run == at) return npos;
    out.push_back({run, at, u""});
    return at;
  });
}

// "(\\,)\\h{2,}(\\S)" replaced by "$1 $2". The expression takes the whole run
// of blanks and never gives a blank back to "\\S" (the compiled pattern
// treats the two classes as apart), so the run must end before a character
// of "\\S".
void HorizontalBlanksAfterComma(std::u16string_view text, std::u16string_view, const Places& places,
                                Indices ofMark, Edits& edits) {
  FindAround(places, ofMark, edits, [&](size_t at, size_t, Edits& out) {
    size_t end = at + 1;
    while (end < text.size() && IsHorizontalBlank(text[end])) ++end;
    if (end - at - 1 < 2 || end >= text.size() || !Other(text[end])) return npos;
    out.push_back({at + 1, end, u" "});
    return end + 1;
  });
}

// "(\\w+)\\s*(\\.)\\s*(\\w+)" replaced by "$1$2$3": the blanks around a period
// between two words go. A match's first word ends at the blanks before its
// period, and never reaches back into the previous match. A match without
// blanks is replaced by itself.
void BlanksAroundPeriod(std::u16string_view text, std::u16string_view, const Places& places,
                        Indices ofMark, Edits& edits) {
  FindAround(places, ofMark, edits, [&](size_t at, size_t copied, Edits& out) {
    size_t firstEnd = at;
    while (firstEnd > copied && IsSpaceUnit(text[firstEnd - 1])) --firstEnd;
    if (firstEnd == copied || !IsWordUnit(text[firstEnd - 1])) return npos;
    size_t second = at + 1;
    while (second < text.size() && IsSpaceUnit(text[second])) ++second;
    size_t secondEnd = second;
    while (secondEnd < text.size() && IsWordUnit(text[secondEnd])) ++secondEnd;
    if (secondEnd == second) return npos;
    if (firstEnd < at) out.push_back({firstEnd, at, u""});
    if (second > at + 1) out.push_back({at + 1, second, u""});
    return secondEnd;
  });
}

// What the first pass's first walk finds: the text with a line break before
// every run of three or more blanks that follows another character (the
// long-blank step "(\\S)(\\s{3,})" replaced by "$1\r\n$2"), the facts of its
// characters outside ASCII, where its clause keywords stand after a
// horizontal blank, where its punctuation stands (MarkAt), and where the
// upper-casing step's keywords stand (KeywordAtWord). The breaks go before
// runs of blanks, so a keyword keeps the blank before it and moves by the
// breaks before it. The text and the places hold only without surrogates;
// the punctuation is found in any text.
struct FirstLook {
  std::u16string text;
  NonAscii facts;
  ClauseKeywordPlaces places;
  Places marks;
  std::vector<KeywordHit> keywords;
};

// What the first walk looks at in an ASCII character.
enum FirstUnit : uint8_t { kOtherFirst, kWordFirst, kSpaceFirst, kMarkFirst };

constexpr std::array<FirstUnit, 128> kFirstUnits = [] {
  std::array<FirstUnit, 128> table{};
  for (int c = 0; c < 128; ++c) {
    if (kWordUnits[c]) {
      table[c] = kWordFirst;
    } else if (IsSpaceUnit(static_cast<char16_t>(c))) {
      table[c] = kSpaceFirst;
    } else if (kMarkOf[c] >= 0) {
      table[c] = kMarkFirst;
    }
  }
  return table;
}();

FirstLook BreakLongBlanks(std::u16string_view value, const WordsByFirstLetter& words) {
  FirstLook look;
  std::u16string& out = look.text;
  out.reserve(value.size() + 16);
  ReservePlaces(look.marks, value);
  size_t copied = 0;
  size_t shift = 0;
  const size_t n = value.size();
  size_t at = 0;
  while (at < n) {
    const char16_t c = value[at];
    if (c >= 128) {
      if (c == 0x017F || c == 0x212A) {
        look.facts.foldsIntoAscii = true;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        look.facts.surrogates = true;
      } else if (IsHorizontalBlank(c)) {
        AddClauseKeywordAt(value, at + 1, at + 1 + shift, look.places);
      }
      ++at;
      continue;
    }
    switch (kFirstUnits[c]) {
      case kOtherFirst:
        ++at;
        break;
      case kWordFirst: {
        const size_t start = at;
        ++at;
        while (at < n && IsWordUnit(value[at])) ++at;
        if (const UpperCaseWord* word = KeywordAtWord(value, start, at, words)) {
          look.keywords.push_back({start + shift, word});
        }
        break;
      }
      case kMarkFirst:
        if (const int8_t mark = MarkAt(value, at); mark >= 0) {
          look.marks.push_back({at + shift, static_cast<Mark>(mark)});
        }
        ++at;
        break;
      case kSpaceFirst: {
        const size_t start = at;
        while (at < n && IsSpaceUnit(value[at])) ++at;
        if (start > 0 && at - start >= 3) {
          out.append(value.substr(copied, start - copied));
          out += u"\r\n";
          copied = start;
          shift += 2;
        }
        // Of a run of blanks only the last can stand before a keyword.
        if (value[at - 1] == u' ' || value[at - 1] == u'\t') {
          AddClauseKeywordAt(value, at, at + shift, look.places);
        }
        break;
      }
    }
  }
  out.append(value.substr(copied));
  return look;
}

}  // namespace walk

// The places of every clause keyword after the edits.
void MoveKeywordPlaces(ClauseKeywordPlaces& places, const walk::Edits& edits) {
  for (std::vector<size_t>& list : places) {
    walk::MovePlaces(list, edits, [](size_t& at) -> size_t& { return at; });
  }
}

// The edits of a keyword pass, as BreakBeforeKeyword makes them, for a text
// without surrogates: `occurrences` are where the keyword of `length`
// characters stands, `spans` the matches of its line pattern. A span is left
// as it is when a "--" stands before its last keyword with a blank between
// (the comment pattern); otherwise every keyword of the span that follows
// blanks after another character of the span, from the left and past the
// previous match, gets its blanks turned into CR LF (the blanks pattern).
void KeywordBreakEdits(std::u16string_view text, const std::vector<size_t>& occurrences,
                       size_t length, const std::vector<Span>& spans, walk::Edits& edits) {
  size_t next = 0;
  for (const Span& span : spans) {
    const size_t last = span.end - length;
    const size_t dashes = text.substr(span.offset, last - span.offset).find(u"--");
    while (occurrences[next] < span.offset) ++next;
    if (dashes != walk::npos && span.offset + dashes + 3 <= last) continue;
    size_t from = span.offset;
    for (; next < occurrences.size() && occurrences[next] <= last; ++next) {
      const size_t at = occurrences[next];
      size_t blanks = at;
      while (blanks > from && IsHorizontalBlank(text[blanks - 1])) --blanks;
      if (blanks == at) continue;
      if (blanks == from) {
        // The match starts with a blank: the others follow it.
        if (at - from < 2) continue;
        blanks = from + 1;
      }
      edits.push_back({blanks, at, u"\r\n"});
      from = at + length;
    }
  }
}

// One replacement step of FixSQLtext; it can match only where `needs` occurs.
// `walk` finds what `pattern` finds in a text without surrogates.
struct Step {
  TRegex16 pattern;
  std::u16string_view replacement;
  std::u16string_view needs;
  walk::Walk walk;
};

struct Patterns {
  Patterns() {
    for (auto keyword : kClauseKeywords) clauseBreaks.emplace_back(keyword);
    for (auto keyword : kUpperCaseKeywords) upperCaseWords.emplace_back(keyword);
    for (const UpperCaseWord& word : upperCaseWords) {
      const size_t letter = word.lower[0] - u'a';
      upperCaseByFirstLetter.words[letter].push_back(&word);
      upperCaseByFirstLetter.firstWordLengths[letter] |= 1u << word.firstWord;
    }
  }
  TRegex16 longBlank{u"(\\S)(\\s{3,})", kTestSet};
  std::vector<KeywordBreakPatterns> clauseBreaks;
  std::array<Step, 13> layout{{
      {TRegex16(u"(\\s+)(\\,)", kTestSet), u"$2", u",", walk::BlanksBeforeComma},
      {TRegex16(u"(\\,)\\h{2,}(\\S)", kTestSet), u"$1 $2", u",", walk::HorizontalBlanksAfterComma},
      {TRegex16(u"(\\,)(\\S)", kTestSet), u"$1 $2", u",",
       walk::Pair<walk::Side::after, walk::Other, walk::Keep::both>},
      {TRegex16(u"(\\=)(\\S)", kTestSet), u"$1 $2", u"=",
       walk::Pair<walk::Side::after, walk::Other, walk::Keep::both>},
      {TRegex16(u"(\\S)(\\=)", kTestSet), u"$1 $2", u"=",
       walk::Pair<walk::Side::before, walk::Other, walk::Keep::both>},
      {TRegex16(u"(\\<\\>)(\\S)", kTestSet), u"$1 $2", u"<>",
       walk::Pair<walk::Side::after, walk::Other, walk::Keep::both>},
      {TRegex16(u"(\\S)(\\<\\>)", kTestSet), u"$1 $2", u"<>",
       walk::Pair<walk::Side::before, walk::Other, walk::Keep::both>},
      {TRegex16(u"(\\S)(\\{)", kTestSet), u"$1 $2", u"{",
       walk::Pair<walk::Side::before, walk::Other, walk::Keep::both>},
      {TRegex16(u"(\\})(\\S)", kTestSet), u"$1 $2", u"}",
       walk::Pair<walk::Side::after, walk::Other, walk::Keep::both>},
      {TRegex16(u"(\\()\\s", kTestSet), u"$1", u"(",
       walk::Pair<walk::Side::after, IsSpaceUnit, walk::Keep::punctuation>},
      {TRegex16(u"\\s(\\))", kTestSet), u"$1", u")",
       walk::Pair<walk::Side::before, IsSpaceUnit, walk::Keep::punctuation>},
      {TRegex16(u"(\\))(\\S)", kTestSet), u"$1 $2", u")",
       walk::Pair<walk::Side::after, walk::Other, walk::Keep::both>},
      {TRegex16(u"(\\w+)\\s*(\\.)\\s*(\\w+)", kTestSet), u"$1$2$3", u".", walk::BlanksAroundPeriod},
  }};
  TRegex16 leadingBreak{u"^(\\n|\\r|\\r\\n|\\n\\r)", kReplaceSet};
  TRegex16 trailingBreak{u"(\\n|\\r|\\r\\n|\\n\\r)\\z", kReplaceSet};
  std::vector<UpperCaseWord> upperCaseWords;
  WordsByFirstLetter upperCaseByFirstLetter;
};

const Patterns& Compiled() {
  static const Patterns patterns;
  return patterns;
}

// No keyword pass changes a line: no line holds a clause keyword after a
// blank and after its first character, or a "--" stands before it. A text
// with surrogates is not judged (false).
bool NoKeywordBreaks(std::u16string_view text, const std::vector<KeywordBreakPatterns>& breaks,
                     NonAscii facts, const ClauseKeywordPlaces& places) {
  if (facts.surrogates) return false;
  for (size_t k = 0; k < breaks.size(); ++k) {
    const KeywordBreakPatterns& keyword = breaks[k];
    for (const Span& span : KeywordLines(text, places[k], keyword.lowerKeyword.size())) {
      if (!keyword.comment.Matches(text.substr(span.offset, span.end - span.offset))) return false;
    }
  }
  return true;
}

// What one walk over a text in the form of lines joined by CR LF tells of
// the steps of FixSQLtext.
struct LinesWalk {
  // Trimmed, no two line feeds (or two carriage returns) with only blanks
  // between them, no carriage return right after a line feed, and every long
  // blank an indent: the long-blank and the blank-line steps leave the text
  // as it is (see below), and so does the step that removes line breaks at
  // the start, the end or after a line feed.
  bool settled = true;
  // A layout step's pattern can match, unless (for the period step) the
  // match holds no blank and is replaced by itself, or (see BlankPutBack
  // and MatchesAroundCommaOrClose) a later step puts back the blank that a
  // step takes out. A neighbour that is no blank counts as a character of
  // "\\S", also a surrogate, so the judgement errs only towards running the
  // steps.
  bool layoutMatch = false;
  NonAscii facts;
  // Where the clause keywords stand after a horizontal blank; only for a
  // settled text.
  ClauseKeywordPlaces places;
  // Where each piece of the layout's punctuation stands (walk::MarkAt);
  // only for a settled text.
  walk::Places marks;
};

// A long blank (three or more blanks after another character) is an indent
// when it starts with a CR LF: in lines joined by CR LF without blank lines
// it is a line end and the blanks that indent the next line. The first step
// then gives each such run an empty line before it, which no keyword pass
// sees (it reads lines that hold a keyword) and the blank-line step takes
// out again, so the text reaches the later steps as it was.
// What the walk over lines looks at in an ASCII character: a blank of
// "\\s", the layout's punctuation, or neither (most characters, passed over
// at one look).
enum LineUnit : uint8_t { kPlainUnit, kSpaceUnit, kPunctuationUnit };

constexpr std::array<LineUnit, 128> kLineUnits = [] {
  std::array<LineUnit, 128> table{};
  for (int c = 0; c < 128; ++c) {
    if (IsSpaceUnit(static_cast<char16_t>(c))) {
      table[c] = kSpaceUnit;
    } else if (walk::kMarkOf[c] >= 0) {
      table[c] = kPunctuationUnit;
    }
  }
  return table;
}();

// Whether the one blank before the comma or closing parenthesis at `at` is
// taken out and put back by the layout steps, so that they leave it as it
// is: the first pass writes ") ," and ") )" (also ", ,", "= ,", "<> ," and
// "} ,"), and the steps of the second pass find the blank again. The blank
// before a comma goes with "(\\s+)(\\,)", the one before a closing
// parenthesis with "\\s(\\))"; the punctuation before it then stands before a
// character of "\\S", and a later step (the one after the comma, "=", "<>",
// "}" or ")"; only ")" comes after the parenthesis step) writes one blank
// after it. That step finds the punctuation unless the match before takes
// it as its second character, which only the same punctuation before it can
// do, also one that a blank between them keeps apart only until a step takes
// the blank out: the punctuation stands after neither.
bool BlankPutBack(std::u16string_view text, size_t at) {
  if (at < 2 || text[at - 1] != u' ') return false;
  size_t punctuation = at - 2;
  switch (text[punctuation]) {
    case u')':
      break;
    case u',':
    case u'=':
    case u'}':
      if (text[at] != u',') return false;
      break;
    case u'>':
      if (text[at] != u',' || punctuation == 0 || text[punctuation - 1] != u'<') return false;
      --punctuation;
      break;
    default:
      return false;
  }
  if (punctuation == 0) return true;
  const char16_t before = text[punctuation - 1];
  return !IsSpaceUnit(before) && before != u')' && before != u',' && before != u'=' &&
         before != u'>' && before != u'}';
}

// Whether a step can match a comma or a closing parenthesis by the blank
// before it or by the character after it. After ", ," and ") )" the step
// that puts the blank back (see BlankPutBack) takes the second comma or
// parenthesis as its match's second character, so the character after it
// gets no blank either.
bool MatchesAroundCommaOrClose(std::u16string_view text, size_t at) {
  const bool otherAfter = at + 1 < text.size() && !IsSpaceUnit(text[at + 1]);
  if (at == 0 || !IsSpaceUnit(text[at - 1])) return otherAfter;
  if (!BlankPutBack(text, at)) return true;
  return otherAfter && text[at - 2] != text[at];
}

// Whether a layout step's pattern can match by the punctuation at `i` (see
// LinesWalk::layoutMatch). The looks are at whether a neighbour is a blank of
// "\\s", a horizontal blank, a space or punctuation, so a line end written
// as a lone CR or LF gives what the CR LF of its line gives.
bool LayoutMatchAt(std::u16string_view text, size_t i) {
  const size_t n = text.size();
  const auto space = [&](size_t at) { return at < n && IsSpaceUnit(text[at]); };
  const auto other = [&](size_t at) { return at < n && !IsSpaceUnit(text[at]); };
  const size_t before = i - 1;  // wraps past the end for i == 0
  switch (text[i]) {
    case u',':
      return MatchesAroundCommaOrClose(text, i) ||
             (i + 2 < n && IsHorizontalBlank(text[i + 1]) && IsHorizontalBlank(text[i + 2]));
    case u'=':
      return other(before) || other(i + 1);
    case u'<':
      return i + 1 < n && text[i + 1] == u'>' && (other(before) || other(i + 2));
    case u'{':
      return other(before);
    case u'}':
      return other(i + 1);
    case u'(':
      return space(i + 1);
    case u')':
      return MatchesAroundCommaOrClose(text, i);
    case u'.':
      return space(before) || space(i + 1);
    default:
      return false;
  }
}

LinesWalk WalkLines(std::u16string_view text) {
  LinesWalk found;
  const size_t n = text.size();
  if (n > 0 && (text.front() <= 32 || text.back() <= 32)) {
    found.settled = false;
    return found;
  }
  walk::ReservePlaces(found.marks, text);
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    // A character outside ASCII goes to the cases for its facts.
    const LineUnit unit = c < 128 ? kLineUnits[c] : kPunctuationUnit;
    if (unit == kPlainUnit) continue;
    if (unit == kSpaceUnit) {
      const size_t start = i;
      bool lineFeed = false;
      bool carriageReturn = false;
      for (; i < n && IsSpaceUnit(text[i]); ++i) {
        if (text[i] == u'\n') {
          found.settled = found.settled && !lineFeed;
          lineFeed = true;
        } else if (text[i] == u'\r') {
          // A line written with a line feed of its own may hold a carriage
          // return right after it, which the end step takes out.
          found.settled = found.settled && !carriageReturn && text[i - 1] != u'\n';
          carriageReturn = true;
        }
      }
      if (i - start >= 3 && !(text[start] == u'\r' && text[start + 1] == u'\n')) {
        found.settled = false;
      }
      if (!found.settled) return found;
      // Of a run of blanks only the last can stand before a keyword.
      if (text[i - 1] == u' ' || text[i - 1] == u'\t') AddClauseKeywordAt(text, i, i, found.places);
      --i;  // the loop steps onto the character after the run
      continue;
    }
    if (c < 128) {
      if (const int8_t mark = walk::MarkAt(text, i); mark >= 0) {
        found.marks.push_back({i, static_cast<walk::Mark>(mark)});
      }
      found.layoutMatch = found.layoutMatch || LayoutMatchAt(text, i);
      continue;
    }
    if (c < 0x00A0) continue;
    if (c == 0x017F || c == 0x212A) {
      found.facts.foldsIntoAscii = true;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      found.facts.surrogates = true;
    } else if (IsHorizontalBlank(c)) {
      AddClauseKeywordAt(text, i + 1, i + 1, found.places);
    }
  }
  return found;
}

// "\\r\\n\\s*\\r\\n", "\\r\\s*\\r" or "\\n\\s*\\n" in a run of blanks: the blanks from
// the first break to the last one become one break. In a run a match goes
// to the run's last break, so there is at most one.
void JoinBreaks(std::u16string& run, std::u16string_view lineBreak) {
  const size_t first = run.find(lineBreak);
  if (first == std::u16string::npos) return;
  const size_t last = run.rfind(lineBreak);
  if (last < first + lineBreak.size()) return;
  run.replace(first, last + lineBreak.size() - first, lineBreak);
}

// Most runs with a blank line are a line end and an indent that the
// long-blank step gave a CR LF before: "\r\n\n" or "\n\n" and blanks without
// a line break. Only the line-feed step matches such a run, once, and joins
// its two line feeds: the second goes. Where it stands, or 0 for another run.
size_t SecondLineFeedOfIndent(std::u16string_view blanks) {
  const size_t second = blanks.starts_with(u"\r\n\n") ? 2 : blanks.starts_with(u"\n\n") ? 1 : 0;
  if (second == 0 || blanks.find_first_of(u"\r\n", second + 1) != std::u16string_view::npos) {
    return 0;
  }
  return second;
}

// A run of blanks after the blank-line steps.
std::u16string WithoutBlankLines(std::u16string_view blanks) {
  std::u16string run(blanks);
  while (HasBlankLine(run)) {
    JoinBreaks(run, u"\r\n");
    JoinBreaks(run, u"\r");
    JoinBreaks(run, u"\n");
  }
  return run;
}

// Whether a line break follows a line feed in a run of blanks.
bool BreakAfterLineFeedIn(std::u16string_view run) {
  for (size_t at = 1; at < run.size(); ++at) {
    if (run[at - 1] == u'\n' && (run[at] == u'\n' || run[at] == u'\r')) return true;
  }
  return false;
}

// Whether a run of blanks of "\\s" passes the second pass's look at runs
// once its text is cut into lines, where each line end (CR LF, or a lone CR
// or LF) becomes a CR LF: it holds at most one line end, and when it is three
// or more blanks long as lines it starts with that line end. A run with a
// lone CR is not judged (false): the lines end where the CR stands, and the
// keyword look reads lines by their line feeds.
bool RunSettlesAsLines(std::u16string_view run) {
  size_t breaks = 0;
  size_t loneLineFeeds = 0;
  for (size_t at = 0; at < run.size(); ++at) {
    if (run[at] == u'\r') {
      if (at + 1 == run.size() || run[at + 1] != u'\n') return false;
      ++at;
      ++breaks;
    } else if (run[at] == u'\n') {
      ++breaks;
      ++loneLineFeeds;
    }
  }
  if (breaks > 1) return false;
  return run.size() + loneLineFeeds < 3 || IsLineBreak(run[0]);
}

// What the first pass notes for SetText of the text it gives, so that the
// second pass, over that text cut into lines, is judged without a walk of its
// own (see SecondPassOf).
struct LinesRecord {
  // Every run of blanks settles as lines (RunSettlesAsLines).
  bool runsSettle = true;
};

// How the blank-line step moves what stands outside the runs of blanks: the
// blanks trimmed at the start, and the runs it writes anew: each ends at
// `end` in the trimmed text, and `removed` characters are left out up to
// there.
struct BlankLineMoves {
  struct Removal {
    size_t end;
    size_t removed;
  };
  size_t trimmedAtStart = 0;
  std::vector<Removal> removals;
};

// Places in the blank-line step's text, in order, moved to where they stand
// in its result; none stands in a run of blanks. `place(item)` is the place
// of an item.
template <typename List, typename PlaceOf>
void MoveByRemovals(List& list, const BlankLineMoves& moves, PlaceOf place) {
  size_t next = 0;
  size_t removed = 0;
  for (auto& item : list) {
    size_t& at = place(item);
    at -= moves.trimmedAtStart;
    for (; next < moves.removals.size() && moves.removals[next].end <= at; ++next) {
      removed = moves.removals[next].removed;
    }
    at -= removed;
  }
}

// LimpiarSaltosDeLineaContinuos, telling also whether a line break follows a
// line feed in the result (always within a run of blanks). With `moves` it
// tells how what stands outside the runs moves; with `record` it judges
// every run of blanks of the result.
std::u16string JoinBlankLines(std::u16string_view value, bool& breakAfterLineFeed,
                              BlankLineMoves* moves = nullptr, LinesRecord* record = nullptr) {
  // The three expressions match only blanks and put blanks in their place,
  // so each run of blanks goes through the steps on its own, and a run
  // without a blank line comes out of them as it went in.
  const std::u16string_view text = TrimControl(value);
  std::u16string result;
  size_t copied = 0;
  size_t removed = 0;  // by the runs before `copied`
  size_t at = 0;
  const size_t size = text.size();
  while (at < size) {
    // Only blanks need a look.
    if (text[at] > u' ') {
      ++at;
      while (at < size && text[at] > u' ') ++at;
      continue;
    }
    const char16_t c = text[at];
    if (!IsSpaceUnit(c)) {
      ++at;
      continue;
    }
    // A run of blanks may start with blanks that are no line break; every
    // match starts at a break.
    const size_t runStart = at;
    if (!IsLineBreak(c)) {
      ++at;
      if (record == nullptr) continue;
      // One blank between two words is the most common run, and settles.
      if (at < size && !IsSpaceUnit(text[at])) continue;
      while (at < size && IsSpaceUnit(text[at]) && !IsLineBreak(text[at])) ++at;
      if (at == size || !IsLineBreak(text[at])) {
        record->runsSettle =
            record->runsSettle && RunSettlesAsLines(text.substr(runStart, at - runStart));
        continue;
      }
    }
    // A line break and the blanks after it.
    const size_t start = at;
    const BreakRun blanks = RunFromBreak(text, at);
    at = blanks.end;
    const std::u16string_view run = text.substr(start, at - start);
    if (!blanks.blankLine) {
      breakAfterLineFeed = breakAfterLineFeed || BreakAfterLineFeedIn(run);
      if (record != nullptr) {
        record->runsSettle =
            record->runsSettle && RunSettlesAsLines(text.substr(runStart, at - runStart));
      }
      continue;
    }
    if (copied == 0) result.reserve(size);
    result.append(text.substr(copied, start - copied));
    copied = at;
    const size_t written = result.size();
    // Such a run keeps its one line feed before blanks that are no line
    // break.
    const size_t second = SecondLineFeedOfIndent(run);
    if (second != 0) {
      result.append(run.substr(0, second));
      result.append(run.substr(second + 1));
    } else {
      const std::u16string joined = WithoutBlankLines(run);
      breakAfterLineFeed = breakAfterLineFeed || BreakAfterLineFeedIn(joined);
      result += joined;
    }
    // An indent's run keeps one line end, at its start, before blanks that
    // are no line break, and settles; other runs are judged.
    const bool indent = second != 0 && start == runStart;
    if (record != nullptr && !indent) {
      // The blanks before the break are in the result just before it.
      const size_t prefix = start - runStart;
      record->runsSettle =
          record->runsSettle && RunSettlesAsLines(std::u16string_view(result).substr(
                                    written - prefix, result.size() - written + prefix));
    }
    removed = copied - result.size();
    if (moves != nullptr) moves->removals.push_back({at, removed});
  }
  if (moves != nullptr) moves->trimmedAtStart = static_cast<size_t>(text.data() - value.data());
  if (copied == 0) return std::u16string(text);
  result.append(text.substr(copied));
  return result;
}

// The upper-casing step; `foldsIntoAscii` tells whether `text` holds a long
// s or a Kelvin sign.
std::u16string UpperCaseKeywords(std::u16string text, bool foldsIntoAscii) {
  if (!foldsIntoAscii) {
    UpperCaseAtWordStarts(text, Compiled().upperCaseByFirstLetter);
    return text;
  }
  const std::u16string folded = FoldedText(text);
  std::vector<size_t> found;
  for (const UpperCaseWord& word : Compiled().upperCaseWords) {
    UpperCaseWholeWord(text, folded, word, found);
  }
  return text;
}

// Whether the upper-casing step is to run, or is known to leave the text as
// it is.
enum class Keywords : uint8_t { upperCase, alreadyUpper };

// The steps of FixSQLtext from the layout on, for a text the blank-line step
// leaves as it is (trimmed, without blank lines): the layout steps, blank
// lines, line breaks at the ends, keywords in upper case. `places` are those
// of the text's punctuation.
//
// A layout step inserts a blank only between its punctuation and a character
// of "\\S", and takes out or shortens only runs of blanks that touch its
// punctuation, which stays. So it never makes two blanks neighbours that
// were not, nor touches the ends: the text stays trimmed, without blank
// lines, and gets no line break after a line feed that it did not hold. The
// blank-line step then leaves the text as it is, and the step for the breaks
// at the ends has work only when `breakAfterLineFeed` tells that the text
// holds a break after a line feed.
//
// `places` are moved with the edits, and so are the places of `keywords`
// when given.
std::u16string LayOut(std::u16string text, walk::Places& places, NonAscii facts,
                      bool breakAfterLineFeed, const Patterns& p,
                      Keywords keywords = Keywords::upperCase,
                      ClauseKeywordPlaces* keywordPlaces = nullptr) {
  // Surrogates stand for one character in the expressions, so texts holding
  // them take the expressions, and the others the walks.
  const bool byWalks = !facts.surrogates;
  // The steps insert blanks and line breaks and take blanks out, and never
  // make or take out punctuation, so one look before them tells which steps
  // can match, and where each step's punctuation stands among the places.
  // The indices of the places sorted by their kind, each kind in order.
  std::array<uint32_t, walk::kMarkCount + 1> firstOfMark{};
  for (const walk::Place& place : places) ++firstOfMark[place.mark + 1];
  for (size_t m = 1; m <= walk::kMarkCount; ++m) firstOfMark[m] += firstOfMark[m - 1];
  std::vector<uint32_t> byMark(places.size());
  std::array<uint32_t, walk::kMarkCount> next;
  std::copy(firstOfMark.begin(), firstOfMark.end() - 1, next.begin());
  for (size_t i = 0; i < places.size(); ++i)
    byMark[next[places[i].mark]++] = static_cast<uint32_t>(i);
  walk::Edits edits;
  std::u16string spare;
  for (const Step& step : p.layout) {
    const size_t mark = walk::kMarkOf[step.needs[0]];
    const walk::Indices ofMark(byMark.data() + firstOfMark[mark],
                               firstOfMark[mark + 1] - firstOfMark[mark]);
    if (ofMark.empty()) continue;
    if (!byWalks) {
      text = step.pattern.Replace(text, step.replacement);
      continue;
    }
    edits.clear();
    step.walk(text, step.needs, places, ofMark, edits);
    if (edits.empty()) continue;
    walk::ApplyEdits(text, edits, spare);
    walk::MovePlaces(places, edits, [](walk::Place& place) -> size_t& { return place.at; });
    if (keywordPlaces != nullptr) MoveKeywordPlaces(*keywordPlaces, edits);
  }
  if (breakAfterLineFeed) text = TqpBasicSQLParser::LimpiarSaltoDeLineaInicioFinal(text);
  if (keywords == Keywords::alreadyUpper) return text;
  return UpperCaseKeywords(std::move(text), facts.foldsIntoAscii);
}

// The lines normalised as FixSQLtextOfLines does it; for `ownLines` (see
// FixSQLtextOfOwnLines) without the upper-casing where it can change nothing.
std::u16string NormaliseLines(std::u16string_view lines, bool ownLines) {
  // The text of lines ends with a line end. When the text before it is
  // trimmed (the blank-line judgement checks it), the steps treat that end as
  // they treat the end of the text before it (no long blank follows the last
  // character, no keyword line ends with it, the blank-line step trims it), so
  // the lines normalise as the text before it does. When the layout steps
  // cannot match either, only the upper-casing is left to do.
  const Patterns& p = Compiled();
  const size_t size = lines.size();
  if (size > 2 && lines.substr(size - 2) == u"\r\n") {
    const std::u16string_view before = lines.substr(0, size - 2);
    LinesWalk walked = WalkLines(before);
    if (walked.settled && NoKeywordBreaks(before, p.clauseBreaks, walked.facts, walked.places)) {
      // The steps before the layout leave the text as it is; the layout
      // steps get the text itself.
      const NonAscii facts = walked.facts;
      const Keywords keywords =
          ownLines && !facts.foldsIntoAscii ? Keywords::alreadyUpper : Keywords::upperCase;
      if (walked.layoutMatch) {
        return LayOut(std::u16string(before), walked.marks, facts, false, p, keywords);
      }
      if (keywords == Keywords::alreadyUpper) return std::u16string(before);
      return UpperCaseKeywords(std::u16string(before), facts.foldsIntoAscii);
    }
  }
  return TqpBasicSQLParser::FixSQLtext(lines);
}

// What the second pass does with the first pass's result cut into lines,
// as far as the first pass can tell.
enum class SecondPass : uint8_t {
  full,      // it cannot tell: the second pass runs as for any lines
  keepText,  // the lines' text before its last line end comes out
  layOut,    // the layout steps' result of that text comes out
};

// What the second pass does with `text`, the first pass's result, cut into
// lines (see SecondPass): the judgement of WalkLines and NoKeywordBreaks
// made from the first pass's record instead of a walk.
// It holds for a text without surrogates, long s or Kelvin sign whose line
// breaks at the ends the first pass left alone, whose runs of blanks after
// the blank-line step all settle as lines, and with `keywords` the clause
// keywords after a horizontal blank then, moved by the layout's edits.
// `marks` are where the text's punctuation stands.
//
// The layout steps change only runs of blanks next to their punctuation,
// which stays: a run they shorten stays next to it, a blank they write
// stands between it and another character, and they join no runs. So every
// run that is not next to punctuation is one the blank-line step judged, and
// a keyword comes to stand after a horizontal blank only where a step wrote
// the blank after punctuation; a keyword whose blank a step took out no
// longer counts.
SecondPass SecondPassOf(std::u16string_view text, const walk::Places& marks,
                        ClauseKeywordPlaces& keywords,
                        const std::vector<KeywordBreakPatterns>& breaks) {
  const size_t n = text.size();
  if (n == 0 || text.front() <= 32 || text.back() <= 32) return SecondPass::full;
  bool layoutMatch = false;
  for (std::vector<size_t>& list : keywords) {
    std::erase_if(list, [&](size_t at) { return at == 0 || !IsHorizontalBlank(text[at - 1]); });
  }
  for (const walk::Place& place : marks) {
    const size_t at = place.at;
    layoutMatch = layoutMatch || LayoutMatchAt(text, at);
    size_t left = at;
    while (left > 0 && IsSpaceUnit(text[left - 1])) --left;
    if (left < at && !RunSettlesAsLines(text.substr(left, at - left))) return SecondPass::full;
    const size_t after = at + (place.mark == walk::kNotEqual ? 2 : 1);
    size_t right = after;
    while (right < n && IsSpaceUnit(text[right])) ++right;
    if (right == after) continue;
    if (!RunSettlesAsLines(text.substr(after, right - after))) return SecondPass::full;
    // Of a run of blanks only the last can stand before a keyword.
    if (text[right - 1] == u' ' || text[right - 1] == u'\t') {
      AddClauseKeywordAt(text, right, right, keywords);
    }
  }
  // A keyword after a blank that stood there before the layout is found
  // twice.
  for (std::vector<size_t>& list : keywords) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  if (!NoKeywordBreaks(text, breaks, NonAscii{}, keywords)) return SecondPass::full;
  return layoutMatch ? SecondPass::layOut : SecondPass::keepText;
}

// FixSQLtext; with `secondPass` it also tells what the second pass does
// with the result cut into lines (SecondPassOf), and for SecondPass::layOut
// gives where the result's punctuation stands in `layoutMarks`.
std::u16string FirstPass(std::u16string_view value, SecondPass* secondPass,
                         std::vector<size_t>* layoutMarks = nullptr) {
  const Patterns& p = Compiled();
  if (secondPass != nullptr) *secondPass = SecondPass::full;
  // Surrogates stand for one character in the expressions, so texts holding
  // them take the expressions, and the others the walks.
  walk::FirstLook look = walk::BreakLongBlanks(value, p.upperCaseByFirstLetter);
  const NonAscii facts = look.facts;
  const bool byWalks = !facts.surrogates;
  std::u16string text = byWalks ? std::move(look.text) : p.longBlank.Replace(value, u"$1\r\n$2");
  // Each pass turns blanks into line breaks and changes no letter, so the
  // keywords found before the passes stay, moved by the edits of each pass.
  std::u16string folded = byWalks ? std::u16string() : FoldedText(text);
  ClauseKeywordPlaces& places = look.places;
  walk::Edits edits;
  std::u16string spare;
  for (size_t k = 0; k < p.clauseBreaks.size(); ++k) {
    const KeywordBreakPatterns& keyword = p.clauseBreaks[k];
    if (!byWalks && !MayContainWord(folded, keyword.lowerKeyword)) continue;
    const std::vector<Span> spans = byWalks
                                        ? KeywordLines(text, places[k], keyword.lowerKeyword.size())
                                        : RegexLines(text, keyword);
    if (spans.empty()) continue;
    if (!byWalks) {
      text = BreakBeforeKeyword(text, keyword, spans);
      folded = FoldedText(text);
      continue;
    }
    edits.clear();
    KeywordBreakEdits(text, places[k], keyword.lowerKeyword.size(), spans, edits);
    if (edits.empty()) continue;
    walk::ApplyEdits(text, edits, spare);
    MoveKeywordPlaces(places, edits);
    walk::MovePlaces(look.marks, edits, [](walk::Place& place) -> size_t& { return place.at; });
    walk::MovePlaces(look.keywords, edits, [](KeywordHit& hit) -> size_t& { return hit.at; });
  }
  // Without a long s or a Kelvin sign the keywords the first walk found are
  // upper-cased now as the last step would do it: no step changes a letter
  // or a word boundary (they change blanks, next to punctuation, and line
  // breaks at the ends), and none reads letters by their case. The
  // punctuation stays as well, so its places are those the first walk found,
  // moved by every step; a text with surrogates needs only to know which
  // punctuation it holds.
  const bool upperCaseNow = byWalks && !facts.foldsIntoAscii;
  bool breakAfterLineFeed = false;
  BlankLineMoves moves;
  LinesRecord record;
  LinesRecord* const recording = secondPass != nullptr && upperCaseNow ? &record : nullptr;
  std::u16string joined = JoinBlankLines(text, breakAfterLineFeed, &moves, recording);
  walk::Places& marks = look.marks;
  if (byWalks) MoveByRemovals(marks, moves, [](walk::Place& place) -> size_t& { return place.at; });
  if (upperCaseNow) {
    MoveByRemovals(look.keywords, moves, [](KeywordHit& hit) -> size_t& { return hit.at; });
    for (const KeywordHit& hit : look.keywords) {
      std::copy(hit.word->upper.begin(), hit.word->upper.end(), joined.begin() + hit.at);
    }
  }
  // The keywords after a horizontal blank are those the first walk found:
  // the blank-line step keeps the last character of every run, and the
  // layout's blanks before a keyword SecondPassOf finds itself.
  const bool judge = recording != nullptr && record.runsSettle && !breakAfterLineFeed;
  if (judge) {
    for (std::vector<size_t>& list : places) {
      MoveByRemovals(list, moves, [](size_t& at) -> size_t& { return at; });
    }
  }
  std::u16string result = LayOut(std::move(joined), marks, facts, breakAfterLineFeed, p,
                                 upperCaseNow ? Keywords::alreadyUpper : Keywords::upperCase,
                                 judge ? &places : nullptr);
  if (judge) *secondPass = SecondPassOf(result, marks, places, p.clauseBreaks);
  if (layoutMarks != nullptr && judge && *secondPass == SecondPass::layOut) {
    layoutMarks->resize(marks.size());
    std::transform(marks.begin(), marks.end(), layoutMarks->begin(),
                   [](const walk::Place& place) { return place.at; });
  }
  return result;
}

}  // namespace

bool TqpBasicSQLParser::regexMatch(std::u16string_view value, std::u16string_view pattern) {
  return TRegex16::Cached(pattern, kTestSet).Matches(value);
}

std::u16string TqpBasicSQLParser::regexReplace(std::u16string_view value,
                                               std::u16string_view pattern,
                                               std::u16string_view replacement) {
  return TRegex16::Cached(pattern, kReplaceSet).Replace(value, replacement);
}

std::u16string TqpBasicSQLParser::regexUpperCase(std::u16string_view value,
                                                 std::u16string_view ident) {
  const KeywordCase keyword(TrimControl(ident));
  return keyword.pattern.ReplaceLiteral(value, keyword.upper);
}

std::u16string TqpBasicSQLParser::LimpiarSaltosDeLineaContinuos(std::u16string_view value) {
  bool breakAfterLineFeed = false;
  return JoinBlankLines(value, breakAfterLineFeed);
}

std::u16string TqpBasicSQLParser::LimpiarSaltoDeLineaInicioFinal(std::u16string_view value) {
  const std::u16string_view trimmed = TrimControl(value);
  if (!HasBreakAfterLineFeed(trimmed)) return std::u16string(trimmed);
  const Patterns& p = Compiled();
  std::u16string result = p.leadingBreak.ReplaceLiteral(trimmed, u"");
  return p.trailingBreak.ReplaceLiteral(result, u"");
}

std::u16string TqpBasicSQLParser::IdentificadoresEnMayusculas(std::u16string_view value) {
  return UpperCaseKeywords(std::u16string(value), NonAsciiIn(value).foldsIntoAscii);
}

std::u16string TqpBasicSQLParser::AgregarSaltoLineaEnToken(std::u16string_view value,
                                                           std::u16string_view tokenString) {
  // The clause keywords' patterns are compiled once; a caseless pattern of
  // the same word in another case matches the same texts.
  const std::u16string lowerKeyword = CaseOf(tokenString, false);
  for (const KeywordBreakPatterns& keyword : Compiled().clauseBreaks) {
    if (keyword.lowerKeyword == lowerKeyword) {
      return BreakBeforeKeyword(value, keyword, RegexLines(value, keyword));
    }
  }
  const KeywordBreakPatterns keyword(tokenString);
  return BreakBeforeKeyword(value, keyword, RegexLines(value, keyword));
}

std::u16string TqpBasicSQLParser::FixSQLtext(std::u16string_view value) {
  return FirstPass(value, nullptr);
}

std::u16string TqpBasicSQLParser::FixSQLtextNotingLines(std::u16string_view value,
                                                        OwnLines& ownLines,
                                                        std::vector<size_t>& marks) {
  SecondPass secondPass = SecondPass::full;
  std::u16string text = FirstPass(value, &secondPass, &marks);
  ownLines = secondPass == SecondPass::keepText ? OwnLines::keepText
             : secondPass == SecondPass::layOut ? OwnLines::layOut
                                                : OwnLines::normalise;
  return text;
}

std::u16string TqpBasicSQLParser::LayOutOwnLines(std::u16string_view lines,
                                                 std::u16string_view text,
                                                 const std::vector<size_t>& marks) {
  // The text of the lines is `text` with a carriage return written before
  // each line feed that had none, so each piece of punctuation stands as
  // many places further as such line feeds stand before it; the look for it
  // goes on from where it stood as far as those between it and the piece
  // before it.
  const std::u16string_view before = lines.substr(0, lines.size() - 2);
  walk::Places places;
  places.reserve(marks.size());
  size_t shift = 0;
  for (const size_t at : marks) {
    size_t moved = at + shift;
    int8_t mark = -1;
    while (moved < before.size() &&
           (before[moved] != text[at] || (mark = walk::MarkAt(before, moved)) < 0)) {
      ++moved;
    }
    // Lines written while SetText wrote its own are normalised as any.
    if (moved == before.size()) return FixSQLtextOfOwnLines(lines);
    shift = moved - at;
    places.push_back({moved, static_cast<walk::Mark>(mark)});
  }
  return LayOut(std::u16string(before), places, NonAscii{}, false, Compiled(),
                Keywords::alreadyUpper);
}

std::u16string TqpBasicSQLParser::FixSQLtextOfLines(std::u16string_view lines) {
  return NormaliseLines(lines, false);
}

std::u16string TqpBasicSQLParser::FixSQLtextOfOwnLines(std::u16string_view lines) {
  // The lines hold FixSQLtext's result with its line ends made CR LF. Its
  // last step upper-cased every whole-word keyword, and without a long s or
  // a Kelvin sign upper-casing again finds the same words. Line ends are no
  // word characters, and the layout steps change only blanks next to
  // punctuation or line breaks: they change no letter, no word boundary and
  // make no blank between two words, so they bring no keyword to light that
  // was not there in upper case.
  return NormaliseLines(lines, true);
}

}  // namespace qpsql
