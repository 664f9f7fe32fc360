// The lecturer's contract JSON for the academic system and its hand-over
// after a save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "contracts/HandOverWorld.h"
#include "rt/ScopedFormatSettings.h"

namespace {

using contractstest::HandOverWorld;
using contractstest::kHandOverEmployee;

// The golden text of the lecturer below, with "/" as the date separator.
constexpr const char* kGolden =
    R"({"Anio":"2024","Identificacion":"1001","TDC":"13","FecExp":"10/06/2008","LExp":"16951",)"
    R"("PNombre":"LUCIA","SNombre":"DEL MAR","PApellido":"ROJAS","SApellido":"","Genero":"2",)"
    R"("EstadoCivil":"1","TipoS":"8","TVinc":"2","Telefono":"6041234",)"
    R"("Correo":"lucia@example.org","FNacimiento":"04/05/1990","Dir":"Calle \"10\" # 5-20",)"
    R"("LNacimiento":"169111","Ncontrato":"1","Dependencia":"DOCENTE CATEDRA","Tcontrato":"C",)"
    R"("FecInic":"01/02/2024","FecFinc":"15/12/2024","FecRet":"01/02/2024",)"
    R"("CreationUser":"ZumbraWs","ModificationUser":"ZumbraWs","CreationDate":"15/03/2024",)"
    R"("ModificationDate":"15/03/2024"})";

// Each test gets its own world, and `module` is a shortcut to the module inside it, so `world` has
// to stay declared first.
struct AcademicJsonTest : ::testing::Test {
  HandOverWorld world{1};
  contracts::TDtmNmContr& module = *world.module;
  // Holds default format settings for the length of a test, so that the slashes in the golden text
  // don't depend on the machine that runs it.
  rt_test::ScopedFormatSettings slashes{rt::FormatSettings{}};

  // A lecturer with every value the text reads.
  void Lecturer() {
    // Translates the suite's identification type C to the academic system's code, which gives TDC
    // "13". The test that skips Lecturer() has no such row and gets an empty TDC.
    world.Insert("GN_HTTSE", {{"COD_EMPR", 1}, {"TIP_IDEK", "C"}, {"TIP_IDEO", "13"}});
    // Group O with factor RH- comes out as TipoS "8"; without this row TipoS is empty.
    world.Insert(
        "BI_DATAD",
        {{"COD_EMPR", 1}, {"COD_EMPL", kHandOverEmployee}, {"GRU_SANG", "O"}, {"FAC_SANG", "RH-"}});
    world.Insert("BI_CARGO",
                 {{"COD_EMPR", 1}, {"COD_CARG", "DOC01"}, {"NOM_CARG", "DOCENTE CATEDRA"}});
    // The values are picked to show the conversions. The given names split at the first space into
    // LUCIA and DEL MAR, while the single surname leaves SApellido empty. The spaces around the
    // phone and after the mail address are trimmed, and the quotes in the address are escaped. The
    // place codes are joined without padding: 169, 5 and 1 give LExp "16951", and 169, 11 and 1
    // give LNacimiento "169111".
    world.Employee({{"NOM_EMPL", "LUCIA DEL MAR"},
                    {"APE_EMPL", "ROJAS"},
                    {"EST_CIVI", "S"},
                    {"FEC_EXPE", rt::EncodeDate(2008, 6, 10)},
                    {"PAI_EXPE", 169},
                    {"DTO_EXPE", 5},
                    {"MPI_EXPE", 1},
                    {"TEL_RESI", " 6041234 "},
                    {"EEE_MAIL", "lucia@example.org "},
                    {"DIR_RESI", "Calle \"10\" # 5-20"},
                    {"PAI_NACI", 169},
                    {"DTO_NACI", 11},
                    {"MPI_NACI", 1}});
    world.Contract(
        {{"TIP_CONT", "C"}, {"COD_CARG", "DOC01"}, {"FEC_VENC", rt::EncodeDate(2024, 12, 15)}});
  }
  // `installed` is "S" or "N" and decides whether the hand-over sends anything.
  void AcademicModule(const char* installed) {
    world.Insert("GN_MODUL",
                 {{"INI_MODU", "QO"}, {"NOM_MODU", "Académico"}, {"INS_MODU", installed}});
  }
};

TEST_F(AcademicJsonTest, TheTextHoldsTheMembersInOrderWithTheirFormats) {
  Lecturer();
  // Compares the raw text, not parsed JSON, because the order of the members and the escaping are
  // part of what is checked.
  EXPECT_EQ(module.ArmarJsonQuorlan(), kGolden);
}

TEST_F(AcademicJsonTest, DatesFollowTheWorkstationsSeparator) {
  Lecturer();
  rt::FormatSettings dashes;
  dashes.DateSeparator = '-';
  // Overrides the fixture's slashes inside this test only. It goes out of scope before the
  // fixture's own settings do, so the two nest.
  rt_test::ScopedFormatSettings scoped(dashes);
  const auto json = nlohmann::json::parse(module.ArmarJsonQuorlan());
  EXPECT_EQ(json["FecInic"], "01-02-2024");
  EXPECT_EQ(json["CreationDate"], "15-03-2024");
}

