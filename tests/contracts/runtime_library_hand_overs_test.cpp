// The saved contract's employee handed over through the run-time libraries:
// the counterparties of the accounting system, the external system Valtor,
// the workflow product Tarvonix and the directory of accounts. Read back from
// the loopback HTTP peer, the libraries' record file and the dialogs shown;
// no stored or clear password reaches any of them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "contracts/HandOverWorld.h"
#include "fixtures/HttpPeer.h"

namespace {

using contractstest::HandOverWorld;
using contractstest::kHandOverEmployee;

// Nine characters long; the tests expect that length in place of the password.
constexpr const char* kDatabasePassword = "ClaveBD#1";
constexpr const char* kDirectoryPassword = "Direct0rio$";

// The calls a peer received, as JSON objects.
std::vector<nlohmann::json> Calls(const fixtures::HttpPeer& peer) {
  // Keeps the peer's order, which the tests rely on when they index the result. A body that is not
  // JSON throws from parse and fails the test.
  std::vector<nlohmann::json> calls;
  for (const fixtures::HttpRequest& request : peer.Requests())
    calls.push_back(nlohmann::json::parse(request.Body));
  return calls;
}
// The lines of the record file, as JSON objects.
std::vector<nlohmann::json> Lines(const HandOverWorld& world) {
  // The file holds one JSON object per line. Empty pieces, such as the one after a final line
  // break, are skipped because parse would throw on them.
  std::vector<nlohmann::json> lines;
  for (const std::string& line : rt::Split(world.Recorded(), '\n'))
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// --- Counterparties -----------------------------------------------------------

struct CounterpartyTest : ::testing::Test {
  HandOverWorld world{1};
  fixtures::HttpPeer peer;

  // Cost centre 10 gets its counterpart REL-10, without which the hand-over fails. The contract
  // starts on post C01, so saving C02 counts as a change of post.
  void Prepare(const std::string& url) {
    world.Service("X", url);
    world.Insert("NM_NCRCO", {{"COD_EMPR", 1}, {"COD_CCOS", 10}, {"COD_CREL", "REL-10"}});
    world.Employee();
    world.Contract({{"COD_CARG", "C01"}, {"COD_CCOS", 10}, {"COD_FREP", 7.0}});
  }
  void SaveChanging(const char* field, const rt::Variant& value) {
    // An exception thrown by the hand-over comes out through SaveEdited, and SaveFailure depends
    // on that.
    world.SaveEdited([&](data::TDataSet& c) { c.FieldByName(field).SetValue(value); },
                     [&] { world.module->HandOverCounterparties(); });
  }
  // Returns the text of the failure, or an empty string when the save went through, so comparing
  // it with a message also detects a missing failure.
  std::string SaveFailure(const char* field, const rt::Variant& value) {
    try {
      SaveChanging(field, value);
    } catch (const rt::Exception& error) {
      return error.what();
    }
    return "";
  }
};

TEST_F(CounterpartyTest, AChangedPostSendsTheCounterpartyToTheService) {
  Prepare(peer.Url("/terceros"));
  SaveChanging("cod_carg", "C02");
  const auto calls = Calls(peer);
  // Must be an ASSERT: the lines below index the first call and would read past the end of an
  // empty list.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(peer.Requests()[0].Method, "POST");
  EXPECT_EQ(peer.Requests()[0].Target, "/terceros");
  EXPECT_EQ(calls[0]["funcion"], "CrearTerceros");
  const nlohmann::json& args = calls[0]["argumentos"];
  EXPECT_EQ(args["WES_SERV"], "servicio");
  EXPECT_EQ(args["codigo"], "J-123") << "the company's RIF";
  EXPECT_EQ(args["cod_empl"], kHandOverEmployee);
  EXPECT_EQ(args["apellidos"], "PEREZ GOMEZ");
  EXPECT_EQ(args["nombres"], "ANA MARIA");
  EXPECT_EQ(args["COD_CREL"], "REL-10");
  EXPECT_EQ(args["cod_carg"], "C02");
  EXPECT_EQ(args["SEX_EMPL"], "F");
  EXPECT_EQ(args["EST_CIVI"], "C");
}

TEST_F(CounterpartyTest, OnlyANewContractOrAChangeOfBossPostCostCentreOrRelatedPostSendsIt) {
  Prepare(peer.Url());
  // The change to cost centre 20 needs a counterpart of its own, or that save would stop with an
  // error instead of sending.
  world.Insert("NM_NCRCO", {{"COD_EMPR", 1}, {"COD_CCOS", 20}, {"COD_CREL", "REL-20"}});
  world.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 8}, {"NOM_EMPL", "JEFE"}});
  world.Insert("NM_CAREL", {{"COD_EMPR", 1}, {"COD_CARE", "C09"}, {"CAR_ACTI", "S"}});
  // Salary and remarks are not among the watched fields, so neither save may reach the peer.
  SaveChanging("sue_basi", 2000.0);
  SaveChanging("obs_erv2", "otra observación");
  EXPECT_EQ(peer.Requests().size(), 0u) << "other fields changed";
  SaveChanging("cod_frep", 8.0);
  SaveChanging("cod_ccos", 20);
  SaveChanging("COD_CARE", "C09");
  // The peer keeps its requests, so the counts add up: one each for boss, cost centre and related
  // post makes 3, and the new contract below makes 4.
  EXPECT_EQ(peer.Requests().size(), 3u);
  world.SaveNew([](data::TDataSet& c) { c.FieldByName("cod_ccos").SetAsInteger(10); },
                [&] { world.module->HandOverCounterparties(); });
  EXPECT_EQ(peer.Requests().size(), 4u);
}

