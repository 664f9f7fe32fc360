// The contracts window as its form stream describes it: pages, editors,
// lookup and date buttons, radio groups with their design items, and the
// contract grid's columns. Only what the window's rules read and write is
// described; the view lays the controls out.
#include <string_view>

#include "module/FrmNmContr.h"
#include "module/NamedControl.h"
#include "rt/Exception.h"
#include "suite/SharedValues.h"
#include "suite/ZNivel.h"
#include "suite/ZumbraControls.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

// Selects which class MakeControl builds for a row and whether the row's field is bound. Edit
// gives a TDBEdit tied to the data source, while Combo gives a plain TComboBox whose field would
// be ignored. A new kind needs an enumerator here and a case in MakeControl; without the case the
// form's constructor throws when it meets the first such row.
enum class TKind {
  PageControl,
  Page,
  Panel,
  Bevel,
  Label,
  Edit,
  Memo,
  RadioGroup,
  Combo,
  CodeCombo,
  CheckBox,
  DateButton,
  Lookup,
  Button,
  Level,
  Tree,
  Grid,
  Navigator,
};

// One control: its kind, name, parent ("" for the form), the contract field it
// shows (the date field of a date button) and its caption.
struct TControlEntry {
  // Must fit the class of a control that already exists under the same name, because Make casts
  // the existing one instead of replacing it.
  TKind Kind;
  // The key by which Make, ParentOf and the later tables find the control, so it has to be unique.
  // A second row with the same name would not add a control: it would get the first one back and
  // then overwrite its field, caption or parent.
  std::string_view Name;
  // Has to name a control that exists when this row is reached, either from an earlier row or from
  // the constructor's member list. Children therefore follow their page, and pages follow their
  // page control.
  std::string_view Parent;
  // Empty leaves the control without a data source as well as without a field, as for rgDecTercero
  // and the DBEdtPorPrimAnt editors, so their contents have to be filled and stored by code.
  std::string_view Field;
  // Empty means the caption is not touched, so a control keeps whatever text it already had. An
  // ampersand marks the accelerator letter: the main pages use I, F, O, C and D, and Condiciones
  // takes its second letter because Clasificación uses the C.
  std::string_view Caption;
};

// Controls docked to an edge of their parent (the list takes the rest).
struct TDockEntry {
  // Looked up after the control table has been applied, so it may name any control of that table.
  std::string_view Name;
  ui::TAlign Align;
};

// Kept apart from kControls because alignment is the exception: a control without a row here keeps
// its default alignment.
constexpr TDockEntry kDocking[] = {
    {"PageControl1", ui::TAlign::alBottom},
};

