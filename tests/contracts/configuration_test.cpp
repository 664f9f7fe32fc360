// Configuration variables and company parameters read for the current
// company, and the withholding choices per kind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contracts/ContractsWorld.h"

namespace {

using contractstest::FailingServer;
using contractstest::ModuleWorld;
using fixtures::InsertRow;

// Company 1 lives in country 2 and belongs to variable group 7.
struct PelmfWorld : ModuleWorld {
  PelmfWorld() { OpenCompany(1, 2, 7); }
  // Stores one GN_PELMF row for a variable. In these tests a country or group of 0 marks a row
  // that is not tied to a country or group, so (0, 0) is the general value.
  void Variable(const std::string& code, int country, int group, const std::string& value) {
    InsertRow(*server, "GN_PELMF",
              {{"COD_VARI", code},
               {"PAI_VARI", country},
               {"EMP_VARI", group},
               {"VAL_VARI", value},
               {"TIP_DATO", "C"}});
  }
};

// A row counts when its country and group each match the company's or are 0. Blanks around the
// value are dropped, so " 1 " reads as "1", and a variable without an applicable row reads as "0",
// not as an empty string.
TEST(VerPelmFlags, ReturnsTheTrimmedValueOrZero) {
  PelmfWorld world;
  world.Variable("Z0000230", 0, 0, "S   ");
  world.Variable("Z0000018", 2, 0, " 1 ");
  world.Variable("Z0000070", 3, 0, "S");  // another country
  world.Variable("Z0000231", 0, 8, "S");  // another group

  struct Case {
    const char* Code;
    const char* Expected;
  };
  for (const Case& c : {Case{"Z0000230", "S"}, Case{"Z0000018", "1"}, Case{"Z0000070", "0"},
                        Case{"Z0000231", "0"}, Case{"Z0009999", "0"}}) {
    EXPECT_EQ(world.module->VerPelmFlags(c.Code).AsString(), c.Expected) << c.Code;
    // The query must be left closed whether or not a row was found, because the same dataset
    // serves the next variable.
    EXPECT_FALSE(world.module->QryGnPelmf().Active()) << c.Code;
  }
}

// The group outranks the country: with (0,0), (2,0) and (0,7) stored, the answer is "0G", although
// (2,0) also matches. The order is country and group, group only, country only, general.
TEST(VerPelmFlags, TheMostSpecificRowWins) {
  // Rows present for the company's (country, group), written as the value
  // each carries: "CG" both specific, "C0" country only, "0G" group only,
  // "00" general.
  struct Case {
    std::vector<std::pair<int, int>> Rows;
    const char* Expected;
  };
  // Two of the cases repeat earlier rows in another order, so the choice has to come from how
  // specific a row is and not from which one was stored first.
  const std::vector<Case> cases = {
      {{{0, 0}, {2, 0}, {0, 7}, {2, 7}}, "CG"},
      {{{0, 0}, {2, 0}, {0, 7}}, "0G"},
      {{{0, 0}, {2, 0}}, "C0"},
      {{{2, 0}, {0, 0}}, "C0"},
      {{{0, 7}, {0, 0}}, "0G"},
      {{{0, 0}}, "00"},
  };
  for (const Case& c : cases) {
    // Each case needs its own world, since rows left from an earlier case would compete for the
    // same variable.
    PelmfWorld world;
    std::string label;
    for (const auto& [country, group] : c.Rows) {
      // The value spells out its own row: country 2 with group 0 gives "C0", so a wrong choice
      // shows at once which row was taken.
      const std::string value = std::string(country ? "C" : "0") + (group ? "G" : "0");
      world.Variable("Z0000006", country, group, value);
      label += value + " ";
    }
    EXPECT_EQ(world.module->VerPelmFlags("Z0000006").AsString(), c.Expected) << label;
  }
}

// A failed read is raised again with the variable's code in front of the server's message. The
// lost-connection message is the exception and passes through unchanged.
TEST(VerPelmFlags, AReadErrorNamesTheVariable) {
  struct Case {
    const char* Code;
    const char* ServerMessage;
    const char* Expected;
  };
  // The second case shows that a quote inside the code appears doubled in the message: Z'1 is
  // reported as 'Z''1'.
  for (const Case& c :
       {Case{"Z0000230", "Timeout expired", "Error leyendo PELMFLAG 'Z0000230': Timeout expired"},
        Case{"Z'1", "Deadlock", "Error leyendo PELMFLAG 'Z''1': Deadlock"},
        Case{"Z0000230", "Conexión perdida, intente nuevamente",
             "Conexión perdida, intente nuevamente"}}) {
    PelmfWorld world;
    FailingServer failing(c.ServerMessage);
    // Only this one query is redirected to the failing server; the world's own server keeps
    // serving the rest of the module.
    world.module->QryGnPelmf().SetRemoteServer(&failing);
    try {
      world.module->VerPelmFlags(c.Code);
      ADD_FAILURE() << "no error for " << c.ServerMessage;
    } catch (const rt::Exception& error) {
      EXPECT_STREQ(error.what(), c.Expected);
    }
    // The query must also be closed on the error path, so a later lookup does not start from a
    // half-opened dataset.
    EXPECT_FALSE(world.module->QryGnPelmf().Active());
  }
}

TEST(LeePelmFlagZ0000402, ReadsTheVariableOnlyForCountryTwo) {
  PelmfWorld world;
  world.Variable("Z0000402", 0, 0, "2");
  contractstest::TestWindow window(*world.server);
  // The method takes the country from the attached window and leaves its result there, so the
  // window must be attached before the first call.
  world.module->AttachWindow(window);
  FailingServer failing("must not be read");

  window.country = 2;
  world.module->LeePelmFlagZ0000402();
  EXPECT_EQ(window.z0000402, "2");

  // The window still holds "2" from the first call, so the "0" expected below proves that the
  // value is overwritten and not just left alone. The failing server is attached at this point to
  // count any read attempted for country 1.
  window.country = 1;
  world.module->QryGnPelmf().SetRemoteServer(&failing);
  world.module->LeePelmFlagZ0000402();
  EXPECT_EQ(window.z0000402, "0");
  EXPECT_EQ(failing.calls, 0);
}

// The parameters belong to the company in the application's tag, which the test changes while the
// module stays alive. An answer remembered from the previous company would fail here.
TEST(CompanyParameters, ReadTheCompanysContractParameters) {
  ModuleWorld world(5);
  // CTR_CCAO is null for company 5, which must count as switched off, just like "N".
  InsertRow(
      *world.server, "NM_EPARC",
      {{"COD_EMPR", 5}, {"CTR_VSCA", "S"}, {"CTR_CCAO", rt::Variant::Null()}, {"VAL_CAAX", "S"}});
  InsertRow(*world.server, "NM_EPARC",
            {{"COD_EMPR", 6}, {"CTR_VSCA", "N"}, {"CTR_CCAO", "S"}, {"VAL_CAAX", "N"}});

  EXPECT_TRUE(world.module->ControlaSueldoCargo());
  EXPECT_FALSE(world.module->ControlaCargosOcupados());
  // Unlike the variable query, the parameter dataset stays open after a check.
  EXPECT_TRUE(world.module->QryNmEparc().Active());
  EXPECT_TRUE(world.module->UsoOtrosSueldos());

  // The dataset is still open on company 5's row, so the checks must read again for company 6. Its
  // flags are the reverse of company 5's, so each answer has to flip.
  ui::Application().SetTag(6);
  EXPECT_FALSE(world.module->ControlaSueldoCargo());
  EXPECT_TRUE(world.module->ControlaCargosOcupados());
  EXPECT_FALSE(world.module->UsoOtrosSueldos());

  // Company 9 has no parameter row, and a missing row reads as "no" for the checks.
  ui::Application().SetTag(9);
  EXPECT_FALSE(world.module->ControlaSueldoCargo());
  // Closing the dataset makes UsoOtrosSueldos start without a row already loaded by the other
  // checks.
  world.module->QryNmEparc().Close();
  EXPECT_FALSE(world.module->UsoOtrosSueldos());
}

// The two checks absorb a read error and answer false, while UsoOtrosSueldos lets the exception
// reach its caller. Callers of the latter must therefore be ready for it to throw.
TEST(CompanyParameters, AFailedReadSwitchesTheChecksOffButNotTheOtherSalaries) {
  ModuleWorld world;
  FailingServer failing("Conexión perdida");
  world.module->QryNmEparc().SetRemoteServer(&failing);

  EXPECT_FALSE(world.module->ControlaSueldoCargo());
  EXPECT_FALSE(world.module->ControlaCargosOcupados());
  EXPECT_THROW(world.module->UsoOtrosSueldos(), rt::Exception);
}

TEST(CompanyParameters, EntityKindIsOneOnlyForU) {
  struct Case {
    const char* Stored;
    int Expected;
  };
  for (const Case& c : {Case{"U", 1}, Case{"P", 0}, Case{nullptr, 0}}) {
    ModuleWorld world(3);
    // A null Stored value means that company 3 gets no row at all, which must give 0 just as "P"
    // does.
    if (c.Stored) InsertRow(*world.server, "NM_PARSS", {{"COD_EMPR", 3}, {"TIP_ENTI", c.Stored}});
    // Company 4 holds "U" in each case, so a read that ignored the company could return 1 where 0
    // is expected.
    InsertRow(*world.server, "NM_PARSS", {{"COD_EMPR", 4}, {"TIP_ENTI", "U"}});
    EXPECT_EQ(world.module->TipoEntidad(), c.Expected) << (c.Stored ? c.Stored : "no row");
    EXPECT_FALSE(world.module->QryTemporal().Active());
  }
}

// Each call replaces the whole list. Kinds outside 1 to 5 leave it empty, as kind 0 shows right
// after kind 5 had filled it with one entry.
TEST(WithholdingChoices, EachKindOffersItsEntries) {
  ModuleWorld world;
  struct Case {
    int16_t Kind;
    std::vector<std::string> Codes;
  };
  for (const Case& c : {Case{1, {"1", "2", "5", "6"}}, Case{2, {"2"}}, Case{3, {"1", "2"}},
                        Case{4, {"1"}}, Case{5, {"1"}}, Case{0, {}}, Case{6, {}}, Case{-1, {}}}) {
    world.module->AjustarTipRete(c.Kind);
    data::TClientDataSet& choices = world.module->CdsTipRete();
    std::vector<std::string> codes;
    for (choices.First(); !choices.Eof(); choices.Next())
      codes.push_back(choices.FieldByName("COD_TRET").AsString());
    EXPECT_EQ(codes, c.Codes) << "kind " << c.Kind;
  }
  // The description is read without First(), so the refill must leave the cursor on an entry.
  world.module->AjustarTipRete(5);
  EXPECT_EQ(world.module->CdsTipRete().FieldByName("DES_TRET").AsString(), "Impuesto a la Renta");
}

// The description shown in a contract is looked up in the current choices, so the same code "2"
// changes its wording when the kind changes.
TEST(WithholdingChoices, TheContractShowsTheChosenDescription) {
  ModuleWorld world;
  fixtures::InsertContract(*world.server, 1, 1001, "C-1", {{"TIP_RETE", "2"}});
  world.module->QryNmContr().Open();
  EXPECT_EQ(world.module->QryNmContr().FieldByName("DtfTipRete").AsString(), "Ordinario Con IVA");

  world.module->AjustarTipRete(2);
  // The contract is visited again after the list was replaced, and its description must then come
  // from the new entries.
  world.module->QryNmContr().First();
  EXPECT_EQ(world.module->QryNmContr().FieldByName("DtfTipRete").AsString(), "Procedimiento 2");
}

}  // namespace

namespace {

// Program and user names match whatever their letter case, but the right itself must be a capital
// "S": "s" grants nothing.
TEST(StaffingPlanRights, OnlyTheModifyRightOfTheStaffingPlanProgramGrants) {
  struct Case {
    const char* Program;
    const char* User;
    const char* Modify;
    bool Expected;
  };
  for (const Case& c :
       {Case{"ZACPLANT", "ana", "S", true}, Case{"zAcPlant", "ANA", "S", true},
        Case{"ZACPLANT", "ANA", "N", false}, Case{"ZACPLANT", "ANA", "s", false},
        Case{"ZNMCONTR", "ANA", "S", false}, Case{"ZACPLANT", "LUIS", "S", false}}) {
    contractstest::ModuleWorld world;
    fixtures::InsertRow(*world.server, "GN_PERMI",
                        {{"COD_PROG", c.Program}, {"COD_USUA", c.User}, {"PER_MODI", c.Modify}});
    EXPECT_EQ(world.module->VerificarPermisosPlanta("ANA"), c.Expected)
        << c.Program << " " << c.User << " " << c.Modify;
    EXPECT_FALSE(world.module->QryTemporal().Active());
  }
}

}  // namespace
