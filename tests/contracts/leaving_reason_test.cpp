// What a saved contract's leaving reason and its changes set off: the mails,
// the retirement clearance and the exit record.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "contracts/MailWorld.h"
#include "rt/Text.h"

namespace {

using contractstest::MailWorld;
using ui::mrNo;
using ui::mrYes;

// Runs the step that follows a saved contract and checks its effects: mails sent, questions asked,
// and exit and clearance rows written. The constructor stores five leaving reasons of different
// types, of which only RET asks for an exit record. Save stores a contract, copies it into the
// module's snapshot, lets the test give that snapshot older values and then calls the step, which
// works out the changes by comparing the two. A test must therefore add its templates, parameters
// and expected dialogs before calling Save.
struct LeavingWorld : MailWorld {
  LeavingWorld() {
    const std::tuple<const char*, const char*, const char*> reasons[] = {{"ING", "I", "N"},
                                                                         {"RET", "R", "S"},
                                                                         {"ASC", "A", "N"},
                                                                         {"TRA", "T", "N"},
                                                                         {"OTR", "X", "N"}};
    for (const auto& [code, type, exitRecord] : reasons)
      Insert("NM_MDEJA", {{"COD_EMPR", kCompany},
                          {"COD_MDEJ", code},
                          {"TIP_MDEJ", type},
                          {"ENT_RETI", exitRecord}});
  }

  // Stores the contract, takes it as the snapshot and lets `before` give the
  // snapshot its earlier values; then runs the step as the save does.
  void Save(const fixtures::Row& values, bool inserted,
            const std::function<void(contracts::TContrato&)>& before = {}) {
    data::TDataSet& contract = StoreContract(values);
    // The snapshot starts out equal to the stored contract, so by default nothing has changed.
    // Only what `before` overwrites counts as a change: a snapshot salary of 1000 against a stored
    // 2000 is a salary change.
    contracts::TContrato& snapshot = module->RegistroContrato;
    snapshot.cod_mdej = contract.FieldByName("cod_mdej").AsString();
    snapshot.cod_carg = contract.FieldByName("cod_carg").AsString();
    snapshot.cod_ccos = static_cast<int16_t>(contract.FieldByName("cod_ccos").AsInteger());
    snapshot.cod_cenp = static_cast<int16_t>(contract.FieldByName("cod_cenp").AsInteger());
    snapshot.arb_csuc = contract.FieldByName("ARB_CSUC").AsString();
    snapshot.arb_sucu = static_cast<int32_t>(contract.FieldByName("ARB_SUCU").AsInteger());
    snapshot.sue_basi = contract.FieldByName("sue_basi").AsFloat();
    // The boss is read from cod_frep but kept in the snapshot's cod_ferp; the two spellings name
    // the same value.
    snapshot.cod_ferp = contract.FieldByName("cod_frep").AsFloat();
    if (before) before(snapshot);
    module->gBoContratoNuevo = inserted;
    module->LeavingReasonAndChangeMails();
  }
  // The step again on the contract already stored and open.
  void SaveAgain() {
    // The snapshot isn't refreshed, so the step compares the same values as before, this time as
    // an update of an existing contract.
    module->gBoContratoNuevo = false;
    module->LeavingReasonAndChangeMails();
  }