TEST_F(CounterpartyTest, WithoutAnAddressTheCallIsRecorded) {
  // An empty address still counts as a configured service: the call goes to the record file
  // instead of the peer.
  Prepare("");
  SaveChanging("cod_carg", "C02");
  const auto lines = Lines(world);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["biblioteca"], "ZInMorvi");
  EXPECT_EQ(lines[0]["argumentos"]["COD_CREL"], "REL-10");
  EXPECT_TRUE(lines[0].contains("fecha"));
}

TEST_F(CounterpartyTest, FailuresStopWithTheCounterpartyPrefix) {
  Prepare(peer.Url());
  // An HTTP 200 is not enough: a "resultado" of 1 is a refusal, and its "mensaje" becomes the text
  // after the prefix.
  peer.Answer({200, R"({"resultado":1,"mensaje":"Tercero bloqueado"})"});
  EXPECT_EQ(SaveFailure("cod_carg", "C02"), "Problemas Creando Terceros MRV: Tercero bloqueado");
  peer.Answer({500, "caído"});
  // Every attempt uses a post not tried before (C02, C03, C04), so each save counts as a change of
  // post and reaches the hand-over. For a status such as 500 the text carries the code and not the
  // answer's body.
  EXPECT_EQ(SaveFailure("cod_carg", "C03"),
            "Problemas Creando Terceros MRV: El servicio respondió HTTP 500");
  // Without the counterpart row the failure names cost centre 10 and no longer depends on what the
  // peer answers.
  world.server->Execute("DELETE FROM NM_NCRCO");
  EXPECT_EQ(SaveFailure("cod_carg", "C04"),
            "Problemas Creando Terceros MRV: No se encuentra homologación para el Centro de "
            "Costos: 10");
}

TEST_F(CounterpartyTest, WithoutTheServiceNothingRunsAndWithoutTheLibraryAWarningShows) {
  world.Insert("NM_NCRCO", {{"COD_EMPR", 1}, {"COD_CCOS", 10}, {"COD_CREL", "REL-10"}});
  world.Employee();
  world.Contract({{"COD_CCOS", 10}});
  // The libraries are gone from the start, but no service row exists yet. The first save therefore
  // has nothing to hand over and no warning is expected for it.
  world.LibrariesOnly({});
  SaveChanging("cod_carg", "C02");
  world.Service("X", peer.Url());
  // Now that the service exists, the missing library matters. The dialog is announced before the
  // save that shows it, and its text carries the full path that was tried.
  world.dialogs.ExpectMessage("La Librería ZInMorvi no ha sido encontrada: no existe " +
                                  world.module->LibraryFolder() +
                                  "/ZInMorvi.so\rNo se entregó la información al sistema externo.",
                              ui::TMsgDlgType::Warning, ui::mbOK, ui::mrOk);
  SaveChanging("cod_carg", "C03");
  // The warning replaces the hand-over: nothing is sent or recorded, and the save itself goes
  // through.
  EXPECT_EQ(peer.Requests().size(), 0u);
  EXPECT_EQ(world.Recorded(), "");
}