// Row order matters twice. A parent must precede its children, and the order of the page rows
// gives the page numbers quoted in the comments below, so inserting a page in the middle shifts
// the later ones. Some fields appear on two controls: fec_cesa is "Inicio Suspensión" on the
// pensioners' page and "Fecha Cesantias" on the dates page, fec_vaca is shared in the same way,
// and obs_erva has both an editor and a memo. An edit through one control changes what the other
// shows.
constexpr TControlEntry kControls[] = {
    {TKind::Label, "ZEmplindi1", "", "", ""},
    {TKind::PageControl, "PageControl1", "", "", ""},
    // Page 0: basic information.
    {TKind::Page, "TbSInformacion", "PageControl1", "", "&Información Básica"},
    {TKind::Label, "Label1", "TbSInformacion", "", "Empleado"},
    {TKind::Edit, "DBEcod_empl", "TbSInformacion", "cod_empl", ""},
    {TKind::Lookup, "ZPFldcod_empl", "TbSInformacion", "", "..."},
    {TKind::Edit, "DBEDtfNomEmpl", "TbSInformacion", "DtfNomEmpl", ""},
    {TKind::Edit, "DBEDtfApeEmpl", "TbSInformacion", "DtfApeEmpl", ""},
    {TKind::Edit, "DBEDtfCodInte", "TbSInformacion", "DtfCodInte", ""},
    {TKind::Label, "Label5", "TbSInformacion", "", "Contrato"},
    {TKind::Edit, "DBEnro_cont", "TbSInformacion", "nro_cont", ""},
    {TKind::Edit, "DBEdit25", "TbSInformacion", "obs_erva", ""},
    {TKind::Button, "BtnDirectorioActivo", "TbSInformacion", "", ""},
    {TKind::Button, "SpdBttnGrafica", "TbSInformacion", "", "Documentación Grafica"},
    {TKind::RadioGroup, "DBRG3", "TbSInformacion", "ind_acti", "Estado"},
    {TKind::RadioGroup, "DBRG8", "TbSInformacion", "ind_sind", "Sindicato"},
    {TKind::PageControl, "PageControl3", "TbSInformacion", "", ""},
    {TKind::Page, "TabSheet2", "PageControl3", "", "Tipo Contrato"},
    {TKind::RadioGroup, "DbRdGrpTIP_CONT", "TabSheet2", "tip_cont", "Tipo de Contrato"},
    {TKind::RadioGroup, "DBRGTIP_CNFJ", "TabSheet2", "TIP_CNFJ", "Término del Contrato"},
    {TKind::Label, "Label9", "TabSheet2", "", "Días"},
    {TKind::Edit, "DBEdtTiempo", "TabSheet2", "dia_conf", ""},
    {TKind::Label, "Label21", "TabSheet2", "", "Vence"},
    {TKind::Edit, "DBEdtFecVenc", "TabSheet2", "fec_venc", ""},
    {TKind::DateButton, "ZsFecVenc", "TabSheet2", "fec_venc", ""},
    {TKind::Label, "LblClaCate", "TabSheet2", "", "Clasificación Cátedra"},
    {TKind::CodeCombo, "DBCmbClaCate", "TabSheet2", "CLA_CATE", ""},
    {TKind::Label, "LblTimMese", "TabSheet2", "", "Tiempo de contrato en meses"},
    {TKind::Edit, "DBEdtTimMese", "TabSheet2", "TIM_MESE", ""},
    {TKind::Label, "LblTimAnos", "TabSheet2", "", "Tiempo de contrato en años"},
    {TKind::Edit, "DBEdtTimAnos", "TabSheet2", "TIM_ANOS", ""},
    {TKind::Page, "TbShtRegimenCesantias", "PageControl3", "", "Regimen Cesantias"},
    {TKind::RadioGroup, "DbRdGrpRegimenCesantias", "TbShtRegimenCesantias", "reg_cesa",
     "Régimen Cesantías"},
    {TKind::Panel, "PnlRegCesa1", "TbShtRegimenCesantias", "", ""},
    {TKind::Panel, "PnlRegCesa2", "TbShtRegimenCesantias", "", ""},
    {TKind::Page, "TbShtSeguridadSocial", "PageControl3", "", "Seguridad Social"},
    {TKind::Label, "Label46", "TbShtSeguridadSocial", "", "Tipo de Cotizante/Pensión"},
    {TKind::Combo, "CmbBoxPenTipo", "TbShtSeguridadSocial", "", ""},
    {TKind::Label, "Label44", "TbShtSeguridadSocial", "", "Fondo de Pensiones"},
    {TKind::Combo, "CmbBoxCodPens", "TbShtSeguridadSocial", "", ""},
    {TKind::Label, "Label45", "TbShtSeguridadSocial", "", "Subtipo de Cotizante"},
    {TKind::Combo, "CmbBoxtip_coti", "TbShtSeguridadSocial", "", ""},
    {TKind::Combo, "CmbBoxCsrPamp", "TbShtSeguridadSocial", "", ""},
    {TKind::Label, "LabelSunat", "TbShtSeguridadSocial", "", "Datos Sunat"},
    {TKind::Label, "LblPorRuaf", "TbShtSeguridadSocial", "", "% Invalidez"},
    {TKind::Edit, "DBEditPORRUAF", "TbShtSeguridadSocial", "POR_RUAF", ""},
    {TKind::Page, "TabSheet9", "PageControl3", "", "Tipo Salario"},
    {TKind::RadioGroup, "DBRG2", "TabSheet9", "tip_sala", "Tipo de Salario"},
    {TKind::RadioGroup, "DBRGTpReg", "TabSheet9", "reg_sala", "Régimen Salarial"},
    {TKind::Page, "TabSheet5", "PageControl3", "", "Pensionados"},
    {TKind::RadioGroup, "DBRG7", "TabSheet5", "tip_pens", "Tipo de Pensión"},
    {TKind::Label, "LblFEC_CESAP", "TabSheet5", "", "Inicio Suspensión"},
    {TKind::Edit, "DBEdtFEC_CESAP", "TabSheet5", "fec_cesa", ""},
    {TKind::DateButton, "ZsfFEC_CESAP", "TabSheet5", "fec_cesa", ""},
    {TKind::Label, "LblFEC_VACAP", "TabSheet5", "", "Final Suspensión"},
    {TKind::Edit, "DBEdtFEC_VACAP", "TabSheet5", "fec_vaca", ""},
    {TKind::DateButton, "ZsfFEC_VACAP", "TabSheet5", "fec_vaca", ""},
    {TKind::Page, "TabSheet7", "PageControl3", "", "Subtipo de Cotizante"},
    {TKind::Page, "TbShtModalidadPension", "PageControl3", "", "Modalidad Pensión"},
    {TKind::Combo, "CmbModPens", "TbShtModalidadPension", "", ""},
    {TKind::RadioGroup, "DBRGRegPens", "TbShtModalidadPension", "REG_PENS", "Régimen de Pensión"},
    {TKind::Page, "TbShtVinculacionLaboral", "PageControl3", "", " Vinculación Laboral"},
    {TKind::Combo, "CmbTipVila", "TbShtVinculacionLaboral", "", ""},
    {TKind::Page, "tsDecimo", "PageControl3", "", "Decimo"},
    {TKind::RadioGroup, "rgDecTercero", "tsDecimo", "", "Décimo Tercero"},
    {TKind::RadioGroup, "rgDecCuarto", "tsDecimo", "", "Décimo Cuarto"},
    {TKind::Page, "TbShtFuerosLaborales", "PageControl3", "", "Fueros Laborales"},
    {TKind::CodeCombo, "DBCmbFueLabo", "TbShtFuerosLaborales", "FUE_LABO", ""},
    {TKind::Label, "LblOtrFuer", "TbShtFuerosLaborales", "", "Otro Fuero"},
    {TKind::Edit, "DBEdtOtrFuer", "TbShtFuerosLaborales", "OTR_FUER", ""},
    {TKind::Label, "LblFecInfu", "TbShtFuerosLaborales", "", "Fecha Inicio Fuero Laboral"},
    {TKind::Edit, "DBEdtFecInfu", "TbShtFuerosLaborales", "FEC_INFU", ""},
    {TKind::DateButton, "ZsFecInfu", "TbShtFuerosLaborales", "FEC_INFU", ""},
    {TKind::Label, "LblFecFifu", "TbShtFuerosLaborales", "", "Fecha Final Fuero Laboral"},
    {TKind::Edit, "DBEdtFecFifu", "TbShtFuerosLaborales", "FEC_FIFU", ""},
    {TKind::DateButton, "ZsFecFifu", "TbShtFuerosLaborales", "FEC_FIFU", ""},
    // Page 1: contract dates.
    {TKind::Page, "TbSFechas", "PageControl1", "", "&Fechas Contrato"},
    {TKind::Label, "Label19", "TbSFechas", "", "Fecha Contrato"},
    {TKind::Edit, "DBEdit2", "TbSFechas", "fec_cont", ""},
    {TKind::DateButton, "ZsFecha3", "TbSFechas", "fec_cont", ""},
    {TKind::Label, "Label22", "TbSFechas", "", "Fecha Ingreso"},
    {TKind::Edit, "DBEdit3", "TbSFechas", "fec_ingr", ""},
    {TKind::DateButton, "ZsFecha2", "TbSFechas", "fec_ingr", ""},
    {TKind::Label, "Label23", "TbSFechas", "", "Fecha Posesión"},
    {TKind::Edit, "DBEdit7", "TbSFechas", "fec_pose", ""},
    {TKind::DateButton, "ZsFecha5", "TbSFechas", "fec_pose", ""},
    {TKind::Label, "Label13", "TbSFechas", "", "Acta"},
    {TKind::Edit, "DBEdit8", "TbSFechas", "res_pose", ""},
    {TKind::Label, "Label26", "TbSFechas", "", "Fecha Nombramiento"},
    {TKind::Edit, "DBEdit14", "TbSFechas", "fec_nomb", ""},
    {TKind::DateButton, "ZsFecha6", "TbSFechas", "fec_nomb", ""},
    {TKind::Label, "Label20", "TbSFechas", "", "Resolución"},
    {TKind::Edit, "DBEdit15", "TbSFechas", "res_nomb", ""},
    {TKind::Label, "Label28", "TbSFechas", "", "Fecha Antigüedad"},
    {TKind::Edit, "DBEfec_anti", "TbSFechas", "fec_anti", ""},
    {TKind::DateButton, "ZsFecha9", "TbSFechas", "fec_anti", ""},
    {TKind::Label, "Label66", "TbSFechas", "", "Fecha Revisión"},
    {TKind::Edit, "DBEdtFecRevi", "TbSFechas", "FEC_REVI", ""},
    {TKind::Label, "LblFEC_CESA", "TbSFechas", "", "Fecha Cesantias"},
    {TKind::Edit, "DBEdtFEC_CESA", "TbSFechas", "fec_cesa", ""},
    {TKind::DateButton, "ZsfFEC_CESA", "TbSFechas", "fec_cesa", ""},
    {TKind::Label, "LblFEC_VACA", "TbSFechas", "", "Fecha Vacaciones"},
    {TKind::Edit, "DBEdtFEC_VACA", "TbSFechas", "fec_vaca", ""},
    {TKind::DateButton, "ZsfFEC_VACA", "TbSFechas", "fec_vaca", ""},
    {TKind::Label, "Label29", "TbSFechas", "", "Fecha Retiro"},
    {TKind::Edit, "DBEfec_deja", "TbSFechas", "fec_deja", ""},
    {TKind::DateButton, "ZsFecha4", "TbSFechas", "fec_deja", ""},
    {TKind::Edit, "DBEcod_mdej", "TbSFechas", "cod_mdej", ""},
    {TKind::Lookup, "ZPFldcod_mdej", "TbSFechas", "", "..."},
    {TKind::Edit, "DtfMotDeja", "TbSFechas", "DtfMotDeja", ""},
    {TKind::Label, "Label32", "TbSFechas", "", "Resolución Retiro"},
    {TKind::Edit, "DBEres_deja", "TbSFechas", "res_deja", ""},
    {TKind::Label, "Label49", "TbSFechas", "", "Fecha Resolución"},
    {TKind::Edit, "DBEfec_reso", "TbSFechas", "fec_reso", ""},
    {TKind::DateButton, "ZsFecha14", "TbSFechas", "fec_reso", ""},
    {TKind::Label, "lblFecPpru", "TbSFechas", "", "Fin Periodo de Prueba"},
    {TKind::Edit, "dbEdtFEC_PPRU", "TbSFechas", "FEC_PPRU", ""},
    {TKind::DateButton, "ZsFecha1", "TbSFechas", "FEC_PPRU", ""},
    {TKind::Bevel, "Bevel3", "TbSFechas", "", ""},
    {TKind::Label, "Label54", "TbSFechas", "", "Fecha Notificación Retiro"},
    {TKind::Edit, "DBEdit4", "TbSFechas", "FEC_NOTR", ""},
    {TKind::DateButton, "ZsFecha16", "TbSFechas", "FEC_NOTR", ""},
    {TKind::PageControl, "PageControl2", "TbSFechas", "", ""},
    {TKind::Page, "TabSheet6", "PageControl2", "", "Observaciones"},
    {TKind::Memo, "DBMemo1", "TabSheet6", "obs_erva", ""},
    {TKind::Page, "TbSVariables", "PageControl2", "", "Variables"},
    {TKind::Grid, "DBGrdDetalle", "TbSVariables", "", ""},
    {TKind::Lookup, "ZPFNmSubcc", "TbSVariables", "", "..."},
    {TKind::Navigator, "DBNvgDetalle", "TbSVariables", "", ""},
    // Page 2: payment conditions.
    {TKind::Page, "TbSCondiciones", "PageControl1", "", "C&ondiciones de Pago"},
    {TKind::Label, "Label18", "TbSCondiciones", "", "Cargo"},
    {TKind::Edit, "DBEcod_carg", "TbSCondiciones", "cod_carg", ""},
    {TKind::Lookup, "ZPFldcod_carg", "TbSCondiciones", "", "..."},
    {TKind::Edit, "DBEDtfNmbCarg", "TbSCondiciones", "DtfNmbCarg", ""},
    {TKind::Label, "Label51", "TbSCondiciones", "", "Escala"},
    {TKind::Edit, "DBEcod_esca", "TbSCondiciones", "cod_esca", ""},
    {TKind::Lookup, "ZPFldcod_esca", "TbSCondiciones", "", "..."},
    {TKind::Edit, "DBEDtfEstCarg", "TbSCondiciones", "DtfEstCarg", ""},
    {TKind::Label, "Label52", "TbSCondiciones", "", "Centro de Costo"},
    {TKind::Edit, "DBEcod_ccos", "TbSCondiciones", "cod_ccos", ""},
    {TKind::Lookup, "ZPFldcod_ccos", "TbSCondiciones", "", "..."},
    {TKind::Edit, "DBEDtfNmbCosto", "TbSCondiciones", "DtfNmbCosto", ""},
    {TKind::Label, "LblCodCenp", "TbSCondiciones", "", "Centro de Pago"},
    {TKind::Edit, "DBEcod_cenp", "TbSCondiciones", "cod_cenp", ""},
    {TKind::Lookup, "ZPFldcod_cenp", "TbSCondiciones", "", "..."},
    {TKind::Edit, "DBEDtfNmbCenp", "TbSCondiciones", "DtfNmbCenp", ""},
    {TKind::Label, "Label67", "TbSCondiciones", "", "Área"},
    {TKind::Edit, "DBEcod_area", "TbSCondiciones", "cod_area", ""},
    {TKind::Lookup, "ZPFldcod_area", "TbSCondiciones", "", "..."},
    {TKind::Label, "Label83", "TbSCondiciones", "", "Grupo de Programación"},
    {TKind::Edit, "DBEcod_gpro", "TbSCondiciones", "cod_gpro", ""},
    {TKind::Lookup, "ZPFldcod_gpro", "TbSCondiciones", "", "..."},
    {TKind::Label, "LabelTnom", "TbSCondiciones", "", "Tipo de Nómina"},
    {TKind::Edit, "DBEcod_tnom", "TbSCondiciones", "cod_tnom", ""},
    {TKind::Lookup, "ZPFldcod_tnom", "TbSCondiciones", "", "..."},
    {TKind::Label, "LabelTurn", "TbSCondiciones", "", "Turno"},
    {TKind::Edit, "DBEcod_turn", "TbSCondiciones", "cod_turn", ""},
    {TKind::Lookup, "ZPFldcod_turn", "TbSCondiciones", "", "..."},
    {TKind::Edit, "DBEDTfNmbTurno", "TbSCondiciones", "DTfNmbTurno", ""},
    {TKind::Edit, "DBEcod_gtur", "TbSCondiciones", "cod_gtur", ""},
    {TKind::Lookup, "ZPFldcod_gtur", "TbSCondiciones", "", "..."},
    {TKind::Edit, "DBEDtfNmbGrtur", "TbSCondiciones", "DtfNmbGrtur", ""},
    {TKind::Label, "LabelFrep", "TbSCondiciones", "", "Jefe Inmediato"},
    {TKind::Edit, "DBEcod_frep", "TbSCondiciones", "cod_frep", ""},
    {TKind::Lookup, "ZPFldcod_frep", "TbSCondiciones", "", "..."},
    {TKind::Label, "LblCodCare", "TbSCondiciones", "", "Cargo Relacionado"},
    {TKind::Edit, "DBEdtCodCare", "TbSCondiciones", "COD_CARE", ""},
    {TKind::Lookup, "ZPFieldNmCarel", "TbSCondiciones", "", "..."},
    {TKind::Edit, "DBEdtNomCare", "TbSCondiciones", "DtfNmbCare", ""},
    {TKind::Label, "LblTipRete", "TbSCondiciones", "", "Procedimiento de Retención"},
    {TKind::Edit, "DBEdtTipRete", "TbSCondiciones", "DtfTipRete", ""},
    {TKind::Panel, "Panel9", "TbSCondiciones", "", "Datos SUNAT"},
    {TKind::Button, "SpdBttnPlanta", "TbSCondiciones", "", "Planta"},
    {TKind::RadioGroup, "DBRadioGroup6", "TbSCondiciones", "for_pago", "Forma de Pago"},
    {TKind::Bevel, "Bevel6", "TbSCondiciones", "", ""},
    {TKind::CheckBox, "DBChBxPagDola", "TbSCondiciones", "PAG_DOLA", "Pago en Dólares"},
    {TKind::Label, "lblEjeCont", "TbSCondiciones", "", "Ejecución del Contrato"},
    {TKind::CodeCombo, "DBCmbEjeCont", "TbSCondiciones", "EJE_CONT", ""},
    {TKind::Label, "lblModAlid", "TbSCondiciones", "", "Modalidad"},
    {TKind::CodeCombo, "DBCmbModAlid", "TbSCondiciones", "MOD_ALID", ""},
    {TKind::CheckBox, "dbchkEXN_NOCP", "TbSCondiciones", "EXN_NOCP", "Exento"},
    {TKind::PageControl, "PgCConceptos", "TbSCondiciones", "", ""},
    {TKind::Page, "TbSSueldos", "PgCConceptos", "", "Sueldo"},
    {TKind::Label, "lblSueBasi", "TbSSueldos", "", "Sueldo Básico"},
    {TKind::Edit, "DBEdtSueBasi", "TbSSueldos", "sue_basi", ""},
    {TKind::Label, "LblFecSuel", "TbSSueldos", "", "Fecha Sueldo"},
    {TKind::Edit, "DBEdtFecSuel", "TbSSueldos", "fec_suel", ""},
    {TKind::DateButton, "ZsFchFecSuel", "TbSSueldos", "fec_suel", ""},
    {TKind::Label, "Label71", "TbSSueldos", "", "Sueldo Anterior"},
    {TKind::Edit, "DBEdtSueAnte", "TbSSueldos", "sue_ante", ""},
    {TKind::CheckBox, "DBCB2", "TbSSueldos", "man_turn", "Maneja Turnos"},
    {TKind::Label, "LblZNmHocof", "TbSSueldos", "", "Histórico Conceptos Fijos"},
    {TKind::Page, "TbSFijo1", "PgCConceptos", "", "Fijo 1"},
    {TKind::Label, "Label34", "TbSFijo1", "", "Fijo 1"},
    {TKind::Label, "Label35", "TbSFijo1", "", "Fecha Fijo 1"},
    {TKind::Label, "Label36", "TbSFijo1", "", "Fijo 1 Anterior"},
    {TKind::Edit, "DBEdtConFij1", "TbSFijo1", "con_fij1", ""},
    {TKind::DateButton, "ZsFecha11", "TbSFijo1", "fec_fij1", ""},
    {TKind::Page, "TbsFijo2", "PgCConceptos", "", "Fijo 2"},
    {TKind::Label, "Label37", "TbsFijo2", "", "Fijo 2"},
    {TKind::Label, "Label38", "TbsFijo2", "", "Fecha Fijo 2"},
    {TKind::Label, "Label39", "TbsFijo2", "", "Fijo 2 Anterior"},
    {TKind::Edit, "DBEdtConFij2", "TbsFijo2", "con_fij2", ""},
    {TKind::DateButton, "ZsFecha12", "TbsFijo2", "fec_fij2", ""},
    {TKind::Page, "TbSFijo3", "PgCConceptos", "", "Fijo 3"},
    {TKind::Label, "Label40", "TbSFijo3", "", "Fijo 3"},
    {TKind::Label, "Label41", "TbSFijo3", "", "Fecha Fijo 3"},
    {TKind::Label, "Label42", "TbSFijo3", "", "Fijo 3 Anterior"},
    {TKind::Edit, "DBEdtConFij3", "TbSFijo3", "con_fij3", ""},
    {TKind::DateButton, "ZsFecha13", "TbSFijo3", "fec_fij3", ""},
    {TKind::Page, "TbSCompensacion", "PgCConceptos", "", "Compensación"},
    {TKind::Label, "LblPorPrimAnt1", "TbSCompensacion", "", "Prima de Antigüedad 1"},
    {TKind::Edit, "DBEdtPorPrimAnt1", "TbSCompensacion", "", ""},
    {TKind::Label, "LblPorPrimAnt2", "TbSCompensacion", "", "Prima de Antigüedad 2"},
    {TKind::Edit, "DBEdtPorPrimAnt2", "TbSCompensacion", "", ""},
    {TKind::Label, "LblPorPrimAnt3", "TbSCompensacion", "", "Prima de Antigüedad 3"},
    {TKind::Edit, "DBEdtPorPrimAnt3", "TbSCompensacion", "", ""},
    {TKind::RadioGroup, "DBRdGrpCompensacion", "TbSCompensacion", "com_flex",
     "Compensación Flexible"},
    {TKind::Label, "LblValComp", "TbSCompensacion", "", "Valor Compensación"},
    {TKind::Edit, "DBEval_comp", "TbSCompensacion", "val_comp", ""},
    {TKind::RadioGroup, "DBRdGrpBEN_FLEX", "TbSCompensacion", "BEN_FLEX", "Beneficios Flexibles"},
    // Page 3: classification in the organisation tree and staffing-plan seat.
    {TKind::Page, "TbSNiveles", "PageControl1", "", "&Clasificación"},
    {TKind::Label, "Label64", "TbSNiveles", "", "Plaza"},
    {TKind::Edit, "DBEdtRmtPlan", "TbSNiveles", "rmt_plan", ""},
    {TKind::Lookup, "ZPFRmtPlan", "TbSNiveles", "", "..."},
    {TKind::Label, "lblRmt_plan", "TbSNiveles", "", "Planta de Personal"},
    {TKind::Edit, "DBEArbo", "TbSNiveles", "cod_arbo", ""},
    {TKind::Combo, "DBLkpCmbArbol", "TbSNiveles", "", ""},
    {TKind::Edit, "DBdtrmt_nive", "TbSNiveles", "rmt_nive", ""},
    {TKind::Level, "ZNivel1", "TbSNiveles", "", "Niveles"},
    {TKind::Tree, "VirtualStringTree1", "TbSNiveles", "", ""},
    {TKind::Edit, "DBEcod_niv1", "TbSNiveles", "cod_niv1", ""},
    {TKind::Edit, "DBEcod_niv2", "TbSNiveles", "cod_niv2", ""},
    {TKind::Edit, "DBEcod_niv3", "TbSNiveles", "cod_niv3", ""},
    {TKind::Edit, "DBEcod_niv4", "TbSNiveles", "cod_niv4", ""},
    {TKind::Edit, "DBEcod_niv5", "TbSNiveles", "cod_niv5", ""},
    {TKind::Edit, "DBEcod_niv6", "TbSNiveles", "cod_niv6", ""},
    {TKind::Edit, "DBEcod_niv7", "TbSNiveles", "cod_niv7", ""},
    // Pages 4 and 5: distribution.
    {TKind::Page, "TbsDistribucion", "PageControl1", "", "&Distribución"},
    {TKind::Label, "LblArbSucu", "TbsDistribucion", "", "Sucursal"},
    {TKind::Edit, "DBEdtArbCsuc", "TbsDistribucion", "ARB_CSUC", ""},
    {TKind::Lookup, "ZPFArbSucu", "TbsDistribucion", "", "..."},
    {TKind::Label, "LblArbProy", "TbsDistribucion", "", "Proyecto"},
    {TKind::Edit, "DBEdtArbCpro", "TbsDistribucion", "ARB_CPRO", ""},
    {TKind::Lookup, "ZPFArbProy", "TbsDistribucion", "", "..."},
    {TKind::Label, "LblArbArea", "TbsDistribucion", "", "Área"},
    {TKind::Edit, "DBEdtArbCare", "TbsDistribucion", "ARB_CARE", ""},
    {TKind::Lookup, "ZPFArbArea", "TbsDistribucion", "", "..."},
    {TKind::Page, "tbsDistFacturacion", "PageControl1", "", "Distribución Facturación"},
};

