// The termination clearance: the header, details and request of a retired
// contract, a second generation, and the clearances after a general-log change.
#include <gtest/gtest.h>

#include <string>

#include "appserver/SqliteAppServer.h"
#include "contracts/MailWorld.h"

namespace {

using contractstest::MailWorld;

struct ClearanceWorld : MailWorld {
  ClearanceWorld() {
    // The two reasons differ in type. A contract retired for RET, of type R, gets a clearance; one
    // retired for TRA, of type T, does not.
    for (const auto& [code, type] : {std::pair{"RET", "R"}, std::pair{"TRA", "T"}})
      Insert("NM_MDEJA", {{"COD_EMPR", kCompany}, {"COD_MDEJ", code}, {"TIP_MDEJ", type}});
    // MAN_JEFI "S" hands the area to the contract's boss, so 4004 must not show up in the details.
    // The "N" of area 5 below keeps its own signer, 5005.
    Insert("NM_RCNAR", {{"COD_EMPR", kCompany},
                        {"COD_TNOM", 1},
                        {"COD_AREA", 3},
                        {"COD_EMAU", 4004.0},
                        {"MAN_JEFI", "S"}});
    Insert("NM_RCNAR", {{"COD_EMPR", kCompany},
                        {"COD_TNOM", 1},
                        {"COD_AREA", 5},
                        {"COD_EMAU", 5005.0},
                        {"MAN_JEFI", "N"}});
  }
  // Counts the whole table without a condition, which works because each test starts from a world
  // of its own.
  size_t Count(const std::string& table) { return Select("SELECT 1 FROM " + table).RowCount(); }
};

TEST(TerminationClearance, ARetiredContractGetsItsHeaderDetailsAndRequest) {
  ClearanceWorld world;
  // COD_FREP names the boss; the same number is expected in the header's COD_JEIN and as the
  // signer of area 3.
  data::TDataSet& contract =
      world.StoreContract({{"IND_ACTI", "R"}, {"COD_MDEJ", "RET"}, {"COD_FREP", MailWorld::kBoss}});
  world.module->GenerarPazYSalvo(contract, true);

  // RMT_PAZY, the fifth column, is the key that the checks below look for in the details and in
  // the request.
  const data::TDataPacket header = world.Select(
      "SELECT EST_PAZY, COD_MDEJ, COD_JEIN, ACT_ESTA, RMT_PAZY FROM NM_PAZYS WHERE NRO_CONT = "
      "'C1'");
  // A fatal assertion, because the lines that follow read row 0.
  ASSERT_EQ(header.RowCount(), 1u);
  EXPECT_EQ(header.At(0, 0).AsString(), "P");
  EXPECT_EQ(header.At(0, 1).AsString(), "RET");
  EXPECT_EQ(header.At(0, 2).AsFloat(), MailWorld::kBoss);
  EXPECT_EQ(header.At(0, 3).AsString(), "A");
  // The order by area fixes the rows: row 0 is area 3 and row 1 is area 5.
  const data::TDataPacket details =
      world.Select("SELECT COD_AREA, COD_EMAU, EST_DPAZ, RMT_PAZY FROM NM_DEPAZ ORDER BY COD_AREA");
  ASSERT_EQ(details.RowCount(), 2u);
  EXPECT_EQ(details.At(0, 1).AsFloat(), MailWorld::kBoss);  // the boss signs for area 3
  EXPECT_EQ(details.At(1, 1).AsFloat(), 5005.0);
  EXPECT_EQ(details.At(1, 2).AsString(), "P");
  EXPECT_EQ(details.At(1, 3).AsInteger(), header.At(0, 4).AsInteger());
  const data::TDataPacket request =
      world.Select("SELECT COD_SOLI, COD_ESTA, COD_RESP, TIP_APLI FROM NM_SOLTR");
  ASSERT_EQ(request.RowCount(), 1u);
  // The request carries the header's key as its COD_SOLI, which ties the workflow to this
  // clearance.
  EXPECT_EQ(request.At(0, 0).AsInteger(), header.At(0, 4).AsInteger());
  EXPECT_EQ(request.At(0, 2).AsFloat(), MailWorld::kEmployee);
  EXPECT_EQ(request.At(0, 3).AsString(), "Y");
}

TEST(TerminationClearance, AnExistingHeaderIsReactivatedOnlyWhenItsWorkflowWaits) {
  // Flow is the EST_FLUR of the stored header. Only "P" has its ACT_ESTA turned to M and the two
  // area details generated; with "A" or an empty value the header stays at A and gets no details.
  const struct {
    const char* Flow;
    const char* State;
    size_t Details;
  } cases[] = {{"P", "M", 2}, {"A", "A", 0}, {"", "A", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Flow);
    ClearanceWorld world;
    // The header is stored with no details and with key 77, so details found under 77 show that
    // the existing key was reused.
    world.Insert("NM_PAZYS", {{"COD_EMPR", MailWorld::kCompany},
                              {"COD_EMPL", MailWorld::kEmployee},
                              {"NRO_CONT", "C1"},
                              {"RMT_PAZY", 77},
                              {"ACT_ESTA", "A"},
                              {"EST_PAZY", "P"},
                              {"EST_FLUR", c.Flow}});
    data::TDataSet& contract = world.StoreContract({{"IND_ACTI", "R"}, {"COD_MDEJ", "RET"}});
    world.module->GenerarPazYSalvo(contract, true);
    EXPECT_EQ(world.Count("NM_PAZYS"), 1u);
    // Even the reactivated header gets no request, unlike a first generation.
    EXPECT_EQ(world.Count("NM_SOLTR"), 0u);
    EXPECT_EQ(world.Select("SELECT ACT_ESTA FROM NM_PAZYS").At(0, 0).AsString(), c.State);
    EXPECT_EQ(world.Select("SELECT 1 FROM NM_DEPAZ WHERE RMT_PAZY = 77").RowCount(), c.Details);
  }
}

// The list as it was before the change, then the contracts as the general-log
// view left them, then the clearance step.
struct GeneralLogWorld : ClearanceWorld {
  // The condition on state A would hide the very contracts the change has just retired, so the
  // clearance step must drop it before it reopens the list.
  static constexpr const char* kListStatement =
      "select c.* from nm_contr c where c.cod_empr = 1 and (c.ind_acti = 'A') order by c.nro_cont";

