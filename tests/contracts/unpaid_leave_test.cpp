// The unpaid-leave rule (a further active contract only while the employee's
// other contracts are interrupted by an absence of the company's interruption
// protocol that covers the date) and the indefinite-contract rule.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "contracts/ContractRuleWorld.h"

namespace {

using contractstest::ContractRuleWorld;
using rt::EncodeDate;
using rt::TDateTime;

// The employee number is a double, the same form in which it is stored and passed to NewContract;
// the messages show it without decimals.
constexpr double kEmployee = 1001;
constexpr int kUnpaidLeave = 50;  // a concept of the interruption protocol "LNR"
constexpr int kHoliday = 60;      // a concept outside it

// Employee 1001 of company 1 holds the active contract "C1" (section 7,
// "Seccional Norte"); the company's interruption protocol is "LNR" with the
// concept 50. The customer edition is on.
struct LeaveWorld : ContractRuleWorld {
  LeaveWorld() {
    // Two rows define what interrupts a contract: this one names the company's protocol, and the
    // next lists the concepts in it. Both pay concepts are then put into the second database, but
    // just 50 belongs to the protocol, so 60 serves as the absence that does not count.
    Insert("NM_EPARC", {{"COD_EMPR", kCompany}, {"COM_EXRE", "LNR"}});
    Insert("NM_PROTO", {{"COD_EMPR", kCompany}, {"COD_PROT", "LNR"}, {"COD_CONC", kUnpaidLeave}});
    for (int payConcept : {kUnpaidLeave, kHoliday})
      InsertQdv("NM_CONCE", {{"COD_EMPR", kCompany}, {"COD_CONC", payConcept}});
    // The refusals name the section of the other contract, which is looked up here. Section 8,
    // used for "C2", has no row, so a message that named the wrong section would not show
    // "Seccional Norte".
    Insert("GN_INFSC", {{"COD_EMPR", kCompany}, {"COD_NIV1", 7}, {"NOM_SECC", "Seccional Norte"}});
    ActiveContract("C1", 7);
    module->gStPelmfQDV = "S";
  }
  // The rule runs by itself in these cases: the employee is keyed while the
  // customer edition is off, so that keying it does not run the rule first.
  data::TDataSet& NewContract(double employee) {
    // The previous value is kept and put back instead of a fixed "S", because some tests have
    // already set the edition to "N" before they call this.
    const std::string edition = std::exchange(module->gStPelmfQDV, "N");
    data::TDataSet& contract = ContractRuleWorld::NewContract(employee);
    module->gStPelmfQDV = edition;
    return contract;
  }
  // Stores a contract in the module's own database together with the BI_HVINC row that ties it to
  // its section and marks it active. The leaving date matters for the edit check, which compares
  // it with the contract's own absences.
  void ActiveContract(const std::string& number, int section, const std::string& type = "F",
                      TDateTime leaving = EncodeDate(2024, 2, 1)) {
    fixtures::InsertContract(*server, kCompany, kEmployee, number,
                             {{"TIP_CONT", type}, {"FEC_DEJA", leaving}});
    Insert("BI_HVINC", {{"COD_EMPR", kCompany},
                        {"COD_EMPL", kEmployee},
                        {"NRO_CONT", number},
                        {"RMT_HVIN", ++links_},
                        {"COD_NIV1", section},
                        {"IND_ACTI", "A"}});
  }
  // An active contract of the employee in the second database.
  void QdvContract(const std::string& number, const std::string& type) {
    // One date serves for hiring, signing and leaving, since the tests that use this contract
    // depend on its type and active state, not on its dates.
    const TDateTime hired = EncodeDate(2024, 1, 1);
    InsertQdv("NM_CONTR", {{"COD_EMPR", kCompany},
                           {"COD_EMPL", kEmployee},
                           {"NRO_CONT", number},
                           {"FEC_CONT", hired},
                           {"FEC_INGR", hired},
                           {"FEC_DEJA", hired},
                           {"COD_TNOM", 1},
                           {"ACT_USUA", "ADMIN"},
                           {"ACT_HORA", hired},
                           {"ACT_ESTA", "A"},
                           {"CAS_CONT", 1},
                           {"IND_ACTI", "A"},
                           {"TIP_CONT", type}});
  }
  // A day novelty of the second database.
  void DayNovelty(const std::string& number, int payConcept, TDateTime from, TDateTime to) {
    // The row identifier grows with each insertion, so the novelty added last is the latest one.
    // The edit check depends on that order, and the tests list their rows accordingly.
    InsertQdv("NM_DIASN", {{"COD_EMPR", kCompany},
                           {"COD_EMPL", kEmployee},
                           {"NRO_CONT", number},
                           {"RMT_DIAS", ++novelties_},
                           {"COD_CONC", payConcept},
                           {"FEC_DESD", from},
                           {"FEC_HAST", to}});
  }
  // An absence of the contract in the module's own database.
  void Absence(const std::string& number, int payConcept, TDateTime from, TDateTime to) {
    // Takes its identifier from the same counter as the day novelties. Absences added later get
    // higher numbers, which decides which one is named when none covers the leaving date.
    Insert("NM_AUSEN", {{"COD_EMPR", kCompany},
                        {"COD_EMPL", kEmployee},
                        {"NRO_CONT", number},
                        {"RMT_AUSE", ++novelties_},
                        {"COD_CONC", payConcept},
                        {"FEC_DESD", from},
                        {"FEC_HAST", to}});
  }
  // The message of the rule's exception, or "" when it passed.
  std::string Run(bool strict, TDateTime date) {
    // Turns the outcome into one string so that a table can compare it. The abort has no message
    // for the user and gets its own mark, otherwise it could be confused with a pass. In these
    // tests strict is true for a new contract and false for an edited one.
    try {
      module->ValidarLicenciaNoRemuQdv(strict, date);
      return "";
    } catch (const rt::EAbort&) {
      return "<abort>";
    } catch (const rt::Exception& error) {
      return error.Message();
    }
  }

