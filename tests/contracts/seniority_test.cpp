// The seniority date of a new contract from the employee's earlier contract
// and external work history, and the dates moved back by the days of the
// employee's inactive contracts.
#include <gtest/gtest.h>

#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "rt/Clock.h"
#include "suite/DtmGnLibre.h"

namespace {

using contractstest::ContractRuleWorld;
using rt::EncodeDate;
using rt::TDateTime;

constexpr double kEmployee = 1001;
// Differs from the earlier contract's hiring date of 1 January 2020 and from its revision date, so
// a result shows which of the three was taken over.
const TDateTime kEarlierSeniority = EncodeDate(2019, 6, 1);
const TDateTime kEarlierRevision = EncodeDate(2021, 1, 1);

// Company 1 with payroll group 1 on calendar 1 "CAL", whose working days are
// the weekdays from December 2023 to March 2024.
struct SeniorityWorld : ContractRuleWorld {
  SeniorityWorld() {
    // The module reaches its date utilities through this global pointer, which refers to a member
    // of this world. The destructor resets it so that it does not dangle. Two worlds alive at once
    // would share the pointer, and the first to go would clear it for the other.
    suite::DtmGnLibre = &utilities;
    Insert("GN_EMPRE", {{"COD_EMPR", kCompany}, {"NOM_EMPR", "Empresa 1"}, {"PAI_EMPR", 1}});
    Insert("NM_GPROT",
           {{"COD_EMPR", kCompany}, {"COD_GPRO", 1}, {"CAL_NORM", 1}, {"INI_CALN", "CAL"}});
    // The end of this range matters: a hiring after March 2024 runs past the calendar, which one
    // of the tests below relies on.
    WorkingDays(EncodeDate(2023, 12, 1), EncodeDate(2024, 3, 31));
  }
  ~SeniorityWorld() { suite::DtmGnLibre = nullptr; }

  // Both ends are included. Weekends get no row at all, and holidays are not considered, so 1
  // January 2024, a Monday, counts as a working day in the expected numbers.
  void WorkingDays(TDateTime from, TDateTime to) {
    for (TDateTime day = from; day <= to; day = TDateTime(day.Value + 1))
      if (rt::DayOfWeek(day) != 1 && rt::DayOfWeek(day) != 7)
        Insert("GN_CALEN", {{"COD_EMPR", kCompany},
                            {"COD_TIPC", 1},
                            {"INI_TIPC", "CAL"},
                            {"FEC_CALE", day},
                            {"TIP_DIAS", "H"},
                            {"IND_LABO", "S"}});
  }
  // The employee's earlier, inactive contract "C1" that ended on `leaving`.
  void EarlierContract(TDateTime leaving, const fixtures::Row& more = {}) {
    fixtures::Row row = {{"FEC_INGR", EncodeDate(2020, 1, 1)},
                         {"FEC_ANTI", kEarlierSeniority},
                         {"FEC_DEJA", leaving},
                         {"FEC_REVI", kEarlierRevision},
                         {"COD_GPRO", 1},
                         {"IND_ACTI", "I"}};
    // Extra columns go to the end, so a column given again appears twice in the row. Callers that
    // replace FEC_REVI or IND_ACTI rely on the later value winning.
    row.insert(row.end(), more.begin(), more.end());
    fixtures::InsertContract(*server, kCompany, kEmployee, "C1", row);
  }
  void ExternalHistory(int id, TDateTime hired, TDateTime seniority, const char* employer) {
    Insert("BI_HVEXT", {{"COD_EMPR", kCompany},
                        {"COD_EMPL", kEmployee},
                        {"RMT_HVEX", id},
                        {"FEC_INGR", hired},
                        {"FEC_ANTI", seniority},
                        {"TIP_EMPR", employer}});
  }
  // A new contract hired on `hired`, its seniority computed.
  data::TDataSet& Compute(TDateTime hired) {
    // Calls the computation directly once the hiring date is set, where the last test lets the
    // assignment of fec_ingr start it. The result stays in the unsaved record, from which
    // Seniority and Revision read it.
    data::TDataSet& contract = NewContract(kEmployee);
    contract.FieldByName("fec_ingr").SetAsDateTime(hired);
    module->CalculaFecAnti(kEmployee, 0);
    return contract;
  }
  TDateTime Seniority() const { return module->QryNmContr().FieldByName("fec_anti").AsDateTime(); }
  TDateTime Revision() const { return module->QryNmContr().FieldByName("FEC_REVI").AsDateTime(); }

