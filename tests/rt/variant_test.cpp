/*
 * Checks how rt::Variant converts between text, integers, floats, booleans, dates and arrays, and
 * which inputs it refuses. Reading and writing numbers and dates depends on the current format
 * settings, which the fixture sets for each test; a test that needs others puts a second
 * ScopedFormatSettings on top for the rest of its scope. Text that cannot be converted throws
 * EConvertError, and the message quotes the text as given, so several tests compare it whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScopedFormatSettings.h"
#include "rt/Exception.h"
#include "rt/Variant.h"

namespace {

using rt::Variant;

// Every test here starts from the plain settings ('.' decimals, dd/mm/yyyy).
class VariantTest : public ::testing::Test {
 protected:
  // Lives as long as the fixture, so settings a test puts in place within its body end before
  // these do.
  rt_test::ScopedFormatSettings settings_{rt::FormatSettings{}};
};

TEST_F(VariantTest, NullAndEmptyReadAsNothing) {
  // An unset variant and a null one read alike, as the zero value of each type, though they do not
  // compare equal.
  for (const Variant& v : {Variant(), Variant::Null()}) {
    EXPECT_TRUE(v.IsNullOrEmpty());
    EXPECT_EQ(v.AsString(), "");
    EXPECT_EQ(v.AsInteger(), 0);
    EXPECT_EQ(v.AsFloat(), 0.0);
    EXPECT_FALSE(v.AsBoolean());
    EXPECT_TRUE(v.AsDateTime().IsZero());
  }
  EXPECT_TRUE(Variant().IsEmpty());
  EXPECT_TRUE(Variant::Null().IsNull());
}

TEST_F(VariantTest, TextToInteger) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  // A dollar sign or 0x introduces hexadecimal. Text with a fraction is rounded, ties going to the
  // even number, so 1.5 and 2.5 both give 2. The two limits must be read as integers: a double
  // cannot hold INT64_MAX and would round it up to 2^63.
  for (const Case& c : std::vector<Case>{{"42", 42},
                                         {" 42 ", 42},
                                         {"-7", -7},
                                         {"+7", 7},
                                         {"$1F", 31},
                                         {"0x1f", 31},
                                         {"9223372036854775807", INT64_MAX},
                                         {"-9223372036854775808", INT64_MIN},
                                         {"1.5", 2},
                                         {"2.5", 2}}) {
    EXPECT_EQ(Variant(c.text).AsInteger(), c.expected) << c.text;
  }
}

TEST_F(VariantTest, TextThatIsNoIntegerNamesItself) {
  // The long number is one above INT64_MAX, so it must be refused rather than wrapped. Empty text
  // is an error too, unlike an empty variant, which reads as 0.
  for (const char* text : {"abc", "", "12abc", "9223372036854775808", "$", "--1"}) {
    try {
      (void)Variant(text).AsInteger();
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const rt::EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST_F(VariantTest, TextToFloat) {
  EXPECT_DOUBLE_EQ(Variant("1.5").AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(Variant(" -0.25 ").AsFloat(), -0.25);
  EXPECT_DOUBLE_EQ(Variant("1e3").AsFloat(), 1000.0);
  // The C library's strtod accepts inf and nan, so a reader built on it has to turn them away. The
  // comma fails because the plain settings use a point.
  for (const char* text : {"abc", "", "1.5x", "1,5", "1e", "inf", "nan"}) {
    try {
      (void)Variant(text).AsFloat();
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const rt::EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

TEST_F(VariantTest, TextToFloatReadsTheSettingsDecimalSeparator) {
  rt_test::ScopedFormatSettings spanish(rt_test::SpanishSettings());
  EXPECT_DOUBLE_EQ(Variant("1,5").AsFloat(), 1.5);
  // The point is read even when the settings say comma, but a thousands separator is not accepted,
  // so "1.234,5" throws.
  EXPECT_DOUBLE_EQ(Variant("1.5").AsFloat(), 1.5);
  EXPECT_THROW((void)Variant("1.234,5").AsFloat(), rt::EConvertError);
}

TEST_F(VariantTest, FloatsAsText) {
  struct Case {
    double value;
    const char* expected;
  };
  // Fifteen significant digits are written: 0.1 + 0.2 is slightly more than 0.3 in binary and
  // still prints as 0.3, and the last case is rounded at its fifteenth digit. Negative zero loses
  // its sign, and the exponent carries no plus sign.
  for (const Case& c : std::vector<Case>{{5.0, "5"},
                                         {-5.0, "-5"},
                                         {-0.0, "0"},
                                         {1.5, "1.5"},
                                         {0.1 + 0.2, "0.3"},
                                         {123456789.125, "123456789.125"},
                                         {1e20, "1E20"},
                                         {1.5e-5, "1.5E-5"},
                                         {123456789012345678.0, "1.23456789012346E17"}}) {
    EXPECT_EQ(Variant(c.value).AsString(), c.expected) << c.value;
  }
  rt_test::ScopedFormatSettings spanish(rt_test::SpanishSettings());
  EXPECT_EQ(Variant(1.5).AsString(), "1,5");
  // No thousands separator is written, so the text can be read back.
  EXPECT_EQ(Variant(1234.0).AsString(), "1234");
}

TEST_F(VariantTest, FloatToIntegerRoundsHalfToEven) {
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(-2.5).AsInteger(), -2);
  // In C++, converting a NaN or an out-of-range double to an integer is undefined, so the range
  // has to be checked before the cast.
  EXPECT_THROW((void)Variant(1e300).AsInteger(), rt::EConvertError);
  EXPECT_THROW((void)Variant(std::nan("")).AsInteger(), rt::EConvertError);
}

TEST_F(VariantTest, Booleans) {
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant(false).AsString(), "False");
  // True is -1 as an integer, not 1, so comparing it with 1 would fail; as input, any of 1, -1 and
  // 2 counts as true.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  struct Case {
    const char* text;
    bool expected;
  };
  for (const Case& c :
       std::vector<Case>{{"true", true}, {"FALSE", false}, {"1", true}, {"0", false}, {"-1", true}})
    EXPECT_EQ(Variant(c.text).AsBoolean(), c.expected) << c.text;
  EXPECT_THROW((void)Variant("S").AsBoolean(), rt::EConvertError);
  EXPECT_TRUE(Variant(2).AsBoolean());
}

TEST_F(VariantTest, DateText) {
  const rt::TDateTime day = rt::EncodeDate(2026, 12, 26);
  struct Case {
    const char* text;
    double expected;
  };
  // The separators are interchangeable, and the two-digit year 26 means 2026. The day comes first,
  // so 1/2/2024 is the first of February. A bare number is a count of days: 46382 is 26 December
  // 2026.
  for (const Case& c :
       std::vector<Case>{{"26/12/2026", day.Value},
                         {" 26/12/2026 ", day.Value},
                         {"26-12-2026", day.Value},
                         {"26.12.26", day.Value},
                         {"1/2/2024", rt::EncodeDate(2024, 2, 1).Value},
                         {"26/12/2026 10:30", day.Value + rt::EncodeTime(10, 30, 0).Value},
                         {"26/12/2026 23:59:59", day.Value + rt::EncodeTime(23, 59, 59).Value},
                         {"46382", day.Value}}) {
    EXPECT_DOUBLE_EQ(Variant(c.text).AsDateTime().Value, c.expected) << c.text;
  }
  // Impossible values are refused, not carried over: 31 February does not become March, nor 24:00
  // the next day. A missing year, an unfinished time and trailing text fail as well.
  for (const char* text : {"31/02/2026", "26/12", "26/13/2026", "26/12/2026 10:30xyz",
                           "26/12/2026 24:00", "26/12/2026 10:", "hoy"}) {
    try {
      (void)Variant(text).AsDateTime();
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const rt::EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid date");
    }
  }
}

TEST_F(VariantTest, DateTextFollowsTheShortDateOrder) {
  rt::FormatSettings fs;
  // The format decides both the order in which text is read and the way a date is written.
  fs.ShortDateFormat = "yyyy/mm/dd";
  rt_test::ScopedFormatSettings ymd(fs);
  EXPECT_DOUBLE_EQ(Variant("2026/12/26").AsDateTime().Value, rt::EncodeDate(2026, 12, 26).Value);
  EXPECT_EQ(Variant(rt::EncodeDate(2026, 12, 26)).AsString(), "2026/12/26");
}

TEST_F(VariantTest, DatesAsText) {
  const rt::TDateTime day = rt::EncodeDate(2026, 1, 5);
  EXPECT_EQ(Variant(day).AsString(), "05/01/2026");
  // A date is a number of days with the time as its fraction; the time is written only when there
  // is one.
  EXPECT_EQ(Variant(rt::TDateTime(day.Value + rt::EncodeTime(9, 5, 7).Value)).AsString(),
            "05/01/2026 09:05:07");
  // Day zero is a real date and prints as one, although a null variant read as a date is also
  // zero.
  EXPECT_EQ(Variant(rt::TDateTime(0)).AsString(), "30/12/1899");
  rt_test::ScopedFormatSettings spanish(rt_test::SpanishSettings());
  // Half a day is noon; these settings use a hyphen in dates and a point in times.
  EXPECT_EQ(Variant(rt::TDateTime(day.Value + 0.5)).AsString(), "05-01-2026 12.00.00");
}

TEST_F(VariantTest, Equality) {
  // Integers, floats and dates compare by numeric value, but text is not converted: "1" differs
  // from 1.
  EXPECT_EQ(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant(2.0), Variant(rt::TDateTime(2.0)));
  EXPECT_NE(Variant("1"), Variant(1));
  EXPECT_NE(Variant::Null(), Variant());
  EXPECT_EQ(Variant::Null(), Variant::Null());
  EXPECT_EQ(Variant(Variant::Array{1, "a"}), Variant(Variant::Array{1, "a"}));
}

TEST_F(VariantTest, ArraysCopyDeepAndRefuseScalarReads) {
  Variant a(Variant::Array{1, "x"});
  Variant b = a;
  // If the copy shared its elements, this write would show up in the first array.
  b.AsArray()[0] = 2;
  EXPECT_EQ(a.AsArray()[0].AsInteger(), 1);
  EXPECT_THROW((void)a.AsString(), rt::EConvertError);
  EXPECT_THROW((void)Variant(1).AsArray(), rt::Exception);
}

}  // namespace
