// The data module's small export services on the embedded server: the
// contract-variables query built from the list's condition, the workstation's
// addresses, the billing distribution of the current contract and the value
// ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ContractsWorld.h"
#include "rt/Exception.h"
#include "rt/Workstation.h"

namespace {

using contractstest::ModuleWorld;
using fixtures::InsertRow;

// Contracts of two companies with their variables and employees: company 1
// has employees 10 (active, two variables) and 20 (retired, one variable),
// company 2 has employee 10 (one variable).
void InsertContractsWithVariables(appserver::SqliteAppServer& server) {
  // Employee number 10 exists in both companies, and the contract number is 1 throughout. A join
  // that forgot the company would therefore mix Ana's variables with those of the other company.
  InsertRow(server, "BI_EMPLE",
            {{"COD_EMPR", 1},
             {"COD_EMPL", 10},
             {"NOM_EMPL", "Ana"},
             {"APE_EMPL", "Rojas"},
             {"COD_INTE", "A-10"}});
  InsertRow(server, "BI_EMPLE",
            {{"COD_EMPR", 1}, {"COD_EMPL", 20}, {"NOM_EMPL", "Luis"}, {"APE_EMPL", "Pérez"}});
  InsertRow(server, "BI_EMPLE",
            {{"COD_EMPR", 2}, {"COD_EMPL", 10}, {"NOM_EMPL", "Otra"}, {"APE_EMPL", "Persona"}});
  fixtures::InsertContract(server, 1, 10, "1");
  fixtures::InsertContract(server, 1, 20, "1", {{"IND_ACTI", "R"}});
  fixtures::InsertContract(server, 2, 10, "1");
  const struct {
    int Company;
    int Employee;
    const char* Variable;
    const char* Value;
  } variables[] = {
      {1, 10, "HORAS", "48"}, {1, 10, "BONO", "S"}, {1, 20, "HORAS", "40"}, {2, 10, "HORAS", "44"}};
  for (const auto& v : variables)
    InsertRow(server, "NM_DECON",
              {{"COD_EMPR", v.Company},
               {"COD_EMPL", v.Employee},
               {"NRO_CONT", "1"},
               {"COD_VARI", v.Variable},
               {"VAL_VARI", v.Value}});
}

// Each exported row as "company/employee/variable=value".
std::vector<std::string> ExportedRows(data::TClientDataSet& detail) {
  // Needs an open data set and moves its cursor, which is left at the end. The order of the rows
  // is kept, because the tests compare it.
  std::vector<std::string> rows;
  for (detail.First(); !detail.Eof(); detail.Next())
    rows.push_back(detail.FieldByName("COD_EMPR").AsString() + "/" +
                   detail.FieldByName("COD_EMPL").AsString() + "/" +
                   detail.FieldByName("COD_VARI").AsString() + "=" +
                   detail.FieldByName("VAL_VARI").AsString());
  return rows;
}

TEST(ExportDetailQuery, ListsTheVariablesOfTheListedContractsInTheListsOrder) {
  struct Case {
    const char* Name;
    // Starts at WHERE, or is empty for a list without a condition.
    const char* ListTail;  // appended to the list's statement
    std::vector<std::string> Rows;
  };
  // In the first case the state A drops employee 20, whose contract is R, and DESC puts HORAS
  // before BONO. In the third, AND binds tighter than OR: employee 10 counts only in company 2,
  // employee 20 in any company, so employee 10 of company 1 is missing from the result.
  const Case cases[] = {
      {"CompanyAndStateWithOrdering",
       "WHERE (C.COD_EMPR = 1) AND (C.IND_ACTI = 'A') ORDER BY B.COD_VARI DESC",
       {"1/10/HORAS=48", "1/10/BONO=S"}},
      {"CompanyOnly",
       "WHERE (C.COD_EMPR = 1) ORDER BY C.COD_EMPL, B.COD_VARI",
       {"1/10/BONO=S", "1/10/HORAS=48", "1/20/HORAS=40"}},
      // Without its parentheses the OR would join every variable to every
      // contract of employee 20.
      {"AlternativesKeepTheJoins",
       "WHERE C.COD_EMPL = 10 AND C.COD_EMPR = 2 OR C.COD_EMPL = 20 ORDER BY C.COD_EMPR, "
       "B.COD_VARI",
       {"1/20/HORAS=40", "2/10/HORAS=44"}},
      // Unordered: the rows are compared sorted.
      {"NoConditionListsEveryContract",
       "",
       {"1/10/BONO=S", "1/10/HORAS=48", "1/20/HORAS=40", "2/10/HORAS=44"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ModuleWorld world;
    InsertContractsWithVariables(*world.server);
    // The list is never opened here: the export takes the condition and the ordering from its
    // command text alone.
    world.module->QryNmContr().SetCommandText(world.module->gStQuery + c.ListTail);

    world.module->QryExpDetalContr();

    data::TClientDataSet& detail = world.module->DataSet("QryExpDcon");
    // The method prepares the data set and leaves it closed, so the rows are not fetched until
    // Open() is called.
    EXPECT_FALSE(detail.Active()) << "the caller opens it";
    detail.Open();
    std::vector<std::string> rows = ExportedRows(detail);
    // SQL promises no order without ORDER BY, so the empty tail, recognised by its first character
    // being the terminator, is compared after sorting.
    if (!*c.ListTail) std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.Rows);
  }
}

// Covers the columns that are joined from the employee and given a readable label, next to columns
// that keep the field's name as their label.
TEST(ExportDetailQuery, BringsTheEmployeesNamesUnderTheirLabels) {
  ModuleWorld world;
  InsertContractsWithVariables(*world.server);
  world.module->QryNmContr().SetCommandText(world.module->gStQuery +
                                            "WHERE (C.COD_EMPR = 1) AND (C.COD_EMPL = 10)");
  world.module->QryExpDetalContr();
  data::TClientDataSet& detail = world.module->DataSet("QryExpDcon");
  detail.Open();

  ASSERT_EQ(detail.RecordCount(), 2);
  const struct {
    const char* Field;
    const char* Label;
    const char* Value;
  } expected[] = {
      {"nom_empl", "Nombres", "Ana"},         {"ape_empl", "Apellidos", "Rojas"},
      {"cod_inte", "Código Interno", "A-10"}, {"NRO_CONT", "NRO_CONT", "1"},
      {"ACT_USUA", "ACT_USUA", "ADMIN"},
  };
  // The values are read from whichever row is current after Open(). That is enough without an
  // ordering, since both rows belong to the same contract and none of these fields depends on the
  // variable.
  for (const auto& e : expected) {
    EXPECT_EQ(detail.FieldByName(e.Field).DisplayLabel(), e.Label) << e.Field;
    EXPECT_EQ(detail.FieldByName(e.Field).AsString(), e.Value) << e.Field;
  }
}

// A workstation with a chosen name and addresses.
class FixedWorkstation : public rt::IWorkstation {
 public:
  // Installs itself as the process's workstation for as long as it lives and remembers the one it
  // replaces. Nested instances have to be destroyed in reverse order, or an earlier one would be
  // put back too late.
  FixedWorkstation(std::string name, std::vector<std::string> addresses)
      : name_(std::move(name)), addresses_(std::move(addresses)) {
    previous_ = rt::SetWorkstation(this);
  }
  ~FixedWorkstation() override { rt::SetWorkstation(previous_); }
  std::string EnvironmentVariable(std::string_view) const override { return {}; }
  std::string HostName() const override { return name_; }
  std::vector<std::string> IPv4Addresses() const override { return addresses_; }

 private:
  std::string name_;
  std::vector<std::string> addresses_;
  // Not owned: it is kept only to be handed back in the destructor.
  rt::IWorkstation* previous_ = nullptr;
};

TEST(WorkstationAddresses, OneLinePerAddressInTheSystemsOrder) {
  struct Case {
    const char* Name;
    const char* HostName;
    std::vector<std::string> Addresses;
    std::string Text;
  };
  // Each address ends with a line break, the last one too. A host name that is empty gives an
  // empty text even though an address is available.
  const Case cases[] = {
      {"TwoAdapters", "puesto-7", {"10.0.0.7", "192.168.1.20"}, "10.0.0.7\r\n192.168.1.20\r\n"},
      {"OneAdapter", "puesto-7", {"10.0.0.7"}, "10.0.0.7\r\n"},
      {"NoNetwork", "puesto-7", {}, ""},
      {"NameThatDoesNotResolve", "", {"10.0.0.7"}, ""},
  };
  ModuleWorld world;
  for (const Case& c : cases) {
    // A named local, so that it stays installed for the whole pass and is taken out before the
    // next one. The module was created earlier, so it has to ask for the workstation at the time
    // of the call.
    const FixedWorkstation workstation(c.HostName, c.Addresses);
    const std::unique_ptr<rt::TStringList> list = world.module->ListaDireccionesIp();
    // A workstation without addresses still gets a list, an empty one, and not a null pointer.
    ASSERT_NE(list, nullptr) << c.Name;
    EXPECT_EQ(list->Text(), c.Text) << c.Name;
  }
}

TEST(BillingDistribution, FollowsTheCurrentContract) {
  ModuleWorld world;
  fixtures::InsertContract(*world.server, 1, 10, "1");
  fixtures::InsertContract(*world.server, 1, 20, "1");
  fixtures::InsertContract(*world.server, 2, 10, "1");
  const struct {
    int Company;
    int Employee;
    int Sequence;
    double Percentage;
  } rows[] = {{1, 10, 2, 40}, {1, 10, 1, 60}, {2, 10, 1, 100}};
  // Sequence 2 is stored before 1, so the expected order cannot come from the order of insertion.
  // The row of company 2 has the same employee and contract number and must not show up.
  for (const auto& r : rows)
    InsertRow(*world.server, "NM_DISFA",
              {{"COD_EMPR", r.Company},
               {"COD_EMPL", r.Employee},
               {"NRO_CONT", "1"},
               {"SEC_FACT", r.Sequence},
               {"DIS_PORC", r.Percentage}});
  suite::SClientDataSet& contract = world.module->QryNmContr();
  contract.SetCommandText(world.module->gStQuery + "WHERE C.COD_EMPR = 1 ORDER BY C.COD_EMPL");
  // The first row is employee 10, whose distribution is asked for below.
  contract.Open();
  suite::SClientDataSet& billing = world.module->QryNmDisfa();

  world.module->ConsultarDistFacturacion();
  std::vector<std::string> shown;
  for (billing.First(); !billing.Eof(); billing.Next())
    shown.push_back(billing.FieldByName("SEC_FACT").AsString() + ":" +
                    billing.FieldByName("DIS_PORC").AsString());
  // Ordered by sequence: 60 per cent first, then 40. The 100 of company 2 is absent.
  EXPECT_EQ(shown, (std::vector<std::string>{"1:60", "2:40"}));

  // Moving the contract is followed by a second call, which replaces the rows of employee 10 with
  // those of employee 20.
  contract.Next();
  world.module->ConsultarDistFacturacion();
  // No rows is not an error: the data set is open and empty.
  EXPECT_TRUE(billing.Active());
  EXPECT_TRUE(billing.IsEmpty()) << "employee 20 has no distribution";
}

TEST(ValueRanges, TheRangeThatHoldsTheValueGivesItsValue) {
  ModuleWorld world(466);
  const struct {
    int Company;
    int Range;
    double From;
    double To;
    // Decimals are kept: 100.5 and 0.25 have to come back unrounded.
    double Value;
  } ranges[] = {
      {466, 777, 1, 5, 100.5}, {466, 777, 6, 10, 200},   {466, 778, 11, 20, 300},
      {1, 777, 11, 20, 400},   {466, 777, 21, 30, 0.25},
  };
  for (const auto& r : ranges)
    InsertRow(*world.server, "NM_DERAN",
              {{"COD_EMPR", r.Company},
               {"COD_RANG", r.Range},
               {"VAL_INIC", r.From},
               {"VAL_FINA", r.To},
               {"VAL_RANG", r.Value}});
  struct Case {
    int64_t Value;
    double Expected;
  };
  // Both ends belong to the range: 5 still gives 100.5, 6 already gives 200, and 10 is the last
  // value that does.
  for (const Case& c : {Case{1, 100.5}, Case{3, 100.5}, Case{5, 100.5}, Case{6, 200}, Case{10, 200},
                        Case{25, 0.25}})
    EXPECT_DOUBLE_EQ(world.module->BuscaValorRango(c.Value), c.Expected) << c.Value;

  // 15 lies only in another range code and in another company's range.
  for (int64_t value : {0, 15, 31, -3}) {
    try {
      world.module->BuscaValorRango(value);
      // Does not stop the loop, so the remaining values are tried as well.
      ADD_FAILURE() << value << " found a range";
    } catch (const rt::Exception& error) {
      EXPECT_STREQ(error.what(),
                   ("No existe el rango asociado a " + std::to_string(value)).c_str());
    }
  }
}

// A failure of the server must not be mistaken for a missing range: its own message reaches the
// caller in place of the text about the range.
TEST(ValueRanges, ServerErrorsPassThrough) {
  ModuleWorld world(466);
  contractstest::FailingServer failing("servidor caído");
  world.module->SetRemoteServer(&failing);
  try {
    world.module->BuscaValorRango(3);
    FAIL() << "no error";
  } catch (const rt::Exception& error) {
    EXPECT_STREQ(error.what(), "servidor caído");
  }
}

}  // namespace
