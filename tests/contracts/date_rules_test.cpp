// Contract dates: end dates by calendar kind, the calendar kind of a payroll
// group, the expiry date, the dates that follow the hiring, appointment and
// possession dates, and the window's expiry controls by the user's rights.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contracts/DateWorld.h"
#include "rt/Exception.h"
#include "suite/ZumbraControls.h"
#include "ui/DataControls.h"

namespace {

using contractstest::DateWorld;
using rt::EncodeDate;
using rt::TDateTime;

// A default TDateTime is the zero date. The tables use it both for "do not set this date", through
// IsZero, and for "expect it empty", since Text gives the same "(none)" for a field without a
// date.
const TDateTime kNone;
// This day lies outside every date the rules compute in these tables. Finding it after a rule has
// run therefore proves that the field was left alone and not rewritten with an equal value.
const TDateTime kMarker = EncodeDate(2030, 1, 1);

// Dates are compared as text so that a failed expectation prints a readable day. The form is
// day/month/year without leading zeros, as in "8/2/2025", with "(none)" for an empty date.
std::string Text(TDateTime date) {
  return contractstest::DateText(date);
}

// A period includes its own start day, so 20 days from 10 January end on the 29th. In the
// commercial kind, 45 days from 20 February take 11 in a February of 30 days, 30 in March and 4 in
// April, ending on 4 April. In the actual kind, 30 days from 10 January take the 22 left in
// January and 8 in February.
TEST(EndDateByDays, CountsInTheCalendarKind) {
  struct Case {
    const char* Kind;
    TDateTime Start;
    int16_t Days;
    TDateTime Expected;
  };
  const Case cases[] = {
      // Commercial months of 30 days.
      {"C", EncodeDate(2025, 4, 1), 30, EncodeDate(2025, 4, 30)},
      {"C", EncodeDate(2025, 4, 1), 60, EncodeDate(2025, 5, 31)},
      {"C", EncodeDate(2025, 2, 1), 30, EncodeDate(2025, 2, 28)},
      {"C", EncodeDate(2025, 1, 10), 20, EncodeDate(2025, 1, 29)},
      // A start on the 31st counts from two days before; the 31st passed over
      // is not counted.
      {"C", EncodeDate(2025, 3, 31), 10, EncodeDate(2025, 4, 9)},
      // February lends the days it lacks once a whole month is counted.
      {"C", EncodeDate(2025, 3, 1), 30, EncodeDate(2025, 3, 30)},
      {"C", EncodeDate(2025, 3, 1), 60, EncodeDate(2025, 4, 30)},
      {"C", EncodeDate(2024, 3, 1), 30, EncodeDate(2024, 3, 30)},
      {"C", EncodeDate(2025, 3, 1), 20, EncodeDate(2025, 3, 20)},
      {"C", EncodeDate(2025, 2, 20), 45, EncodeDate(2025, 4, 4)},
      // Year ends.
      {"C", EncodeDate(2025, 12, 1), 30, EncodeDate(2025, 12, 31)},
      {"C", EncodeDate(2025, 12, 15), 30, EncodeDate(2026, 1, 14)},
      // Actual days.
      {"A", EncodeDate(2025, 1, 10), 30, EncodeDate(2025, 2, 8)},
      {"A", EncodeDate(2024, 3, 1), 30, EncodeDate(2024, 3, 30)},
      {"A", EncodeDate(2025, 12, 15), 30, EncodeDate(2026, 1, 13)},
      // Any other kind ends on the start.
      {"X", EncodeDate(2025, 1, 10), 30, EncodeDate(2025, 1, 10)},
      {"", EncodeDate(2025, 1, 10), 30, EncodeDate(2025, 1, 10)},
  };
  DateWorld world;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Kind) + " from " + Text(c.Start) + " for " + std::to_string(c.Days));
    // FechaFinPorDias takes the start and returns the end through the same argument, so each case
    // hands it a copy and the table keeps its start date for the trace.
    TDateTime date = c.Start;
    world.module->FechaFinPorDias(date, c.Days, c.Kind);
    EXPECT_EQ(Text(date), Text(c.Expected));
  }
}

