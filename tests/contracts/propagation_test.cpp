// What a save sets off once the server stored the contract, one path through
// the propagation per test: the rows each table gets, nothing for a deletion
// or an unchanged record, nothing sent twice by the next save, and a failing
// step that shows its text and keeps its rows for the retry.
#include <gtest/gtest.h>

#include <string>

#include "contracts/SaveWorld.h"

namespace {

using contractstest::kEmployee;
using contractstest::kStart;
using contractstest::PostResult;
using contractstest::SaveWorld;

// The exact wording, carriage return included, is what the queued dialogs are matched with.
const std::string kCareerQuestion =
    "Está Modificando el Contrato.\r Desea Actualizar la Hoja de Vida Interna?";

// Adds to the save world the stored contracts, mail templates and row counts that the tests below
// share.
struct PropagationWorld : SaveWorld {
  // A contract of `employee` every save rule accepts, stored as "1".
  void StoredContract(double employee, const fixtures::Row& values = {}) {
    // Every contract gets number "1", so contracts differ by employee alone. The given values are
    // passed on to the save-ready row.
    fixtures::InsertContract(*server, 1, employee, "1", contractstest::SaveReadyContract(values));
  }
  // A mail needs two rows: the template with subject and body, and a recipient for the same kind.
  // The three COR_ switches are "N", leaving the address in GN_CORNO as the recipient. The body's
  // <<codempl>> is replaced by the employee's code, as the retirement test shows.
  void Template(const std::string& kind) {
    Insert("GN_INFNO", {{"COD_EMPR", 1},
                        {"COD_PROG", "ZNmContr"},
                        {"TIP_MAIL", kind},
                        {"ASU_NTOM", "Aviso " + kind},
                        {"CUE_RPOM", "Contrato <<codempl>>"},
                        {"COR_EMPL", "N"},
                        {"COR_JEIN", "N"},
                        {"COR_JEES", "N"}});
    Insert("GN_CORNO", {{"COD_EMPR", 1},
                        {"COD_PROG", "ZNMCONTR"},
                        {"TIP_MAIL", kind},
                        {"COD_EMPL", 9001},
                        {"DIR_MAIL", "rrhh@empresa.co"}});
  }
  // How many rows each table the propagation writes holds.
  std::string Rows() {
    // Puts all counts into one text, so a row in a table that should stay empty fails the test
    // too. Career rows count only while not inactive, and mails are counted by their handover
    // rows.
    return Stored(
        "SELECT 'HSUEL ' || (SELECT COUNT(*) FROM NM_HSUEL) || ' HOCOF ' || "
        "(SELECT COUNT(*) FROM NM_HOCOF) || ' HICAR ' || (SELECT COUNT(*) FROM NM_HICAR) || "
        "' HVINT ' || (SELECT COUNT(*) FROM BI_HVINT WHERE IND_ACTI <> 'I') || ' VENRE ' || "
        "(SELECT COUNT(*) FROM BP_VENRE) || ' MAIL ' || (SELECT COUNT(*) FROM ZN_HANDOVER "
        "WHERE MET_HAND = 'NotificarMail')");
  }
};

TEST(Propagation, ANewContractGetsItsPositionSalaryAndCareerRows) {
  PropagationWorld world;
  world.CompleteNewContract();
  // The test sets by hand the flag that announces a salary change; the salary history row depends
  // on it.
  world.module->gBoCambioSueldo = true;  // the salary was typed in

  // PostResult returns the error text of the save, so an empty string means that no step
  // complained.
  EXPECT_EQ(PostResult(world), "");

  EXPECT_EQ(world.Rows(), "HSUEL 1 HOCOF 0 HICAR 1 HVINT 1 VENRE 0 MAIL 0");
  EXPECT_EQ(world.Stored("SELECT TRIM(COD_CARG) || '|' || CAST(SUE_BASI AS INTEGER) FROM NM_HICAR"),
            "GER01|1500");
  EXPECT_EQ(world.Stored("SELECT TRIM(COD_CARG) || '|' || IND_ACTI FROM BI_HVINT"), "GER01|A");
  // The save must close its transaction even after several tables were written.
  EXPECT_FALSE(world.server->InTransaction());

  // Saving it again with no change sends nothing more.
  world.EditEmployee(kEmployee);
  // Rows already sent must not stay pending, or this save would raise the counts to 2.
  EXPECT_EQ(PostResult(world), "");
  EXPECT_EQ(world.Rows(), "HSUEL 1 HOCOF 0 HICAR 1 HVINT 1 VENRE 0 MAIL 0");
}

TEST(Propagation, ARaisedSalaryWritesTheSalaryHistoryItsConceptRowsAndTheSalaryMail) {
  PropagationWorld world;
  world.StoredContract(kEmployee);
  // Two rows feed the concept history: the company's entry for CON_FIJ4 and the position's amount
  // in the column of the same name.
  world.Insert("NM_POCOF", {{"COD_EMPR", 1}, {"CON_FIJ4", 41}});
  world.Insert("BI_ACARG", {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"CON_FIJ4", 400.0}});
  // Without a template, as in the new contract's test, a salary change hands over no mail.
  world.Template("CS");
  world.EditEmployee(kEmployee);
  world.Field("sue_basi").SetAsFloat(2500);
  world.Field("fec_suel").SetAsDateTime(kStart);
  world.module->gBoCambioSueldo = true;
  world.module->gBoActualizaSueldoCargo = true;

