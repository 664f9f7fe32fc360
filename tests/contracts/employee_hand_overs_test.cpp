// The employee handed to the customer integration after a save: the flat
// object, its codes and its issuing city, the call through the server's
// generic entry, and a failure the server reports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "contracts/HandOverWorld.h"
#include "fixtures/HttpPeer.h"

namespace {

using contractstest::HandOverWorld;
using contractstest::kHandOverEmployee;

// Compared as text, so key order and spacing count as much as the values. These are the values an
// edited contract gives for the rows of Employee(): EST_CIVI S becomes SO, department 5 with
// municipality 1 becomes city 5001, and dates are written as year, month and day without
// separators.
constexpr const char* kGolden =
    R"({"FechaNacimiento":"19900504","BarrioResidencia":0,"TipoSangre":"","Dependencia":"10",)"
    R"("TipoEntidad":" ","FechaCreacion":"20240315","Celular":"3001234567",)"
    R"("Direccion":"Cra 7 # 1-2","TipoNovedad":1,"CiudadResidencia":5001,"CentroCostos":"10",)"
    R"("FechaRetiro":"20240201","Apellido2":" ","Apellido1":"ROJAS","EstadoCivil":"SO",)"
    R"("NombreCompleto":"LUCIA DEL MAR","Carnet":" ","CiudadLabora":0,"Email":"lucia@example.org",)"
    R"("Telefono":"6041234","FechaModificacion":"20240315","TipoPersona":"N","Sexo":"F",)"
    R"("TipoIdentificacion":"CC","Cargo":"DOC01","CiudadNacimiento":"0","Identificacion":"1001",)"
    R"("CiudadDocumento":5001})";

struct CustomerHandOverTest : ::testing::Test {
  HandOverWorld world{1};
  // Refers to the module inside world, so world has to stay declared first: members are
  // initialised in the order of their declaration.
  contracts::TDtmNmContr& module = *world.module;