TEST_F(CounterpartyTest, ALibraryWithoutTheEntryPointFailsTheHandOver) {
  Prepare(peer.Url());
  // The second name of the pair is the one the module looks for. A library is found under it, but
  // without CrearTerceros, so the hand-over fails at the entry point and not with the
  // missing-library warning.
  world.LibrariesOnly({{"ZTvService", "ZInMorvi"}});
  const std::string failure = SaveFailure("cod_carg", "C02");
  // rfind with position 0 tests only the beginning of the text; the remainder is left open and
  // printed on failure.
  EXPECT_EQ(failure.rfind("Problemas Creando Terceros MRV: missing entry point 'CrearTerceros'", 0),
            0u)
      << failure;
}

TEST_F(CounterpartyTest, Company466SendsTheRangeValueOfThePayrollClass) {
  // The fixture's own world is company 1, so this rule needs a second world and peer for company
  // 466.
  HandOverWorld w466{466};
  fixtures::HttpPeer peer466;
  w466.Service("X", peer466.Url());
  w466.Insert("NM_NCRCO", {{"COD_EMPR", 466}, {"COD_CCOS", 10}, {"COD_CREL", "R"}});
  // Payroll class 5 lies within 1 to 5, upper bound included, and gets the value 7, sent as "700".
  // Class 9 lies outside and is used below for the missing range.
  w466.Insert("NM_DERAN", {{"COD_EMPR", 466},
                           {"COD_RANG", 777},
                           {"VAL_INIC", 1.0},
                           {"VAL_FINA", 5.0},
                           {"VAL_RANG", 7.0}});
  w466.Employee();
  w466.Contract({{"COD_CCOS", 10}, {"COD_TNOM", 5}});
  w466.SaveEdited([](data::TDataSet& c) { c.FieldByName("cod_carg").SetAsString("C02"); },
                  [&] { w466.module->HandOverCounterparties(); });
  ASSERT_EQ(peer466.Requests().size(), 1u);
  EXPECT_EQ(Calls(peer466)[0]["argumentos"]["codigo"], "700")
      << "the value fitted to three characters by the suite's utility";

  // Runs the hand-over on an edited record without saving it. Both paths cancel the edit, so the
  // next call starts again from the stored contract; an empty result means that nothing failed.
  auto failureFor = [&](const std::function<void(data::TDataSet&)>& change) {
    w466.module->QryNmContr().Edit();
    change(w466.module->QryNmContr());
    // cod_tnom is not one of the fields whose change triggers the hand-over, so the record is
    // marked as a new contract to make it run.
    w466.module->gBoContratoNuevo = true;
    try {
      w466.module->HandOverCounterparties();
    } catch (const rt::Exception& error) {
      w466.module->QryNmContr().Cancel();
      return std::string(error.what());
    }
    w466.module->QryNmContr().Cancel();
    return std::string();
  };
  EXPECT_EQ(failureFor([](data::TDataSet& c) { c.FieldByName("cod_tnom").Clear(); }),
            "Problemas Creando Terceros MRV: La clase de nómina no puede estar vacía");
  EXPECT_EQ(failureFor([](data::TDataSet& c) { c.FieldByName("cod_tnom").SetAsInteger(9); }),
            "Problemas Creando Terceros MRV: No existe el rango asociado a 9");
}

// --- Employee to Valtor -----------------------------------------------------------

struct ValtorTest : ::testing::Test {
  HandOverWorld world{1};
  fixtures::HttpPeer peer;
  // Prepare reads this member when it is called, so a test that wants another stored password must
  // replace it first.
  std::string storedPassword = fixtures::SealedPassword(kDatabasePassword);

  void Prepare(const std::string& url) {
    world.Service("S", url,
                  {{"BDE_SERV", "srv-valtor"},
                   {"BDE_NOBD", "valtor"},
                   {"BDE_USER", "integra"},
                   {"BDE_PASS", storedPassword},
                   {"BDE_MOTO", "MSSQL"}});
    // Residence and birthplace are different towns, so swapping the two divisions would show in
    // the call.
    world.Division(169, 5, 1, 0, "MEDELLIN");
    world.Division(169, 11, 1, 0, "BOGOTA");
    world.Insert(
        "BI_DATAD",
        {{"COD_EMPR", 1}, {"COD_EMPL", kHandOverEmployee}, {"GRU_SANG", "O"}, {"FAC_SANG", "RH+"}});
    world.Employee({{"PAI_RESI", 169},
                    {"DTO_RESI", 5},
                    {"MPI_RESI", 1},
                    {"PAI_NACI", 169},
                    {"DTO_NACI", 11},
                    {"MPI_NACI", 1},
                    {"BOX_MAIL", "ana.perez"},
                    {"TEL_TRAB", "555"},
                    {"EEE_MAIL", "ana@example.org"}});
    world.Contract({{"COD_CARG", "C01"}, {"COD_FREP", 7.0}});
  }
  // Saves the contract without expiry date, with a salary of its own each time.
  void Save() {
    // The salary rises with each call, 1001 and then 1002, so every save really changes the
    // contract.
    const double salary = 1000 + ++saves;
    world.SaveEdited(
        [salary](data::TDataSet& c) {
          // Without an expiry date the hand-over has to take its end date from the change time.
          c.FieldByName("fec_venc").Clear();
          c.FieldByName("sue_basi").SetAsFloat(salary);
        },
        [&] { world.module->HandOverEmployeeAndDirectory(); });
  }
  int saves = 0;
};

