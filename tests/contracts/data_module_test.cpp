// Creation of the contracts data module: its data sets, the contract
// statement, the suite function library and the edit snapshot.
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contracts/ContractsWorld.h"
#include "contracts/DataSetCatalogue.h"
#include "fixtures/StoredPasswords.h"
#include "rt/FormatSettings.h"
#include "rt/Text.h"

namespace {

using contracts::TDtmNmContr;
using contractstest::ModuleWorld;
using ::testing::ElementsAre;
using ::testing::Pair;

// Reads the first two fields of each record in the set's current order. The set must be open, and
// its cursor is left at the end.
std::vector<std::pair<std::string, std::string>> Rows(data::TDataSet& dataSet) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
    rows.emplace_back(dataSet.Fields(0).AsString(), dataSet.Fields(1).AsString());
  return rows;
}

// Creating the module must not query the server for data: the withholding list is the one set open
// afterwards, and it is recognised by its address.
TEST(DataModuleCreation, OpensNothingAndFillsTheWithholdingChoices) {
  ModuleWorld world;
  TDtmNmContr& module = *world.module;

  EXPECT_FALSE(module.QryNmContr().Active());
  EXPECT_EQ(module.QryNmContr().CommandText(), module.gStQuery);
  for (const auto& set : module.DataSets()) {
    if (set.get() != &module.CdsTipRete()) {
      EXPECT_FALSE(set->Active()) << set->Name();
    }
  }
  EXPECT_THAT(
      Rows(module.CdsTipRete()),
      ElementsAre(Pair("1", "Simple de Tributación Con IVA"), Pair("2", "Ordinario Con IVA"),
                  Pair("5", "Simple de Tributación Sin IVA"), Pair("6", "Ordinario Sin IVA")));
  EXPECT_EQ(module.gInTipEntidad, 0);
}

TEST(DataModuleCreation, MoneyFieldsShowTheWorkstationCurrency) {
  // The format settings are shared by the whole process, so they are put back as soon as the
  // module exists. The checks run after that, which proves that the fields took the currency when
  // they were created and do not look it up on display.
  const rt::FormatSettings saved = rt::GetFormatSettings();
  rt::FormatSettings settings = saved;
  settings.CurrencyString = "Bs";
  rt::SetFormatSettings(settings);
  ModuleWorld world;
  rt::SetFormatSettings(saved);

  for (const char* name : {"con_fij1", "con_fij2", "con_fij3", "sue_basi", "sue_ante", "ant_fij1",
                           "ant_fij2", "ant_fij3"})
    EXPECT_EQ(world.module->QryNmContr().FieldByName(name).DisplayFormat(), "Bs #,##0.00") << name;
  // A value field outside the list gets no currency format.
  EXPECT_EQ(world.module->QryNmContr().FieldByName("val_comp").DisplayFormat(), "");
}

TEST(ContractStatement, ListsEveryColumnOnceWithCasContAfterRmtPlan) {
  ModuleWorld world;
  const std::string& text = world.module->gStQuery;
  ASSERT_TRUE(text.starts_with("SELECT\r\n"));
  ASSERT_TRUE(text.ends_with("\r\nFROM NM_CONTR C\r\n"));

  // The 8 skipped characters are SELECT and its line break (6 + 2); the closing FROM line is cut
  // off by its own length.
  const std::string list =
      text.substr(8, text.size() - 8 - std::string("\r\nFROM NM_CONTR C\r\n").size());
  std::vector<std::string> columns;
  // Line breaks are removed before splitting at the commas, so a column at the start of a line
  // compares equal to its plain name.
  for (const std::string& item : rt::Split(rt::ReplaceAll(list, "\r\n", ""), ','))
    columns.push_back(rt::Trim(item));
  ASSERT_EQ(columns.size(), 115u);
  std::set<std::string> distinct(columns.begin(), columns.end());
  // A set drops repeats, so 115 here as well means that no column is listed twice.
  EXPECT_EQ(distinct.size(), 115u);
  for (const std::string& column : columns) EXPECT_TRUE(column.starts_with("C.")) << column;

  const auto plan = std::find(columns.begin(), columns.end(), "C.RMT_PLAN");
  ASSERT_NE(plan, columns.end());
  // The neighbour is compared by position, so moving either column fails the test even when the
  // count stays right.
  EXPECT_EQ(*(plan + 1), "C.CAS_CONT");
  EXPECT_EQ(columns.front(), "C.COD_EMPR");
  EXPECT_EQ(columns.back(), "C.REG_PENS");
}

