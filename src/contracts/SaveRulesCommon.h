// What the steps of the contract's save rules share: the state tests, the
// questions and the window's pages and editors they show, and the steps
// themselves, each defined in the file of the feature it checks and run in
// order by QryNmContrBeforePost (SaveRules.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "contracts/DtmNmContr.h"
#include "data/DataSet.h"
#include "suite/FrmFormaMaestro.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contracts {

// The caption of the save rules' message boxes.
inline constexpr const char* kSaveCaption = "Definición de Contratos";

inline bool IsInserting(const data::TDataSet& dataSet) {
  return dataSet.State() == data::TDataSetState::Insert;
}

// An integer field read as a number, null as 0.
inline int64_t IntegerOrZero(const data::TField& field) {
  return field.IsNull() ? 0 : field.AsInteger();
}

// The confirmation dialog with Yes and No; true for Yes.
inline bool AskYesNo(const std::string& text) {
  return ui::MessageDlg(text, ui::TMsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes;
}

// Makes `page` the active page of `pageControl`, when the window has both.
inline void ShowPage(IContractWindow& window, const char* pageControl, const char* page) {
  ui::TForm& form = window.Form();
  auto* pages = dynamic_cast<ui::TPageControl*>(form.FindComponent(pageControl));
  auto* sheet = dynamic_cast<ui::TTabSheet*>(form.FindComponent(page));
  if (pages != nullptr && sheet != nullptr) pages->SetActivePage(sheet);
}

// Gives the focus to the window's editor `name` when it can take it.
inline void FocusEditor(IContractWindow& window, const char* name) {
  auto* editor = dynamic_cast<ui::TWinControl*>(window.Form().FindComponent(name));
  if (editor != nullptr && editor->CanFocus()) editor->SetFocus();
}

// The master form's record panel shows (a window without one has no list to
// switch from).
inline bool RecordViewVisible(IContractWindow& window) {
  auto* master = dynamic_cast<suite::TfrmFormaMaestro*>(&window.Form());
  return master == nullptr || master->PnlDetalle.Visible();
}

// Switches the window from the list to the record panel.
inline void ShowRecordView(IContractWindow& window) {
  auto* master = dynamic_cast<suite::TfrmFormaMaestro*>(&window.Form());
  if (master != nullptr && !master->PnlDetalle.Visible()) master->SpeedButton1Click(nullptr);
}

// The company's staffing-plan mode TIP_PLAN ("N": none), as the company
// change read it.
inline std::string CompanyPlanMode(TDtmNmContr& m) {
  data::TClientDataSet& parameters = m.DataSet("QryNmParam");
  return parameters.Active() ? parameters.FieldByName("TIP_PLAN").AsString() : std::string();
}

// --- The steps of a save, in the order QryNmContrBeforePost runs them --------
// Each takes the data module and the contract being posted; a failed check
// raises its message, a question answered No raises rt::EAbort.

// SaveRules.cpp: the record as a whole.
void CheckRequiredFields(TDtmNmContr& m, data::TDataSet& c);
void CheckOwnContract(const TDtmNmContr& m, data::TDataSet& c);
void CheckContractNumber(TDtmNmContr& m, data::TDataSet& c);
void CheckInvalidityPercentage(data::TDataSet& c);
void CheckCostCentre(data::TDataSet& c);
void CheckPensionRegime(TDtmNmContr& m, data::TDataSet& c);
void CheckPositionDemandedBySalaryParameters(TDtmNmContr& m, data::TDataSet& c);
void ContractKindFromFixedKind(data::TDataSet& c);
void RememberForPostSave(TDtmNmContr& m, data::TDataSet& c);
void AskAboutDisqualification(TDtmNmContr& m, data::TDataSet& c);
void CompleteSalaryAmounts(TDtmNmContr& m, data::TDataSet& c);
void ResetWorkflowSequence(data::TDataSet& c);
void TrimNewContractNumber(const TDtmNmContr& m, data::TDataSet& c);
void TakeAnnualOrMonthlyPayments(TDtmNmContr& m, data::TDataSet& c);
void AskAboutSpecialProtection(TDtmNmContr& m, data::TDataSet& c);
void CheckCustomerEditionData(TDtmNmContr& m, data::TDataSet& c);

// StaffingPlanChecks.cpp: the seat and the employee's other contracts.
void CheckPlanAndOtherContracts(TDtmNmContr& m, data::TDataSet& c);
void CheckSeatRequired(TDtmNmContr& m, data::TDataSet& c);

// SaveDateChecks.cpp: the novelty, expiry, contract and start dates.
void CheckNoveltyDate(TDtmNmContr& m, data::TDataSet& c);
void CheckDistributionNoveltyDate(const TDtmNmContr& m, data::TDataSet& c);
void CheckExpiryDate(TDtmNmContr& m, data::TDataSet& c);
void CheckLecturerExpiryDate(data::TDataSet& c);
void CheckContractAndNoveltyDates(data::TDataSet& c);
void CheckRetiredFixedTermExpiry(data::TDataSet& c);
void ShowAppointmentDatePage(TDtmNmContr& m, data::TDataSet& c);
void WriteBackStartDate(TDtmNmContr& m, data::TDataSet& c);

// LeavingReason.cpp
void OfferInactivationForRetirementReason(TDtmNmContr& m, data::TDataSet& c);
// OrganisationLevels.cpp
void CheckOrganisationLevel(TDtmNmContr& m, data::TDataSet& c);
void TakePayCentreOfLevelAndPosition(TDtmNmContr& m, data::TDataSet& c);
// WithholdingChoices.cpp
void CheckWithholdingChangeWithinYear(TDtmNmContr& m, data::TDataSet& c);
// BossRules.cpp
void AskAboutBossReportingToEmployee(TDtmNmContr& m, data::TDataSet& c);
// PensionerContracts.cpp
void CheckPensionAndSeveranceDates(TDtmNmContr& m, data::TDataSet& c);

}  // namespace contracts
