// The contract record's life cycle: opening the list, starting a new contract,
// abandoning an edit or a new contract, deleting a contract past its right and
// dependency checks, and the split of a name at its first blank.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "contracts/ContractRuleWorld.h"
#include "suite/DtmGnArbol.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace {

using contractstest::ContractRuleWorld;

constexpr double kEmployee = 1001;
constexpr double kOtherEmployee = 2002;

// A window with the controls a cancel restores; it records the contract-type
// handler's calls and shows the billing-distribution tab when asked to.
class LifeCycleWindow : public contractstest::RuleWindow {
 public:
  // The RuleWindow base is built first, so Form() can already be called when the two group
  // references are initialised.
  explicit LifeCycleWindow(data::IAppServer& server)
      : RuleWindow(server),
        contributor(Form().CreateIn<ui::TRadioGroup>("rgDecTercero", Form())),
        pensioner(Form().CreateIn<ui::TRadioGroup>("rgDecCuarto", Form())) {
    // Two items per group give the cancel test three outcomes to tell apart: index 0, index 1 and
    // -1 for no choice.
    for (ui::TRadioGroup* group : {&contributor, &pensioner}) {
      group->Items().Add("Anual");
      group->Items().Add("Mensual");
    }
  }
  // Only counts the calls; the cancel test expects exactly one for each Cancel().
  void DbRdGrpTIP_CONTChange() override { ++contractTypeChanges; }
  bool DistribucionFacturacionVisible() const override { return billingVisible; }

  ui::TRadioGroup& contributor;
  ui::TRadioGroup& pensioner;
  int contractTypeChanges = 0;
  bool billingVisible = false;
};

// Company 1 with employee 1001's stored contract "C-1"; the organisation
// tree service is loaded and the window's tree shows a node.
struct LifeCycleWorld : ContractRuleWorld {
  LifeCycleWorld() {
    // The global points into this world, so the destructor has to clear it before the member
    // `trees` is destroyed. Two of these worlds alive at once would overwrite each other's
    // pointer.
    suite::DtmGnArbol = &trees;
    lifeCycleWindow = std::make_unique<LifeCycleWindow>(*server);
    module->AttachWindow(*lifeCycleWindow);
    // Gives the cancel a node to remove; on an empty tree the later check for zero nodes would
    // prove nothing.
    lifeCycleWindow->VirtualStringTree1().AddNode(nullptr, "1 - Gerencia", 1);
  }
  ~LifeCycleWorld() { suite::DtmGnArbol = nullptr; }

  void StoreContract(double employee, const std::string& number, const fixtures::Row& values = {}) {
    fixtures::InsertContract(*server, kCompany, employee, number, values);
  }
  // Rows of `table` for one contract: the company, employee and number only.
  void Dependent(const std::string& table, double employee, const std::string& number,
                 int company = kCompany) {
    // Passing another company writes the same employee and contract number under a foreign key,
    // which the deletion checks must not count.
    Insert(table, {{"COD_EMPR", company}, {"COD_EMPL", employee}, {"NRO_CONT", number}});
  }
  // The counter gives each row of a world its own RMT_HSUE, so one test can add several history
  // rows.
  void SalaryHistory(double employee, const std::string& number) {
    Insert("NM_HSUEL", {{"COD_EMPR", kCompany},
                        {"RMT_HSUE", ++salaryRows},
                        {"COD_EMPL", employee},
                        {"NRO_CONT", number}});
  }
  // Counts in the table and not in the open list, so a contract that merely left the list is told
  // apart from one deleted in the database. The query names no company; StoreContract uses
  // kCompany alone.
  int64_t StoredContracts(double employee, const std::string& number) {
    data::TParams params;
    params.CreateParam(data::TFieldType::Float, "PCODEMPL").Value = employee;
    params.CreateParam(data::TFieldType::String, "PNROCONT").Value = number;
    const data::TDataPacket rows = server->GetRecords(
        "DtsPTemporal",
        "SELECT COUNT(1) FROM NM_CONTR WHERE COD_EMPL = :PCODEMPL AND NRO_CONT = :PNROCONT",
        params);
    return rows.At(0, 0).AsInteger();
  }
  // Opens the list on the stored contract `number`.
  data::TDataSet& Current(const std::string& number) {
    data::TDataSet& contract = module->QryNmContr();
    contract.Open();
    // Failing here keeps a later Delete() or Edit() from working on whatever row the cursor
    // happened to be on.
    if (!contract.Locate("nro_cont", rt::Variant(number)))
      throw rt::Exception("no contract " + number);
    return contract;
  }