// Opening runs the whole statement against the server's table, which the text checks cannot do: a
// column the table lacks would fail here.
TEST(ContractStatement, OpensOnTheServerWithEveryPersistentField) {
  ModuleWorld world;
  fixtures::InsertContract(*world.server, 1, 1001, "C-1",
                           {{"COD_CARG", "ING"}, {"SUE_BASI", 2500000.0}, {"COD_FREP", 2002.0}});
  suite::SClientDataSet& contract = world.module->QryNmContr();

  contract.Open();

  ASSERT_EQ(contract.RecordCount(), 1);
  EXPECT_EQ(contract.FieldByName("nro_cont").AsString(), "C-1");
  EXPECT_EQ(contract.FieldByName("cod_carg").AsString(), "ING");
  EXPECT_DOUBLE_EQ(contract.FieldByName("sue_basi").AsFloat(), 2500000.0);
  EXPECT_EQ(contract.FieldByName("CAS_CONT").AsInteger(), 1);
}

// Being required and being part of the key are separate settings: fec_deja and CAS_CONT are
// required without identifying the row, while cod_empr and nro_cont are both.
TEST(ContractFields, CarryTheirLabelsKeysAndKinds) {
  ModuleWorld world;
  suite::SClientDataSet& contract = world.module->QryNmContr();

  struct Case {
    const char* Name;
    const char* Label;
    bool Key;
    bool Required;
  };
  for (const Case& c : {Case{"cod_empr", "Código Empresa", true, true},
                        Case{"nro_cont", "Nro. Contrato", true, true},
                        Case{"fec_deja", "Fecha Novedad", false, true},
                        Case{"FEC_NOVE", "Fecha Novedad Distribución", false, false},
                        Case{"CAS_CONT", "Secuencial WorkFlow", false, true},
                        Case{"sue_basi", "Sueldo Básico", false, false}}) {
    const data::TField& field = contract.FieldByName(c.Name);
    EXPECT_EQ(field.DisplayLabel(), c.Label) << c.Name;
    EXPECT_EQ(field.ProviderFlags().InKey, c.Key) << c.Name;
    // Each of the listed fields is written on update and also used to find the row, including
    // those outside the key.
    EXPECT_TRUE(field.ProviderFlags().InUpdate && field.ProviderFlags().InWhere) << c.Name;
    EXPECT_EQ(field.Required(), c.Required) << c.Name;
  }
  EXPECT_TRUE(contract.FieldByName("nro_cont").FixedChar());
  EXPECT_FALSE(contract.FieldByName("COD_FACT").Visible());
  EXPECT_TRUE(contract.FieldByName("DtfNomEmpl").Calculated());
  EXPECT_TRUE(contract.FieldByName("DtfTipRete").Lookup());
  EXPECT_FALSE(contract.FieldByName("DtfTipRete").Visible());
}

// The company list belongs to the window and not to the module, so the lookup and the server
// connection are checked after AttachWindow. Addresses are compared, since an equal copy would not
// follow the window's list.
TEST(ContractFields, CompanyNameLooksUpTheWindowsCompanyList) {
  ModuleWorld world;
  contractstest::TestWindow window(*world.server);
  world.module->AttachWindow(window);

  const data::TField& name = world.module->QryNmContr().FieldByName("DtfNmbEmpresa");
  EXPECT_TRUE(name.Lookup());
  EXPECT_EQ(name.LookupDataSet(), &window.CdsGnEmpre());
  EXPECT_EQ(name.DisplayLabel(), "Nombre Empresa");
  EXPECT_EQ(world.module->QryGnPelmf().RemoteServer(), &window.DCOMCnction());
}

