// The window's reaction to a change of the contract it shows: the salary
// columns the user may change, the compensation and shift editors of the
// record, and, field by field, the flags that tell the data module which
// histories a save writes, the previous values of salary and concepts, the
// organisation tree of the contract and the salaries taken from a new
// position.
#include <array>
#include <string_view>
#include <unordered_set>

#include "contracts/AdHocQuery.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/DtmGnArbol.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

using data::TDataSetState;

// Equal red, green and blue make this grey in either byte order; it marks the compensation control
// while it is read-only.
constexpr ui::TColor kLockedColour = 0xE9E9E9;
constexpr const char* kTreeModule = "BI";
constexpr const char* kQuestionCaption = "Definición de Contratos";

// A change of any of these fields is a change of the internal career record.
const std::unordered_set<std::string, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual>
    kCareerFields = {
        "tip_cont", "tip_remu", "tip_sala", "fec_cont", "fec_ingr", "fec_venc", "cod_carg",
        "cod_esca", "cod_cenp", "cod_ccos", "fec_nomb", "res_nomb", "fec_pose", "res_pose",
        "cod_mdej", "res_deja", "sue_basi", "fec_suel", "sue_ante", "cod_arbo", "ide_arbo",
        "rmt_nive", "OBS_ERV2", "fec_reso", "por_remu", "man_turn", "rot_turn", "cod_turn",
        "cod_gtur", "tip_rete", "ind_sind", "for_pago", "mar_tarj", "cod_tnom", "cod_gpro",
        "tip_pens", "reg_cesa", "fec_cesa", "fec_vaca", "fec_anti", "con_fij1", "con_fij2",
        "con_fij3", "cod_area", "fol_cont", "com_flex", "val_comp", "cod_frep", "pen_tipo",
        "cod_pens", "pen_comp", "est_pens", "tip_coti", "CAS_CONT", "RMT_PLAN", "csr_pamp",
        "POR_RUAF", "FEC_REVI", "ind_acti", "COD_CARE", "FEC_NOVE", "ARB_SUCU", "ARB_PROY",
        "ARB_AREA", "ARB_CSUC", "ARB_CPRO", "ARB_CARE"};

// A change of any of these is a change of the cost distribution.
const std::unordered_set<std::string, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual>
    kDistributionFields = {"cod_ccos", "ARB_CSUC", "ARB_CPRO", "ARB_CARE"};

// One fixed concept: its fields, its page, its columns in the position's
// salary rows.
struct TConcept {
  const char* Value;
  const char* Date;
  const char* Previous;
  // Name of the tab sheet of the concept; a hire date is copied to the concept's date only while
  // this tab is visible.
  const char* Page;
  // Column read from QryBusCarg, the company's positions, when the ordinary salaries apply.
  const char* PositionColumn;
  // Column read from QryBusACarg, the regime row, when the contract is "No Acogido".
  const char* RegimeColumn;
};
// The order is fixed: the arrays of remembered values, dates and in-use flags below are read with
// the same index, so entry 0 goes with gVrConcepto1, gFechaConcepto1 and gBoConFijo1.
constexpr std::array<TConcept, 3> kConcepts = {{
    {"con_fij1", "fec_fij1", "ant_fij1", "TbSFijo1", "GAS_REPR", "CON_FIA1"},
    {"con_fij2", "fec_fij2", "ant_fij2", "TbsFijo2", "PRI_TECN", "CON_FIA2"},
    {"con_fij3", "fec_fij3", "ant_fij3", "TbSFijo3", "PRI_ANTI", "CON_FIA3"},
}};

// The trimmed flag `column` of the rights row; "" when it has no such column.
std::string Flag(const data::TDataSet& rights, const char* column) {
  const data::TField* field = rights.FindField(column);
  return field ? rt::Trim(field->AsString()) : std::string();
}

}  // namespace

