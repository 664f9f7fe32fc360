// The save's server transaction: the writes a save makes before the contract
// is applied (the bosses per cost centre) land only with the contract.
#include <utility>

#include "contracts/DtmNmContr.h"

namespace contracts {

void TDtmNmContr::BeginSaveTransaction() {
  data::IAppServer* server = QryNmContr().RemoteServer();
  if (server == nullptr || server->InTransaction()) return;
  server->BeginTransaction();
  save_transaction_ = server;
}

void TDtmNmContr::CloseSaveTransaction(bool commit) {
  data::IAppServer* server = std::exchange(save_transaction_, nullptr);
  if (server == nullptr || !server->InTransaction()) return;
  if (commit)
    server->Commit();
  else
    server->Rollback();
}

void TDtmNmContr::CommitSaveTransaction() {
  CloseSaveTransaction(true);
}

void TDtmNmContr::RollBackSaveTransaction() {
  CloseSaveTransaction(false);
}

// A post that reached no apply (nothing really changed) ends the transaction
// here; one whose apply ran has ended it already.
void TDtmNmContr::EndSaveTransaction() {
  CloseSaveTransaction(QryNmContr().ChangeCount() == 0);
}

}  // namespace contracts
