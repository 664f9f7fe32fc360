// The position of a contract and what follows it: the clauses shown when it
// changes, the related position, the occupants and vacancies of a post, the
// chosen seat and the employee's seats before saving, the pay centre and the
// defaults taken from position and cost centre.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"

namespace {

using contractstest::ContractRuleWorld;

// Employee codes travel as doubles, yet messages print them whole: the refusal further down quotes
// '1001'.
constexpr double kEmployee = 1001;

// A window that records the clauses it is asked to show, holds the
// conditions page with the related-position editor, and keeps "Z0000006" as
// the test chooses.
class PositionWindow : public contractstest::RuleWindow {
 public:
  // Builds a page control with two sheets and leaves the first one active, so a later switch to
  // the conditions sheet can only come from the code under test.
  explicit PositionWindow(data::IAppServer& server) : RuleWindow(server) {
    ui::TForm& form = Form();
    pages = &form.CreateIn<ui::TPageControl>("PageControl1", form);
    auto& first = form.Create<ui::TTabSheet>("TbSInformacion");
    first.SetPageControl(pages);
    conditions = &form.Create<ui::TTabSheet>("TbSCondiciones");
    conditions->SetPageControl(pages);
    pages->SetActivePage(&first);
  }
  // Records instead of displaying: one entry per call, so the vector's size tells how often the
  // clauses were shown.
  void MostrarClausulas(const std::string& clauses) override { shownClauses.push_back(clauses); }
  // Answers with whatever the test put in the member. ChosenSeat gives the same value to the
  // stored variable, so that both sources agree.
  std::string gStZ0000006() const override { return z0000006; }

  std::vector<std::string> shownClauses;
  std::string z0000006 = "N";
  ui::TPageControl* pages = nullptr;
  ui::TTabSheet* conditions = nullptr;
};

// Adds the recording window and a small catalogue to the base world. The window gets its data
// connection, is attached to the module, and only then is the company opened, so the module has
// its window from the first company on.
struct PositionWorld : ContractRuleWorld {
  PositionWorld() {
    positionWindow = std::make_unique<PositionWindow>(*server);
    // The window's scratch dataset reads through the same provider name that Stored uses; it is
    // wired before the module can reach the window.
    positionWindow->CdsTemporal().SetRemoteServer(&positionWindow->DCOMCnction());
    positionWindow->CdsTemporal().SetProviderName("DtsPTemporal");
    module->AttachWindow(*positionWindow);
    OpenCompany(kCompany, 1, 0);
    // The catalogue entries the contracts below choose.
    for (const char* position : {"GER01", "ANA02"})
      Insert("BI_CARGO", {{"COD_EMPR", kCompany}, {"COD_CARG", position}, {"IND_ACTI", "A"}});
    // Centre 0 is stored as a real row, so a test that gets nothing for it is seeing a rule about
    // the number 0 and not a missing catalogue entry.
    for (int centre : {0, 10})
      Insert("GN_CCOST", {{"COD_EMPR", kCompany}, {"COD_CCOS", centre}, {"IND_ACTI", "A"}});
    // Each pay centre has one source in the tests, which makes the result name its origin: 2 is
    // the contract's own, 4 belongs to GER01, 6 to ANA02 and 8 to the cost centre defaults.
    for (int centre : {2, 4, 6, 8})
      Insert("NM_CENTP", {{"COD_EMPR", kCompany}, {"COD_CENP", centre}});
    Insert("NM_TURNO", {{"COD_EMPR", kCompany}, {"COD_TURN", 3}});
  }
  data::TField& Field(const std::string& name) const {
    return module->QryNmContr().FieldByName(name);
  }
  // Stores the variable with 0 in both PAI_VARI and EMP_VARI, not under the test company.
  void Variable(const std::string& code, const std::string& value) {
    Insert("GN_PELMF", {{"COD_VARI", code}, {"PAI_VARI", 0}, {"EMP_VARI", 0}, {"VAL_VARI", value}});
  }
  // Adds one row of the staffing plan, in cost centre 10 throughout. A holder of 0 makes the seat
  // vacant, which is what VacanciesAndTheOccupiedCount relies on.
  void Seat(int id, double holder, const std::string& position, const std::string& scale,
            const std::string& type = "", double replacement = 0) {
    fixtures::Row row = {{"RMT_PLAN", id},       {"COD_EMPR", kCompany},
                         {"COD_CARG", position}, {"COD_CCOS", 10},
                         {"COD_ESCA", scale},    {"TIP_CARG", type},
                         {"COD_EMPL", holder},   {"ACT_USUA", "ADMIN"},
                         {"ACT_ESTA", "A"},      {"ACT_HORA", fixtures::FixtureNow()}};
    // With no replacement the column is left out of the insert, so it is not written as an
    // explicit 0.
    if (replacement != 0) row.emplace_back("COD_RTEM", replacement);
    Insert("AC_PLANT", row);
  }
  // Reads the first cell of the first row as text, past the module's own datasets. "(none)" means
  // that no row came back; a null cell in a row is not turned into it, so a query that can yield
  // null needs its own COALESCE.
  std::string Stored(const std::string& sql) {
    const data::TDataPacket packet = server->GetRecords("DtsPTemporal", sql, data::TParams());
    return packet.RowCount() == 0 ? "(none)" : packet.At(0, 0).AsString();
  }

