/*
 * Checks how rt::SetWorkstation exchanges the object behind rt::GetWorkstation, and what the real
 * one reports about the machine running the tests. The replacement is shared by the whole process,
 * so a test that installs one must put the previous one back.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rt/Workstation.h"

namespace {

// Gives fixed answers; any other variable reads as empty, as an unset one does on the real
// workstation.
class FakeWorkstation : public rt::IWorkstation {
 public:
  std::string EnvironmentVariable(std::string_view name) const override {
    return name == "COMPUTERNAME" ? "PC-NOMINA" : "";
  }
  std::string HostName() const override { return "pc-nomina"; }
  std::vector<std::string> IPv4Addresses() const override { return {"10.0.0.5", "192.168.1.20"}; }
};

TEST(Workstation, ATestCanPutItsOwnInPlace) {
  FakeWorkstation fake;
  rt::IWorkstation* previous = rt::SetWorkstation(&fake);
  // Null means that no replacement was in place.
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(rt::GetWorkstation().EnvironmentVariable("COMPUTERNAME"), "PC-NOMINA");
  EXPECT_EQ(rt::GetWorkstation().IPv4Addresses(),
            (std::vector<std::string>{"10.0.0.5", "192.168.1.20"}));
  // Must come before the fake goes out of scope; passing null back restores the real one.
  EXPECT_EQ(rt::SetWorkstation(previous), &fake);
  EXPECT_NE(&rt::GetWorkstation(), &fake);
}

TEST(Workstation, RealEnvironmentVariables) {
  ::setenv("ZN_RT_TEST_VARIABLE", "valor con blancos", 1);
  EXPECT_EQ(rt::GetWorkstation().EnvironmentVariable("ZN_RT_TEST_VARIABLE"), "valor con blancos");
  ::unsetenv("ZN_RT_TEST_VARIABLE");
  EXPECT_EQ(rt::GetWorkstation().EnvironmentVariable("ZN_RT_TEST_VARIABLE"), "");
}

TEST(Workstation, RealHostNameAndAddresses) {
  EXPECT_FALSE(rt::GetWorkstation().HostName().empty());
  const std::vector<std::string> addresses = rt::GetWorkstation().IPv4Addresses();
  // The list may be empty, and then nothing here is checked.
  for (const std::string& a : addresses) {
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, a.c_str(), &parsed), 1) << a;
    EXPECT_NE(a.rfind("127.", 0), 0u) << "loopback listed: " << a;
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), a), 1) << a;
  }
}

}  // namespace
