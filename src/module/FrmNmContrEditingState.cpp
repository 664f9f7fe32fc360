// The window's editing state: whenever the contract data source changes state
// (inactive, browse, edit, insert) the window recomputes which key columns,
// editors, date pickers, pages and rights-governed columns are editable or
// shown, from the state, the suite's insert and modify rights and the user's
// rights row. Also the small column and control switches the rest of the
// window uses.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "module/FrmNmContr.h"
#include "rt/Clock.h"
#include "rt/Text.h"
#include "suite/DtmGnArbol.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

using data::TDataSetState;

// The grey of read-only key columns and switched-off editors ($E9E9E9).
constexpr ui::TColor kReadOnlyColour = 0xE9E9E9;

// The date pickers of the contract dates, one per date field.
constexpr std::string_view kDatePickers[] = {
    "ZsFecVenc",   "ZsFecha2", "ZsFecha3",     "ZsFecha4",  "ZsFecha5",  "ZsFecha6",  "ZsfFEC_CESA",
    "ZsfFEC_VACA", "ZsFecha9", "ZsFchFecSuel", "ZsFecha11", "ZsFecha12", "ZsFecha13",
};
// The concepts' date pickers follow HabilitarBotonesFecha, not the pages.
constexpr std::string_view kConceptDatePickers[] = {"ZsFchFecSuel", "ZsFecha11", "ZsFecha12",
                                                    "ZsFecha13"};

// The key columns and their editors.
constexpr std::string_view kKeyColumns[] = {"nro_cont", "cod_empl", "DtfNomEmpl", "DtfApeEmpl",
                                            "DtfCodInte"};
// PaintKeys recolours all five of these, but Habilitar and DesHabilitar switch only the two in
// kSwitchedKeyEditors. An editor added here alone changes colour and nothing else.
constexpr std::string_view kKeyEditors[] = {"DBEnro_cont", "DBEcod_empl", "DBEDtfNomEmpl",
                                            "DBEDtfApeEmpl", "DBEDtfCodInte"};
// The key columns a new contract may be typed into (not the surname).
constexpr std::string_view kSwitchedKeyColumns[] = {"nro_cont", "DtfNomEmpl", "DtfCodInte",
                                                    "cod_empl"};
constexpr std::string_view kSwitchedKeyEditors[] = {"DBEcod_empl", "DBEnro_cont"};

// The organisation-tree columns of the grid.
constexpr std::string_view kTreeColumns[] = {"cod_arbo", "ide_arbo", "cod_niv1", "cod_niv2",
                                             "cod_niv3", "cod_niv4", "cod_niv5", "cod_niv6",
                                             "cod_niv7", "rmt_nive"};

// A right to edit some grid columns, and the date picker that goes with them.
struct TColumnEditRight {
  std::string_view Right;
  std::initializer_list<std::string_view> Columns;
  // Empty when no date picker goes with the columns; SwitchColumnEditRight then looks no control
  // up.
  std::string_view Picker;
};
// Outside insert each row follows its right: without MOD_POSE, fec_pose and res_pose turn
// read-only and ZsFecha5 is disabled. During insert the rights are not consulted and each row is
// opened.
const TColumnEditRight kColumnEditRights[] = {
    {"MOD_ACTI", {"ind_acti"}, ""},
    {"MOD_FECO", {"fec_cont"}, "ZsFecha3"},
    {"MOD_FEIN", {"fec_ingr"}, "ZsFecha2"},
    {"MOD_POSE", {"fec_pose", "res_pose"}, "ZsFecha5"},
    {"MOD_NOMB", {"fec_nomb", "res_nomb"}, "ZsFecha6"},
    {"CAM_CARG", {"cod_carg"}, ""},
    {"MOD_CCOS", {"cod_ccos"}, ""},
};

