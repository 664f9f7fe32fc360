// A saved contract handed to the other systems, as a person saves it in the
// contracts window: the lecturer's contract JSON reaches the server's
// hand-over table, and the employee reaches the external system's service
// on a loopback HTTP peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/HttpPeer.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/StoredPasswords.h"
#include "fixtures/SuiteModules.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"

namespace {

using fixtures::InsertRow;

// A double, so the same constant serves as the column value and as the number compared with the
// recorded JSON; nlohmann compares integers and floating-point numbers by value.
constexpr double kEmployee = 1001;

// The lecturer's text with "/" as the date separator.
constexpr const char* kGolden =
    R"({"Anio":"2024","Identificacion":"1001","TDC":"","FecExp":"30/12/1899","LExp":"",)"
    R"("PNombre":"LUCIA","SNombre":"DEL MAR","PApellido":"ROJAS","SApellido":"VEGA",)"
    R"("Genero":"2","EstadoCivil":"1","TipoS":"","TVinc":"2","Telefono":"","Correo":"",)"
    R"("FNacimiento":"04/05/1990","Dir":"","LNacimiento":"","Ncontrato":"1",)"
    R"("Dependencia":"DOCENTE","Tcontrato":"C","FecInic":"01/02/2024","FecFinc":"15/12/2024",)"
    R"("FecRet":"01/02/2024","CreationUser":"ZumbraWs","ModificationUser":"ZumbraWs",)"
    R"("CreationDate":"15/03/2024","ModificationDate":"15/03/2024"})";

// Fixture for one save that is handed over. The constructor stores a complete lecturer's contract,
// a test adds the row that switches its hand-over on, Open brings the window up and SaveNewSalary
// triggers the propagation. The results are read from the server's table or from the HTTP peer.
class HandOversWindow : public testing::Test {
 protected:
  HandOversWindow() : server_(fixtures::MemoryServer()) {
    ::setenv(rt::SecretBox::kKeySetting, "clave de la instalación", 1);
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}});
    fixtures::GrantAllContractRights(*server_, "ANA");
    // The position's name, not its code, is what the golden text carries: "Dependencia":"DOCENTE".
    InsertRow(*server_, "BI_CARGO",
              {{"COD_EMPR", 1}, {"COD_CARG", "DOC01"}, {"NOM_CARG", "DOCENTE"}});
    // These values reappear converted in the golden text: the given names split at the first blank
    // into LUCIA and DEL MAR, the surnames into ROJAS and VEGA, sex F becomes "2", civil status S
    // becomes "1", and the birth date is written day first as 04/05/1990. Changing one here means
    // changing kGolden too.
    InsertRow(*server_, "BI_EMPLE",
              {{"COD_EMPR", 1},
               {"COD_EMPL", kEmployee},
               {"NOM_EMPL", "LUCIA DEL MAR"},
               {"APE_EMPL", "ROJAS VEGA"},
               {"SEX_EMPL", "F"},
               {"EST_CIVI", "S"},
               {"FEC_NACI", rt::EncodeDate(1990, 5, 4)}});
    // The contract names its place in the tree by COD_ARBO 1, IDE_ARBO BI and RMT_NIVE 5; the
    // GN_ANIVE row below has to carry the same three values to match it. FEC_VENC appears in the
    // golden text as FecFinc, 15/12/2024.
    fixtures::InsertContract(*server_, 1, kEmployee, "1",
                             {{"TIP_CONT", "C"},
                              {"COD_CARG", "DOC01"},
                              {"COD_CCOS", 10},
                              {"REG_PENS", "T"},
                              {"FEC_VENC", rt::EncodeDate(2024, 12, 15)},
                              {"COD_ARBO", 1},
                              {"IDE_ARBO", "BI"},
                              {"RMT_NIVE", 5},
                              {"FEC_CESA", rt::EncodeDate(2024, 2, 1)},
                              {"FEC_VACA", rt::EncodeDate(2024, 2, 1)},
                              {"FEC_ANTI", rt::EncodeDate(2024, 2, 1)}});
    InsertRow(*server_, "GN_ANIVE",
              {{"COD_EMPR", 1},
               {"COD_ARBO", 1},
               {"IDE_ARBO", "BI"},
               {"RMT_ANIV", 5},
               {"NUM_NIVE", 1},
               {"COD_NIVE", 1},
               {"EST_ACTI", "A"}});
  }
  // The window is destroyed before the data module it refers to, and both before the shared values
  // are reset. The company, the environment setting and the application's tag belong to the whole
  // process, so leaving them set would carry them into the next test.
  ~HandOversWindow() override {
    window_.reset();
    dtm_.reset();
    suite::gStParEmp.clear();
    ::unsetenv(rt::SecretBox::kKeySetting);
    ui::Application().SetTag(0);
  }

  // Signs in, chooses company 1 and lists its contracts, on contract 1.
  void Open() {
    // The shared sign-in values are set before the data module and the window are built, and the
    // connection is attached to the server before FormCreate runs.
    suite::gStParUsu = "ANA";
    suite::gStParPas = suite::TSecret("clave-secreta");
    suite::gStParEmp.clear();
    ui::Application().SetTag(0);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    window_->cmbEmpresa.SetCodigo("1");
    window_->DBQbe1.Zquery("");
    // Puts the cursor on contract 1, the row SaveNewSalary edits. A failed ASSERT leaves just this
    // function, so the calling test would still go on.
    ASSERT_TRUE(dtm_->QryNmContr().Locate("nro_cont", rt::Variant("1")));
    // Queued here, ahead of what the test and SaveNewSalary add, because the save asks it first.
    // It covers one save per Open.
    dialogs_.ExpectMessage("Desea Cambiar la Fecha de Novedad?", ui::mrNo);
  }
  // Edits the contract's salary and saves it, as the window's navigator does
  // (keeping the novelty date, which the save asks about first, and the
  // career record, which the propagation asks about after the hand-overs to
  // the customer and the academic system).
  void SaveNewSalary(double salary) {
    // Queued last, just before the save, so a test that expects a dialog from its hand-over has to
    // queue it between Open and this call.
    dialogs_.ExpectMessage(
        "Está Modificando el Contrato.\r Desea Actualizar la Hoja de Vida Interna?", ui::mrNo);
    dtm_->QryNmContr().Edit();
    dtm_->QryNmContr().FieldByName("sue_basi").SetAsFloat(salary);
    dtm_->QryNmContr().Post();
  }
  // Gives the argument text of the first row recorded for `method`, or an empty string when
  // nothing was handed over.
  std::string Recorded(const std::string& method) {
    const data::TDataPacket rows = server_->GetRecords(
        "DtsPTemporal", "SELECT ARG_HAND FROM ZN_HANDOVER WHERE MET_HAND = '" + method + "'",
        data::TParams());
    return rows.RowCount() == 0 ? std::string() : rows.At(0, 0).AsString();
  }

  fixtures::SuiteModules suite_modules_;
  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