  std::unique_ptr<PositionWindow> positionWindow;
};

// Setting the position field is the whole trigger: no further call is made before the window is
// checked.
TEST(PositionChange, ShowsTheClausesOfTheNewPositionOnce) {
  struct Case {
    const char* Name;
    std::vector<std::string> Clauses;
  };
  for (const Case& c :
       {Case{"without clauses", {}},
        Case{"with three clauses", {"Confidencialidad", "Exclusividad", "Viajes"}}}) {
    SCOPED_TRACE(c.Name);
    PositionWorld world;
    // Codes count from 1. Each clause needs two rows, the text in NM_CLADC and the link from GER01
    // to its code in NM_DCLCA.
    for (size_t i = 0; i < c.Clauses.size(); ++i) {
      const int code = static_cast<int>(i) + 1;
      world.Insert("NM_CLADC", {{"COD_EMPR", 1}, {"COD_CLAD", code}, {"DES_CRIP", c.Clauses[i]}});
      world.Insert("NM_DCLCA", {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"COD_CLAD", code}});
    }
    world.NewContract(kEmployee);
    world.Field("cod_carg").SetAsString("GER01");

    // The change is flagged in both cases, so the flag does not depend on the position having
    // clauses.
    EXPECT_TRUE(world.module->gBoCambioCargo);
    if (c.Clauses.empty()) {
      // Without clauses the window is not called at all, as opposed to being called with an empty
      // text.
      EXPECT_TRUE(world.positionWindow->shownClauses.empty());
    } else {
      // Three clauses still make a single call. ASSERT is needed because the next check indexes
      // the first entry, and that entry ends every clause, the last included, with a line break.
      ASSERT_EQ(world.positionWindow->shownClauses.size(), 1u);
      EXPECT_EQ(world.positionWindow->shownClauses[0],
                "Confidencialidad\r\nExclusividad\r\nViajes\r\n");
    }
  }
}

// The read error is caught inside the field's change handling and turned into a message; it must
// not escape from SetAsString, or the typed position would be lost.
TEST(PositionChange, AFailureToReadTheClausesIsAWarningAndThePositionStands) {
  PositionWorld world;
  world.NewContract(kEmployee);
  // The provider is broken only after the contract is open, so the failing read is the one set off
  // by the position change.
  world.module->DataSet("QryNmDclca").SetProviderName("DtsPNoSuchProvider");
  // Queued before the assignment because the dialog appears while the field is being set. The text
  // is a fixed prefix followed by the exception's own message.
  world.dialogs.ExpectMessage(
      "No se pudieron mostrar las cláusulas del cargo: Provider 'DtsPNoSuchProvider' not found on "
      "the application server",
      ui::mrOk);
  world.Field("cod_carg").SetAsString("GER01");
  EXPECT_EQ(world.Field("cod_carg").AsString(), "GER01");
}