// Design items and values of the radio groups.
struct TChoicesEntry {
  // Names a radio group from kControls; the entry is applied only after that table has created the
  // group.
  std::string_view Name;
  // An initializer_list does not own its elements. The texts last because the table has static
  // storage, so an entry should not be assembled in a function and kept after it returns.
  std::initializer_list<std::string_view> Items;
  // Stored codes, matched to Items by position: in DBRG3 the third item, "Retirado sin
  // Liquidación", stands for the third value, R. An item inserted in one list alone would shift
  // the meaning of each later choice. Empty for the two groups without a field, where only the
  // item index tells the choice.
  std::initializer_list<std::string_view> Values;
  // Number of columns the items are spread over; the thirteen choices of DBRGTIP_CNFJ in 3 columns
  // need five rows.
  int Columns;
};

// A code has meaning only within its own field. Apprentices are S in DbRdGrpTIP_CONT but A in
// DBRGTIP_CNFJ, where S is "Prestación de Servicios"; P is a pensioner in the first group, a
// foreign teacher in the second and a collective pact in DBRG8. Rules that compare codes must
// therefore know which field they read.
const TChoicesEntry kChoices[] = {
    {"DBRG3",
     {"Activo", "Inactivo", "Retirado sin Liquidación", "Pensionado", "Jubilado",
      "Beneficiario Pensión"},
     {"A", "I", "R", "P", "J", "B"},
     2},
    {"DBRG8",
     {"Ninguno", "Sindicalizado", "Convencionado", "Pacto Colectivo"},
     {"N", "C", "S", "P"},
     2},
    {"DbRdGrpTIP_CONT",
     {"Indefinido", "Aprendices", "Pensionado", "Catedrático"},
     {"I", "S", "P", "C"},
     2},
    {"DBRGTIP_CNFJ",
     {"Aprendices", "Término Fijo", "Obra o Labor Contratada", "Universitario", "Temporal",
      "Prestación de Servicios", "Honorarios", "Enrolamiento", "Fijo/Honorarios", "Gross Up",
      "Profesor Extranjero", "Extranjeros no residentes", "En Misión"},
     {"A", "F", "L", "U", "T", "S", "H", "E", "J", "G", "P", "X", "M"},
     3},
    {"DbRdGrpRegimenCesantias",
     {"Tradicional", "Consignado ", "No-Aplica", "Consignación Mensual", "Tradicional Mensual",
      "Ley 33"},
     {"T", "C", "N", "O", "A", "L"},
     2},
    {"DBRadioGroup6",
     {"Cheque", "Efectivo", "Consignación", "Desprendible", "Depósito Judicial"},
     {"C", "E", "G", "D", "J"},
     3},
    {"DBRG2", {"Fijo", "Variable", "Integral"}, {"F", "V", "I"}, 3},
    {"DBRGTpReg", {"Ordinario", "Otros Sueldos"}, {"O", "S"}, 2},
    {"DBRG7", {"Vejez", "Invalidez", "Sobrevivencia"}, {"V", "I", "S"}, 3},
    {"rgDecTercero", {"Anual", "Mensual"}, {}, 2},
    {"rgDecCuarto", {"Anual", "Mensual"}, {}, 2},
    {"DBRdGrpCompensacion", {"Si", "No"}, {"S", "N"}, 2},
    {"DBRdGrpBEN_FLEX", {"Si", "No"}, {"S", "N"}, 2},
};