// Handles two kinds of change. A null `field` means the record as a whole: the editors are set up,
// its values are remembered and the handler returns. Otherwise one field changed, and each test
// below that matches its name acts, so one field can raise several flags; cod_carg marks the
// career record and then runs CambioDeCargo.
void TFrmNmContr::dtsFrmDataChange(data::TDataSource* sender, data::TField* field) {
  TfrmFormaMaestro::dtsFrmDataChange(sender, field);
  suite::SClientDataSet& contract = dtm_.QryNmContr();
  // The inherited handler has already run; without an open contract there is no field to read
  // below.
  if (!contract.Active()) return;

  ReloadRightsRow();
  // The salary and concept columns are editable only with their rights (none
  // without a rights row).
  HabilitarColumnasGrilla(FieldRightHolds("PER_MODS"), {"sue_basi"}, DBGFrm);
  HabilitarColumnasGrilla(FieldRightHolds("PER_MOD1"), {"con_fij1"}, DBGFrm);
  HabilitarColumnasGrilla(FieldRightHolds("PER_MOD2"), {"con_fij2"}, DBGFrm);
  HabilitarColumnasGrilla(FieldRightHolds("PER_MOD3"), {"con_fij3"}, DBGFrm);
  if (field == nullptr && !dtm_.DataSet("QryNmPectr").IsEmpty())
    SpdBttnPlanta.SetEnabled(MayUseStaffingPlan());

  if (field == nullptr) {
    ui::TControl& compensation = WindowControl("DBEval_comp");
    // Anything but exactly "S", an empty value included, locks the control.
    const bool flexible = contract.FieldByName("com_flex").AsString() == "S";
    compensation.SetReadOnly(!flexible);
    compensation.SetColor(flexible ? ui::clWindow : kLockedColour);
    // Both groups are switched off first, so moving from a contract with shifts to one without
    // does not leave them enabled.
    DesActivarControlesTurnos();
    DesActivarControlesRotacion();
    if (contract.FieldByName("man_turn").AsString() == "S") {
      ActivarControlesTurnos();
      ActivarControlesRotacion();
    }
    // Taken while the record is still as shown, so that a later edit can write the value from
    // before it into the "previous" fields.
    RecordarValores();
    return;
  }

  const std::string& name = field->FieldName();
  const TDataSetState state = contract.State();
  auto is = [&](std::string_view other) { return rt::SameText(name, other); };

  if (kCareerFields.count(name) != 0) dtm_.gBoHojaVida = true;
  // Cost centre changes count only while gBoDistri is already set; otherwise the distribution
  // history stays unmarked.
  if (dtm_.gBoDistri && kDistributionFields.count(name) != 0) dtm_.gBoHisdistr = true;

  if (is("sue_basi")) {
    // The field already holds the new salary here, so the old one comes from RecordarValores. With
    // 1000 remembered, typing 1200 and then 1300 writes 1000 to sue_ante both times, as long as
    // nothing is remembered in between.
    contract.FieldByName("sue_ante").SetValue(gVrSueldo);
    dtm_.gBoCambioSueldo = true;
  }
  const std::array<rt::Variant*, 3> remembered = {&gVrConcepto1, &gVrConcepto2, &gVrConcepto3};
  for (size_t i = 0; i < kConcepts.size(); ++i) {
    const TConcept& concept_ = kConcepts[i];
    // An amount changed to zero does not count, while a changed date counts whatever the amount.
    // Going from 200 to 0 in con_fij1 leaves ant_fij1 alone; going from 200 to 250 writes the
    // remembered 200 there.
    if ((is(concept_.Value) && field->AsFloat() != 0) || is(concept_.Date)) {
      contract.FieldByName(concept_.Previous).SetValue(*remembered[i]);
      dtm_.gBoCambioSueldo = true;
    }
  }
  if (is("ind_acti") && data::TDataSet::IsEditingState(state)) {
    const std::string activity = field->AsString();
    if (activity == "A" || activity == "P" || activity == "J" || activity == "B") {
      dtm_.gBoHojaVida = true;
      // Asked for an existing contract, not for one being inserted; any answer but Yes keeps
      // fec_deja.
      if (state == TDataSetState::Edit &&
          ui::MessageDlg("Desea Cambiar la Fecha Actual de Transacción?",
                         ui::TMsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes)
        contract.FieldByName("fec_deja").Clear();
    }
  }
  if (is("fec_suel")) dtm_.gBoCambioSueldo = true;
  // A new hire date becomes the start date of the concepts whose tabs are visible; the hidden ones
  // keep theirs.
  if (is("fec_ingr") && data::TDataSet::IsEditingState(state)) {
    for (const TConcept& concept_ : kConcepts)
      if (NamedControl<ui::TTabSheet>(concept_.Page).TabVisible())
        contract.FieldByName(concept_.Date).SetValue(rt::Variant(field->Value()));
  }
  // The null check belongs here because CargarArbolContrato uses DtmGnArbol without testing it.
  if (is("cod_arbo") && suite::DtmGnArbol != nullptr)
    CargarArbolContrato(static_cast<int>(field->AsInteger()));
  if (is("rmt_nive")) RecordarValores();
  // CambioDeCargo itself writes cod_carg when it refuses a change; the flag keeps that write from
  // starting it again.
  if (is("cod_carg") && !restoring_position_) CambioDeCargo();
}

// Takes the snapshot that later edits use as "previous" values: amounts in the window, dates in
// the data module. It then brings the organisation tree in line with the contract.
void TFrmNmContr::RecordarValores() {
  const suite::SClientDataSet& contract = dtm_.QryNmContr();
  gVrSueldo = contract.FieldByName("sue_basi").Value();
  gVrConcepto1 = contract.FieldByName("con_fij1").Value();
  gVrConcepto2 = contract.FieldByName("con_fij2").Value();
  gVrConcepto3 = contract.FieldByName("con_fij3").Value();
  dtm_.gDtFechaSueldo = contract.FieldByName("fec_suel").Value();
  dtm_.gFechaConcepto1 = contract.FieldByName("fec_fij1").Value();
  dtm_.gFechaConcepto2 = contract.FieldByName("fec_fij2").Value();
  dtm_.gFechaConcepto3 = contract.FieldByName("fec_fij3").Value();

  const data::TField& treeField = contract.FieldByName("cod_arbo");
  // Without an open tree query or a tree number, the tree loaded before stays as it is.
  if (suite::DtmGnArbol == nullptr || !suite::DtmGnArbol->QryGnArbol().Active() ||
      treeField.IsNull())
    return;
  const int tree = static_cast<int>(treeField.AsInteger());
  // Moving between contracts of the same tree does not load it again.
  if (dtm_.gIntCod_arbo != tree) CargarArbolContrato(tree);
}

void TFrmNmContr::CargarArbolContrato(int tree) {
  suite::DtmGnArbol->CargarArbol(
      0, TfrmFormaMaestro::DCOMCnction, tree_, static_cast<int>(ui::Application().Tag()), tree,
      [this](ui::TControl& c) { VirtualStringTree1DblClick(c); }, kTreeModule);
  // Recorded after the load, so a load that throws leaves the old number and RecordarValores will
  // try again.
  dtm_.gIntCod_arbo = tree;
}

// Works in stages: refuse the change or let it stand, ask whether to take the salaries of the new
// position, find their source, then write salary and concepts. Each early return leaves the new
// position in place with its salaries untouched; the refusal puts the old position back.
void TFrmNmContr::CambioDeCargo() {
  suite::SClientDataSet& contract = dtm_.QryNmContr();
  const TDataSetState state = contract.State();
  if (!data::TDataSet::IsEditingState(state)) return;
  const data::TClientDataSet& rights = dtm_.DataSet("QryNmPectr");
  const bool rightsRow = rights.Active() && !rights.IsEmpty();
  // A salary right is missing unless its flag is "S".
  bool salaryRightMissing = false;
  for (const char* column : {"PER_MODS", "PER_MOD1", "PER_MOD2", "PER_MOD3"})
    salaryRightMissing = salaryRightMissing || !FieldRightHolds(column);
  // Empty when there is no rights row, no such column or a blank flag; the refusal below treats
  // all three like "N".
  const std::string changePosition = rightsRow ? Flag(rights, "CAM_CARG") : std::string();

  SpdBttnPlanta.SetEnabled(MayUseStaffingPlan());
  // With PER_MOD1 missing, CAM_CARG "N" refuses the change on an existing contract, while "S"
  // accepts the position but returns below before offering its salaries. A contract being inserted
  // is not refused.
  if (state == TDataSetState::Edit && salaryRightMissing &&
      (changePosition == "N" || changePosition.empty())) {
    // The position goes back to what it was before the refused change.
    data::TField& position = contract.FieldByName("cod_carg");
    restoring_position_ = true;
    try {
      position.SetValue(position.OldValue());
    } catch (...) {
      // Lowered on failure too, or later position changes would be ignored.
      restoring_position_ = false;
      throw;
    }
    restoring_position_ = false;
    throw rt::Exception(
        "No puede hacer un cambio de Cargo, ya que no posee los permisos suficientes para "
        "hacerlo.");
  }
  // Lowered so that a position accepted without its salaries is not saved as a salary change; the
  // end of this method raises it again.
  dtm_.gBoCambioSueldo = false;
  if (salaryRightMissing && changePosition == "S") return;

  // While the regime control is hidden, REG_SALA is ignored and the ordinary position salaries
  // apply.
  const bool noAcogido = DBRGTpReg.Visible() && contract.FieldByName("REG_SALA").AsString() == "N";
  std::string entity;
  if (dtm_.QryGnEmpre().Active())
    if (const data::TField* kind = dtm_.QryGnEmpre().FindField("TIP_ENTI"))
      entity = rt::UpperCase(rt::Trim(kind->AsString()));
  // The entity's first letter changes only the wording of the question; noAcogido alone decides
  // where the salaries come from.
  std::string question = "Desea Actualizar Sueldos a Partir de Cargos ?";
  if (DBRGTpReg.Visible() && !entity.empty() && entity[0] == 'P')
    question = std::string("Regimen Salarial: '") + (noAcogido ? "No Acogido" : "Acogido") +
               "'\r\nDesea Actualizar Sueldos a Partir de Cargos usando este regimen salarial ?";
  else if (DBRGTpReg.Visible() && !entity.empty() && entity[0] == 'R')
    question = std::string("Tipo de pago: '") + (noAcogido ? "Por horas" : "Completo") +
               "'\r\nDesea Actualizar Sueldos a Partir de Cargos usando este tipo de pago?";
  if (ui::Application().Dialogs().MessageBox(
          question, kQuestionCaption, ui::TMsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
    return;

  dtm_.gBoActualizaNoAcogido = noAcogido;
  const bool found = dtm_.EnlazarCargoBiAcarg();
  const data::TClientDataSet& regimeRow = dtm_.DataSet("QryBusACarg");
  // The position's own salaries, from the company's positions.
  data::TClientDataSet& positions = dtm_.DataSet("QryBusCarg");
  if (!positions.Active()) positions.Open();
  // Company and position code must both match. When no row does, salary and concepts keep their
  // amounts, but the steps after still run.
  const bool positionFound =
      positions.Locate("COD_EMPR;COD_CARG",
                       rt::Variant(rt::Variant::Array{rt::Variant(ui::Application().Tag()),
                                                      contract.FieldByName("cod_carg").Value()}));

  // A position without its regime row stops before anything is written.
  if (noAcogido && !found)
    throw rt::Exception(
        "El Cargo seleccionado no tiene información en el maestro ZBiAcarg. Verifique por "
        "favor!!!");
  data::TField& salary = contract.FieldByName("sue_basi");
  // Remembered before the salary is overwritten, because the change handler copies gVrSueldo into
  // sue_ante. From 1000 to a position paying 1500, sue_ante gets 1000 and sue_basi 1500.
  gVrSueldo = salary.Value();
  contract.FieldByName("sue_ante").SetValue(salary.Value());
  if (!noAcogido) {
    if (positionFound) salary.SetValue(positions.FieldByName("SUE_BASI").Value());
  } else {
    // The regime row exists here: noAcogido without it has thrown above.
    salary.SetValue(regimeRow.FieldByName("SUE_BAS2").Value());
  }

  const std::array<bool, 3> inUse = {gBoConFijo1, gBoConFijo2, gBoConFijo3};
  const std::array<rt::Variant*, 3> values = {&gVrConcepto1, &gVrConcepto2, &gVrConcepto3};
  const std::array<rt::Variant*, 3> dates = {&dtm_.gFechaConcepto1, &dtm_.gFechaConcepto2,
                                             &dtm_.gFechaConcepto3};
  for (size_t i = 0; i < kConcepts.size(); ++i) {
    if (!inUse[i]) continue;
    const TConcept& concept_ = kConcepts[i];
    data::TField& value = contract.FieldByName(concept_.Value);
    data::TField& date = contract.FieldByName(concept_.Date);
    *values[i] = value.Value();
    *dates[i] = date.Value();
    // Must come before the new amount is written, or the previous value would equal the new one.
    contract.FieldByName(concept_.Previous).SetValue(value.Value());
    if (!noAcogido) {
      if (positionFound) value.SetValue(positions.FieldByName(concept_.PositionColumn).Value());
    } else if (found) {
      value.SetValue(regimeRow.FieldByName(concept_.RegimeColumn).Value());
    }
    // The concept keeps the date it had before the amount changed.
    date.SetValue(*dates[i]);
  }
  // Raised last, after a Yes and once the writes have gone through without an exception.
  dtm_.gBoCambioSueldo = true;
  dtm_.gBoActualizaSueldoCargo = true;
}

}  // namespace module