// A grid column seen by one right and changed by another.
struct TSeenColumn {
  std::string_view See;
  // Consulted only when the See right holds, so a right to change without the right to see has no
  // effect.
  std::string_view Change;
  std::string_view Column;
};
constexpr TSeenColumn kSeenColumns[] = {
    {"PER_VIRS", "PER_MORS", "REG_SALA"},
    {"PER_VIFC", "PER_MOFC", "fec_cesa"},
    {"PER_VIFV", "PER_MOFV", "fec_vaca"},
    {"PER_VIFA", "PER_MOFA", "fec_anti"},
};
// DbRdGrpTIP_CONTChange also sets the read-only state of fec_venc, so whichever of the two ran
// last decides whether the column can be edited.
constexpr TSeenColumn kExpiryColumn = {"PER_VSFV", "PER_MDFV", "fec_venc"};

// A date's label, editor and picker, seen by one right and changed by another.
struct TDateEditors {
  std::string_view See;
  std::string_view Change;
  std::string_view Label;
  std::string_view Editor;
  std::string_view Picker;
};
// Uses the same pair of rights as the fec_cesa row of kSeenColumns, so the grid column and the
// page's editor open and close together. Change both if the rights change.
constexpr TDateEditors kSeveranceDate = {"PER_VIFC", "PER_MOFC", "LblFEC_CESA", "DBEdtFEC_CESA",
                                         "ZsfFEC_CESA"};
constexpr TDateEditors kVacationDate = {"PER_VIFV", "PER_MOFV", "LblFEC_VACA", "DBEdtFEC_VACA",
                                        "ZsfFEC_VACA"};
constexpr TDateEditors kSeniorityDate = {"PER_VIFA", "PER_MOFA", "Label28", "DBEfec_anti",
                                         "ZsFecha9"};
// The same two dates as a pensioner's suspension.
constexpr std::string_view kSuspensionControls[] = {"LblFEC_CESAP",   "DBEdtFEC_CESAP",
                                                    "ZsfFEC_CESAP",   "LblFEC_VACAP",
                                                    "DBEdtFEC_VACAP", "ZsfFEC_VACAP"};

// The switches of every state: a right, the controls it shows, the editor
// that is a tab stop, the controls it enables, and the grid column and field
// that follow it.
struct TCommonSwitch {
  std::string_view Right;
  // Empty when no dataset field follows the right; otherwise the field's visibility is set, which
  // EsCampoExportable also reads when the list is exported.
  std::string_view Field;
  std::initializer_list<std::string_view> Shown;
  // Needed in each row: ApplyCommonSwitches looks this control up without testing for an empty
  // name, unlike Field and Column.
  std::string_view TabStop;
  std::initializer_list<std::string_view> Enabled;
  // Must be spelled exactly as the grid column's field name, because HabilitarColumnasGrilla
  // compares with case. Empty means no column is touched.
  std::string_view Column;
};
const TCommonSwitch kCommonSwitches[] = {
    {"PER_VSPP",
     "FEC_PPRU",
     {"lblFecPpru", "dbEdtFEC_PPRU", "ZsFecha1"},
     "dbEdtFEC_PPRU",
     {},
     "FEC_PPRU"},
    {"PER_CARE",
     "",
     {},
     "DBEdtCodCare",
     {"DBEdtCodCare", "ZPFieldNmCarel", "DBEdtNomCare"},
     "COD_CARE"},
    {"PER_ESFU",
     "",
     {},
     "DBEcod_esca",
     {"DBEcod_esca", "ZPFldcod_esca", "DBEDtfEstCarg"},
     "cod_esca"},
    {"PER_FERE", "", {}, "DBEfec_reso", {"DBEfec_reso", "ZsFecha14"}, ""},
    {"PER_RESO", "", {}, "DBEres_deja", {"DBEres_deja"}, "res_deja"},
};

constexpr const char* kNoveltyDateQuestion =
    "No se ha definido una fecha valida para esta novedad.\r\n"
    "¿Desea asignar la fecha actual como fecha de novedad?";