// Two commercial groups share the kind "C", which the expiry tests below rely on when they move a
// contract between groups of one kind.
TEST(CalendarKind, IsTheTrimmedKindOfTheCompanysGroup) {
  DateWorld world;
  // Company 2 gives the same group code the kind "A". The lookup must still answer an empty kind
  // for kNoParameters, which shows that it filters by company as well as by group.
  world.Insert("NM_GPROT",
               {{"COD_EMPR", 2}, {"COD_GPRO", DateWorld::kNoParameters}, {"DIA_TOMA", "A"}});
  const std::pair<int16_t, const char*> cases[] = {
      {DateWorld::kCommercial, "C"},
      {DateWorld::kActual, "A"},
      {DateWorld::kCommercial2, "C"},
      {DateWorld::kNoParameters, ""},
  };
  for (const auto& [group, kind] : cases) {
    SCOPED_TRACE(group);
    EXPECT_EQ(world.module->TipoCalendario(group), kind);
  }
}

// A new contract of payroll group `group` for `days` days hired on `hired`.
void NewFixedContract(DateWorld& world, int group, int days, TDateTime hired) {
  // The hiring date goes in last. Its change is what computes the expiry date, and by then the
  // group and the days are already in the record.
  world.NewContract(DateWorld::kEmployee);
  world.Field("cod_gpro").SetAsInteger(group);
  world.Field("DIA_CONF").SetAsInteger(days);
  world.SetDate("fec_ingr", hired);
}

// Both a change of the hiring date and a later change of the days recompute the date. From 1 April
// in the commercial kind, 30 days end on 30 April and 60 days on 31 May, as in the table of
// EndDateByDays.
TEST(ExpiryDate, FollowsTheHiringDateAndTheDays) {
  DateWorld world;
  NewFixedContract(world, DateWorld::kCommercial, 30, EncodeDate(2025, 4, 1));
  EXPECT_EQ(Text(world.Date("fec_venc")), "30/4/2025");
  world.Field("DIA_CONF").SetAsInteger(60);
  EXPECT_EQ(Text(world.Date("fec_venc")), "31/5/2025");

  // A group whose calendar ends no period leaves the expiry date as it was:
  // the hiring date's change clears it and puts it back.
  DateWorld otherKind;
  NewFixedContract(otherKind, DateWorld::kOtherKind, 30, EncodeDate(2025, 4, 1));
  EXPECT_TRUE(otherKind.Field("fec_venc").IsNull());
  // An expiry date is typed in first, so that the hiring date's change has something to keep. With
  // the field still null, a rule that cleared it and forgot to restore it would pass unnoticed.
  otherKind.SetDate("fec_venc", EncodeDate(2025, 9, 30));
  otherKind.SetDate("fec_ingr", EncodeDate(2025, 5, 1));
  EXPECT_EQ(Text(otherKind.Date("fec_venc")), "30/9/2025");
}

