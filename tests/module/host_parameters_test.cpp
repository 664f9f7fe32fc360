// The host's free parameter text and the client's version and date, as the
// load function splits them into the suite's shared values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/HostParameters.h"
#include "suite/SharedValues.h"

namespace {

// Copies the list into a vector so that EXPECT_EQ compares it whole, length and empty items
// included, and prints both sides on failure.
std::vector<std::string> Items(const rt::TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
  return items;
}

// `text` is the input, `arguments` the list expected in gSlParams, and `condition` what the
// function must leave in the text it was given.
struct THostCase {
  const char* name;
  std::string text;
  std::vector<std::string> arguments;
  std::string condition;
};

class LeerParametrosHostCases : public testing::TestWithParam<THostCase> {};

TEST_P(LeerParametrosHostCases, SplitsArgumentsAndKeepsTheLastAndCondition) {
  const THostCase& c = GetParam();
  // Emptied first, so that has_value below proves this call filled it and not an earlier test.
  suite::gSlParams.reset();
  // The function overwrites its argument with the condition, and the parameter is const, so it
  // works on a copy.
  std::string text = c.text;
  module::LeerParametrosHost(text);
  ASSERT_TRUE(suite::gSlParams.has_value());
  EXPECT_EQ(Items(*suite::gSlParams), c.arguments);
  EXPECT_EQ(text, c.condition);
}

// The condition is the last argument that begins with "and" in any letter case, and it is empty
// when there is none. Quotes hold words together: with them the first case gives "AND C.COD_CCOS =
// 5", without them the blanks split it and just "AND" remains. A quote opens an argument only at
// its start, so ab"cd is an ordinary word.
INSTANTIATE_TEST_SUITE_P(
    HostTexts, LeerParametrosHostCases,
    testing::Values(THostCase{"QuotedCondition",
                              "ZNMCONTR \"AND C.COD_CCOS = 5\"",
                              {"ZNMCONTR", "AND C.COD_CCOS = 5"},
                              "AND C.COD_CCOS = 5"},
                    THostCase{"UnquotedConditionIsSplitAtBlanks",
                              "ZNMCONTR AND C.COD_CCOS = 5",
                              {"ZNMCONTR", "AND", "C.COD_CCOS", "=", "5"},
                              "AND"},
                    THostCase{"LaterAndWinsAndKeepsItsCase",
                              "\"and a=1\" X \"AnD b=2\"",
                              {"and a=1", "X", "AnD b=2"},
                              "AnD b=2"},
                    THostCase{"NoAndArgumentEmptiesTheText", "ZNMCONTR 17", {"ZNMCONTR", "17"}, ""},
                    THostCase{"TwoQuotesGiveAnEmptyArgument", "A \"\" B", {"A", "", "B"}, ""},
                    THostCase{"UnclosedQuoteGivesAnEmptyArgumentThenTheWords",
                              "A \"AND x y",
                              {"A", "", "AND", "x", "y"},
                              "AND"},
                    THostCase{"SeveralBlanksGiveNoEmptyArguments", "A    B", {"A", "B"}, ""},
                    THostCase{"LeadingBlankGivesAnEmptyFirstArgument", " A", {"", "A"}, ""},
                    THostCase{"QuotedArgumentIsTrimmed", "\"  AND z  \"", {"AND z"}, "AND z"},
                    THostCase{"TabsStayInsideAnArgument", "A\tB C\t", {"A\tB", "C"}, ""},
                    THostCase{"QuoteInsideAWordStaysInIt", "ab\"cd ef", {"ab\"cd", "ef"}, ""}),
    [](const testing::TestParamInfo<THostCase>& test) { return std::string(test.param.name); });

// 20000 one-letter words and one quoted condition make 20001 arguments; the blank inside the
// quotes does not add another.
TEST(LeerParametrosHost, ReadsALongTextInOnePass) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "w ";
  text += "\"AND last\"";
  module::LeerParametrosHost(text);
  EXPECT_EQ(suite::gSlParams->Count(), 20001);
  EXPECT_EQ(text, "AND last");
}

struct TVersionCase {
  std::string text;
  std::string version;
  std::string date;
};

TEST(SplitVersionFecha, SplitsAtTheFirstSemicolon) {
  // Without a semicolon the whole text is the version and the date is empty. In the last case the
  // second semicolon stays in the date, "15/03;x".
  const TVersionCase cases[] = {
      {"5.2.1;2024-03-15", "5.2.1", "2024-03-15"},
      {"5.2.1", "5.2.1", ""},
      {"", "", ""},
      {"5.2;15/03;x", "5.2", "15/03;x"},
  };
  for (const TVersionCase& c : cases) {
    const module::TVersionFecha split = module::SplitVersionFecha(c.text);
    EXPECT_EQ(split.Version, c.version) << c.text;
    EXPECT_EQ(split.Fecha, c.date) << c.text;
  }
}

}  // namespace