// The contract grid's columns: the field each shows and its title; the pick
// lists are the design ones.
struct TColumnEntry {
  // Binds the column by field name, independently of the editors: a field can have a column and no
  // editor, such as ide_arbo, or an editor and no column, such as FEC_REVI.
  std::string_view Field;
  // May be empty, and is then still assigned to the column, unlike an empty caption in the control
  // table.
  std::string_view Title;
  // Empty for a column that offers no fixed choices. As in TChoicesEntry, the texts last only
  // because the table itself is static.
  std::initializer_list<std::string_view> PickList;
};

// Row order is the order in which the columns are added to the grid. The pick lists are written
// separately from kChoices and do not always cover the same set: ind_acti offers two texts here
// and six items in DBRG3. They also come in different forms, "C-Cheque" and "T - Tradicional" with
// the code first but "Fijo" with the text alone, so code that turns a picked text into a stored
// value has to treat them by column. A change to a field's choices means looking at both tables.
const TColumnEntry kColumns[] = {
    {"cod_empl", "Empleado", {}},
    {"DtfApeEmpl", "Apellidos", {}},
    {"DtfNomEmpl", "Nombres", {}},
    {"DtfCodInte", "", {}},
    {"nro_cont", "Contrato", {}},
    {"tip_cont",
     "Tipo Contrato",
     {"F-Fijo", "I-Indefinido", "S-Aprendices", "P-Pensionado", "C-Catedrático"}},
    {"TIP_CNFJ", "Término", {}},
    {"cod_carg", "Cargo", {}},
    {"DtfNmbCarg", "Nombre Cargo", {}},
    {"cod_esca", "Escala", {}},
    {"COD_CARE", "", {}},
    {"cod_ccos", "Centro Costo", {}},
    {"DtfNmbCosto", "Nombre Centro Costo", {}},
    {"cod_cenp", "Centro Pago", {}},
    {"cod_area", "Área", {}},
    {"cod_gpro", "Grupo", {}},
    {"cod_tnom", "Tipo Nómina", {}},
    {"fec_cont", "Fecha Contrato", {}},
    {"fec_ingr", "Fecha Ingreso", {}},
    {"fec_nomb", "", {}},
    {"res_nomb", "", {}},
    {"fec_pose", "", {}},
    {"res_pose", "", {}},
    {"fec_venc", "Fecha Vencimiento", {}},
    {"tip_rete", "Retención", {}},
    {"ind_sind", "Sindicato", {"Ninguno", "Sindicalizado", "Convencionado", "Pacto Colectivo"}},
    {"for_pago",
     "Forma de Pago",
     {"C-Cheque", "E-Efectivo", "G-Consignación", "D-Desprendible", "J-Depósito Judicial"}},
    {"ind_acti", "Estado", {"Activo", "Inactivo"}},
    {"tip_sala", "Tipo Salario", {"Fijo", "Variable", "Integral"}},
    {"REG_SALA", "", {}},
    {"reg_cesa",
     "Régimen Cesantías",
     {"T - Tradicional", "C - Consignado", "N - No Aplica", "O - Consignación Mensual",
      "A - Tradicional Mensual", "L - Ley 33"}},
    {"pen_tipo", "Tipo Cotizante", {}},
    {"sue_basi", "Sueldo Básico", {}},
    {"fec_suel", "Fecha Sueldo", {}},
    {"sue_ante", "", {}},
    {"con_fij1", "Concepto Fijo 1", {}},
    {"fec_fij1", "", {}},
    {"ant_fij1", "", {}},
    {"con_fij2", "Concepto Fijo 2", {}},
    {"fec_fij2", "", {}},
    {"ant_fij2", "", {}},
    {"con_fij3", "Concepto Fijo 3", {}},
    {"fec_fij3", "", {}},
    {"ant_fij3", "", {}},
    {"fec_deja", "Fecha Retiro", {}},
    {"res_deja", "", {}},
    {"fec_cesa", "", {}},
    {"fec_vaca", "", {}},
    {"fec_anti", "", {}},
    {"FEC_PPRU", "", {}},
    {"cod_mdej", "Motivo Retiro", {}},
    {"cod_arbo", "", {}},
    {"ide_arbo", "", {}},
    {"cod_niv1", "", {}},
    {"cod_niv2", "", {}},
    {"cod_niv3", "", {}},
    {"cod_niv4", "", {}},
    {"cod_niv5", "", {}},
    {"cod_niv6", "", {}},
    {"cod_niv7", "", {}},
    {"rmt_nive", "", {}},
    {"obs_erva", "", {}},
    {"FUE_LABO", "Fuero Laboral", {}},
    {"PAG_DOLA", "Pago Dólares", {}},
    {"FEC_NOTR", "Notificación Retiro", {}},
    {"MOD_ALID", "Modalidad", {}},
    {"TIM_MESE", "Tiempo Meses", {}},
    {"TIM_ANOS", "Tiempo Años", {}},
    {"REG_PENS", "Régimen Pensión", {}},
};

