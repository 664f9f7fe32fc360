#include <gtest/gtest.h>

#include "rt/Exception.h"
#include "rt/Variant.h"

namespace {

TEST(Variant, NullReadsAsEmptyTextAndZero) {
  const rt::Variant v = rt::Variant::Null();
  EXPECT_EQ(v.AsString(), "");
  EXPECT_EQ(v.AsInteger(), 0);
  EXPECT_EQ(v.AsFloat(), 0.0);
}

TEST(Variant, TextThatIsNoNumberNamesItself) {
  try {
    (void)rt::Variant("abc").AsInteger();
    FAIL();
  } catch (const rt::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

}  // namespace