  EXPECT_EQ(PostResult(world), "");

  EXPECT_EQ(world.Rows(), "HSUEL 1 HOCOF 1 HICAR 0 HVINT 0 VENRE 0 MAIL 1");
  EXPECT_EQ(world.Stored("SELECT CAST(SUE_BASI AS INTEGER) FROM NM_HSUEL"), "2500");
  // The concept row carries 4, the digit in CON_FIJ4, and not the 41 stored under it; the amount
  // 400 comes from the position.
  EXPECT_EQ(world.Stored("SELECT NUM_CONC || '|' || CAST(VAL_CONC AS INTEGER) FROM NM_HOCOF"),
            "4|400");
  // A written history clears the flag, so the next save does not record the same raise again.
  EXPECT_FALSE(world.module->gBoCambioSueldo);
}

// The answer to the question decides the career row alone; the position history is written either
// way.
TEST(Propagation, ANewPositionWritesThePositionRowAndTheCareerRowWhenAskedFor) {
  for (const bool career : {true, false}) {
    SCOPED_TRACE(career ? "career row wanted" : "no career row");
    PropagationWorld world;
    world.StoredContract(kEmployee);
    // An active career row to be replaced. On a yes it turns to "I" and a new active one follows;
    // on a no it stays as it is.
    world.Insert("BI_HVINT", {{"COD_EMPR", 1},
                              {"RMT_HVIN", 1},
                              {"COD_EMPL", kEmployee},
                              {"NRO_CONT", "1"},
                              {"COD_CARG", "GER01"},
                              {"IND_ACTI", "A"}});
    world.EditEmployee(kEmployee);
    world.Field("cod_carg").SetAsString("AUX02");
    world.module->gBoHojaVida = true;  // a field the career record carries changed
    // Queued before the save because the question is asked while it runs.
    world.dialogs.ExpectMessage(kCareerQuestion, career ? ui::mrOk : ui::mrNo);

    EXPECT_EQ(PostResult(world), "");

    // Stored returns a single cell, and the table starts empty, so this reads the row that the
    // save added.
    EXPECT_EQ(world.Stored("SELECT TRIM(COD_CARG) FROM NM_HICAR"), "AUX02");
    EXPECT_EQ(world.Stored("SELECT GROUP_CONCAT(ROW, ' ') FROM (SELECT TRIM(COD_CARG) || ':' || "
                           "IND_ACTI AS ROW FROM BI_HVINT ORDER BY RMT_HVIN)"),
              career ? "GER01:I AUX02:A" : "GER01:A");
  }
}

