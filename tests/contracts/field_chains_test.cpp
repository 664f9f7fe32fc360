// What a change to one field of a contract sets off in the others, driven
// only through the fields, as a person types: the payroll group moves the
// expiry date, the contract type the trial end, the hiring date the dependent
// dates, the employee the number, resolutions, seniority and pension check,
// the position and the cost centre their defaults, quota and work centre.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contracts/ValidatorWorld.h"
#include "rt/DateTime.h"

namespace {

using contractstest::ValidatorWorld;
using rt::EncodeDate;
using rt::TDateTime;
using rt::Variant;

// The first day counts as part of the term: 30 days from here end on 30 April.
const TDateTime kHired = EncodeDate(2025, 4, 1);
// The employee keyed over the first one.
constexpr double kOther = 2002;

// A new contract of type `type` hired on kHired for `days` days.
void NewContractFor(ValidatorWorld& world, const char* type, int days) {
  // The payroll group is left out, so the expiry date is still empty and each test decides when to
  // set off its calculation.
  world.NewContract(ValidatorWorld::kEmployee);
  world.Field("tip_cont").SetAsString(type);
  world.Field("fec_cont").SetAsDateTime(kHired);
  world.Field("fec_ingr").SetAsDateTime(kHired);
  world.Field("DIA_CONF").SetAsInteger(days);
}

// Keeps an empty date apart from a real one, as a null field would otherwise be compared by
// whatever date it converts to.
std::optional<TDateTime> DateOf(const data::TField& field) {
  if (field.IsNull()) return std::nullopt;
  return field.AsDateTime();
}

TEST(FieldChains, ThePayrollGroupMovesTheExpiryDate) {
  struct Case {
    const char* Name;
    const char* Type;
    int Group;
    const char* Edition;  // gStPelmfQDV
    std::optional<TDateTime> Expiry;
  };
  // Sixty days from 1 April: months of 30 days fill April and May, so the term ends on 31 May,
  // whereas counting real days ends it on 30 May. The remaining cases leave the date empty,
  // because of the calendar, the type of contract or the edition.
  const Case cases[] = {
      {"commercial calendar", "S", ValidatorWorld::kCommercialGroup, "N", EncodeDate(2025, 5, 31)},
      {"actual days", "S", ValidatorWorld::kActualGroup, "N", EncodeDate(2025, 5, 30)},
      {"a calendar that ends no period", "S", ValidatorWorld::kUndatedGroup, "N", std::nullopt},
      {"an indefinite contract has no expiry", "I", ValidatorWorld::kCommercialGroup, "N",
       std::nullopt},
      {"the customer edition keeps its own", "S", ValidatorWorld::kCommercialGroup, "S",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidatorWorld world;
    NewContractFor(world, c.Type, 60);
    // Set before the group, since assigning the group is what runs the calculation.
    world.module->gStPelmfQDV = c.Edition;
    world.Field("cod_gpro").SetAsInteger(c.Group);
    EXPECT_EQ(DateOf(world.Field("fec_venc")), c.Expiry);
  }
}

TEST(FieldChains, AFixedTermContractAsksBeforeTheGroupMovesItsExpiry) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    ValidatorWorld world;
    NewContractFor(world, "F", 30);
    // Queued first, because the question comes up inside the assignment below.
    world.dialogs.ExpectMessage("¿Desea Actualizar Fecha Vencimiento?",
                                ui::TMsgDlgType::Confirmation, ui::mbYesNo,
                                yes ? ui::mrYes : ui::mrNo);
    world.Field("cod_gpro").SetAsInteger(ValidatorWorld::kCommercialGroup);
    // No leaves the date as it was, here empty. Yes gives the 30 commercial days from 1 April.
    EXPECT_EQ(DateOf(world.Field("fec_venc")),
              yes ? std::optional(EncodeDate(2025, 4, 30)) : std::nullopt);
  }
}

