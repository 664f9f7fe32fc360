// The names the contract list shows beside the codes of each contract, each
// read once until the list is read again, the level code and the
// classification check of a lecturer's contract.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "contracts/ContractRuleWorld.h"
#include "contracts/CountingServer.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"

namespace {

using contractstest::ContractRuleWorld;
using fixtures::Row;

// Each test stores rows on the test server, opens the contract list through the module, and
// compares the text of its computed fields with the names stored under the contract's codes. SetUp
// gives the first company one row per lookup table, a test adds its contracts, Show moves the list
// to one of them, and Shown reads a field of whichever row is then current. So rows go in before
// the first Show, and Show comes before Shown. The classification test works on a new contract
// instead and checks what assigning the field accepts.
constexpr int kCompany = ContractRuleWorld::kCompany;
// Rows stored under this company reuse codes or supply people the first company lacks, so a test
// can tell which company a name came from.
constexpr int kOtherCompany = 2;

// GoogleTest builds a new fixture for each test, so rows, flags and names already read do not
// carry over from one test to the next.
struct CalculatedFieldsTest : ::testing::Test {
  ContractRuleWorld world;

  void SetUp() override {
    for (const auto& [table, row] : std::initializer_list<std::pair<const char*, Row>>{
             {"NM_MDEJA", {{"COD_MDEJ", "RET"}, {"NOM_MDEJ", "Retiro voluntario"}}},
             {"NM_TURNO", {{"COD_TURN", 5}, {"NOM_TURN", "Turno noche"}}},
             {"NM_GRTUR", {{"COD_GTUR", 6}, {"NOM_GTUR", "Rotativo"}}},
             {"BI_CARGO", {{"COD_CARG", "C01"}, {"NOM_CARG", "Analista"}}},
             {"NM_ESCAR", {{"COD_ESCA", "E1"}, {"NOM_ESCA", "Carrera"}}},
             {"NM_CENTP", {{"COD_CENP", 7}, {"NOM_CENP", "Planta Norte"}}},
             {"GN_CCOST", {{"COD_CCOS", 8}, {"NOM_CCOS", "Contabilidad"}}},
             {"NM_TNOMI", {{"COD_TNOM", 1}, {"NOM_TNOM", "Mensual"}}},
             {"SO_AREAS", {{"COD_AREA", 9}, {"NOM_AREA", "Riesgo I"}}},
             {"NM_GPROT", {{"COD_GPRO", 3}, {"NOM_GPRO", "Administrativos"}}},
             {"NM_CAREL", {{"COD_CARE", "R1"}, {"NOM_CARE", "Jefe de zona"}}},
         }) {
      // The elements of an initializer list are const, so the company column is added to a copy of
      // the row.
      Row withCompany = row;
      withCompany.emplace_back("COD_EMPR", kCompany);
      world.Insert(table, withCompany);
    }
    // Employee 100 owns most of the contracts below; a test that needs a missing employee uses
    // another code.
    Employee(kCompany, 100, "Ana", "Pérez", "I100");
  }