// The usual name is DtsP followed by the set's name without its prefix, as in QryNmContr and
// DtsPNmContr. The exceptions must be kept letter by letter: QryExpDcon has a small p,
// QryEmpACargo has none, and QryGnAnive1 also loses its digit.
TEST(ProviderNames, FollowTheConventionAndItsExceptions) {
  ModuleWorld world;
  struct Case {
    const char* Set;
    const char* Provider;
  };
  for (const Case& c :
       {Case{"QryNmContr", "DtsPNmContr"}, Case{"CdsNmDcent", "DtsPNmDcent"},
        Case{"QrExisteGrup", "DtsPExisteGrup"}, Case{"qryDiasNConc", "DtsPDiasNConc"},
        Case{"Cdshttse", "DtsPHttse"}, Case{"QryExpDcon", "DtspExpDcon"},
        Case{"QryEmpACargo", "DtsEmpACargo"}, Case{"QryGnAnive1", "DtsGnAnive"},
        Case{"QryEasig", "DtsEasig"}, Case{"QryPdjef", "DtsPdjef"},
        Case{"QryEmpJefe", "DtsEmpJefe"}, Case{"SClientDataSet1", "DtsPAcPlant2"},
        Case{"QryTemporal", "DtsPTemporal"}})
    EXPECT_EQ(world.module->DataSet(c.Set).ProviderName(), c.Provider) << c.Set;
}

TEST(ProviderNames, OnlyTheBossAssignmentSetsAndTheAdHocSetSwitchAuditFieldsOn) {
  ModuleWorld world;
  std::vector<std::string> audited;
  for (const contracts::TDataSetEntry& entry : contracts::DataSetCatalogue()) {
    // Sets of another class give a null pointer and are passed over, since the audit switch
    // belongs to SClientDataSet.
    auto* remote = dynamic_cast<suite::SClientDataSet*>(&world.module->DataSet(entry.Name));
    if (remote != nullptr && remote->SAuditFields()) audited.emplace_back(entry.Name);
  }
  // The names are expected in catalogue order, so reordering those entries also fails the test.
  EXPECT_THAT(audited, ElementsAre("QryEmpACargo", "QryGnAnive1", "QryEasig", "QryPdjef",
                                   "QryEmpJefe", "QryTemporal"));
}

// With AutoApply on, a post goes to the server at once, as the contract and its variables need.
// The three history sets have it off, so their rows stay in the client until they are applied
// explicitly.
TEST(ProviderNames, HistoryBuffersWaitForThePostSaveStep) {
  ModuleWorld world;
  for (const char* name : {"QryBiHvint", "QryNmHiCar", "QryNmConar"})
    EXPECT_FALSE(world.module->DataSet(name).AutoApply()) << name;
  for (const char* name : {"QryNmContr", "QryNmDecon1", "QryNmHSuel"})
    EXPECT_TRUE(world.module->DataSet(name).AutoApply()) << name;
}

TEST(FunctionLibrary, MissingFromTheModuleFolderStopsTheCreation) {
  const auto folder = contractstest::FreshFolder("contracts-nolib");
  ui::Application().SetTag(1);
  try {
    // The constructor itself throws, so no half-built module remains. The line after it is reached
    // just when the missing library went unnoticed.
    TDtmNmContr module(folder.string());
    FAIL() << "the creation went on without the library";
  } catch (const rt::Exception& error) {
    EXPECT_STREQ(error.what(),
                 "La Librería ZOpGnFunci.dll no ha sido encontrada.\r"
                 "Por favor valide con el Administrador del Sistema.");
  }
  std::filesystem::remove_all(folder);
}

TEST(FunctionLibrary, WithoutItsEntryPointsTheCreationSucceeds) {
  // A library of the right name that offers neither entry point: the math
  // library, copied under that name.
  Dl_info info{};
  // Finds the file the running process loaded cos from, so no library path is written here. The
  // inner cast picks the double overload, and dladdr returns 0 on failure.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &info), 0);
  const auto folder = contractstest::FreshFolder("contracts-bare");
  // The copy carries the name ending in .so, although the error message for a missing library
  // names a .dll.
  std::filesystem::copy_file(info.dli_fname, folder / "ZOpGnFunci.so");

  TDtmNmContr module(folder.string());

  EXPECT_TRUE(module.gHndle.IsLoaded());
  // A missing entry point leaves its pointer null and raises no error, so code calling through
  // these pointers has to check them first.
  EXPECT_EQ(module.FStGn_DesencriptaClave, nullptr);
  EXPECT_EQ(module.FstGn_Desempaquetar, nullptr);
  // The library is still loaded at this point; on Linux its file can be removed without disturbing
  // the loaded copy.
  std::filesystem::remove_all(folder);
}

