/*
 * Builds the normalised SQL text with plain regular expression passes, as a yardstick for the fast
 * normaliser. ReferenceFixSQLtext breaks lines first, then sets the spacing, then raises keywords
 * to upper case, and runs the blank-line step both before and after the spacing rules. Each pass
 * reads what the one before it left, so the order of the passes is part of the result.
 */
#include "ReferenceNormaliser.h"

#include <utility>

#include "qpsql/BasicSQLParser.h"

namespace qpsql::reference {

namespace {

using P = TqpBasicSQLParser;

// Strips every unit up to 32, line breaks included. The result is a view into value, so the
// caller's text must outlive it.
std::u16string_view TrimmedControl(std::u16string_view value) {
  while (!value.empty() && value.front() <= 32) value.remove_prefix(1);
  while (!value.empty() && value.back() <= 32) value.remove_suffix(1);
  return value;
}

}  // namespace

std::u16string ReferenceSaltosContinuos(std::u16string_view value) {
  std::u16string text(TrimmedControl(value));
  // The fourth alternative has no replacement of its own: its match contains a \n pair that the
  // third replacement shortens. Each round therefore shrinks the text and the loop ends.
  while (P::regexMatch(text, u"\\n\\s*\\n|\\r\\s*\\r|\\r\\n\\s*\\r\\n|\\n\\r\\s*\\n\\r")) {
    text = P::regexReplace(text, u"\\r\\n\\s*\\r\\n", u"\r\n");
    text = P::regexReplace(text, u"\\r\\s*\\r", u"\r");
    text = P::regexReplace(text, u"\\n\\s*\\n", u"\n");
  }
  return text;
}

std::u16string ReferenceSaltoInicioFinal(std::u16string_view value) {
  const std::u16string text =
      P::regexReplace(TrimmedControl(value), u"^(\\n|\\r|\\r\\n|\\n\\r)", u"");
  return P::regexReplace(text, u"(\\n|\\r|\\r\\n|\\n\\r)\\z", u"");
}

// The normaliser as its steps are defined, one regular expression after the
// other, without the walks and shortcuts that make FixSQLtext fast.
std::u16string ReferenceFixSQLtext(std::u16string_view value) {
  static const char16_t* const kClauseKeywords[] = {u"FROM",  u"INNER", u"LEFT",  u"RIGHT",
                                                    u"WHERE", u"ORDER", u"GROUP", u"HAVING"};
  // Applied from top to bottom, each on the last result: "a ,b=c" becomes "a,b=c", then "a, b=c",
  // "a, b= c" and finally "a, b = c".
  static const std::pair<const char16_t*, const char16_t*> kLayout[] = {
      {u"(\\s+)(\\,)", u"$2"},
      {u"(\\,)\\h{2,}(\\S)", u"$1 $2"},
      {u"(\\,)(\\S)", u"$1 $2"},
      {u"(\\=)(\\S)", u"$1 $2"},
      {u"(\\S)(\\=)", u"$1 $2"},
      {u"(\\<\\>)(\\S)", u"$1 $2"},
      {u"(\\S)(\\<\\>)", u"$1 $2"},
      {u"(\\S)(\\{)", u"$1 $2"},
      {u"(\\})(\\S)", u"$1 $2"},
      {u"(\\()\\s", u"$1"},
      {u"\\s(\\))", u"$1"},
      {u"(\\))(\\S)", u"$1 $2"},
      {u"(\\w+)\\s*(\\.)\\s*(\\w+)", u"$1$2$3"}};
  static const char16_t* const kUpperCase[] = {
      u"SELECT", u"DISTINCT", u"AS",      u"COALESCE", u"SUM",   u"MAX",  u"COUNT",   u"CASE",
      u"FROM",   u"INNER",    u"LEFT",    u"RIGHT",    u"OUTER", u"JOIN", u"ON",      u"WHERE",
      u"AND",    u"OR",       u"BETWEEN", u"ORDER BY", u"ASC",   u"DESC", u"GROUP BY"};
  std::u16string text = P::regexReplace(value, u"(\\S)(\\s{3,})", u"$1\r\n$2");
  for (const char16_t* keyword : kClauseKeywords) text = P::AgregarSaltoLineaEnToken(text, keyword);
  text = ReferenceSaltosContinuos(text);
  for (const auto& [pattern, replacement] : kLayout)
    text = P::regexReplace(text, pattern, replacement);
  text = ReferenceSaltosContinuos(text);
  text = ReferenceSaltoInicioFinal(text);
  for (const char16_t* keyword : kUpperCase) {
    std::u16string lower(keyword);
    for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
    text = P::regexReplace(text, u"\\b" + lower + u"\\b", keyword);
  }
  return text;
}

}  // namespace qpsql::reference
