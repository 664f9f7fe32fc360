// Page permissions: each change of page re-applies the signed-in user's
// rights row to the controls of the page now shown. A right holds only when
// its flag is "S"; without a rights row no right holds.
#include <string_view>

#include "module/FrmNmContr.h"
#include "ui/Controls.h"

namespace module {
namespace {

// The pages of PageControl1 with rules, by position.
constexpr int kBasicPage = 0;
constexpr int kDatesPage = 1;
constexpr int kPaymentPage = 2;
constexpr int kClassificationPage = 3;
// The salary-type page of PageControl3.
constexpr int kSalaryTypePage = 3;

// Controls enabled by one right.
struct TRightControls {
  std::string_view Right;
  std::initializer_list<std::string_view> Controls;
};

const TRightControls kDateEditors[] = {
    {"MOD_FECO", {"DBEdit2", "ZsFecha3"}},
    {"MOD_FEIN", {"DBEdit3", "ZsFecha2"}},
    {"MOD_POSE", {"DBEdit7", "ZsFecha5", "DBEdit8"}},
    {"MOD_NOMB", {"DBEdit14", "ZsFecha6", "DBEdit15"}},
};

const TRightControls kPaymentEditors[] = {
    {"CAM_CARG", {"DBEcod_carg", "DBEDtfNmbCarg", "ZPFldcod_carg"}},
    {"MOD_CCOS", {"DBEcod_ccos", "DBEDtfNmbCosto", "ZPFldcod_ccos"}},
};

// A date seen by one right and changed by another: its caption, edit and
// picker.
struct TDateRights {
  std::string_view See;
  std::string_view Change;
  std::string_view Caption;
  std::string_view Edit;
  std::string_view Picker;
};
constexpr TDateRights kSeveranceDate{"PER_VIFC", "PER_MOFC", "LblFEC_CESA", "DBEdtFEC_CESA",
                                     "ZsfFEC_CESA"};
constexpr TDateRights kVacationDate{"PER_VIFV", "PER_MOFV", "LblFEC_VACA", "DBEdtFEC_VACA",
                                    "ZsfFEC_VACA"};
constexpr TDateRights kSeniorityDate{"PER_VIFA", "PER_MOFA", "Label28", "DBEfec_anti", "ZsFecha9"};
constexpr std::string_view kSuspensionControls[] = {"LblFEC_CESAP",   "DBEdtFEC_CESAP",
                                                    "ZsfFEC_CESAP",   "LblFEC_VACAP",
                                                    "DBEdtFEC_VACAP", "ZsfFEC_VACAP"};

// The organisation controls of the classification page, the staffing-plan
// edit DBEdtRmtPlan apart.
constexpr std::string_view kTreeControls[] = {"DBEArbo",     "DBLkpCmbArbol", "DBdtrmt_nive",
                                              "ZNivel1",     "ZPFRmtPlan",    "VirtualStringTree1",
                                              "DBEcod_niv1", "DBEcod_niv2",   "DBEcod_niv3",
                                              "DBEcod_niv4", "DBEcod_niv5",   "DBEcod_niv6",
                                              "DBEcod_niv7"};

}  // namespace

void TFrmNmContr::BindPageChanges() {
  PageControl1.OnChange = [this](ui::TPageControl&) { PageControl1Change(); };
  PageControl3.OnChange = [this](ui::TPageControl&) { PageControl1Change(); };
}

void TFrmNmContr::EnableByRight(std::string_view right,
                                std::initializer_list<std::string_view> controls) {
  const bool enabled = FieldRightHolds(right);
  for (std::string_view name : controls) WindowControl(name).SetEnabled(enabled);
}

void TFrmNmContr::PageControl1Change() {
  switch (PageControl1.ActivePageIndex()) {
    case kBasicPage:
      EnableByRight("MOD_ACTI", {"DBRG3"});
      break;
    case kDatesPage:
      ApplyDatesPageRights();
      break;
    case kPaymentPage:
      for (const TRightControls& group : kPaymentEditors)
        EnableByRight(group.Right, group.Controls);
      SpdBttnPlanta.SetEnabled(MayUseStaffingPlan());
      break;
    case kClassificationPage:
      ApplyClassificationPageRights();
      break;
  }
}

void TFrmNmContr::ApplyDatesPageRights() {
  for (const TRightControls& group : kDateEditors) EnableByRight(group.Right, group.Controls);
  auto applyDate = [this](const TDateRights& date) {
    const bool seen = FieldRightHolds(date.See);
    const bool changed = FieldRightHolds(date.Change);
    for (std::string_view name : {date.Caption, date.Edit, date.Picker})
      WindowControl(name).SetVisible(seen);
    if (!seen) return;
    WindowControl(date.Edit).SetReadOnly(!changed);
    WindowControl(date.Picker).SetEnabled(changed);
  };
  applyDate(kSeveranceDate);
  applyDate(kVacationDate);
  const bool pensioner = dtm_.EsContratoDePensionados();
  if (pensioner)
    for (const TDateRights* date : {&kSeveranceDate, &kVacationDate})
      for (std::string_view name : {date->Caption, date->Edit, date->Picker})
        WindowControl(name).SetVisible(false);
  for (std::string_view name : kSuspensionControls) WindowControl(name).SetVisible(pensioner);
  applyDate(kSeniorityDate);
  dtm_.ValidarFecVence();
}

void TFrmNmContr::ApplyClassificationPageRights() {
  // What depends on the current contract (its organisation tree among it)
  // is reloaded first.
  dtm_.QryNmContrAfterScroll(dtm_.QryNmContr());
  // A user without a rights row sees no organisation tab, as one whose
  // flags all deny.
  const bool seen = FieldRightHolds("VIS_ARNO");
  ui::TTabSheet& page = PageControl1.Page(kClassificationPage);
  page.SetTabVisible(seen);
  if (!seen) return;
  const bool changed = FieldRightHolds("MOD_ARNO");
  for (std::string_view name : kTreeControls) WindowControl(name).SetEnabled(changed);
  if (!changed)
    DBEdtRmtPlan.SetEnabled(false);
  else if (gStZ0000006() != "S")
    DBEdtRmtPlan.SetEnabled(true);
  SpdBttnPlanta.SetEnabled(MayUseStaffingPlan());
}

void TFrmNmContr::PageControl3Change() {
  if (PageControl3.ActivePageIndex() != kSalaryTypePage) return;
  const bool seen = FieldRightHolds("PER_VIRS");
  DBRGTpReg.SetVisible(seen);
  if (seen) DBRGTpReg.SetReadOnly(!FieldRightHolds("PER_MORS"));
}

}  // namespace module