// Blank text passes without a catalogue row, and surrounding spaces are ignored in the lookup
// message: " JEFE01 " is reported as "JEFE01".
TEST(RelatedPosition, IsRefusedWhenMissingOrInactive) {
  struct Case {
    const char* Name;
    const char* Typed;
    std::optional<std::string> Active;  // the stored "JEFE01"; none: not stored
    const char* Error;                  // nullptr: accepted
  };
  const char* const refused =
      "El Cargo relacionado \"JEFE01\" no es válido o no se encuentra activo.\r\nValide por "
      "favor.";
  for (const Case& c :
       {Case{"blank", "   ", std::nullopt, nullptr}, Case{"active", "JEFE01", "S", nullptr},
        Case{"inactive", " JEFE01 ", "N", refused},
        Case{"missing", "JEFE01", std::nullopt, refused}}) {
    SCOPED_TRACE(c.Name);
    PositionWorld world;
    // The blank and missing cases store no row; what separates them is only the typed text.
    // CAR_ACTI says active with "S", unlike the "A" of IND_ACTI.
    if (c.Active)
      world.Insert("NM_CAREL", {{"COD_EMPR", 1}, {"COD_CARE", "JEFE01"}, {"CAR_ACTI", *c.Active}});
    world.NewContract(kEmployee);
    if (c.Error == nullptr) {
      EXPECT_NO_THROW(world.Field("COD_CARE").SetAsString(c.Typed));
      // An accepted value is kept exactly as typed, so the three blanks are not trimmed away.
      EXPECT_EQ(world.Field("COD_CARE").AsString(), c.Typed);
      EXPECT_NE(world.positionWindow->pages->ActivePage(), world.positionWindow->conditions);
      continue;
    }
    // The refusal is thrown out of the assignment itself. If nothing is thrown, the failure is
    // recorded and the checks below still run.
    try {
      world.Field("COD_CARE").SetAsString(c.Typed);
      ADD_FAILURE() << "accepted";
    } catch (const rt::Exception& error) {
      EXPECT_EQ(std::string(error.what()), c.Error);
    }
    EXPECT_TRUE(world.Field("COD_CARE").IsNull()) << "a refused position is not stored";
    // A refusal also brings up the sheet that holds the editor, so the user lands on the field to
    // correct; the accepted cases leave the first sheet in front.
    EXPECT_EQ(world.positionWindow->pages->ActivePage(), world.positionWindow->conditions);
  }
}

// Six contracts, each differing from a countable one in a single respect, so a dropped condition
// in the count shows up as a wrong number.
TEST(PostOccupants, CountsOtherEmployeesActiveContractsOnThePost) {
  PositionWorld world;
  auto contract = [&](double employee, const char* number, const char* post, const char* state) {
    fixtures::InsertContract(*world.server, 1, employee, number,
                             {{"COD_CARG", post}, {"IND_ACTI", state}});
  };
  contract(kEmployee, "C-1", "GER01", "A");  // the employee's own
  contract(2001, "C-2", "GER01", "A");
  contract(2002, "C-3", "GER01", "A");
  contract(2003, "C-4", "GER01", "I");  // inactive
  contract(2004, "C-5", "ANA02", "A");  // another post
  // Same post code in company 2: posts are counted within the open company only.
  fixtures::InsertContract(*world.server, 2, 2005, "C-6", {{"COD_CARG", "GER01"}});
  // C-1, C-2 and C-3 are active on GER01; leaving out the employee's own C-1 gives 2.
  EXPECT_EQ(world.module->ContarOcupantesCargo("C-1", "GER01", kEmployee), 2);
  // An empty number with an employee who has no contract excludes nobody, so the same three
  // contracts give 3.
  EXPECT_EQ(world.module->ContarOcupantesCargo("", "GER01", 9999), 3);
  // The count borrows the module's shared scratch query and has to close it again.
  EXPECT_FALSE(world.module->QryTemporal().Active());
}

