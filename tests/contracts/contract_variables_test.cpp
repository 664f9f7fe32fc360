// The contract's variables: who may add one, the audit columns of new and
// changed rows, the sub-cost-centre value check, the value column's button
// and the audit rows of new, changed and deleted variables.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "contracts/ContractRuleWorld.h"
#include "rt/Exception.h"
#include "suite/SharedValues.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"

namespace {

using contractstest::ContractRuleWorld;

// The employee and contract number form the key of the contract each world stores. The expected
// log texts further down spell them out as 1001 and 7, so a change here has to be repeated there.
constexpr double kEmployee = 1001;
constexpr const char* kNumber = "7";

// Each test, or each case of a table, builds its own world. The constructor stores the catalogue,
// one contract and the user's rights, but does not open the variables: a test first stores or
// deletes the rows it needs, then calls OpenVariables, works on the returned set and reads the
// outcome back with StoredVariables and LogRows.
struct VariablesWorld : ContractRuleWorld {
  VariablesWorld() {
    grid = &window->Form().CreateIn<ui::TDBGrid>("DBGrdDetalle", window->Form());
    grid->SetDataSource(&module->DtsNmDecon());
    // The order of the fields matters: VAL_VARI comes third, so it is column 2, the index
    // ValueButton reads.
    for (const char* field : {"COD_VARI", "DtfNmbVariable", "VAL_VARI"}) grid->AddColumn(field);
    // The catalogue holds just SUB_CENC and TALLA. Tests that store ZONA rely on its absence here
    // to get a variable without a name.
    Insert("NM_VARIA",
           {{"COD_EMPR", kCompany}, {"COD_VARI", "SUB_CENC"}, {"NOM_VARI", "Subcentro"}});
    Insert("NM_VARIA", {{"COD_EMPR", kCompany}, {"COD_VARI", "TALLA"}, {"NOM_VARI", "Talla"}});
    fixtures::InsertContract(*server, kCompany, kEmployee, kNumber);
    // The user may insert and modify the program's records.
    suite::gpStPerIns = "S";
    // With both rights granted by default, a refusal in a test comes from the rule it checks. The
    // rights test overwrites them after the world is built.
    suite::gpStPerMod = "S";
  }
  // The rights are globals that outlive the world, so they are emptied here; otherwise one test's
  // rights would still hold in the next.
  ~VariablesWorld() {
    suite::gpStPerIns.clear();
    suite::gpStPerMod.clear();
  }

  // A variable stored under the contract.
  void StoreVariable(const std::string& code, const std::string& value) {
    // The row is written without passing through the variables data set, so it leaves no audit
    // row. Its user OTRO differs from the session's ADMIN, which lets a test tell an audit column
    // that was rewritten from one left as stored.
    Insert("NM_DECON", {{"COD_EMPR", kCompany},
                        {"COD_EMPL", kEmployee},
                        {"NRO_CONT", kNumber},
                        {"COD_VARI", code},
                        {"VAL_VARI", value},
                        {"ACT_USUA", "OTRO"},
                        {"ACT_HORA", rt::EncodeDate(2024, 3, 1)},
                        {"ACT_ESTA", "A"}});
  }

  // The contract list on the stored contract and its variables, as the
  // contract's scroll shows them.
  data::TDataSet& OpenVariables() {
    // The contract list is opened as well because the rules for a new variable look at its current
    // row and state. A test that wants an empty list has to delete the contract before calling
    // this.
    module->QryNmContr().Open();
    module->QryNmVaria().Params().ParamByName("P_COD_EMPR").Value = kCompany;
    module->QryNmVaria().Open();
    data::TClientDataSet& variables = module->QryNmDecon1();
    // The set is closed before its parameters change, so that Open fetches the rows of this
    // company, employee and contract number.
    variables.Close();
    variables.Params().ParamByName("PSMCOD_EMPR").Value = kCompany;
    variables.Params().ParamByName("PFLCOD_EMPL").Value = kEmployee;
    variables.Params().ParamByName("PSTNRO_CONT").Value = kNumber;
    variables.Open();
    return variables;
  }