// A novelty date written with fewer characters than day, month and a
// four-figure year is no valid date.
constexpr size_t kShortestValidDate = 9;
// Page indexes start at zero, so this is the second page of PageControl1.
constexpr int kDatesPage = 1;
constexpr const char* kPositionFilter = "COD_EMPR > 0 ";

// The caller passes the outcome instead of having it looked up here, because ApplyInsertSwitches
// opens the same rows without asking for the right.
void SwitchColumnEditRight(TFrmNmContr& window, const TColumnEditRight& right, bool holds) {
  for (std::string_view column : right.Columns)
    window.SetColumnReadOnly(std::string(column), !holds);
  // This runs after HabilitarBotonesFecha in a state change, so for the pickers named in the table
  // it replaces the general insert or modify setting.
  if (!right.Picker.empty()) window.WindowControl(right.Picker).SetEnabled(holds);
}

void SwitchTreeColumns(TFrmNmContr& window, bool editable) {
  for (std::string_view column : kTreeColumns)
    window.SetColumnReadOnly(std::string(column), !editable);
}

// Visibility is decided first and the read-only state only for a column that is shown; a hidden
// column keeps the read-only state it had. A column missing from the grid is skipped.
void ShowSeenColumn(TFrmNmContr& window, const TSeenColumn& seen) {
  const int column = window.NumCol(std::string(seen.Column));
  if (column < 0) return;
  const bool visible = window.FieldRightHolds(seen.See);
  window.DBGFrm.Column(column).SetVisible(visible);
  if (visible) window.DBGFrm.Column(column).SetReadOnly(!window.FieldRightHolds(seen.Change));
}

// The label, editor and picker appear or vanish together. When they are visible, the Change right
// makes the editor writable and enables the picker; when hidden, both keep their earlier state.
void ShowDateEditors(TFrmNmContr& window, const TDateEditors& date) {
  const bool visible = window.FieldRightHolds(date.See);
  for (std::string_view name : {date.Label, date.Editor, date.Picker})
    window.WindowControl(name).SetVisible(visible);
  if (!visible) return;
  const bool editable = window.FieldRightHolds(date.Change);
  window.WindowControl(date.Editor).SetReadOnly(!editable);
  window.WindowControl(date.Picker).SetEnabled(editable);
}

// The cast is to a reference, so a name that belongs to a control of another kind throws
// std::bad_cast instead of giving a null page.
ui::TTabSheet& Page(const TFrmNmContr& window, std::string_view name) {
  return dynamic_cast<ui::TTabSheet&>(window.WindowControl(name));
}

}  // namespace

// --- Column and control switches ----------------------------------------------

std::optional<int> TFrmNmContr::BuscarEnArreglo(const std::string& value,
                                                const std::vector<std::string>& names) {
  // The comparison is exact, letter case included, and the first of several equal names wins.
  // Callers must test the optional itself, since position 0 is a valid result.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == value) return static_cast<int>(i);
  return std::nullopt;
}

void TFrmNmContr::HabilitarColumnasGrilla(bool enable, const std::vector<std::string>& fieldNames,
                                          ui::TDBGrid& grid) {
  // Counts columns, not distinct names, to stop the scan early. This relies on one column per
  // field: with names a and b and columns a, a, b, the scan would end before reaching b.
  size_t matched = 0;
  for (int i = 0; i < grid.ColumnCount() && matched < fieldNames.size(); ++i) {
    ui::TColumn& column = grid.Column(i);
    if (!BuscarEnArreglo(column.FieldName(), fieldNames)) continue;
    column.SetColor(enable ? ui::clInfoBk : ui::clBtnFace);
    column.SetReadOnly(!enable);
    ++matched;
  }
}

void TFrmNmContr::HabilitarBotonesFecha(bool enable) {
  for (std::string_view picker : kDatePickers) WindowControl(picker).SetEnabled(enable);
}

