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
  if (commit) {
    server->Commit();
    return;
  }
  server->Rollback();
  // The rollback undid the boss moves too.
  other_contracts_moved_ = false;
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
  RefreshListAfterBossMoves();
}

void TDtmNmContr::RefreshListAfterBossMoves() {
  if (!std::exchange(other_contracts_moved_, false)) return;
  suite::SClientDataSet& list = QryNmContr();
  if (list.ChangeCount() > 0 || list.IsEmpty()) return;
  // The cursor stays on the saved contract, wherever the list now holds it.
  const rt::Variant employee = list.FieldByName("cod_empl").Value();
  const rt::Variant number = list.FieldByName("nro_cont").Value();
  list.Refresh();
  list.Locate("cod_empl;nro_cont", rt::Variant(rt::Variant::Array{employee, number}));
}

}  // namespace contracts