TEST_F(ValtorTest, TheEmployeeGoesToTheServiceWithThePasswordAsItsLengthOnly) {
  Prepare(peer.Url("/empleados"));
  Save();
  const auto calls = Calls(peer);
  ASSERT_EQ(calls.size(), 1u);
  const nlohmann::json& args = calls[0]["argumentos"];
  EXPECT_EQ(calls[0]["funcion"], "InsertEmpl");
  EXPECT_EQ(args["tipo"], "C");
  EXPECT_EQ(args["ciudad_residencia"], "MEDELLIN");
  EXPECT_EQ(args["ciudad_nacimiento"], "BOGOTA");
  EXPECT_EQ(args["BOX_MAIL"], "ana.perez");
  EXPECT_EQ(args["extension"], "555");
  // The boss is stored as the number 7.0 but travels as the text "7", as the employee's code does
  // as "1001".
  EXPECT_EQ(args["cod_frep"], "7");
  EXPECT_EQ(args["GRU_SANG"], "O");
  EXPECT_EQ(args["BDE_USER"], "integra");
  // The whole value is compared, so the object may hold the length 9 and nothing else.
  EXPECT_EQ(args["BDE_PASS"],
            nlohmann::json({{"longitud", std::string(kDatabasePassword).size()}}));
  EXPECT_EQ(args["cod_empl"], "1001");
  // A contract without expiry sends its own change time as the end date.
  EXPECT_EQ(args["fecha_fin"], args["act_hora"]);
  // Two zeros would also satisfy the comparison above, so the time has to be positive as well.
  EXPECT_GT(args["act_hora"].get<double>(), 0);
  EXPECT_EQ(peer.Requests()[0].Body.find(kDatabasePassword), std::string::npos);
  // The stored, sealed form must stay out of the request just as the clear one does.
  EXPECT_EQ(peer.Requests()[0].Body.find(storedPassword), std::string::npos);
}

TEST_F(ValtorTest, WithoutAnAddressTheCallIsRecorded) {
  Prepare("");
  Save();
  const auto lines = Lines(world);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["funcion"], "InsertEmpl");
  // Nine is the length of the clear password, not of its sealed form, and the record file gets no
  // more than that.
  EXPECT_EQ(lines[0]["argumentos"]["BDE_PASS"]["longitud"], 9);
}

TEST_F(ValtorTest, APasswordStoredUnderAnotherKeyStopsTheHandOver) {
  ::setenv(rt::SecretBox::kKeySetting, "otra clave", 1);
  // Sealed under another key; the installation's key is put back before Prepare stores the result.
  // The hand-over then meets a password that it cannot open.
  storedPassword = fixtures::SealedPassword(kDatabasePassword);
  ::setenv(rt::SecretBox::kKeySetting, contractstest::kInstallationKey, 1);
  Prepare(peer.Url());
  // The exception leaves the save, unlike in the directory part, where the same problem is shown
  // in a dialog and the save goes on.
  EXPECT_THROW(Save(), rt::Exception);
  EXPECT_EQ(peer.Requests().size(), 0u);
}

TEST_F(ValtorTest, AnEmployeeNotFoundIsNotHandedOver) {
  Prepare(peer.Url());
  world.module->QryNmContr().Edit();
  // Points the hand-over at a code for which no employee is stored. It must return without an
  // exception and without a call.
  world.module->gExCodEmpl = 999;
  world.module->HandOverEmployeeAndDirectory();
  world.module->QryNmContr().Cancel();
  EXPECT_EQ(peer.Requests().size(), 0u);
}

