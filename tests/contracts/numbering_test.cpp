// The number proposed for a new contract under each numbering scheme and
// database dialect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/CompanyConstants.h"
#include "contracts/NewContractWorld.h"

namespace {

using contractstest::NewContractWorld;
using rt::EncodeDate;

constexpr double kEmployee = 1001;
constexpr double kOtherEmployee = 2002;

// One contract already on the server. Number is text because stored numbers may have leading zeros
// or letters.
struct Stored {
  double Employee;
  const char* Number;
  rt::TDateTime Hired;
  const char* Type;
};

// The proposal for a new contract of kEmployee of type `type`.
std::string Proposal(NewContractWorld& world, const std::string& type = "I") {
  // The record has to exist before its type is set, and the type has to be set before the number
  // is asked for, since company-wide numbering depends on it. A null proposal becomes the text
  // "(null)", so it cannot be mistaken for an empty number.
  world.NewContract(kEmployee);
  world.Field("tip_cont").SetAsString(type);
  const rt::Variant next = world.module->SiguienteNroContrato();
  return next.IsNull() ? "(null)" : next.AsString();
}

// Writes straight to the server, past the module, so call it before Proposal.
void StoreContracts(NewContractWorld& world, int company, const std::vector<Stored>& contracts) {
  for (const Stored& c : contracts)
    fixtures::InsertContract(*world.server, company, c.Employee, c.Number,
                             {{"FEC_INGR", c.Hired}, {"TIP_CONT", c.Type}});
}

const rt::TDateTime k2020 = EncodeDate(2020, 1, 1);
const rt::TDateTime k2023 = EncodeDate(2023, 1, 1);

// The latest contract by hiring date counts, not the highest number: 9 from 2020 and 3 from 2023
// give 3 + 1 = 4, not 10. Leading zeros are lost (0012 gives 13), and a number that is not numeric
// comes back unchanged (A15).
TEST(ContractNumbering, PerEmployeeFromTheLatestContract) {
  const struct {
    const char* Name;
    const char* Driver;
    std::vector<Stored> Contracts;
    const char* Expected;
  } cases[] = {
      {"no contracts", "MSSQL", {}, "1"},
      {"other employees only", "MSSQL", {{kOtherEmployee, "9", k2023, "I"}}, "1"},
      {"latest is 7", "MSSQL", {{kEmployee, "7", k2023, "I"}}, "8"},
      {"leading zeros", "MSSQL", {{kEmployee, "0012", k2023, "I"}}, "13"},
      {"not a number", "MSSQL", {{kEmployee, "A15", k2023, "I"}}, "A15"},
      {"latest by hiring date",
       "MSSQL",
       {{kEmployee, "9", k2020, "I"}, {kEmployee, "3", k2023, "I"}},
       "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewContractWorld world;
    world.OpenCompanyRow(1);
    world.contractWindow->driver = c.Driver;
    StoreContracts(world, NewContractWorld::kCompany, c.Contracts);
    EXPECT_EQ(Proposal(world), c.Expected);
  }
}

TEST(ContractNumbering, PerCompanyWithPensionerContractsApart) {
  const std::vector<Stored> company = {
      {kOtherEmployee, "40", k2020, "I"},
      {kEmployee, "12", k2023, "F"},
      {kOtherEmployee, "7", k2023, "P"},
      {kEmployee, "3", k2020, "P"},
  };
  const struct {
    const char* Name;
    const char* Driver;
    const char* Type;
    std::vector<Stored> Extra;
    const char* Expected;
  } cases[] = {
      {"other types, whoever the employee", "MSSQL", "I", {}, "41"},
      {"pensioner contracts", "MSSQL", "P", {}, "8"},
      {"a stored number that is not numeric",
       "MSSQL",
       "I",
       {{kOtherEmployee, "X1", k2020, "S"}},
       "0"},
      {"non-numeric among the other group",
       "MSSQL",
       "P",
       {{kOtherEmployee, "X1", k2020, "S"}},
       "8"},
      {"an unknown driver", "PG", "I", {}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewContractWorld world;
    world.OpenCompanyRow(1);
    // Switches the numbering from per employee to per company; the first test leaves this setting
    // alone.
    world.contractWindow->tqn = "S";
    // The driver name selects the dialect of the query. A name it does not know gives the proposal
    // 0 instead of an error.
    world.contractWindow->driver = c.Driver;
    StoreContracts(world, NewContractWorld::kCompany, company);
    StoreContracts(world, NewContractWorld::kCompany, c.Extra);
    EXPECT_EQ(Proposal(world, c.Type), c.Expected);
  }
}

// The same records give two results depending on the company. The latest by hiring date is 4,
// which proposes 5; the company in kEmpresaNumeroMayorHojaVida takes the highest, 9, and proposes
// 10.
TEST(ContractNumbering, PerEmployeeFromTheCareerRecords) {
  const struct {
    const char* Name;
    int Company;
    const char* Expected;
  } cases[] = {
      {"the latest record by hiring date", NewContractWorld::kCompany, "5"},
      {"the highest of all records",
       static_cast<int>(contracts::CompanyConstants::kEmpresaNumeroMayorHojaVida), "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewContractWorld world;
    // The application tag holds the case's company. It is set before the company row is opened,
    // and the rows below are stored under the same code.
    ui::Application().SetTag(c.Company);
    // The second argument turns on numbering from the career records.
    world.OpenCompanyRow(1, "S");
    world.contractWindow->tqn = "S";  // the career records win
    // Runs on through the other employee's record below, so each record gets its own id.
    int id = 1;
    // The latest record is neither first nor last in insertion order. Taking the last one inserted
    // would propose 3 and fail.
    for (const auto& [number, hired] :
         {std::pair{"9", k2020}, {"4", k2023}, {"2", EncodeDate(2021, 5, 1)}})
      world.Insert("BI_HVINT", {{"COD_EMPR", c.Company},
                                {"RMT_HVIN", id++},
                                {"COD_EMPL", kEmployee},
                                {"NRO_CONT", number},
                                {"FEC_INGR", hired}});
    // Another employee's record must not count, or the highest would be 50 and the proposal 51.
    world.Insert("BI_HVINT", {{"COD_EMPR", c.Company},
                              {"RMT_HVIN", id++},
                              {"COD_EMPL", kOtherEmployee},
                              {"NRO_CONT", "50"},
                              {"FEC_INGR", k2023}});
    // A stored contract must not count either while career records are in use; it would propose
    // 31.
    StoreContracts(world, c.Company, {{kEmployee, "30", k2023, "I"}});
    EXPECT_EQ(Proposal(world), c.Expected);
  }
}

// Without any record to continue from, the career scheme starts at 1, as the contract scheme does.
TEST(ContractNumbering, AnEmployeeWithoutCareerRecordsStartsAtOne) {
  NewContractWorld world;
  world.OpenCompanyRow(1, "S");
  EXPECT_EQ(Proposal(world), "1");
}

}  // namespace
