// The save's server transaction: the writes a save makes before the contract
// is applied (the bosses per cost centre) land only with the contract.
#include <utility>

#include "contracts/DtmNmContr.h"

namespace contracts {

void TDtmNmContr::BeginSaveTransaction() {
  suite::SClientDataSet& contract = QryNmContr();
  data::IAppServer* server = contract.RemoteServer();
  if (server == nullptr || server->InTransaction()) return;
  server->BeginTransaction();
  save_transaction_ = server;
  save_refused_ = false;
  // A refusal of the contract on its way to the reconcile handler is noted:
  // the writes made before it do not land without the contract.
  if (contract.OnReconcileError) {
    saved_reconcile_ = contract.OnReconcileError;
    contract.OnReconcileError = [this](data::TDataSet& d, const data::EReconcileError& e,
                                       data::TUpdateKind kind, data::TReconcileAction& action) {
      save_refused_ = true;
      saved_reconcile_(d, e, kind, action);
    };
  }
}

void TDtmNmContr::CloseSaveTransaction(bool commit) {
  if (save_transaction_ == nullptr) return;
  data::IAppServer* server = std::exchange(save_transaction_, nullptr);
  if (saved_reconcile_) QryNmContr().OnReconcileError = std::exchange(saved_reconcile_, nullptr);
  if (!server->InTransaction()) return;
  if (commit)
    server->Commit();
  else
    server->Rollback();
}

void TDtmNmContr::RollBackSaveTransaction() {
  CloseSaveTransaction(false);
}

void TDtmNmContr::EndSaveTransaction() {
  CloseSaveTransaction(!save_refused_ && QryNmContr().ChangeCount() == 0);
}

}  // namespace contracts