  // Asks the server directly instead of a client data set, so a test sees what was really stored
  // and not what the client still holds as pending.
  data::TDataPacket Rows(const std::string& sql) {
    data::TParams none;
    return server->GetRecords("DtsPTemporal", sql, none);
  }
  // Tests address these columns by position: 4 is the value, 5 the user, 6 the time and 7 the
  // state. A new column belongs at the end of the list.
  data::TDataPacket StoredVariables() {
    return Rows(
        "SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_VARI, VAL_VARI, ACT_USUA, ACT_HORA, ACT_ESTA "
        "FROM NM_DECON ORDER BY COD_VARI");
  }
  // ROWID order is the order of writing, so the first row is the oldest entry. Column 0 is the
  // kind of movement and column 3 the text describing the record.
  data::TDataPacket LogRows() {
    return Rows(
        "SELECT LOG_TIPO, LOG_USUA, LOG_TABL, LOG_REGI, LOG_FECH FROM GN_LOGBO "
        "ORDER BY ROWID");
  }
  ui::TColumnButtonStyle ValueButton() const { return grid->Column(2).ButtonStyle(); }

  ui::TDBGrid* grid = nullptr;
};

// The cases also fix the order of the checks. The second and third both have a contract in insert
// state, yet the one without number gets the number message, so the number is checked before the
// state.
TEST(ContractVariables, ANewVariableIsRefusedUnlessTheContractIsSavedAndBrowsed) {
  const struct {
    const char* Case;
    bool NewContract;  // the contract data set inserts a contract
    bool WithNumber;   // that new contract has its number
    const char* Error;
  } cases[] = {
      {"no contract row", false, false,
       "No Existe Identificación Zoz Empleado Para Grabar Detalle!!!"},
      {"a new contract without number", true, false,
       "No Existe Contrato Zoz Empleado Para Grabar Detalle!!!"},
      {"a new contract being entered", true, true,
       "Datos Principales del Empleado Se Encuentran en Edición!!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    VariablesWorld world;
    // Deleting before OpenVariables makes the contract list open empty, which is the first case;
    // deleting afterwards would leave the row in the client.
    if (!c.NewContract) world.server->Execute("DELETE FROM NM_CONTR");
    data::TDataSet& variables = world.OpenVariables();
    // The number 8 differs from the stored contract 7, so the third case is refused for being in
    // entry and not for lack of a number.
    if (c.NewContract) world.NewContract(kEmployee, c.WithNumber ? "8" : "");
    // Keying the employee proposed a number; this case has none.
    if (c.NewContract && !c.WithNumber) world.module->QryNmContr().FieldByName("nro_cont").Clear();
    try {
      variables.Insert();
      ADD_FAILURE() << "no error";
    } catch (const rt::Exception& error) {
      EXPECT_EQ(error.Message(), c.Error);
    }
    // The refusal has to come before the set enters insert state, or the user would be left on a
    // half-started row.
    EXPECT_EQ(variables.State(), data::TDataSetState::Browse);
  }
}

// Contract 7 is stored and has its number, so the edit state alone causes this refusal.
TEST(ContractVariables, AnEditedContractRefusesANewVariable) {
  VariablesWorld world;
  data::TDataSet& variables = world.OpenVariables();
  world.module->QryNmContr().Edit();
  EXPECT_THROW(variables.Insert(), rt::Exception);
  EXPECT_EQ(variables.State(), data::TDataSetState::Browse);
}

// A new variable the server refuses leaves no audit row saying it was added.
TEST(ContractVariables, ARefusedNewVariableLeavesNoAuditRow) {
  VariablesWorld world;
  data::TDataSet& variables = world.OpenVariables();
  // ABORT undoes the insert statement and reports an error, so the refusal comes from the server
  // after the client's own checks have passed.
  world.server->Execute(
      "CREATE TRIGGER refuse_variable BEFORE INSERT ON NM_DECON "
      "BEGIN SELECT RAISE(ABORT, 'variable rechazada'); END");

  variables.Insert();
  variables.FieldByName("COD_VARI").SetAsString("TALLA");
  variables.FieldByName("VAL_VARI").SetAsString("L");
  // Post sends the row to the server at once, which is why the trigger's error surfaces here and
  // not at a later apply.
  EXPECT_THROW(variables.Post(), std::exception);

  // A transaction left open would hold back or swallow the next save, so the failed post must have
  // closed its own.
  EXPECT_FALSE(world.server->InTransaction());
  EXPECT_EQ(world.StoredVariables().RowCount(), 0u);
  EXPECT_EQ(world.LogRows().RowCount(), 0u);

  // Once the server takes it, the variable and its audit row land together.
  world.server->Execute("DROP TRIGGER refuse_variable");
  data::TClientDataSet& set = world.module->QryNmDecon1();
  // The refused row is still pending in the client set: nothing is typed again, and applying the
  // updates is enough to store it.
  set.ApplyUpdates(-1);
  EXPECT_EQ(world.StoredVariables().RowCount(), 1u);
}

// The test types just the code and the value. Company, employee and contract number must be filled
// in from the contract, and user, time and state by the audit step.
TEST(ContractVariables, NewAndEditedRowsCarryTheContractKeyAndTheirAuditColumns) {
  VariablesWorld world;
  data::TDataSet& variables = world.OpenVariables();

  variables.Insert();
  variables.FieldByName("COD_VARI").SetAsString("TALLA");
  variables.FieldByName("VAL_VARI").SetAsString("L");
  variables.Post();

  data::TDataPacket rows = world.StoredVariables();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 0).AsInteger(), ContractRuleWorld::kCompany);
  EXPECT_DOUBLE_EQ(rows.At(0, 1).AsFloat(), kEmployee);
  EXPECT_EQ(rows.At(0, 2).AsString(), kNumber);
  EXPECT_EQ(rows.At(0, 5).AsString(), "ADMIN");
  EXPECT_DOUBLE_EQ(rows.At(0, 6).AsDateTime().Value, fixtures::FixtureNow().Value);
  EXPECT_EQ(rows.At(0, 7).AsString(), "A");
  // The new variable is logged once, with its fields and its name.
  data::TDataPacket log = world.LogRows();
  ASSERT_EQ(log.RowCount(), 1u);
  EXPECT_EQ(log.At(0, 0).AsString(), "I");
  EXPECT_EQ(log.At(0, 2).AsString(), "NM_DECON");
  // Each field is a piece ending in a carriage return. Including it in the search proves the whole
  // value: "Valor Variable = L" alone would also match a value such as LX.
  EXPECT_NE(log.At(0, 3).AsString().find("Código Variable = TALLA\r"), std::string::npos);
  EXPECT_NE(log.At(0, 3).AsString().find("Valor Variable = L\r"), std::string::npos);
  // The name was never typed; it comes from the catalogue row of TALLA.
  EXPECT_NE(log.At(0, 3).AsString().find("Nombre Variable = Talla\r"), std::string::npos);

