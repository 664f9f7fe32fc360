/*
 * Checks loading a shared library, looking up its functions by name and handing the handle from
 * one object to another. Failures to load and to find a function have separate exception types,
 * whose messages name what was missing. TryEntryPoint answers null for an unknown name, where
 * EntryPoint throws.
 */
#include <gtest/gtest.h>

#include <utility>

#include "rt/DynamicLibrary.h"

namespace {

// The C math library is on every machine the system runs on.
constexpr const char* kMathLibrary = "libm.so.6";

TEST(DynamicLibrary, LoadsAndCallsAnEntryPoint) {
  rt::DynamicLibrary math(kMathLibrary);
  EXPECT_TRUE(math.IsLoaded());
  auto* cosine = math.Function<double(double)>("cos");
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(math.TryEntryPoint("NoSuchEntryPoint"), nullptr);
}

TEST(DynamicLibrary, MissingLibraryNamesIt) {
  try {
    rt::DynamicLibrary missing("/nonexistent/ZOpGnFunci.so");
    FAIL();
  } catch (const rt::EMissingLibrary& e) {
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(e.Message().rfind("missing library '/nonexistent/ZOpGnFunci.so'", 0), 0u)
        << e.Message();
  }
}

TEST(DynamicLibrary, MissingEntryPointNamesItAndTheLibrary) {
  rt::DynamicLibrary math(kMathLibrary);
  try {
    math.EntryPoint("FStGn_DesencriptaClave");
    FAIL();
  } catch (const rt::EMissingEntryPoint& e) {
    EXPECT_EQ(e.Message(), "missing entry point 'FStGn_DesencriptaClave' in library 'libm.so.6'");
  }
}

TEST(DynamicLibrary, MovingHandsTheLibraryOver) {
  rt::DynamicLibrary first(kMathLibrary);
  rt::DynamicLibrary second(std::move(first));
  EXPECT_FALSE(first.IsLoaded());
  EXPECT_TRUE(second.IsLoaded());
  // A moved-from object stays usable: it behaves as one with no library loaded.
  EXPECT_EQ(first.TryEntryPoint("cos"), nullptr);
  EXPECT_THROW(first.EntryPoint("cos"), rt::EMissingEntryPoint);
  rt::DynamicLibrary third;
  third = std::move(second);
  EXPECT_NE(third.TryEntryPoint("cos"), nullptr);
  EXPECT_EQ(third.Path(), kMathLibrary);
}

}  // namespace