  void Employee(const fixtures::Row& more = {}) {
    fixtures::Row values = {{"NOM_EMPL", "LUCIA DEL MAR"},
                            {"APE_EMPL", "ROJAS"},
                            {"EST_CIVI", "S"},
                            {"TEL_MOVI", "3001234567"},
                            {"TEL_RESI", "6041234"},
                            {"EEE_MAIL", "lucia@example.org"},
                            {"DIR_RESI", "Cra 7 # 1-2"},
                            {"DTO_RESI", 5},
                            {"MPI_RESI", 1},
                            {"PAI_EXPE", 169},
                            {"DTO_EXPE", 5},
                            {"MPI_EXPE", 1}};
    // The extra columns are appended and replace nothing, so a column named both here and above
    // stands in the row twice.
    values.insert(values.end(), more.begin(), more.end());
    world.Employee(values);
    // The issuing place in the employee's row needs a matching division; with an unknown one the
    // object loses its CiudadDocumento.
    world.Division(169, 5, 1, 0, "MEDELLIN");
    world.Contract({{"COD_CARG", "DOC01"}, {"COD_CCOS", 10}});
  }
  // Swaps the employee for one inserted with just the given columns and returns the object built
  // for it. The contract and the division stay as they were, so Employee() has to run first. The
  // contract query is refreshed before the object is built, so that it works from the new row.
  nlohmann::json ObjectOf(const fixtures::Row& employee) {
    world.server->Execute("DELETE FROM BI_EMPLE");
    world.Employee(employee);
    module.QryNmContr().Refresh();
    return nlohmann::json::parse(module.JsonEmpleadoTessivar(1));
  }
};

TEST_F(CustomerHandOverTest, SavingAnEditedContractSendsTheEmployeeObject) {
  Employee();
  module.gStPelmZ257 = "S";
  world.SaveEdited([](data::TDataSet& c) { c.FieldByName("cod_tnom").SetAsInteger(1); },
                   [&] { module.HandOverToCustomerIntegration(); });
  // A record is the called method's name and a space, 16 characters together, followed by a JSON
  // array of the arguments.
  const auto recorded = nlohmann::json::parse(world.ServerRecords().substr(16));
  EXPECT_EQ(world.ServerRecords().substr(0, 16), "IntegraTessivar ");
  // Fatal on purpose: the lines below index three elements.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0], "T");
  // The object travels as a string inside the array, not as a nested object, so text is compared
  // with text.
  EXPECT_EQ(recorded[1], kGolden);
  EXPECT_EQ(recorded[2], kHandOverEmployee);
}

TEST_F(CustomerHandOverTest, ANewContractSendsNoveltyKindEight) {
  Employee();
  module.gStPelmZ257 = "S";
  world.SaveNew([](data::TDataSet& c) { c.FieldByName("cod_ccos").SetAsInteger(10); },
                [&] { module.HandOverToCustomerIntegration(); });
  const auto recorded = nlohmann::json::parse(world.ServerRecords().substr(16));
  // Parsed a second time because the array's element is itself JSON text. An edited contract
  // carries 1 in the same key.
  EXPECT_EQ(nlohmann::json::parse(recorded[1].get<std::string>())["TipoNovedad"], 8);
}

// The save runs with the same hook as in the other tests; only the variable's value N keeps the
// call from reaching the server.
TEST_F(CustomerHandOverTest, WithoutTheCompanysVariableNothingIsSent) {
  Employee();
  module.gStPelmZ257 = "N";
  world.SaveAnotherSalary([&] { module.HandOverToCustomerIntegration(); });
  EXPECT_EQ(world.ServerRecords(), "");
}

TEST_F(CustomerHandOverTest, CodesAndEmptyValuesTakeTheCustomersForms) {
  Employee();
  struct Case {
    fixtures::Row Employee;
    const char* Key;
    nlohmann::json Expected;
  };
  // Letters are matched in either case (c gives CA, v gives DE). An unknown civil state becomes
  // empty, while an unknown or empty document type becomes NN. A blank e-mail shrinks to one
  // space, but a leading space before real text is kept. A null birth date comes out as day zero
  // of TDateTime, 30 December 1899. An issuing country of zero, or no issuing place, gives city 0.
  const Case cases[] = {
      {{{"EST_CIVI", "c"}}, "EstadoCivil", "CA"},
      {{{"EST_CIVI", "V"}}, "EstadoCivil", "VI"},
      {{{"EST_CIVI", "U"}}, "EstadoCivil", "UL"},
      {{{"EST_CIVI", "D"}}, "EstadoCivil", "SE"},
      {{{"EST_CIVI", ""}}, "EstadoCivil", ""},
      {{{"EST_CIVI", "X"}}, "EstadoCivil", ""},
      {{{"TIP_DOCU", "X"}}, "TipoIdentificacion", "NN"},
      {{{"TIP_DOCU", "v"}}, "TipoIdentificacion", "DE"},
      {{{"TIP_DOCU", "E"}}, "TipoIdentificacion", "CE"},
      {{{"TIP_DOCU", "P"}}, "TipoIdentificacion", "PA"},
      {{{"TIP_DOCU", "R"}}, "TipoIdentificacion", "RC"},
      {{{"TIP_DOCU", "T"}}, "TipoIdentificacion", "TI"},
      {{{"TIP_DOCU", ""}}, "TipoIdentificacion", "NN"},
      {{{"EEE_MAIL", "   "}}, "Email", " "},
      {{{"EEE_MAIL", " a@b.c"}}, "Email", " a@b.c"},
      {{{"FEC_NACI", rt::Variant()}}, "FechaNacimiento", "18991230"},
      {{{"PAI_EXPE", 169}, {"DTO_EXPE", 5}, {"MPI_EXPE", 1}}, "CiudadDocumento", 5001},
      {{{"PAI_EXPE", 0}, {"DTO_EXPE", 5}, {"MPI_EXPE", 1}}, "CiudadDocumento", 0},
      {{}, "CiudadDocumento", 0},
  };
  for (const Case& c : cases) {
    const nlohmann::json object = ObjectOf(c.Employee);
    // Reading a missing key from a const JSON object is undefined behaviour, so its presence has
    // to be settled first.
    ASSERT_TRUE(object.contains(c.Key)) << c.Key;
    EXPECT_EQ(object[c.Key], c.Expected) << c.Key << " " << object.dump();
  }
}

TEST_F(CustomerHandOverTest, ADocumentIssuedInAnUnknownDivisionLeavesItsCityOut) {
  Employee();
  const nlohmann::json object = ObjectOf({{"PAI_EXPE", 169}, {"DTO_EXPE", 5}, {"MPI_EXPE", 2}});
  EXPECT_FALSE(object.contains("CiudadDocumento"));
  // One key fewer than the 28 of kGolden: just the city is dropped and the rest of the object is
  // still built.
  EXPECT_EQ(object.size(), 27u);
}

TEST_F(CustomerHandOverTest, AFailureTheServerReportsIsShownAsAWarning) {
  Employee();
  module.gStPelmZ257 = "S";
  world.Insert(
      "ZN_HANDANSWER",
      {{"MET_HAND", "IntegraTessivar"}, {"RES_HAND", 1}, {"MSG_HAND", "Empleado duplicado"}});
  // The dialog opens while the contract is being saved, so the expectation has to be queued before
  // the save. It is the only check of this test: the fixed text followed by the server's MSG_HAND.
  world.dialogs.ExpectMessage("La integración del empleado con Tessivar falló: Empleado duplicado",
                              ui::TMsgDlgType::Warning, ui::mbOK, ui::mrOk);
  world.SaveAnotherSalary([&] { module.HandOverToCustomerIntegration(); });
}

}  // namespace

namespace {

// Sets up what the hand-overs could use, namely the module row, two services at the same peer, the
// cost centre's row and the company's variable, and then deletes the contract.
TEST(PostSaveHandOvers, ADeletedContractIsHandedToNoSystem) {
  HandOverWorld world{1};
  fixtures::HttpPeer peer;
  world.Insert("GN_MODUL", {{"INI_MODU", "QO"}, {"INS_MODU", "S"}});
  world.Service("X", peer.Url());
  world.Service("S", peer.Url());
  world.Insert("NM_NCRCO", {{"COD_EMPR", 1}, {"COD_CCOS", 10}, {"COD_CREL", "R"}});
  world.Employee();
  world.Contract({{"TIP_CONT", "C"}, {"COD_CCOS", 10}});
  world.module->gStPelmZ257 = "S";
  world.module->gBoContratoNuevo = true;
  world.DeleteContract();
  // Shows that the deletion took place; otherwise the three empty records below would prove
  // nothing.
  EXPECT_EQ(
      world.server->GetRecords("DtsPTemporal", "SELECT COUNT(*) FROM NM_CONTR", data::TParams())
          .At(0, 0)
          .AsInteger(),
      0);
  EXPECT_EQ(world.ServerRecords(), "");
  EXPECT_EQ(peer.Requests().size(), 0u);
  EXPECT_EQ(world.Recorded(), "");
}

}  // namespace