  // Puts another user back in the row, so that the ADMIN found after the edit was written by the
  // edit and is not a remnant of the insert. The set is then reopened because it still holds the
  // old values.
  world.server->Execute("UPDATE NM_DECON SET ACT_USUA = 'OTRO', ACT_ESTA = 'A'");
  variables.Close();
  variables.Open();
  variables.Edit();
  variables.FieldByName("VAL_VARI").SetAsString("XL");
  variables.Post();

  rows = world.StoredVariables();
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 4).AsString(), "XL");
  EXPECT_EQ(rows.At(0, 5).AsString(), "ADMIN");
  // The state tells the last movement: A after the insert, M after the edit.
  EXPECT_EQ(rows.At(0, 7).AsString(), "M");
  // Posting an edited variable writes no audit row.
  EXPECT_EQ(world.LogRows().RowCount(), 1u);
}

// The audit row is part of the post: if it cannot be written, the variable is not stored either.
// The set stays in insert state, so the user keeps what was typed.
TEST(ContractVariables, AFailedInsertAuditRowStopsThePost) {
  VariablesWorld world;
  data::TDataSet& variables = world.OpenVariables();
  world.server->Execute("DROP TABLE GN_LOGBO");

  variables.Insert();
  variables.FieldByName("COD_VARI").SetAsString("TALLA");
  variables.FieldByName("VAL_VARI").SetAsString("L");
  EXPECT_ANY_THROW(variables.Post());
  EXPECT_EQ(variables.State(), data::TDataSetState::Insert);
  EXPECT_EQ(world.StoredVariables().RowCount(), 0u);
}

