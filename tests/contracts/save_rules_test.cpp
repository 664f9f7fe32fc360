// The save rules of a contract: what stops a save and with which text, the
// questions and both their answers, what a complete save stores and
// remembers, and that a stopped save writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/SaveWorld.h"
#include "contracts/ServerMethods.h"
#include "rt/DateTime.h"
#include "rt/Exception.h"

namespace {

using contractstest::ContractRuleWorld;
using contractstest::kEmployee;
using contractstest::kStart;
using contractstest::PostResult;
using contractstest::SaveWorld;
using rt::EncodeDate;

// The message is compared as a whole, so a case fails as well when another rule stops the save
// first: a change has to leave the rest of the completed contract acceptable to the rules that run
// before the one under test. The refused record has to stay in Insert with no contract row stored,
// which is what lets a user correct the field and post again.
TEST(SaveRules, RefusedSavesStopWithTheirTextAndStoreNothing) {
  struct Case {
    const char* Name;
    // Runs after CompleteNewContract, so it spoils one aspect of a contract that would otherwise
    // be saved.
    std::function<void(SaveWorld&)> Change;
    const char* Message;
  };
  // Several cases have a counterpart in BordersThatPass that fixes the limit from the other side:
  // an invalidity of 100.01 is refused and 100 is saved, level flag S is refused and N is saved. A
  // moved limit has to be changed in both tables.
  const Case cases[] = {
      {"required type with Z0000230",
       [](SaveWorld& w) {
         w.Variable("Z0000230", "S");
         w.Unchecked("tip_cont", [](data::TField& f) { f.Clear(); });
       },
       "El campo de tipo de contrato debe estár diligenciado"},
      {"required tree level with Z0000230",
       [](SaveWorld& w) {
         w.Variable("Z0000230", "S");
         w.Field("cod_niv6").Clear();
       },
       "Los campos del árbol de nómina deben estar diligenciados"},
      {"the user's own employee",
       [](SaveWorld& w) {
         // The refusal needs the flag together with a user whose employee code equals that of the
         // contract being saved, here kEmployee for both.
         w.module->gBoPerMous = true;
         w.module->gDbCodEmplUsua = kEmployee;
       },
       "Usuario no tiene permiso para realizar este movimiento"},
      {"invalidity above 100", [](SaveWorld& w) { w.Field("POR_RUAF").SetAsFloat(100.01); },
       "El Porcentaje de Invalidez no es un Valor Correcto"},
      {"invalidity below 0", [](SaveWorld& w) { w.Field("POR_RUAF").SetAsFloat(-1); },
       "El Porcentaje de Invalidez no es un Valor Correcto"},
      {"no cost centre", [](SaveWorld& w) { w.Field("cod_ccos").Clear(); },
       "No Existe Centro de Costo En Esta Transacción!!!"},
      {"no pension regime in country 1",
       [](SaveWorld& w) {
         // A contract whose regime was never given (its field check refuses
         // clearing it by hand).
         data::TField& regime = w.Field("REG_PENS");
         // The handler is taken off the field for the one Clear and put back afterwards. Moving
         // from it does not guarantee that it ends up empty, hence the explicit nullptr on the
         // next line. Without the restore, the field would go unvalidated for the rest of the
         // case.
         const auto check = std::move(regime.OnValidate);
         regime.OnValidate = nullptr;
         regime.Clear();
         regime.OnValidate = check;
       },
       "Campo Régimen de Pensión no es valido."},
      {"position demanded by the salary parameters",
       [](SaveWorld& w) {
         w.Insert("SL_PARSL", {{"COD_EMPR", 1}, {"MAN_PXCC", "S"}, {"VIS_IPAC", "S"}});
         // Blanks count as no position: two spaces are refused just as a missing code would be, so
         // the rule cannot be reduced to a comparison with the empty string.
         w.Field("cod_carg").SetAsString("  ");
       },
       "Debe seleccionar un Cargo válido por favor!!!"},
      {"fixed term without expiry under Z0000036",
       [](SaveWorld& w) {
         // Both lines are needed: the setting makes the expiry mandatory, and clearing the date
         // then breaks that demand.
         w.saveWindow->z0000036 = "S";
         w.Field("fec_venc").Clear();
       },
       "Contrato Fijo Requiere Fecha de vencimiento."},
      {"no tree node", [](SaveWorld& w) { w.Field("cod_arbo").Clear(); },
       "Debe seleccionar una Clasificación Válida."},
      {"a level flagged S", [](SaveWorld& w) { w.Level("S"); },
       "El nivel de la clasificación seleccionado se encuentra inactivo, verifique..."},
      {"novelty date before the contract date",
       [](SaveWorld& w) { w.Field("fec_cont").SetAsDateTime(EncodeDate(2025, 3, 2)); },
       "Fecha Novedad es inconsistente con Fecha Contrato!!!!"},
      {"retired fixed term expiring before the novelty",
       [](SaveWorld& w) {
         w.Field("ind_acti").SetAsString("R");
         // 28 February 2025 is the day before the start date of 1 March, on which the novelty
         // falls. The counterpart in BordersThatPass expires at noon on 1 March and is saved.
         w.Unchecked("fec_venc", [](data::TField& f) { f.SetAsDateTime(EncodeDate(2025, 2, 28)); });
       },
       "La Fecha de la Novedad NO puede ser posterior a la Fecha de Vencimiento para Contratos "
       "Fijos !!!"},
      {"customer edition without scale", [](SaveWorld& w) { w.module->gStPelmfQDV = "S"; },
       "No existe información para el Estado del Funcionario !!!"},
      {"no severance date", [](SaveWorld& w) { w.Field("fec_cesa").Clear(); },
       "Fecha Cesantias es un dato obligatorio."},
      {"no vacation date", [](SaveWorld& w) { w.Field("fec_vaca").Clear(); },
       "Fecha Vacaciones es un dato obligatorio."},
      {"suspended pensioner without suspension date",
       [](SaveWorld& w) {
         // For a pensioner the same field, fec_cesa, is reported as the start of the suspension,
         // not as the severance date. It is demanded when est_pens is "S"; the pensioner in
         // BordersThatPass leaves est_pens alone, clears the same date and is saved.
         w.Field("tip_cont").SetAsString("P");
         w.Field("ind_acti").SetAsString("P");
         w.Field("est_pens").SetAsString("S");
         w.Field("fec_cesa").Clear();
       },
       "Para Estado de pensión 'Suspendido', Fecha Inicio Suspensión es un dato obligatorio."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new world for each case keeps module flags, window settings and inserted rows from
    // reaching the next case.
    SaveWorld world;
    world.CompleteNewContract();
    c.Change(world);
    EXPECT_EQ(PostResult(world), c.Message);
    EXPECT_EQ(world.module->QryNmContr().State(), data::TDataSetState::Insert);
    EXPECT_EQ(world.StoredContracts(), 0);
  }
}

// Holds the accepting side of the limits, so that a rule made too strict is noticed. An empty
// result means that the post went through, and the count of one shows that the contract really
// reached the table.
TEST(SaveRules, BordersThatPass) {
  struct Case {
    const char* Name;
    std::function<void(SaveWorld&)> Change;
  };
  const Case cases[] = {
      {"Z0000230 other than S demands nothing", [](SaveWorld& w) { w.Field("cod_area").Clear(); }},
      {"invalidity of exactly 100", [](SaveWorld& w) { w.Field("POR_RUAF").SetAsFloat(100); }},
      {"a level flagged N", [](SaveWorld& w) { w.Level("N"); }},
      {"retired fixed term expiring later that day",
       [](SaveWorld& w) {
         w.Field("ind_acti").SetAsString("R");
         // Half a day is added to the start date, giving noon on 1 March 2025. The expiry is then
         // later than the novelty although both fall on the same calendar day.
         w.Field("fec_venc").SetAsDateTime(rt::TDateTime(kStart + 0.5));
       }},
      {"pensioner not suspended without severance date",
       [](SaveWorld& w) {
         w.Field("tip_cont").SetAsString("P");
         w.Field("ind_acti").SetAsString("P");
         w.Field("fec_cesa").Clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SaveWorld world;
    world.CompleteNewContract();
    c.Change(world);
    EXPECT_EQ(PostResult(world), "");
    EXPECT_EQ(world.StoredContracts(), 1);
  }
}

// The two rows lie one day apart on either side of the new year: one of 1 January of the current
// year blocks the change, one of 31 December before does not. The boundary is the calendar year of
// the row's start date.
TEST(SaveRules, AWithholdingChangeIsRefusedOnceTheYearHasADistributionRow) {
  for (const bool thisYear : {true, false}) {
    SCOPED_TRACE(thisYear ? "row of 1 January" : "row of 31 December before");
    SaveWorld world;
    // The year comes from the server's date, the same year the refusal text has to name. A fixed
    // year here would make the test fail once the server's date moves on.
    const int year = rt::YearOf(contracts::BuscarFechaServidor(*world.server));
    world.Insert("NM_DISRF",
                 {{"COD_EMPR", 1},
                  {"COD_EMPL", kEmployee},
                  {"NRO_CONT", "1"},
                  {"RMT_DISR", 1},
                  {"FEC_INIC", thisYear ? EncodeDate(year, 1, 1) : EncodeDate(year - 1, 12, 31)}});
    world.CompleteNewContract();
    // The rule needs a remembered type that differs from the one being saved. It is set to "1" by
    // hand and the field then goes to "2", which makes this a change of type.
    world.module->gStTipReteAnt = "1";
    world.Field("tip_rete").SetAsString("2");
    EXPECT_EQ(PostResult(world), thisYear
                                     ? "No es posible cambiar el Tipo de Retención para el año " +
                                           std::to_string(year) + "."
                                     : "");
  }
}

// A question is not a refusal text: answered No, it ends the save with "<silent>" and stores
// nothing, except for the retirement reason, where No merely declines the inactivation. The
// expected activity after Yes separates questions that let the record pass as it is ("A") from
// those tied to a new state ("I", "R").
TEST(SaveRules, QuestionsAnsweredBothWays) {
  struct Case {
    const char* Name;
    std::function<void(SaveWorld&)> Arrange;
    // Has to run before the post, because the dialog comes up during the save and its answer must
    // be waiting by then.
    std::function<void(SaveWorld&, bool yes)> Expect;  // scripts the answer
    const char* StoredActivity;                        // after Yes
  };
  const Case cases[] = {
      {"empty basic salary", [](SaveWorld& w) { w.Field("sue_basi").Clear(); },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessage("El Campo Sueldo Básico no tiene valor, Desea Continuar?",
                                 yes ? ui::mrYes : ui::mrNo);
       },
       "A"},
      {"a retirement reason",
       [](SaveWorld& w) {
         w.Insert("NM_MDEJA", {{"COD_EMPR", 1}, {"COD_MDEJ", "RV"}, {"TIP_MDEJ", "R"}});
         w.Field("cod_mdej").SetAsString("RV");
       },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessage(
             "Contrato Tiene Un Motivo de Retiro / Movimiento. Desea Inactivarlo ?",
             yes ? ui::mrYes : ui::mrNo);
       },
       "I"},
      {"a disqualification in force on the start date",
       [](SaveWorld& w) {
         // The period runs from 1 January 2025 to the start date itself, so its last day still
         // counts as in force. Comparing the end with a strict "later than" would lose the
         // question.
         w.Insert("BI_EMPLE", {{"COD_EMPR", 1},
                               {"COD_EMPL", kEmployee},
                               {"IND_REST", "S"},
                               {"FEC_DESR", EncodeDate(2025, 1, 1)},
                               {"FEC_HASR", kStart}});
       },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessageBox(
             "La Persona que Desea Ingresar, posee un registro de Inhabilidad o Incompatibilidad "
             "Vigente a la Fecha de Ingreso. \rDesea Continuar?.",
             yes ? ui::mrYes : ui::mrNo);
       },
       "A"},
      {"a boss who reports to the employee",
       [](SaveWorld& w) {
         // Builds a circle of two: employee 2002 reports to kEmployee, and the new contract then
         // names 2002 as the boss of kEmployee.
         fixtures::InsertContract(*w.server, 1, 2002, "1",
                                  {{"IND_ACTI", "A"}, {"COD_FREP", kEmployee}});
         w.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 2002}});
         w.Field("cod_frep").SetAsFloat(2002);
       },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessage(
             "El Jefe Inmediato es subalterno del Empleado\r\n¿Desea Continuar ?",
             yes ? ui::mrYes : ui::mrNo);
       },
       "A"},
      {"retiring an employee with special protection",
       [](SaveWorld& w) {
         w.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", kEmployee}, {"PRO_ESPE", "S"}});
         w.Field("ind_acti").SetAsString("R");
       },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessage(
             "Tiene protección especial,\rdesea cambiar el indicador a Retirado sin liquidación?",
             yes ? ui::mrYes : ui::mrNo);
       },
       "R"},
  };
  // Each question gets a fresh world per answer, since a Yes leaves a stored contract behind that
  // would disturb the No run.
  for (const Case& c : cases)
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (yes ? ": yes" : ": no"));
      SaveWorld world;
      world.CompleteNewContract();
      c.Arrange(world);
      c.Expect(world, yes);
      if (yes) {
        EXPECT_EQ(PostResult(world), "");
        // The literal 1001 has to agree with kEmployee, as the query cannot see the constant.
        EXPECT_EQ(world.Stored("SELECT IND_ACTI FROM NM_CONTR WHERE COD_EMPL = 1001"),
                  c.StoredActivity);
      } else {
        // "A retirement reason" answered No keeps the contract active and saves.
        const bool goesOn = std::string(c.Name) == "a retirement reason";
        EXPECT_EQ(PostResult(world), goesOn ? "" : "<silent>");
        EXPECT_EQ(world.StoredContracts(), goesOn ? 1 : 0);
      }
    }
}

