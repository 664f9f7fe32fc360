// What a save costs in requests to the server: a raised salary saved through
// every rule and the whole propagation asks for each name shown beside the
// contract's codes at most once, and the requests do not grow with the fields
// the edit assigns or with the contracts saved before it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "contracts/CountingServer.h"
#include "contracts/SaveWorld.h"

namespace {

using contractstest::kStart;
using contractstest::PostResult;
using contractstest::SaveWorld;

// The providers of names shown beside the codes that no save rule reads.
constexpr const char* kNameLookups[] = {"DtsPNmMdeja", "DtsPNmTurno", "DtsPNmGrtur",
                                        "DtsPEStCarg", "DtsPNmCentp", "DtsPCenCost",
                                        "DtsPBusNomi", "DtsPSoAreas", "DtsPBusGrup"};

struct SaveRoundTrips : ::testing::Test {
  SaveWorld world;
  contractstest::CountingServer counting{*world.server};

  void SetUp() override {
    world.Insert("NM_POCOF", {{"COD_EMPR", 1}, {"CON_FIJ4", 41}});
    world.Insert("BI_ACARG", {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"CON_FIJ4", 400.0}});
    world.Insert("NM_CAREL", {{"COD_EMPR", 1}, {"COD_CARE", "R1"}, {"CAR_ACTI", "S"}});
    world.Insert("NM_TURNO", {{"COD_EMPR", 1}, {"COD_TURN", 1}, {"NOM_TURN", "Diurno"}});
    for (int employee = 1; employee <= 3; ++employee)
      fixtures::InsertContract(*world.server, 1, 1000 + employee, "1",
                               contractstest::SaveReadyContract({{"COD_FREP", 5005},
                                                                 {"COD_TURN", 1},
                                                                 {"COD_AREA", 1},
                                                                 {"COD_TNOM", 1},
                                                                 {"COD_CARE", "R1"}}));
    world.saveWindow->DCOMCnction().Attach(counting);
  }

  // The requests of saving a raised salary for `employee`, the edit's own
  // remark assigned `remarks` times.
  long SaveRaisedSalary(double employee, int remarks) {
    world.EditEmployee(employee);
    counting.Reset();
    for (int i = 0; i < remarks; ++i)
      world.Field("obs_erva").SetAsString("revisión " + std::to_string(i));
    world.Field("sue_basi").SetAsFloat(world.Field("sue_basi").AsFloat() + 100);
    world.Field("fec_suel").SetAsDateTime(kStart);
    world.module->gBoCambioSueldo = true;
    world.module->gBoActualizaSueldoCargo = true;
    EXPECT_EQ(PostResult(world), "");
    return counting.Calls();
  }
  std::string Tally() const {
    std::ostringstream text;
    for (const auto& [what, requests] : counting.Tally())
      text << requests.Count << "  " << what << "\n";
    return text.str();
  }
};

TEST_F(SaveRoundTrips, EachNameIsAskedForAtMostOnceAndTheRequestsDoNotGrow) {
  const long first = SaveRaisedSalary(1001, 1);
  for (const char* lookup : kNameLookups) EXPECT_LE(counting.Reads(lookup), 1) << lookup;

  const long second = SaveRaisedSalary(1002, 1);
  const long third = SaveRaisedSalary(1003, 25);
  EXPECT_EQ(third, second) << Tally();
  EXPECT_LE(second, first) << Tally();
  for (const char* lookup : kNameLookups) EXPECT_EQ(counting.Reads(lookup), 0) << lookup;
  EXPECT_EQ(world.Stored("SELECT COUNT(*) FROM NM_HSUEL"), "3");
}

}  // namespace