// The check runs when the value field is set, before any post, and depends on the code already in
// the row. Codes are therefore typed first. Sub-cost centre 15 belongs to the contract's company
// and 16 to company 2, so finding 16 would mean the company was ignored.
TEST(ContractVariables, TheSubCostCentreValueMustNameOneOfTheCompanysSubCostCentres) {
  const struct {
    const char* Case;
    const char* Code;
    const char* Value;
    const char* Error;  // null: stored
  } cases[] = {
      {"an existing sub-cost centre", "SUB_CENC", "15", nullptr},
      {"the same with a leading zero", "SUB_CENC", "015", nullptr},
      {"a sub-cost centre of another company", "SUB_CENC", "16",
       "El Subcentro de Costo [16], No existe!!"},
      {"an unknown one, reported without its leading zero", "SUB_CENC", "0017",
       "El Subcentro de Costo [17], No existe!!"},
      {"not a number", "SUB_CENC", "quince", "'quince' is not a valid integer value"},
      {"another variable takes any text", "TALLA", "cualquier texto 20c", nullptr},
      {"the code only in another case takes any text", "sub_cenc", "quince", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    VariablesWorld world;
    world.Insert("NM_SUBCC", {{"COD_EMPR", ContractRuleWorld::kCompany}, {"COD_SUBC", "15"}});
    world.Insert("NM_SUBCC", {{"COD_EMPR", 2}, {"COD_SUBC", "16"}});
    data::TDataSet& variables = world.OpenVariables();
    variables.Insert();
    variables.FieldByName("COD_VARI").SetAsString(c.Code);
    // Starts from a value that is accepted under each code, so a refusal can be seen to leave the
    // field at 15.
    variables.FieldByName("VAL_VARI").SetAsString("15");
    data::TField& value = variables.FieldByName("VAL_VARI");
    try {
      value.SetAsString(c.Value);
      EXPECT_EQ(c.Error, nullptr);
      // The value is compared as a number but kept as typed: 015 finds centre 15 and stays 015,
      // while 0017 is reported as [17].
      EXPECT_EQ(value.AsString(), c.Value);
    } catch (const rt::Exception& error) {
      // Stops the case if no error was expected, since the comparison below would otherwise read a
      // null text.
      ASSERT_NE(c.Error, nullptr) << error.Message();
      EXPECT_EQ(error.Message(), c.Error);
      EXPECT_EQ(value.AsString(), "15");
    }
  }
}

// The button follows the current row. The sequence returns to SUB_CENC between the other codes, so
// both the change to the ellipsis and the change back to Auto are seen.
TEST(ContractVariables, TheValueColumnOffersTheLookupOnlyForTheSubCostCentre) {
  VariablesWorld world;
  world.StoreVariable("SUB_CENC", "15");
  world.StoreVariable("TALLA", "L");
  world.StoreVariable("ZONA", "norte");
  data::TDataSet& variables = world.OpenVariables();

  const struct {
    const char* Code;
    ui::TColumnButtonStyle Style;
  } rows[] = {
      {"SUB_CENC", ui::TColumnButtonStyle::Ellipsis},
      {"TALLA", ui::TColumnButtonStyle::Auto},
      {"SUB_CENC", ui::TColumnButtonStyle::Ellipsis},
      {"ZONA", ui::TColumnButtonStyle::Auto},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Code);
    // If the row were not found, the button would belong to some other row and the comparison
    // would mean nothing.
    ASSERT_TRUE(variables.Locate("COD_VARI", rt::Variant(row.Code)));
    EXPECT_EQ(world.ValueButton(), row.Style);
  }

  // Typing the code changes the button at once; another case is another code.
  variables.Insert();
  // The lower-case code comes right after SUB_CENC, so the button must be taken away and not
  // merely stay as it was.
  for (const auto& typed : {std::pair{"SUB_CENC", ui::TColumnButtonStyle::Ellipsis},
                            std::pair{"sub_cenc", ui::TColumnButtonStyle::Auto},
                            std::pair{"SUB_CENC", ui::TColumnButtonStyle::Ellipsis},
                            std::pair{"OTRA", ui::TColumnButtonStyle::Auto}}) {
    SCOPED_TRACE(typed.first);
    variables.FieldByName("COD_VARI").SetAsString(typed.first);
    EXPECT_EQ(world.ValueButton(), typed.second);
  }
}