 private:
  // Both counters are raised before use, so identifiers start at 1 in every new world and no two
  // rows of a table share one.
  int links_ = 0;
  int novelties_ = 0;
};

TEST(UnpaidLeaveRule, ANewContractOfAnEmployeeWithoutActiveContractsIsNotChecked) {
  LeaveWorld world;
  // The update has no condition and must run before the next two contracts are inserted; after
  // them it would deactivate those as well and the case would prove nothing.
  world.server->Execute("UPDATE NM_CONTR SET IND_ACTI = 'I'");
  // Active contracts of another employee and of another company.
  fixtures::InsertContract(*world.server, 1, 2002, "O-1");
  fixtures::InsertContract(*world.server, 2, kEmployee, "O-2");
  // An indefinite contract in the second database: the indefinite-contract
  // rule would ask about it, and no dialog is expected.
  world.QdvContract("Q-1", "I");
  world.NewContract(kEmployee);
  EXPECT_EQ(world.Run(true, EncodeDate(2024, 3, 1)), "");
  // The type stays blank. Had the indefinite-contract rule run, it would have found "Q-1" and set
  // "F".
  EXPECT_EQ(world.module->QryNmContr().FieldByName("tip_cont").AsString(), "");
}

// The strict check first counts the active contracts not covered by an interrupting absence. Two
// or more are refused with their number. With at most one, it looks for a covering absence on the
// employee's contracts: if there is one the user is asked, otherwise the refusal names the
// section. So one uncovered contract passes beside another on leave, but not alone.
TEST(UnpaidLeaveRule, StrictCheckOfANewContract) {
  // Leave counts up to and including its last day: one ending on 10 March still covers this date,
  // one ending on the 9th does not. Its first day counts too, but then the question names no
  // period.
  const TDateTime checked = EncodeDate(2024, 3, 10);
  struct Novelty {
    const char* Contract;
    int Concept;
    TDateTime From, To;
  };
  struct Case {
    const char* Name;
    std::vector<Novelty> Novelties;
    bool SecondContract;                  // "C9" active too, in section 7
    // Without a value no dialog is expected and the run must end in a refusal; Answer is then
    // unused.
    std::optional<std::string> Question;  // Q1 when the rule holds
    ui::TModalResult Answer;
    std::string Error;
  };
  // Two blanks stand before the number in the question, but one in the refusals; the texts are
  // compared exactly.
  const std::string q1 = "El Empleado  1001 posee Contrato(s) activo(s)";
  const std::string q1End = "\r\n¿Desea continuar? ";
  // The refusal when no covering absence is found. It names the section of the employee's active
  // contract, here 7.
  const std::string m3 =
      "El Empleado 1001 Tiene Contrato(s) Activo(s) Sin Ausentismos que Interrumpa Contrato en "
      "La seccional Seccional Norte";
  const std::vector<Case> cases = {
      {"leave began earlier: the question names it",
       {{"C1", kUnpaidLeave, EncodeDate(2024, 3, 1), EncodeDate(2024, 6, 30)}},
       false,
       q1 + " Con Ausentismos que Interrumpen contrato, desde 01/03/2024 hasta 30/06/2024" + q1End,
       ui::mrOk,
       ""},
      {"leave begins on the date: no period",
       {{"C1", kUnpaidLeave, checked, EncodeDate(2024, 6, 30)}},
       false,
       q1 + q1End,
       ui::mrOk,
       ""},
      {"leave ends on the date",
       {{"C1", kUnpaidLeave, EncodeDate(2024, 3, 1), checked}},
       false,
       q1 + " Con Ausentismos que Interrumpen contrato, desde 01/03/2024 hasta 10/03/2024" + q1End,
       ui::mrOk,
       ""},
      {"cancel stops silently",
       {{"C1", kUnpaidLeave, EncodeDate(2024, 3, 1), EncodeDate(2024, 6, 30)}},
       false,
       q1 + " Con Ausentismos que Interrumpen contrato, desde 01/03/2024 hasta 30/06/2024" + q1End,
       ui::mrCancel,
       "<abort>"},
      {"no absence: one uncovered contract passes the count, then M3", {}, false, {}, {}, m3},
      {"leave ended before the date",
       {{"C1", kUnpaidLeave, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 9)}},
       false,
       {},
       {},
       m3},
      {"an absence outside the protocol does not interrupt",
       {{"C1", kHoliday, EncodeDate(2024, 3, 1), EncodeDate(2024, 6, 30)}},
       false,
       {},
       {},
       m3},
      {"two uncovered contracts",
       {},
       true,
       {},
       {},
       "El Empleado 1001 Tiene 2 Contrato(s) Activo(s) Sin Ausentismos que Interrumpa Contrato "},
      {"two contracts, one on leave: the other passes the count",
       {{"C9", kUnpaidLeave, EncodeDate(2024, 3, 1), EncodeDate(2024, 6, 30)}},
       true,
       q1 + " Con Ausentismos que Interrumpen contrato, desde 01/03/2024 hasta 30/06/2024" + q1End,
       ui::mrOk,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LeaveWorld world;
    // Contracts and novelties are stored before the new contract is opened, so that the rule finds
    // them when it runs.
    if (c.SecondContract) world.ActiveContract("C9", 7);
    for (const Novelty& n : c.Novelties) world.DayNovelty(n.Contract, n.Concept, n.From, n.To);
    if (c.Question)
      world.dialogs.ExpectMessage(*c.Question, ui::TMsgDlgType::Confirmation, ui::mbOKCancel,
                                  c.Answer);
    world.NewContract(kEmployee);
    // After a confirmed question the indefinite-contract rule runs as well. No contract in the
    // second database is indefinite here, so it asks nothing more and the result stays empty.
    EXPECT_EQ(world.Run(true, checked), c.Error);
  }
}

// The strict check leaves the bounds of the absence it found in gDtFecInDes and gDtFecInHas. This
// test follows them through two runs on one module, since leftovers of the first run could mislead
// whoever reads them after the second.
TEST(UnpaidLeaveRule, TheStrictCheckKeepsTheInterruptingAbsence) {
  LeaveWorld world;
  world.DayNovelty("C1", kUnpaidLeave, EncodeDate(2024, 3, 1), EncodeDate(2024, 6, 30));
  world.dialogs.ExpectMessage(
      "El Empleado  1001 posee Contrato(s) activo(s) Con Ausentismos que Interrumpen contrato, "
      "desde 01/03/2024 hasta 30/06/2024\r\n¿Desea continuar? ",
      ui::mrOk);
  world.NewContract(kEmployee);
  // 1 April lies inside the leave, so the question comes and is accepted. The second run uses 1
  // August, after the leave has ended on 30 June, and is refused without a question.
  EXPECT_EQ(world.Run(true, EncodeDate(2024, 4, 1)), "");
  // The kept bounds are those of the absence itself, not the checked date.
  EXPECT_EQ(world.module->gDtFecInDes, EncodeDate(2024, 3, 1));
  EXPECT_EQ(world.module->gDtFecInHas, EncodeDate(2024, 6, 30));

  // A later check without a covering absence clears them before it refuses.
  EXPECT_NE(world.Run(true, EncodeDate(2024, 8, 1)), "");
  EXPECT_EQ(world.module->gDtFecInDes, TDateTime(0));
  EXPECT_EQ(world.module->gDtFecInHas, TDateTime(0));
}

// Two questions come in a fixed order: first that of the unpaid-leave rule, then that of the
// indefinite-contract rule. The leave begins on the checked date, so the first one names no
// period. It also shows that the strict check works with the customer edition off.
TEST(UnpaidLeaveRule, AStrictCheckThatHoldsGoesOnToTheIndefiniteContractRule) {
  LeaveWorld world;
  world.DayNovelty("C1", kUnpaidLeave, EncodeDate(2024, 3, 1), EncodeDate(2024, 6, 30));
  world.module->gStPelmfQDV = "N";  // indefinite contracts counted in the own database
  // Makes "C1" the indefinite contract that the second rule finds.
  world.server->Execute("UPDATE NM_CONTR SET TIP_CONT = 'I'");
  world.dialogs
      .ExpectMessage("El Empleado  1001 posee Contrato(s) activo(s)\r\n¿Desea continuar? ",
                     ui::mrOk)
      .ExpectMessage(
          "El Empleado 1001 Ya Tiene un contrato a Termino Indefinido, se debe Crear a Termino "
          "Fijo",
          ui::TMsgDlgType::Confirmation, ui::mbOK, ui::mrOk);
  world.NewContract(kEmployee);
  EXPECT_EQ(world.Run(true, EncodeDate(2024, 3, 1)), "");
  EXPECT_EQ(world.module->QryNmContr().FieldByName("tip_cont").AsString(), "F");
  // The subtype is switched together with the type, so that no subtype of another contract type
  // remains.
  EXPECT_EQ(world.module->QryNmContr().FieldByName("TIP_CNFJ").AsString(), "F");
}

// For a fixed-term contract in edit state, one interrupting absence that includes the leaving date
// is enough, wherever it stands among the rows. If the contract has none of the protocol at all,
// nothing is compared.
TEST(UnpaidLeaveRule, TheEditedContractsOwnAbsencesMustCoverItsLeavingDate) {
  // Employee 1001 also holds "C2", which left on 15/04/2024; "C1" is on
  // unpaid leave over the checked date, so only the own absences decide.
  const TDateTime leaving = EncodeDate(2024, 4, 15);
  struct Absence {
    int Concept;
    TDateTime From, To;
  };
  struct Case {
    const char* Name;
    std::string Type;
    std::vector<Absence> Absences;
    std::string Error;
  };
  // The start of the refusal; the two dates that follow are those of the last absence read, in the
  // form day/month/year.
  const std::string m1 =
      "El Empleado 1001 con número de contrato C2 no se encuentra dentro del rango de "
      "ausentismos:  fecha desde";
  const std::vector<Case> cases = {
      {"no absence at all", "F", {}, ""},
      {"leaving on the first day", "F", {{kUnpaidLeave, leaving, EncodeDate(2024, 5, 1)}}, ""},
      {"leaving on the last day", "F", {{kUnpaidLeave, EncodeDate(2024, 4, 1), leaving}}, ""},
      {"only absences outside the protocol",
       "F",
       {{kHoliday, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 5)}},
       ""},
      {"a later row covers it",
       "F",
       {{kUnpaidLeave, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 5)},
        {kUnpaidLeave, EncodeDate(2024, 4, 10), EncodeDate(2024, 4, 20)}},
       ""},
      {"none covers it: the last row is named",
       "F",
       {{kUnpaidLeave, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 5)},
        {kUnpaidLeave, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 9)}},
       m1 + "01/02/2024 fecha hasta 09/02/2024"},
      {"an indefinite contract is not checked",
       "I",
       {{kUnpaidLeave, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 5)}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LeaveWorld world;
    // "C2" belongs to section 8 while "C1" is in section 7, so both contracts are active but in
    // different sections.
    world.ActiveContract("C2", 8, c.Type, leaving);
    world.DayNovelty("C1", kUnpaidLeave, EncodeDate(2024, 3, 1), EncodeDate(2024, 6, 30));
    // The edited contract's absences go into the module's own database, while the leave of "C1"
    // above is a novelty of the second one: the rule reads the two from different places.
    for (const Absence& a : c.Absences) world.Absence("C2", a.Concept, a.From, a.To);
    world.EditContract("C2");
    EXPECT_EQ(world.Run(false, EncodeDate(2024, 3, 10)), c.Error);
  }
}

