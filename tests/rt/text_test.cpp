/*
 * Checks the text functions of rt on UTF-8 strings: case, comparison, trimming, splitting,
 * replacing, UTF-16 conversion, percent encoding and repair of ill-formed bytes. Spanish letters
 * take two bytes each, so the cases show that the functions work by character and have a defined
 * result for bytes that form none.
 */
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
  // Ñ is a letter of its own between N and O, so Ñandú comes after Nube and before Oso. An
  // accented vowel sorts with its plain one, Área before Zona, yet the accent still tells words
  // apart: Acción comes after ACCION.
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
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    EXPECT_EQ(rt::SameText(c.a, c.b), c.sign == 0) << c.a << " " << c.b;
  }
  EXPECT_TRUE(rt::StartsText("and", "AND C.IND_ACTI = 'A'"));
  EXPECT_TRUE(rt::ContainsText("Identificación", "IDENTIFICACIÓN"));
  // Both functors are needed: names that compare equal must also hash alike, or the lookup would
  // search the wrong bucket.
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
  // Five letters, a blank and the euro sign take one unit each, and the clef two: 9.
  EXPECT_EQ(wide.size(), 9u);  // the clef takes two code units
  EXPECT_EQ(rt::Utf16ToUtf8(wide), text);
  EXPECT_EQ(rt::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
}

}  // namespace

namespace {

TEST(Text, PercentEncodingKeepsLettersDigitsAndTheSafeMarks) {
  // Encoding goes byte by byte, so ñ becomes %C3%B1. A blank becomes %20, and the slash is encoded
  // because only the hyphen is passed as safe.
  EXPECT_EQ(rt::PercentEncoded("Año 2024-x/y", "-"), "A%C3%B1o%202024-x%2Fy");
  EXPECT_EQ(rt::PercentEncoded("a.b~c", "-._~"), "a.b~c");
  EXPECT_EQ(rt::PercentEncoded("", "-"), "");
}

}  // namespace

namespace {

// Each ill-formed sequence a writer would pass on raw becomes U+FFFD, one per
// byte that starts none; well-formed text, four-byte characters included,
// comes back as it was.
TEST(Text, ValidUtf8ReplacesWhatIsNotUtf8) {
  // After E0 the next byte must be A0 to BF, so in E0 80 AF no byte starts a valid sequence and
  // three replacements come out.
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"ascii", "Contrato 12", "Contrato 12"},
      {"spanish and four bytes", "Ñandú €𝄞", "Ñandú €𝄞"},
      {"latin-1 byte", "a\xF1o", "a\xEF\xBF\xBDo"},
      {"truncated at the end", "ca\xC3", "ca\xEF\xBF\xBD"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong three bytes", "\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"stray continuation", "x\x80y", "x\xEF\xBF\xBDy"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::ValidUtf8(c.in), c.out) << c.name;
}

}  // namespace