TEST_F(ValtorTest, AMissingLibraryWarnsAndAMissingEntryPointStopsTheHandOver) {
  Prepare(peer.Url());
  world.LibrariesOnly({});
  world.dialogs.ExpectMessage("La Librería ZInterValtor no ha sido encontrada: no existe " +
                                  world.module->LibraryFolder() +
                                  "/ZInterValtor.so\rNo se entregó la información al sistema "
                                  "externo.",
                              ui::TMsgDlgType::Warning, ui::mbOK, ui::mrOk);
  // With the library missing, the save shows the warning and continues.
  Save();
  // Puts a library without InsertEmpl under the expected name. Loading then succeeds, and the
  // exception about the entry point leaves the save.
  world.LibrariesOnly({{"ZInMorvi", "ZInterValtor"}});
  try {
    Save();
    // ADD_FAILURE does not leave the test, so the check that nothing was sent still runs.
    ADD_FAILURE() << "the save went on";
  } catch (const rt::EMissingEntryPoint& error) {
    EXPECT_NE(std::string(error.what()).find("'InsertEmpl'"), std::string::npos) << error.what();
  }
  EXPECT_EQ(peer.Requests().size(), 0u);
}

// --- Employee to Tarvonix -------------------------------------------------------------

struct TarvonixTest : ::testing::Test {
  HandOverWorld world{402};
  fixtures::HttpPeer peer;

  // The dependency is given as text because NM_SAPCO can hold values that are not numbers. "77" is
  // sent as the integer 77, while "A7" serves to make the conversion fail. Work centre 3 leads to
  // office 12.
  void Prepare(const std::string& url, const char* dependency = "77") {
    world.Service("P", url);
    world.Insert("NM_SAPCO", {{"COD_EMPR", 402}, {"COD_CCOS", 10}, {"COD_CSAP", dependency}});
    world.Insert("NM_CENTP", {{"COD_EMPR", 402}, {"COD_CENP", 3}, {"COD_LOCA", 12}});
    world.Employee();
    world.Contract({{"COD_CCOS", 10}, {"COD_CENP", 3}});
  }
  void SaveEdited() {
    world.SaveAnotherSalary([&] { world.module->HandOverEmployeeAndDirectory(); });
  }
  // Adds the prefix and title shared by all the answers, so callers give only the part that
  // depends on the status.
  void ExpectShown(const std::string& message) {
    world.dialogs.ExpectMessageBox("Tarvonix: " + message, "Tarvonix E.D.",
                                   ui::TMsgDlgType::Information, ui::mbOK, ui::mrOk);
  }
};

TEST_F(TarvonixTest, EachStatusOfAnUpdateIsShownInWords) {
  Prepare(peer.Url());
  // The numbers in the texts are the values sent: state 1, dependency 77, office 12. Blanks around
  // a status are ignored, and one without a text of its own, such as 9, is shown as it came.
  const std::pair<const char*, std::string> cases[] = {
      {"1", "1 - No existe IdEstado = 1"},
      {"2", "2 - No existe IdDependencia = 77"},
      {"3", "3 - No existe IdOficina = 12"},
      {"4", "4 - Ya existe el documento que se desea actualizar."},
      {" 5 ", "5 - Registro actualizado con éxito."},
      {"9", "9"},
  };
  for (const auto& [status, message] : cases) {
    // Answer and expected dialog must both be set before the save, which makes the call and shows
    // the result at once.
    peer.Answer({200, nlohmann::json({{"estado", status}}).dump()});
    ExpectShown(message);
    SaveEdited();
  }
  const auto calls = Calls(peer);
  // One call per case; every save changes the salary, so none is skipped.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0]["funcion"], "ActualizarEmpleado");
  EXPECT_EQ(calls[0]["argumentos"]["documento"], "1001");
  EXPECT_EQ(calls[0]["argumentos"]["nombre"], "PEREZ GOMEZ ANA MARIA");
  EXPECT_EQ(calls[0]["argumentos"]["COD_CSAP"], 77);
  EXPECT_EQ(calls[0]["argumentos"]["COD_LOCA"], 12);
  EXPECT_EQ(calls[0]["argumentos"]["estado"], 1);
  EXPECT_EQ(calls[0]["argumentos"]["COD_INTE"], "E-7");
}

TEST_F(TarvonixTest, ANewContractIsInsertedAndItsStatusWithBlanksReadsAsSuccess) {
  Prepare(peer.Url());
  peer.Answer({200, R"({"estado":" 4 "})"});
  // The same status reads differently by operation: 4 is success for an insert, but for an update
  // it means that the document already exists.
  ExpectShown("4 - Registro creado con éxito.");
  world.SaveNew(
      [](data::TDataSet& c) {
        // The new record needs both centres so that its dependency and office can be looked up.
        c.FieldByName("cod_ccos").SetAsInteger(10);
        c.FieldByName("cod_cenp").SetAsInteger(3);
      },
      [&] { world.module->HandOverEmployeeAndDirectory(); });
  ASSERT_EQ(peer.Requests().size(), 1u);
  EXPECT_EQ(Calls(peer)[0]["funcion"], "InsertarEmpleado");
}