TEST(Propagation, ARetirementWritesTheExitRecordAndTheMovementMail) {
  PropagationWorld world;
  world.StoredContract(kEmployee);
  // The leaving reason, of type "R" and with ENT_RETI "S", must exist before the contract can
  // refer to it.
  world.Insert("NM_MDEJA", {{"COD_EMPR", 1},
                            {"COD_MDEJ", "RET"},
                            {"NOM_MDEJ", "Retiro voluntario"},
                            {"TIP_MDEJ", "R"},
                            {"ENT_RETI", "S"}});
  world.Template("RT");
  world.EditEmployee(kEmployee);
  world.Field("cod_mdej").SetAsString("RET");
  world.Field("ind_acti").SetAsString("R");
  // The question is answered with no, and the exit record and the mail are still expected.
  world.dialogs.ExpectMessage(
      "Contrato Tiene Un Motivo de Retiro / Movimiento. Desea Inactivarlo ?", ui::mrNo);

  EXPECT_EQ(PostResult(world), "");

  EXPECT_EQ(world.Rows(), "HSUEL 0 HOCOF 0 HICAR 0 HVINT 0 VENRE 1 MAIL 1");
  EXPECT_EQ(world.Stored("SELECT TRIM(COD_MDEJ) || '|' || DATE(FEC_RETI) || '|' || "
                         "TRIM(COD_CARG) FROM BP_VENRE"),
            "RET|2025-03-01|GER01");
  // The handover keeps the call's arguments as text: the user, the subject, the body with 1001
  // filled in, and three empty entries.
  EXPECT_EQ(world.Stored("SELECT ARG_HAND FROM ZN_HANDOVER WHERE MET_HAND = 'NotificarMail'"),
            R"(["ADMIN","Aviso RT","Contrato 1001","","",""])");
}

TEST(Propagation, ARetiringBossHandsHisSubordinatesOnWithTheirCareerRows) {
  PropagationWorld world;
  world.Insert("NM_JEFEC", {{"COD_EMPR", 1}, {"COD_CCOS", 10}});
  // Makes 3003 an active boss of cost centre 10, the condition for handing anyone on.
  world.Insert("NM_DJEFE", {{"COD_EMPR", 1},
                            {"COD_CCOS", 10},
                            {"COD_EMPL", 3003},
                            {"NRO_CONT", "1"},
                            {"IND_ACTI", "A"}});
  // The boss reports to 5005, so that is who his two subordinates should get when he retires.
  world.StoredContract(3003, {{"COD_FREP", 5005}});
  world.StoredContract(4004, {{"COD_FREP", 3003}});
  world.StoredContract(4005, {{"COD_FREP", 3003}});
  world.EditEmployee(3003);
  world.Field("ind_acti").SetAsString("R");
  // The count is part of the text, with no space after it: two contracts named 3003 as their boss.
  world.dialogs.ExpectMessageBox("Se actualizó el jefe a 2Empleados.");
  // A no here spares the boss's own career row. The two rows found afterwards belong to 4004 and
  // 4005, so theirs do not depend on this answer.
  world.dialogs.ExpectMessage(kCareerQuestion, ui::mrNo);

  EXPECT_EQ(PostResult(world), "");

  EXPECT_EQ(world.Rows(), "HSUEL 0 HOCOF 0 HICAR 0 HVINT 2 VENRE 0 MAIL 0");
  EXPECT_EQ(world.Stored("SELECT GROUP_CONCAT(ROW, ' ') FROM (SELECT CAST(COD_EMPL AS INTEGER) "
                         "|| ':' || CAST(COD_FREP AS INTEGER) AS ROW FROM BI_HVINT ORDER BY "
                         "COD_EMPL)"),
            "4004:5005 4005:5005");
  // The career rows were added through a module dataset; one left pending would go out again with
  // the next save.
  EXPECT_EQ(world.module->DataSet("QryBiHvint").ChangeCount(), 0) << "nothing left pending";
}

TEST(Propagation, ADeletionAndAnUnchangedRecordSetOffNothing) {
  PropagationWorld world;
  world.StoredContract(kEmployee);
  world.StoredContract(kEmployee + 1);
  // A usable template is in place, so a mail count of 0 is not merely due to a missing template.
  world.Template("CS");
  world.EditEmployee(kEmployee);
  // Saving without any edit succeeds and must be recognised as no change.
  EXPECT_EQ(PostResult(world), "");
  world.module->QryNmContr().Delete();
  // Two contracts were stored and one deleted, so 1 confirms that the deletion reached the server
  // before the counts are checked.
  EXPECT_EQ(world.Stored("SELECT COUNT(*) FROM NM_CONTR"), "1");
  EXPECT_EQ(world.Rows(), "HSUEL 0 HOCOF 0 HICAR 0 HVINT 0 VENRE 0 MAIL 0");
}