void TFrmNmContr::DBGfrmColumnshab() {
  PaintKeys(ui::clInfoBk, ui::clWindow);
}

void TFrmNmContr::DBGfrmColumnsDes() {
  PaintKeys(kReadOnlyColour, kReadOnlyColour);
}

// Changes colours only; whether a key can be typed into is decided by Habilitar and DesHabilitar.
// Browse state, for instance, has the open colours together with DesHabilitar.
void TFrmNmContr::PaintKeys(ui::TColor columns, ui::TColor editors) {
  for (std::string_view field : kKeyColumns) {
    const int column = NumCol(std::string(field));
    if (column >= 0) DBGFrm.Column(column).SetColor(columns);
  }
  for (std::string_view editor : kKeyEditors) WindowControl(editor).SetColor(editors);
}

void TFrmNmContr::Habilitar() {
  for (std::string_view editor : kSwitchedKeyEditors) WindowControl(editor).SetEnabled(true);
  // The surname column DtfApeEmpl is absent from this list, so it keeps its read-only state
  // although PaintKeys colours it like the others.
  for (std::string_view field : kSwitchedKeyColumns) SetColumnReadOnly(std::string(field), false);
}

void TFrmNmContr::DesHabilitar() {
  for (std::string_view editor : kSwitchedKeyEditors) WindowControl(editor).SetEnabled(false);
  for (std::string_view field : kSwitchedKeyColumns) SetColumnReadOnly(std::string(field), true);
}

// Runs on each state change, insert included, and none of the later switches in that handler
// reopens this column or its editor.
void TFrmNmContr::ControlarCampoObs_erv() {
  SetColumnReadOnly("obs_erva", true);
  ui::TControl& editor = WindowControl("DBEdit25");
  editor.SetEnabled(false);
  editor.SetColor(kReadOnlyColour);
}

void TFrmNmContr::Habcol(const std::string& fieldName) {
  const int column = NumCol(fieldName);
  if (column < 0) return;
  DBGFrm.Column(column).SetColor(ui::clInfoBk);
  DBGFrm.Column(column).SetReadOnly(false);
}

void TFrmNmContr::Descol(const std::string& fieldName) {
  const int column = NumCol(fieldName);
  if (column < 0) return;
  DBGFrm.Column(column).SetColor(kReadOnlyColour);
  DBGFrm.Column(column).SetReadOnly(true);
}

// Clears the field in the current record, not the whole column. Nothing happens unless the
// window's data source is in an editing state, the column exists and a field is bound to it.
void TFrmNmContr::Clscol(const std::string& fieldName) {
  if (!data::TDataSet::IsEditingState(TfrmFormaMaestro::dtsFrm.State())) return;
  const int column = NumCol(fieldName);
  if (column < 0) return;
  if (data::TField* field = DBGFrm.Column(column).Field()) field->Clear();
}

// Visits each visible concept page, making it active on the way, then settles on the first visible
// page among the first four. The date pickers in kConceptDatePickers are left out, so
// HabilitarBotonesFecha's setting for them survives this call.
void TFrmNmContr::HabilitarConceptos(bool enable) {
  ui::TTabSheet& compensation = Page(*this, "TbSCompensacion");
  for (int i = 0; i < PgCConceptos.PageCount(); ++i) {
    ui::TTabSheet& page = PgCConceptos.Page(i);
    if (!page.TabVisible()) continue;
    PgCConceptos.SetActivePage(&page);
    // The compensation page is activated like the others, but its controls keep the state they
    // have.
    if (&page == &compensation) continue;
    for (ui::TControl* control : page.Controls())
      if (std::find(std::begin(kConceptDatePickers), std::end(kConceptDatePickers),
                    control->Name()) == std::end(kConceptDatePickers))
        control->SetEnabled(enable);
  }
  constexpr int kConceptPages = 4;
  // The second bound covers a page control with fewer than four pages. With page 0 hidden and page
  // 1 visible, page 1 becomes active and the search ends.
  for (int i = 0; i < kConceptPages && i < PgCConceptos.PageCount(); ++i)
    if (PgCConceptos.Page(i).TabVisible()) {
      PgCConceptos.SetActivePageIndex(i);
      return;
    }
  PgCConceptos.SetActivePage(&compensation);
}