TEST(ContractVariables, TheGridAndTheExportNameEachVariableFromTheCompanysCatalogue) {
  VariablesWorld world;
  world.StoreVariable("TALLA", "L");
  world.StoreVariable("ZONA", "norte");
  world.Insert("BI_EMPLE", {{"COD_EMPR", ContractRuleWorld::kCompany},
                            {"COD_EMPL", kEmployee},
                            {"NOM_EMPL", "Ana"},
                            {"APE_EMPL", "Rojas"}});
  data::TDataSet& variables = world.OpenVariables();
  // The order is fixed: the contract list gets its statement, QryExpDetalContr runs, and the
  // export set is opened after that.
  world.module->QryNmContr().SetCommandText(world.module->gStQuery);
  world.module->QryExpDetalContr();
  data::TClientDataSet& exported = world.module->DataSet("QryExpDcon");
  exported.Open();

  // Both sets must give the same names and the same label, so one loop checks them; the cast gives
  // the list a single pointer type.
  for (data::TDataSet* set : {&variables, static_cast<data::TDataSet*>(&exported)}) {
    SCOPED_TRACE(set->Name());
    ASSERT_TRUE(set->Locate("COD_VARI", rt::Variant("TALLA")));
    EXPECT_EQ(set->FieldByName("DtfNmbVariable").AsString(), "Talla");
    EXPECT_EQ(set->FieldByName("DtfNmbVariable").DisplayLabel(), "Nombre Variable");
    // A code without a catalogue row has no name.
    ASSERT_TRUE(set->Locate("COD_VARI", rt::Variant("ZONA")));
    EXPECT_EQ(set->FieldByName("DtfNmbVariable").AsString(), "");
  }
}

// The world's default modify right is what allows this deletion, and the row leaves the table
// without an entry in the log.
TEST(ContractVariables, DeletingAVariableWithTheModifyRightIsNotLogged) {
  VariablesWorld world;
  world.StoreVariable("TALLA", "L");
  data::TDataSet& variables = world.OpenVariables();
  variables.Delete();
  EXPECT_EQ(world.StoredVariables().RowCount(), 0u);
  EXPECT_EQ(world.LogRows().RowCount(), 0u);
}

