// Editing an existing contract: who may edit inactive and retired contracts,
// the confirmation before an inactive contract changes, the snapshot of the
// contract as it was, the audit stamp of the edit, what a cancel discards and
// how the server's refusals of the contract are resolved.
#include <iterator>

#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/AuditStamp.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

namespace {

constexpr const char* kInactiveForbidden =
    "Su cuenta de usuario no cuenta con permisos para editar contratos inactivos.\r"
    "Consulte con el Administrador del Sistema.";
constexpr const char* kRetiredForbidden =
    "Su cuenta de usuario no cuenta con permisos para editar contratos en estado Retirado.\r"
    "Consulte con el Administrador del Sistema.";
constexpr const char* kInactiveQuestion =
    " Está Modificando un Contrato Inactivo.\r Desea Continuar ?";

// The history data sets whose pending rows a cancel discards, in its order;
// the distribution rows follow when the distribution module is installed.
constexpr const char* kHistorySets[] = {"QryNmHSuel", "QryNmDisrf", "QryNmHiCar", "QryBiHvint",
                                        "QryNmConar"};

// Drops the rows of `set` that entered its change log after the first
// `kept` (the rows it held when the edit began), newest first. The rows
// before them, left by a failed post-save apply of a stored contract, stay
// for the retry.
void DiscardChangesSince(data::TClientDataSet& set, int kept) {
  if (!set.Active() || set.ChangeCount() <= kept) return;
  const bool autoApply = set.AutoApply();
  set.SetAutoApply(false);
  set.Cancel();
  for (set.Last(); set.ChangeCount() > kept && !set.IsEmpty();) {
    if (set.UpdateStatus() != data::TUpdateStatus::Inserted) break;
    set.Delete();
    set.Last();
  }
  set.SetAutoApply(autoApply);
  if (set.ChangeCount() > kept) set.CancelUpdates();
}

// Server texts of a contract row that is no longer where the client read it.
constexpr const char* kRowNotFound[] = {"RECORD NOT FOUND", "REGISTRO NO ENCONTRADO"};

}  // namespace

bool TDtmNmContr::RightForbids(const char* column) const {
  const data::TClientDataSet& rights = DataSet("QryNmPectr");
  if (!rights.Active() || rights.IsEmpty()) return false;
  const data::TField* flag = rights.FindField(column);
  return flag != nullptr && rt::Trim(flag->AsString()) == "N";
}

void TDtmNmContr::QryNmContrBeforeEdit(data::TDataSet& dataSet) {
  const std::string state = dataSet.FieldByName("ind_acti").AsString();
  if (state == "I" && RightForbids("MOD_INAC")) throw rt::Exception(kInactiveForbidden);
  if (state == "R" && RightForbids("MOD_RETC")) throw rt::Exception(kRetiredForbidden);
  lStCodMDejanterior = dataSet.FieldByName("cod_mdej").AsString();
  if (state == "I" && !gBoValActu) {
    gBoValActu = true;
    if (ui::MessageDlg(kInactiveQuestion, ui::TMsgDlgType::Confirmation, ui::mbOKNo) != ui::mrOk) {
      gBoValActu = false;
      rt::Abort();
    }
  }
  LlenarRegistroContrato();
  MarkHistoriesAtEditStart();
  gStTipReteAnt = dataSet.FieldByName("tip_rete").AsString();
  gBoActFecVenc = false;
  gSmTipNove = 1;
}

void TDtmNmContr::QryNmContrAfterEdit(data::TDataSet& dataSet) {
  IContractWindow& window = Window();
  const data::TField& noveltyDate = dataSet.FieldByName("fec_deja");
  if (!noveltyDate.IsNull()) window.SetDtFecNove(noveltyDate.AsDateTime());
  pInCodGrpo = -1;
  const data::TField& group = dataSet.FieldByName("cod_gpro");
  if (!group.IsNull()) pInCodGrpo = static_cast<int>(group.AsInteger());
  gBoCamFecNov = false;
  suite::StampAudit(dataSet, window.CodUsuaCreacion(), BuscarFechaServidor(window.DCOMCnction()),
                    "M");
  QryNmContrAfterInsert(dataSet);
}

void TDtmNmContr::MarkHistoriesAtEditStart() {
  ForgetSalaryChangeOfOtherContract(QryNmContr());
  for (size_t i = 0; i < std::size(kHistorySets); ++i)
    history_marks_[i] = DataSet(kHistorySets[i]).ChangeCount();
}

// A cancel discards what the edit it cancels posted to the histories, and
// the salary change it raised.
void TDtmNmContr::QryNmContrBeforeCancel(data::TDataSet&) {
  for (size_t i = 0; i < std::size(kHistorySets); ++i) {
    const bool distribution = i + 1 == std::size(kHistorySets);
    if (distribution && !gBoDistri) continue;
    DiscardChangesSince(DataSet(kHistorySets[i]), history_marks_[i]);
  }
  gBoCambioSueldo = false;
}

void TDtmNmContr::QryNmContrReconcileError(data::TDataSet& dataSet,
                                           const data::EReconcileError& error, data::TUpdateKind,
                                           data::TReconcileAction& action) {
  const std::string message = rt::UpperCase(rt::Trim(error.what()));
  bool notFound = false;
  for (const char* text : kRowNotFound)
    notFound = notFound || message.find(text) != std::string::npos;
  // A row no longer where it was read is a real conflict: another user
  // changed or deleted the contract. It is shown, naming the contract, and
  // backed out like any other refused change.
  if (notFound)
    Window().AppException(rt::Exception(
        "El contrato " + rt::Trim(dataSet.FieldByName("nro_cont").AsString()) + " del empleado " +
        dataSet.FieldByName("cod_empl").AsString() +
        " no se encontró como se leyó: otro usuario lo modificó o lo borró. " + error.what()));
  else
    Window().AppException(error);
  action = data::TReconcileAction::Cancel;
}

}  // namespace contracts
