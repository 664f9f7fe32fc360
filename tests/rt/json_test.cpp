/*
 * Builds objects with rt::JsonObject and checks the exact text of ToString, then reads difficult
 * values back through nlohmann::json as an independent parser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "rt/Json.h"

namespace {

TEST(Json, KeysKeepTheirOrderAndTextIsCompact) {
  rt::JsonObject o;
  o.AddString("Zeta", "último");
  o.AddInteger("Alfa", 8);
  // Whole-valued floats are written without a fraction: 1234.0 gives 1234.
  o.AddFloat("Entero", 1234.0);
  o.AddFloat("Medio", 0.5);
  o.AddFloat("Negativo", -3.0);
  o.AddString("Blanco", " ");
  EXPECT_EQ(o.ToString(),
            "{\"Zeta\":\"último\",\"Alfa\":8,\"Entero\":1234,\"Medio\":0.5,\"Negativo\":-3,"
            "\"Blanco\":\" \"}");
  EXPECT_EQ(o.Count(), 6);
  EXPECT_TRUE(o.Contains("Alfa"));
  EXPECT_FALSE(o.Contains("alfa"));
}

TEST(Json, EmptyObject) {
  EXPECT_EQ(rt::JsonObject().ToString(), "{}");
}

TEST(Json, ReAddingAKeyReplacesItInPlace) {
  rt::JsonObject o;
  o.AddString("a", "1");
  o.AddString("b", "2");
  // The new value may be of another type; the key keeps its first position.
  o.AddInteger("a", 3);
  EXPECT_EQ(o.ToString(), "{\"a\":3,\"b\":\"2\"}");
}

TEST(Json, HostileTextStaysOneValidObject) {
  rt::JsonObject o;
  const std::string nasty = "di \"hola\"\\ \n\t\x01 fin";
  o.AddString("Texto", nasty);
  // Split in two because a hex escape also takes the digits after it, so b would join \xff.
  o.AddString("Roto",
              "a\xff"
              "b");
  o.AddFloat("NoNumero", std::nan(""));
  const auto parsed = nlohmann::json::parse(o.ToString());
  EXPECT_EQ(parsed["Texto"], nasty);
  EXPECT_EQ(parsed["Roto"],
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE(parsed["NoNumero"].is_null());
}

}  // namespace
