// What a saved contract sets off in the rest of the suite, once the server
// has stored it: the hand-overs of the employee and the contract to the
// customer integration, the academic system and the accounting system's
// counterparties, its position, salary, career and distribution histories,
// its pension novelties, the mails and records its leaving reason and changes
// call for, the employee's hand-overs to the external systems and the
// directory, the leaders' group of its boss, the server's contract procedure,
// a change of boss and the boss history, and its job-protection period.
// QryNmContrAfterApplyUpdates runs these steps in order, each a named call to
// the file of its feature.
//
// The contract row is already stored when they run: the save's transaction
// is committed first, so a failing step ends the propagation with its
// message and undoes nothing stored. A contract the server refused runs no
// step at all, and neither does an unchanged record or a deletion.
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "ui/Application.h"

namespace contracts {

namespace {

// The history data sets whose rows the propagation applies, in its order.
constexpr const char* kPendingHistories[] = {"QryNmHSuel", "QryNmDisrf", "QryNmHiCar",
                                             "QryBiHvint"};

constexpr const char* kPensionNoveltiesSkipped =
    "No se pudo abrir la tabla de novedades de pensión; no se escriben las novedades: ";

constexpr const char* kLeftoverHistoriesKept =
    "Quedan registros de históricos pendientes de un contrato ya guardado; se enviarán en el "
    "próximo guardado: ";

}  // namespace

void TDtmNmContr::BindPostSavePropagation() {
  QryNmContr().AfterApplyUpdates = [this](data::TDataSet& d) { QryNmContrAfterApplyUpdates(d); };
}

void TDtmNmContr::QryNmContrAfterApplyUpdates(data::TDataSet& dataSet) {
  if (!ContractStoredBySave()) return;
  if (!SavedChangeNeedsPropagation(dataSet)) return;
  HandOverToCustomerIntegration();
  HandOverToAcademicSystem();
  HandOverCounterparties();
  RecordPositionHistory();
  ActualizaHistSueldos();
  RecordCareerAfterSave();
  RecordDistributionAfterSave();
  ApplyPendingHistories();
  WritePensionNovelties();
  LeavingReasonAndChangeMails();
  HandOverEmployeeAndDirectory();
  UpdateLeadersGroup();
  RunContractProcedure();
  FollowBossChange();
  RecordBossHistory();
  RecordJobProtection();
}

bool TDtmNmContr::ContractStoredBySave() {
  if (QryNmContr().ApplyErrorCount() > 0) {
    RollBackSaveTransaction();
    return false;
  }
  CommitSaveTransaction();
  return true;
}

bool TDtmNmContr::SavedChangeNeedsPropagation(const data::TDataSet& contract) const {
  const data::TUpdateStatus status = contract.UpdateStatus();
  return status == data::TUpdateStatus::Modified || status == data::TUpdateStatus::Inserted;
}

void TDtmNmContr::ApplyPendingHistories() {
  for (const char* name : kPendingHistories) ApplyAllOrNone(DataSet(name));
}

// A contract that was a pensioner's ("P", "B" or "J") before the edit writes
// its pension novelties, whatever its new state; when the novelty table
// cannot be opened they are skipped with a warning.
void TDtmNmContr::WritePensionNovelties() {
  data::TClientDataSet& novelties = DataSet("QryPnNorua");
  try {
    novelties.Close();
    novelties.Open();
  } catch (const std::exception& error) {
    ui::MessageDlg(kPensionNoveltiesSkipped + std::string(error.what()), ui::TMsgDlgType::Warning,
                   ui::mbOK);
    return;
  }
  const std::string before = RegistroContrato.ind_acti;
  if (before != "P" && before != "B" && before != "J") return;
  NovedadN03();
  NovedadN06();
  NovedadN07();
  NovedadN08();
}

// With the personnel module installed, the contract's boss is a member of
// the leaders' group of his company.
void TDtmNmContr::UpdateLeadersGroup() {
  data::TClientDataSet& module = DataSet("QryValGnModul");
  OpenWithParams(module, {{"PINIMODU", data::TFieldType::String, rt::Variant("PE")}});
  if (!module.IsEmpty() && module.FieldByName("INS_MODU").AsString() == "S") LeadersGroupForBoss();
}

void TDtmNmContr::FollowBossChange() {
  const double boss = QryNmContr().FieldByName("cod_frep").AsFloat();
  if (boss != RegistroContrato.COD_FREP) ProcesoLiderWgrup(RegistroContrato.COD_FREP, boss);
}

void TDtmNmContr::RecordBossHistory() {
  try {
    if (VerPelmFlags("Z0000017").AsString() == "S") InsertaJefesContr();
  } catch (const std::exception& error) {
    throw rt::Exception("Error Histórico de Jefes \r" + std::string(error.what()));
  }
}

void TDtmNmContr::ApplyLeftoverHistories() {
  try {
    ApplyPendingHistories();
    ApplyAllOrNone(DataSet("QryNmConar"));
  } catch (const std::exception& error) {
    ui::MessageDlg(std::string(kLeftoverHistoriesKept) + error.what(), ui::TMsgDlgType::Warning,
                   ui::mbOK);
  }
}

}  // namespace contracts