// This question goes through the window's suite dialog and not through the scripted message
// dialogs, so its answer is preset in suiteAnswer and its text read back from asked. 0 continues
// and 1 cancels.
TEST(SaveRules, OtherActiveContractsAreAskedThroughTheSuiteDialog) {
  for (const uint16_t answer : {uint16_t{0}, uint16_t{1}}) {
    SCOPED_TRACE(answer == 0 ? "Aceptar" : "Cancelar");
    SaveWorld world;
    fixtures::InsertContract(*world.server, 1, kEmployee, "9", {{"IND_ACTI", "A"}});
    world.saveWindow->suiteAnswer = answer;
    world.CompleteNewContract();
    EXPECT_EQ(PostResult(world), answer == 0 ? "" : "<silent>");
    ASSERT_EQ(world.saveWindow->asked.size(), 1u);
    EXPECT_EQ(world.saveWindow->asked[0],
              "El Empleado posee 1 Contrato(s) activo(s)\r\n¿Desea continuar? ");
    // Contract "9" was stored beforehand, so the total is two when the new contract joins it and
    // one when the save is cancelled.
    EXPECT_EQ(world.StoredContracts(), answer == 0 ? 2 : 1);
  }
}

TEST(SaveRules, ACompleteSaveIsStoredWithTheRememberedKeyValues) {
  SaveWorld world;
  world.CompleteNewContract();
  // The order of these four assignments matters. The expiry has to come after tip_cont because
  // choosing "I" empties it, and the stored type is expected to be "F" although "I" was assigned,
  // since TIP_CNFJ "T" decides it during the save.
  world.Field("nro_cont").SetAsString("7");
  world.Field("TIP_CNFJ").SetAsString("T");  // a temporary contract is a fixed-term one
  world.Field("tip_cont").SetAsString("I");
  world.Field("fec_venc").SetAsDateTime(EncodeDate(2025, 12, 31));  // "I" cleared it

  EXPECT_EQ(PostResult(world), "");

  // Joining with || yields NULL as soon as one part is NULL, so the expected "F|0|0" also proves
  // that CON_FIJ1 and SUE_ANTE are stored as zeros and not left empty.
  EXPECT_EQ(world.Stored("SELECT TIP_CONT || '|' || CAST(CON_FIJ1 AS TEXT) || '|' || "
                         "CAST(SUE_ANTE AS TEXT) FROM NM_CONTR WHERE NRO_CONT = '7'"),
            "F|0|0");
  EXPECT_EQ(world.module->gStNroCont, "7");
  EXPECT_EQ(world.module->gExCodEmpl, kEmployee);
  EXPECT_TRUE(world.module->gBoInsercion);
  EXPECT_EQ(world.module->gDtFecIngr.AsDateTime(), kStart);
  // No pending change may remain in the dataset; otherwise the same record would be sent again
  // with the next apply.
  EXPECT_EQ(world.module->QryNmContr().ChangeCount(), 0);
}

