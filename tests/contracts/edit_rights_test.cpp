// Editing a stored contract: the rights to edit inactive and retired
// contracts, the confirmation before an inactive contract changes, the
// snapshot and the audit stamp of the edit, what a cancel discards and how the
// server's refusals of the contract are resolved.
#include <gtest/gtest.h>

#include <optional>

#include "contracts/NewContractWorld.h"
#include "rt/Exception.h"

namespace {

using contractstest::NewContractWorld;
using rt::EncodeDate;

constexpr const char* kInactiveForbidden =
    "Su cuenta de usuario no cuenta con permisos para editar contratos inactivos.\r"
    "Consulte con el Administrador del Sistema.";
constexpr const char* kRetiredForbidden =
    "Su cuenta de usuario no cuenta con permisos para editar contratos en estado Retirado.\r"
    "Consulte con el Administrador del Sistema.";
constexpr const char* kInactiveQuestion =
    " Está Modificando un Contrato Inactivo.\r Desea Continuar ?";

constexpr double kEmployee = 1001;

// Stores the employee's contract `number` in state `state`.
void StoreContract(NewContractWorld& world, const std::string& number, const std::string& state,
                   const fixtures::Row& values = {}) {
  // The movement "RET" and the retention type "2" are the values the edit is later expected to
  // remember, so changing them here means changing the checks in the first test.
  fixtures::Row row{{"IND_ACTI", state}, {"COD_MDEJ", "RET"}, {"TIP_RETE", "2"}};
  row.insert(row.end(), values.begin(), values.end());
  fixtures::InsertContract(*world.server, NewContractWorld::kCompany, kEmployee, number, row);
}

// The question has to be announced before the action that raises it, together with the answer the
// dialogs will give.
void ExpectInactiveQuestion(NewContractWorld& world, ui::TModalResult answer) {
  world.dialogs.ExpectMessage(kInactiveQuestion, ui::TMsgDlgType::Confirmation, ui::mbOKNo, answer);
}

// Only an explicit "N" forbids; "S", an empty flag, a null and a user without a rights row all
// permit. Each right governs its own state: MOD_RETC "N" does not stop an inactive contract, nor
// MOD_INAC "N" a retired one. Only inactive contracts raise the question.
TEST(EditRights, InactiveAndRetiredContractsByTheUsersRights) {
  const struct {
    const char* Name;
    const char* State;
    std::optional<fixtures::Row> Rights;  // none: the user has no rights row
    const char* Error;                    // null: the edit begins
    bool Question;
  } cases[] = {
      {"inactive, MOD_INAC N", "I", fixtures::Row{{"MOD_INAC", "N"}}, kInactiveForbidden, false},
      {"inactive, MOD_INAC S", "I", fixtures::Row{{"MOD_INAC", "S"}}, nullptr, true},
      {"inactive, MOD_INAC empty", "I", fixtures::Row{{"MOD_INAC", ""}}, nullptr, true},
      {"inactive, MOD_INAC null", "I", fixtures::Row{{"MOD_RETC", "N"}}, nullptr, true},
      {"inactive, no rights row", "I", std::nullopt, nullptr, true},
      {"retired, MOD_RETC N", "R", fixtures::Row{{"MOD_RETC", "N"}}, kRetiredForbidden, false},
      {"retired, MOD_RETC S", "R", fixtures::Row{{"MOD_RETC", "S"}, {"MOD_INAC", "N"}}, nullptr,
       false},
      {"retired, no rights row", "R", std::nullopt, nullptr, false},
      {"active, both N", "A", fixtures::Row{{"MOD_INAC", "N"}, {"MOD_RETC", "N"}}, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewContractWorld world;
    StoreContract(world, "1", c.State);
    if (c.Rights)
      world.Rights(*c.Rights);
    else
      world.OpenRights();
    // Moving onto the contract clears the remembered movement: it is set
    // once the list shows the contract, before the edit begins.
    world.module->QryNmContr().Open();
    world.module->lStCodMDejanterior = "before";
    if (c.Question) ExpectInactiveQuestion(world, ui::mrOk);

    std::string error;
    try {
      // The rights are checked while the edit is being opened, so a refusal arrives here as an
      // exception and the set never enters the edit state.
      world.module->QryNmContr().Edit();
    } catch (const rt::Exception& e) {
      error = e.what();
    }

    EXPECT_EQ(error, c.Error ? c.Error : "");
    // A refused edit must leave no trace. The snapshot, the remembered movement, the retention
    // type and the kind of novelty are taken only once the edit is allowed.
    const bool edited = c.Error == nullptr;
    EXPECT_EQ(world.module->QryNmContr().State(),
              edited ? data::TDataSetState::Edit : data::TDataSetState::Browse);
    EXPECT_EQ(world.module->RegistroContrato.nro_cont, edited ? "1" : "");
    EXPECT_EQ(world.module->lStCodMDejanterior, edited ? "RET" : "before");
    EXPECT_EQ(world.module->gStTipReteAnt, edited ? "2" : "");
    EXPECT_EQ(world.module->gSmTipNove, edited ? 1 : 0);
  }
}

// EAbort is the exception that ends an operation without a message to the user. Declining leaves
// the confirmation flag down, so the next attempt has to ask again.
TEST(EditRights, DecliningTheInactiveQuestionAbandonsTheEditSilently) {
  NewContractWorld world;
  StoreContract(world, "1", "I");
  ExpectInactiveQuestion(world, ui::mrNo);

  EXPECT_THROW(world.EditContract("1"), rt::EAbort);

  EXPECT_EQ(world.module->QryNmContr().State(), data::TDataSetState::Browse);
  EXPECT_FALSE(world.module->gBoValActu);
  EXPECT_EQ(world.module->RegistroContrato.nro_cont, "");
  // Asked again on the next try.
  ExpectInactiveQuestion(world, ui::mrOk);
  world.module->QryNmContr().Edit();
  EXPECT_EQ(world.module->QryNmContr().State(), data::TDataSetState::Edit);
}

// The confirmation is remembered in gBoValActu and outlives a cancelled edit. A second edit of the
// same contract therefore goes straight through.
TEST(EditRights, AConfirmedInactiveContractIsNotAskedAgain) {
  NewContractWorld world;
  StoreContract(world, "1", "I");
  ExpectInactiveQuestion(world, ui::mrOk);
  world.EditContract("1");
  world.module->QryNmContr().Cancel();

  world.module->QryNmContr().Edit();  // no question: the dialogs fail on one

  EXPECT_EQ(world.module->QryNmContr().State(), data::TDataSetState::Edit);
  EXPECT_TRUE(world.module->gBoValActu);
}

// An edit takes the contract's leaving date as the novelty date, and a contract without a payroll
// group is remembered as -1.
TEST(EditRights, TheEditIsStampedAndTakesNoveltyDateAndGroup) {
  const struct {
    const char* Name;
    rt::Variant Group;
    int GroupWhenBegun;
  } cases[] = {
      {"a payroll group", 5, 5},
      {"no payroll group", rt::Variant::Null(), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewContractWorld world;
    StoreContract(world, "1", "A", {{"FEC_DEJA", EncodeDate(2024, 2, 20)}, {"COD_GPRO", c.Group}});
    // Date, group and flag are given stale values first, so that the checks can tell a value set
    // by this edit from one left by an earlier one.
    world.contractWindow->dtFecNove = EncodeDate(2023, 7, 1);
    world.module->pInCodGrpo = 77;
    world.module->gBoCamFecNov = true;

    world.EditContract("1");

    EXPECT_EQ(world.contractWindow->dtFecNove, EncodeDate(2024, 2, 20));
    EXPECT_EQ(world.module->pInCodGrpo, c.GroupWhenBegun);
    EXPECT_FALSE(world.module->gBoCamFecNov);
    EXPECT_EQ(world.Field("act_usua").AsString(), "CREADOR");
    EXPECT_EQ(world.Field("act_hora").AsDateTime(), fixtures::FixtureNow());
    EXPECT_EQ(world.Field("act_esta").AsString(), "M");
    EXPECT_TRUE(world.contractWindow->Enabled("rgDecTercero"));
    EXPECT_TRUE(world.contractWindow->Enabled("rgDecCuarto"));
  }
}

// The snapshot's obs_erva is filled from the column OBS_ERV2 and not from OBS_ERVA. It is taken
// when the edit begins, so the later "otra" does not reach it.
TEST(EditRights, TheSnapshotKeepsTheObservationsNotTheDetail) {
  NewContractWorld world;
  StoreContract(world, "1", "A", {{"OBS_ERVA", "detalle"}, {"OBS_ERV2", "observación"}});
  world.EditContract("1");
  world.Field("OBS_ERV2").SetAsString("otra");
  EXPECT_EQ(world.module->RegistroContrato.obs_erva, "observación");
}

// Appends a pending row of the contract to the history set `name`.
void PendingHistoryRow(NewContractWorld& world, const char* name, const char* idColumn) {
  data::TClientDataSet& set = world.module->DataSet(name);
  // The count is taken beforehand because the helper is called twice on each set, and the second
  // row joins one already waiting.
  const int pending = set.ChangeCount();
  // The set is opened only on the first call, with the company as its parameter. The second call
  // must work on the set as it is, with its pending row.
  if (!set.Active()) {
    set.Params()[0].Value = NewContractWorld::kCompany;
    set.Open();
  }
  set.Append();
  set.FieldByName("COD_EMPR").SetAsInteger(NewContractWorld::kCompany);
  set.FieldByName(idColumn).SetAsInteger(0);
  set.FieldByName("COD_EMPL").SetAsFloat(kEmployee);
  set.FieldByName("NRO_CONT").SetAsString("1");
  set.Post();
  ASSERT_EQ(set.ChangeCount(), pending + 1) << name;
}

// A cancel discards the history rows posted during the edit it cancels; the
// rows a failed post-save apply left for the stored contract wait for the
// retry.
TEST(CancelEdit, DiscardsTheHistoryRowsOfTheEditOnly) {
  // Each set holds one row from before the edit and one from during it, so a cancel should bring
  // it from 2 back to 1. Without distribution the cancel does not touch QryNmConar, and both of
  // its rows remain.
  for (const bool distribution : {false, true}) {
    SCOPED_TRACE(distribution ? "distribution installed" : "no distribution");
    NewContractWorld world;
    StoreContract(world, "1", "A");
    world.module->gBoDistri = distribution;
    // Each pair names a history set and its identifier column, which differs from set to set.
    const char* histories[][2] = {
        {"QryNmHiCar", "RMT_HICA"}, {"QryBiHvint", "RMT_HVIN"}, {"QryNmConar", "RMT_CONA"}};
    for (const auto& history : histories) PendingHistoryRow(world, history[0], history[1]);
    world.EditContract("1");
    for (const auto& history : histories) PendingHistoryRow(world, history[0], history[1]);
    world.Field("sue_basi").SetAsFloat(2500);
    world.module->gBoCambioSueldo = true;

    world.module->QryNmContr().Cancel();

    EXPECT_EQ(world.module->DataSet("QryNmHiCar").ChangeCount(), 1);
    EXPECT_EQ(world.module->DataSet("QryBiHvint").ChangeCount(), 1);
    EXPECT_EQ(world.module->DataSet("QryNmConar").ChangeCount(), distribution ? 1 : 2);
    // The stored contract has no basic salary, so a null here means the typed 2500 is gone.
    EXPECT_TRUE(world.Field("sue_basi").IsNull());
    EXPECT_FALSE(world.module->gBoCambioSueldo) << "the cancelled salary change is forgotten";
  }
}

TEST(ReconcileContract, ARowNoLongerFoundIsAConflictShownByTheContractAndBackedOut) {
  NewContractWorld world;
  StoreContract(world, "1", "A");
  world.EditContract("1");
  // The row disappears behind the module's back while the edit is open, as if another user had
  // deleted it.
  world.server->Execute("DELETE FROM NM_CONTR");
  world.Field("sue_basi").SetAsFloat(2500);

  // The server's refusal is what is tested here, not the save rules.
  world.module->QryNmContr().BeforePost = nullptr;
  // Posting is enough to reach the server; the test makes no separate call to apply, and the
  // refusal is already handled when Post returns.
  world.module->QryNmContr().Post();

  ASSERT_EQ(world.contractWindow->shownErrors.size(), 1u);
  const std::string& shown = world.contractWindow->shownErrors[0];
  // A result of 0 from rfind with start 0 means that the text begins with this sentence. The rest,
  // which is the server's own message, is checked apart.
  EXPECT_EQ(shown.rfind("El contrato 1 del empleado 1001 no se encontró como se leyó: otro usuario "
                        "lo modificó o lo borró. ",
                        0),
            0u)
      << shown;
  // The message is raised to capitals so that the check does not depend on how the server writes
  // it.
  EXPECT_NE(rt::UpperCase(shown).find("RECORD NOT FOUND"), std::string::npos);
  EXPECT_TRUE(world.Field("sue_basi").IsNull()) << "the change is backed out";
  EXPECT_EQ(world.module->QryNmContr().ChangeCount(), 0);
}

TEST(ReconcileContract, AnyOtherRefusalIsShownAndBackedOut) {
  NewContractWorld world;
  StoreContract(world, "1", "A");
  StoreContract(world, "2", "A");
  world.EditContract("1");
  // Contract 2 already exists for the same employee, so the update meets a duplicate key and not a
  // lost row.
  world.Field("nro_cont").SetAsString("2");  // the key of the other contract

  // The server's refusal is what is tested here, not the save rules.
  world.module->QryNmContr().BeforePost = nullptr;
  world.module->QryNmContr().Post();

  ASSERT_EQ(world.contractWindow->shownErrors.size(), 1u);
  // The contract number is back to the stored one, so the list shows again what the server holds.
  EXPECT_EQ(world.Field("nro_cont").AsString(), "1");
  EXPECT_EQ(world.module->QryNmContr().ChangeCount(), 0);
}

// A lost row is recognised by its wording, in English or Spanish, in either case and anywhere in
// the text. "record notfound" lacks a blank and is treated as any other refusal.
TEST(ReconcileContract, EveryRefusalIsBackedOutAndARowNotFoundNamesTheContract) {
  const struct {
    const char* Message;
    bool NotFound;
  } cases[] = {
      {"  Record not found or changed by another user  ", true},
      {"Error: registro no encontrado en NM_CONTR", true},
      {"REGISTRO NO ENCONTRADO", true},
      {"record notfound", false},
      {"UNIQUE constraint failed: NM_CONTR.NRO_CONT", false},
  };
  NewContractWorld world;
  StoreContract(world, "7", "A");
  world.EditContract("7");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    data::TApplyError refusal;
    refusal.Message = c.Message;
    // The action starts as Skip, so finding Cancel afterwards proves that the handler chose it.
    data::TReconcileAction action = data::TReconcileAction::Skip;
    // The handler is called directly, which allows messages that the test server would not
    // produce. The contract being edited supplies the number and employee for the sentence.
    world.module->QryNmContrReconcileError(world.module->QryNmContr(),
                                           data::EReconcileError(refusal),
                                           data::TUpdateKind::Modify, action);
    EXPECT_EQ(action, data::TReconcileAction::Cancel);
    // This must stop the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(world.contractWindow->shownErrors.empty());
    const std::string expected =
        c.NotFound ? "El contrato 7 del empleado 1001 no se encontró como se leyó: otro usuario "
                     "lo modificó o lo borró. " +
                         std::string(c.Message)
                   : std::string(c.Message);
    // The errors pile up over the cases, so the last one belongs to this case. The server's text
    // is shown as received, with the blanks around it kept.
    EXPECT_EQ(world.contractWindow->shownErrors.back(), expected);
  }
}

}  // namespace
