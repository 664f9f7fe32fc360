// What both halves of the contract's save rules share: the state tests, the
// questions and the window's pages and editors they show.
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

}  // namespace contracts