TEST(Propagation, AFailingStepShowsItsTextAndItsRowsGoWithTheNextSave) {
  PropagationWorld world;
  world.StoredContract(kEmployee);
  // The trigger makes the server reject each insert into the position history while the contract's
  // own table still accepts the update.
  world.server->Execute(
      "CREATE TRIGGER NO_HICAR BEFORE INSERT ON NM_HICAR "
      "BEGIN SELECT RAISE(ABORT, 'tabla bloqueada'); END");
  world.EditEmployee(kEmployee);
  world.Field("cod_carg").SetAsString("AUX02");

  // rfind from position 0 tests for a prefix: the text begins with the name of the dataset whose
  // step failed.
  EXPECT_EQ(PostResult(world).rfind("QryNmHiCar: ", 0), 0u);

  EXPECT_EQ(world.Stored("SELECT TRIM(COD_CARG) FROM NM_CONTR"), "AUX02")
      << "the contract stays stored";
  // The contract has nothing left to send, while the history keeps its one row; a failed step does
  // not undo the stored contract.
  EXPECT_EQ(world.module->QryNmContr().ChangeCount(), 0);
  EXPECT_EQ(world.module->DataSet("QryNmHiCar").ChangeCount(), 1);
  EXPECT_FALSE(world.server->InTransaction());

  // A cancel of the next edit keeps the row for the stored contract.
  world.EditEmployee(kEmployee);
  // Cancelling discards the new edit only. The waiting row belongs to a contract already stored,
  // so dropping it would lose that history.
  world.module->QryNmContr().Cancel();
  EXPECT_EQ(world.module->DataSet("QryNmHiCar").ChangeCount(), 1);

  world.server->Execute("DROP TRIGGER NO_HICAR");
  world.EditEmployee(kEmployee);
  // An unrelated field is changed, so the save has something to send and the position row can only
  // be the one left over.
  world.Field("sue_ante").SetAsFloat(5);
  EXPECT_EQ(PostResult(world), "");
  // All rows are joined into one text, so a row sent twice would show as "AUX02,AUX02".
  EXPECT_EQ(world.Stored("SELECT GROUP_CONCAT(TRIM(COD_CARG)) FROM NM_HICAR"), "AUX02");
}

// A contract the server refuses runs no step, and its save's boss moves go
// back with it.
TEST(Propagation, ARefusedContractSetsOffNothing) {
  PropagationWorld world;
  world.StoredContract(kEmployee);
  world.EditEmployee(kEmployee);
  world.Field("cod_carg").SetAsString("AUX02");
  // Renumbering the stored contract behind the open edit leaves the update without its original
  // record, so the server refuses it.
  world.server->Execute("UPDATE NM_CONTR SET NRO_CONT = '9'");

  // The refusal goes to the window's error list and not into the returned text, which is why this
  // is empty and the list holds one entry.
  EXPECT_EQ(PostResult(world), "");

  EXPECT_EQ(world.saveWindow->shownErrors.size(), 1u);
  EXPECT_EQ(world.Rows(), "HSUEL 0 HOCOF 0 HICAR 0 HVINT 0 VENRE 0 MAIL 0");
  // Unlike a failed step, a refused contract also drops its prepared history row, since the
  // position it describes was never stored.
  EXPECT_EQ(world.module->DataSet("QryNmHiCar").ChangeCount(), 0);
}

// The steps the personnel module and the pension register add: a saved boss
// change puts the new boss in the leaders' group of his company, and a
// pensioner's contract that becomes inactive writes its novelty.
TEST(Propagation, ABossChangeJoinsTheLeadersGroupAndAPensionerLeavingWritesItsNovelty) {
  PropagationWorld world;
  // Marks the personnel module as installed, which the step for the leaders' group depends on.
  world.Insert("GN_MODUL", {{"INI_MODU", "PE"}, {"NOM_MODU", "Personal"}, {"INS_MODU", "S"}});
  world.Insert("GN_WGRUP", {{"COD_EMPR", 1}, {"COD_GUSW", 7}, {"TIP_GUSW", 2}});
  world.StoredContract(3003);
  // The stored boss is 0 and the state "P", so one save contains both a boss change and a
  // pensioner becoming inactive.
  world.StoredContract(kEmployee, {{"IND_ACTI", "P"}, {"TIP_CONT", "P"}, {"COD_FREP", 0}});
  world.EditEmployee(kEmployee);
  world.Field("cod_frep").SetAsFloat(3003);
  world.Field("ind_acti").SetAsString("I");

  EXPECT_EQ(PostResult(world), "");

  // The new boss's employee code becomes the user code in group 7 of company 1.
  EXPECT_EQ(world.Stored("SELECT COD_EMPR || '|' || CAST(COD_GUSW AS INTEGER) || '|' || "
                         "TRIM(COD_USUA) FROM GN_WUGRU"),
            "1|7|3003");
  // Joining the codes proves that N07 is the only novelty written.
  EXPECT_EQ(world.Stored("SELECT GROUP_CONCAT(TRIM(COD_NOVE)) FROM PN_NORUA"), "N07");
}