// A retiring boss with a boss of his own hands his subordinate on before the
// contract is applied; a later refusal takes that back.
struct BossWorld : SaveWorld {
  // These codes are repeated as literals in the queries below (3003, 4004, 4005) and in the
  // expected strings, so changing one means changing those too.
  static constexpr double kBoss = 3003;
  static constexpr double kSubordinate = 4004;
  static constexpr double kOwnBoss = 5005;

  BossWorld() {
    Insert("NM_JEFEC", {{"COD_EMPR", 1}, {"COD_CCOS", 10}});
    Insert("NM_DJEFE", {{"COD_EMPR", 1},
                        {"COD_CCOS", 10},
                        {"COD_EMPL", kBoss},
                        {"NRO_CONT", "1"},
                        {"IND_ACTI", "A"}});
    // The columns shared by the three contracts. The boss and his subordinates work on copies and
    // differ by the added COD_FREP: the boss reports to 5005, the subordinates 4004 and 4005
    // report to him.
    const fixtures::Row contract = {{"IND_ACTI", "A"},   {"TIP_CONT", "I"},  {"COD_CCOS", 10},
                                    {"REG_PENS", "T"},   {"COD_ARBO", 1},    {"IDE_ARBO", "BI"},
                                    {"RMT_NIVE", 5},     {"SUE_BASI", 1000}, {"FEC_CESA", kStart},
                                    {"FEC_VACA", kStart}};
    fixtures::Row boss = contract;
    boss.emplace_back("COD_FREP", kOwnBoss);
    fixtures::InsertContract(*server, 1, kBoss, "1", boss);
    fixtures::Row subordinate = contract;
    subordinate.emplace_back("COD_FREP", kBoss);
    fixtures::InsertContract(*server, 1, kSubordinate, "1", subordinate);
    fixtures::InsertContract(*server, 1, kSubordinate + 1, "1", subordinate);
    module->QryNmContr().Open();
    // Throws because gtest's fatal assertions cannot be used in a constructor. Going on without
    // the record would edit some other contract and make the outcomes meaningless.
    if (!module->QryNmContr().Locate("cod_empl", rt::Variant(kBoss)))
      throw rt::Exception("no boss contract");
    module->QryNmContr().Edit();
    // The novelty date is in place before the retirement is assigned, so the edit is complete when
    // the constructor ends and a test can post at once.
    module->gBoCamFecNov = true;
    saveWindow->dtFecNove = kStart;
    Field("ind_acti").SetAsString("R");
  }
  // The bosses of both subordinates.
  std::string SubordinatesBoss() {
    // The inner query sorts by employee so that the first half of the result belongs to 4004 and
    // the second to 4005. The cast keeps a code from being printed as 5005.0.
    return Stored(
        "SELECT GROUP_CONCAT(COD_FREP, '|') FROM (SELECT CAST(COD_FREP AS INTEGER) AS COD_FREP "
        "FROM NM_CONTR WHERE COD_EMPL IN (4004, 4005) ORDER BY COD_EMPL)");
  }
  std::string Designation() { return Stored("SELECT IND_ACTI FROM NM_DJEFE"); }
};

