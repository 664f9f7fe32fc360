/*
 * Checks that a pattern matching the empty string moves on by whole characters, in UTF-8 and in
 * UTF-16 text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/Regex.h"

namespace {

using rt::kRegexNone;

TEST(Regex, EmptyMatchesMoveOnByAWholeCharacter) {
  struct Case {
    const char* subject;
    const char* replaced;
    std::vector<size_t> offsets;
  } cases[] = {
      {"añb", "-a-ñ-b-", {0, 1, 3, 4}},
      {"ñ", "-ñ-", {0, 2}},
      {"€x", "-€-x-", {0, 3, 4}},
  };
  const rt::TRegex empty("z*", kRegexNone);
  for (const Case& c : cases) {
    EXPECT_EQ(empty.Replace(c.subject, "-"), c.replaced) << c.subject;
    std::vector<size_t> offsets;
    for (const rt::RegexMatch& m : empty.FindAll(c.subject)) offsets.push_back(m.Offset());
    EXPECT_EQ(offsets, c.offsets) << c.subject;
  }
  // A character outside the basic plane is two UTF-16 units.
  const std::u16string clef = u"a\U0001D11Eb";
  EXPECT_EQ(rt::TRegex16(u"z*", kRegexNone).Replace(clef, u"-"), u"-a-\U0001D11E-b-");
}

}  // namespace