TEST(FieldChains, TheContractTypeProposesTheTrialEnd) {
  struct Case {
    const char* Type;
    std::optional<TDateTime> TrialEnd;
  };
  // 150 days of contract: a fifth is 30 days; an indefinite contract has 60.
  const Case cases[] = {
      {"I", EncodeDate(2025, 5, 31)},
      {"C", EncodeDate(2025, 4, 30)},
      {"S", std::nullopt},
      {"F", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    ValidatorWorld world;
    // Starts as S in every case, so the later assignment of the type is the step under test. For
    // the S case it assigns the value already there, and the trial end is still recalculated.
    NewContractFor(world, "S", 150);
    // The trial end is counted on the group's calendar: 60 commercial days end on 31 May and 30 on
    // 30 April.
    world.Field("cod_gpro").SetAsInteger(ValidatorWorld::kCommercialGroup);
    // An old date far from any expected result, so that an empty field afterwards means it was
    // cleared and not merely never filled.
    world.Field("FEC_PPRU").SetAsDateTime(EncodeDate(2030, 1, 1));
    world.Field("tip_cont").SetAsString(c.Type);
    EXPECT_EQ(DateOf(world.Field("FEC_PPRU")), c.TrialEnd);
  }
}

TEST(FieldChains, TheHiringDateCarriesIntoTheDependentDatesAndTheExpiry) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "an edited contract" : "a new contract");
    ValidatorWorld world;
    if (stored) {
      // The stored contract already has a contract date, which the new hiring date must leave
      // alone.
      fixtures::InsertContract(*world.server, 1, ValidatorWorld::kEmployee, "1",
                               {{"TIP_CONT", "S"},
                                {"COD_GPRO", ValidatorWorld::kCommercialGroup},
                                {"DIA_CONF", 30},
                                {"FEC_CONT", EncodeDate(2024, 1, 1)},
                                {"FEC_INGR", EncodeDate(2024, 1, 1)},
                                {"FEC_DEJA", EncodeDate(2025, 12, 31)}});
      world.EditContract("1");
    } else {
      world.NewContract(ValidatorWorld::kEmployee);
      world.Field("tip_cont").SetAsString("S");
      world.Field("DIA_CONF").SetAsInteger(30);
      // Type, days and group come before the hiring date, so that the assignment below has all it
      // needs to work out the expiry.
      world.Field("cod_gpro").SetAsInteger(ValidatorWorld::kCommercialGroup);
    }
    world.Field("fec_ingr").SetAsDateTime(kHired);
    for (const char* follower : {"fec_cesa", "fec_vaca", "fec_suel", "fec_anti"})
      EXPECT_EQ(DateOf(world.Field(follower)), kHired) << follower;
    // The new contract has no contract date yet and takes 1 April; the stored one keeps 1 January
    // 2024. The four dates above follow in both.
    EXPECT_EQ(DateOf(world.Field("fec_cont")), stored ? EncodeDate(2024, 1, 1) : kHired)
        << "only an empty contract date takes the hiring date";
    EXPECT_EQ(DateOf(world.Field("fec_venc")), EncodeDate(2025, 4, 30));
  }
}