// The boss moves and the contract have to succeed or vanish together, whichever point the save
// fails at: in a rule, at the server's refusal of the row, or in an apply that cannot run. The
// unsuccessful outcomes must leave bosses, designation, activity and career rows as they were.
TEST(SaveRules, BossMovesLandOnlyWithTheContract) {
  enum class Outcome { Saved, StoppedByARule, RefusedByTheServer, ApplyFailsAsAWhole };
  for (const Outcome outcome : {Outcome::Saved, Outcome::StoppedByARule,
                                Outcome::RefusedByTheServer, Outcome::ApplyFailsAsAWhole}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    BossWorld world;
    ASSERT_EQ(world.Field("cod_empl").AsFloat(), BossWorld::kBoss);
    suite::SClientDataSet& contract = world.module->QryNmContr();
    if (outcome == Outcome::StoppedByARule) world.Field("fec_vaca").Clear();
    // Changes the contract number in the table after the record was read, so the update built from
    // the old values no longer finds its row.
    if (outcome == Outcome::RefusedByTheServer)
      world.server->Execute("UPDATE NM_CONTR SET NRO_CONT = '9' WHERE COD_EMPL = 3003");
    if (outcome == Outcome::ApplyFailsAsAWhole) {
      // The rules pass, then the contract's apply cannot reach the server.
      auto rules = contract.BeforePost;
      contract.BeforePost = [rules, &contract](data::TDataSet& d) {
        rules(d);
        contract.SetRemoteServer(nullptr);
      };
    }
    // Expected in all four outcomes: the subordinates are already moved when the later rule or the
    // apply fails, so the old bosses found below come from taking the move back, not from never
    // having made it.
    world.dialogs.ExpectMessageBox("Se actualizó el jefe a 2Empleados.");
    if (outcome == Outcome::Saved)
      world.dialogs.ExpectMessage(
          "Está Modificando el Contrato.\r Desea Actualizar la Hoja de Vida Interna?", ui::mrNo);

    // The server's refusal of the row does not come out as a result text. It is shown through the
    // window, which is why that outcome expects an empty result here and one entry in shownErrors
    // below.
    const std::string result = PostResult(world);
    if (outcome == Outcome::StoppedByARule)
      EXPECT_EQ(result, "Fecha Vacaciones es un dato obligatorio.");
    else if (outcome == Outcome::ApplyFailsAsAWhole)
      EXPECT_NE(result, "");
    else
      EXPECT_EQ(result, "");

    const bool saved = outcome == Outcome::Saved;
    // No path may leave a transaction open, or later work on the same server would run inside it.
    EXPECT_FALSE(world.server->InTransaction());
    EXPECT_EQ(world.SubordinatesBoss(), saved ? "5005|5005" : "3003|3003");
    EXPECT_EQ(world.Designation(), saved ? "I" : "A");
    EXPECT_EQ(world.Stored("SELECT COUNT(*) FROM NM_CONTR WHERE IND_ACTI = 'R'"),
              saved ? "1" : "0");
    EXPECT_EQ(world.saveWindow->shownErrors.size(),
              outcome == Outcome::RefusedByTheServer ? 1u : 0u);
    if (saved) {
      // Each moved subordinate has a career row of its own, stored with the
      // contract.
      EXPECT_EQ(
          world.Stored("SELECT GROUP_CONCAT(ROW, ' ') FROM (SELECT CAST(COD_EMPL AS "
                       "INTEGER) || ':' || CAST(COD_FREP AS INTEGER) AS ROW FROM BI_HVINT "
                       "WHERE IND_ACTI = 'A' AND COD_EMPL IN (4004, 4005) ORDER BY COD_EMPL)"),
          "4004:5005 4005:5005");
    }
    if (!saved) {
      EXPECT_EQ(world.Stored("SELECT COUNT(*) FROM BI_HVINT"), "0") << "no career row without it";
    }
  }
}