  suite::TDtmGnArbol trees;
  std::unique_ptr<LifeCycleWindow> lifeCycleWindow;
  int salaryRows = 0;
};

// --- Deletion ---------------------------------------------------------------

struct DeletionCase {
  // Goes to SCOPED_TRACE, so a failed check in the shared loop body names its case.
  const char* Case;
  std::function<void(LifeCycleWorld&)> Arrange;
  // The text that refuses the deletion; null: the deletion goes through.
  const char* Refusal;
};

// Each case stores C-1 and C-2 for the same employee, arranges its data and deletes C-1. C-2 is
// the control: it must survive both a refusal and a deletion that goes through.
TEST(ContractDeletion, PassesOnlyPastTheUsersRightAndThePayrollDataChecks) {
  const DeletionCase cases[] = {
      {"a restricted user's own contract, whatever the dependent data",
       [](LifeCycleWorld& w) {
         // The refusal needs both settings: the restriction flag and a user code equal to the
         // contract's employee. Two later cases drop one of them each and expect the deletion to
         // pass. The accumulated row shows that this check comes before those on payroll data.
         w.module->gBoPerMous = true;
         w.module->gDbCodEmplUsua = kEmployee;
         w.Dependent("NM_ACUMU", kEmployee, "C-1");
       },
       "Usuario no tiene permiso para realizar este movimiento."},
      {"accumulated payroll rows",
       [](LifeCycleWorld& w) { w.Dependent("NM_ACUMU", kEmployee, "C-1"); },
       "El empleado tiene registros en acumulados favor verifique!!!"},
      {"pre-payroll rows", [](LifeCycleWorld& w) { w.Dependent("NM_PRENO", kEmployee, "C-1"); },
       "El empleado tiene registros en prenomina favor verifique!!!"},
      {"salary history", [](LifeCycleWorld& w) { w.SalaryHistory(kEmployee, "C-1"); },
       "El Empleado tiene registros en Histórico de Sueldos favor verifique  !!!!"},
      {"accounting distribution",
       [](LifeCycleWorld& w) { w.Dependent("NM_DISEV", kEmployee, "C-1"); },
       "El Empleado tiene registros en Distribución Contable favor verifique  !!!!"},
      {"prototype-group history",
       [](LifeCycleWorld& w) { w.Dependent("NM_HGPRO", kEmployee, "C-1"); },
       "El Empleado tiene registros en Histórico Grupo Prototipos favor verifique  !!!!"},
      {"level assignments", [](LifeCycleWorld& w) { w.Dependent("NM_ASNIV", kEmployee, "C-1"); },
       "El Empleado tiene registros en ZNmAsniv."},
      {"pre-payroll and salary history: the earlier check speaks",
       [](LifeCycleWorld& w) {
         // The history row is inserted first, yet the pre-payroll text is expected, so the order
         // of the checks decides and not the order of the rows.
         w.SalaryHistory(kEmployee, "C-1");
         w.Dependent("NM_PRENO", kEmployee, "C-1");
       },
       "El empleado tiene registros en prenomina favor verifique!!!"},
      {"no dependent data", [](LifeCycleWorld&) {}, nullptr},
      {"an unrestricted user's own contract",
       [](LifeCycleWorld& w) { w.module->gDbCodEmplUsua = kEmployee; }, nullptr},
      {"a restricted user, another employee's contract",
       [](LifeCycleWorld& w) {
         w.module->gBoPerMous = true;
         w.module->gDbCodEmplUsua = kOtherEmployee;
       },
       nullptr},
      {"dependent data of the employee's other contract and of another company",
       [](LifeCycleWorld& w) {
         // These rows miss the key of C-1 in one part only, the contract number or the company;
         // the salary rows below miss it in the number or the employee. A check that ignored that
         // part would refuse this deletion.
         for (const char* table : {"NM_ACUMU", "NM_PRENO", "NM_DISEV", "NM_HGPRO", "NM_ASNIV"}) {
           w.Dependent(table, kEmployee, "C-2");
           w.Dependent(table, kEmployee, "C-1", 2);
         }
         w.SalaryHistory(kEmployee, "C-2");
         w.SalaryHistory(kOtherEmployee, "C-1");
       },
       nullptr},
  };
  for (const DeletionCase& c : cases) {
    SCOPED_TRACE(c.Case);
    // A new world for each case keeps the dependent rows and user settings of one case out of the
    // next.
    LifeCycleWorld world;
    world.StoreContract(kEmployee, "C-1");
    world.StoreContract(kEmployee, "C-2");
    c.Arrange(world);
    data::TDataSet& contract = world.Current("C-1");

    // Stays empty when Delete() returns normally, which is what the comparison below expects for a
    // null Refusal.
    std::string refusal;
    try {
      contract.Delete();
    } catch (const rt::Exception& error) {
      refusal = error.Message();
    }

    EXPECT_EQ(refusal, c.Refusal == nullptr ? "" : c.Refusal);
    // Holds for both outcomes: a refused deletion also leaves the list browsing.
    EXPECT_EQ(contract.State(), data::TDataSetState::Browse);
    EXPECT_EQ(world.StoredContracts(kEmployee, "C-2"), 1);
    if (c.Refusal != nullptr) {
      // A refusal must leave everything as it was: the cursor on C-1, both rows in the list and
      // the contract in the table.
      EXPECT_EQ(contract.FieldByName("nro_cont").AsString(), "C-1");
      EXPECT_EQ(contract.RecordCount(), 2);
      EXPECT_EQ(world.StoredContracts(kEmployee, "C-1"), 1);
    } else {
      EXPECT_EQ(contract.RecordCount(), 1);
      EXPECT_EQ(world.StoredContracts(kEmployee, "C-1"), 0);
      // The guards stay open on their answers.
      EXPECT_TRUE(world.module->DataSet("QryNmAsniv").Active());
    }
  }
}