TEST_F(AcademicJsonTest, MissingDatesPlacesAndNamesHaveTheirEmptyForms) {
  world.Employee(
      {{"NOM_EMPL", "PIA"}, {"APE_EMPL", "SOLO"}, {"EST_CIVI", ""}, {"FEC_NACI", rt::Variant()}});
  world.Contract({{"TIP_CONT", "C"}});
  // The edit is never posted. FecRet still comes out empty below, so the text is built from the
  // record as it stands in the dataset, not from the stored row.
  module.QryNmContr().Edit();
  module.QryNmContr().FieldByName("fec_deja").Clear();
  const auto json = nlohmann::json::parse(module.ArmarJsonQuorlan());
  EXPECT_EQ(json.size(), 28u);
  // Employee dates that are missing are written as day zero of the date type, 30/12/1899, whereas
  // the missing contract dates FecFinc and FecRet become empty strings.
  EXPECT_EQ(json["FecExp"], "30/12/1899");
  EXPECT_EQ(json["FNacimiento"], "30/12/1899");
  EXPECT_EQ(json["FecFinc"], "");
  EXPECT_EQ(json["FecRet"], "");
  EXPECT_EQ(json["LExp"], "");
  EXPECT_EQ(json["PNombre"], "PIA");
  EXPECT_EQ(json["SNombre"], "");
  EXPECT_EQ(json["SApellido"], "");
  EXPECT_EQ(json["TDC"], "");
  EXPECT_EQ(json["TipoS"], "");
  EXPECT_EQ(json["EstadoCivil"], "");
  // An absent value must stay an empty string and never turn into a JSON null or a number.
  for (const auto& [key, value] : json.items()) EXPECT_TRUE(value.is_string()) << key;
}

TEST_F(AcademicJsonTest, SavingALecturersContractHandsItsTextToTheAcademicSystem) {
  Lecturer();
  AcademicModule("S");
  // The answer the test server gives for this method: result 0 means success, and OUT_HAND is the
  // text the message box must show.
  world.Insert(
      "ZN_HANDANSWER",
      {{"MET_HAND", "IntegQuorlan"}, {"RES_HAND", 0}, {"OUT_HAND", "Contrato registrado"}});
  world.dialogs.ExpectMessageBox("Respuesta del servicio en Quorlan: Contrato registrado",
                                 "Definición de Contratos", ui::TMsgDlgType::Information, ui::mbOK,
                                 ui::mrOk);
  // Only the payroll class changes, so the contract keeps type C, which the hand-over requires.
  world.SaveEdited([](data::TDataSet& c) { c.FieldByName("cod_tnom").SetAsInteger(1); },
                   [&] { module.HandOverToAcademicSystem(); });
  const data::TDataPacket rows = world.server->GetRecords(
      "DtsPTemporal", "SELECT ARG_HAND FROM ZN_HANDOVER WHERE MET_HAND = 'IntegQuorlan'",
      data::TParams());
  ASSERT_EQ(rows.RowCount(), 1u);
  // The arguments are stored as a JSON array with one element. That element is the golden text as
  // a string, not a nested object, so it must match character for character.
  EXPECT_EQ(nlohmann::json::parse(rows.At(0, 0).AsString()), nlohmann::json::array({kGolden}));
}

TEST_F(AcademicJsonTest, AFailureTheServerReportsStopsWithItsMessage) {
  Lecturer();
  AcademicModule("S");
  // A result other than 0, here 2, makes the hand-over raise MSG_HAND as its error text.
  world.Insert("ZN_HANDANSWER",
               {{"MET_HAND", "IntegQuorlan"}, {"RES_HAND", 2}, {"MSG_HAND", "Docente no existe"}});
  try {
    module.HandOverToAcademicSystem();
    FAIL() << "the failure was not raised";
  } catch (const rt::Exception& error) {
    EXPECT_STREQ(error.what(), "Docente no existe");
  }
}

TEST_F(AcademicJsonTest, NothingGoesWithoutTheInstalledModuleOrForOtherContractTypes) {
  Lecturer();
  AcademicModule("N");
  module.HandOverToAcademicSystem();
  // Installs the module so that the second attempt can be stopped by nothing but the contract
  // type, F instead of C.
  world.server->Execute("UPDATE GN_MODUL SET INS_MODU = 'S'");
  world.SaveEdited([](data::TDataSet& c) { c.FieldByName("tip_cont").SetAsString("F"); },
                   [&] { module.HandOverToAcademicSystem(); });
  // Checked once at the end, so it covers both attempts.
  EXPECT_EQ(world.ServerRecords(), "");
}

}  // namespace