// Seats 1 to 3 are held and 4 and 5 are vacant, so GER01 has 2 vacancies and 3 occupied whatever
// number the post had stored.
TEST(PostSeats, VacanciesAndTheOccupiedCount) {
  struct Case {
    const char* Name;
    int StoredOccupied;
    int ExpectedOccupied;
    const char* ExpectedState;  // ACT_ESTA of the post afterwards
  };
  for (const Case& c : {Case{"count already right: post not written", 3, 3, "(none)"},
                        Case{"count behind: rewritten", 1, 3, "M"}}) {
    SCOPED_TRACE(c.Name);
    PositionWorld world;
    // The stored count is put in directly, without touching ACT_ESTA, so a state found later was
    // written by ActCargosOcup.
    world.server->Execute("UPDATE BI_CARGO SET NUM_CARG = 5, NUM_OCUP = ? WHERE COD_CARG = 'GER01'",
                          {rt::Variant(c.StoredOccupied)});
    for (int seat = 1; seat <= 5; ++seat)
      world.Seat(seat, seat <= 3 ? 3000 + seat : 0, "GER01", "E1");
    // A held seat of another post: counting it would turn 3 into 4.
    world.Seat(9, 4001, "ANA02", "E1");

    // Read while NUM_OCUP may still be 1. The answer stays 2, so it is not NUM_CARG minus
    // NUM_OCUP, which would be 5 - 1 = 4.
    EXPECT_EQ(world.module->VerificarVacantes("GER01"), 2);
    world.module->ActCargosOcup("GER01");
    EXPECT_EQ(world.Stored("SELECT NUM_OCUP FROM BI_CARGO WHERE COD_CARG = 'GER01'"),
              std::to_string(c.ExpectedOccupied));
    // COALESCE gives a null state the same "(none)" text that Stored uses for no row; here it
    // shows that an already correct count caused no write.
    EXPECT_EQ(
        world.Stored("SELECT COALESCE(ACT_ESTA, '(none)') FROM BI_CARGO WHERE COD_CARG = 'GER01'"),
        c.ExpectedState);
    // Only the first character is compared, which is enough to tell "M" from "(none)". A rewrite
    // must also stamp the user.
    if (*c.ExpectedState == 'M') {
      EXPECT_EQ(world.Stored("SELECT ACT_USUA FROM BI_CARGO WHERE COD_CARG = 'GER01'"), "ADMIN");
    }
  }
}

// The variable switches between two behaviours. With "N" the seat must exist and the expense stays
// empty; with "S" existence is not checked and the expense is looked up, so unknown seat 99 is
// accepted with an empty expense.
TEST(ChosenSeat, IsCheckedOrTypedByTheSeatControlVariable) {
  struct Case {
    const char* Name;
    const char* Z0000006;
    int Seat;
    const char* Error;  // nullptr: accepted
    const char* Expense;
  };
  for (const Case& c : {Case{"existing seat", "N", 7, nullptr, ""},
                        Case{"unknown seat", "N", 99,
                             "El ID PLANTA Seleccionado no Existe en la Base de Datos", ""},
                        Case{"Z0000006: expense from the seat type", "S", 7, nullptr, "F"},
                        Case{"Z0000006: no existence check", "S", 99, nullptr, ""}}) {
    SCOPED_TRACE(c.Name);
    PositionWorld world;
    // The setting is given twice, as a stored variable and as the window's answer, so the result
    // is the same whichever one is consulted.
    world.Variable("Z0000006", c.Z0000006);
    world.positionWindow->z0000006 = c.Z0000006;
    world.Seat(7, kEmployee, "GER01", "E1", "ADM");
    // Completes the lookup chain: seat 7 has type ADM, and ADM carries expense F.
    world.Insert("AC_TIPCA", {{"COD_EMPR", 1}, {"TIP_CARG", "ADM"}, {"GAS_PERS", "F"}});
    world.NewContract(kEmployee);
    world.Field("ind_acti").SetAsString("A");
    if (c.Error) {
      try {
        world.Field("RMT_PLAN").SetAsInteger(c.Seat);
        ADD_FAILURE() << "accepted";
      } catch (const rt::Exception& error) {
        EXPECT_EQ(std::string(error.what()), c.Error);
      }
      // The exception leaves the field null, so the refused number does not linger in the new
      // contract.
      EXPECT_TRUE(world.Field("RMT_PLAN").IsNull());
    } else {
      world.Field("RMT_PLAN").SetAsInteger(c.Seat);
      EXPECT_EQ(world.Field("RMT_PLAN").AsInteger(), c.Seat);
    }
    // Checked in every case. Seat 7 under "N" has type ADM too, yet the expense must remain empty.
    EXPECT_EQ(world.Field("GAS_PERS").AsString(), c.Expense);
  }
}