  // The row has to be inserted before QryNmPadef is opened, and the set is opened here because
  // these tests call the step directly.
  void GenerateClearances() {
    Insert("NM_PADEF", {{"COD_EMPR", kCompany}, {"GEN_PASA", "S"}});
    data::TClientDataSet& parameters = module->DataSet("QryNmPadef");
    parameters.Params().ParamByName("P_COD_EMPR").Value = kCompany;
    parameters.Open();
  }
};

TEST(LeavingReason, WithoutReasonAHiringTemplateBringsAWarningAndNoHiringMail) {
  // The warning is expected only in the pass that has a hiring template. In both passes the salary
  // change must still send its own mail, so the missing reason doesn't stop the rest of the step.
  for (const bool hiringTemplate : {true, false}) {
    LeavingWorld world;
    if (hiringTemplate) {
      world.AddTemplate("IG", "Bienvenida", "SNN");
      world.dialogs.ExpectMessageBox("No ha seleccionado último Movimiento, No se enviará Correo",
                                     "Definición de Contratos", ui::TMsgDlgType::Warning, ui::mbOK,
                                     ui::mrOk);
    }
    world.AddTemplate("CS", "Sueldo");
    world.Save({{"SUE_BASI", 2000.0}}, false,
               [](contracts::TContrato& before) { before.sue_basi = 1000; });
    EXPECT_EQ(world.SentSubjects(), std::vector<std::string>{"Aviso CS"}) << hiringTemplate;
  }
}

TEST(LeavingReason, AHiringMailGoesToThePersonalMailboxWhenBothSalaryParametersSayYes) {
  struct Case {
    const char* ByCostCentre;
    const char* ShowsPersonal;
    const char* PersonalMail;
    const char* Expected;
  };
  // The personal address is used only when both parameters are "S" and the address isn't empty.
  // The second and third cases each break one of these conditions and fall back to the company
  // mailbox.
  const Case cases[] = {
      {"S", "S", "ana@casa.co", "ana@casa.co"},
      {"S", "N", "ana@casa.co", "ana@empresa.co"},
      {"S", "S", "", "ana@empresa.co"},
  };
  for (const Case& c : cases) {
    LeavingWorld world;
    world.Insert("SL_PARSL", {{"COD_EMPR", MailWorld::kCompany},
                              {"MAN_PXCC", c.ByCostCentre},
                              {"VIS_IPAC", c.ShowsPersonal}});
    world.Insert("BI_DATAD", {{"COD_EMPR", MailWorld::kCompany},
                              {"COD_EMPL", 1002.0},
                              {"BOX_MAIL", "ana@empresa.co"},
                              {"EEE_MAIL", c.PersonalMail}});
    world.AddTemplate("IG", "Bienvenida <<nomusua>>", "SNN");
    world.Save({{"COD_EMPL", 1002.0}, {"COD_MDEJ", "ING"}}, true);
    const auto mails = world.SentMails();
    ASSERT_EQ(mails.size(), 1u) << c.Expected;
    EXPECT_EQ(mails[0].Subject, "Aviso IG");
    // The <<nomusua>> mark in the template is replaced by the user's name, ADMIN.
    EXPECT_EQ(mails[0].Body, "Bienvenida ADMIN");
    EXPECT_EQ(mails[0].Recipients, c.Expected);
  }
}

TEST(LeavingReason, ARetirementReasonWritesTheExitRecordOnEverySave) {
  LeavingWorld world;
  world.AddTemplate("RT", "Retiro");
  world.Save({{"COD_MDEJ", "RET"},
              {"IND_ACTI", "R"},
              {"COD_CARG", "GER"},
              {"COD_FREP", MailWorld::kBoss},
              {"FEC_INGR", rt::EncodeDate(2024, 2, 1)},
              {"FEC_DEJA", rt::EncodeDate(2026, 3, 5)}},
             true);
  // Together with Save the step runs three times, yet one exit row is expected: each run replaces
  // the record instead of adding another.
  world.SaveAgain();
  world.SaveAgain();

  const data::TDataPacket rows = world.Select(
      "SELECT COD_EMPR, COD_EMPL, NRO_CONT, FEC_INGR, FEC_RETI, COD_CARG, COD_JEFE, COD_MDEJ, "
      "ACT_USUA, ACT_ESTA FROM BP_VENRE");
  ASSERT_EQ(rows.RowCount(), 1u);
  const rt::Variant expected[] = {1,
                                  1001.0,
                                  "C1",
                                  rt::EncodeDate(2024, 2, 1),
                                  rt::EncodeDate(2026, 3, 5),
                                  "GER",
                                  MailWorld::kBoss,
                                  "RET",
                                  "ADMIN",
                                  "A"};
  // The expected values mix numbers, texts and dates, so both sides are compared as text.
  for (size_t c = 0; c < std::size(expected); ++c)
    EXPECT_EQ(rows.At(0, c).AsString(), expected[c].AsString()) << c;
  // An unchanged contract sends no movement mail.
  EXPECT_TRUE(world.SentMails().empty());
}

TEST(LeavingReason, AnExitRecordThatCannotBeWrittenKeepsTheOldOne) {
  LeavingWorld world;
  world.Save({{"COD_MDEJ", "RET"}, {"IND_ACTI", "R"}}, true);
  world.server->Execute(
      "CREATE TRIGGER NO_EXITS BEFORE INSERT ON BP_VENRE "
      "BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
  // The trigger is created after the first save, so an exit row already exists. The refused insert
  // must raise, and the earlier row must still be there afterwards.
  EXPECT_THROW(world.SaveAgain(), rt::Exception);
  EXPECT_EQ(world.Select("SELECT * FROM BP_VENRE").RowCount(), 1u);
}

TEST(LeavingReason, ARetiredContractGetsItsClearanceAndTheMovementMailGoesToTheApprovers) {
  LeavingWorld world;
  world.GenerateClearances();
  world.RetirementWorkflow("C1", {"a@empresa.co", "b@empresa.co"});
  // The area names approver 4004 but has MAN_JEFI set to "S". The clearance detail must then carry
  // the contract's boss instead of 4004.
  world.Insert("NM_RCNAR", {{"COD_EMPR", MailWorld::kCompany},
                            {"COD_TNOM", 1},
                            {"COD_AREA", 3},
                            {"COD_EMAU", 4004.0},
                            {"MAN_JEFI", "S"}});
  world.AddTemplate("RT", "Retiro", "SSS", {"rrhh@empresa.co"});
  // The snapshot's reason is cleared, so RET counts as newly given. That makes this a movement
  // with a mail, unlike the unchanged retirement in the earlier test.
  world.Save({{"COD_MDEJ", "RET"}, {"IND_ACTI", "R"}, {"COD_FREP", MailWorld::kBoss}}, false,
             [](contracts::TContrato& before) { before.cod_mdej.clear(); });

  const auto mails = world.SentMails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].Subject, "Aviso RT");
  // The template lists its own recipient, but the mail goes to the two approvers of the retirement
  // workflow.
  EXPECT_EQ(mails[0].Recipients, "a@empresa.co,b@empresa.co");
  const data::TDataPacket header =
      world.Select("SELECT EST_PAZY, COD_MDEJ, COD_JEIN FROM NM_PAZYS WHERE NRO_CONT = 'C1'");
  ASSERT_EQ(header.RowCount(), 1u);
  EXPECT_EQ(header.At(0, 0).AsString(), "P");
  EXPECT_EQ(header.At(0, 1).AsString(), "RET");
  const data::TDataPacket detail = world.Select("SELECT COD_AREA, COD_EMAU FROM NM_DEPAZ");
  ASSERT_EQ(detail.RowCount(), 1u);
  EXPECT_EQ(detail.At(0, 1).AsFloat(), MailWorld::kBoss);
  EXPECT_EQ(world.Select("SELECT TIP_APLI FROM NM_SOLTR").RowCount(), 1u);
}