// --- The state-change handler ------------------------------------------------------

void TFrmNmContr::dtsFrmStateChange(data::TDataSource&) {
  const TDataSetState state = TfrmFormaMaestro::dtsFrm.State();
  const bool inserting = state == TDataSetState::Insert;
  // The rights row is refreshed before any switch is computed, so a change of signed-in user takes
  // effect at the next state change.
  ReloadRightsRow();
  ControlarCampoObs_erv();
  // Only insert uses the insert right; browse and inactive use the modify right just as edit does.
  // The calls further down may then override single pickers.
  HabilitarBotonesFecha(suite::FlagGrants(inserting ? suite::gpStPerIns : suite::gpStPerMod));
  WindowControl("DBLkpCmbArbol").SetEnabled(data::TDataSet::IsEditingState(state));
  if (inserting) {
    DBGfrmColumnshab();
    HabilitarConceptos(true);
    Habilitar();
    if (suite::DtmGnArbol) suite::DtmGnArbol->LimpiarArbol(tree_);
    dtm_.gBoHojaVida = false;
    dtm_.gBoHisdistr = false;
  } else if (state == TDataSetState::Edit) {
    DBGfrmColumnsDes();
    DesHabilitar();
    dtm_.gBoHojaVida = false;
    dtm_.gBoHisdistr = false;
    // The position search is filtered in every state except insert, which leaves the filter as it
    // finds it.
    dtm_.DataSet("QryBusCarg").SetFilter(kPositionFilter);
  } else {
    // Reached in browse, inactive and any state other than insert or edit. The concept controls
    // are enabled here and on insert, while edit leaves them as they were.
    DBGfrmColumnshab();
    HabilitarConceptos(true);
    DesHabilitar();
    dtm_.DataSet("QryBusCarg").SetFilter(kPositionFilter);
  }
  data::TDataSet& contract = dtm_.QryNmContr();
  WindowControl("BtnDirectorioActivo")
      .SetEnabled(state == TDataSetState::Browse && dtm_.gBoAdiCont && !contract.IsEmpty());
  // When the person declines today's date the handler ends here, before the rights pass, so that
  // the focus stays on the novelty date that AskNoveltyDate has just opened.
  if (state == TDataSetState::Edit && !AskNoveltyDate()) return;
  if (inserting) {
    ApplyInsertSwitches();
  } else {
    // The rights pass comes second, so for any control both of them touch the user's rights have
    // the last word.
    dtm_.ValidarFecVence();
    ApplyEditRights();
  }
  ApplyCommonSwitches();
}

void TFrmNmContr::ReloadRightsRow() {
  data::TClientDataSet& rights = dtm_.DataSet("QryNmPectr");
  data::TParam& user = rights.Params().ParamByName("P_COD_USUA");
  // The query is reopened only when its row belongs to another user. Codes are compared trimmed
  // and without regard to case, which spares a database round trip on most state changes of one
  // session.
  if (rights.Active()) {
    // An empty result is the signed-in user's when it was asked for them.
    const std::string loaded =
        rights.IsEmpty() ? user.AsString() : rights.FieldByName("COD_USUA").AsString();
    if (rt::SameText(rt::Trim(loaded), rt::Trim(suite::gStCodiUsua))) return;
  }
  // The order matters: the parameter is read when the query opens, so an open query has to be
  // closed and given the new user before it is opened again.
  rights.Close();
  user.SetAsString(suite::gStCodiUsua);
  rights.Open();
}

