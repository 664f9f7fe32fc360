// The signed-in user's field view rights: the salary, the three fixed
// concepts, some dates and the pay centre are seen or changed only where the
// user's rights row says "S". The window's creation applies them once.
#include <string_view>

#include "module/FrmNmContr.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

// The pages of PgCConceptos by position.
constexpr int kSalaryPage = 0;
constexpr int kCompensationPage = 4;

// One fixed concept: the rights that show and change it, its page and its
// fields.
struct TConceptRights {
  int Concept;
  std::string_view See;
  std::string_view Change;
  std::string_view Page;
  std::string_view Amount;
  std::string_view Date;
  std::string_view Previous;
};
constexpr TConceptRights kConcepts[] = {
    {1, "PER_VIE1", "PER_MOD1", "TbSFijo1", "con_fij1", "fec_fij1", "ant_fij1"},
    {2, "PER_VIE2", "PER_MOD2", "TbsFijo2", "con_fij2", "fec_fij2", "ant_fij2"},
    {3, "PER_VIE3", "PER_MOD3", "TbSFijo3", "con_fij3", "fec_fij3", "ant_fij3"},
};

// Contract fields seen by one right each.
struct TFieldRight {
  std::string_view Field;
  std::string_view Right;
};
constexpr TFieldRight kSeenFields[] = {
    {"fec_cesa", "PER_VIFC"}, {"fec_vaca", "PER_VIFV"}, {"fec_anti", "PER_VIFA"},
    {"fec_venc", "PER_VSFV"}, {"reg_cesa", "PER_VIRC"}, {"REG_SALA", "PER_VIRS"},
    {"cod_arbo", "VIS_ARNO"}, {"fec_suel", "PER_VIES"}, {"sue_ante", "PER_VIES"},
};
// The salary's grid columns.
constexpr std::string_view kSalaryColumns[] = {"sue_basi", "fec_suel", "sue_ante"};
// The expiry date's editors.
constexpr std::string_view kExpiryEditors[] = {"DBEdtFecVenc", "Label9", "ZsFecVenc"};
// The pay centre's editors and lookup.
constexpr std::string_view kPayCentreControls[] = {"DBEcod_cenp", "DBEDtfNmbCenp", "ZPFldcod_cenp"};

}  // namespace

bool TFrmNmContr::FieldRightHolds(std::string_view flag) const {
  return dtm_.RightGrants(flag);
}

ui::TControl& TFrmNmContr::WindowControl(std::string_view name) const {
  return NamedControl<ui::TControl>(name);
}

bool TFrmNmContr::ConceptInUse(int number) const {
  switch (number) {
    case 1:
      return gBoConFijo1;
    case 2:
      return gBoConFijo2;
    case 3:
      return gBoConFijo3;
  }
  return false;
}

void TFrmNmContr::AplicarPermisosVista() {
  data::TClientDataSet& rights = dtm_.DataSet("QryNmPectr");
  rights.Close();
  rights.Params().ParamByName("P_COD_USUA").SetAsString(suite::gStCodiUsua);
  rights.Open();

  // A user without a rights row is treated as one whose flags all deny.
  suite::SClientDataSet& contract = dtm_.QryNmContr();
  const bool salary = FieldRightHolds("PER_VIES");
  auto setFieldVisible = [&contract](std::string_view name, bool visible) {
    if (data::TField* field = contract.FindField(std::string(name))) field->SetVisible(visible);
  };
  auto setColumnVisible = [this](std::string_view name, bool visible) {
    const int column = NumCol(std::string(name));
    if (column >= 0) DBGFrm.Column(column).SetVisible(visible);
  };
  auto setControlVisible = [this](std::string_view name, bool visible) {
    WindowControl(name).SetVisible(visible);
  };

  // Fields: the salary, the concepts' amounts, the dates and the regimes;
  // each concept's date, previous amount and the shared seniority bonus
  // follow its right in turn, so the third concept's right decides the bonus.
  setFieldVisible("sue_basi", salary);
  for (const TConceptRights& fixed : kConcepts)
    setFieldVisible(fixed.Amount, FieldRightHolds(fixed.See));
  for (const TFieldRight& seen : kSeenFields)
    setFieldVisible(seen.Field, FieldRightHolds(seen.Right));
  for (std::string_view editor : kExpiryEditors)
    setControlVisible(editor, FieldRightHolds("PER_VSFV"));
  for (const TConceptRights& fixed : kConcepts) {
    const bool visible = FieldRightHolds(fixed.See);
    setFieldVisible(fixed.Date, visible);
    setFieldVisible(fixed.Previous, visible);
    setFieldVisible("DtfPorPrimAnti", visible);
  }

  // Page tabs, then sheets, of the salary and of the concepts in use.
  PgCConceptos.Page(kSalaryPage).SetTabVisible(salary);
  for (const TConceptRights& fixed : kConcepts)
    if (ConceptInUse(fixed.Concept))
      PgCConceptos.Page(fixed.Concept).SetTabVisible(FieldRightHolds(fixed.See));
  setControlVisible("TbSSueldos", salary);
  for (const TConceptRights& fixed : kConcepts)
    if (ConceptInUse(fixed.Concept)) setControlVisible(fixed.Page, FieldRightHolds(fixed.See));

  // Grid columns.
  for (std::string_view column : kSalaryColumns) setColumnVisible(column, salary);
  for (const TConceptRights& fixed : kConcepts) {
    const bool visible = FieldRightHolds(fixed.See);
    for (std::string_view column : {fixed.Amount, fixed.Date, fixed.Previous})
      setColumnVisible(column, visible);
  }

  // The pay centre.
  const bool payCentre = FieldRightHolds("MOD_CENT");
  for (std::string_view name : kPayCentreControls) WindowControl(name).SetEnabled(payCentre);
  SetColumnReadOnly("cod_cenp", !payCentre);

  // Labels of the basic salary and of the first concept.
  contract.FieldByName("sue_basi").SetDisplayLabel(salary ? "Sueldo Básico" : "Consecutivo Libro");
  if (!FieldRightHolds("PER_VIE1"))
    contract.FieldByName("con_fij1").SetDisplayLabel("Consecutivo Folio");

  // Which pages may be changed.
  PgCConceptos.Page(kSalaryPage).SetEnabled(FieldRightHolds("PER_MODS"));
  for (const TConceptRights& fixed : kConcepts)
    if (ConceptInUse(fixed.Concept))
      PgCConceptos.Page(fixed.Concept).SetEnabled(FieldRightHolds(fixed.Change));

  PgCConceptos.SetActivePageIndex(kCompensationPage);
}

}  // namespace module