// Returns the owner's component of that name, creating it only when there is none. This lets the
// constructor create the controls it keeps as members before the table runs, and lets the table
// place those same objects instead of making doubles.
template <class T>
T& Make(ui::TComponent& owner, std::string_view name) {
  // The cast is to a reference, so an existing component of another class throws std::bad_cast
  // instead of yielding null. A derived class passes: ZEmplindi1 is created as a TZEmplindi but
  // listed as a Label, which requires TZEmplindi to be a kind of TLabel.
  if (ui::TComponent* existing = owner.FindComponent(name)) return dynamic_cast<T&>(*existing);
  // The new component belongs to the owner, which is why only a reference is handed back and
  // callers never delete it.
  return owner.Create<T>(std::string(name));
}

// Make plus the field binding, for classes that offer SetDataSource and SetDataField. DBEcod_empl,
// for example, comes back as a TDBEdit showing cod_empl from the given source.
template <class T>
T& MakeData(ui::TComponent& owner, const TControlEntry& entry, data::TDataSource& source) {
  T& control = Make<T>(owner, entry.Name);
  // Without a field, the source is withheld too, so the control takes no part in the contract
  // record.
  if (!entry.Field.empty()) {
    control.SetDataSource(&source);
    control.SetDataField(std::string(entry.Field));
  }
  return control;
}