// Only type "F" asks. A yes recomputes the date from the new days and a no keeps the present one,
// while types "I" and "S" recompute without a question.
TEST(ExpiryDate, AFixedTermContractAsksBeforeEachRecomputation) {
  struct Case {
    const char* Type;
    // An empty optional means that no question is announced to the dialogs for this type, which is
    // different from a question answered with no.
    std::optional<ui::TModalResult> Answer;
    TDateTime Expected;
  };
  const Case cases[] = {
      {"F", ui::mrYes, EncodeDate(2025, 4, 30)},
      {"F", ui::mrNo, kMarker},
      {"I", std::nullopt, EncodeDate(2025, 4, 30)},
      {"S", std::nullopt, EncodeDate(2025, 4, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    DateWorld world;
    // The contract starts with 60 days so that the later 30 is a real change of the field. The
    // type is set only after this setup, so the announced question belongs to that last change and
    // not to the preparation.
    NewFixedContract(world, DateWorld::kCommercial, 60, EncodeDate(2025, 4, 1));
    world.Field("tip_cont").SetAsString(c.Type);
    // Typing the expiry date itself raises no question. It replaces the 31 May computed by the
    // setup, so a refused recomputation and an accepted one end on different days.
    world.SetDate("fec_venc", kMarker);
    if (c.Answer)
      world.dialogs.ExpectMessage("¿Desea Actualizar Fecha Vencimiento?",
                                  ui::TMsgDlgType::Confirmation, ui::mbYesNo, *c.Answer);
    world.Field("DIA_CONF").SetAsInteger(30);
    EXPECT_EQ(Text(world.Date("fec_venc")), Text(c.Expected));
  }
}

// Each block builds its own world, because the expiry date and the flags left by one situation
// would decide the outcome of the next.
TEST(ExpiryDate, StaysWithoutDaysGroupOrHiringDate) {
  {
    SCOPED_TRACE("no days: the window counts them");
    DateWorld world;
    NewFixedContract(world, DateWorld::kCommercial, 0, EncodeDate(2025, 4, 1));
    // With zero days the rule turns to the window, which counts them from the dates. The expiry
    // date is then an input of that count and must not be filled in from the zero.
    EXPECT_GE(world.dateWindow->dayCounts, 1);
    EXPECT_EQ(Text(world.Date("fec_venc")), "(none)");
  }
  {
    SCOPED_TRACE("no payroll group");
    DateWorld world;
    // NewFixedContract is not used here because it would write a group. The days and the hiring
    // date alone give no calendar to count in.
    world.NewContract(DateWorld::kEmployee);
    world.Field("DIA_CONF").SetAsInteger(30);
    world.SetDate("fec_ingr", EncodeDate(2025, 4, 1));
    EXPECT_EQ(Text(world.Date("fec_venc")), "(none)");
  }
  {
    SCOPED_TRACE("no hiring date");
    DateWorld world;
    world.NewContract(DateWorld::kEmployee);
    world.Field("cod_gpro").SetAsInteger(DateWorld::kCommercial);
    // The expiry date is set by hand because without a hiring date none was computed. The change
    // of days that follows has no start to count from and must leave it.
    world.SetDate("fec_venc", kMarker);
    world.Field("DIA_CONF").SetAsInteger(30);
    EXPECT_EQ(Text(world.Date("fec_venc")), Text(kMarker));
  }
  {
    SCOPED_TRACE("days counted by the window");
    DateWorld world;
    NewFixedContract(world, DateWorld::kCommercial, 30, EncodeDate(2025, 4, 1));
    world.SetDate("fec_venc", kMarker);
    // While this flag is up, the days come from the window's own count and a change of them must
    // not feed back into the expiry date. Without it, 60 days from 1 April would move the date to
    // 31 May, as in the first expiry test.
    world.module->gBoActFecVenc = true;
    world.Field("DIA_CONF").SetAsInteger(60);
    EXPECT_EQ(Text(world.Date("fec_venc")), Text(kMarker));
  }
}

// Thirty days from 10 January end on 9 February in the commercial kind and on 8 February in the
// actual one. An edited contract moved between two groups of kind "C" keeps its date, even one
// typed by hand; an inserted contract is recomputed in any case.
TEST(ExpiryDate, AnEditedContractKeepsItWhenTheNewGroupHasTheSameKind) {
  struct Case {
    const char* Name;
    bool Editing;
    int NewGroup;
    TDateTime Expected;
  };
  const Case cases[] = {
      {"edited, same kind", true, DateWorld::kCommercial2, kMarker},
      {"edited, other kind", true, DateWorld::kActual, EncodeDate(2025, 2, 8)},
      {"inserted, same kind", false, DateWorld::kCommercial2, EncodeDate(2025, 2, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DateWorld world;
    const TDateTime hired = EncodeDate(2025, 1, 10);
    if (c.Editing) {
      // The stored contract supplies the group the new one is compared with. Type "I" is used in
      // both branches because type "F" would ask before recomputing.
      world.EditStoredContract({{"FEC_CONT", hired},
                                {"FEC_INGR", hired},
                                {"DIA_CONF", 30},
                                {"COD_GPRO", DateWorld::kCommercial},
                                {"TIP_CONT", "I"}});
    } else {
      world.NewContract(DateWorld::kEmployee);
      world.Field("tip_cont").SetAsString("I");
      world.Field("cod_gpro").SetAsInteger(DateWorld::kCommercial);
      world.Field("DIA_CONF").SetAsInteger(30);
      world.SetDate("fec_ingr", hired);
    }
    // The date is overwritten after the setup, because setting the hiring date of the inserted
    // contract has just computed one.
    world.SetDate("fec_venc", kMarker);
    world.Field("cod_gpro").SetAsInteger(c.NewGroup);
    // The rule is called directly with the name of the field that changed, which tells it that the
    // group is the cause of the recomputation.
    world.module->ActualizaFechaVencimiento("COD_GPRO");
    EXPECT_EQ(Text(world.Date("fec_venc")), Text(c.Expected));
  }
}

// The severance, vacation and salary checks are the same in every case; seniority, contract date
// and novelty date depend on the case. Seniority is left alone when possession falls on the hiring
// day, the contract date is filled only when empty, and the novelty date follows only with
// distribution installed.
TEST(HiringDate, CarriesItselfIntoTheRelatedDates) {
  const TDateTime hired = EncodeDate(2025, 1, 10);
  const TDateTime earlier = EncodeDate(2025, 1, 5);
  struct Case {
    const char* Name;
    TDateTime Possession;
    TDateTime ContractDate;
    bool Distribution;
    TDateTime Seniority, Contract, Novelty;
  };
  const Case cases[] = {
      {"possession on another day", earlier, kNone, false, hired, hired, kNone},
      {"possession on the hiring day", hired, kNone, false, kMarker, hired, kNone},
      {"contract date already set", kNone, earlier, false, hired, earlier, kNone},
      {"distribution installed", kNone, kNone, true, hired, hired, hired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DateWorld world;
    world.module->gBoDistri = c.Distribution;
    world.NewContract(DateWorld::kEmployee);
    world.Field("cod_gpro").SetAsInteger(DateWorld::kActual);
    world.Field("DIA_CONF").SetAsInteger(30);
    // Seniority gets a value of its own before the hiring date is set, so that "not touched" can
    // be told from "never filled".
    world.SetDate("fec_anti", kMarker);
    // Dates the case leaves empty are not assigned at all, since assigning a date runs the rules
    // of that field.
    if (!c.Possession.IsZero()) world.SetDate("fec_pose", c.Possession);
    if (!c.ContractDate.IsZero()) world.SetDate("fec_cont", c.ContractDate);
    world.SetDate("fec_ingr", hired);
    for (const char* name : {"fec_cesa", "fec_vaca", "fec_suel"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Text(world.Date(name)), Text(hired));
    }
    EXPECT_EQ(Text(world.Date("fec_anti")), Text(c.Seniority));
    EXPECT_EQ(Text(world.Date("fec_cont")), Text(c.Contract));
    EXPECT_EQ(Text(world.Date("FEC_NOVE")), Text(c.Novelty));
    // The group is of the actual kind, so 30 days from 10 January end on 8 February whatever the
    // other dates hold.
    EXPECT_EQ(Text(world.Date("fec_venc")), "8/2/2025");
  }
}

// From 1 March 2024, 40 actual days back cross the 29 days of February and 11 of January and reach
// 21 January. Thirty commercial days are one month and reach 1 February; counted as actual days
// they would reach 31 January, so the expected vacation date also proves the calendar used.
TEST(HiringDate, InCountry2MovesSeniorityAndVacationBackByEarlierContracts) {
  // Two inactive contracts of the employee: 30 days in January 2020 and an
  // apprentice one of 10 days. Mode "3" moves the seniority back by both in
  // actual days and the vacation by the ordinary one in commercial days.
  const TDateTime hired = EncodeDate(2024, 3, 1);
  struct Case {
    int Country;
    const char* Mode;
    TDateTime Seniority, Vacation;
  };
  const Case cases[] = {
      {2, "3", EncodeDate(2024, 1, 21), EncodeDate(2024, 2, 1)},
      {2, "0", hired, hired},
      {1, "3", hired, hired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Country) + "/" + c.Mode);
    DateWorld world(c.Country);
    // The mode is stored for country 2 in every case, also when the world is of country 1. The
    // last case thus shows that the company's country decides, not the mere presence of the row.
    world.Insert("GN_PELMF", {{"COD_VARI", "Z0000402"}, {"PAI_VARI", 2}, {"VAL_VARI", c.Mode}});
    // Both earlier contracts are inactive and have a leaving date, and both ends count: 1 to 30
    // January is 30 days, 1 to 10 January is 10. They must be stored before the hiring date is
    // set, because that change reads them.
    fixtures::InsertContract(*world.server, DateWorld::kCompany, DateWorld::kEmployee, "I1",
                             {{"FEC_INGR", EncodeDate(2020, 1, 1)},
                              {"FEC_DEJA", EncodeDate(2020, 1, 30)},
                              {"IND_ACTI", "I"}});
    fixtures::InsertContract(*world.server, DateWorld::kCompany, DateWorld::kEmployee, "I2",
                             {{"FEC_INGR", EncodeDate(2021, 1, 1)},
                              {"FEC_DEJA", EncodeDate(2021, 1, 10)},
                              {"TIP_CONT", "S"},
                              {"TIP_CNFJ", "A"},
                              {"IND_ACTI", "I"}});
    world.NewContract(DateWorld::kEmployee);
    world.SetDate("fec_ingr", hired);
    EXPECT_EQ(Text(world.Date("fec_anti")), Text(c.Seniority));
    EXPECT_EQ(Text(world.Date("fec_vaca")), Text(c.Vacation));
    // The severance date follows the hiring date itself, without the days of earlier contracts.
    EXPECT_EQ(Text(world.Date("fec_cesa")), Text(hired));
  }
}

// A refusal is an exception thrown while the field is being assigned. The hiring date then stays
// empty and nothing is carried into the contract date; the accepted case fills both.
TEST(HiringDate, IsRefusedBeforeTheContractDateOrAfterTheLeavingDate) {
  struct Case {
    const char* Name;
    TDateTime ContractDate, Leaving, Hiring;
    const char* Error;
    TDateTime ContractAfter;
  };
  const Case cases[] = {
      {"before the contract date", EncodeDate(2025, 1, 10), kNone, EncodeDate(2025, 1, 5),
       "Fecha de Contrato Mayor que Fecha de Ingreso!!!!", EncodeDate(2025, 1, 10)},
      {"after the leaving date", kNone, EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 5),
       "Fecha de Novedad es Inconsistente con Fecha de Inicio Contrato.", kNone},
      {"accepted", kNone, EncodeDate(2025, 12, 31), EncodeDate(2025, 1, 5), "",
       EncodeDate(2025, 1, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DateWorld world;
    world.NewContract(DateWorld::kEmployee);
    if (!c.ContractDate.IsZero()) world.SetDate("fec_cont", c.ContractDate);
    if (!c.Leaving.IsZero()) world.SetDate("fec_deja", c.Leaving);
    std::string error;
    try {
      world.SetDate("fec_ingr", c.Hiring);
    } catch (const rt::Exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Error);
    // An empty error text means the assignment went through, so the same variable selects which
    // hiring date to expect.
    EXPECT_EQ(Text(world.Date("fec_ingr")), Text(error.empty() ? c.Hiring : kNone));
    EXPECT_EQ(Text(world.Date("fec_cont")), Text(c.ContractAfter));
  }
}

// The appointment date spreads to contract, possession, hiring and seniority only while inserting.
// For entity type 1 it stops at the contract date, and an edited contract keeps its four stored
// dates.
TEST(AppointmentDate, StartsTheDatesOfANewContract) {
  const TDateTime stored = EncodeDate(2024, 2, 1);
  const TDateTime appointed = EncodeDate(2025, 3, 3);
  struct Case {
    const char* Name;
    bool Inserting;
    int Entity;
    TDateTime Contract, Possession, Hiring, Seniority;
  };
  const Case cases[] = {
      {"new contract", true, 0, appointed, appointed, appointed, appointed},
      {"new contract of a university", true, 1, appointed, kNone, kNone, kNone},
      {"edited contract", false, 0, stored, stored, stored, stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DateWorld world;
    // The entity type is set before the contract is begun, so that it already holds for every rule
    // that runs from there on.
    world.module->gInTipEntidad = c.Entity;
    if (c.Inserting) {
      world.NewContract(DateWorld::kEmployee);
    } else {
      world.EditStoredContract(
          {{"FEC_CONT", stored}, {"FEC_INGR", stored}, {"FEC_POSE", stored}, {"FEC_ANTI", stored}});
    }
    world.SetDate("fec_nomb", appointed);
    EXPECT_EQ(Text(world.Date("fec_cont")), Text(c.Contract));
    EXPECT_EQ(Text(world.Date("fec_pose")), Text(c.Possession));
    EXPECT_EQ(Text(world.Date("fec_ingr")), Text(c.Hiring));
    EXPECT_EQ(Text(world.Date("fec_anti")), Text(c.Seniority));
  }
}

// All three conditions are needed together: typed, inserting and entity type 1. Each of the other
// cases drops exactly one of them and leaves the hiring date as it was.
TEST(PossessionDate, TypedIntoANewContractOfAUniversityMovesTheHiringDate) {
  const TDateTime stored = EncodeDate(2024, 2, 1);
  const TDateTime possession = EncodeDate(2025, 3, 3);
  struct Case {
    const char* Name;
    bool Typed, Inserting;
    int Entity;
    TDateTime Hiring;
  };
  const Case cases[] = {
      {"typed, new, university", true, true, 1, possession},
      {"picked, new, university", false, true, 1, kNone},
      {"typed, new, other entity", true, true, 0, kNone},
      {"typed, edited, university", true, false, 1, stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DateWorld world;
    world.module->gInTipEntidad = c.Entity;
    if (c.Inserting) {
      world.NewContract(DateWorld::kEmployee);
    } else {
      world.EditStoredContract({{"FEC_CONT", stored}, {"FEC_INGR", stored}});
    }
    // The flag tells a typed date from a picked one. It is set after the contract has begun and
    // directly before the assignment that reads it.
    world.module->gBoValRegEntr = c.Typed;
    world.SetDate("fec_pose", possession);
    EXPECT_EQ(Text(world.Date("fec_ingr")), Text(c.Hiring));
  }
}

// The window's expiry controls as a test reads them.
struct ExpiryControls {
  bool EditorVisible, EditorReadOnly;
  ui::TColor EditorColour;
  bool PickerVisible, PickerEnabled, LabelVisible, ColumnReadOnly;
  // The defaulted comparison covers every field, so one expectation checks the whole state and a
  // field added later is compared without further work.
  bool operator==(const ExpiryControls&) const = default;
};

// GoogleTest finds this operator through the namespace of the struct, so the two must stay
// together; otherwise a failure prints raw bytes. The colour is written in hexadecimal and the
// stream is set back to decimal, because std::hex stays in force.
std::ostream& operator<<(std::ostream& out, const ExpiryControls& c) {
  return out << "editor visible " << c.EditorVisible << " read-only " << c.EditorReadOnly
             << " colour " << std::hex << c.EditorColour << std::dec << ", picker visible "
             << c.PickerVisible << " enabled " << c.PickerEnabled << ", label visible "
             << c.LabelVisible << ", column read-only " << c.ColumnReadOnly;
}

// The view right is judged first, then the right to modify, then the contract type. That is why a
// user who may not modify gets the same locked controls for type "I" as for type "F", label
// included.
TEST(ExpiryControls, FollowTheUsersRightsAndTheContractType) {
  // The starting colour is neither the grey nor the window colour, so an editor the rule did not
  // paint can be recognised.
  constexpr ui::TColor kStart = 0x123456;
  constexpr ui::TColor kGrey = 0xE9E9E9;
  // Before: editor hidden, read-only and coloured; picker visible but
  // disabled; label hidden.
  const ExpiryControls before{false, true, kStart, true, false, false, false};
  // No expected state shows the editor, because the rule does not change its visibility. The
  // hidden state differs from the starting one only in the picker, which means that the rule stops
  // there and leaves colour and locks alone.
  const ExpiryControls editable{false, false, ui::clWindow, true, true, true, false};
  const ExpiryControls lockedIndefinite{false, true, kGrey, true, false, false, false};
  const ExpiryControls lockedByRights{false, true, kGrey, true, false, true, true};
  const ExpiryControls hidden{false, true, kStart, false, false, false, false};
  struct Case {
    const char* View;
    const char* Modify;
    const char* Type;
    int Chosen;  // item of the contract-type radio group, -1 for none
    ExpiryControls Expected;
  };
  const Case cases[] = {
      {"S", "S", "F", -1, editable},
      {"S", "S", "I", -1, lockedIndefinite},
      {"S", "S", "F", 1, lockedIndefinite},  // the chosen item wins over the field
      {"S", "S", "I", 0, editable},
      {"S", "N", "F", -1, lockedByRights},
      {"S", "", "I", -1, lockedByRights},
      {"N", "S", "F", -1, hidden},
      // Any view flag but "S" hides them, as "N" does.
      {"", "S", "F", -1, hidden},
      {"X", "S", "F", -1, hidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.View) + "/" + c.Modify + "/" + c.Type + "/" +
                 std::to_string(c.Chosen));
    DateWorld world;
    // An empty flag in the table is stored as a null and not as an empty string, so those cases
    // cover a right that was never filled in.
    auto right = [](const char* flag) { return *flag ? rt::Variant(flag) : rt::Variant(); };
    world.Insert(
        "NM_PECTR",
        {{"COD_USUA", "ADMIN"}, {"PER_VSFV", right(c.View)}, {"PER_MDFV", right(c.Modify)}});
    // The rights are opened for the user before the rule runs, since it reads them from this set.
    data::TClientDataSet& rights = world.module->DataSet("QryNmPectr");
    rights.Params().ParamByName("P_COD_USUA").SetAsString("ADMIN");
    rights.Open();
    fixtures::InsertContract(*world.server, DateWorld::kCompany, DateWorld::kEmployee, "C1",
                             {{"TIP_CONT", c.Type}});
    world.module->QryNmContr().Open();

    // The controls are created by name in the window's form and are not handed to the rule, so the
    // names here must match those it works with.
    ui::TForm& form = world.dateWindow->Form();
    auto& editor = form.CreateIn<ui::TDBEdit>("DBEdtFecVenc", form);
    auto& picker = form.CreateIn<suite::TZsFecha>("ZsFecVenc", form);
    auto& label = form.CreateIn<ui::TLabel>("Label9", form);
    auto& types = form.CreateIn<ui::TDBRadioGroup>("DbRdGrpTIP_CONT", form);
    types.Items().Add("Fijo");
    types.Items().Add("Indefinido");
    types.Values().Add("F");
    types.Values().Add("I");
    // Item 0 carries "F" and item 1 "I". With -1 nothing is chosen and the type comes from the
    // contract's field.
    types.SetItemIndex(c.Chosen);
    // The starting state is written only after the sets are open and the radio group is filled, so
    // that nothing done on the way can alter it before the rule runs.
    editor.SetVisible(before.EditorVisible);
    editor.SetReadOnly(before.EditorReadOnly);
    editor.SetColor(before.EditorColour);
    picker.SetVisible(before.PickerVisible);
    picker.SetEnabled(before.PickerEnabled);
    label.SetVisible(before.LabelVisible);

    // Only what the rule itself locks counts, not what opening the list did.
    world.dateWindow->readOnlyColumns.clear();
    world.module->ValidarFecVence();
    const std::vector<std::string>& columns = world.dateWindow->readOnlyColumns;
    // The column counts as locked only when the list holds exactly one entry, "fec_venc". A second
    // lock, even of the same column, would read as not locked and fail the cases that expect it.
    const ExpiryControls after{editor.Visible(),
                               editor.ReadOnly(),
                               editor.Color(),
                               picker.Visible(),
                               picker.Enabled(),
                               label.Visible(),
                               columns == std::vector<std::string>{"fec_venc"}};
    EXPECT_EQ(after, c.Expected);
  }
}

}  // namespace