// Editing the employee's only active contract is no "other active contract";
// a second one is.
TEST(SaveRules, TheContractBeingEditedIsNotCountedAsAnotherActiveContract) {
  for (const bool another : {false, true}) {
    SCOPED_TRACE(another ? "another active contract" : "the only active contract");
    SaveWorld world;
    world.CompleteNewContract();
    ASSERT_EQ(PostResult(world), "");
    // Inserted after the first save, which would otherwise have met contract "9" and asked about
    // it already.
    if (another) fixtures::InsertContract(*world.server, 1, kEmployee, "9", {{"IND_ACTI", "A"}});
    world.saveWindow->asked.clear();
    // Cancelling makes a wrongly asked question visible twice: in asked, and as a save that ends
    // silently.
    world.saveWindow->suiteAnswer = 1;  // Cancelar
    world.EditContract("1");
    world.module->gBoCamFecNov = true;
    world.saveWindow->dtFecNove = kStart;
    world.Field("sue_ante").SetAsFloat(10);
    EXPECT_EQ(PostResult(world), another ? "<silent>" : "");
    // With two active contracts in the table the text still says 1, because the contract being
    // edited is left out of the count.
    EXPECT_EQ(world.saveWindow->asked,
              another ? std::vector<std::string>{"El Empleado posee 1 Contrato(s) activo(s)\r\n"
                                                 "¿Desea continuar? "}
                      : std::vector<std::string>{});
  }
}