// Turns a row into its control, creating or reusing it through Make, and binds its field where the
// class supports one. Caption and parent are left to BuildContractForm, since they are handled
// alike for the different kinds.
ui::TControl& MakeControl(ui::TComponent& owner, const TControlEntry& entry,
                          data::TDataSource& source) {
  switch (entry.Kind) {
    case TKind::PageControl:
      return Make<ui::TPageControl>(owner, entry.Name);
    case TKind::Page:
      return Make<ui::TTabSheet>(owner, entry.Name);
    case TKind::Panel:
      return Make<ui::TPanel>(owner, entry.Name);
    case TKind::Bevel:
      return Make<ui::TBevel>(owner, entry.Name);
    case TKind::Label:
      return Make<ui::TLabel>(owner, entry.Name);
    case TKind::Edit:
      return MakeData<ui::TDBEdit>(owner, entry, source);
    case TKind::Memo:
      return MakeData<ui::TDBMemo>(owner, entry, source);
    case TKind::RadioGroup:
      return MakeData<ui::TDBRadioGroup>(owner, entry, source);
    // A plain combo has no field binding, so the pension, contributor and similar lists on these
    // rows do not follow the record by themselves. Giving such a row a Field would have no effect;
    // CodeCombo is the bound kind.
    case TKind::Combo:
      return Make<ui::TComboBox>(owner, entry.Name);
    case TKind::CodeCombo:
      return MakeData<suite::TDBCmbCodigoBox>(owner, entry, source);
    case TKind::CheckBox:
      return MakeData<ui::TDBCheckBox>(owner, entry, source);
    // Does not go through MakeData because this class names its setter SetDatField. The binding is
    // unconditional, so a date button row needs a field; each one in the table has it, usually the
    // same field as the editor beside it.
    case TKind::DateButton: {
      auto& button = Make<suite::TZsFecha>(owner, entry.Name);
      button.SetDataSource(&source);
      button.SetDatField(std::string(entry.Field));
      return button;
    }
    // Gets no field or search settings here. The name is what distinguishes one lookup button from
    // another, so renaming a row also affects code that looks the button up by name.
    case TKind::Lookup:
      return Make<suite::TZPField>(owner, entry.Name);
    case TKind::Button:
      return Make<ui::TSpeedButton>(owner, entry.Name);
    case TKind::Level:
      return Make<suite::TZNivel>(owner, entry.Name);
    case TKind::Tree:
      return Make<ui::TTreeView>(owner, entry.Name);
    // Created without a data source: the grid on the variables page does not show the contract
    // set, so it must not receive the source passed in here.
    case TKind::Grid:
      return Make<ui::TDBGrid>(owner, entry.Name);
    case TKind::Navigator:
      return Make<suite::TZNavegador>(owner, entry.Name);
  }
  // Reached only by a kind that has no case above. The switch has no default on purpose of
  // coverage: compilers that check enum switches can then report a forgotten enumerator, and this
  // throw stops the window from being built without the control.
  throw rt::Exception("TFrmNmContr: unknown control kind");
}

