// The contract's free variables (NM_DECON rows under the contract on screen):
// who may add one, the audit columns of new and changed rows, the check of the
// sub-cost-centre variable, the grid button that offers its lookup and the
// audit rows of new, changed and deleted variables.
#include <string>
#include <utility>

#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "rt/Variant.h"
#include "suite/AuditStamp.h"
#include "suite/DtmGnLibre.h"
#include "suite/SDCOMConnection.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"

namespace contracts {

namespace {

// A variable is inserted only with the user's insert right on the program,
// changed or deleted only with the modify right.
void RequireProgramRight(const std::string& flag) {
  // The Before handlers call this first, so a refused user gets the exception before any audit
  // column, saved earlier value or log row is touched.
  if (!suite::FlagGrants(flag))
    throw rt::Exception("Usuario no tiene permiso para realizar este movimiento.");
}

// The one variable whose value is a code of another catalogue.
constexpr const char* kSubCostCentreVariable = "SUB_CENC";
// Goes into LOG_TABL for change and deletion records; the insert record takes its table name from
// the dataset's SMainTable() instead.
constexpr const char* kVariablesTable = "NM_DECON";

// Turns a missing utilities module into a readable exception instead of a null dereference while a
// value is being validated.
const suite::TDtmGnLibre& Libre() {
  if (suite::DtmGnLibre == nullptr)
    throw rt::Exception("TDtmNmContr: the general utilities DtmGnLibre are not loaded");
  return *suite::DtmGnLibre;
}

// One line of a change record: label, earlier value, " Actual = ", current value.
std::string ChangeLine(const char* label, const std::string& before, const std::string& now) {
  // No line break is added, so callers place "\r" between lines themselves. For example, " Valor
  // anterior = " with "10" and "12" gives " Valor anterior = 10 Actual = 12".
  return label + before + " Actual = " + now;
}

}  // namespace

void TDtmNmContr::BindContractVariables() {
  suite::SClientDataSet& variables = QryNmDecon1();
  variables.FieldByName("COD_VARI").SetDisplayLabel("Código Variable");
  variables.FieldByName("VAL_VARI").SetDisplayLabel("Valor Variable");
  // The contract list's export of variables names them the same way.
  for (const char* name : {"QryNmDecon1", "QryExpDcon"})
    DataSet(name)
        .AddLookupField("DtfNmbVariable", data::TFieldType::String, 30, QryNmVaria(), "COD_VARI",
                        "COD_VARI", "NOM_VARI")
        .SetDisplayLabel("Nombre Variable");

  // The handlers capture this module by pointer, so it has to outlive any event the dataset can
  // still raise.
  variables.BeforeInsert = [this](data::TDataSet& d) { QryNmDecon1BeforeInsert(d); };
  variables.OnNewRecord = [this](data::TDataSet& d) { QryNmDecon1NewRecord(d); };
  variables.BeforeEdit = [this](data::TDataSet& d) { QryNmDecon1BeforeEdit(d); };
  variables.AfterEdit = [this](data::TDataSet& d) { QryNmDecon1AfterEdit(d); };
  variables.BeforePost = [this](data::TDataSet& d) { QryNmDecon1BeforePost(d); };
  // Commits only when no change is left pending in the client dataset; a row still in the change
  // log means it was not applied, and its audit row is rolled back. After an edit no transaction
  // was begun here, so the call does nothing.
  variables.AfterPost = [this](data::TDataSet&) {
    EndVariableTransaction(QryNmDecon1().ChangeCount() == 0);
  };
  // The audit row is written before the variable itself, so a failed post has to take it back too.
  variables.OnPostError = [this](data::TDataSet&) { EndVariableTransaction(false); };
  variables.BeforeDelete = [this](data::TDataSet& d) { QryNmDecon1BeforeDelete(d); };
  variables.AfterScroll = [this](data::TDataSet& d) { QryNmDecon1AfterScroll(d); };
  variables.FieldByName("COD_VARI").OnValidate = [this](data::TField& f) {
    QryNmDecon1COD_VARIValidate(f);
  };
  variables.FieldByName("VAL_VARI").OnValidate = [this](data::TField& f) {
    QryNmDecon1VAL_VARIValidate(f);
  };
}

// The new row copies its keys from the contract on screen, so both must be present and the
// contract must not be in edit, where those keys could still change or be cancelled.
void TDtmNmContr::QryNmDecon1BeforeInsert(data::TDataSet&) {
  RequireProgramRight(suite::gpStPerIns);
  const suite::SClientDataSet& contract = QryNmContr();
  if (contract.FieldByName("COD_EMPL").IsNull())
    throw rt::Exception("No Existe Identificación Zoz Empleado Para Grabar Detalle!!!");
  if (contract.FieldByName("NRO_CONT").IsNull())
    throw rt::Exception("No Existe Contrato Zoz Empleado Para Grabar Detalle!!!");
  if (contract.Editing())
    throw rt::Exception("Datos Principales del Empleado Se Encuentran en Edición!!!");
}

// Relies on the insert check having found both contract keys filled. The stamp uses the server's
// date, so workstation clocks do not affect the audit columns.
void TDtmNmContr::QryNmDecon1NewRecord(data::TDataSet& dataSet) {
  IContractWindow& window = Window();
  const suite::SClientDataSet& contract = QryNmContr();
  suite::StampAudit(dataSet, window.CodUsua(), BuscarFechaServidor(window.DCOMCnction()), "A");
  dataSet.FieldByName("cod_empl").SetValue(contract.FieldByName("cod_empl").Value());
  dataSet.FieldByName("nro_cont").SetValue(contract.FieldByName("nro_cont").Value());
  dataSet.FieldByName("cod_empr").SetAsInteger(ui::Application().Tag());
}

// Keeps the earlier values for EditDecon. They must be read here, because the stamp made after the
// edit begins overwrites ACT_USUA and ACT_HORA.
void TDtmNmContr::QryNmDecon1BeforeEdit(data::TDataSet& dataSet) {
  RequireProgramRight(suite::gpStPerMod);
  gStUsuAnte = dataSet.FieldByName("ACT_USUA").AsString();
  gStCodAnte = dataSet.FieldByName("COD_VARI").AsString();
  const data::TField& time = dataSet.FieldByName("ACT_HORA");
  // A row without a time keeps a default date, so the null field is not converted.
  gDtFecAnte = time.IsNull() ? rt::TDateTime() : time.AsDateTime();
  gStValAnte = dataSet.FieldByName("VAL_VARI").AsString();
}

void TDtmNmContr::QryNmDecon1AfterEdit(data::TDataSet& dataSet) {
  IContractWindow& window = Window();
  suite::StampAudit(dataSet, window.CodUsua(), BuscarFechaServidor(window.DCOMCnction()), "M");
}

// Only new rows are logged here; a changed row leaves at once and opens no transaction. The
// transaction starts before the log row so that both are kept or dropped together.
void TDtmNmContr::QryNmDecon1BeforePost(data::TDataSet& dataSet) {
  if (dataSet.State() != data::TDataSetState::Insert) return;
  BeginVariableTransaction();
  try {
    EscribeLogRegistro(dataSet, QryNmDecon1().SMainTable(), "I");
  } catch (...) {
    // The row is not posted when its log fails, so the transaction is closed here before the
    // exception goes on to stop the post.
    EndVariableTransaction(false);
    throw;
  }
}

// If the server is already in a transaction, that one is joined and variable_transaction_ stays
// null, which leaves the commit or rollback to whoever began it.
void TDtmNmContr::BeginVariableTransaction() {
  data::IAppServer* server = QryNmDecon1().RemoteServer();
  if (server == nullptr || server->InTransaction()) return;
  server->BeginTransaction();
  // Recorded only after the begin succeeds, so a failed begin leaves nothing to end.
  variable_transaction_ = server;
}

// The pointer is cleared before the commit or rollback, so a second call does nothing, even if the
// first one threw.
void TDtmNmContr::EndVariableTransaction(bool commit) {
  data::IAppServer* server = std::exchange(variable_transaction_, nullptr);
  if (server == nullptr || !server->InTransaction()) return;
  if (commit)
    server->Commit();
  else
    server->Rollback();
}

void TDtmNmContr::QryNmDecon1BeforeDelete(data::TDataSet&) {
  RequireProgramRight(suite::gpStPerMod);
}

void TDtmNmContr::QryNmDecon1AfterScroll(data::TDataSet&) {
  AjustarBotonVariable();
}

// The button depends on the variable's code, so it is adjusted when the code changes within a row
// as well as when the cursor moves to another row.
void TDtmNmContr::QryNmDecon1COD_VARIValidate(data::TField&) {
  AjustarBotonVariable();
}

// Values of other variables pass unchecked. The text goes through an integer and back, so "0012"
// is looked up as "12".
void TDtmNmContr::QryNmDecon1VAL_VARIValidate(data::TField& sender) {
  if (sender.DataSet().FieldByName("COD_VARI").AsString() != kSubCostCentreVariable) return;
  const int64_t code = rt::StrToInt(sender.AsString());
  data::TClientDataSet& subCostCentres = DataSet("QryNmSubcc");
  Libre().ReConsultar(subCostCentres,
                      {rt::Variant(ui::Application().Tag()), rt::Variant(std::to_string(code))},
                      true);
  if (subCostCentres.IsEmpty())
    throw rt::Exception("El Subcentro de Costo [" + std::to_string(code) + "], No existe!!");
}

// The dataset can be used without a window or with a form lacking this grid; both cases leave
// quietly, since the button is only a display aid.
void TDtmNmContr::AjustarBotonVariable() {
  if (!HasWindow()) return;
  auto* grid = dynamic_cast<ui::TDBGrid*>(Window().Form().FindComponent("DBGrdDetalle"));
  if (grid == nullptr) return;
  const bool subCostCentre =
      QryNmDecon1().FieldByName("COD_VARI").AsString() == kSubCostCentreVariable;
  for (int i = 0; i < grid->ColumnCount(); ++i) {
    ui::TColumn& column = grid->Column(i);
    if (column.FieldName() != "VAL_VARI") continue;
    // Auto is set back explicitly, otherwise the ellipsis would remain after leaving a SUB_CENC
    // row. Only the first VAL_VARI column is adjusted.
    column.SetButtonStyle(subCostCentre ? ui::TColumnButtonStyle::Ellipsis
                                        : ui::TColumnButtonStyle::Auto);
    return;
  }
}

// Writes one row per call, with the user taken from the window and the date from the server, so a
// window must be present.
void TDtmNmContr::WriteVariableLog(const std::string& logType, const std::string& record) {
  IContractWindow& window = Window();
  data::TClientDataSet& log = DataSet("QryGnLogbo");
  log.Close();
  log.Open();
  log.Insert();
  log.FieldByName("LOG_TIPO").SetAsString(logType);
  log.FieldByName("LOG_USUA").SetAsString(window.CodUsua());
  log.FieldByName("LOG_TABL").SetAsString(kVariablesTable);
  log.FieldByName("LOG_REGI").SetAsString(record);
  log.FieldByName("LOG_FECH").SetAsDateTime(BuscarFechaServidor(window.DCOMCnction()));
  log.Post();
}

// Reads the current row of the dataset, so it must run while the row being deleted is still the
// current one.
void TDtmNmContr::LogNmDecon() {
  const suite::SClientDataSet& variable = QryNmDecon1();
  const std::string record =
      "Código de empresa = " + std::to_string(ui::Application().Tag()) + " \r" +
      "Identificación = " + variable.FieldByName("COD_EMPL").AsString() + " \r" +
      "Contrato = " + variable.FieldByName("NRO_CONT").AsString() + " \r" +
      "Variable = " + variable.FieldByName("COD_VARI").AsString() + " \r" +
      "Valor Variable = " + variable.FieldByName("VAL_VARI").AsString();
  WriteVariableLog("D", record);
}

// Compares the values saved when the edit began with those now in the row, so it belongs after an
// edit of that same row. Employee and contract number have no saved earlier value and appear
// identically on both sides.
void TDtmNmContr::EditDecon() {
  const suite::SClientDataSet& variable = QryNmDecon1();
  const std::string employee = variable.FieldByName("COD_EMPL").AsString();
  const std::string contract = variable.FieldByName("NRO_CONT").AsString();
  const std::string record =
      ChangeLine("Usuario Anterior = ", gStUsuAnte, variable.FieldByName("ACT_USUA").AsString()) +
      "\r" +
      ChangeLine(" Fecha Anterior = ", rt::Variant(gDtFecAnte).AsString(),
                 variable.FieldByName("ACT_HORA").AsString()) +
      "\r" + ChangeLine(" Identificación Anterior = ", employee, employee) + "\r" +
      ChangeLine(" Contrato Anterior = ", contract, contract) + "\r" +
      ChangeLine(" Variable Anterior = ", gStCodAnte, variable.FieldByName("COD_VARI").AsString()) +
      "\r" +
      ChangeLine(" Valor anterior = ", gStValAnte, variable.FieldByName("VAL_VARI").AsString());
  WriteVariableLog("E", record);
}

}  // namespace contracts