// --- Cancel -----------------------------------------------------------------

struct CancelCase {
  const char* Case;
  bool Inserting;
  rt::Variant Pensioner;    // cod_pens of the stored contract
  rt::Variant Contributor;  // tip_coti of the stored contract
  bool BillingVisible;
  // Expected item after the cancel, -1 when the stored value matches neither item.
  int PensionerItem;
  int ContributorItem;
};

// The stored codes 1 and 2 select items 0 and 1; 3 or an empty value selects none. With 2 stored
// and 5 typed into the edit, for example, the cancel must bring the pensioner group to item 1.
TEST(ContractCancel, RestoresTheWindowFromTheStoredContract) {
  const CancelCase cases[] = {
      {"edit: first items", false, 1, "1", false, 0, 0},
      {"edit: second items, billing tab shown", false, 2, "2", true, 1, 1},
      {"edit: other values choose nothing", false, 3, "3", false, -1, -1},
      {"edit: empty values choose nothing", false, rt::Variant(), rt::Variant(), true, -1, -1},
      {"new contract: back on the stored one", true, 2, "1", true, 1, 0},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.Case);
    LifeCycleWorld world;
    world.StoreContract(kEmployee, "C-1", {{"COD_PENS", c.Pensioner}, {"TIP_COTI", c.Contributor}});
    // One billing row for the contract, so the count of 1 shows that the query was opened on its
    // data.
    world.Insert("NM_DISFA", {{"COD_EMPR", ContractRuleWorld::kCompany},
                              {"COD_EMPL", kEmployee},
                              {"NRO_CONT", "C-1"},
                              {"SEC_FACT", 1},
                              {"DIS_PORC", 100}});
    LifeCycleWindow& window = *world.lifeCycleWindow;
    window.billingVisible = c.BillingVisible;
    // The groups show something else before the cancel.
    window.pensioner.SetItemIndex(c.PensionerItem == 0 ? 1 : 0);
    window.contributor.SetItemIndex(c.ContributorItem == 0 ? 1 : 0);
    data::TDataSet& contract = world.Current("C-1");
    if (c.Inserting) {
      contract.Insert();
      // The new row gets 1 while the stored contract holds 2. The expected item 1 can then only
      // come from the stored contract and not from the discarded row.
      contract.FieldByName("cod_pens").SetAsInteger(1);
    } else {
      contract.Edit();
      // For an empty stored value the edit writes 1, which would select the first item if it
      // outlived the cancel. The other cases write 5, which matches no item.
      contract.FieldByName("cod_pens").SetAsInteger(c.Pensioner.IsNullOrEmpty() ? 1 : 5);
      contract.FieldByName("tip_coti").SetAsString("9");
    }

    contract.Cancel();

    EXPECT_EQ(window.contractTypeChanges, 1);
    EXPECT_EQ(window.VirtualStringTree1().NodeCount(), 0);
    EXPECT_FALSE(window.pensioner.Enabled());
    EXPECT_FALSE(window.contributor.Enabled());
    EXPECT_EQ(window.pensioner.ItemIndex(), c.PensionerItem);
    EXPECT_EQ(window.contributor.ItemIndex(), c.ContributorItem);
    suite::SClientDataSet& billing = world.module->QryNmDisfa();
    // The billing query is opened by the cancel only while its tab is visible, and stays closed
    // otherwise.
    EXPECT_EQ(billing.Active(), c.BillingVisible);
    if (c.BillingVisible) {
      EXPECT_EQ(billing.RecordCount(), 1);
    }
  }
}

