// The normaliser: each step is a regular expression over the whole text,
// compiled once per process, or a walk over the text that finds exactly what
// the expression would. A step runs only when the text holds what its pattern
// needs (its keyword, its punctuation), so a text pays for the steps that can
// change it.
//
// The steps stand in files of their own, by pass (NormaliserChars.inc and the
// others), and are compiled here as one unit, so that the walks' small helpers
// are inlined into one another as when they stood in one file.
#include <algorithm>
#include <array>
#include <span>

#include "qpsql/BasicSQLParser.h"
#include "rt/Regex.h"
#include "rt/Text.h"

namespace qpsql {

namespace {

// The passes in the order each builds on the ones before.
// clang-format off
#include "qpsql/NormaliserChars.inc"
#include "qpsql/NormaliserLayout.inc"
#include "qpsql/NormaliserKeywords.inc"
#include "qpsql/NormaliserFirstLook.inc"
#include "qpsql/NormaliserSteps.inc"
#include "qpsql/NormaliserLines.inc"
#include "qpsql/NormaliserBlankLines.inc"
// clang-format on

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