TEST(PayCentre, FollowsThePositionOfANewOrChangedContract) {
  PositionWorld world;
  // Cancelling the edit clears the window's organisation tree.
  suite::TDtmGnArbol tree;
  // The tree module is reached through a global pointer, so the test has to lend its local object
  // to it.
  suite::DtmGnArbol = &tree;
  // Clears the global on every way out of the test. It is declared after the tree and therefore
  // destroyed first, so the pointer never outlives its object.
  struct Unset {
    ~Unset() { suite::DtmGnArbol = nullptr; }
  } unset;
  world.Insert("NM_DCENT", {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"COD_CENP", 4}});
  world.Insert("NM_DCENT", {{"COD_EMPR", 1}, {"COD_CARG", "ANA02"}, {"COD_CENP", 6}});
  // The contract holds pay centre 2 although its position GER01 maps to 4; the difference shows
  // whether the call overwrote it.
  fixtures::InsertContract(*world.server, 1, kEmployee, "C-1",
                           {{"COD_CARG", "GER01"}, {"COD_CENP", 2}});

  world.EditContract("C-1");
  world.module->CambiarCentrodePago();
  EXPECT_EQ(world.Field("cod_cenp").AsInteger(), 2) << "the position did not change";
  // Now the position differs from the stored one, so the same call moves the contract to the
  // centre of ANA02, 6.
  world.Field("cod_carg").SetAsString("ANA02");
  world.module->CambiarCentrodePago();
  EXPECT_EQ(world.Field("cod_cenp").AsInteger(), 6);
  world.module->QryNmContr().Cancel();

  // A new contract has no earlier position to compare with; choosing GER01 is enough to get 4.
  world.NewContract(2002);
  world.Field("cod_carg").SetAsString("GER01");
  world.module->CambiarCentrodePago();
  EXPECT_EQ(world.Field("cod_cenp").AsInteger(), 4);
}

// The copy needs both MAN_PXCC "S" and a cost centre other than 0. Within a copy, each value is
// taken only if the source has one.
TEST(PositionDefaults, AreCopiedOnlyUnderTheCompanysSalaryParameters) {
  struct Case {
    const char* Name;
    const char* ByCostCentre;  // MAN_PXCC
    int CostCentre;
    bool Copied;
  };
  for (const Case& c : {Case{"copied", "S", 10, true}, Case{"cost centre 0", "S", 0, false},
                        Case{"not by cost centre", "N", 10, false}}) {
    SCOPED_TRACE(c.Name);
    PositionWorld world;
    world.Insert("SL_PARSL", {{"COD_EMPR", 1}, {"MAN_PXCC", c.ByCostCentre}, {"VIS_IPAC", "S"}});
    // Defaults exist for centre 0 as well, so the empty result in that case comes from the rule
    // and not from a failed lookup.
    for (int centre : {0, 10})
      world.Insert("SL_ARXCC", {{"COD_EMPR", 1},
                                {"COD_CARG", "GER01"},
                                {"COD_CCOS", centre},
                                {"TIP_REMU", "P"},
                                {"TIP_SALA", ""},
                                {"COD_CENP", 8},
                                {"CHK_TURN", "S"},
                                {"COD_TURN", 3}});
    world.NewContract(kEmployee);
    // Salary type and salary are filled in first. The source row has an empty TIP_SALA and no
    // salary, and neither may wipe out what is already there.
    world.Field("tip_sala").SetAsString("V");
    world.Field("sue_basi").SetAsFloat(1500000);
    world.Field("cod_carg").SetAsString("GER01");
    world.Field("cod_ccos").SetAsInteger(c.CostCentre);
    world.module->AsignaDatosCargoCcosto(world.Field("cod_carg"), world.Field("cod_ccos"));

    EXPECT_EQ(world.Field("tip_remu").AsString(), c.Copied ? "P" : "");
    // AsInteger reads an unset field as 0, so 0 here means nothing was copied.
    EXPECT_EQ(world.Field("cod_cenp").AsInteger(), c.Copied ? 8 : 0);
    EXPECT_EQ(world.Field("man_turn").AsString(), c.Copied ? "S" : "");
    EXPECT_EQ(world.Field("cod_turn").AsInteger(), c.Copied ? 3 : 0);
    EXPECT_EQ(world.Field("tip_sala").AsString(), "V") << "an empty text is not copied";
    EXPECT_EQ(world.Field("sue_basi").AsFloat(), 1500000) << "a null salary is not copied";
  }
}