TEST_F(TarvonixTest, WithoutAnAddressTheCallIsRecordedAndReadsAsDone) {
  Prepare("");
  // A call that is only recorded is reported as a successful update, status 5.
  ExpectShown("5 - Registro actualizado con éxito.");
  SaveEdited();
  ASSERT_EQ(Lines(world).size(), 1u);
  EXPECT_EQ(Lines(world)[0]["biblioteca"], "ZTvService");
}

TEST_F(TarvonixTest, AFailureIsShownAsAnErrorAndTheSaveGoesOn) {
  // "A7" cannot become an integer, so the hand-over fails before anything is sent. The failure
  // ends in an error dialog and does not leave the save.
  Prepare(peer.Url(), "A7");
  world.dialogs.ExpectMessage("'A7' is not a valid integer value", ui::TMsgDlgType::Error, ui::mbOK,
                              ui::mrOk);
  SaveEdited();
  EXPECT_EQ(peer.Requests().size(), 0u);
  // With a valid dependency the call is made, and the HTTP 404 arrives as an ordinary answer: an
  // information box with the usual prefix, not an error.
  world.server->Execute("UPDATE NM_SAPCO SET COD_CSAP = '77'");
  peer.Answer({404, ""});
  ExpectShown("El servicio respondió HTTP 404");
  SaveEdited();
}

TEST_F(TarvonixTest, OnlyCompany402HandsItsEmployeesToTarvonix) {
  HandOverWorld other{1};
  fixtures::HttpPeer otherPeer;
  // The service is configured for company 1 too, so only the company number can keep the call
  // back.
  other.Service("P", otherPeer.Url());
  other.Employee();
  other.Contract();
  other.SaveAnotherSalary([&] { other.module->HandOverEmployeeAndDirectory(); });
  EXPECT_EQ(otherPeer.Requests().size(), 0u);
}

TEST_F(TarvonixTest, AMissingLibraryWarnsAndAMissingEntryPointIsShownAsAnError) {
  Prepare(peer.Url());
  world.LibrariesOnly({});
  world.dialogs.ExpectMessage("La Librería ZTvService no ha sido encontrada: no existe " +
                                  world.module->LibraryFolder() +
                                  "/ZTvService.so\rNo se entregó la información al sistema "
                                  "externo.",
                              ui::TMsgDlgType::Warning, ui::mbOK, ui::mrOk);
  SaveEdited();
  // The library is present but lacks ActualizarEmpleado. Here this becomes an error dialog and the
  // save continues, while in the Valtor hand-over the same condition throws out of the save.
  world.LibrariesOnly({{"ZInMorvi", "ZTvService"}});
  world.dialogs.ExpectMessage("missing entry point 'ActualizarEmpleado' in library '" +
                                  world.module->LibraryFolder() + "/ZTvService.so'",
                              ui::TMsgDlgType::Error, ui::mbOK, ui::mrOk);
  SaveEdited();
  EXPECT_EQ(peer.Requests().size(), 0u);
}

// --- Directory entry ------------------------------------------------------------------

struct DirectoryTest : ::testing::Test {
  HandOverWorld world{107};
  // The directory password is stored in the packed form, the database password in the sealed one.
  std::string storedPassword = fixtures::PackedPassword(kDirectoryPassword);

  // The account is stored with blanks around it and must reach the library trimmed, as
  // "svc-contratos". Mailbox and domain vary because an empty mailbox ends the hand-over early and
  // the domain is quoted in a dialog.
  void Prepare(const char* mailbox = "ana.perez", const char* domain = "corp.local") {
    world.Insert("GN_PSEGU", {{"ADI_CONT", "N"},
                              {"PER_MOUS", "N"},
                              {"NOM_DOMI", domain},
                              {"USE_APLI", " svc-contratos "},
                              {"PAS_APLI", storedPassword}});
    world.Insert("BI_CARGO", {{"COD_EMPR", 107}, {"COD_CARG", "C01"}, {"NOM_CARG", "ANALISTA"}});
    // Only renames cost centre 10, so it relies on the world having created that row for company
    // 107.
    world.server->Execute(
        "UPDATE GN_CCOST SET NOM_CCOS = 'NOMINA' WHERE COD_EMPR = 107 AND COD_CCOS = 10");
    world.Employee({{"BOX_MAIL", mailbox}, {"TEL_TRAB", "4321"}});
    world.Contract({{"COD_CARG", "C01"}, {"COD_CCOS", 10}});
  }
  void Save() {
    world.SaveAnotherSalary([&] { world.module->HandOverEmployeeAndDirectory(); });
  }
};