TEST(FieldChains, TheEmployeeProposesNumberResolutionsSeniorityAndPensionCheck) {
  struct Case {
    const char* Name;
    // Runs on the open new contract just before the employee is changed, so it can insert rows as
    // well as set fields.
    std::function<void(ValidatorWorld&)> Arrange;
    std::function<void(ValidatorWorld&)> Expect;
  };
  const Case cases[] = {
      {"the first contract is number 1", [](ValidatorWorld&) {},
       [](ValidatorWorld& w) { EXPECT_EQ(w.Field("nro_cont").AsString(), "1"); }},
      {"one more than the numbers in use",
       [](ValidatorWorld& w) {
         // Both contracts are inactive and still use up their numbers, so the next one is 3.
         fixtures::InsertContract(*w.server, 1, kOther, "1",
                                  {{"IND_ACTI", "I"}, {"FEC_INGR", EncodeDate(2020, 1, 1)}});
         fixtures::InsertContract(*w.server, 1, kOther, "2", {{"IND_ACTI", "I"}});
       },
       [](ValidatorWorld& w) { EXPECT_EQ(w.Field("nro_cont").AsString(), "3"); }},
      {"the seat's appointment and taking-of-office resolutions",
       [](ValidatorWorld& w) {
         w.Insert("AC_PLANT", {{"RMT_PLAN", 7}, {"COD_EMPR", 1}, {"COD_EMPL", kOther}});
         // The seat has to be on the contract before the employee is keyed, because the
         // resolutions are looked up for the two together.
         w.Field("RMT_PLAN").SetAsInteger(7);
         // N marks the appointment and fills res_nomb and fec_nomb; B, in the next row, marks the
         // taking of office and fills res_pose and fec_pose.
         w.Insert("AC_MRENO", {{"COD_EMPR", 1},
                               {"RMT_MREN", 1},
                               {"COD_EMPL", kOther},
                               {"RMT_PLAN", 7},
                               {"TIP_REGI", "N"},
                               {"NRO_RESO", "R-100"},
                               {"FEC_RESO", EncodeDate(2025, 2, 1)}});
         w.Insert("AC_MRENO", {{"COD_EMPR", 1},
                               {"RMT_MREN", 2},
                               {"COD_EMPL", kOther},
                               {"RMT_PLAN", 7},
                               {"TIP_REGI", "B"},
                               {"NRO_RESO", "R-101"},
                               {"FEC_RESO", EncodeDate(2025, 2, 15)}});
         // Another seat's resolution is not this contract's.
         w.Insert("AC_MRENO", {{"COD_EMPR", 1},
                               {"RMT_MREN", 3},
                               {"COD_EMPL", kOther},
                               {"RMT_PLAN", 8},
                               {"TIP_REGI", "N"},
                               {"NRO_RESO", "R-900"}});
       },
       [](ValidatorWorld& w) {
         EXPECT_EQ(w.Field("res_nomb").AsString(), "R-100");
         EXPECT_EQ(DateOf(w.Field("fec_nomb")), EncodeDate(2025, 2, 1));
         EXPECT_EQ(w.Field("res_pose").AsString(), "R-101");
         EXPECT_EQ(DateOf(w.Field("fec_pose")), EncodeDate(2025, 2, 15));
       }},
      {"the seniority date under Z0000018",
       [](ValidatorWorld& w) {
         w.validatorWindow->flagZ0000018 = "S";
         w.Field("fec_ingr").SetAsDateTime(kHired);
         // Setting the hiring date fills the seniority date as well, so it is emptied again.
         // Whatever stands there afterwards comes from the change of employee.
         w.Field("fec_anti").Clear();
       },
       [](ValidatorWorld& w) { EXPECT_EQ(DateOf(w.Field("fec_anti")), kHired); }},
      {"no seniority date without Z0000018",
       [](ValidatorWorld& w) {
         // The same steps without the flag: the date emptied here has to stay empty.
         w.Field("fec_ingr").SetAsDateTime(kHired);
         w.Field("fec_anti").Clear();
       },
       [](ValidatorWorld& w) { EXPECT_TRUE(w.Field("fec_anti").IsNull()); }},
      {"a foreign employee sees the pension exemption",
       [](ValidatorWorld& w) {
         w.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", kOther}, {"NAC_IONA", "E"}});
       },
       [](ValidatorWorld& w) {
         // The effect is on the window and not in a field: the check box is shown for nationality
         // E and hidden for C.
         EXPECT_TRUE(w.validatorWindow->Control("dbchkEXN_NOCP").Visible());
       }},
      {"a national does not",
       [](ValidatorWorld& w) {
         w.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", kOther}, {"NAC_IONA", "C"}});
       },
       [](ValidatorWorld& w) {
         EXPECT_FALSE(w.validatorWindow->Control("dbchkEXN_NOCP").Visible());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidatorWorld world;
    // The contract opens with the world's usual employee, so keying kOther below is a real change
    // of value.
    world.NewContract(ValidatorWorld::kEmployee);
    c.Arrange(world);
    world.Field("cod_empl").SetAsFloat(kOther);
    c.Expect(world);
  }
}

// Company 1 copies defaults by position and cost centre: GER01 in cost
// centre 10 is a fixed-term contract of group 1, work centre 4 and `salary`.
void PositionDefaults(ValidatorWorld& world, double salary) {
  // The defaults are found by position and cost centre together, so whichever of the two is
  // assigned second brings them in.
  world.Insert("SL_PARSL", {{"COD_EMPR", 1}, {"MAN_PXCC", "S"}, {"VIS_IPAC", "S"}});
  world.Insert("SL_ARXCC", {{"COD_EMPR", 1},
                            {"COD_CARG", "GER01"},
                            {"COD_CCOS", 10},
                            {"TIP_SALA", "V"},
                            {"COD_CENP", 4},
                            {"COD_GPRO", ValidatorWorld::kCommercialGroup},
                            {"SUE_BASI", salary}});
}

TEST(FieldChains, ThePositionBringsItsDefaultsWithinItsSalaryRange) {
  struct Case {
    const char* Name;
    bool Inserting;
    double DefaultSalary;
    const char* Refusal;
  };
  const Case cases[] = {
      {"a new contract takes the defaults", true, 8000, ""},
      {"a default salary above the position's maximum refuses the position", true, 9500,
       "Sueldo Básico Excede el Sueldo Maximo asignado a este Cargo!!!"},
      {"an edited contract keeps its own", false, 8000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidatorWorld world;
    PositionDefaults(world, c.DefaultSalary);
    world.Insert("NM_EPARC", {{"COD_EMPR", 1}, {"CTR_VSCA", "S"}});
    // The maximum lies between the two default salaries: 8000 passes and 9500 is refused.
    world.server->Execute("UPDATE BI_CARGO SET SUE_MAXI = 9000 WHERE COD_CARG = 'GER01'");
    if (c.Inserting) {
      world.NewContract(ValidatorWorld::kEmployee);
      // Assigned before the position, so that the pair is complete when the position arrives.
      world.Field("cod_ccos").SetAsInteger(10);
    } else {
      // Salary type F differs from the default V, which makes any copying of defaults into a
      // stored contract visible.
      fixtures::InsertContract(*world.server, 1, ValidatorWorld::kEmployee, "1",
                               {{"COD_CCOS", 10}, {"TIP_SALA", "F"}});
      world.EditContract("1");
    }
    // Assign gives back the text of the refusal, or an empty text when the value was accepted.
    EXPECT_EQ(world.Assign("cod_carg", Variant("GER01")), c.Refusal);
    // The defaults before the refused salary stay assigned.
    EXPECT_EQ(world.Field("tip_sala").AsString(), c.Inserting ? "V" : "F");
    EXPECT_EQ(world.Field("cod_gpro").AsInteger(), c.Inserting ? 1 : 0);
    // The salary arrives only with an accepted position on a new contract. After the refusal it is
    // 0 and the position itself is empty again, although salary type and group have already been
    // copied.
    EXPECT_EQ(world.Field("sue_basi").AsFloat(), c.Inserting && !*c.Refusal ? 8000 : 0);
    EXPECT_EQ(world.Field("cod_carg").AsString(), *c.Refusal ? "" : "GER01");
  }
}

// The post has 3 places. With 2 others this contract takes the third and nothing is said; with 3
// it would be the fourth and the quota message appears.
TEST(FieldChains, AReactivatedContractOverItsPositionsQuotaKeepsAAndSaysSo) {
  for (const int others : {2, 3}) {
    SCOPED_TRACE(std::to_string(others) + " others on the post of 3 places");
    ValidatorWorld world;
    world.Insert("NM_EPARC", {{"COD_EMPR", 1}, {"CTR_CCAO", "S"}});
    world.server->Execute("UPDATE BI_CARGO SET NUM_CARG = 3 WHERE COD_CARG = 'GER01'");
    for (int other = 0; other < others; ++other)
      fixtures::InsertContract(*world.server, 1, 3000 + other, "9",
                               {{"COD_CARG", "GER01"}, {"IND_ACTI", "A"}});
    // Stored as inactive, so reactivating it is what claims a place.
    fixtures::InsertContract(*world.server, 1, ValidatorWorld::kEmployee, "1",
                             {{"COD_CARG", "GER01"}, {"IND_ACTI", "I"}});
    // Two questions come up in turn: this one when the contract is opened for editing, the next
    // one when its state is assigned.
    world.dialogs.ExpectMessage(" Está Modificando un Contrato Inactivo.\r Desea Continuar ?",
                                ui::TMsgDlgType::Confirmation, ui::mbOKNo, ui::mrOk);
    world.EditContract("1");
    world.dialogs.ExpectMessage("Desea Modificar el Motivo de Movimiento?",
                                ui::TMsgDlgType::Confirmation, ui::mbYesNo, ui::mrNo);
    EXPECT_EQ(world.Assign("ind_acti", Variant("A")),
              others == 3 ? "Numero de Plazas Ocupadas para Este Cargo Sobrepasa el Cupo" : "");
    // Unlike a position refused for its salary, the state is not taken back: the message is
    // reported and A stays.
    EXPECT_EQ(world.Field("ind_acti").AsString(), "A");
  }
}

TEST(FieldChains, TheCostCentreBringsItsDefaultsAndWorkCentre) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "an edited contract" : "a new contract");
    ValidatorWorld world;
    PositionDefaults(world, 8000);
    world.Insert("NM_CENTP", {{"COD_EMPR", 1}, {"COD_CENP", 6}});
    // Links cost centre 10 to work centre 6, while the defaults for the same pair name work centre
    // 4.
    world.Insert("NM_DCTCC", {{"COD_EMPR", 1}, {"COD_CCOS", 10}, {"COD_CENP", 6}});
    if (stored) {
      fixtures::InsertContract(*world.server, 1, ValidatorWorld::kEmployee, "1",
                               {{"COD_CARG", "GER01"}});
      world.EditContract("1");
    } else {
      world.NewContract(ValidatorWorld::kEmployee);
      // The position comes first here, so the cost centre completes the pair and brings the
      // defaults.
      world.Field("cod_carg").SetAsString("GER01");
    }
    world.Field("cod_ccos").SetAsInteger(10);
    // Differs from the position's chain, which leaves an edited contract's values alone.
    EXPECT_EQ(world.Field("tip_sala").AsString(), "V") << "the defaults, in every state";
    // Depends on the order of the steps: were the defaults copied after the cost centre's own
    // link, the result would be 4.
    EXPECT_EQ(world.Field("cod_cenp").AsInteger(), 6) << "the cost centre's work centre last";
  }
}

}  // namespace