// The edited "C2" has no absences of its own, so the result rests on "C1". An interrupting absence
// over the date is accepted; otherwise the latest novelty is compared whatever its concept, so
// even a holiday over the date passes.
TEST(UnpaidLeaveRule, TheEditCheckComparesWithTheOtherContractsLatestNovelty) {
  // The message names section 7, that of the other contract, and not section 8 of the edited one.
  const std::string m4 =
      "El Empleado 1001 Tiene Contrato(s) Activo(s) en La seccional Seccional Norte, Con "
      "Ausentismos que Interrumpen contrato, desde ";
  const std::string m4End =
      ", Y la Fecha de inicio y/o vencimiento no está dentro de las fechas del Ausentismo.";
  struct Novelty {
    int Concept;
    TDateTime From, To;
  };
  struct Case {
    const char* Name;
    std::vector<Novelty> Novelties;  // of "C1", in the order of their row identifiers
    // "S" turns the customer edition on and "N" turns it off; off, even a contract without
    // novelties passes.
    std::string QdvFlag;
    std::string Error;
  };
  // The checked date is 10 April. In the third row the leave ended on 31 March and the later
  // holiday on 9 April, one day short, so the refusal shows the holiday's dates. Without a novelty
  // the same refusal comes with both dates blank.
  const std::vector<Case> cases = {
      {"an interrupting absence covers the date",
       {{kUnpaidLeave, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30)}},
       "S",
       ""},
      {"the latest novelty covers it",
       {{kHoliday, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30)}},
       "S",
       ""},
      {"the latest novelty ends before it",
       {{kUnpaidLeave, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)},
        {kHoliday, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 9)}},
       "S",
       m4 + "01/04/2024 hasta 09/04/2024" + m4End},
      {"no novelty: empty dates", {}, "S", m4 + " hasta " + m4End},
      {"outside the customer edition nothing is compared", {}, "N", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LeaveWorld world;
    world.ActiveContract("C2", 8);
    for (const Novelty& n : c.Novelties) world.DayNovelty("C1", n.Concept, n.From, n.To);
    world.module->gStPelmfQDV = c.QdvFlag;
    world.EditContract("C2");
    EXPECT_EQ(world.Run(false, EncodeDate(2024, 4, 10)), c.Error);
    // The edit check neither reads nor writes the strict check's absence.
    EXPECT_EQ(world.module->gDtFecInDes, TDateTime(0));
  }
}