  void Contract(const std::string& number, const std::string& before) {
    fixtures::InsertContract(*server, kCompany, kEmployee, number,
                             {{"IND_ACTI", before}, {"COD_FREP", kBoss}});
  }
  // The order matters: the list is copied before the states change, the filtered statement is set
  // while the list is closed, and the company's switch is read before the clearance step runs. A
  // test adds its contracts and sets generate before calling this.
  void Run(const std::string& listStatement = kListStatement) {
    suite::SClientDataSet& list = module->QryNmContr();
    window->dtsFrm().SetDataSet(&list);
    list.Close();
    // The copy is taken without a state condition, so that contracts which were already inactive
    // or retired are in it too.
    list.SetCommandText("SELECT * FROM NM_CONTR C ORDER BY C.NRO_CONT");
    list.Open();
    // Taken after the updates, the copy would show every contract as R and no change of state
    // could be recognised.
    module->DataSet("CdsTmpContrPyZAnt").SetXMLData(list.XMLData());
    server->Execute("UPDATE NM_CONTR SET IND_ACTI = 'R', COD_MDEJ = 'RET'");
    // Only a world that holds a C3 is affected; in the others this updates no row.
    server->Execute("UPDATE NM_CONTR SET COD_MDEJ = 'TRA' WHERE NRO_CONT = 'C3'");
    list.Close();
    list.SetCommandText(listStatement);
    Insert("NM_PADEF", {{"COD_EMPR", kCompany}, {"GEN_PASA", generate}});
    // The switch's set is opened again because its row was inserted just above.
    Reopen("QryNmPadef");
    module->GenerarPyZLogGeneral();
  }
  void Reopen(const char* name) {
    data::TClientDataSet& set = module->DataSet(name);
    // Closing first makes the following Open run the query with the new parameter value.
    set.Close();
    set.Params().ParamByName("P_COD_EMPR").Value = kCompany;
    set.Open();
  }
  // Lists the contract numbers that have a clearance header, in order, so that tests can compare
  // them with a plain vector.
  std::vector<std::string> Cleared() {
    const data::TDataPacket rows = Select("SELECT NRO_CONT FROM NM_PAZYS ORDER BY NRO_CONT");
    std::vector<std::string> numbers;
    for (size_t r = 0; r < rows.RowCount(); ++r) numbers.push_back(rows.At(r, 0).AsString());
    return numbers;
  }
  // Stored in GEN_PASA by Run; "S" turns generation on for the company and "N" turns it off.
  std::string generate = "S";
};

TEST(GeneralLogClearance, EveryContractTheChangeRetiredGetsItsClearanceAndMail) {
  GeneralLogWorld world;
  world.Contract("C1", "A");  // active, retired for reason RET
  world.Contract("C2", "I");  // was inactive
  world.Contract("C3", "A");  // retired for a reason of another type
  world.Contract("C4", "R");  // already retired
  world.Contract("C5", "");   // no state before counts as active
  world.AddTemplate("RT", "Retiro", "NNN", {"rrhh@empresa.co"});
  world.Run();

  EXPECT_EQ(world.Cleared(), (std::vector<std::string>{"C1", "C5"}));
  // Two contracts cleared, each with one detail for area 3 and one for area 5.
  EXPECT_EQ(world.Count("NM_DEPAZ"), 4u);
  EXPECT_EQ(world.Count("NM_SOLTR"), 0u);  // no workflow of kind "Y"
  EXPECT_EQ(world.SentSubjects(), (std::vector<std::string>{"Aviso RT", "Aviso RT"}));
  // The step closes the list it reopened and puts the cursor back.
  EXPECT_FALSE(world.module->QryNmContr().Active());
  EXPECT_EQ(ui::Screen().Cursor(), ui::TCursor::Default);
}

TEST(GeneralLogClearance, TheMailGoesToTheApproversOfTheWorkflow) {
  GeneralLogWorld world;
  world.Contract("C1", "A");
  // The workflow is what makes the difference from the test above: a request is now stored, and
  // the mail goes to the approvers in place of the template's own recipient.
  world.RetirementWorkflow("C1", {"a@empresa.co", "b@empresa.co"});
  world.AddTemplate("RT", "Retiro", "NNN", {"rrhh@empresa.co"});
  world.Run();

  EXPECT_EQ(world.Count("NM_SOLTR"), 1u);
  const auto mails = world.SentMails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].Recipients, "a@empresa.co,b@empresa.co");
}