// A new fixed-term contract that continues an earlier seniority keeps the
// expiry, vacation and severance dates it was saved with: the start date is
// not assigned again when it did not change.
TEST(SaveRules, AContinuedSeniorityKeepsTheDatesOfTheNewContract) {
  SaveWorld world;
  world.saveWindow->z0000017 = true;
  world.saveWindow->flagZ0000018 = "S";
  world.CompleteNewContract();
  // One month after the start date of 1 March, so a vacation or severance date that had been reset
  // to the start would show up in the stored row.
  const rt::TDateTime vacation = EncodeDate(2025, 4, 1);
  world.Field("fec_vaca").SetAsDateTime(vacation);
  world.Field("fec_cesa").SetAsDateTime(vacation);
  // Marks the seniority as continued from an earlier contract, the state CalculaFecAnti leaves
  // behind when it accepts the interruption.
  world.module->gBoFecant = true;

  EXPECT_EQ(PostResult(world), "");

  EXPECT_EQ(world.Stored("SELECT DATE(FEC_VENC) || '|' || DATE(FEC_VACA) || '|' || "
                         "DATE(FEC_CESA) || '|' || DATE(FEC_INGR) FROM NM_CONTR"),
            "2025-12-31|2025-04-01|2025-04-01|2025-03-01");
}

}  // namespace