  suite::TDtmGnLibre utilities;
};

TDateTime Plus(TDateTime date, int days) {
  return TDateTime(date.Value + days);
}

// An accepted interruption keeps the earlier seniority and, depending on the mode, moves it
// forward by the days between: by 14 commercial days in modes "1" and "4" after a year end, by the
// working days in "3" and "6", by nothing in "2". The limit is inclusive: two working days pass
// with limit 2 and fail with 1.
TEST(SeniorityDate, ModesAndTheLongestInterruption) {
  // Ended Wednesday 10/01/2024, hired again Monday 15/01/2024: two working
  // days between. Ended Sunday 31/12/2023, hired 15/01/2024: ten working days
  // and fourteen commercial days between. Ended Friday 29/12/2023: ten
  // working days, and no commercial days as it is not a year end. An
  // interruption longer than the limit falls back to the hiring date (there
  // is no external history); an unknown mode takes the hiring date and leaves
  // the revision date alone.
  const TDateTime hired = EncodeDate(2024, 1, 15);
  const TDateTime mid = EncodeDate(2024, 1, 10);
  const TDateTime yearEnd = EncodeDate(2023, 12, 31);
  const TDateTime friday = EncodeDate(2023, 12, 29);
  // These three names describe the revision date: taken over from the earlier contract, set to the
  // hiring date, or not assigned, which reads as zero.
  const TDateTime continued = kEarlierRevision;
  const TDateTime fellBack = hired;
  const TDateTime untouched = TDateTime(0);
  struct Case {
    const char* Mode;
    TDateTime Leaving;
    int Limit;
    TDateTime Seniority, Revision;
  };
  // Mode "4" measures its limit in commercial days: after the year end, 14 passes with limit 14
  // and fails with 13. The Friday row passes with limit 0 although ten working days lie between,
  // as its commercial days are none. For mode "3", 1 June 2019 becomes 3 June after two working
  // days and 11 June after ten.
  const std::vector<Case> cases = {
      {"1", mid, 20, kEarlierSeniority, continued},
      {"2", mid, 20, kEarlierSeniority, continued},
      {"3", mid, 20, Plus(kEarlierSeniority, 2), continued},
      {"4", mid, 20, kEarlierSeniority, continued},
      {"5", mid, 20, kEarlierSeniority, continued},
      {"6", mid, 20, Plus(kEarlierSeniority, 2), continued},
      {"1", yearEnd, 20, Plus(kEarlierSeniority, 14), continued},
      {"2", yearEnd, 20, kEarlierSeniority, continued},
      {"3", yearEnd, 20, Plus(kEarlierSeniority, 10), continued},
      {"4", yearEnd, 20, Plus(kEarlierSeniority, 14), continued},
      {"6", yearEnd, 20, Plus(kEarlierSeniority, 10), continued},
      {"2", mid, 2, kEarlierSeniority, continued},
      {"2", mid, 1, hired, fellBack},
      {"4", yearEnd, 14, Plus(kEarlierSeniority, 14), continued},
      {"4", yearEnd, 13, hired, fellBack},
      {"4", friday, 0, kEarlierSeniority, continued},
      {"7", mid, 20, hired, untouched},
      {"", mid, 20, hired, untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.Mode + " ended " + rt::Variant(c.Leaving).AsString() +
                 " limit " + std::to_string(c.Limit));
    SeniorityWorld world;
    world.window->z0000018 = c.Mode;
    world.window->z0000019 = c.Limit;
    world.EarlierContract(c.Leaving);
    // Starting from true proves that a fallback or an unknown mode actively sets the flag to
    // false.
    world.module->gBoFecant = true;  // left by an earlier computation
    world.Compute(hired);
    EXPECT_EQ(world.Seniority(), c.Seniority);
    EXPECT_EQ(world.Revision(), c.Revision);
    // The flag says that an earlier seniority is being continued, which in this table coincides
    // with the revision date being taken over.
    EXPECT_EQ(world.module->gBoFecant, c.Revision == continued);
    // The earlier contract's hiring date is remembered in every case, including those where its
    // seniority is not continued.
    EXPECT_EQ(world.module->gDtFecIngr, rt::Variant(EncodeDate(2020, 1, 1)));
  }
}

// The external history is the second choice, consulted when no earlier contract is continued. Its
// seniority counts if the latest row is from a public employer ("PU") and no contract already
// carries that date; otherwise the hiring date is used.
TEST(SeniorityDate, TheExternalWorkHistoryOfAPublicEmployer) {
  const TDateTime hired = EncodeDate(2024, 1, 15);
  const TDateTime external = EncodeDate(2010, 5, 1);
  struct Case {
    const char* Name;
    bool EarlierContract;  // "C1", interrupted too long
    // Holds row number, hiring date, seniority date and kind of employer. The rows numbered 1 and
    // 2 also have rising hiring dates, so the latest row is the same by either measure.
    std::vector<std::tuple<int, TDateTime, TDateTime, const char*>> History;
    TDateTime Expected;
  };
  const std::vector<Case> cases = {
      {"no earlier contract, no history", false, {}, hired},
      {"public employer", false, {{1, EncodeDate(2010, 5, 1), external, "PU"}}, external},
      {"private employer", false, {{1, EncodeDate(2010, 5, 1), external, "PR"}}, hired},
      {"only the latest row counts",
       false,
       {{1, EncodeDate(2010, 5, 1), external, "PU"},
        {2, EncodeDate(2015, 5, 1), EncodeDate(2015, 5, 1), "PR"}},
       hired},
      {"interrupted too long", true, {{1, EncodeDate(2010, 5, 1), external, "PU"}}, external},
      {"the date is already a contract's seniority",
       true,
       {{1, EncodeDate(2010, 5, 1), kEarlierSeniority, "PU"}},
       hired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SeniorityWorld world;
    world.window->z0000018 = "2";
    // With a limit of 0, the two working days between 10 and 15 January already interrupt the
    // earlier contract, which forces the search on to the external history.
    world.window->z0000019 = 0;
    if (c.EarlierContract) world.EarlierContract(EncodeDate(2024, 1, 10));
    for (const auto& [id, from, seniority, employer] : c.History)
      world.ExternalHistory(id, from, seniority, employer);
    world.Compute(hired);
    EXPECT_EQ(world.Seniority(), c.Expected);
    // Outside a continued contract the revision date follows the seniority, whether that came from
    // the history or from the hiring.
    EXPECT_EQ(world.Revision(), c.Expected);
    EXPECT_FALSE(world.module->gBoFecant);
  }
}

TEST(SeniorityDate, OnlyTheEmployeesContractsInTheCompanyAreEarlierContracts) {
  SeniorityWorld world;
  world.window->z0000018 = "2";
  world.window->z0000019 = 20;
  // One contract belongs to another employee of the same company, the other to the same employee
  // in company 2. Both ended two working days before the hiring, well within the limit of 20, so
  // either would be continued if the search ignored the employee or the company.
  for (const auto& [company, employee] : {std::pair{1, 2002.0}, std::pair{2, kEmployee}})
    fixtures::InsertContract(*world.server, company, employee, "O1",
                             {{"FEC_ANTI", kEarlierSeniority},
                              {"FEC_DEJA", EncodeDate(2024, 1, 10)},
                              {"IND_ACTI", "I"}});
  world.Compute(EncodeDate(2024, 1, 15));
  EXPECT_EQ(world.Seniority(), EncodeDate(2024, 1, 15));
  EXPECT_FALSE(world.module->gBoFecant);
}

// The calendar ends on 31 March 2024. After 20 March there are working days but they do not reach
// 1 May, so counting would give too small a number and an error is raised. After 10 April there
// are none at all, and the computation leaves without touching the record.
TEST(SeniorityDate, TheWorkingDayCalendarMustReachTheDayBeforeTheHiring) {
  const TDateTime before = EncodeDate(2000, 1, 1);
  struct Case {
    const char* Name;
    TDateTime Leaving;
    TDateTime Hired;
    const char* Error;
  };
  const std::vector<Case> cases = {
      {"calendar ends too early", EncodeDate(2024, 3, 20), EncodeDate(2024, 5, 2),
       "No Existe Calendario Definido para Calculo de Días Habiles!!!"},
      {"no working day after the end: nothing changes", EncodeDate(2024, 4, 10),
       EncodeDate(2024, 5, 2), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SeniorityWorld world;
    world.window->z0000018 = "2";
    // High enough that the length of the interruption cannot be the reason for either result.
    world.window->z0000019 = 100;
    world.EarlierContract(c.Leaving);
    data::TDataSet& contract = world.NewContract(kEmployee);
    contract.FieldByName("fec_ingr").SetAsDateTime(c.Hired);
    // A recognizable old date that shows whether the seniority was written. It is assigned after
    // fec_ingr, because assigning the hiring date can itself start the computation and overwrite
    // it.
    contract.FieldByName("fec_anti").SetAsDateTime(before);
    std::string error;
    try {
      world.module->CalculaFecAnti(kEmployee, 0);
    } catch (const rt::Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(world.Seniority(), before);
    EXPECT_FALSE(world.module->gBoFecant);
  }
}

TEST(SeniorityDate, ThePreviousContractTableFollowsTheCompany) {
  // With MAN_VIST "S" the earlier contract is a career row of BI_HVINC, which
  // holds neither a revision date nor a payroll group: the revision date is
  // today and group 1 is used.
  rt::FixedClock clock(EncodeDate(2024, 2, 20));
  SeniorityWorld world;
  world.server->Execute("UPDATE GN_EMPRE SET MAN_VIST = 'S'");
  world.window->z0000018 = "3";
  world.window->z0000019 = 5;
  // This row has no FEC_DEJA; its FEC_VENC of 10 January serves as the end of the contract. Two
  // working days then lie before 15 January, and mode "3" adds them to the seniority, giving 3
  // June 2019.
  world.Insert("BI_HVINC", {{"COD_EMPR", 1},
                            {"COD_EMPL", kEmployee},
                            {"NRO_CONT", "H1"},
                            {"RMT_HVIN", 1},
                            {"FEC_INGR", EncodeDate(2022, 1, 1)},
                            {"FEC_ANTI", kEarlierSeniority},
                            {"FEC_VENC", EncodeDate(2024, 1, 10)},
                            {"IND_ACTI", "I"}});
  world.Compute(EncodeDate(2024, 1, 15));
  EXPECT_TRUE(world.module->gBoFecant);
  EXPECT_EQ(world.Seniority(), Plus(kEarlierSeniority, 2));
  EXPECT_EQ(world.Revision(), EncodeDate(2024, 2, 20));
  EXPECT_EQ(world.module->gInCodGpro, 1);
}

TEST(SeniorityDate, AnEarlierContractWithoutRevisionDateRevisesAtItsSeniority) {
  SeniorityWorld world;
  world.window->z0000018 = "2";
  world.window->z0000019 = 5;
  // The null replaces the revision date that EarlierContract puts in by default. The fallback is
  // the earlier seniority of 1 June 2019, not the new hiring date and not today.
  world.EarlierContract(EncodeDate(2024, 1, 10), {{"FEC_REVI", rt::Variant::Null()}});
  world.Compute(EncodeDate(2024, 1, 15));
  EXPECT_EQ(world.Revision(), kEarlierSeniority);
}

// Modes "3" and "4" add the apprentice days to the seniority but not to the vacation date: 40 days
// against 30. From 1 March 2024, 40 commercial days and 40 actual days both land on 21 January,
// while 30 give 1 February and 31 January, because February has 29 real days that year. Modes "1"
// and "2" leave the apprentice days out of both dates, and "0" and "5" move nothing.
TEST(EarlierContractDays, MoveTheSeniorityAndVacationDatesBack) {
  // Inactive contracts: an ordinary one of 30 days (January 2020) and an
  // apprentice one ("S", "A") of 10 days; an active one is never counted.
  // Modes "1" and "3" move back in commercial days (30 of them from 1 March
  // land on 1 February), "2" and "4" in actual days.
  const TDateTime hired = EncodeDate(2024, 3, 1);
  struct Case {
    const char* Mode;
    TDateTime Seniority, Vacation;
  };
  const std::vector<Case> cases = {
      {"1", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1)},
      {"2", EncodeDate(2024, 1, 31), EncodeDate(2024, 1, 31)},
      {"3", EncodeDate(2024, 1, 21), EncodeDate(2024, 2, 1)},
      {"4", EncodeDate(2024, 1, 21), EncodeDate(2024, 1, 31)},
      {"0", hired, hired},
      {"5", hired, hired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.Mode);
    SeniorityWorld world;
    world.window->z0000402 = c.Mode;
    fixtures::InsertContract(*world.server, 1, kEmployee, "I1",
                             {{"FEC_INGR", EncodeDate(2020, 1, 1)},
                              {"FEC_DEJA", EncodeDate(2020, 1, 30)},
                              {"IND_ACTI", "I"}});
    fixtures::InsertContract(*world.server, 1, kEmployee, "I2",
                             {{"FEC_INGR", EncodeDate(2021, 1, 1)},
                              {"FEC_DEJA", EncodeDate(2021, 1, 10)},
                              {"TIP_CONT", "S"},
                              {"TIP_CNFJ", "A"},
                              {"IND_ACTI", "I"}});
    // Its length of a year would shift the dates far beyond the expected ones if active contracts
    // were counted.
    fixtures::InsertContract(*world.server, 1, kEmployee, "A1",
                             {{"FEC_INGR", EncodeDate(2022, 1, 1)},
                              {"FEC_DEJA", EncodeDate(2023, 1, 1)},
                              {"IND_ACTI", "A"}});
    // The record has to be a new one: for an edited contract the same call returns the hiring date
    // unmoved, as the next test shows.
    world.NewContract(kEmployee);
    TDateTime seniority, vacation;
    world.module->FechasContratosAnteriores(seniority, vacation, hired);
    EXPECT_EQ(seniority, c.Seniority);
    EXPECT_EQ(vacation, c.Vacation);
  }
}

TEST(EarlierContractDays, AContractBeingEditedKeepsTheHiringDate) {
  SeniorityWorld world;
  world.window->z0000402 = "2";
  fixtures::InsertContract(*world.server, 1, kEmployee, "I1",
                           {{"FEC_INGR", EncodeDate(2020, 1, 1)},
                            {"FEC_DEJA", EncodeDate(2020, 1, 30)},
                            {"IND_ACTI", "I"}});
  // Scripted before EditContract, because opening an inactive contract for editing asks this
  // question at once. OK is needed to get into the edit.
  world.dialogs.ExpectMessage(" Está Modificando un Contrato Inactivo.\r Desea Continuar ?",
                              ui::TMsgDlgType::Confirmation, ui::mbOKNo, ui::mrOk);
  world.EditContract("I1");
  TDateTime seniority, vacation;
  world.module->FechasContratosAnteriores(seniority, vacation, EncodeDate(2024, 3, 1));
  EXPECT_EQ(seniority, EncodeDate(2024, 3, 1));
  EXPECT_EQ(vacation, EncodeDate(2024, 3, 1));
}

TEST(SeniorityDate, AnEditedContractDoesNotContinueItsOwnSeniority) {
  // The employee's only contract, hired again on a new date while edited:
  // with no other contract and no external history the seniority is the new
  // hiring date, not the contract's own earlier seniority.
  SeniorityWorld world;
  // With this setting, assigning fec_ingr starts the seniority computation, so the test makes no
  // call of its own.
  world.window->calculaFecAnti = "S";
  world.window->z0000018 = "1";
  world.window->z0000019 = 60;
  // Overriding the default "I" with "A" makes the contract active, so editing it does not raise
  // the question about inactive contracts.
  world.EarlierContract(EncodeDate(2024, 12, 31), {{"IND_ACTI", "A"}});
  world.EditContract("C1");
  const TDateTime hired = EncodeDate(2024, 2, 15);
  world.module->QryNmContr().FieldByName("fec_ingr").SetAsDateTime(hired);
  EXPECT_EQ(world.Seniority(), hired);
  // The flag must stay false as well, since a true value would mark the contract as continuing a
  // seniority when it had found just itself.
  EXPECT_FALSE(world.module->gBoFecant);
}

}  // namespace
