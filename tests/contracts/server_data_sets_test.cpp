// Every data set of the contracts data module that lives on the application
// server opens on the embedded server with its parameters set, and answers the
// fields its catalogue entry declares. QryTemporal is left out: each rule gives
// it a statement of its own at run time.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ContractsWorld.h"
#include "contracts/DataSetCatalogue.h"
#include "rt/DateTime.h"

namespace {

using contractstest::ModuleWorld;

// The names of a catalogue field list "NAME:type;NAME:type".
std::vector<std::string> DeclaredFieldNames(std::string_view fields) {
  std::vector<std::string> names;
  while (!fields.empty()) {
    const size_t end = fields.find(';');
    const std::string_view item = fields.substr(0, end);
    names.emplace_back(item.substr(0, item.find(':')));
    fields = end == std::string_view::npos ? std::string_view{} : fields.substr(end + 1);
  }
  return names;
}

// A value of the parameter's own type, as a rule would set it.
void SetTypedValue(data::TParam& param) {
  switch (param.DataType) {
    case data::TFieldType::SmallInt:
      param.SetAsSmallInt(1);
      break;
    case data::TFieldType::Integer:
      param.SetAsInteger(1);
      break;
    case data::TFieldType::Float:
      param.SetAsFloat(1001);
      break;
    case data::TFieldType::Date:
      param.SetAsDate(rt::EncodeDate(2024, 3, 15));
      break;
    case data::TFieldType::DateTime:
      param.SetAsDateTime(rt::EncodeDate(2024, 3, 15));
      break;
    default:
      param.SetAsString("1");
      break;
  }
}

TEST(ServerDataSets, EveryCatalogueSetOpensWithItsDeclaredFields) {
  ModuleWorld world;
  fixtures::InsertContract(*world.server, 1, 1001, "1");
  int opened = 0;
  for (const contracts::TDataSetEntry& entry : contracts::DataSetCatalogue()) {
    if (entry.Kind != contracts::TDataSetKind::Remote || entry.Name == "QryTemporal") continue;
    SCOPED_TRACE(std::string(entry.Name));
    data::TClientDataSet& set = world.module->DataSet(entry.Name);
    set.Close();
    for (data::TParam& param : set.Params()) SetTypedValue(param);

    EXPECT_NO_THROW(set.Open());
    if (!set.Active()) continue;
    ++opened;
    for (const std::string& name : DeclaredFieldNames(entry.Fields))
      EXPECT_NE(set.FindField(name), nullptr) << "field " << name;
    EXPECT_GT(set.FieldCount(), 0);
    set.Close();
  }
  EXPECT_GT(opened, 0);
}

// A set answers the rows of its parameters only: each case stores one row that
// the parameters name and one of another company, employee or key.
struct FilterCase {
  std::string_view Set;
  std::string_view Table;
  fixtures::Row Named;
  fixtures::Row Other;
  std::vector<std::pair<std::string, rt::Variant>> Params;
  std::string_view Field;
  rt::Variant Expected;
};

TEST(ServerDataSets, AnswerOnlyTheRowsTheirParametersName) {
  const FilterCase cases[] = {
      {"QryBiEmple",
       "BI_EMPLE",
       {{"COD_EMPR", 1}, {"COD_EMPL", 1001.0}, {"NOM_EMPL", "Ana"}},
       {{"COD_EMPR", 2}, {"COD_EMPL", 1001.0}, {"NOM_EMPL", "Otra"}},
       {{"PSM_COD_EMPR", 1}, {"PFL_COD_EMPL", 1001.0}},
       "NOM_EMPL",
       "Ana"},
      {"QryNmDecon1",
       "NM_DECON",
       {{"COD_EMPR", 1},
        {"COD_EMPL", 1001.0},
        {"NRO_CONT", "1"},
        {"COD_VARI", "V1"},
        {"VAL_VARI", "uno"}},
       {{"COD_EMPR", 1},
        {"COD_EMPL", 1001.0},
        {"NRO_CONT", "2"},
        {"COD_VARI", "V1"},
        {"VAL_VARI", "dos"}},
       {{"PSMCOD_EMPR", 1}, {"PFLCOD_EMPL", 1001.0}, {"PSTNRO_CONT", "1"}},
       "VAL_VARI",
       "uno"},
      {"CdsNmDcent",
       "NM_DCENT",
       {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"COD_CENP", 7}},
       {{"COD_EMPR", 1}, {"COD_CARG", "ANA02"}, {"COD_CENP", 8}},
       {{"PSMCOD_EMPR", 1}, {"PSTCOD_CARG", "ger01"}},
       "COD_CENP",
       7},
      {"QryReusc",
       "GN_REUSC",
       {{"COD_USUA", "DEMO"}, {"COD_EMPR", 1}, {"COD_NIVE", 4}, {"NUM_NIVE", 2}},
       {{"COD_USUA", "OTRO"}, {"COD_EMPR", 1}, {"COD_NIVE", 5}, {"NUM_NIVE", 3}},
       {{"PCODUSUA", "DEMO"}, {"PCODEMPR", 1}},
       "COD_NIVE",
       4},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(std::string(c.Set));
    ModuleWorld world;
    fixtures::InsertRow(*world.server, std::string(c.Table), c.Named);
    fixtures::InsertRow(*world.server, std::string(c.Table), c.Other);
    data::TClientDataSet& set = world.module->DataSet(c.Set);
    for (const auto& [name, value] : c.Params) set.Params().ParamByName(name).Value = value;

    set.Open();

    ASSERT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.FieldByName(std::string(c.Field)).AsString(), c.Expected.AsString());
  }
}