// The limit depends on gStPelmfQDV: with "S" two held seats already force a choice, with "N" two
// pass and only three do. Where two pass, the later seat, 6, is the one given.
TEST(EmployeeSeats, GiveTheContractItsSeatBeforeSaving) {
  struct Case {
    const char* Name;
    const char* Qdv;
    std::vector<int> HolderSeats;
    int ReplacementSeats;
    std::vector<std::string> Messages;
    bool MustChoose;
    int ExpectedSeat;  // 0: none given
  };
  // The two holder texts differ only in the accent on "más", and the dialog check compares the
  // wording, so they cannot share one constant.
  const std::string holderQdv =
      "El Empleado tiene mas de un registro en planta, DEBE seleccionar un Id de Planta para este "
      "contrato.";
  const std::string holder =
      "El Empleado tiene más de un registro en planta, DEBE seleccionar un Id de Planta para este "
      "contrato.";
  const std::string replacement =
      "El Empleado tiene más de un registro en planta como Reemplazo, DEBE seleccionar un Id de "
      "Planta para este contrato.";
  for (const Case& c : {
           Case{"one seat", "N", {5}, 0, {}, false, 5},
           Case{"two seats pass outside the edition", "N", {5, 6}, 0, {}, false, 6},
           Case{"two seats in the edition", "S", {5, 6}, 0, {holderQdv}, true, 0},
           Case{"three seats", "N", {5, 6, 7}, 0, {holder}, true, 0},
           Case{"two replacement seats", "N", {5}, 2, {replacement}, true, 5},
       }) {
    SCOPED_TRACE(c.Name);
    PositionWorld world;
    world.module->gStPelmfQDV = c.Qdv;
    // Only E1 is a known scale. The replacement seats below carry E2, which has no row.
    world.Insert("NM_ESCAR", {{"COD_EMPR", 1}, {"COD_ESCA", "E1"}});
    for (int seat : c.HolderSeats) world.Seat(seat, kEmployee, "GER01", "E1");
    // These seats are held by 3000 and 3001, with the employee as their replacement. Two of them
    // force a choice, yet his own seat 5 is still given.
    for (int i = 0; i < c.ReplacementSeats; ++i)
      world.Seat(20 + i, 3000 + i, "GER01", "E2", "", kEmployee);
    for (const std::string& message : c.Messages) world.dialogs.ExpectMessageBox(message);
    world.NewContract(kEmployee);
    world.module->ValidaPlantaEmpleado(kEmployee);
    EXPECT_EQ(world.module->gBoIdPlan, c.MustChoose);
    EXPECT_EQ(world.Field("RMT_PLAN").AsInteger(), c.ExpectedSeat);
    // Scale and seat are filled in together: a contract left without a seat gets no scale either.
    EXPECT_EQ(world.Field("cod_esca").AsString(), c.ExpectedSeat ? "E1" : "");
  }
}

// No seat at all is an exception, not the message box used for too many. The expected text ends in
// a space.
TEST(EmployeeSeats, AnEmployeeWithoutASeatIsRefused) {
  PositionWorld world;
  world.NewContract(kEmployee);
  try {
    world.module->ValidaPlantaEmpleado(kEmployee);
    ADD_FAILURE() << "accepted";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(std::string(error.what()),
              "El Empleado '1001' no se encuentra creado en la Planta. ");
  }
}

// Seat 5 is his own but its scale E1 is not stored, so it is passed over and seat 20, where he is
// the replacement, supplies both seat and scale.
TEST(EmployeeSeats, AReplacementSeatIsTakenWhenNoHolderSeatHasAKnownScale) {
  PositionWorld world;
  world.Insert("NM_ESCAR", {{"COD_EMPR", 1}, {"COD_ESCA", "E2"}});
  world.Seat(5, kEmployee, "GER01", "E1");
  world.Seat(20, 3000, "GER01", "E2", "", kEmployee);
  world.NewContract(kEmployee);
  world.module->ValidaPlantaEmpleado(kEmployee);
  EXPECT_EQ(world.Field("RMT_PLAN").AsInteger(), 20);
  EXPECT_EQ(world.Field("cod_esca").AsString(), "E2");
}

