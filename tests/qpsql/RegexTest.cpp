/*
 * Checks the narrow and wide regex classes through small subjects with exact results: group
 * expansion in replacements, quoting, ill-formed wide text, errors and the pattern cache. The
 * cases in the first test share one table, so a new rule for replacements or options is one more
 * row.
 */
#include <gtest/gtest.h>

#include <string>

#include "rt/Regex.h"

namespace rt {
namespace {

TEST(Regex, ReplaceExpandsGroupsAndLiteralReplacementDoesNot) {
  struct Case {
    const char* pattern;
    unsigned options;
    const char* subject;
    const char* replacement;
    const char* result;
  };
  // In the second row the braces keep group 1 apart from the digit after it, $$ gives one dollar
  // sign, the absent group 9 gives nothing and the last lone $ stays.
  const Case cases[] = {
      {"(a)(b)?", kRegexNone, "a ab", "[$1$2]", "[a] [ab]"},
      {"(\\w+)", kRegexNone, "x", "${1}1 $$ $9 $", "x1 $  $"},
      {"x*", kRegexNone, "ab", "-", "-a-b-"},  // empty matches, no overlap
      {"^b", kRegexMultiline, "a\nb\nb", "B", "a\nB\nB"},
      {"a.b", kRegexDotAll, "a\nb", "X", "X"},
      {"a.b", kRegexNone, "a\nb", "X", "a\nb"},
      {"\\w+", kRegexNone, "\xc3\xa1rbol", "W", "\xc3\xa1W"},  // ASCII classes
      {"\xc3\xa1", kRegexCaseless, "\xc3\x81", "x", "x"},
      {"$", kRegexMultiline, "a\r\nb", "!", "a\r!\nb!"},  // only LF ends a line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(TRegex(c.pattern, c.options).Replace(c.subject, c.replacement), c.result);
  }
  EXPECT_EQ(TRegex("b", kRegexNone).ReplaceLiteral("abc", "$0$1"), "a$0$1c");
}

TEST(Regex, QuotedDataMatchesItself) {
  const std::string data = "a.b*(c)[d]{2}|$^\\ e";
  EXPECT_TRUE(TRegex("^" + TRegex::Quote(data) + "$", kRegexNone).Matches(data));
  EXPECT_FALSE(TRegex(TRegex::Quote("a.b"), kRegexNone).Matches("axb"));
}

TEST(Regex, WideTextsAndIllFormedUnits) {
  const TRegex16 words(u"\\b(\\w)", kRegexNone);
  EXPECT_EQ(words.Replace(u"ab cd", u"<$1>"), u"<a>b <c>d");
  // A high surrogate with no partner is not valid UTF-16, yet it must come through a replacement
  // unchanged.
  const std::u16string lone = std::u16string(u"a") + char16_t(0xD800) + u"b";
  EXPECT_EQ(TRegex16(u"b", kRegexNone).Replace(lone, u"B"),
            std::u16string(u"a") + char16_t(0xD800) + u"B");
  const auto matches = TRegex16(u"(x)|y", kRegexNone).FindAll(u"xy");
  ASSERT_EQ(matches.size(), 2u);
  // The second match is the y at offset 1. Group 1 took no part in it, which npos tells apart from
  // an empty match.
  EXPECT_EQ(matches[1].groups[1].offset, std::u16string_view::npos);
  EXPECT_EQ(matches[1].Offset(), 1u);
}

TEST(Regex, MalformedPatternsRaise) {
  EXPECT_THROW(TRegex("(", kRegexNone), ERegexError);
  EXPECT_THROW(TRegex16::Cached(u"[", kRegexNone), ERegexError);
}

TEST(Regex, CachedPatternsAreCompiledOnceAndBounded) {
  const TRegex16& first = TRegex16::Cached(u"ab+", kRegexCaseless);
  EXPECT_EQ(&TRegex16::Cached(u"ab+", kRegexCaseless), &first);
  EXPECT_NE(&TRegex16::Cached(u"ab+", kRegexNone), &first) << "options are part of the key";
  // Puts 200 different keys, from paa to prh, through the cache. The first pattern is then asked
  // for again, because the old reference may no longer hold.
  for (int i = 0; i < 200; ++i) {
    std::u16string pattern = u"p";
    pattern += char16_t(u'a' + i % 26);
    pattern += char16_t(u'a' + i / 26);
    EXPECT_TRUE(TRegex16::Cached(pattern, kRegexNone).Matches(pattern));
  }
  EXPECT_TRUE(TRegex16::Cached(u"ab+", kRegexCaseless).Matches(u"ABB"));
}

}  // namespace
}  // namespace rt
