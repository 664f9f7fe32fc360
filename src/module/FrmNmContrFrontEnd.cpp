// The window's per-country front end: at every company change the window puts
// back its default wording, lists of choices, pages and grid columns and then
// adapts them to the country of the company (GN_EMPRE.PAI_EMPR). What a
// country changes and the default does not put back stays until another
// country changes it again. The job-protection and contributor-type lists are
// filled here too.
#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "contracts/CompanyConstants.h"
#include "contracts/JobProtections.h"
#include "module/FrmNmContr.h"
#include "module/NamedControl.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"

namespace module {
namespace {

using TTexts = std::initializer_list<std::string_view>;

// Copies the views into owned strings, because the string lists and SetPickList take std::string.
// The braces select the iterator-pair constructor: a pointer to a string_view does not convert to
// a std::string, so the two iterators cannot be taken as two elements.
std::vector<std::string> Lines(TTexts texts) {
  return {texts.begin(), texts.end()};
}

// A label and the contract field whose wording it shows.
struct TWording {
  // Component name, looked up on the window with NamedControl. It has to match the name of a
  // TLabel.
  std::string_view Label;
  // Dataset field whose display label gets the same text, so the form and the field agree on the
  // wording.
  std::string_view Field;
  std::string_view Text;
};

// Both the label captions and the field labels named here are also in kFrontEndControls and
// kFrontEndFields; a row added here needs its names in those two lists as well, or the wording
// would stay after leaving the country.
constexpr TWording kWordingPais5[] = {
    {"Label20", "res_nomb", "CURP"},
    {"Label13", "res_pose", "NSS"},
};
constexpr TWording kWordingPais1[] = {
    {"Label20", "res_nomb", "Resolución"},
    {"Label13", "res_pose", "Acta / Resolución"},
};

// Each of these pages is also in kPagesShownByDefault, which is what brings them back at the next
// company change.
constexpr std::string_view kPagesHiddenPais2[] = {
    "TbShtSeguridadSocial",    "TabSheet5", "TabSheet7", "TbShtModalidadPension",
    "TbShtVinculacionLaboral",
};
// TbShtRegimenCesantias is the one page here that kPagesShownByDefault does not list; its tab
// comes back through the state kept for kFrontEndControls.
constexpr std::string_view kPagesHiddenPais6[] = {
    "TbShtRegimenCesantias", "TbShtSeguridadSocial",    "TabSheet5", "TabSheet7",
    "TbShtModalidadPension", "TbShtVinculacionLaboral",
};
// What the country front ends change beyond the design texts kept one by
// one: these controls (caption, visibility or tab, choices), field labels and
// column pick lists are kept as the window was created and put back at every
// company change, so that each country starts from the same window. The
// union choices (DBRG8) are rebuilt by the company change itself, before the
// front end runs.
constexpr std::string_view kFrontEndControls[] = {
    "DBRG2",     "DBRG3",       "LblTipRete",    "Panel9",      "tsDecimo",
    "TabSheet9", "Label18",     "Label20",       "Label13",     "Label66",
    "Label28",   "LblFEC_CESA", "DBEdtFEC_CESA", "ZsfFEC_CESA", "TbShtRegimenCesantias",
};
// pen_tipo is also renamed by a country but is absent here, because RestaurarFrontEnd puts its
// label back from pStNmContrPenTipo.
constexpr std::string_view kFrontEndFields[] = {
    "res_nomb", "res_pose", "FEC_REVI",   "fec_anti", "cod_pens",
    "tip_coti", "tip_rete", "DtfTipRete", "reg_cesa",
};
// Only the pick lists without a design text of their own are kept this way; those of ind_sind,
// for_pago, tip_cont, pen_tipo and reg_cesa are restored one by one in RestaurarFrontEnd.
constexpr std::string_view kFrontEndPickLists[] = {"tip_sala", "ind_acti"};

// Pages the default front end always shows.
constexpr std::string_view kPagesShownByDefault[] = {
    "TbShtSeguridadSocial",
    "TbShtModalidadPension",
    "TbShtVinculacionLaboral",
    "TabSheet5",
    "TabSheet7",
};
// The retirement-notification date's editor, its label, frame and date button.
constexpr std::string_view kRetirementNotificationControls[] = {
    "Bevel3",
    "Label54",
    "DBEdit4",
    "ZsFecha16",
};
// Countries without the pension fund, the contributor subtype and the dollar
// payment keep those fields out of the query by example.
const std::vector<std::string> kFieldsWithoutSocialSecurity = {"COD_PENS", "TIP_COTI", "PAG_DOLA"};

// Serves as both a grid column name and a query-by-example field name. Hiding the column does not
// exclude the field from the query, so the country code does the two separately.
constexpr const char* kDollarPayment = "PAG_DOLA";
constexpr const char* kRetirementNotification = "FEC_NOTR";
constexpr const char* kRegimenCesantias = "Régimen Cesantías";
constexpr const char* kImpuestoRenta = "Impuesto a la Renta";

// The contributor types of the social-security lists; some apply to country 1
// only.
struct TContributorType {
  std::string_view Text;
  // True keeps the entry out of the list for countries other than 1.
  bool CountryOneOnly;
};

// The order here is the order shown in the combo and in the grid column. Country 1 gets the whole
// table; the others lose 63, 70, 71 and 72, except country 4, which uses kContributorTypesPais4
// instead.
constexpr TContributorType kContributorTypes[] = {
    {"0. Excluido", false},
    {"1. Dependiente", false},
    {"2. Servicio Doméstico", false},
    {"3. Independiente", false},
    {"4. Madre Sustituta", false},
    {"12. Aprendices SENA en etapa lectiva", false},
    {"16. Independiente Agremiado o Asociado", false},
    {"18. Funcionarios públicos sin tope máximo en el IBC", false},
    {"19. Aprendices SENA en etapa productiva", false},
    {"20. Estudiantes Regimen Especial Ley 789/2002", false},
    {"21. Estudiantes de Posgrado en Salud y Residentes ", false},
    {"22. Profesor de establecimiento particular", false},
    {"23. Estudiantes aporte solo riesgos laborales", false},
    {"30. Dependiente Entidades o Universidades Públicas de los Régimenes Especial y de "
     "Excepción",
     false},
    {"31. Cooperadores o precooperativas de trabajo asociado", false},
    {"32. Cotizante miembro de la carrera diplomática o consular de un país extranjero", false},
    {"33. Beneficiario del Fondo de Solidaridad Pensional", false},
    {"34. Concejal ó Edil de Junta Administradora Local del Distrito Capital de Bogotá amparado "
     "por póliza de Salud",
     false},
    {"35. Concejal municipal o distrital", false},
    {"36. Edil de Junta Administradora Local beneficiario del Fondo de Solidaridad Pensional",
     false},
    {"40. Beneficiarios de UPC adicional", false},
    {"42. Cotizante independiente pago solo salud ", false},
    {"43. Cotizante a pensiones con pago por terceros. ", false},
    {"44. Cotizante dependiente de Empleo de Emergencia mayor o igual a un mes ", false},
    {"45. Cotizante dependiente de Empleo de Emergencia menor a un mes ", false},
    {"47. Trabajador dependiente de entidad beneficiaria del Sistema General de Participaciones "
     "- Aportes Patronales",
     false},
    {"51. Trabajador de Tiempo Parcial", false},
    {"52. Beneficiarios del mecanismo de protección cesante", false},
    {"53. Afiliado participe", false},
    {"54. Prepensionado de entidad en liquidación", false},
    {"55. Afiliado participe-dependiente", false},
    {"56. Prepensionado con aporte voluntario a salud", false},
    {"57. Independiente voluntario al sistema de Riesgos Laborales", false},
    {"58. Estudiantes de prácticas laborales en el Sector Público", false},
    {"59. Independiente con contrato de prestación de servicios superior a un mes", false},
    {"60. Edil Junta Administratica Local no beneficiario de Fondo de Solidaridad Pensional",
     false},
    {"61. Beneficiario programa de reincorporación", false},
    {"62. Personal del magisterio", false},
    {"63. Beneficiario de prestación humanitaria", true},
    {"64. Trabajador penitenciario", false},
    {"65. Dependiente vinculado al tipo de protección social", false},
    {"66. Independiente vinculado al tipo de protección social", false},
    {"67. Voluntalrio en Primera Respuesta Aporte solo al Sistema de Riesgos Laborales", false},
    {"70. Promotor del servicio social para la paz", true},
    {"71. Ley de segundas oportunidades", true},
    {"72. Mujeres con aporte a pensión por pago por tercero.", true},
    {"101. Vejez", false},
    {"102. Sobrevivencia vitalicia riesgo común", false},
    {"103. Sobrevivencia temporal riesgo común", false},
    {"104. Sobrevivencia temporal riesgo común conyugue o compañera(o) menor de 30 años sin hijos",
     false},
    {"105. Sobrevivencia vitalicia por riesgo profesional", false},
    {"106. Sobrevivencia temporal por riesgo profesional", false},
    {"107. Sobrevivencia temporal riesgo profesional conyugue o compañera(o) menor de 30 años "
     "sin hijos",
     false},
    {"108. Invalidez riesgo común", false},
    {"109. Invalidez riesgo profesional", false},
    {"110. Jubilación", false},
    {"111. Jubilación parar compartir", false},
    {"112. Sanción", false},
    {"113. Convencional", false},
    {"114. Convencional para compartir", false},
    {"115. Gracia", false},
    {"116. Por convenio internacional", false},
    {"120. Sentencia Judicial", false},
    {"121. Conciliaciones", false},
};

constexpr std::string_view kContributorTypesPais4[] = {
    "0. Activo  (No Pensionado)",
    "1. Pensionado y cotiza",
    "2. Pensionado y no cotiza",
    "3. Activo > 60 o 65 años (nunca pensionado)",
};

// Items and values are paired by position: the choice shown at index i stands for the value at
// index i. Both lists therefore need the same length and order, and both are replaced in one call
// so that no old value stays beside a new caption.
void SetChoices(ui::TDBRadioGroup& group, TTexts items, TTexts values) {
  group.Items().Assign(Lines(items));
  group.Values().Assign(Lines(values));
}

// Same pairing as SetChoices, but from whole texts with one entry per line, the form in which the
// design choices are kept.
void SetChoicesText(ui::TDBRadioGroup& group, const std::string& items, const std::string& values) {
  group.Items().SetText(items);
  group.Values().SetText(values);
}

// Removes the item equal to `text` (see BuscarItemIndex) with its value; none
// found, nothing changes.
void RemoveItem(ui::TDBRadioGroup& group, const std::string& text) {
  // The search goes by caption rather than by a fixed position, so several removals in a row can
  // come in any order although each one shifts the entries after it.
  const int index = TFrmNmContr::BuscarItemIndex(group, text);
  if (index < 0) return;
  group.Items().Delete(index);
  // The same index goes from both lists, which keeps the later pairs aligned: removing B from A,
  // B, C with values 1, 2, 3 leaves A, C with 1, 3. The test covers a group whose value list is
  // shorter than its items.
  if (index < group.Values().Count()) group.Values().Delete(index);
}

// Renames entry `index` of `list`; an index outside the list changes nothing.
void RenameEntry(ui::TStrings& list, int index, std::string text) {
  // The lower bound also absorbs the -1 of BuscarItemIndex, so a search result can be passed in
  // unchecked. Only the text changes; for a radio group the paired value stays, and so does the
  // code it stands for.
  if (index >= 0 && index < list.Count()) list.SetStrings(index, std::move(text));
}

// Entries after the deleted one move down by one, so several positions of the same list have to be
// deleted from the highest to the lowest.
void DeleteEntry(ui::TStrings& list, int index) {
  if (index >= 0 && index < list.Count()) list.Delete(index);
}

}  // namespace

// Compares whole texts, ignoring case and outer blanks: " APRENDICES " finds "Aprendices", while
// "Aprendices SENA" does not. Returns -1 when nothing matches.
int TFrmNmContr::BuscarItemIndex(const ui::TRadioGroup& group, const std::string& text) {
  const std::string wanted = rt::UpperCase(rt::Trim(text));
  const ui::TStrings& items = group.Items();
  // Runs from the end, so among equal entries the last one is returned.
  for (int i = items.Count() - 1; i >= 0; --i)
    if (rt::UpperCase(rt::Trim(items.Strings(i))) == wanted) return i;
  return -1;
}

// Gives null when NumCol finds no such column. The helpers below rely on this to skip columns the
// grid does not have, so a misspelled field name passes without notice.
ui::TColumn* TFrmNmContr::GridColumn(const std::string& fieldName) {
  const int index = NumCol(fieldName);
  return index < 0 ? nullptr : &DBGFrm.Column(index);
}

// Replaces the column's whole list; without the column the call has no effect.
void TFrmNmContr::SetPickList(const std::string& fieldName,
                              const std::vector<std::string>& entries) {
  if (ui::TColumn* column = GridColumn(fieldName)) column->PickList().Assign(entries);
}

void TFrmNmContr::ShowColumn(const std::string& fieldName, bool visible) {
  if (ui::TColumn* column = GridColumn(fieldName)) column->SetVisible(visible);
}

// Goes to the dataset field and not to the grid, so it has no skip for an absent name as the
// column helpers have.
void TFrmNmContr::SetDisplayLabel(const std::string& fieldName, const std::string& label) {
  dtm_.QryNmContr().FieldByName(fieldName).SetDisplayLabel(label);
}

// Only adds to the list. CambiarFrontEnd empties it before the country's front end runs, so a call
// made ahead of that point would be lost.
void TFrmNmContr::ExcludeFromQuery(const std::vector<std::string>& fieldNames) {
  for (const std::string& name : fieldNames) DBQbe1.ExcluirCampos().Add(name);
}

// Has to run while the window is still as designed and before the first CambiarFrontEnd: whatever
// it reads becomes the state that RestaurarFrontEnd puts back. A second call replaces the earlier
// snapshot, so calling it after a country has made its changes would turn those into the default.
void TFrmNmContr::GuardarDisenoFrontEnd() {
  frontEndDesign_.clear();
  for (std::string_view name : kFrontEndControls) {
    // The address is kept in the snapshot, so the control must live as long as frontEndDesign_ is
    // used.
    auto& control = module::NamedControl<ui::TControl>(*this, name);
    TDesignState state;
    state.Control = &control;
    state.Caption = control.Caption();
    state.Visible = control.Visible();
    // The country front ends show and hide a page through its tab, so for pages the tab's
    // visibility takes the place of the control's own.
    if (auto* page = dynamic_cast<ui::TTabSheet*>(&control)) state.Visible = page->TabVisible();
    // A TDBRadioGroup is also a TRadioGroup, so a data-bound group passes both this test and the
    // next and has its items and its values kept. For other controls the two texts stay empty and
    // are not used on restoring.
    if (auto* group = dynamic_cast<ui::TRadioGroup*>(&control)) state.Items = group->Items().Text();
    if (auto* group = dynamic_cast<ui::TDBRadioGroup*>(&control))
      state.Values = group->Values().Text();
    frontEndDesign_.push_back(std::move(state));
  }
  // Labels are read from the dataset, so its fields must exist by the time the snapshot is taken.
  frontEndLabels_.clear();
  for (std::string_view field : kFrontEndFields)
    frontEndLabels_.emplace_back(std::string(field),
                                 dtm_.QryNmContr().FieldByName(std::string(field)).DisplayLabel());
  frontEndPickLists_.clear();
  for (std::string_view field : kFrontEndPickLists)
    if (ui::TColumn* column = GridColumn(std::string(field)))
      frontEndPickLists_.emplace_back(std::string(field), column->PickList().Text());
}

// The snapshot goes back first and the fixed defaults follow, so where both cover a property the
// later step decides: the caption of Label18, for example, ends as "Cargo" whatever the snapshot
// held.
void TFrmNmContr::RestaurarFrontEnd() {
  // 0. What the countries change, as the window was created.
  for (const TDesignState& state : frontEndDesign_) {
    state.Control->SetCaption(state.Caption);
    // Repeats the type tests of GuardarDisenoFrontEnd, so that the kept flag returns to the
    // property it was read from.
    if (auto* page = dynamic_cast<ui::TTabSheet*>(state.Control))
      page->SetTabVisible(state.Visible);
    else
      state.Control->SetVisible(state.Visible);
    if (auto* group = dynamic_cast<ui::TRadioGroup*>(state.Control))
      group->Items().SetText(state.Items);
    if (auto* group = dynamic_cast<ui::TDBRadioGroup*>(state.Control))
      group->Values().SetText(state.Values);
  }
  for (const auto& [field, label] : frontEndLabels_) SetDisplayLabel(field, label);
  for (const auto& [field, pickList] : frontEndPickLists_)
    if (ui::TColumn* column = GridColumn(field)) column->PickList().SetText(pickList);
  // 1. The design pick lists of the union, payment-form and contract-type columns.
  if (ui::TColumn* column = GridColumn("ind_sind")) column->PickList().SetText(pStDBGIndSIndItems);
  if (ui::TColumn* column = GridColumn("for_pago")) column->PickList().SetText(pStDBGIndSForPago);
  if (ui::TColumn* column = GridColumn("tip_cont")) column->PickList().SetText(pStDBGIndSTipCont);
  // 2. The design choices of payment form, contract type and contract term.
  SetChoicesText(DBRadioGroup6, pStDBRadioGroup6Items, pStDBRadioGroup6Values);
  // Brings back the entries that countries 1, 2 and 4 remove and undoes the renaming for country
  // 6. Without it, removals would add up from one company to the next.
  SetChoicesText(DbRdGrpTIP_CONT, pStDBRG4Items, pStDBRG4Values);
  SetChoicesText(DBRGTIP_CNFJ, pStDbrgTipCnfjItems, pStDbrgTipCnfjValues);
  // 3. Severance-regime and social-security pages.
  module::NamedControl<ui::TTabSheet>(*this, "TbShtRegimenCesantias").SetCaption(kRegimenCesantias);
  // Runs after the snapshot, so these five tabs show even if they were hidden when the window was
  // created.
  for (std::string_view page : kPagesShownByDefault)
    module::NamedControl<ui::TTabSheet>(*this, page).SetTabVisible(true);
  DbRdGrpRegimenCesantias.SetCaption(kRegimenCesantias);
  TbShtSeguridadSocial.SetCaption(pStTabSheet4Caption);
  Label46.SetCaption(pStLabel46Caption);
  // 4. The contributor types and the pension type.
  CmbBoxPenTipo.Items().SetText(pStCmbBoxPenTipo);
  // Undoes the hiding done by FrontEndPais4.
  module::NamedControl<ui::TDBRadioGroup>(*this, "DBRG7").SetVisible(true);
  SetDisplayLabel("pen_tipo", pStNmContrPenTipo);
  // Copies the combo's entries, so the combo has to be filled first.
  SetPickList("pen_tipo", CmbBoxPenTipo.Items().Lines());
  // 5. The severance regimes.
  SetChoicesText(DbRdGrpRegimenCesantias, pStDBRG5Items, pStDBRG5Values);
  // Taken from the group just restored, which is why it follows SetChoicesText; reversed, the
  // column would get the previous country's regimes.
  SetPickList("reg_cesa", DbRdGrpRegimenCesantias.Items().Lines());
  // 6. Pensioners, position wording, reserve-fund panels and dollar payment.
  module::NamedControl<ui::TLabel>(*this, "Label18").SetCaption("Cargo");
  // The two panels are shown by FrontEndPais2 only, while Bevel6 and the dollar check box below
  // are shown by FrontEndPais1 only.
  module::NamedControl<ui::TPanel>(*this, "PnlRegCesa1").SetVisible(false);
  module::NamedControl<ui::TPanel>(*this, "PnlRegCesa2").SetVisible(false);
  module::NamedControl<ui::TBevel>(*this, "Bevel6").SetVisible(false);
  module::NamedControl<ui::TDBCheckBox>(*this, "DBChBxPagDola").SetVisible(false);
  // Visible unless a country hides it again afterwards: 2, 4, 5, 6 and 11 do.
  ShowColumn(kDollarPayment, true);
}

// The order matters. The country functions remove, rename and exclude relative to the default
// window, so the restoring and the clearing come first; the retirement date comes last because it
// adds to the exclusions and may hide the dollar column that the restoring has just shown.
void TFrmNmContr::CambiarFrontEnd() {
  RestaurarFrontEnd();
  // Country 2 may narrow this group to two columns, and SetChoicesText restores only the choices,
  // not the layout.
  DBRGTIP_CNFJ.SetColumns(3);
  DBQbe1.ExcluirCampos().Clear();
  // Clearing has emptied the list, so the one exclusion common to all countries is added again
  // each time.
  DBQbe1.ExcluirCampos().Add("CAS_CONT");
  // The columns that country 2 brought into the grid are hidden rather than removed. Moving
  // between two companies of country 2 hides them here and FrontEndPais2 shows them again. With
  // the flag off, the columns are left as they are.
  if (gBoColumnasPais2) {
    for (const char* field : {"cod_pens", "tip_coti"}) ShowColumn(field, false);
    gBoColumnasPais2 = false;
  }
  // Stored before the choice of front end because LlenarListasSeguridadSocial reads it later to
  // select its list.
  pais_empresa_ = PaisEmpresa();
  switch (pais_empresa_) {
    case 1:
      FrontEndPais1();
      break;
    case 2:
      FrontEndPais2();
      break;
    case 4:
      FrontEndPais4();
      break;
    case 5:
      FrontEndPais5();
      break;
    case 6:
      // In spite of the general name, this front end serves country 6 alone; countries without a
      // case keep the default window.
      FrontEndOtroPais();
      break;
    default:
      break;
  }
  ShowRetirementNotificationDate(pais_empresa_);
}

// Decides for the editor controls, the grid column and the dataset field together. Country 11
// shows them whatever gStPelmfTQN says; elsewhere the controls and the field are visible only when
// it is "S".
void TFrmNmContr::ShowRetirementNotificationDate(int16_t country) {
  data::TField& field = dtm_.QryNmContr().FieldByName(kRetirementNotification);
  const auto showControls = [this](bool visible) {
    for (std::string_view name : kRetirementNotificationControls)
      module::NamedControl<ui::TControl>(*this, name).SetVisible(visible);
  };
  if (country == 11) {
    showControls(true);
    ShowColumn(kRetirementNotification, true);
    field.SetVisible(true);
    // Country 11 has no front end of its own in CambiarFrontEnd, so its dollar payment is taken
    // out of the query and the grid here.
    DBQbe1.ExcluirCampos().Add(kDollarPayment);
    ShowColumn(kDollarPayment, false);
    return;
  }
  // Hidden first, then shown again if the setting asks for it, so controls left visible by a
  // company of country 11 do not stay.
  showControls(false);
  if (gStPelmfTQN == "S") {
    field.SetVisible(true);
    showControls(true);
  } else {
    ShowColumn(kRetirementNotification, false);
    field.SetVisible(false);
  }
}

void TFrmNmContr::FrontEndPais5() {
  for (const TWording& wording : kWordingPais5) {
    module::NamedControl<ui::TLabel>(*this, wording.Label).SetCaption(std::string(wording.Text));
    SetDisplayLabel(std::string(wording.Field), std::string(wording.Text));
  }
  module::NamedControl<ui::TLabel>(*this, "LblTipRete").SetCaption(kImpuestoRenta);
  // The argument is not the country number: this front end for country 5 passes 4, and the one for
  // country 4 passes 5.
  dtm_.AjustarTipRete(4);
  SetDisplayLabel("tip_rete", kImpuestoRenta);
  SetDisplayLabel("DtfTipRete", kImpuestoRenta);
  SetChoices(DbRdGrpTIP_CONT, {"Determinado", "Indeterminado"}, {"F", "I"});
  // The letter before the dash repeats the value of the matching radio choice, F and I, so the two
  // lists have to be changed together.
  SetPickList("tip_cont", Lines({"F-Determinado", "I-Indeterminado"}));
  module::NamedControl<ui::TTabSheet>(*this, "TbShtRegimenCesantias").SetTabVisible(false);
  SetChoices(module::NamedControl<ui::TDBRadioGroup>(*this, "DBRG2"), {"Fijo", "Variable"},
             {"F", "V"});
  SetPickList("tip_sala", Lines({"Fijo", "Variable"}));
  module::NamedControl<ui::TTabSheet>(*this, "TabSheet5").SetTabVisible(false);
  module::NamedControl<ui::TTabSheet>(*this, "TabSheet7").SetTabVisible(false);
  SetChoices(module::NamedControl<ui::TDBRadioGroup>(*this, "DBRG3"),
             {"Activo", "Inactivo", "Retirado sin Finiquito"}, {"A", "I", "R"});
  SetPickList("ind_acti", Lines({"Activo", "Inactivo", "Retirado Sin Finiquito"}));
  // The list already holds PAG_DOLA, so only the grid column is left to hide below.
  ExcludeFromQuery(kFieldsWithoutSocialSecurity);
  ShowColumn(kDollarPayment, false);
}

void TFrmNmContr::FrontEndPais2() {
  for (std::string_view page : kPagesHiddenPais2)
    module::NamedControl<ui::TTabSheet>(*this, page).SetTabVisible(false);
  // Both tabs are part of the snapshot, so showing them here does not carry over to other
  // countries.
  module::NamedControl<ui::TTabSheet>(*this, "tsDecimo").SetTabVisible(true);
  module::NamedControl<ui::TTabSheet>(*this, "TabSheet9").SetTabVisible(true);
  // In this country the two fields carry the thirteenth and fourteenth payments, so their labels
  // change, and unlike countries 4, 5 and 6 it leaves COD_PENS and TIP_COTI in the query by
  // example.
  SetDisplayLabel("cod_pens", "Decimo Tercero");
  SetDisplayLabel("tip_coti", "Decimo Cuarto");
  // The two columns are appended once and shown again on a later change to
  // a company of this country.
  for (const char* field : {"cod_pens", "tip_coti"}) {
    // On the first visit GridColumn finds nothing and the column is appended; on later visits it
    // is merely hidden and is shown again, so no duplicate arises.
    if (ui::TColumn* column = GridColumn(field))
      column->SetVisible(true);
    else
      DBGFrm.AddColumn(field);
  }
  // Tells the next CambiarFrontEnd to hide the two columns.
  gBoColumnasPais2 = true;
  const bool catedraticos = gStPelmf400 == "S";
  RemoveItem(DbRdGrpTIP_CONT, "Aprendices");
  // The choice stays only when gStPelmf400 is "S", and the pick list below then offers
  // "C-Catedrático" as well.
  if (!catedraticos) RemoveItem(DbRdGrpTIP_CONT, "Catedrático");
  RemoveItem(DbRdGrpTIP_CONT, "Pensionado");
  if (catedraticos) {
    SetChoices(DBRGTIP_CNFJ,
               {"Pasantes", "Término Fijo (Especial)", "Obra o Labor (Eventuales)",
                "Prestación Servicios, Honorarios"},
               {"A", "F", "L", "S"});
    // Four choices in two columns make two rows of two. The other branch has three choices and
    // keeps the three columns set by CambiarFrontEnd.
    DBRGTIP_CNFJ.SetColumns(2);
    SetPickList("tip_cont", Lines({"F-Fijo", "I-Indefinido", "C-Catedrático", "S-Pasantes"}));
  } else {
    SetChoices(DBRGTIP_CNFJ, {"Pasantes", "Término Fijo", "Gross Up"}, {"A", "F", "G"});
    SetPickList("tip_cont", Lines({"F-Fijo", "I-Indefinido", "S-Pasantes"}));
  }
  PageControl3.SetActivePage(&module::NamedControl<ui::TTabSheet>(*this, "TabSheet2"));
  for (const char* name : {"LblFEC_CESA", "DBEdtFEC_CESA", "ZsfFEC_CESA"})
    module::NamedControl<ui::TControl>(*this, name).SetVisible(false);
  module::NamedControl<ui::TLabel>(*this, "Label18").SetCaption("Cargo / Rango");
  module::NamedControl<ui::TTabSheet>(*this, "TbShtRegimenCesantias")
      .SetCaption("Fondo de Reserva");
  DbRdGrpRegimenCesantias.SetCaption("  Fondo de Reserva  ");
  // Only the caption of the first regime changes, and its stored value stays. The position is
  // dependable because RestaurarFrontEnd has just reset the list.
  RenameEntry(DbRdGrpRegimenCesantias.Items(), 0, "Rol de Pago");
  module::NamedControl<ui::TPanel>(*this, "PnlRegCesa1").SetVisible(true);
  module::NamedControl<ui::TPanel>(*this, "PnlRegCesa2").SetVisible(true);
  SetPickList("reg_cesa", Lines({"T - Rol de Pago", "C - Consignado", "N - No Aplica"}));
  // Six choices paired with six codes; the grid's pick list below has to offer the same states.
  SetChoices(module::NamedControl<ui::TDBRadioGroup>(*this, "DBRG3"),
             {"Activo", "Inactivo", "Retirado sin Finiquito", "Pensionado", "Jubilado",
              "Beneficiario Pensión"},
             {"A", "I", "R", "P", "J", "B"});
  SetPickList("ind_acti", Lines({"Activo", "Inactivo", "Retirado Sin Finiquito", "Pensionado",
                                 "Jubilado", "Beneficiario Pensión"}));
  DBQbe1.ExcluirCampos().Add(kDollarPayment);
  ShowColumn(kDollarPayment, false);
}

void TFrmNmContr::FrontEndPais1() {
  for (const TWording& wording : kWordingPais1) {
    module::NamedControl<ui::TLabel>(*this, wording.Label).SetCaption(std::string(wording.Text));
    SetDisplayLabel(std::string(wording.Field), std::string(wording.Text));
  }
  RemoveItem(DbRdGrpTIP_CONT, "Aprendices");
  module::NamedControl<ui::TTabSheet>(*this, "tsDecimo").SetTabVisible(false);
  namespace companies = contracts::CompanyConstants;
  const int64_t company = ui::Application().Tag();
  // This test wins over the continuity list when wording the review date. A company matching
  // either gets "Fecha BSP" as its seniority label; one matching neither gets "Fecha Revisión" and
  // "Fecha Antigüedad".
  const bool certificate = company == companies::kEmpresaFechaCertificado;
  const bool continuity = std::ranges::count(companies::kEmpresasFechaContinuidad, company) > 0;
  const std::string review = certificate  ? "Fecha Certificado"
                             : continuity ? "Fecha Continuidad"
                                          : "Fecha Revisión";
  module::NamedControl<ui::TLabel>(*this, "Label66").SetCaption(review);
  SetDisplayLabel("FEC_REVI", review);
  const std::string seniority = certificate || continuity ? "Fecha BSP" : "Fecha Antigüedad";
  module::NamedControl<ui::TLabel>(*this, "Label28").SetCaption(seniority);
  SetDisplayLabel("fec_anti", seniority);
  // Country 1 is the one that shows the dollar check box; the column stays visible from the
  // restoring and the field stays in the query.
  module::NamedControl<ui::TBevel>(*this, "Bevel6").SetVisible(true);
  module::NamedControl<ui::TDBCheckBox>(*this, "DBChBxPagDola").SetVisible(true);
}

void TFrmNmContr::FrontEndPais4() {
  // Renaming by position relies on a freshly built list: the company change has rebuilt DBRG8, and
  // RestaurarFrontEnd has reset DBRadioGroup6 and the pick lists used below.
  RenameEntry(DBRG8.Items(), 1, "Adherente");
  RenameEntry(DBRadioGroup6.Items(), 2, "Deposito");
  RemoveItem(DbRdGrpTIP_CONT, "Catedrático");
  RemoveItem(DbRdGrpTIP_CONT, "Aprendices");
  if (ui::TColumn* column = GridColumn("ind_sind"))
    RenameEntry(column->PickList(), 2, "C-Adherente");
  if (ui::TColumn* column = GridColumn("tip_cont")) {
    // The higher position goes first. From a, b, c, d, e this leaves a, b, d; deleting 2 first
    // would move e to position 3, and the deletion at 4 would then find nothing.
    DeleteEntry(column->PickList(), 4);
    DeleteEntry(column->PickList(), 2);
  }
  if (ui::TColumn* column = GridColumn("for_pago"))
    RenameEntry(column->PickList(), 2, "G-Deposito");
  constexpr const char* kImpuestoUnico = "Impuesto Único";
  SetDisplayLabel("tip_rete", kImpuestoUnico);
  SetDisplayLabel("DtfTipRete", kImpuestoUnico);
  module::NamedControl<ui::TLabel>(*this, "LblTipRete").SetCaption(kImpuestoUnico);
  dtm_.AjustarTipRete(5);
  module::NamedControl<ui::TTabSheet>(*this, "TabSheet7").SetTabVisible(false);
  constexpr const char* kTipoTrabajador = "Tipo De Trabajador";
  TbShtSeguridadSocial.SetCaption(kTipoTrabajador);
  Label46.SetCaption(kTipoTrabajador);
  SetDisplayLabel("pen_tipo", kTipoTrabajador);
  auto& pensionType = module::NamedControl<ui::TDBRadioGroup>(*this, "DBRG7");
  pensionType.SetVisible(false);
  // Looks among the stored values, not the captions, so the selection does not depend on the
  // wording or order of the choices. With the group hidden, the user cannot pick another one here.
  pensionType.SetItemIndex(pensionType.Values().IndexOf("N"));
  constexpr const char* kRegimenProvisional = "Régimen Provisional";
  module::NamedControl<ui::TTabSheet>(*this, "TbShtRegimenCesantias")
      .SetCaption(kRegimenProvisional);
  DbRdGrpRegimenCesantias.SetCaption(kRegimenProvisional);
  SetDisplayLabel("reg_cesa", kRegimenProvisional);
  SetChoices(DbRdGrpRegimenCesantias, {"AFP", "INP", "SIP"}, {"A", "I", "S"});
  // Reads the group after SetChoices, so the column offers AFP, INP and SIP.
  SetPickList("reg_cesa", DbRdGrpRegimenCesantias.Items().Lines());
  module::NamedControl<ui::TTabSheet>(*this, "TabSheet5").SetTabVisible(false);
  ExcludeFromQuery(kFieldsWithoutSocialSecurity);
  ShowColumn(kDollarPayment, false);
}

void TFrmNmContr::FrontEndOtroPais() {
  module::NamedControl<ui::TPanel>(*this, "Panel9").SetVisible(true);
  module::NamedControl<ui::TLabel>(*this, "LblTipRete").SetCaption(kImpuestoRenta);
  // Looked up by caption and passed on unchecked: if the choice is absent, the -1 makes
  // RenameEntry do nothing. The stored code is the same as for "Aprendices" elsewhere.
  const int apprentices = BuscarItemIndex(DbRdGrpTIP_CONT, "Aprendices");
  RenameEntry(DbRdGrpTIP_CONT.Items(), apprentices, "Practicantes");
  if (ui::TColumn* column = GridColumn("tip_cont"))
    RenameEntry(column->PickList(), 2, "S-Practicantes");
  for (std::string_view page : kPagesHiddenPais6)
    module::NamedControl<ui::TTabSheet>(*this, page).SetTabVisible(false);
  ExcludeFromQuery(kFieldsWithoutSocialSecurity);
  ShowColumn(kDollarPayment, false);
}

// Fills the combo and the grid column from one table in the same order. The combo takes name and
// code separately, while the column gets them joined as "code - name"; without the column only the
// combo is filled.
void TFrmNmContr::LlenarFuerosLaborales() {
  auto& combo = module::NamedControl<suite::TDBCmbCodigoBox>(*this, "DBCmbFueLabo");
  combo.Clear();
  combo.BeginUpdate();
  for (const contracts::TJobProtection& fuero : contracts::kJobProtections)
    combo.AddItem(std::string(fuero.Name), std::string(fuero.Code));
  combo.EndUpdate();
  std::vector<std::string> entries;
  entries.reserve(std::size(contracts::kJobProtections));
  for (const contracts::TJobProtection& fuero : contracts::kJobProtections)
    entries.push_back(std::string(fuero.Code) + " - " + std::string(fuero.Name));
  SetPickList("FUE_LABO", entries);
}

// Relies on pais_empresa_, so it belongs after CambiarFrontEnd, which sets the country and also
// resets this combo and the pen_tipo pick list to the design entries.
void TFrmNmContr::LlenarListasSeguridadSocial() {
  ui::TStrings& items = CmbBoxPenTipo.Items();
  items.BeginUpdate();
  items.Clear();
  // pais_empresa_ 4 replaces the whole table with four entries of its own, whose numbers overlap
  // with the general ones: "1." is "Dependiente" there and "Pensionado y cotiza" here.
  if (pais_empresa_ == 4) {
    for (std::string_view text : kContributorTypesPais4) items.Add(std::string(text));
  } else {
    for (const TContributorType& type : kContributorTypes)
      if (!type.CountryOneOnly || pais_empresa_ == 1) items.Add(std::string(type.Text));
  }
  items.EndUpdate();
  // Copied from the finished combo, so the grid and the editor offer identical texts.
  SetPickList("pen_tipo", items.Lines());
}

}  // namespace module