TEST(StaffingPlanRows, AreStampedWithUserTimeAndStateBeforeTheyArePosted) {
  PositionWorld world;
  // An existing seat 3 gives the new row a number to beat: its identifier must be greater than 3.
  world.Seat(3, 0, "ANA02", "E1");
  data::TClientDataSet& seats = world.module->DataSet("QryInsAcPlant");
  seats.Open();
  seats.Append();
  seats.FieldByName("COD_CARG").SetAsString("GER01");
  // A wrong company is set on purpose; the stored row must show 1, so the stamping overwrites it.
  seats.FieldByName("COD_EMPR").SetAsInteger(9);
  seats.Post();
  // Post alone brings the row to the server, since it is read back without a separate apply. The
  // last part is a comparison, which yields 1 when the new identifier is above 3.
  EXPECT_EQ(world.Stored("SELECT COD_EMPR || '|' || ACT_USUA || '|' || ACT_ESTA || '|' || "
                         "(RMT_PLAN > 3) FROM AC_PLANT WHERE COD_CARG = 'GER01'"),
            "1|ADMIN|A|1");
  EXPECT_EQ(world.Stored("SELECT COUNT(*) FROM AC_PLANT WHERE ACT_HORA IS NULL"), "0");
}

TEST(PostSalaryRow, IsFoundForTheContractsPosition) {
  PositionWorld world;
  world.Insert("BI_ACARG", {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"SUE_BAS2", 3200000.0}});
  world.NewContract(kEmployee);
  world.Field("cod_carg").SetAsString("GER01");
  // ASSERT because the salary is read from the row this call found.
  ASSERT_TRUE(world.module->EnlazarCargoBiAcarg());
  EXPECT_EQ(world.module->DataSet("QryBusACarg").FieldByName("SUE_BAS2").AsFloat(), 3200000);
  world.Field("cod_carg").SetAsString("ANA02");
  EXPECT_FALSE(world.module->EnlazarCargoBiAcarg()) << "ANA02 has no salary row";
  // The row is added after a failed lookup for the same position, so a miss must not be
  // remembered.
  world.Insert("BI_ACARG", {{"COD_EMPR", 1}, {"COD_CARG", "ANA02"}, {"SUE_BAS2", 2100000.0}});
  ASSERT_TRUE(world.module->EnlazarCargoBiAcarg()) << "a changed position is read again";
  EXPECT_EQ(world.module->DataSet("QryBusACarg").FieldByName("SUE_BAS2").AsFloat(), 2100000);
}

TEST(TreeDepth, IsTheLevelsOfTheContractsTreeOrZero) {
  PositionWorld world;
  // The tree is identified by COD_ARBO together with IDE_ARBO; its NUM_NIVE of 5 is the expected
  // depth.
  world.Insert("GN_ARBOL", {{"COD_EMPR", 1}, {"COD_ARBO", 3}, {"IDE_ARBO", "01"}, {"NUM_NIVE", 5}});
  world.NewContract(kEmployee);
  world.Field("cod_arbo").SetAsInteger(3);
  world.Field("ide_arbo").SetAsString("01");
  EXPECT_EQ(world.module->ObtMaxNivelArbol(), 0) << "no tree module loaded";

  suite::TDtmGnArbol trees;
  suite::DtmGnArbol = &trees;
  // The levels come from the tree module's opened data, so the trees have to be opened before the
  // depth is asked for.
  trees.AbrirArbol(*world.server, 1, "BI");
  EXPECT_EQ(world.module->ObtMaxNivelArbol(), 5);
  // Tree 3 still exists, but not with "02", so the depth falls back to 0 without an error.
  world.Field("ide_arbo").SetAsString("02");
  EXPECT_EQ(world.module->ObtMaxNivelArbol(), 0);
  // Reset before the local module goes out of scope, or later tests would find a dangling pointer.
  suite::DtmGnArbol = nullptr;
}

}  // namespace