// "C1" has no novelty, which would be refused if it were compared as another contract. The empty
// result shows that the edited contract is left out of the comparison.
TEST(UnpaidLeaveRule, EditingTheOnlyActiveContractIsNotChecked) {
  LeaveWorld world;
  world.EditContract("C1");
  EXPECT_EQ(world.Run(false, EncodeDate(2024, 4, 10)), "");
}

// The edition decides where indefinite contracts are counted: "N" reads the module's own database,
// "S" the second one. In the second and third rows the indefinite contract sits in the database
// that is not read, so the new contract stays indefinite.
TEST(IndefiniteContractRule, SwitchesTheContractToFixedTermWhenAnotherIsIndefinite) {
  struct Case {
    const char* Name;
    std::string QdvFlag;
    std::string OwnType;     // type of the stored contract "C1"
    std::string SecondType;  // type of "Q-1" of the second database; "" none
    // True when the notice is expected. It offers a single OK button, so the user is told of the
    // switch and cannot decline it.
    bool Asked;
    ui::TModalResult Answer;
    std::string Expected;  // tip_cont afterwards
  };
  const std::vector<Case> cases = {
      {"own database, indefinite contract", "N", "I", "", true, ui::mrOk, "F"},
      {"own database, fixed-term contract only", "N", "F", "I", false, {}, "I"},
      {"customer edition reads its own database", "S", "I", "", false, {}, "I"},
      {"customer edition, indefinite there", "S", "F", "I", true, ui::mrOk, "F"},
      {"customer edition, none there", "S", "F", "", false, {}, "I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LeaveWorld world;
    world.module->gStPelmfQDV = c.QdvFlag;
    // Sets the type of "C1", the one contract stored in the own database at this point.
    world.server->Execute("UPDATE NM_CONTR SET TIP_CONT = ?", {rt::Variant(c.OwnType)});
    if (!c.SecondType.empty()) world.QdvContract("Q-1", c.SecondType);
    if (c.Asked)
      world.dialogs.ExpectMessage(
          "El Empleado 1001 Ya Tiene un contrato a Termino Indefinido, se debe Crear a Termino "
          "Fijo",
          ui::TMsgDlgType::Confirmation, ui::mbOK, c.Answer);
    data::TDataSet& contract = world.NewContract(kEmployee);
    // "G" (gross up) is an indefinite contract's subtype.
    contract.FieldByName("TIP_CNFJ").SetAsString("G");
    // The new contract is made indefinite before the call; the rule has something to switch just
    // because of this.
    contract.FieldByName("tip_cont").SetAsString("I");
    world.module->VerificaContrIndefinido();
    EXPECT_EQ(contract.FieldByName("tip_cont").AsString(), c.Expected);
    // The subtype follows the type: a switched contract ends with "F" in both fields, and one that
    // stays indefinite keeps its "G".
    EXPECT_EQ(contract.FieldByName("TIP_CNFJ").AsString(), c.Expected == "F" ? "F" : "G");
  }
}

TEST(IndefiniteContractRule, AnEditedContractDoesNotCountItself) {
  // Choosing "I" again on the employee's only indefinite contract keeps it;
  // another indefinite contract of the employee still switches it.
  for (const bool another : {false, true}) {
    SCOPED_TRACE(another ? "another indefinite contract" : "the only indefinite contract");
    LeaveWorld world;
    world.module->gStPelmfQDV = "N";
    // "C2" must exist before the contract is put in edit state, and the update below then covers
    // both rows.
    if (another) world.ActiveContract("C2", 7, "I");
    world.server->Execute("UPDATE NM_CONTR SET TIP_CONT = 'I'");
    if (another)
      world.dialogs.ExpectMessage(
          "El Empleado 1001 Ya Tiene un contrato a Termino Indefinido, se debe Crear a Termino "
          "Fijo",
          ui::mrOk);
    world.EditContract("C1");
    world.module->VerificaContrIndefinido();
    // The stored "C1" is itself indefinite, so counting it would switch the contract in both
    // rounds; "I" in the first round shows that it is left out.
    EXPECT_EQ(world.module->QryNmContr().FieldByName("tip_cont").AsString(), another ? "F" : "I");
  }
}

TEST(IndefiniteContractRule, DoesNothingOutsideEditingOrWithoutEmployee) {
  LeaveWorld world;
  world.module->gStPelmfQDV = "N";
  // The stored contract is indefinite, so a count for employee 1001 would find it and ask. No
  // dialog is expected in either call below.
  world.server->Execute("UPDATE NM_CONTR SET TIP_CONT = 'I'");
  // Opening without editing leaves the dataset browsing, the first state in which the rule must do
  // nothing.
  world.module->QryNmContr().Open();
  world.module->VerificaContrIndefinido();  // browsing
  // In insert state the contract could be changed, but without an employee there is nobody whose
  // contracts could be counted.
  world.module->QryNmContr().Insert();      // no employee yet
  world.module->VerificaContrIndefinido();
  // The new contract keeps its default type.
  EXPECT_EQ(world.module->QryNmContr().FieldByName("tip_cont").AsString(), "I");
}

}  // namespace