// Resolves a row's parent name. It returns a TWinControl because only such controls can hold
// others, so a label or a bevel cannot serve as a parent.
ui::TWinControl& ParentOf(ui::TForm& form, std::string_view parent) {
  // The empty name is the form itself, used by the two top-level rows, ZEmplindi1 and
  // PageControl1.
  if (parent.empty()) return form;
  return module::NamedControl<ui::TWinControl>(form, parent);
}

// Copies the table's views into owned strings for the string lists' Assign. The braces select the
// vector's iterator-range constructor, since a pointer to string_view does not convert to a
// string. An empty list gives an empty vector, so assigning it leaves no entries.
std::vector<std::string> Texts(std::initializer_list<std::string_view> texts) {
  return {texts.begin(), texts.end()};
}

}  // namespace

// This and the next variable stand outside the unnamed namespace and have external linkage: there
// is one of each for the whole program, shared by any windows that are open, and its value
// outlives them.
bool gBoColumnasPais2 = false;
std::string gStCodUsuaImagen;

// Creates the controls that the class keeps as members, under the same names the control table
// uses. The names are the link: with a misspelt one, the table would create a second control and
// place that, while the member would stay without a parent. ZLogCampo, ZNotas1 and AdjButton1 have
// no table row and are set up by code instead. The initialisers run in the order in which the
// class declares its members, whatever the order written here.
TFrmNmContr::TFrmNmContr(contracts::TDtmNmContr& dtm, std::string libraryFolder)
    : PageControl1(Create<ui::TPageControl>("PageControl1")),
      PageControl2(Create<ui::TPageControl>("PageControl2")),
      PageControl3(Create<ui::TPageControl>("PageControl3")),
      PgCConceptos(Create<ui::TPageControl>("PgCConceptos")),
      TbSInformacion(Create<ui::TTabSheet>("TbSInformacion")),
      TabSheet6(Create<ui::TTabSheet>("TabSheet6")),
      TbShtSeguridadSocial(Create<ui::TTabSheet>("TbShtSeguridadSocial")),
      TbShtModalidadPension(Create<ui::TTabSheet>("TbShtModalidadPension")),
      TbsDistribucion(Create<ui::TTabSheet>("TbsDistribucion")),
      tbsDistFacturacion(Create<ui::TTabSheet>("tbsDistFacturacion")),
      DBEdtRmtPlan(Create<ui::TDBEdit>("DBEdtRmtPlan")),
      Label64(Create<ui::TLabel>("Label64")),
      ZPFRmtPlan(Create<suite::TZPField>("ZPFRmtPlan")),
      SpdBttnPlanta(Create<ui::TSpeedButton>("SpdBttnPlanta")),
      DBRadioGroup6(Create<ui::TDBRadioGroup>("DBRadioGroup6")),
      DbRdGrpTIP_CONT(Create<ui::TDBRadioGroup>("DbRdGrpTIP_CONT")),
      DBRGTIP_CNFJ(Create<ui::TDBRadioGroup>("DBRGTIP_CNFJ")),
      DbRdGrpRegimenCesantias(Create<ui::TDBRadioGroup>("DbRdGrpRegimenCesantias")),
      DBRGTpReg(Create<ui::TDBRadioGroup>("DBRGTpReg")),
      DBRG8(Create<ui::TDBRadioGroup>("DBRG8")),
      CmbBoxPenTipo(Create<ui::TComboBox>("CmbBoxPenTipo")),
      Label46(Create<ui::TLabel>("Label46")),
      DBEdtTiempo(Create<ui::TDBEdit>("DBEdtTiempo")),
      ZEmplindi1(Create<suite::TZEmplindi>("ZEmplindi1")),
      ZLogCampo(Create<suite::TZLogCampo>("ZLogCampo")),
      ZNotas1(Create<suite::TZNotas>("ZNotas1")),
      AdjButton1(Create<suite::TAdjButton>("AdjButton1")),
      dtm_(dtm),
      library_folder_(std::move(libraryFolder)),
      tree_(Create<ui::TTreeView>("VirtualStringTree1")) {
  BuildContractForm();
  // Comes last so that the data module receives a window whose controls are built and bound. If
  // the building throws, the destructor does not run, and this call has not yet given the module a
  // reference to the unfinished window.
  dtm_.AttachWindow(*this);
}

// Undoes the links between the window and the data module, which the window only refers to and
// does not own. This has to happen here, while the members still exist; the base form's parts,
// among them dtsFrm, are destroyed afterwards.
TFrmNmContr::~TFrmNmContr() {
  // The grid and the query by example refer to the data module's set, and
  // its data sets to the window's connection.
  DBQbe1.SetDataset(nullptr);
  // Cleared before the data set is detached. Detaching can change the source's state, and the
  // handler captures this window, so it would otherwise run the editing rules in the middle of the
  // destruction.
  TfrmFormaMaestro::dtsFrm.OnStateChange = nullptr;
  TfrmFormaMaestro::dtsFrm.SetDataSet(nullptr);
  // Done after the controls have let go of the set, so that they do not react to the data module
  // losing its connection.
  dtm_.SetRemoteServer(nullptr);
}

