// The normaliser: every step is one regular expression over the whole text,
// compiled once per process.
#include <array>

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

std::u16string CaseOf(std::u16string_view text, bool upper) {
  const std::string utf8 = rt::Utf16ToUtf8(text);
  return rt::Utf8ToUtf16(upper ? rt::UpperCase(utf8) : rt::LowerCase(utf8));
}

// The three patterns of one clause keyword's line-break pass.
struct KeywordBreakPatterns {
  explicit KeywordBreakPatterns(std::u16string_view keyword)
      : line(u"[^\\n].*\\h+" + TRegex16::Quote(keyword), kSearchSet),
        comment(u"[-]{2,}.*\\h+" + TRegex16::Quote(keyword), kSearchSet),
        blanks(u"([^\\n])\\h+(" + TRegex16::Quote(keyword) + u")", kTestSet) {}
  TRegex16 line;     // from a character of a line to the last blanks and keyword on it
  TRegex16 comment;  // a "--" stands before the keyword
  TRegex16 blanks;   // the blanks before the keyword
};

// A keyword pass: each match gets its blanks before the keyword turned into a
// line break, unless a "--" comment stands before the keyword. The match is
// replaced where it stands.
std::u16string BreakBeforeKeyword(std::u16string_view value, const KeywordBreakPatterns& p) {
  std::u16string result;
  size_t copied = 0;
  for (const rt::RegexMatch& m : p.line.FindAll(value)) {
    const std::u16string_view text = value.substr(m.Offset(), m.Length());
    result.append(value.substr(copied, m.Offset() - copied));
    if (p.comment.Matches(text)) {
      result.append(text);
    } else {
      result.append(p.blanks.Replace(text, u"$1\r\n$2"));
    }
    copied = m.End();
  }
  result.append(value.substr(copied));
  return result;
}

struct KeywordCase {
  explicit KeywordCase(std::u16string_view keyword)
      : pattern(u"\\b" + TRegex16::Quote(CaseOf(keyword, false)) + u"\\b", kReplaceSet),
        upper(CaseOf(keyword, true)) {}
  TRegex16 pattern;
  std::u16string upper;
};

constexpr std::array<std::u16string_view, 8> kClauseKeywords = {
    u"FROM", u"INNER", u"LEFT", u"RIGHT", u"WHERE", u"ORDER", u"GROUP", u"HAVING"};

constexpr std::array<std::u16string_view, 23> kUpperCaseKeywords = {
    u"SELECT", u"DISTINCT", u"AS",      u"COALESCE", u"SUM",   u"MAX",  u"COUNT",   u"CASE",
    u"FROM",   u"INNER",    u"LEFT",    u"RIGHT",    u"OUTER", u"JOIN", u"ON",      u"WHERE",
    u"AND",    u"OR",       u"BETWEEN", u"ORDER BY", u"ASC",   u"DESC", u"GROUP BY"};

// One replacement step of FixSQLtext.
struct Step {
  TRegex16 pattern;
  std::u16string_view replacement;
};

struct Patterns {
  Patterns() {
    for (auto keyword : kClauseKeywords) clauseBreaks.emplace_back(keyword);
    for (auto keyword : kUpperCaseKeywords) keywordCases.emplace_back(keyword);
  }
  TRegex16 longBlank{u"(\\S)(\\s{3,})", kTestSet};
  std::vector<KeywordBreakPatterns> clauseBreaks;
  std::array<Step, 13> layout{{
      {TRegex16(u"(\\s+)(\\,)", kTestSet), u"$2"},
      {TRegex16(u"(\\,)\\h{2,}(\\S)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\,)(\\S)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\=)(\\S)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\S)(\\=)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\<\\>)(\\S)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\S)(\\<\\>)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\S)(\\{)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\})(\\S)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\()\\s", kTestSet), u"$1"},
      {TRegex16(u"\\s(\\))", kTestSet), u"$1"},
      {TRegex16(u"(\\))(\\S)", kTestSet), u"$1 $2"},
      {TRegex16(u"(\\w+)\\s*(\\.)\\s*(\\w+)", kTestSet), u"$1$2$3"},
  }};
  TRegex16 doubleBreak{u"\\n\\s*\\n|\\r\\s*\\r|\\r\\n\\s*\\r\\n|\\n\\r\\s*\\n\\r", kTestSet};
  TRegex16 crlfRun{u"\\r\\n\\s*\\r\\n", kReplaceSet};
  TRegex16 crRun{u"\\r\\s*\\r", kReplaceSet};
  TRegex16 lfRun{u"\\n\\s*\\n", kReplaceSet};
  TRegex16 leadingBreak{u"^(\\n|\\r|\\r\\n|\\n\\r)", kReplaceSet};
  TRegex16 trailingBreak{u"(\\n|\\r|\\r\\n|\\n\\r)\\z", kReplaceSet};
  std::vector<KeywordCase> keywordCases;
};

const Patterns& Compiled() {
  static const Patterns patterns;
  return patterns;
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
  const Patterns& p = Compiled();
  std::u16string result(TrimControl(value));
  while (p.doubleBreak.Matches(result)) {
    result = p.crlfRun.Replace(result, u"\r\n");
    result = p.crRun.Replace(result, u"\r");
    result = p.lfRun.Replace(result, u"\n");
  }
  return result;
}

std::u16string TqpBasicSQLParser::LimpiarSaltoDeLineaInicioFinal(std::u16string_view value) {
  const Patterns& p = Compiled();
  std::u16string result = p.leadingBreak.ReplaceLiteral(TrimControl(value), u"");
  return p.trailingBreak.ReplaceLiteral(result, u"");
}

std::u16string TqpBasicSQLParser::IdentificadoresEnMayusculas(std::u16string_view value) {
  std::u16string result(value);
  for (const KeywordCase& keyword : Compiled().keywordCases) {
    result = keyword.pattern.ReplaceLiteral(result, keyword.upper);
  }
  return result;
}

std::u16string TqpBasicSQLParser::AgregarSaltoLineaEnToken(std::u16string_view value,
                                                           std::u16string_view tokenString) {
  return BreakBeforeKeyword(value, KeywordBreakPatterns(tokenString));
}

std::u16string TqpBasicSQLParser::FixSQLtext(std::u16string_view value) {
  const Patterns& p = Compiled();
  std::u16string text = p.longBlank.Replace(value, u"$1\r\n$2");
  for (const KeywordBreakPatterns& keyword : p.clauseBreaks)
    text = BreakBeforeKeyword(text, keyword);
  text = LimpiarSaltosDeLineaContinuos(text);
  for (const Step& step : p.layout) text = step.pattern.Replace(text, step.replacement);
  text = LimpiarSaltosDeLineaContinuos(text);
  text = LimpiarSaltoDeLineaInicioFinal(text);
  return IdentificadoresEnMayusculas(text);
}

}  // namespace qpsql