TEST(GeneralLogClearance, WithoutTheCompanysSwitchNothingIsGeneratedAndTheListEndsClosed) {
  GeneralLogWorld world;
  world.Contract("C1", "A");
  world.generate = "N";
  world.Run();
  EXPECT_TRUE(world.Cleared().empty());
  EXPECT_FALSE(world.module->QryNmContr().Active());
}

TEST(GeneralLogClearance, OnlyAOneLetterStateConditionAfterAndOrOrIsDropped) {
  // C1 is in state R when the list reopens. A condition that is kept, such as 'AA' or one with no
  // AND or OR before it, therefore finds no contract and nothing is cleared.
  const struct {
    const char* Statement;
    bool Cleared;
  } cases[] = {
      {GeneralLogWorld::kListStatement, true},
      {"SELECT C.* FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND (UPPER(C.IND_ACTI) LIKE 'A')", true},
      {"SELECT C.* FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND (C.IND_ACTI IN ('A', 'I'))", true},
      {"SELECT C.* FROM NM_CONTR C WHERE C.COD_EMPR = 1 OR (C.IND_ACTI = 'A')", true},
      {"SELECT C.* FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND (C.IND_ACTI = 'AA')", false},
      {"SELECT C.* FROM NM_CONTR C WHERE (C.IND_ACTI = 'A')", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Statement);
    // A new world for each statement, since a header left by one case would be counted in the
    // next.
    GeneralLogWorld world;
    world.Contract("C1", "A");
    world.Run(c.Statement);
    EXPECT_EQ(world.Cleared().size(), c.Cleared ? 1u : 0u);
  }
}

TEST(GeneralLogClearance, AListThatCannotReopenNamesTheStateCondition) {
  GeneralLogWorld world;
  world.Contract("C1", "A");
  try {
    // The state condition is of the kind that gets dropped, so the failure comes from opening a
    // table that does not exist.
    world.Run("SELECT C.* FROM NO_SUCH_TABLE C WHERE 1 = 1 AND (C.IND_ACTI = 'A')");
    FAIL() << "no error";
  } catch (const rt::Exception& error) {
    // The field appears as it stands in the search pattern, with its dot escaped: the text ends in
    // C\.IND_ACTI with a single backslash.
    EXPECT_STREQ(error.what(),
                 "Se generó un error al validar la expresión regular para el siguiente campo: "
                 "C\\.IND_ACTI");
  }
  // The error path must leave the same end state as a successful run, with the list closed and the
  // default cursor.
  EXPECT_FALSE(world.module->QryNmContr().Active());
  EXPECT_EQ(ui::Screen().Cursor(), ui::TCursor::Default);
}

}  // namespace
