// The data sets that pension novelties, the leaders' group and the job
// protections open answer the rows of their parameters only: one company's
// employee, contract, group member or protection period, never another's.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ContractsWorld.h"

namespace {

using contractstest::ModuleWorld;

// Describes one data set to check: the table to fill, the rows to put in it, the parameters to
// open it with, and the field that tells the wanted row from the others. The test walks a table of
// such cases, inserts the rows, sets the parameters, opens the set and expects exactly one row
// with the expected value. Because table, set and parameters are all data, a further data set can
// be covered by adding a case, without new code.
struct FilterCase {
  std::string_view Set;
  std::string_view Table;
  // The row the parameters name, then rows of other companies, employees,
  // contracts, users or periods.
  std::vector<fixtures::Row> Rows;
  std::vector<std::pair<std::string, rt::Variant>> Params;
  std::string_view Field;
  rt::Variant Expected;
};

TEST(LeadersDataSets, AnswerOnlyTheRowsTheirParametersName) {
  const rt::TDateTime from = rt::EncodeDate(2024, 1, 1);
  const rt::TDateTime to = rt::EncodeDate(2024, 6, 30);
  // Builds one protection period. The id keeps the rows apart, and `kind` marks the row so that
  // the check can tell which one came back.
  const auto period = [&](int company, double employee, const char* contract, rt::TDateTime start,
                          rt::TDateTime end, int id, const char* kind) {
    return fixtures::Row{{"COD_EMPR", company}, {"COD_EMPL", employee}, {"NRO_CONT", contract},
                         {"RMT_FUEL", id},      {"FEC_INFU", start},    {"FEC_FIFU", end},
                         {"FUE_LABO", kind}};
  };
  // Among the columns the parameters filter on, every unwanted row differs from the wanted one in
  // exactly one. Dropping a single condition from a query therefore lets one more row in and the
  // count becomes 2. User "20021" begins with "2002", so a prefix match would be caught as well.
  const FilterCase cases[] = {
      {"QryDatEmpl",
       "BI_EMPLE",
       {{{"COD_EMPR", 1}, {"COD_EMPL", 1001.0}, {"SEX_EMPL", "F"}},
        {{"COD_EMPR", 2}, {"COD_EMPL", 1001.0}, {"SEX_EMPL", "M"}},
        {{"COD_EMPR", 1}, {"COD_EMPL", 1002.0}, {"SEX_EMPL", "M"}}},
       {{"PSMCOD_EMPR", 1}, {"PFLCOE_EMPL", 1001.0}},
       "SEX_EMPL",
       "F"},
      {"QryPnMapen",
       "PN_MAPEN",
       {{{"COD_EMPR", 1},
         {"COD_EMPL", 1001.0},
         {"NRO_CONT", "1"},
         {"RMT_MAPE", 1},
         {"IDE_RUAF", "PROPIO"}},
        {{"COD_EMPR", 2},
         {"COD_EMPL", 1001.0},
         {"NRO_CONT", "1"},
         {"RMT_MAPE", 9},
         {"IDE_RUAF", "EMPRESA2"}},
        {{"COD_EMPR", 1},
         {"COD_EMPL", 1001.0},
         {"NRO_CONT", "2"},
         {"RMT_MAPE", 8},
         {"IDE_RUAF", "CONTRATO2"}},
        {{"COD_EMPR", 1},
         {"COD_EMPL", 1002.0},
         {"NRO_CONT", "1"},
         {"RMT_MAPE", 7},
         {"IDE_RUAF", "OTRO"}}},
       {{"P_COD_EMPR", 1}, {"P_COD_EMPL", 1001.0}, {"P_NRO_CONT", "1"}},
       "IDE_RUAF",
       "PROPIO"},
      {"QryGnWugru",
       "GN_WUGRU",
       {{{"COD_EMPR", 1}, {"COD_GUSW", 7}, {"COD_USUA", "2002"}, {"TIP_EMPL", "E"}},
        {{"COD_EMPR", 2}, {"COD_GUSW", 7}, {"COD_USUA", "2002"}, {"TIP_EMPL", "X"}},
        {{"COD_EMPR", 1}, {"COD_GUSW", 8}, {"COD_USUA", "2002"}, {"TIP_EMPL", "X"}},
        {{"COD_EMPR", 1}, {"COD_GUSW", 7}, {"COD_USUA", "20021"}, {"TIP_EMPL", "X"}}},
       {{"PCODEMPR", 1}, {"PCODUSUA", "2002"}, {"PCODGUSW", 7.0}},
       "TIP_EMPL",
       "E"},
      {"QryNmFuela",
       "NM_FUELA",
       {period(1, 1001, "1", from, to, 1, "SIN"), period(2, 1001, "1", from, to, 1, "X2"),
        period(1, 1002, "1", from, to, 2, "X3"), period(1, 1001, "2", from, to, 3, "X4"),
        period(1, 1001, "1", from, rt::EncodeDate(2024, 7, 31), 4, "X5"),
        period(1, 1001, "1", rt::EncodeDate(2023, 1, 1), to, 5, "X6")},
       {{"PSM_COD_EMPR", 1},
        {"PDO_COD_EMPL", 1001.0},
        {"PST_NRO_CONT", "1"},
        {"PDT_FEC_INFU", from},
        {"PDT_FEC_FIFU", to}},
       "FUE_LABO",
       "SIN"},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(std::string(c.Set));
    // Each case gets its own database and module, so rows and parameter values don't carry over
    // from the case before.
    ModuleWorld world;
    for (const fixtures::Row& row : c.Rows)
      fixtures::InsertRow(*world.server, std::string(c.Table), row);
    data::TClientDataSet& set = world.module->DataSet(c.Set);
    for (const auto& [name, value] : c.Params) set.Params().ParamByName(name).Value = value;

    set.Open();

    // A wrong count ends the test here, because the field check below means something only when a
    // single row came back.
    ASSERT_EQ(set.RecordCount(), 1);
    // Both sides are compared as text, so the field's type and the type of the expected variant
    // need not match.
    EXPECT_EQ(set.FieldByName(std::string(c.Field)).AsString(), c.Expected.AsString());
  }
}

}  // namespace
