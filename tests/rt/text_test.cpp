#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "rt/Text.h"

namespace {

TEST(Text, SpanishLettersChangeCase) {
  EXPECT_EQ(rt::UpperCase("año señor útil pingüino café"), "AÑO SEÑOR ÚTIL PINGÜINO CAFÉ");
  EXPECT_EQ(rt::LowerCase("ÁÉÍÓÚÑÜ"), "áéíóúñü");
  EXPECT_EQ(rt::UpperCase("a\xff"
                          "b"),
            "A\xEF\xBF\xBD"
            "B");  // a stray byte becomes U+FFFD
}

TEST(Text, ComparisonWithoutRegardToCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  for (const Case& c : std::vector<Case>{{"Código", "CÓDIGO", 0},
                                         {"ñandú", "ÑANDÚ", 0},
                                         {"abc", "ABD", -1},
                                         {"abc", "AB", 1},
                                         {"", "", 0},
                                         {"Área", "Zona", -1},
                                         {"Ñandú", "Nube", 1},
                                         {"Ñandú", "Oso", -1},
                                         {"Éxito", "Exacto", 1},
                                         {"Acción", "ACCION", 1}}) {
    const int r = rt::CompareText(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    EXPECT_EQ(rt::SameText(c.a, c.b), c.sign == 0) << c.a << " " << c.b;
  }
  EXPECT_TRUE(rt::StartsText("and", "AND C.IND_ACTI = 'A'"));
  EXPECT_TRUE(rt::ContainsText("Identificación", "IDENTIFICACIÓN"));
  std::unordered_set<std::string, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual> names{
      "Código"};
  EXPECT_EQ(names.count("CÓDIGO"), 1u);
}

TEST(Text, TrimSplitReplace) {
  EXPECT_EQ(rt::Trim(" \t\r\n x y \r\n"), "x y");
  EXPECT_EQ(rt::TrimLeft("  x "), "x ");
  EXPECT_EQ(rt::TrimRight("  x "), "  x");
  EXPECT_EQ(rt::Split("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(rt::ReplaceAll("<<codempl>> y <<codempl>>", "<<codempl>>", "7"), "7 y 7");
  EXPECT_EQ(rt::ReplaceAllText("Sr. <<NomEmpl>>, <<nomempl>>", "<<NOMEMPL>>", "Ana"),
            "Sr. Ana, Ana");
  EXPECT_EQ(rt::ReplaceAllText("Año año", "AÑO", "x"), "x x");
  // A Latin-1 byte in the text does not make the match case-sensitive.
  EXPECT_EQ(rt::ReplaceAllText("caf\xE9 <<NomEmpl>>", "<<NOMEMPL>>", "Ana"), "caf\xE9 Ana");
}

TEST(Text, Utf16RoundTrip) {
  const std::string text = "Ñandú €𝄞";
  const std::u16string wide = rt::Utf8ToUtf16(text);
  EXPECT_EQ(wide.size(), 9u);  // the clef takes two code units
  EXPECT_EQ(rt::Utf16ToUtf8(wide), text);
  EXPECT_EQ(rt::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
}

}  // namespace

namespace {

TEST(Text, PercentEncodingKeepsLettersDigitsAndTheSafeMarks) {
  EXPECT_EQ(rt::PercentEncoded("Año 2024-x/y", "-"), "A%C3%B1o%202024-x%2Fy");
  EXPECT_EQ(rt::PercentEncoded("a.b~c", "-._~"), "a.b~c");
  EXPECT_EQ(rt::PercentEncoded("", "-"), "");
}

}  // namespace