// The deletion guards count the contract's rows, never those of another one.
TEST(ServerDataSets, DeletionGuardsCountTheContractsRows) {
  ModuleWorld world;
  for (const char* number : {"1", "1", "2"})
    fixtures::InsertRow(*world.server, "NM_ACUMU",
                        {{"COD_EMPR", 1}, {"COD_EMPL", 1001.0}, {"NRO_CONT", number}});
  data::TClientDataSet& guard = world.module->DataSet("QryExisAcumu");
  guard.Params().ParamByName("PCODEMPR").Value = 1;
  guard.Params().ParamByName("PCODEMPL").Value = 1001.0;
  guard.Params().ParamByName("PNROCONT").Value = "1";

  guard.Open();

  EXPECT_EQ(guard.FieldByName("Cant").AsInteger(), 2);
}

// A set with a main table writes its posted row back through the provider's
// keys: the position's taken seats change on that position only.
TEST(ServerDataSets, APostedRowReachesItsMainTable) {
  ModuleWorld world;
  for (const char* position : {"GER01", "ANA02"})
    fixtures::InsertRow(*world.server, "BI_CARGO",
                        {{"COD_EMPR", 1}, {"COD_CARG", position}, {"NUM_OCUP", 1}});
  data::TClientDataSet& seats = world.module->DataSet("QryUpdBiCargo");
  seats.Params().ParamByName("P_COD_EMPR").Value = 1;
  seats.Params().ParamByName("P_COD_CARG").Value = "GER01";
  seats.Open();

  seats.Edit();
  seats.FieldByName("NUM_OCUP").SetAsInteger(3);
  seats.Post();

  data::TParams none;
  const data::TDataPacket stored = world.server->GetRecords(
      "DtsPTemporal", "SELECT COD_CARG, NUM_OCUP FROM BI_CARGO ORDER BY COD_CARG", none);
  ASSERT_EQ(stored.RowCount(), 2u);
  EXPECT_EQ(stored.At(0, 1).AsInteger(), 1);  // ANA02
  EXPECT_EQ(stored.At(1, 1).AsInteger(), 3);  // GER01
}

}  // namespace