TEST_F(HandOversWindow, SavingALecturersContractRecordsItsJsonForTheAcademicSystem) {
  // The row that marks module QO as installed; it is in place before Open.
  InsertRow(*server_, "GN_MODUL",
            {{"INI_MODU", "QO"}, {"NOM_MODU", "Académico"}, {"INS_MODU", "S"}});
  Open();
  // Sits between the novelty question queued by Open and the career-record question queued by
  // SaveNewSalary, which is the order the save shows them in.
  dialogs_.ExpectMessageBox("Respuesta del servicio en Quorlan: ", "Definición de Contratos",
                            ui::TMsgDlgType::Information, ui::mbOK, ui::mrOk);
  SaveNewSalary(2500);
  // Parsing an empty text would throw, so a missing hand-over is reported here first.
  ASSERT_FALSE(Recorded("IntegQuorlan").empty());
  // The recorded argument is an array holding one string, not an object. The lecturer's JSON is
  // therefore compared character by character, and the order of its keys counts.
  EXPECT_EQ(nlohmann::json::parse(Recorded("IntegQuorlan")), nlohmann::json::array({kGolden}));
}

TEST_F(HandOversWindow, AServiceRowPointingAtThePeerMakesItReceiveTheEmployee) {
  // Started before the service row is stored, because the row needs the peer's own address.
  fixtures::HttpPeer peer;
  InsertRow(*server_, "GN_WEBSE",
            {{"COD_EMPR", 1},
             {"TIP_SERV", "S"},
             {"WES_URLU", peer.Url("/valtor")},
             {"BDE_USER", "integra"},
             {"BDE_PASS", fixtures::SealedPassword("ClaveBD#1")}});
  Open();
  SaveNewSalary(2500);
  // A single save must give a single request; the ASSERT also guards the index used below.
  ASSERT_EQ(peer.Requests().size(), 1u);
  const nlohmann::json call = nlohmann::json::parse(peer.Requests()[0].Body);
  EXPECT_EQ(call["funcion"], "InsertEmpl");
  EXPECT_EQ(call["argumentos"]["NOM_EMPL"], "LUCIA DEL MAR");
  // The password travels as an object rather than as text. Its length is that of the unsealed
  // password, 9 characters, which shows that the stored value was opened before the call.
  EXPECT_EQ(call["argumentos"]["BDE_PASS"]["longitud"], 9);
  // Searches the whole body, so the plain password may not appear under another key either.
  EXPECT_EQ(peer.Requests()[0].Body.find("ClaveBD#1"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(HandOversWindow, TheCompanysVariableSendsTheEmployeeThroughTheWindowsServerFunction) {
  // Country 0 and company 0 in the row, yet the value S takes effect for company 1, which Open
  // selects.
  InsertRow(*server_, "GN_PELMF",
            {{"COD_VARI", "Z0000257"}, {"PAI_VARI", 0}, {"EMP_VARI", 0}, {"VAL_VARI", "S"}});
  Open();
  SaveNewSalary(2500);
  // The record is an array of three arguments, the second of which is itself JSON text; hence the
  // second parse below.
  const nlohmann::json call = nlohmann::json::parse(Recorded("IntegraTessivar"));
  ASSERT_EQ(call.size(), 3u);
  EXPECT_EQ(call[0], "T");
  const nlohmann::json employee = nlohmann::json::parse(call[1].get<std::string>());
  // NombreCompleto holds NOM_EMPL alone, without the surnames stored in APE_EMPL.
  EXPECT_EQ(employee["NombreCompleto"], "LUCIA DEL MAR");
  EXPECT_EQ(employee["TipoNovedad"], 1);
  EXPECT_EQ(call[2], kEmployee);
}

}  // namespace
