// What a new contract starts with: its defaults per country, entity type and
// active tree, the server's and the workstation's dates, the mode fields of
// the save, the thirteenth and fourteenth salary groups, and the characters a
// contract number may hold.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "contracts/NewContractWorld.h"
#include "rt/Clock.h"

namespace {

using contractstest::FailingServer;
using contractstest::NewContractWorld;
using rt::EncodeDate;
using rt::EncodeTime;
using rt::TDateTime;

// The workstation's clock, a day after the server's (fixtures::FixtureNow).
const TDateTime kWorkstationNow(EncodeDate(2024, 3, 16) + EncodeTime(8, 0, 0));

// The workstation clock stands a day after the server's, so each date field shows which clock
// filled it: 2024-03-15 comes from the server, 2024-03-16 from the workstation.
TEST(NewContract, StartsWithTheDefaults) {
  rt::FixedClock workstation(kWorkstationNow);
  NewContractWorld world;
  // Tree takes the code, the active flag and the flag for new contracts. Only tree 2 carries the
  // last one, which is why cod_arbo is expected to be 2 and not the first active tree, 1.
  world.Tree(1, "S", "N");
  world.Tree(2, "S", "S");
  world.OpenTrees();
  // Set to true beforehand so that the check for false at the end proves the insert resets it.
  world.module->gBoValRegEntr = true;
  world.module->QryNmContr().Open();

  // Insert alone fills the defaults. Nothing is posted, so all the checks below read the pending
  // record.
  world.module->QryNmContr().Insert();

  const struct {
    const char* Field;
    const char* Text;
  } texts[] = {
      {"act_usua", "ADMIN"}, {"tip_sala", "F"}, {"tip_cont", "I"},   {"tip_rete", "1"},
      {"tip_remu", "C"},     {"act_esta", "A"}, {"ind_sind", "N"},   {"for_pago", "G"},
      {"mar_tarj", "0"},     {"ind_acti", "A"}, {"man_turn", "N"},   {"tip_pens", "N"},
      {"ide_arbo", "BI"},    {"pen_comp", "N"}, {"tip_coti", "0"},   {"rot_turn", "N"},
      {"SUS_PATR", "N"},     {"EXN_NOCP", "N"}, {"PAG_DOLA", "N"},   {"CES_CONG", "N"},
      {"BEN_FLEX", "N"},     {"com_flex", "N"}, {"SEN_JUDI", "N"},   {"EJE_CONT", "P"},
      {"FUE_LABO", "FNO"},   {"REG_PENS", "N"}, {"por_remu", "100"}, {"pen_tipo", "1"},
      {"cod_pens", "0"},     {"csr_pamp", "0"}, {"cod_empr", "1"},   {"cod_arbo", "2"},
  };
  // Numeric fields are compared as text too, so one table serves them all, and the streamed name
  // tells which field failed.
  for (const auto& expected : texts)
    EXPECT_EQ(world.Field(expected.Field).AsString(), expected.Text) << expected.Field;

  const TDateTime serverDay = EncodeDate(2024, 3, 15);
  // These four hold the bare day: serverDay is midnight, so a time of day left in a field would
  // fail the comparison. act_hora below keeps the full moment.
  for (const char* name : {"fec_cont", "fec_ingr", "fec_nomb", "fec_pose"})
    EXPECT_EQ(world.Field(name).AsDateTime(), serverDay) << name;
  EXPECT_EQ(world.Field("act_hora").AsDateTime(), fixtures::FixtureNow());
  // The leaving date takes the workstation's day and drops its 8:00.
  EXPECT_EQ(world.Field("fec_deja").AsDateTime(), EncodeDate(2024, 3, 16));
  // These have no default and must stay null; a zero written as a placeholder would fail here.
  for (const char* name : {"cod_empl", "nro_cont", "cod_carg", "cod_ccos", "cod_tnom", "cod_gpro",
                           "sue_basi", "fec_venc"})
    EXPECT_TRUE(world.Field(name).IsNull()) << name;

  EXPECT_EQ(world.module->gSmTipNove, 8);
  EXPECT_EQ(world.module->pInCodGrpo, -1);
  EXPECT_FALSE(world.module->gBoValRegEntr);
  EXPECT_TRUE(world.module->QryNmContr().AutoCalcFields());
}

// The first two cases differ only in the country, which moves severance from A to C. Entity type U
// is the one that yields salary regime A, and a company without an entity row falls back to C and
// N without an error.
TEST(NewContract, SeveranceAndSalaryRegimesFollowCountryAndEntityType) {
  const struct {
    const char* Name;
    int Country;
    std::optional<const char*> EntityType;  // TIP_ENTI of NM_PARSS; none: no row
    const char* Severance;
    const char* SalaryRegime;
  } cases[] = {
      {"country 4", 4, "E", "A", "N"},
      {"country 1", 1, "E", "C", "N"},
      {"country 2, university", 2, "U", "C", "A"},
      {"no entity row", 5, std::nullopt, "C", "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewContractWorld world;
    world.OpenCompanyRow(c.Country);
    // The country is given twice, in the company row and in the window, and both must agree for
    // the case to mean what its name says.
    world.contractWindow->country = static_cast<int16_t>(c.Country);
    if (c.EntityType)
      world.Insert("NM_PARSS",
                   {{"COD_EMPR", NewContractWorld::kCompany}, {"TIP_ENTI", *c.EntityType}});
    // The entity type is read from NM_PARSS into the module here, so the row has to be stored
    // before this call and the call has to come before the insert.
    world.module->gInTipEntidad = world.module->TipoEntidad();
    world.module->QryNmContr().Open();
    world.module->QryNmContr().Insert();
    EXPECT_EQ(world.Field("reg_cesa").AsString(), c.Severance);
    EXPECT_EQ(world.Field("REG_SALA").AsString(), c.SalaryRegime);
  }
}

// Two different situations must end in the same zero: a loaded list whose tree 1 is active but not
// flagged for new contracts, and a list that was never opened.
TEST(NewContract, TakesTreeZeroWithoutAnActiveTree) {
  const struct {
    const char* Name;
    bool Trees;
  } cases[] = {{"no tree flagged for new contracts", true}, {"no tree list loaded", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewContractWorld world;
    if (c.Trees) {
      world.Tree(1, "S", "N");
      world.OpenTrees();
    }
    world.module->QryNmContr().Open();
    world.module->QryNmContr().Insert();
    EXPECT_EQ(world.Field("cod_arbo").AsInteger(), 0);
  }
}

TEST(NewContract, AServerFailureReachesTheCaller) {
  FailingServer failing("conexión perdida");
  NewContractWorld world;
  world.module->QryNmContr().Open();
  // Attached only after Open, so that the insert is the first operation to meet the failing
  // server.
  world.contractWindow->DCOMCnction().Attach(failing);

  EXPECT_THROW(world.module->QryNmContr().Insert(), rt::Exception);

  // The first failed call ends the insert; a retry or a further server read would raise the count.
  EXPECT_EQ(failing.calls, 1);
  // Display fields are computed again on later changes.
  EXPECT_TRUE(world.module->QryNmContr().AutoCalcFields());
}

TEST(NewContract, EnablesTheThirteenthAndFourteenthSalaryGroups) {
  NewContractWorld world;
  world.module->QryNmContr().Open();
  // The group must be disabled before the insert, otherwise the checks below would pass without
  // the insert doing anything.
  ASSERT_FALSE(world.contractWindow->Enabled("rgDecTercero"));
  world.module->QryNmContr().Insert();
  EXPECT_TRUE(world.contractWindow->Enabled("rgDecTercero"));
  EXPECT_TRUE(world.contractWindow->Enabled("rgDecCuarto"));
}

// Letters outside the unaccented alphabet, such as Ñ and Ó, are refused along with blanks, dashes
// and dots. An empty number is accepted.
TEST(ContractNumberCharacters, OnlyPlainLettersAndDigits) {
  const struct {
    const char* Number;
    bool Accepted;
  } cases[] = {
      {"12", true},    {"AB12cd", true}, {"", true},    {"12-3", false},
      {"12 3", false}, {"CAÑO1", false}, {"Ó1", false}, {"1.0", false},
  };
  // One pending contract serves all the cases, so each number overwrites the one before it,
  // including a refused one.
  NewContractWorld world;
  world.NewContract(1001);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    data::TField& number = world.Field("nro_cont");
    if (c.Accepted) {
      EXPECT_NO_THROW(number.SetAsString(c.Number));
    } else {
      // Caught by hand because the exact message is checked as well. ADD_FAILURE reports a missing
      // exception and lets the remaining cases run.
      try {
        number.SetAsString(c.Number);
        ADD_FAILURE() << "accepted";
      } catch (const rt::Exception& error) {
        EXPECT_STREQ(error.what(), "Solo esta permitido letras o números en el contrato");
      }
      // The text is refused after it was stored.
      EXPECT_EQ(number.AsString(), c.Number);
    }
  }
}

}  // namespace