// The three log rows come from the three direct calls: two to EditDecon and one to LogNmDecon. The
// edit's own post adds none, which keeps the count at 3.
TEST(ContractVariables, TheDeletionAndChangeLogsDescribeTheCurrentVariable) {
  VariablesWorld world;
  world.StoreVariable("TALLA", "L");
  data::TDataSet& variables = world.OpenVariables();
  // Read as text before the edit, because the post replaces this time and the second log row still
  // has to show it as the earlier one.
  const std::string before = variables.FieldByName("ACT_HORA").AsString();

  // Before any edit the change log compares with an empty snapshot.
  world.module->EditDecon();
  // Starting the edit takes the snapshot the next EditDecon compares with: user OTRO and value L
  // before, ADMIN and XL after.
  variables.Edit();
  variables.FieldByName("VAL_VARI").SetAsString("XL");
  variables.Post();
  world.module->EditDecon();
  world.module->LogNmDecon();

  const std::string now = variables.FieldByName("ACT_HORA").AsString();
  const data::TDataPacket log = world.LogRows();
  ASSERT_EQ(log.RowCount(), 3u);
  // The first log row shows an unset date as its earlier time. Its text is produced by the same
  // conversion, so the expectation does not depend on the date format.
  const std::string emptyDate = rt::Variant(rt::TDateTime()).AsString();
  const struct {
    const char* Kind;
    std::string Record;
  } expected[] = {
      {"E",
       "Usuario Anterior =  Actual = OTRO\r"
       " Fecha Anterior = " +
           emptyDate + " Actual = " + before +
           "\r"
           " Identificación Anterior = 1001 Actual = 1001\r"
           " Contrato Anterior = 7 Actual = 7\r"
           " Variable Anterior =  Actual = TALLA\r"
           " Valor anterior =  Actual = L"},
      {"E",
       "Usuario Anterior = OTRO Actual = ADMIN\r"
       " Fecha Anterior = " +
           before + " Actual = " + now +
           "\r"
           " Identificación Anterior = 1001 Actual = 1001\r"
           " Contrato Anterior = 7 Actual = 7\r"
           " Variable Anterior = TALLA Actual = TALLA\r"
           " Valor anterior = L Actual = XL"},
      {"D",
       "Código de empresa = 1 \r"
       "Identificación = 1001 \r"
       "Contrato = 7 \r"
       "Variable = TALLA \r"
       "Valor Variable = XL"},
  };
  // The row count asserted above keeps the index within the three expected entries.
  for (size_t row = 0; row < log.RowCount(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(log.At(row, 0).AsString(), expected[row].Kind);
    EXPECT_EQ(log.At(row, 1).AsString(), "ADMIN");
    EXPECT_EQ(log.At(row, 2).AsString(), "NM_DECON");
    EXPECT_EQ(log.At(row, 3).AsString(), expected[row].Record);
    EXPECT_DOUBLE_EQ(log.At(row, 4).AsDateTime().Value, fixtures::FixtureNow().Value);
  }
}

TEST(ContractVariables, InsertNeedsTheInsertRightEditAndDeleteTheModifyRight) {
  const char* const refused = "Usuario no tiene permiso para realizar este movimiento.";
  struct Case {
    const char* Insert;  // gpStPerIns
    const char* Modify;  // gpStPerMod
  };
  // An empty right counts as none, so the third case refuses all three actions.
  for (const Case& c : {Case{"S", "N"}, Case{"N", "S"}, Case{"", ""}}) {
    SCOPED_TRACE(std::string(c.Insert) + "/" + c.Modify);
    VariablesWorld world;
    world.StoreVariable("TALLA", "M");
    data::TDataSet& variables = world.OpenVariables();
    // Set after the world is built, since its constructor grants both rights.
    suite::gpStPerIns = c.Insert;
    suite::gpStPerMod = c.Modify;
    // Returns the error's text, or an empty text on success. After a success it cancels, so that
    // an insert or edit just begun does not affect the next action.
    auto outcome = [&](const std::function<void()>& action) {
      try {
        action();
      } catch (const rt::Exception& error) {
        return std::string(error.what());
      }
      variables.Cancel();
      return std::string();
    };
    EXPECT_EQ(outcome([&] { variables.Insert(); }), std::string(c.Insert) == "S" ? "" : refused);
    const std::string modify = std::string(c.Modify) == "S" ? "" : refused;
    EXPECT_EQ(outcome([&] { variables.Edit(); }), modify);
    // The deletion goes last because the edit before it needs the stored row.
    EXPECT_EQ(outcome([&] { variables.Delete(); }), modify);
    // With S/N the row stays and the count is 1; with N/S it is deleted and the count is 0.
    EXPECT_EQ(world.StoredVariables().RowCount(), modify.empty() ? 0u : 1u);
  }
}

}  // namespace