// A salary history the server refused keeps the salary change for its own
// contract only: editing another contract drops it with a warning.
TEST(Propagation, AnUnwrittenSalaryChangeStaysWithItsContractOnly) {
  PropagationWorld world;
  world.StoredContract(kEmployee);
  world.StoredContract(kEmployee + 1);
  world.server->Execute(
      "CREATE TRIGGER NO_HSUEL BEFORE INSERT ON NM_HSUEL "
      "BEGIN SELECT RAISE(ABORT, 'tabla bloqueada'); END");
  world.EditEmployee(kEmployee);
  world.Field("sue_basi").SetAsFloat(2500);
  world.module->gBoCambioSueldo = true;

  // Only the start is compared, as the server's own text follows the fixed heading.
  EXPECT_EQ(PostResult(world).rfind("Problemas Actualizando Historico de Sueldos!!!\r", 0), 0u);
  // The flag outlives the failed write, so the raise can still be recorded by a later save of this
  // contract.
  EXPECT_TRUE(world.module->gBoCambioSueldo);

  world.EditEmployee(kEmployee);
  EXPECT_TRUE(world.module->gBoCambioSueldo) << "the same contract keeps it";
  // Ends this edit before the other contract is opened.
  world.module->QryNmContr().Post();

  // The warning names the contract that loses its change, employee 1001, and not the one being
  // opened. It is queued first because opening the other contract raises it.
  world.dialogs.ExpectMessage(
      "No se escribió el Histórico de Sueldos del contrato 1 del empleado 1001; el cambio de "
      "sueldo se descarta.",
      ui::mrOk);
  world.EditEmployee(kEmployee + 1);
  EXPECT_FALSE(world.module->gBoCambioSueldo);
}

// Before the window leaves a company, the history rows a failed save left
// for a stored contract go to the server; when it still refuses them a
// warning says they wait for the next save.
TEST(Propagation, LeftoverHistoryRowsGoBeforeTheCompanyChanges) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "still refused" : "accepted");
    PropagationWorld world;
    world.StoredContract(kEmployee);
    world.server->Execute(
        "CREATE TRIGGER NO_HICAR BEFORE INSERT ON NM_HICAR "
        "BEGIN SELECT RAISE(ABORT, 'tabla bloqueada'); END");
    world.EditEmployee(kEmployee);
    world.Field("cod_carg").SetAsString("AUX02");
    // The failed save is the precondition: without it no row would be waiting and the rest would
    // prove nothing.
    ASSERT_NE(PostResult(world), "");
    if (!refused) world.server->Execute("DROP TRIGGER NO_HICAR");
    // The warning is expected only while the trigger still stands; it ends with the dataset's name
    // and the server's text.
    if (refused)
      world.dialogs.ExpectMessage(
          "Quedan registros de históricos pendientes de un contrato ya guardado; se enviarán en "
          "el próximo guardado: QryNmHiCar: tabla bloqueada",
          ui::mrOk);

    // Called directly, with no save and no change of company, so the outcome is this step's alone.
    world.module->ApplyLeftoverHistories();

    // The row is always in one place: still pending and absent from the table, or stored and no
    // longer pending.
    EXPECT_EQ(world.module->DataSet("QryNmHiCar").ChangeCount(), refused ? 1 : 0);
    EXPECT_EQ(world.Stored("SELECT COUNT(*) FROM NM_HICAR"), refused ? "0" : "1");
  }
}

}  // namespace
