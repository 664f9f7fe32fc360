// The trial period of a new contract: the proposed end date and the check
// before saving, with their limits and texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contracts/DateWorld.h"
#include "rt/Exception.h"

namespace {

using contractstest::DateWorld;
using rt::EncodeDate;
using rt::TDateTime;

// The hiring date that the expected trial ends are counted from, with this day itself as day one:
// 36 days end on 14 February, 60 days on 10 March.
const TDateTime kHired = EncodeDate(2025, 1, 10);
// A date far outside the 60-day cap, so no proposal can produce it. Finding it afterwards shows
// that the field was left alone, and a check that accepts it shows that the limit was not applied.
const TDateTime kMarker = EncodeDate(2030, 1, 1);

// Dates are compared as text so that a failed case prints readable days; a cleared field reads
// "(none)".
std::string Text(TDateTime date) {
  return contractstest::DateText(date);
}

// The contract fields that decide the trial period; an absent value stays null.
struct TrialContract {
  // Goes into tip_cont.
  const char* Type;
  // Goes into TIP_CNFJ. An empty string leaves that field untouched; a null pointer is not
  // allowed, because the first character is read to decide.
  const char* Class;
  // Goes into DIA_CONF, the length whose fifth gives the trial period in the fixed-term cases.
  std::optional<int> Days;
  // Goes into cod_gpro and decides the calendar kind by which the days are counted.
  std::optional<int> Group;
  // False leaves fec_ingr unset, for the case where there is no date to count from.
  bool Hired = true;
};

// Fills a new contract with `c`, the hiring date before the types so that no
// expiry question comes.
void NewTrialContract(DateWorld& world, const TrialContract& c) {
  world.NewContract(DateWorld::kEmployee);
  if (c.Group) world.Field("cod_gpro").SetAsInteger(*c.Group);
  if (c.Days) world.Field("DIA_CONF").SetAsInteger(*c.Days);
  if (c.Hired) world.SetDate("fec_ingr", kHired);
  if (*c.Class) world.Field("TIP_CNFJ").SetAsString(c.Class);
  // The type comes last, when group, days and hiring date are already in place for whatever the
  // change of type sets off.
  world.Field("tip_cont").SetAsString(c.Type);
}

// A stored indefinite contract with a trial period, put in edit state.
void EditIndefiniteContract(DateWorld& world) {
  // The stored trial end is the marker, years past the 60-day limit. The tests on edited contracts
  // rely on this: clearing it is visible, and a check that ran would refuse it.
  world.EditStoredContract({{"FEC_CONT", kHired},
                            {"FEC_INGR", kHired},
                            {"FEC_DEJA", kHired},
                            {"TIP_CONT", "I"},
                            {"FEC_PPRU", kMarker}});
}

constexpr int kActual = DateWorld::kActual;

// Calls the calculation directly for one contract per row. Three results must be told apart: a
// computed date, a cleared field (the empty TDateTime) and an untouched field (the marker).
TEST(TrialPeriod, IsProposedForANewContractOfTheTrialTypes) {
  struct Case {
    const char* Name;
    TrialContract Contract;
    TDateTime Expected;
  };
  // Actual days from 10 January: the end is 9 January plus the days.
  const Case cases[] = {
      {"fixed term of class F: a fifth of 180 days",
       {"F", "F", 180, kActual},
       EncodeDate(2025, 2, 14)},
      {"a fifth of 400 days is capped at 60", {"F", "F", 400, kActual}, EncodeDate(2025, 3, 10)},
      {"hourly lecturer: a fifth of 100 days", {"C", "", 100, kActual}, EncodeDate(2025, 1, 29)},
      {"apprentice of class F", {"S", "F", 90, kActual}, EncodeDate(2025, 1, 27)},
      {"indefinite without days", {"I", "", std::nullopt, kActual}, EncodeDate(2025, 3, 10)},
      {"indefinite of class L", {"I", "L", 90, kActual}, EncodeDate(2025, 3, 10)},
      // Group 0 has no calendar kind, so the period ends on the hiring date.
      {"indefinite without group", {"I", "", std::nullopt, std::nullopt}, kHired},
      {"class F without group keeps its date", {"F", "F", 180, std::nullopt}, kMarker},
      {"fixed term of class L has none", {"F", "L", 90, kActual}, TDateTime()},
      {"indefinite without hiring date", {"I", "", std::nullopt, kActual, false}, TDateTime()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DateWorld world;
    NewTrialContract(world, c.Contract);
    // The marker is written after the contract is filled, because changing those fields can itself
    // propose a trial end. What the field holds afterwards is therefore the work of the direct
    // call below.
    world.SetDate("FEC_PPRU", kMarker);
    world.module->CalculaPeriodoPrueba();
    EXPECT_EQ(Text(world.Date("FEC_PPRU")), Text(c.Expected));
  }
}

// The edited contract starts with a trial end, and changing DIA_CONF alone must empty it, without
// a call to the calculation.
TEST(TrialPeriod, ChangingTheDaysOfAnEditedContractClearsIt) {
  DateWorld world;
  EditIndefiniteContract(world);
  world.Field("DIA_CONF").SetAsInteger(30);
  EXPECT_EQ(Text(world.Date("FEC_PPRU")), "(none)");
}

// Here the hiring date is keyed last, so that its change finds type and group ready and sets off
// the proposal by itself. Without days an indefinite contract gets 60: 9 January plus 60 days is
// 10 March.
TEST(TrialPeriod, ChangingTheHiringDateProposesIt) {
  DateWorld world;
  world.NewContract(DateWorld::kEmployee);
  world.Field("tip_cont").SetAsString("I");
  world.Field("cod_gpro").SetAsInteger(kActual);
  world.SetDate("fec_ingr", kHired);
  EXPECT_EQ(Text(world.Date("FEC_PPRU")), "10/3/2025");
}

// The check has three ways out: it returns, it raises an exception with a text, or it stops by
// EAbort when the question is answered with No. For 180 days of class F the limit is 36, so 14
// February passes, the 15th is refused and the 13th asks.
TEST(TrialPeriod, IsCheckedAgainstItsLimitBeforeSaving) {
  enum class Outcome { Saves, Refused, Aborted };
  struct Case {
    const char* Name;
    TrialContract Contract;
    TDateTime TrialEnd;
    // Without a value no message box is expected, so a row that should pass or be refused outright
    // must not ask.
    std::optional<ui::TModalResult> Answer;  // the question is asked
    Outcome Expected;
    // Empty for both Saves and Aborted, since an abort carries no text to compare here.
    const char* Error;
  };
  // The line breaks in this text are bare carriage returns and must match exactly.
  const auto question = [](int days) {
    return "El tiempo para el periodo de prueba es menor a " + std::to_string(days) +
           " día(s) \rque es la quinta parte del tiempo del contrato,\r"
           "Desea continuar de todas maneras?";
  };
  const TrialContract fixed{"F", "F", 180, kActual};
  const TrialContract indefinite{"I", "", std::nullopt, kActual};
  const Case cases[] = {
      {"class F at its limit", fixed, EncodeDate(2025, 2, 14), std::nullopt, Outcome::Saves, ""},
      {"class F beyond its limit", fixed, EncodeDate(2025, 2, 15), std::nullopt, Outcome::Refused,
       "El periodo de prueba no puede ser mayor de 36 día(s) "},
      {"class F shorter, confirmed", fixed, EncodeDate(2025, 2, 13), ui::mrYes, Outcome::Saves, ""},
      {"class F shorter, not confirmed", fixed, EncodeDate(2025, 2, 13), ui::mrNo, Outcome::Aborted,
       ""},
      {"indefinite at 60 days", indefinite, EncodeDate(2025, 3, 10), std::nullopt, Outcome::Saves,
       ""},
      {"indefinite beyond 60 days", indefinite, EncodeDate(2025, 3, 11), std::nullopt,
       Outcome::Refused, "El periodo de prueba no puede ser mayor de 60 día(s) "},
      {"hourly lecturer capped at 60",
       {"C", "", 400, kActual},
       EncodeDate(2025, 3, 11),
       std::nullopt,
       Outcome::Refused,
       "El periodo de prueba no puede ser mayor de 60 día(s) "},
      {"no trial end counts as shorter", indefinite, TDateTime(), ui::mrYes, Outcome::Saves, ""},
      {"another calendar kind ends on the hiring date",
       {"I", "", std::nullopt, DateWorld::kOtherKind},
       EncodeDate(2025, 1, 11),
       std::nullopt,
       Outcome::Refused,
       "El periodo de prueba no puede ser mayor de 60 día(s) "},
      {"fixed term of class L is not checked",
       {"F", "L", 90, kActual},
       kMarker,
       std::nullopt,
       Outcome::Saves,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DateWorld world;
    NewTrialContract(world, c.Contract);
    // An absent trial end is stored as null, not as the zero date.
    if (c.TrialEnd.IsZero())
      world.Field("FEC_PPRU").Clear();
    else
      world.SetDate("FEC_PPRU", c.TrialEnd);
    // The number the question must name: 36 is a fifth of the 180 days that the class F rows
    // share, 60 is the cap. A class F row with another length that expects a question would need
    // its own number here.
    const int days = c.Contract.Days && *c.Contract.Class == 'F' ? 36 : 60;
    if (c.Answer)
      world.dialogs.ExpectMessageBox(question(days), "Definición de Contratos",
                                     ui::TMsgDlgType::Confirmation, ui::mbYesNo, *c.Answer);
    Outcome outcome = Outcome::Saves;
    std::string error;
    // EAbort has its own handler ahead of the general one, so that a silent stop is not mistaken
    // for a refusal with a text.
    try {
      world.module->ValidaPeriodoPrueba();
    } catch (const rt::EAbort&) {
      outcome = Outcome::Aborted;
    } catch (const rt::Exception& e) {
      outcome = Outcome::Refused;
      error = e.what();
    }
    EXPECT_EQ(outcome, c.Expected);
    // Compared in the passing and aborted rows too, where it must have stayed empty.
    EXPECT_EQ(error, c.Error);
  }
}

// The stored trial end lies almost five years after hiring and would be refused on a new contract,
// so the absence of an exception shows that the check is skipped in edit state.
TEST(TrialPeriod, AnEditedContractIsNotChecked) {
  DateWorld world;
  EditIndefiniteContract(world);
  EXPECT_NO_THROW(world.module->ValidaPeriodoPrueba());
}

}  // namespace