// --- Open and insert ---------------------------------------------------------

TEST(ContractListOpen, ShowsTheModulesVariablesAndForgetsTheNoveltyDateChange) {
  LifeCycleWorld world;
  contracts::TDtmNmContr& module = *world.module;
  // The source is unhooked and the flag raised beforehand, so the checks hold only if Open()
  // itself resets both.
  module.DtsNmDecon().SetDataSet(nullptr);
  module.gBoCamFecNov = true;

  module.QryNmContr().Open();

  EXPECT_EQ(module.DtsNmDecon().DataSet(), &module.QryNmDecon1());
  EXPECT_FALSE(module.gBoCamFecNov);
}

TEST(NewContract, StartsFromAnEmptySnapshot) {
  LifeCycleWorld world;
  world.StoreContract(kEmployee, "C-1",
                      {{"COD_FREP", 3003}, {"SUE_BASI", 2500000}, {"COD_CARG", "GER01"}});
  contracts::TDtmNmContr& module = *world.module;
  data::TDataSet& contract = world.Current("C-1");
  contract.Edit();
  // Edit() fills the snapshot from the record. Unless the 3003 is seen here, the zeros checked at
  // the end could simply be values never set.
  ASSERT_EQ(module.RegistroContrato.COD_FREP, 3003);
  // Returns to browsing with the snapshot already filled, so the insert has old values to clear.
  contract.Cancel();
  module.gBoActFecVenc = true;

  contract.Insert();

  const contracts::TContrato& snapshot = module.RegistroContrato;
  EXPECT_EQ(snapshot.cod_empl, 0);
  EXPECT_EQ(snapshot.nro_cont, "");
  EXPECT_EQ(snapshot.cod_carg, "");
  EXPECT_EQ(snapshot.sue_basi, 0);
  EXPECT_TRUE(snapshot.fec_ingr.IsZero());
  // cod_ferp and COD_FREP are two separate fields of the snapshot, and both have to be cleared.
  EXPECT_EQ(snapshot.cod_ferp, 0);
  EXPECT_EQ(snapshot.COD_FREP, 0);
  EXPECT_FALSE(module.gBoActFecVenc);
}

// --- First word -------------------------------------------------------------

TEST(SepararPrimeraPalabra, SplitsAtTheFirstBlankOfTheText) {
  // The cut is at the very first blank, even a leading one: " LUIS ALBERTO " gives an empty first
  // word. The rest is trimmed, so the two extra blanks of "JUAN   CARLOS" do not reach it.
  const struct {
    const char* Text;
    const char* First;
    const char* Rest;
  } cases[] = {
      {"ANA MARIA JOSE", "ANA", "MARIA JOSE"}, {"PEDRO", "PEDRO", ""},
      {" LUIS ALBERTO ", "", "LUIS ALBERTO"},  {"PEDRO ", "PEDRO", ""},
      {"JUAN   CARLOS", "JUAN", "CARLOS"},     {"", "", ""},
  };
  LifeCycleWorld world;
  for (const auto& c : cases) {
    // The preset text shows whether both outputs are written even when the result is empty, as for
    // the rest of "PEDRO".
    std::string first = "stale", rest = "stale";
    world.module->SepararPrimeraPalabra(c.Text, first, rest);
    EXPECT_EQ(first, c.First) << '"' << c.Text << '"';
    EXPECT_EQ(rest, c.Rest) << '"' << c.Text << '"';
  }
}

}  // namespace