  // The company is a parameter because some tests need a person who exists only outside the
  // contract's company.
  void Employee(int company, double code, const char* names, const char* surnames,
                const char* internal) {
    world.Insert("BI_EMPLE", {{"COD_EMPR", company},
                              {"COD_EMPL", code},
                              {"NOM_EMPL", names},
                              {"APE_EMPL", surnames},
                              {"COD_INTE", internal}});
  }
  // Stores the contract under the first company; a contract of another company has to go through
  // fixtures::InsertContract directly.
  void Contract(double employee, const std::string& number, const Row& values = {}) {
    fixtures::InsertContract(*world.server, kCompany, employee, number, values);
  }
  // Opens the list on contract `number`.
  data::TDataSet& Show(const std::string& number) {
    data::TDataSet& contracts = world.module->QryNmContr();
    // An open list is left as it is, so a second Show only moves to another row. The test that
    // counts reads depends on this, and a test that wants fresh data must close or refresh the
    // list itself.
    if (!contracts.Active()) contracts.Open();
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failed Locate the
    // test goes on, and later checks read whatever row is current.
    EXPECT_TRUE(contracts.Locate("nro_cont", rt::Variant(number))) << number;
    return contracts;
  }
  std::string Shown(const char* field) {
    return world.module->QryNmContr().FieldByName(field).AsString();
  }
};

TEST_F(CalculatedFieldsTest, EachCodeShowsTheNameOfItsRow) {
  Employee(kCompany, 200, "Luis", "Gómez", "I200");
  // The contract carries a code for nearly all the lookups. COD_TNOM is not among them, so the
  // expected "Mensual", stored under code 1, rests on a value this list does not set.
  Contract(100, "1",
           {{"COD_MDEJ", "RET"},
            {"COD_TURN", 5},
            {"COD_GTUR", 6},
            {"COD_CARG", "C01"},
            {"COD_ESCA", "E1"},
            {"COD_CENP", 7},
            {"COD_CCOS", 8},
            {"COD_AREA", 9},
            {"COD_GPRO", 3},
            {"COD_CARE", "R1"},
            {"COD_FREP", 200},
            {"FUE_LABO", "FNO"}});
  Show("1");
  // The last two entries expect an empty text: this contract is given no tree and no protocol
  // value, and the fields must then stay blank.
  const struct {
    const char* Field;
    const char* Name;
  } cases[] = {
      {"DtfMotDeja", "Retiro voluntario"},
      {"DTfNmbTurno", "Turno noche"},
      {"DtfNmbGrtur", "Rotativo"},
      {"DtfNmbCarg", "Analista"},
      {"DtfEstCarg", "Carrera"},
      {"DtfNmbCenp", "Planta Norte"},
      {"DtfNmbCosto", "Contabilidad"},
      {"DtfTipNomi", "Mensual"},
      {"DtfNmbArea", "Riesgo I"},
      {"DtfNomGrupo", "Administrativos"},
      {"DtfNomEmpl", "Ana"},
      {"DtfApeEmpl", "Pérez"},
      {"DtfCodInte", "I100"},
      {"DtfNmbFrep", "Luis"},
      {"DtfApeFrep", "Gómez"},
      {"DtfCodFrep", "I200"},
      {"DtfNmbCare", "Jefe de zona"},
      {"DtfNmbFueLabo", "No Aplica"},
      {"DtfCodNiveles", ""},
      {"DtfNmbProto", ""},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the field name in the message tells which
  // entry failed.
  for (const auto& c : cases) EXPECT_EQ(Shown(c.Field), c.Name) << c.Field;
}

TEST_F(CalculatedFieldsTest, CodesWithoutARowShowNothingAndMissingPeopleSaySo) {
  // None of these codes has a row: employee 555, boss 777, shift 99 and post NADA. XYZ is not one
  // of the immunity codes either.
  Contract(555, "1",
           {{"COD_TURN", 99}, {"COD_CARG", "NADA"}, {"COD_FREP", 777}, {"FUE_LABO", "XYZ"}});
  Show("1");
  EXPECT_EQ(Shown("DTfNmbTurno"), "");
  EXPECT_EQ(Shown("DtfNmbCarg"), "");
  EXPECT_EQ(Shown("DtfNmbFueLabo"), "");
  // A missing person is announced in the name and surname fields, while the internal code of the
  // same person stays empty, as a code without a row does.
  for (const char* field : {"DtfNomEmpl", "DtfApeEmpl", "DtfNmbFrep", "DtfApeFrep"})
    EXPECT_EQ(Shown(field), "NO EXISTE EN BASE DE DATOS") << field;
  EXPECT_EQ(Shown("DtfCodInte"), "");
  EXPECT_EQ(Shown("DtfCodFrep"), "");
}

TEST_F(CalculatedFieldsTest, ABossOfAnotherCompanyIsFoundThere) {
  // Employee 300 exists only in the second company while the contract belongs to the first, so a
  // boss lookup limited to the contract's company would show the missing-person text.
  Employee(kOtherCompany, 300, "Marta", "Ruiz", "X300");
  Contract(100, "1", {{"COD_FREP", 300}});
  Show("1");
  EXPECT_EQ(Shown("DtfNmbFrep"), "Marta");
  EXPECT_EQ(Shown("DtfApeFrep"), "Ruiz");
  EXPECT_EQ(Shown("DtfCodFrep"), "X300");
}

// Names are computed for every row shown and after each change of a field
// being edited: each is read once, and read again when the list is.
TEST_F(CalculatedFieldsTest, ANameIsReadOnceUntilTheListIsReadAgain) {
  // Shift 5 and R1 have rows, while area 4 and boss 300 have none yet. A lookup that found nothing
  // must therefore be remembered just like one that found a name.
  const Row codes = {{"COD_TURN", 5}, {"COD_AREA", 4}, {"COD_CARE", "R1"}, {"COD_FREP", 300}};
  Contract(100, "1", codes);
  Contract(100, "2", codes);
  contractstest::CountingServer counting(*world.server);
  // The counting server has to be in place before Show opens the list, so that the lookups go
  // through it.
  world.module->SetRemoteServer(&counting);
  Show("1");
  ASSERT_EQ(Shown("DTfNmbTurno"), "Turno noche");
  ASSERT_EQ(Shown("DtfNmbArea"), "");
  ASSERT_EQ(Shown("DtfNmbFrep"), "NO EXISTE EN BASE DE DATOS");
  // Clears the reads made for the first contract; from here on a single read of a listed lookup is
  // a failure.
  counting.Reset();
  // Contract 2 has the same codes as contract 1, so its names must come from what was already
  // read. The edit and its cancellation then make the fields compute again on the same row.
  Show("2");
  data::TDataSet& contract = world.module->QryNmContr();
  contract.Edit();
  contract.FieldByName("obs_erva").SetAsString("otra");
  contract.Cancel();
  for (const char* lookup : {"DtsPNmTurno", "DtsPSoAreas", "DtsPNmCarel", "DtsPBiEmple",
                             "DtsPBiEmpleAux", "DtsPNmMdeja", "DtsPBusCarg"})
    EXPECT_EQ(counting.Reads(lookup), 0) << lookup;

  const struct {
    const char* How;
    std::function<void(data::TDataSet&)> ReadAgain;
  } cases[] = {
      {"refreshed",
       [](data::TDataSet& list) { static_cast<data::TClientDataSet&>(list).Refresh(); }},
      {"queried again",
       [](data::TDataSet& list) {
         list.Close();
         list.Open();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.How);
    // The text differs in each pass ("Turno refreshed", then "Turno queried again"), so a name
    // kept from SetUp or from the earlier pass cannot match.
    const std::string renamed = std::string("Turno ") + c.How;
    world.server->Execute("UPDATE NM_TURNO SET NOM_TURN = '" + renamed + "'");
    world.server->Execute("UPDATE NM_CAREL SET NOM_CARE = '" + renamed + "'");
    // On the first pass there is no area 4 to delete; on the second this removes the row of the
    // first, so the insert does not leave two areas with one code.
    world.server->Execute("DELETE FROM SO_AREAS WHERE COD_AREA = 4");
    world.Insert("SO_AREAS", {{"COD_EMPR", kCompany}, {"COD_AREA", 4}, {"NOM_AREA", c.How}});
    // Employee 100 comes from SetUp and boss 300 from an earlier pass. Both are stored again with
    // the new name, and the boss again in the second company.
    world.server->Execute("DELETE FROM BI_EMPLE WHERE COD_EMPL IN (100, 300)");
    Employee(kCompany, 100, c.How, "Pérez", "I100");
    Employee(kOtherCompany, 300, c.How, "Ruiz", "X300");
    c.ReadAgain(contract);
    // Positions the list again, because reading it anew need not leave it on contract 1.
    Show("1");
    EXPECT_EQ(Shown("DTfNmbTurno"), renamed);
    EXPECT_EQ(Shown("DtfNmbCare"), renamed);
    EXPECT_EQ(Shown("DtfNmbArea"), c.How);
    EXPECT_EQ(Shown("DtfNomEmpl"), c.How);
    EXPECT_EQ(Shown("DtfNmbFrep"), c.How);
  }
}

TEST_F(CalculatedFieldsTest, AnotherCompanysContractShowsThatCompanysNamesForTheSameCodes) {
  for (const auto& [table, row] : std::initializer_list<std::pair<const char*, Row>>{
           {"NM_TURNO", {{"COD_TURN", 5}, {"NOM_TURN", "Turno de la otra"}}},
           {"GN_CCOST", {{"COD_CCOS", 8}, {"NOM_CCOS", "Ventas de la otra"}}},
           {"BI_CARGO", {{"COD_CARG", "C01"}, {"NOM_CARG", "Cargo de la otra"}}},
       }) {
    Row withCompany = row;
    withCompany.emplace_back("COD_EMPR", kOtherCompany);
    world.Insert(table, withCompany);
  }
  const Row codes = {{"COD_TURN", 5}, {"COD_CCOS", 8}, {"COD_CARG", "C01"}};
  Contract(100, "1", codes);
  // Both contracts have the same employee number and the same codes; only the company differs.
  fixtures::InsertContract(*world.server, kOtherCompany, 100, "2", codes);
  // Showing contract 1 first gets the first company's names read. If names were remembered by code
  // alone, contract 2 would then show "Contabilidad" for cost centre 8 instead of "Ventas de la
  // otra".
  Show("1");
  ASSERT_EQ(Shown("DtfNmbCosto"), "Contabilidad");
  Show("2");
  EXPECT_EQ(Shown("DTfNmbTurno"), "Turno de la otra");
  EXPECT_EQ(Shown("DtfNmbCosto"), "Ventas de la otra");
  EXPECT_EQ(Shown("DtfNmbCarg"), "Cargo de la otra");
}

TEST_F(CalculatedFieldsTest, TheSalaryDateShowsTheZeroDateWhenThereIsNone) {
  Contract(100, "1");
  Contract(100, "2", {{"FEC_SUEL", rt::EncodeDate(2024, 3, 1)}});
  Show("1");
  // The raw value is compared with 0, the number behind the zero date, so a missing salary date
  // does not come out as some other day.
  EXPECT_EQ(world.module->QryNmContr().FieldByName("DtfNmbFecSuel").AsDateTime().Value, 0);
  Show("2");
  EXPECT_EQ(world.module->QryNmContr().FieldByName("DtfNmbFecSuel").AsDateTime(),
            rt::EncodeDate(2024, 3, 1));
}

TEST_F(CalculatedFieldsTest, TheDistributionNamesShowOnlyWithItsModule) {
  // The node counter is 10 plus the type: 12 for the branch, 14 for the project and 11 for the
  // area. The contract below stores these same numbers next to the node codes.
  for (const auto& [type, node, name] :
       {std::tuple{2, "S1", "Sucursal Centro"}, std::tuple{4, "P1", "Proyecto Sur"},
        std::tuple{1, "A1", "Área Legal"}})
    world.Insert("IC_ARBOL", {{"EMP_CODI", kCompany},
                              {"TAR_CODI", type},
                              {"ARB_CONT", 10 + type},
                              {"ARB_CODI", node},
                              {"ARB_NOMB", name}});
  Contract(100, "1",
           {{"ARB_SUCU", 12},
            {"ARB_CSUC", "S1"},
            {"ARB_PROY", 14},
            {"ARB_CPRO", "P1"},
            {"ARB_AREA", 11},
            {"ARB_CARE", "A1"}});
  data::TClientDataSet& distribution = world.module->DataSet("QryIcArbol");
  // The query takes its company from this parameter, so it is set before Open.
  distribution.Params().ParamByName("PCODEMPR").Value = kCompany;
  distribution.Open();

  Show("1");
  // The tree rows exist and their dataset is open, yet the names stay blank, because gBoDistri has
  // not been turned on.
  for (const char* field : {"DtfNmbSucu", "DtfNmbProy", "DtfNmbArse"})
    EXPECT_EQ(Shown(field), "") << field;

  world.module->gBoDistri = true;
  // Setting the flag does not touch rows already computed; closing the list makes the next Show
  // open it and compute them again.
  world.module->QryNmContr().Close();
  Show("1");
  EXPECT_EQ(Shown("DtfNmbSucu"), "Sucursal Centro");
  EXPECT_EQ(Shown("DtfNmbProy"), "Proyecto Sur");
  EXPECT_EQ(Shown("DtfNmbArse"), "Área Legal");
}

TEST_F(CalculatedFieldsTest, TheLevelCodeJoinsLevelsTwoToTheLastAtTheirWidths) {
  suite::TDtmGnArbol trees;
  suite::DtmGnArbol = &trees;
  // Declared after trees and therefore destroyed before it, so the global pointer is cleared while
  // the object still exists, even when an exception ends the test.
  struct Reset {
    ~Reset() { suite::DtmGnArbol = nullptr; }
  } reset;
  const struct {
    int Tree;
    int Levels;
    // Tree 1 has five levels, so 4, 7, 8 and 9 become 04, 007, 08 and 09, joined as 040070809.
    // Tree 3 has seven and adds 010 and 011. Tree 2 stops at level one, which is not part of the
    // code, so its text is empty.
    const char* Code;
  } cases[] = {{1, 5, "040070809"}, {2, 1, ""}, {3, 7, "040070809010011"}, {4, 0, ""}};
  for (const auto& c : cases) {
    // Tree 4 gets no row, which covers a contract that names an unknown tree.
    if (c.Levels > 0)
      world.Insert("GN_ARBOL", {{"COD_EMPR", kCompany},
                                {"COD_ARBO", c.Tree},
                                {"IDE_ARBO", "01"},
                                {"NOM_ARBO", "Árbol"},
                                {"MOD_ARBO", "BI"},
                                {"NUM_NIVE", c.Levels},
                                {"EST_ACTI", "S"},
                                {"CAP_FIJA", "N"},
                                {"NIV_CAPT", 1}});
    // Every contract stores values for all seven levels, so the length of the code can only come
    // from the level count of its tree.
    Contract(100, std::to_string(c.Tree),
             {{"COD_ARBO", c.Tree},
              {"IDE_ARBO", "01"},
              {"COD_NIV1", 3},
              {"COD_NIV2", 4},
              {"COD_NIV3", 7},
              {"COD_NIV4", 8},
              {"COD_NIV5", 9},
              {"COD_NIV6", 10},
              {"COD_NIV7", 11}});
  }
  // The trees are opened after their rows are stored and before the first Show, because the level
  // code is computed when the list opens.
  trees.AbrirArbol(*world.server, kCompany, "BI");
  for (const auto& c : cases) {
    Show(std::to_string(c.Tree));
    EXPECT_EQ(Shown("DtfCodNiveles"), c.Code) << "tree " << c.Tree;
  }
}

TEST_F(CalculatedFieldsTest, TheImmunityCodesShowTheirNames) {
  const struct {
    const char* Code;
    // FNO shows "No Aplica" in the first test, while "fno" shows nothing here: the codes match by
    // exact case.
    const char* Name;
  } cases[] = {{"FSI", "Fuero sindical"},
               {"FCI", "Fuero circunstancial"},
               {"FMA", "Fuero de maternidad"},
               {"FOT", "Otro"},
               {"fno", ""}};
  int number = 0;
  for (const auto& c : cases) Contract(100, std::to_string(++number), {{"FUE_LABO", c.Code}});
  // Counting restarts so that each case meets the contract number it was stored under, the first
  // case being contract 1.
  number = 0;
  for (const auto& c : cases) {
    Show(std::to_string(++number));
    EXPECT_EQ(Shown("DtfNmbFueLabo"), c.Name) << c.Code;
  }
}

TEST_F(CalculatedFieldsTest, TheLecturerClassificationTakesOnlyItsFiveLetters) {
  data::TDataSet& contract = world.NewContract(100, "1");
  data::TField& classification = contract.FieldByName("CLA_CATE");
  // N comes last on purpose: it is the value the field must still hold after each refusal below.
  for (const char* accepted : {"P", "R", "I", "C", "N"}) {
    classification.SetAsString(accepted);
    EXPECT_EQ(classification.AsString(), accepted);
  }
  for (const char* refused : {"p", "X", ""}) {
    try {
      classification.SetAsString(refused);
      ADD_FAILURE() << "accepted '" << refused << "'";
    } catch (const rt::Exception& error) {
      EXPECT_STREQ(
          error.what(),
          "El campo de clasificación catedra solo puede contener los valores de P,R,I,C,N");
    }
    // The refusal has to come before the value is stored, so the field keeps N even after an
    // attempt to empty it.
    EXPECT_EQ(classification.AsString(), "N") << refused;
  }
}

TEST_F(CalculatedFieldsTest, AServerFailureInALookupStopsTheComputation) {
  Contract(100, "1", {{"COD_MDEJ", "RET"}});
  contractstest::FailingServer failing("sin conexión");
  // Only this lookup gets the failing server; the list itself still reads from the working one.
  // COD_MDEJ is filled so that opening the list needs the lookup, and its error must leave Open
  // instead of turning into a blank name.
  world.module->DataSet("QryNmMdeja").SetRemoteServer(&failing);
  EXPECT_THROW(world.module->QryNmContr().Open(), rt::Exception);
}

}  // namespace
