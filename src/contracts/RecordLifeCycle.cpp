// The contract record's life cycle around editing: opening the contract list,
// starting a new contract, abandoning an edit and deleting a contract, and the
// splitting of a name at its first blank.
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kOwnContractRefused =
    "Usuario no tiene permiso para realizar este movimiento.";

// What a deletion guard's answer must show for the contract to stay.
enum class TGuardTest {
  PositiveCount,  // a row whose count column is greater than 0
  AnyRow,         // any row at all
};

// A data set whose rows mean that the contract still has payroll data.
struct TDeletionGuard {
  const char* DataSet;
  const char* CompanyParam;
  const char* EmployeeParam;
  const char* ContractParam;
  // The contract's own cod_empr and its trimmed number in place of the
  // current company and the number as stored.
  bool ContractsOwnCompany;
  TGuardTest Test;
  const char* CountColumn;
  const char* Message;
};

// In the order they are checked; the first that holds refuses the deletion.
constexpr TDeletionGuard kDeletionGuards[] = {
    {"QryExisAcumu", "PCODEMPR", "PCODEMPL", "PNROCONT", false, TGuardTest::PositiveCount, "Cant",
     "El empleado tiene registros en acumulados favor verifique!!!"},
    {"QryExisPreno", "PCODEMPR", "PCODEMPL", "PNROCONT", false, TGuardTest::PositiveCount, "Cant",
     "El empleado tiene registros en prenomina favor verifique!!!"},
    {"QryNmHsuelExis", "COD_EMPR", "COD_EMPL", "NRO_CONT", false, TGuardTest::AnyRow, nullptr,
     "El Empleado tiene registros en Histórico de Sueldos favor verifique  !!!!"},
    {"QryNmDisevExis", "COD_EMPR", "COD_EMPL", "NRO_CONT", false, TGuardTest::AnyRow, nullptr,
     "El Empleado tiene registros en Distribución Contable favor verifique  !!!!"},
    {"QryNmHgproExis", "COD_EMPR", "COD_EMPL", "NRO_CONT", false, TGuardTest::AnyRow, nullptr,
     "El Empleado tiene registros en Histórico Grupo Prototipos favor verifique  !!!!"},
    {"QryNmAsniv", "P_COD_EMPR", "P_COD_EMPL", "P_NRO_CONT", true, TGuardTest::PositiveCount,
     "CANT", "El Empleado tiene registros en ZNmAsniv."},
};

bool GuardHolds(const data::TDataSet& guard, const TDeletionGuard& entry) {
  if (guard.IsEmpty()) return false;
  return entry.Test == TGuardTest::AnyRow || guard.FieldByName(entry.CountColumn).AsInteger() > 0;
}

suite::TDtmGnArbol& TreeService() {
  if (suite::DtmGnArbol == nullptr)
    throw rt::Exception("TDtmNmContr: the organisation tree DtmGnArbol is not loaded");
  return *suite::DtmGnArbol;
}

// A radio group of the window's form by name; null when the form has none.
ui::TCustomListControl* RadioGroup(IContractWindow& window, const char* name) {
  return dynamic_cast<ui::TCustomListControl*>(window.Form().FindComponent(name));
}

}  // namespace

// Opening the contract list shows this module's contract variables in the
// variables grid again and forgets an earlier change of the novelty date and
// the names shown beside the codes, which are read again.
// The contract list belongs to this module, and so do the variables it
// re-attaches.
void TDtmNmContr::QryNmContrBeforeOpen(data::TDataSet&) {
  dts_nm_decon_.SetDataSet(qry_nm_decon1_);
  gBoCamFecNov = false;
  ForgetShownNames();
}

// A new contract has no earlier values: the save rules and the propagation
// after the save compare it with an empty snapshot.
void TDtmNmContr::QryNmContrBeforeInsert(data::TDataSet&) {
  RegistroContrato = TContrato{};
  gBoActFecVenc = false;
  MarkHistoriesAtEditStart();
}

// The data set is back on a stored contract: the window's contract-type
// editors, organisation tree, pensioner and contributor radio groups and
// billing distribution show that contract again.
void TDtmNmContr::QryNmContrAfterCancel(data::TDataSet& dataSet) {
  IContractWindow& window = Window();
  window.DbRdGrpTIP_CONTChange();
  TreeService().LimpiarArbol(window.VirtualStringTree1());

  ui::TCustomListControl* contributor = RadioGroup(window, "rgDecTercero");
  ui::TCustomListControl* pensioner = RadioGroup(window, "rgDecCuarto");
  for (ui::TCustomListControl* group : {contributor, pensioner})
    if (group != nullptr) group->SetEnabled(false);

  if (pensioner != nullptr) {
    const int64_t kind = dataSet.FieldByName("cod_pens").AsInteger();
    pensioner->SetItemIndex(kind == 1 ? 0 : kind == 2 ? 1 : -1);
  }
  if (contributor != nullptr) {
    const std::string subtype = rt::Trim(dataSet.FieldByName("tip_coti").AsString());
    contributor->SetItemIndex(subtype == "1" ? 0 : subtype == "2" ? 1 : -1);
  }

  if (window.DistribucionFacturacionVisible()) ConsultarDistFacturacion();
}

// A contract is deleted only when the user may act on it and no payroll data
// depend on it; otherwise the first failing check's text stops the deletion.
// Each guard is left open on its answer.
void TDtmNmContr::QryNmContrBeforeDelete(data::TDataSet& dataSet) {
  const double employee = dataSet.FieldByName("cod_empl").AsFloat();
  if (gBoPerMous && employee == gDbCodEmplUsua) throw rt::Exception(kOwnContractRefused);

  const int64_t contractCompany = dataSet.FieldByName("cod_empr").AsInteger();
  const std::string number = dataSet.FieldByName("nro_cont").AsString();
  for (const TDeletionGuard& entry : kDeletionGuards) {
    data::TClientDataSet& guard = DataSet(entry.DataSet);
    const bool own = entry.ContractsOwnCompany;
    OpenWithParams(
        guard,
        {{entry.CompanyParam, TFieldType::SmallInt, own ? contractCompany : CurrentCompanyCode()},
         {entry.EmployeeParam, TFieldType::Float, employee},
         {entry.ContractParam, TFieldType::String, own ? rt::Trim(number) : number}});
    if (GuardHolds(guard, entry)) throw rt::Exception(entry.Message);
  }
}

void TDtmNmContr::SepararPrimeraPalabra(const std::string& text, std::string& first,
                                        std::string& rest) {
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    first = rt::Trim(text);
    rest.clear();
    return;
  }
  first = rt::Trim(std::string_view(text).substr(0, blank + 1));
  rest = rt::Trim(std::string_view(text).substr(blank + 1));
}

}  // namespace contracts