TEST_F(DirectoryTest, TheEntryIsOpenedAndWrittenWithThePasswordAsItsLengthOnly) {
  Prepare();
  Save();
  const auto lines = Lines(world);
  // One save leaves two records in a fixed order: the entry is opened first and written second.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["funcion"], "CrearEntradaDirectorio");
  EXPECT_EQ(lines[0]["argumentos"]["dominio"], "corp.local");
  EXPECT_EQ(lines[0]["argumentos"]["cuenta"], "svc-contratos");
  EXPECT_EQ(lines[0]["argumentos"]["clave"]["longitud"], std::string(kDirectoryPassword).size());
  EXPECT_EQ(lines[1]["funcion"], "ModificarActiveDirectory");
  EXPECT_EQ(lines[1]["argumentos"]["BOX_MAIL"], "ana.perez");
  EXPECT_EQ(lines[1]["argumentos"]["NOM_CARG"], "ANALISTA");
  // The extension is the work telephone with a prefix: 4321 becomes "Ext. 4321".
  EXPECT_EQ(lines[1]["argumentos"]["extension"], "Ext. 4321");
  EXPECT_EQ(lines[1]["argumentos"]["DtfNmbCosto"], "NOMINA");
}

TEST_F(DirectoryTest, WithoutAMailboxTheLibraryIsNotReached) {
  Prepare("");
  // With no library in the folder, a hand-over that went on would show the missing-library
  // warning. None is expected, so the mailbox must be checked first.
  world.LibrariesOnly({});
  Save();
  EXPECT_EQ(world.Recorded(), "");
}

TEST_F(DirectoryTest, AnAccountNotConfiguredStopsThePropagation) {
  // A password of a single blank counts as not configured even though domain and account are
  // filled.
  world.Insert("GN_PSEGU", {{"NOM_DOMI", "corp.local"}, {"USE_APLI", "svc"}, {"PAS_APLI", " "}});
  world.Employee({{"BOX_MAIL", "ana.perez"}});
  world.Contract();
  try {
    // This failure leaves the save as an exception, whereas failures further inside the directory
    // part are only shown.
    Save();
    FAIL() << "the save went on";
  } catch (const rt::Exception& error) {
    EXPECT_STREQ(error.what(), "No está parametrizado el acceso al Directorio Activo en ZAdSeg12.");
  }
}

TEST_F(DirectoryTest, TheDirectorysAnswerIsShownWithTheDomainQuoted) {
  Prepare("ana.perez", "corp'local");
  ::unsetenv("ZN_HANDOVER_FILE");
  // The apostrophe in the domain is doubled inside the quotes, so corp'local appears as
  // 'corp''local'. With neither an address nor a record file the library can only answer with a
  // text, which is shown as information.
  world.dialogs.ExpectMessage(
      "Active Directory: 'corp''local'\r\n\r\nEl servicio no tiene dirección ni archivo de "
      "registro (ZN_HANDOVER_FILE)",
      ui::TMsgDlgType::Information, ui::mbOK, ui::mrOk);
  Save();
}

TEST_F(DirectoryTest, FailuresInsideTheDirectoryPartAreShownAndTheSaveGoesOn) {
  Prepare();
  world.dialogs.ExpectMessage(
      "Error al actualizar Directorio Activo: \r\nLa clave guardada no se pudo descifrar con la "
      "clave de la instalación.",
      ui::TMsgDlgType::Error, ui::mbOK, ui::mrOk);
  ::setenv(rt::SecretBox::kKeySetting, "otra clave", 1);
  // The password was packed under the installation's key, so saving under another key cannot open
  // it. The key is restored right after, leaving the missing library as the only cause of the
  // second dialog.
  Save();
  ::setenv(rt::SecretBox::kKeySetting, contractstest::kInstallationKey, 1);
  world.LibrariesOnly({});
  world.dialogs.ExpectMessage(
      "La Librería Brisela.ActiveDirectory no ha sido encontrada: no existe " +
          world.module->LibraryFolder() +
          "/Brisela.ActiveDirectory.so\rNo se entregó la información al "
          "sistema externo.",
      ui::TMsgDlgType::Warning, ui::mbOK, ui::mrOk);
  Save();
  // Neither save got as far as a call to the library, so the file stays empty.
  EXPECT_EQ(world.Recorded(), "");
}

