// The data sets the hand-overs read: each provider keeps to the company and
// the codes it is opened with, and brings the columns the hand-overs read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/AdHocQuery.h"
#include "contracts/HandOverWorld.h"

namespace {

using contracts::TBoundValue;
using contractstest::HandOverWorld;

// Opens the contracts module's data sets on seeded tables and checks which row and which columns
// come back. The fixture builds a fresh HandOverWorld for each test and keeps a reference to its
// module, so what a test inserts through the world is what the module's data sets read. Both tests
// insert the rows first, open the data set and only then read its fields. One test looks for rows
// leaking between companies and codes, the other for the columns and values the hand-overs need.
struct HandOverDataSetsTest : ::testing::Test {
  HandOverWorld world{1};
  contracts::TDtmNmContr& module = *world.module;
};

TEST_F(HandOverDataSetsTest, EachProviderReturnsOnlyTheRowsOfItsParameters) {
  // Two companies crossed with two codes give four rows per table, and each row shares its company
  // with one row and its code with another. A provider that ignored one of its parameters would
  // therefore return two rows instead of one.
  for (int company : {1, 2}) {
    for (int code : {10, 20}) {
      const std::string tag = std::to_string(company) + "-" + std::to_string(code);
      world.Insert("NM_NCRCO",
                   {{"COD_EMPR", company}, {"COD_CCOS", code}, {"COD_CREL", "R" + tag}});
      world.Insert("NM_SAPCO",
                   {{"COD_EMPR", company}, {"COD_CCOS", code}, {"COD_CSAP", "S" + tag}});
      // COD_LOCA is a number and can't carry the text tag, so the sum identifies the row: 11 and
      // 21 for company 1, 12 and 22 for company 2.
      world.Insert("NM_CENTP",
                   {{"COD_EMPR", company}, {"COD_CENP", code}, {"COD_LOCA", code + company}});
      world.Insert("BI_CARGO", {{"COD_EMPR", company},
                                {"COD_CARG", "C" + std::to_string(code)},
                                {"NOM_CARG", "P" + tag}});
      // Divisions have no company; the loop's company serves as COD_PAIS and the code as COD_DPTO,
      // so "M1-20" is country 1, department 20.
      world.Division(company, code, 1, 0, "M" + tag);
    }
  }
  struct Case {
    const char* Set;
    std::vector<TBoundValue> Params;
    const char* Column;
    std::string Expected;
  };
  using data::TFieldType;
  const Case cases[] = {
      {"QryNmNcrco",
       {{"PSM_COD_EMPR", TFieldType::SmallInt, 2}, {"PSM_COD_CCOS", TFieldType::SmallInt, 20}},
       "COD_CREL",
       "R2-20"},
      {"QryNmSapco",
       {{"P_COD_EMPR", TFieldType::SmallInt, 1}, {"P_COD_CCOS", TFieldType::SmallInt, 20}},
       "COD_CSAP",
       "S1-20"},
      {"QryWNmCentp",
       {{"P_COD_EMPR", TFieldType::SmallInt, 2}, {"P_COD_CENP", TFieldType::SmallInt, 10}},
       "COD_LOCA",
       "12"},
      {"QryBiCargo",
       {{"P_COD_EMPR", TFieldType::SmallInt, 2}, {"P_COD_CARG", TFieldType::String, "C10"}},
       "NOM_CARG",
       "P2-10"},
      {"QryGnDivipR",
       {{"COD_PAIS", TFieldType::SmallInt, 1},
        {"COD_DPTO", TFieldType::SmallInt, 20},
        {"COD_MPIO", TFieldType::SmallInt, 1}},
       "NOM_MPIO",
       "M1-20"},
      {"QryGnDivipN",
       {{"COD_PAIS", TFieldType::SmallInt, 2},
        {"COD_DPTO", TFieldType::SmallInt, 10},
        {"COD_MPIO", TFieldType::SmallInt, 1}},
       "nom_mpio",
       "M2-10"},
  };
  for (const Case& c : cases) {
    data::TClientDataSet& set = module.DataSet(c.Set);
    // Close comes before the parameters so that the Open below fetches with the new values even if
    // the set was already open.
    set.Close();
    for (const TBoundValue& value : c.Params)
      set.Params().ParamByName(value.Name).Value = value.Value;
    set.Open();
    EXPECT_EQ(set.RecordCount(), 1) << c.Set;
    EXPECT_EQ(set.FieldByName(c.Column).AsString(), c.Expected) << c.Set;
  }
}

TEST_F(HandOverDataSetsTest, TheEmployeeCompanyAndSecurityRowsBringWhatTheHandOversRead) {
  // EST_CIVI and TIP_DOCU are checked below but not given here, so they have to come from the
  // employee data the world fills in itself.
  world.Employee({{"BOX_MAIL", "ana"},
                  {"EEE_MAIL", "ana@example.org"},
                  {"TEL_TRAB", "1"},
                  {"TEL_FAXI", "2"},
                  {"DIR_RESI", "Cra 1"},
                  {"DTO_RESI", 5},
                  {"MPI_RESI", 1},
                  {"PAI_EXPE", 169},
                  {"DTO_EXPE", 5},
                  {"MPI_EXPE", 1},
                  {"FEC_EXPE", rt::EncodeDate(2008, 6, 10)}});
  data::TClientDataSet& employee = module.DataSet("QryBiEmple");
  contracts::OpenWithParams(
      employee, {{"PSM_COD_EMPR", data::TFieldType::SmallInt, 1},
                 {"PFL_COD_EMPL", data::TFieldType::Float, contractstest::kHandOverEmployee}});
  for (const char* column :
       {"BOX_MAIL", "EEE_MAIL", "EST_CIVI", "TEL_TRAB", "TEL_FAXI", "PAI_EXPE", "DTO_EXPE",
        "MPI_EXPE", "FEC_EXPE", "DIR_RESI", "DTO_RESI", "MPI_RESI", "TIP_DOCU"})
    EXPECT_FALSE(employee.FieldByName(column).IsNull()) << column;
  EXPECT_EQ(module.QryGnEmpre().FieldByName("RIF_EMPR").AsString(), "J-123");

  world.Insert("GN_PSEGU", {{"NOM_DOMI", "corp"}, {"USE_APLI", "svc"}, {"PAS_APLI", "00"}});
  data::TClientDataSet& security = module.DataSet("QryGnPsegu");
  security.Open();
  // One comparison covers three columns, joined in the order domain, user, password field: "corp"
  // + "svc" + "00".
  EXPECT_EQ(security.FieldByName("NOM_DOMI").AsString() +
                security.FieldByName("USE_APLI").AsString() +
                security.FieldByName("PAS_APLI").AsString(),
            "corpsvc00");

  world.Insert("SL_PARSL", {{"COD_EMPR", 1}, {"VIS_RRCA", "S"}});
  data::TClientDataSet& salary = module.DataSet("QrySlParsl");
  contracts::OpenWithParams(salary, {{"PSM_COD_EMPR", data::TFieldType::SmallInt, 1}});
  EXPECT_EQ(salary.FieldByName("VIS_RRCA").AsString(), "S");
}

}  // namespace