// A stored password is read in two steps: unpacking gives a version mark followed by the ciphered
// text, and deciphering takes that text without the mark.
TEST(FunctionLibrary, UnpacksAndDeciphersAStoredPasswordWithTheKeySetting) {
  ModuleWorld world;
  TDtmNmContr& module = *world.module;
  ASSERT_NE(module.FstGn_Desempaquetar, nullptr);
  ASSERT_NE(module.FStGn_DesencriptaClave, nullptr);

  ::setenv(rt::SecretBox::kKeySetting, "clave de la instalación", 1);
  // The key is read at each call and not once at load: the same module and the same text give
  // different results below as the setting changes.
  const std::string packed = fixtures::PackedPassword("clave");
  const std::string unpacked = module.FstGn_Desempaquetar(packed.c_str());
  ASSERT_EQ(unpacked.substr(0, 1), "1") << "the packing's version mark";
  EXPECT_STREQ(module.FStGn_DesencriptaClave(unpacked.substr(1).c_str()), "clave");
  // Another key, or none, deciphers nothing.
  ::setenv(rt::SecretBox::kKeySetting, "otra", 1);
  // A wrong key yields an empty text instead of an error, so a caller cannot tell it from an empty
  // password by the result alone.
  EXPECT_STREQ(module.FStGn_DesencriptaClave(unpacked.substr(1).c_str()), "");
  ::unsetenv(rt::SecretBox::kKeySetting);
  EXPECT_STREQ(module.FStGn_DesencriptaClave(unpacked.substr(1).c_str()), "");
  // Text that cannot be unpacked also gives an empty result.
  EXPECT_STREQ(module.FstGn_Desempaquetar("1G"), "");
}

// The snapshot is taken when Edit starts and must not follow later changes, because it is the
// earlier state that an edit is compared with.
TEST(EditSnapshot, HoldsTheContractAsEditingBegan) {
  ModuleWorld world;
  contractstest::TestWindow window(*world.server);
  world.module->AttachWindow(window);
  // Two values are stored in a form the snapshot alters: the position has trailing blanks and the
  // expiry date an hour of 18:00. The checks expect ING without blanks and 31 December 2024
  // without the hour.
  fixtures::InsertContract(
      *world.server, 1, 1001, "C-1",
      {{"COD_CARG", "ING   "},
       {"COD_FREP", 2002.0},
       {"COM_FLEX", "S"},
       {"TIP_RETE", "2"},
       {"COD_MDEJ", "RET"},
       {"FEC_VENC", rt::TDateTime(rt::EncodeDate(2024, 12, 31) + rt::EncodeTime(18, 0, 0))},
       {"SUE_BASI", 1500.5}});
  fixtures::InsertRow(*world.server, "BI_CARGO",
                      {{"COD_EMPR", 1}, {"COD_CARG", "GER"}, {"IND_ACTI", "A"}});
  suite::SClientDataSet& contract = world.module->QryNmContr();
  contract.Open();
  // Raised beforehand so that the false expected below proves that Edit lowers it.
  world.module->gBoActFecVenc = true;

  contract.Edit();
  // Changed after the snapshot: gStCargInic must still say ING, not GER.
  contract.FieldByName("cod_carg").SetAsString("GER");

  const contracts::TContrato& snapshot = world.module->RegistroContrato;
  EXPECT_EQ(snapshot.nro_cont, "C-1");
  EXPECT_DOUBLE_EQ(snapshot.cod_empl, 1001);
  // Two snapshot members, cod_ferp and COD_FREP, are filled from the same column, so both must
  // show 2002.
  EXPECT_DOUBLE_EQ(static_cast<double>(snapshot.cod_ferp), 2002);
  EXPECT_DOUBLE_EQ(snapshot.COD_FREP, 2002);
  EXPECT_EQ(snapshot.com_felx, "S");
  EXPECT_EQ(snapshot.cas_cont, 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(snapshot.sue_basi), 1500.5);
  EXPECT_DOUBLE_EQ(snapshot.fec_venc.Value, rt::EncodeDate(2024, 12, 31).Value);
  EXPECT_EQ(world.module->gStCargInic, "ING");
  EXPECT_EQ(world.module->gStTipReteAnt, "2");
  EXPECT_EQ(world.module->lStCodMDejanterior, "RET");
  EXPECT_FALSE(world.module->gBoActFecVenc);
  EXPECT_EQ(world.module->gSmTipNove, 1);
}

// The flag is raised first because a false value that was there from the start would prove nothing
// about Open.
TEST(EditSnapshot, OpeningTheListClearsTheNoveltyDateFlag) {
  ModuleWorld world;
  world.module->gBoCamFecNov = true;
  world.module->QryNmContr().Open();
  EXPECT_FALSE(world.module->gBoCamFecNov);
}

}  // namespace