// Applies the tables in order of dependence: controls and parents first, then radio choices, grid
// columns and docking, then the initial states and the event rules. It is meant to run once, from
// the constructor. Make would reuse the controls on a second run, but AddColumn would add the
// grid's columns again.
void TFrmNmContr::BuildContractForm() {
  SetName("FrmNmContr");
  SetCaption("Contratos");
  // The base form's source feeds the controls bound by the table. Attaching or detaching the
  // contract set at this one object therefore switches them together, which the destructor relies
  // on.
  data::TDataSource& source = TfrmFormaMaestro::dtsFrm;
  // For the row Label1, for instance, this creates a TLabel, sets "Empleado" and places it on
  // TbSInformacion, which an earlier row has already put on PageControl1.
  for (const TControlEntry& entry : kControls) {
    ui::TControl& control = MakeControl(*this, entry, source);
    if (!entry.Caption.empty()) control.SetCaption(std::string(entry.Caption));
    ui::TWinControl& parent = ParentOf(*this, entry.Parent);
    // A page joins its page control through SetPageControl, which registers it as a tab; SetParent
    // alone is for ordinary controls. TabSheet2 thus becomes a tab of PageControl3. The reference
    // cast throws std::bad_cast if a page row names a parent that is not a page control.
    if (auto* page = dynamic_cast<ui::TTabSheet*>(&control))
      page->SetPageControl(&dynamic_cast<ui::TPageControl&>(parent));
    else
      control.SetParent(&parent);
  }
  // Runs after the control loop because the groups are found by name. Assign replaces the lists,
  // so a group's items come entirely from the table.
  for (const TChoicesEntry& entry : kChoices) {
    auto& group = module::NamedControl<ui::TRadioGroup>(*this, entry.Name);
    group.Items().Assign(Texts(entry.Items));
    // The lookup above asks for the base class, which has items but no stored values; only the
    // data-aware class has Values. The two groups without a field are of that class too and simply
    // receive an empty list.
    if (auto* dbGroup = dynamic_cast<ui::TDBRadioGroup*>(&group))
      dbGroup->Values().Assign(Texts(entry.Values));
    group.SetColumns(entry.Columns);
  }
  // Columns go to the base form's grid, DBGFrm, and are appended in table order. Titles and pick
  // lists are assigned even when empty.
  for (const TColumnEntry& entry : kColumns) {
    ui::TColumn& column = DBGFrm.AddColumn(std::string(entry.Field));
    column.SetTitle(std::string(entry.Title));
    column.PickList().Assign(Texts(entry.PickList));
  }
  // Left until the parents are set, because an alignment is worked out against the parent's area.
  for (const TDockEntry& entry : kDocking)
    module::NamedControl<ui::TControl>(*this, entry.Name).SetAlign(entry.Align);
  // These panels start hidden, and whatever is placed on them stays out of sight as well. A rule
  // that needs one has to show it explicitly.
  PnlDetalle.SetVisible(false);
  module::NamedControl<ui::TPanel>(*this, "PnlRegCesa1").SetVisible(false);
  module::NamedControl<ui::TPanel>(*this, "PnlRegCesa2").SetVisible(false);
  module::NamedControl<ui::TPanel>(*this, "Panel9").SetVisible(false);
  // The thirteenth and fourteenth salary choices open while a contract is
  // inserted or edited.
  module::NamedControl<ui::TRadioGroup>(*this, "rgDecTercero").SetEnabled(false);
  // Neither group has a field, so no data source can make it read-only outside editing; it has to
  // be enabled and disabled by code.
  module::NamedControl<ui::TRadioGroup>(*this, "rgDecCuarto").SetEnabled(false);
  ZEmplindi1.SetTieneNroCont(true);
  ZLogCampo.SetCloseTime(60000);
  // Keeps CAS_CONT out of the fields offered by the query by example.
  DBQbe1.ExcluirCampos().Add("CAS_CONT");
  DBQbe1.SetPermiteFiltro(false);
  DBQbe1.SetRefrescar(true);
  // Passes the form on as a pointer because FormActivate takes one. The lambda captures this
  // window, so it is usable only while the window lives.
  OnActivate = [this](ui::TForm& form) { FormActivate(&form); };
  // The binding steps start only here, when the controls have their parents, fields and choices.
  // Moved above the table loops, a step that looks up a control by name could miss those the
  // constructor does not create itself.
  BindFieldRules();
  BindLookupButtons();
  BindVariablesNavigator();
  BindPageChanges();
  BindDocumentButton();
  BindGridEditing();
  BindTreeControls();
  PlaceNotesAndAttachments();
  BindIncrementalSearch();
  // Only a change of the data set's state runs the editing-state handler
  // (binding the closed contract set is none).
  TfrmFormaMaestro::dtsFrm.OnStateChange = [this](data::TDataSource& sender) {
    // Notifications that repeat the remembered state end here. Going from browsing to editing runs
    // the handler once; a further notice while still editing does nothing.
    if (sender.State() == dtsFrmState_) return;
    // Stored before the handler is called, because the handler may itself change the state. A
    // nested notice is then compared with the current state and records its own, and the outer
    // call does not overwrite it with an older one on return.
    dtsFrmState_ = sender.State();
    dtsFrmStateChange(sender);
  };
  SpdBttnPlanta.OnClick = [this](ui::TControl& c) { SpdBttnPlantaClick(c); };
}

// Sets up the notes and attachments buttons, which need more than a table row can hold. Both work
// on the contract query itself and not through dtsFrm, so they refer to the query's current record
// and are not covered by detaching that source.
void TFrmNmContr::PlaceNotesAndAttachments() {
  ui::TWinControl& page = TbSInformacion;
  // Placed after the table has been applied, so the information page already sits on its page
  // control.
  ZNotas1.SetParent(&page);
  ZNotas1.SetCaption("Notas");
  // The field is the employee code, without the contract number, so several contracts of one
  // employee carry the same value in it.
  ZNotas1.SetCampo("cod_empl");
  ZNotas1.SetDataSet(&dtm_.QryNmContr());
  // The same text as the window's own name set in BuildContractForm; if one is renamed, the other
  // should be checked too.
  ZNotas1.SetForma("FrmNmContr");
  ZNotas1.SetTituloForma("Contratos");
  AdjButton1.SetParent(&page);
  AdjButton1.SetCaption("Adjuntos");
  AdjButton1.SetDataset(&dtm_.QryNmContr());
  // Together with the program name below, this is fixed text that goes with the attachments, not
  // something derived from the query. Changing it can separate the window from attachments
  // recorded under the earlier name.
  AdjButton1.SetTable("NM_CONTR");
  AdjButton1.SetPrograma("ZNmContr");
  AdjButton1.SetFilter("Todos los archivos|*.*");
  AdjButton1.SetModAdjuntos(true);
  // Passes the address of the window's connection, so the button borrows it and does not own it;
  // the connection has to exist for as long as the button may be clicked.
  AdjButton1.SetRemoteServer(&DCOMCnction());
  // The stored rows name the user signed in when the file is attached.
  AdjButton1.OnClick = [this](ui::TControl&) {
    // Has to come before Adjuntar, which otherwise would work with the user left from an earlier
    // click, or with none on the first.
    AdjButton1.SetUsuario(suite::gStCodiUsua);
    AdjButton1.Adjuntar();
  };
}

}  // namespace module
