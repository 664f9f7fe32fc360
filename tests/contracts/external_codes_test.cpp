// The suite's codes as the academic system knows them, the city code and the
// check of a political division.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/HandOverWorld.h"

namespace {

using contractstest::HandOverWorld;

// Gives each test a fresh world of company 1. The reference is bound to the module inside world,
// which therefore has to be declared before it.
struct ExternalCodesTest : ::testing::Test {
  HandOverWorld world{1};
  contracts::TDtmNmContr& module = *world.module;
};

TEST_F(ExternalCodesTest, TheLetterMappersFollowTheirTables) {
  struct Case {
    const char* Mapper;
    std::string Input;
    std::string Expected;
  };
  // The civil state goes by its first letter, so Casado counts as C. Letters are case-sensitive
  // here: s falls to 6 like any unknown state, and a gives no contract state. An empty civil state
  // stays empty and does not become 6. For the sex, M alone gives 1; F, m and an empty text all
  // give 2.
  const Case cases[] = {
      {"civil", "S", "1"}, {"civil", "Casado", "2"}, {"civil", "D", "3"}, {"civil", "U", "4"},
      {"civil", "V", "5"}, {"civil", "X", "6"},      {"civil", "s", "6"}, {"civil", "", ""},
      {"state", "A", "1"}, {"state", "I", "2"},      {"state", "R", "3"}, {"state", "a", ""},
      {"state", "P", ""},  {"level", "O", "3"},      {"level", "M", "3"}, {"level", "D", "3"},
      {"level", "T", "7"}, {"level", "G", "7"},      {"level", "B", "6"}, {"level", "S", "6"},
      {"level", "R", "2"}, {"level", "X", ""},       {"level", "", ""},   {"sex", "M", "1"},
      {"sex", "F", "2"},   {"sex", "m", "2"},        {"sex", "", "2"},
  };
  for (const Case& c : cases) {
    const std::string mapper = c.Mapper;
    // A mapper name that is none of the first three ends up at HomologarSexo, so a misspelt name
    // in the table would test the wrong method.
    const std::string got = mapper == "civil"   ? module.HomologarEstadoCivil(c.Input)
                            : mapper == "state" ? module.HomologarEstadoContrato(c.Input)
                            : mapper == "level" ? module.HomologarFormacionAcademica(c.Input)
                                                : module.HomologarSexo(c.Input);
    EXPECT_EQ(got, c.Expected) << mapper << " of '" << c.Input << "'";
  }
  EXPECT_EQ(module.HomologarGenero("M"), "1");
  EXPECT_EQ(module.HomologarGenero("F"), "2");
}

TEST_F(ExternalCodesTest, TheDocumentTypeIsTheCompanysEquivalence) {
  world.Insert("GN_HTTSE",
               {{"COD_EMPR", 1}, {"TIP_IDEK", "C"}, {"TIP_IDES", "CC"}, {"TIP_IDEO", "13"}});
  // Company 2 alone has an equivalence for E. A lookup that ignored the company would return 22
  // below.
  world.Insert("GN_HTTSE", {{"COD_EMPR", 2}, {"TIP_IDEK", "E"}, {"TIP_IDEO", "22"}});
  world.Employee();
  world.Contract();
  // The answer is TIP_IDEO, 13, and not the CC stored in the same row.
  EXPECT_EQ(module.HomologarTipoIdentificacion("C"), "13");
  EXPECT_EQ(module.HomologarTipoDocumento("C"), "13");
  EXPECT_EQ(module.HomologarTipoIdentificacion("E"), "") << "the equivalence of another company";
}

TEST_F(ExternalCodesTest, TheBloodTypeComesFromTheEmployeesGroupAndFactor) {
  world.Employee();
  world.Contract();
  EXPECT_EQ(module.HomologarTipoSangre(), "") << "no blood data";
  struct Case {
    const char* Group;
    const char* Factor;
    const char* Expected;
  };
  // Each group has two codes, the odd one for a positive factor and the even one for a negative.
  // Just RH- counts as negative here: B with an empty factor gives 3 and O with a bare + gives 7.
  // An unknown or empty group gives no code, whatever the factor.
  const Case cases[] = {{"A", "RH+", "1"},  {"A", "RH-", "2"},  {"B", "", "3"},  {"B", "RH-", "4"},
                        {"AB", "RH+", "5"}, {"AB", "RH-", "6"}, {"O", "+", "7"}, {"O", "RH-", "8"},
                        {"X", "RH-", ""},   {"", "RH-", ""}};
  for (const Case& c : cases) {
    // Leaves a single blood row per case. Nothing is refreshed before the next call, so the method
    // has to read the table each time.
    world.server->Execute("DELETE FROM BI_DATAD");
    world.Insert("BI_DATAD", {{"COD_EMPR", 1},
                              {"COD_EMPL", contractstest::kHandOverEmployee},
                              {"GRU_SANG", c.Group},
                              {"FAC_SANG", c.Factor}});
    EXPECT_EQ(module.HomologarTipoSangre(), c.Expected) << c.Group << " " << c.Factor;
  }
}

TEST_F(ExternalCodesTest, TheCityCodeJoinsDepartmentMunicipalityAndLocality) {
  struct Case {
    int Department, Municipality, Locality;
    int32_t Expected;
  };
  // Department times 1000 plus municipality: 5 and 1 give 5001. A locality adds three more digits,
  // so 23 gives 5001023, and 0 counts as a locality while -1 means none. Municipality 5001 already
  // carries its department and is taken as it is. The last case would be 99999999999, beyond 32
  // bits, and gives 0.
  const Case cases[] = {{5, 1, -1, 5001},    {11, 1, -1, 11001},  {5, 1, 0, 5001000},
                        {5, 5001, -1, 5001}, {5, 1, 23, 5001023}, {76, 892, -1, 76892},
                        {99999, 999, 999, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(module.CodigoCiudad(c.Department, c.Municipality, c.Locality), c.Expected)
        << c.Department << "/" << c.Municipality << "/" << c.Locality;
}

TEST_F(ExternalCodesTest, ADivisionIsLookedUpWithItsLocalityOnlyWhenItHasOne) {
  world.Division(169, 5, 1, 0, "MEDELLIN");
  world.Division(169, 5, 1, 3, "MEDELLIN");
  // An empty list means that the division exists; otherwise it holds the messages to show.
  EXPECT_TRUE(module.ValidarDivisionPolitica(169, 5, 1, 0).empty());
  // The query keeps its last statement, which shows that locality 0 adds no condition, while
  // locality 3 below does.
  EXPECT_EQ(module.DataSet("QryGnDivip").CommandText().find("COD_LOCA ="), std::string::npos);
  EXPECT_TRUE(module.ValidarDivisionPolitica(169, 5, 1, 3).empty());
  EXPECT_NE(module.DataSet("QryGnDivip").CommandText().find("COD_LOCA = :COD_LOCA"),
            std::string::npos);
  // The message names the locality only when one was asked for, as in the next check.
  EXPECT_EQ(module.ValidarDivisionPolitica(169, 5, 2, 0),
            std::vector<std::string>{"No se encontró registro de división politica con los "
                                     "valores País: 169, Dpto: 5, Ciud: 2"});
  EXPECT_EQ(module.ValidarDivisionPolitica(169, 5, 1, 4),
            std::vector<std::string>{"No se encontró registro de división politica con los "
                                     "valores País: 169, Dpto: 5, Ciud: 1, Loca: 4"});
}

TEST_F(ExternalCodesTest, CodesBeyondASmallIntegerAreRefusedWithoutAQuery) {
  // Stands in for the server of this query alone and counts the calls that reach it.
  contractstest::FailingServer failing("no query expected");
  module.DataSet("QryGnDivip").SetRemoteServer(&failing);
  EXPECT_EQ(module.ValidarDivisionPolitica(40000, 5, 1, 0),
            std::vector<std::string>{"El código de País (40000) no es válido."});
  // Country 1 fits and draws no message. The other three exceed 32767, the largest 16-bit signed
  // value, and are all reported together, in the order of the arguments.
  EXPECT_EQ(module.ValidarDivisionPolitica(1, 40000, 40001, 50000),
            (std::vector<std::string>{"El código de Departamento (40000) no es válido.",
                                      "El código de Ciudad (40001) no es válido.",
                                      "El código de Localidad (50000) no es válido."}));
  EXPECT_EQ(failing.calls, 0);
}

}  // namespace
