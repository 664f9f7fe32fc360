/*
 * Checks the text that date, number and money patterns produce. The separators and the currency
 * symbol come from format settings shared by the whole process, so each test puts known settings
 * in force before it formats. Tables pair a pattern and a value with the exact text expected.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScopedFormatSettings.h"
#include "rt/Format.h"

namespace {

using rt::TDateTime;

class FormatTest : public ::testing::Test {
 protected:
  // Default settings hold for the whole test. A test that needs others nests a second scope, which
  // ends first and so gives these back before the fixture restores the ones from before the test.
  rt_test::ScopedFormatSettings settings_{rt::FormatSettings{}};
};

TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  return TDateTime(rt::EncodeDate(y, m, d).Value + rt::EncodeTime(h, n, s).Value);
}

TEST_F(FormatTest, DatePatterns) {
  const TDateTime t = At(2026, 3, 5, 7, 8, 9);
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // Letter case does not matter, and a doubled letter pads to two digits. Quoted text is copied
  // without its quotes, up to the end of the pattern when the closing quote is missing.
  for (const Case& c : std::vector<Case>{{"dd/mm/yyyy", "05/03/2026"},
                                         {"d/m/yy", "5/3/26"},
                                         {"dd/MM/yyyy", "05/03/2026"},
                                         {"yyyymmdd", "20260305"},
                                         {"yyyy", "2026"},
                                         {"hh:nn", "07:08"},
                                         {"h:n:s", "7:8:9"},
                                         {"hh:nn:ss", "07:08:09"},
                                         {"hh:mm", "07:08"},  // m after h is the minute
                                         {"hh:nn dd/mm", "07:08 05/03"},
                                         {"'Fecha:' dd \"de\" mm", "Fecha: 05 de 03"},
                                         {"'sin cierre", "sin cierre"},
                                         {"", ""}}) {
    EXPECT_EQ(rt::FormatDateTime(c.pattern, t), c.expected) << c.pattern;
  }
  // Zero is formatted as a real date, day zero, and not as blank text.
  EXPECT_EQ(rt::FormatDateTime("yyyymmdd", TDateTime(0)), "18991230");
  EXPECT_EQ(rt::FormatDateTime("dd/mm/yyyy", TDateTime(0)), "30/12/1899");
}

// In a pattern "/" and ":" stand for the separators in force; quoted, they stay as written.
TEST_F(FormatTest, DateSeparatorsComeFromTheSettings) {
  rt_test::ScopedFormatSettings spanish(rt_test::SpanishSettings());
  const TDateTime t = At(2026, 12, 26, 14, 5);
  EXPECT_EQ(rt::FormatDateTime("dd/mm/yyyy hh:nn", t), "26-12-2026 14.05");
  EXPECT_EQ(rt::FormatDateTime("yyyymmdd", t), "20261226");
  EXPECT_EQ(rt::FormatDateTime("dd'/'mm", t), "26/12");
}

TEST_F(FormatTest, NumberPatterns) {
  struct Case {
    const char* pattern;
    double value;
    const char* expected;
  };
  // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
  // 1.00. Rounding may also carry into a new group, as 999.995 becomes 1,000.00. The minus sign
  // goes before any leading text.
  for (const Case& c : std::vector<Case>{
           {"#,##0.00", 1234567.891, "1,234,567.89"},
           {"#,##0.00", 0, "0.00"},
           {"#,##0.00", 999.995, "1,000.00"},
           {"#,##0.00", -1234.5, "-1,234.50"},
           {"#,##0.00", -0.001, "0.00"},  // rounds to zero: no sign
           {"#,##0.00", 1.005, "1.01"},   // half away from zero on the decimal digits
           {"#,##0.00", 2.675, "2.68"},
           {"#,##0.00", -2.675, "-2.68"},
           {"0", 2.5, "3"},
           {"0", -2.5, "-3"},
           {"0", 0.4, "0"},
           {"000", 7, "007"},
           {"0.##", 1.5, "1.5"},
           {"0.##", 1, "1"},
           {"0.0#", 1, "1.0"},
           {"#.##", 0.5, ".5"},
           {"#,##0", 1e15, "1,000,000,000,000,000"},
           {"$ #,##0.00", 1234.5, "$ 1,234.50"},
           {"$ #,##0.00", -3, "-$ 3.00"},
           {"#,##0.00 'kg'", 12.3, "12.30 kg"},
           {"\"Bs.\" 0.00", 1, "Bs. 1.00"},
           {"", 1.5, "1.5"},
       }) {
    EXPECT_EQ(rt::FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
  }
}

TEST_F(FormatTest, NumberSeparatorsComeFromTheSettings) {
  rt_test::ScopedFormatSettings spanish(rt_test::SpanishSettings());
  EXPECT_EQ(rt::FormatFloat("#,##0.00", 1234567.5), "1.234.567,50");
  EXPECT_EQ(rt::FormatFloat("$ #,##0.00", -0.5), "-$ 0,50");
}

TEST_F(FormatTest, Money) {
  EXPECT_EQ(rt::MoneyPattern(), "$ #,##0.00");
  EXPECT_EQ(rt::FormatMoney(1500000), "$ 1,500,000.00");
  EXPECT_EQ(rt::FormatMoney(-12.345), "-$ 12.35");

  rt::FormatSettings fs = rt_test::SpanishSettings();
  // The "." in "S/." would otherwise be read as the decimal point of the pattern.
  fs.CurrencyString = "S/.";  // a symbol holding a pattern character stays text
  rt_test::ScopedFormatSettings peru(fs);
  EXPECT_EQ(rt::FormatMoney(1234.5), "S/. 1.234,50");
}

}  // namespace