TEST_F(DirectoryTest, ALibraryWithoutTheEntryPointsSkipsTheirCalls) {
  Prepare();
  // A library without the two functions is not reported here: the calls are left out with no
  // dialog and no exception, unlike in the other hand-overs.
  world.LibrariesOnly({{"ZInMorvi", "Brisela.ActiveDirectory"}});
  Save();
  EXPECT_EQ(world.Recorded(), "");
}

// --- No password anywhere ----------------------------------------------------------------

TEST(StoredPasswords, NoHandOverShowsRecordsOrSendsAPassword) {
  HandOverWorld world{107};
  fixtures::HttpPeer peer;
  const std::string database = fixtures::SealedPassword(kDatabasePassword);
  const std::string directory = fixtures::PackedPassword(kDirectoryPassword);
  // Both service rows share one peer, so its requests together hold everything sent over HTTP.
  world.Service("S", peer.Url(), {{"BDE_USER", "integra"}, {"BDE_PASS", database}});
  world.Service("X", peer.Url(), {{"BDE_PASS", database}});
  world.Insert("NM_NCRCO", {{"COD_EMPR", 107}, {"COD_CCOS", 10}, {"COD_CREL", "R"}});
  world.Insert("GN_PSEGU", {{"NOM_DOMI", "corp"}, {"USE_APLI", "svc"}, {"PAS_APLI", directory}});
  world.Employee({{"BOX_MAIL", "ana.perez"}});
  world.Contract({{"COD_CCOS", 10}});
  world.module->gStPelmZ257 = "S";
  // Changing the post makes the counterparty hand-over run, and all three hand-overs follow in the
  // same save.
  world.SaveEdited([](data::TDataSet& c) { c.FieldByName("cod_carg").SetAsString("C02"); },
                   [&] {
                     world.module->HandOverToCustomerIntegration();
                     world.module->HandOverCounterparties();
                     world.module->HandOverEmployeeAndDirectory();
                   });
  // The service without an address records its call in the file.
  world.server->Execute("UPDATE GN_WEBSE SET WES_URLU = '' WHERE TIP_SERV = 'S'");
  // This second save sends the employee to the record file, so that path is searched for passwords
  // too.
  world.SaveAnotherSalary([&] { world.module->HandOverEmployeeAndDirectory(); });

  // Gathers every place where a password could surface: record file, server records, requests with
  // their headers, dialogs and errors shown by the window.
  std::string everything = world.Recorded() + world.ServerRecords();
  for (const fixtures::HttpRequest& request : peer.Requests())
    everything += request.Target + request.Headers + request.Body;
  for (const std::string& shown : world.dialogs.Shown()) everything += shown;
  for (const std::string& shown : world.window->shownErrors) everything += shown;
  // The counts guard the search below, which would also pass if no hand-over had run at all.
  ASSERT_EQ(peer.Requests().size(), 2u) << "the counterparty and the employee";
  // Two saves with two directory calls each make four lines, and the employee call without an
  // address makes the fifth.
  ASSERT_EQ(Lines(world).size(), 5u) << "directory twice, employee once";
  // Looks for the clear and the stored forms, and also for the packed form without its first two
  // characters, in case only that remainder leaks.
  for (const std::string& secret :
       {std::string(kDatabasePassword), database, std::string(kDirectoryPassword), directory,
        directory.substr(2)})
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
}

}  // namespace

namespace {

TEST(InstallationLibraryFolder, TheSettingNamesTheFolderTheLibrariesAreLoadedFrom) {
  fixtures::SuiteModules modules;
  // Without the setting the folder is the test program's own, which holds
  // no function library.
  ::unsetenv(contracts::kLibraryFolderSetting);
  // The constructor itself loads a library, so a folder without one already fails here.
  EXPECT_THROW(contracts::TDtmNmContr(), rt::Exception);
  // The added "/./" gives the module a path to tidy: the folder it reports must be normalised and
  // end in a single slash.
  const std::string folder = contractstest::LibraryFolder() + "/./";
  ::setenv(contracts::kLibraryFolderSetting, folder.c_str(), 1);
  contracts::TDtmNmContr module;
  ::unsetenv(contracts::kLibraryFolderSetting);
  // The setting has been removed again by now, so the module must have read it while it was
  // constructed.
  EXPECT_TRUE(module.gHndle.IsLoaded());
  EXPECT_EQ(
      module.LibraryFolder(),
      std::filesystem::path(contractstest::LibraryFolder()).lexically_normal().string() + "/");
}

}  // namespace