TEST(LeavingReason, TheMovementMailKindFollowsTheReasonsType) {
  struct Case {
    const char* Reason;
    const char* Kind;
  };
  // The kind comes from the type stored with the reason: type A gives "AS" and type T gives "TR".
  // Type X has no kind of its own, so its template is stored under an empty one.
  const Case cases[] = {{"ASC", "AS"}, {"TRA", "TR"}, {"OTR", ""}};
  for (const Case& c : cases) {
    LeavingWorld world;
    world.AddTemplate(c.Kind, "Movimiento", "SNN");
    // The reason is the same in the snapshot and in the contract; the movement is the change of
    // position from AUX to GER.
    world.Save({{"COD_MDEJ", c.Reason}, {"COD_CARG", "GER"}}, false,
               [](contracts::TContrato& before) { before.cod_carg = "AUX"; });
    // With an empty kind the expected text would end in a space, so it is trimmed to "Aviso".
    EXPECT_EQ(world.SentSubjects(),
              std::vector<std::string>{rt::TrimRight(std::string("Aviso ") + c.Kind)})
        << c.Reason;
  }
}

TEST(LeavingReason, TheSalaryMailIsSentAtOnceAndEachOtherChangeIsAskedFor) {
  LeavingWorld world;
  for (const char* kind : {"CS", "CC", "CG", "CJ"}) world.AddTemplate(kind, "Cambio", "SNN");
  // The questions are scripted in the order cost centre, position, boss. The salary has none
  // because its mail is sent without asking. The "no" for the position is what keeps "Aviso CG"
  // out of the final list.
  world.dialogs
      .ExpectMessageBox("¿Desea notificar el cambio de Centro de Costos a RRHH?",
                        "Definición de Contratos", ui::TMsgDlgType::Confirmation, ui::mbYesNo,
                        mrYes)
      .ExpectMessageBox("¿Desea notificar el cambio de Cargo a RRHH?", "Definición de Contratos",
                        ui::TMsgDlgType::Confirmation, ui::mbYesNo, mrNo)
      .ExpectMessageBox("¿Desea notificar el cambio de Jefe a RRHH?", "Definición de Contratos",
                        ui::TMsgDlgType::Confirmation, ui::mbYesNo, mrYes);
  world.Save({{"SUE_BASI", 2000.0},
              {"COD_CCOS", 10},
              {"COD_CARG", "GER"},
              {"COD_FREP", MailWorld::kBoss},
              {"COD_MDEJ", "ASC"}},
             false, [](contracts::TContrato& before) {
               // Four values differ from the stored contract: salary 1000 to 2000, cost centre 9
               // to 10, position AUX to GER, and boss 3003 to kBoss. The reason stays ASC, and no
               // template of kind "AS" is added, so no movement mail is expected.
               before.sue_basi = 1000;
               before.cod_ccos = 9;
               before.cod_carg = "AUX";
               before.cod_ferp = 3003;
               before.cod_mdej = "ASC";
             });
  EXPECT_EQ(world.SentSubjects(), (std::vector<std::string>{"Aviso CS", "Aviso CC", "Aviso CJ"}));
}

}  // namespace