// Returns true when the contract has a novelty date or has just been given today's, and false when
// the person must type one. It writes to the field, so it needs the edit state in which its caller
// invokes it.
bool TFrmNmContr::AskNoveltyDate() {
  WindowControl("DBLkpCmbArbol").SetEnabled(true);
  data::TField& noveltyDate = dtm_.QryNmContr().FieldByName("fec_deja");
  // The test is on length alone: 05/03/2024 has 10 characters and passes, while an empty date has
  // 0 and brings up the question.
  if (noveltyDate.Text().size() >= kShortestValidDate) return true;
  if (ui::MessageDlg(kNoveltyDateQuestion, ui::TMsgDlgType::Warning, ui::mbYesNo) == ui::mrYes) {
    noveltyDate.SetAsDateTime(rt::Date());
    return true;
  }
  // The page has to be shown before the focus is set, because a control on a hidden page cannot
  // take it.
  PageControl1.SetActivePageIndex(kDatesPage);
  ui::TControl& editor = WindowControl("DBEfec_deja");
  if (editor.CanFocus()) editor.SetFocus();
  ui::Application().ProcessMessages();
  return false;
}

// Serves every state but insert. The order counts for the severance and vacation dates: rights
// show them first, and the pensioner rule then hides them whatever the rights say.
void TFrmNmContr::ApplyEditRights() {
  for (const TColumnEditRight& right : kColumnEditRights)
    SwitchColumnEditRight(*this, right, FieldRightHolds(right.Right));
  Page(*this, "TbSNiveles").SetTabVisible(FieldRightHolds("VIS_ARNO"));
  for (const TSeenColumn& seen : kSeenColumns) ShowSeenColumn(*this, seen);
  SwitchTreeColumns(*this, FieldRightHolds("MOD_ARNO"));
  const bool severanceRegime = FieldRightHolds("PER_VIRC");
  Page(*this, "TbShtRegimenCesantias").SetTabVisible(severanceRegime);
  if (severanceRegime) DbRdGrpRegimenCesantias.SetReadOnly(!FieldRightHolds("PER_MORC"));
  ShowSeenColumn(*this, kExpiryColumn);
  ShowDateEditors(*this, kSeveranceDate);
  ShowDateEditors(*this, kVacationDate);
  const bool pensioner = dtm_.EsContratoDePensionados();
  if (pensioner)
    for (const TDateEditors* date : {&kSeveranceDate, &kVacationDate})
      for (std::string_view name : {date->Label, date->Editor, date->Picker})
        WindowControl(name).SetVisible(false);
  // The suspension controls are the counterpart of the two dates hidden above: they show for a
  // pensioner's contract and are hidden for the rest, without asking any right.
  for (std::string_view name : kSuspensionControls) WindowControl(name).SetVisible(pensioner);
  ShowDateEditors(*this, kSeniorityDate);
}

// A new contract opens the governed columns whatever the user's rights. Column and page visibility
// is not touched, so what ApplyEditRights hid earlier stays hidden during the insert.
void TFrmNmContr::ApplyInsertSwitches() {
  for (const TColumnEditRight& right : kColumnEditRights) SwitchColumnEditRight(*this, right, true);
  SwitchTreeColumns(*this, true);
}

void TFrmNmContr::ApplyCommonSwitches() {
  for (const TCommonSwitch& common : kCommonSwitches) {
    const bool holds = FieldRightHolds(common.Right);
    if (!common.Field.empty())
      dtm_.QryNmContr().FieldByName(std::string(common.Field)).SetVisible(holds);
    for (std::string_view name : common.Shown) WindowControl(name).SetVisible(holds);
    WindowControl(common.TabStop).SetTabStop(holds);
    for (std::string_view name : common.Enabled) WindowControl(name).SetEnabled(holds);
    // Besides the read-only state this sets the column's colour, so a column without the right is
    // also greyed.
    if (!common.Column.empty())
      HabilitarColumnasGrilla(holds, {std::string(common.Column)}, DBGFrm);
  }
}

}  // namespace module
