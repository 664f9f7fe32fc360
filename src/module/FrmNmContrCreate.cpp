// The contracts window's creation: FormCreate in its fixed order, the binding
// of the lookup buttons, the SELECT of the standard Excel export, and
// FormActivate.
#include <string_view>

#include "module/DtmReportes.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"

namespace module {
namespace {

// The read-only colour of the window ($E9E9E9).
constexpr ui::TColor kReadOnlyColour = 0xE9E9E9;

// Lookup buttons bound to the contract data set, in this order.
const std::vector<std::string> kContractLookups = {
    "ZPFldcod_empl", "ZPFldcod_frep", "ZPFldcod_esca",  "ZPFldcod_carg", "ZPFldcod_ccos",
    "ZPFldcod_cenp", "ZPFldcod_area", "ZPFldcod_gpro",  "ZPFldcod_tnom", "ZPFldcod_mdej",
    "ZPFldcod_turn", "ZPFldcod_gtur", "ZPFieldNmCarel",
};

// The export SELECT up to the organisation-unit names: the contract's columns
// and the names of its codes; "/*CONSULTAFREP*/" is filled in before the
// export opens.
constexpr std::string_view kExportSelect =
    " SELECT C.COD_EMPR, C.COD_EMPL, BI_EMPLE.NOM_EMPL AS DTFNOMEMPL, BI_EMPLE.APE_EMPL AS "
    "DTFAPEEMPL, C.NRO_CONT, C.TIP_CONT, C.TIP_REMU, C.POR_REMU, C.MAN_TURN, C.ROT_TURN, "
    "C.COD_TURN, C.COD_GTUR, C.TIP_SALA, C.FEC_CONT, C.FEC_INGR, C.FEC_VENC, C.TIP_RETE, "
    "C.IND_SIND, C.COD_CARG, C.COD_ESCA, C.COD_CENP, C.COD_CCOS, C.FOR_PAGO, C.MAR_TARJ, "
    "C.IND_ACTI, C.FEC_NOMB, C.RES_NOMB, C.FEC_POSE, C.RES_POSE, C.COD_MDEJ, C.RES_DEJA, "
    "C.FEC_DEJA, C.COD_TNOM, C.COD_GPRO, C.TIP_PENS, C.REG_CESA, C.FEC_CESA, C.FEC_VACA, "
    "C.FEC_ANTI, C.SUE_BASI, C.FEC_SUEL, C.SUE_ANTE, C.CON_FIJ1, C.FEC_FIJ1, C.ANT_FIJ1, "
    "C.CON_FIJ2, C.FEC_FIJ2, C.ANT_FIJ2, C.CON_FIJ3, C.FEC_FIJ3, C.ANT_FIJ3, C.COD_ARBO, "
    "C.IDE_ARBO, C.COD_NIV1, C.COD_NIV2, C.COD_NIV3, C.COD_NIV4, C.COD_NIV5, C.COD_NIV6, "
    "C.COD_NIV7, C.RMT_NIVE, C.OBS_ERVA, C.ACT_USUA, C.ACT_HORA, C.ACT_ESTA, C.RMT_IMAG, "
    "C.COD_AREA, C.FOL_CONT, C.COM_FLEX, C.VAL_COMP, C.COD_FREP, C.FEC_RESO, C.PEN_TIPO, "
    "C.COD_PENS, C.PEN_COMP, C.EST_PENS, C.TIP_COTI, C.CSR_PAMP, C.RMT_PLAN, C.CAS_CONT, "
    "C.POR_RUAF, C.FEC_REVI, C.COD_CARE, C.DIA_CONF, C.MOD_PENS, C.OBS_ERV2, C.ARB_SUCU, "
    "C.ARB_CSUC, C.ARB_PROY, C.ARB_CPRO, C.ARB_AREA, C.ARB_CARE, C.FEC_NOVE, C.REG_SALA, "
    "C.SUS_PATR, C.TIP_VILA, C.TIP_CNFJ, C.EXN_NOCP, C.FEC_PPRU, C.FEC_NOTR, EMP.NOM_EMPR AS "
    "DTFNMBEMPRESA, BI_EMPLE.COD_INTE AS DTFCODINTE, GPO.NOM_GPRO AS DTFNMBPROTO, "
    "/*CONSULTAFREP*/"
    "ESC.NOM_ESCA AS DTFESTCARG, CAR.NOM_CARG AS DTFNMBCARG, CCO.NOM_CCOS AS DTFNMBCOSTO, "
    "CEP.NOM_CENP AS DTFNMBCENP, SAR.NOM_AREA AS DTFNMBAREA, GPO.NOM_GPRO AS DTFNOMGRUPO, "
    "TNO.NOM_TNOM AS DTFTIPNOMI, MDE.NOM_MDEJ AS DTFMOTDEJA, TUR.NOM_TURN AS DTFNMBTURNO, "
    "GTR.NOM_GTUR AS DTFNMBGRTUR, CCR.NOM_CARE AS DTFNMBCARE,";

// Without distribution the three organisation-unit names are blank.
constexpr std::string_view kBlankUnitNames =
    " ' ' AS DTFNMBSUCU,  ' ' AS DTFNMBPROY,  ' ' AS DTFNMBARSE, ";

// The organisation units of a contract: tree kind, unit and sub-unit columns,
// and the name's alias.
struct TUnitName {
  int Kind;
  std::string_view Unit;
  std::string_view SubUnit;
  std::string_view Alias;
};
constexpr TUnitName kUnitNames[] = {
    {2, "ARB_SUCU", "ARB_CSUC", "DTFNMBSUCU"},
    {4, "ARB_PROY", "ARB_CPRO", "DTFNMBPROY"},
    {1, "ARB_AREA", "ARB_CARE", "DTFNMBARSE"},
};

constexpr std::string_view kExportMiddle[] = {
    " C.FEC_SUEL AS DTFNMBFECSUEL, ",
    " 0 AS DTFPORPRIMANTI, ",
    " C.CLA_CATE, C.GAS_PERS, C.PAG_DOLA,C.CES_CONG,C.BEN_FLEX,C.SEN_JUDI,",
    " C.EJE_CONT, C.MOD_ALID ",
};
constexpr std::string_view kExportTimeColumns = " ,C.TIM_MESE, C.TIM_ANOS ";
constexpr std::string_view kExportBillingColumn = ", C.COD_FACT";
// "/*NOMBREFUELABO*/" is replaced by a text that carries its own comma.
constexpr std::string_view kExportLast[] = {
    " , C.FUE_LABO, ",
    " /*NOMBREFUELABO*/ ",
    " C.OTR_FUER, C.FEC_INFU, C.FEC_FIFU, ",
    " C.REG_PENS ",
    " FROM NM_CONTR C ",
    " INNER JOIN GN_EMPRE EMP ON ",
    " C.COD_EMPR = EMP.COD_EMPR ",
    " INNER JOIN BI_EMPLE  ON ",
    " C.COD_EMPR = BI_EMPLE.COD_EMPR AND ",
    " C.COD_EMPL = BI_EMPLE.COD_EMPL ",
};

// The catalogues joined to the export: table, alias and code column.
struct TExportJoin {
  std::string_view Table;
  std::string_view Alias;
  std::string_view Code;
};
constexpr TExportJoin kExportJoins[] = {
    {"NM_ESCAR", "ESC", "COD_ESCA"}, {"BI_CARGO", "CAR", "COD_CARG"},
    {"GN_CCOST", "CCO", "COD_CCOS"}, {"NM_CENTP", "CEP", "COD_CENP"},
    {"SO_AREAS", "SAR", "COD_AREA"}, {"NM_GPROT", "GPO", "COD_GPRO"},
    {"NM_TNOMI", "TNO", "COD_TNOM"}, {"NM_MDEJA", "MDE", "COD_MDEJ"},
    {"NM_TURNO", "TUR", "COD_TURN"}, {"NM_GRTUR", "GTR", "COD_GTUR"},
    {"NM_CAREL", "CCR", "COD_CARE"},
};

std::string UnitNameSelects() {
  std::string text;
  for (const TUnitName& unit : kUnitNames) {
    text += "(SELECT I.ARB_NOMB FROM IC_ARBOL I WHERE I.TAR_CODI = ";
    text += std::to_string(unit.Kind);
    text += " AND I.ARB_CONT = C.";
    text += unit.Unit;
    text += " AND I.ARB_CODI {IF MSSQL} COLLATE SQL_Latin1_General_CP1_CI_AS {fi} = C.";
    text += unit.SubUnit;
    text += " AND I.EMP_CODI = C.COD_EMPR) {IF MSSQL} COLLATE SQL_Latin1_General_CP1_CI_AS {fi} ";
    text += unit.Alias;
    text += ", ";
  }
  return text;
}

// Closes `dataSet` and opens it again with `company` in its company parameter.
void ReopenForCompany(data::TClientDataSet& dataSet, const std::string& param, int64_t company) {
  dataSet.Close();
  dataSet.Params().ParamByName(param).SetAsSmallInt(company);
  dataSet.Open();
}

}  // namespace

void TFrmNmContr::FormCreate(ui::TComponent* sender) {
  // 1. Every page control shows its first page.
  ShowFirstPages();
  // 2. The list and the query by example over the contract data set.
  suite::SClientDataSet& contract = dtm_.QryNmContr();
  TfrmFormaMaestro::dtsFrm.SetDataSet(&contract);
  DBQbe1.SetDataset(&contract);
  // 3. The program's suite values.
  suite::gStNombProg = "ZNmContr";
  suite::gStCampoLlave = "cod_empl";
  suite::gByParametro = 3;
  // 4. The lists of the incremental search.
  for (auto* list : {&LstItemsCargo, &LstCodigoCarg, &LstItemsCosto, &LstCodigoCost, &LstItemsProto,
                     &LstCodigoProt})
    *list = std::make_unique<rt::TStringList>();
  // 5. The design-time texts.
  SaveDesignTexts();
  // 6. The master form's own creation.
  TfrmFormaMaestro::FormCreate(sender);
  // 7. The report preview's components and the employee indicator.
  // The contracts data module and the general utilities are not components of
  // the form model; the report data module carries the report's data sets.
  std::vector<ui::TComponent*> reportComponents;
  if (DtmReportes) {
    reportComponents.push_back(DtmReportes);
    DtmReportes->Attach(dtm_, *this);
  }
  PmAsignarRptPreview(reportComponents);
  spbPreview.OnClick = [this](ui::TControl& c) { spbPreviewClick(&c); };
  spbImprimir.OnClick = [this](ui::TControl& c) { spbPreviewClick(&c); };
  ZEmplindi1.SetDataSet(&contract);
  ZEmplindi1.Inicializar();
  // 8. The country front end's extra columns do not exist yet.
  gBoColumnasPais2 = false;
  // 9. The staffing-plan controls.
  ShowStaffingPlanControls();
  // 10. Text conditions of the query by example compare upper-cased.
  DBQbe1.SetSQLUpperCase(true);
  // 11. The user's field rights.
  AplicarPermisosVista();
  // 12. The user code of the contract pictures.
  gStCodUsuaImagen = suite::gStCodiUsua;
  // 13. The lookup buttons.
  AsignarDataSetBotones(kContractLookups);
  // 14.
  SpdBttnPlanta.SetEnabled(false);
  dtm_.gBoActualizaSueldoCargo = false;
  dtm_.gBoActualizaNoAcogido = false;
  // 15. The field-change log.
  if (Pelm("Z0000017") == "S") StartFieldChangeLog();
  // 16.
  dtm_.DtsNmContr().SetAutoEdit(TfrmFormaMaestro::dtsFrm.AutoEdit());
  // 17. The master form's notes button shows disabled; the code and name
  // editors get the read-only colour.
  SpBNotas.SetVisible(true);
  SpBNotas.SetEnabled(false);
  EdtCodigo.SetColor(kReadOnlyColour);
  EdtNombre.SetColor(kReadOnlyColour);
  // 18. The first pages.
  PageControl1.SetActivePage(&TbSInformacion);
  PageControl2.SetActivePage(&TabSheet6);
  PageControl3.SetActivePage(&TbShtSeguridadSocial);
  // 19. The company row; the pension modality is a page of country 1 only.
  OpenCompanyRow();
  if (dtm_.QryGnEmpre().FieldByName("pai_empr").AsInteger() != 1)
    TbShtModalidadPension.SetTabVisible(false);
  PageControl3.SetActivePageIndex(0);
  // 20. The staffing-plan button.
  SpdBttnPlanta.SetEnabled(MayUseStaffingPlan());
  // 21. The distribution module.
  ShowDistribution();
  // 22. The billing module.
  ShowBillingDistribution();
  // 23. The salary-regime group.
  DBRGTpReg.SetVisible(dtm_.UsoOtrosSueldos());
  // 24 and 25. The export SELECT.
  gStDistriExcel = dtm_.gBoDistri ? UnitNameSelects() : std::string(kBlankUnitNames);
  StSqlExportar = BuildExportSql();
  // 26. The union choice.
  ApplyUnionChoice();
  // 27. The text and XML export entries, and the placeholders of the export
  // SELECT filled before the standard export opens.
  MnExportarTexto.OnClick = [this](ui::TMenuItem& item) { ExportarCdsPermisos(&item); };
  MnExportarXML.OnClick = [this](ui::TMenuItem& item) { ExportarCdsPermisos(&item); };
  CdsTmpExpExcel.BeforeOpen = [this](data::TDataSet& dataSet) {
    CdsTmpExpExcelBeforeOpen(dataSet);
  };
  // 28. The signed-in user's own employee.
  ReadUserEmployee();
}

void TFrmNmContr::SaveDesignTexts() {
  pStDBRadioGroup6Items = DBRadioGroup6.Items().Text();
  pStDBRadioGroup6Values = DBRadioGroup6.Values().Text();
  pStDBRG4Items = DbRdGrpTIP_CONT.Items().Text();
  pStDBRG4Values = DbRdGrpTIP_CONT.Values().Text();
  pStDbrgTipCnfjItems = DBRGTIP_CNFJ.Items().Text();
  pStDbrgTipCnfjValues = DBRGTIP_CNFJ.Values().Text();
  const struct {
    const char* field;
    std::string* text;
  } pickLists[] = {
      {"ind_sind", &pStDBGIndSIndItems},
      {"for_pago", &pStDBGIndSForPago},
      {"tip_cont", &pStDBGIndSTipCont},
  };
  for (const auto& pickList : pickLists) {
    const int column = NumCol(pickList.field);
    if (column >= 0) *pickList.text = DBGFrm.Column(column).PickList().Text();
  }
  pStCmbBoxPenTipo = CmbBoxPenTipo.Items().Text();
  pStTabSheet4Caption = TbShtSeguridadSocial.Caption();
  pStLabel46Caption = Label46.Caption();
  pStNmContrPenTipo = dtm_.QryNmContr().FieldByName("pen_tipo").DisplayLabel();
  pStDBRG5Items = DbRdGrpRegimenCesantias.Items().Text();
  pStDBRG5Values = DbRdGrpRegimenCesantias.Values().Text();
  GuardarDisenoFrontEnd();
}

void TFrmNmContr::ShowStaffingPlanControls() {
  data::TClientDataSet& parameters = dtm_.DataSet("QryNmParam");
  ReopenForCompany(parameters, "PCODEMPR", ui::Application().Tag());
  ui::TControl* const seatControls[] = {&DBEdtRmtPlan, &Label64, &ZPFRmtPlan};
  if (parameters.IsEmpty()) {
    for (ui::TControl* control : seatControls) control->SetVisible(false);
    SpdBttnPlanta.SetVisible(false);
    return;
  }
  const std::string plan = rt::Trim(parameters.FieldByName("TIP_PLAN").AsString());
  const bool byButton = plan == "N" || (plan == "G" && Pelm("Z0000011") == "S");
  for (ui::TControl* control : seatControls) control->SetVisible(!byButton);
  SpdBttnPlanta.SetVisible(byButton);
}

void TFrmNmContr::AsignarDataSetBotones(const std::vector<std::string>& buttons) {
  data::TDataSet& contract = dtm_.QryNmContr();
  for (const std::string& name : buttons) NamedControl<suite::TZPField>(name).SetDataSet(&contract);
}

void TFrmNmContr::StartFieldChangeLog() {
  ZLogCampo.SetDataSet(&dtm_.QryNmContr());
  ZLogCampo.SetUsuario(suite::gStCodiUsua);
  ZLogCampo.SetRemoteServer(&DCOMCnction());
  ZLogCampo.SetPrograma(suite::gStNombProg);
  ZLogCampo.SetEnabled(true);
}

void TFrmNmContr::OpenCompanyRow() {
  suite::SClientDataSet& company = dtm_.QryGnEmpre();
  const int64_t code = ui::Application().Tag();
  if (company.Active() && !company.IsEmpty() && company.FieldByName("COD_EMPR").AsInteger() == code)
    return;
  ReopenForCompany(company, "PCODEMPR", code);
}

std::string TFrmNmContr::Pelm(const std::string& code) {
  OpenCompanyRow();
  return dtm_.VerPelmFlags(code).AsString();
}

bool TFrmNmContr::MayUseStaffingPlan() {
  return dtm_.MayUpdateStaffingPlan(suite::gStCodiUsua, suite::gStTipoUsuario);
}

void TFrmNmContr::ShowDistribution() {
  TbsDistribucion.SetTabVisible(false);
  dtm_.gBoDistri = false;
  data::TClientDataSet& modules = dtm_.DataSet("QryGnModul");
  modules.Close();
  modules.Params().ParamByName("PSTINI_MODU").SetAsString("CN");
  modules.Open();
  if (modules.IsEmpty() || rt::Trim(modules.FieldByName("INS_MODU").AsString()) != "S") return;
  TbsDistribucion.SetTabVisible(true);
  dtm_.gBoDistri = true;
  ReopenForCompany(dtm_.DataSet("QryIcArbol"), "PCODEMPR", ui::Application().Tag());
}

void TFrmNmContr::ShowBillingDistribution() {
  // Every error of this step is ignored: the billing page and COD_FACT then
  // stay hidden.
  try {
    tbsDistFacturacion.SetTabVisible(false);
    data::TField& billing = dtm_.QryNmContr().FieldByName("COD_FACT");
    billing.SetVisible(false);
    data::TClientDataSet& general = TfrmFormaMaestro::CdsTemporal;
    general.Close();
    general.SetCommandText("SELECT INS_MODU FROM GN_MODUL WHERE INI_MODU='FA'");
    general.Open();
    if (general.IsEmpty()) return;
    const bool installed = rt::Trim(general.FieldByName("INS_MODU").AsString()) == "S";
    tbsDistFacturacion.SetTabVisible(installed);
    billing.SetVisible(installed);
    DBQbe1.ExcluirCampos().Add("COD_FACT");
  } catch (const std::exception&) {
  }
}

std::string TFrmNmContr::BuildExportSql() {
  std::string sql(kExportSelect);
  sql += gStDistriExcel;
  for (std::string_view piece : kExportMiddle) sql += piece;
  if (Pelm("Z0000292") == "S") sql += kExportTimeColumns;
  const data::TField* billing = dtm_.QryNmContr().FindField("COD_FACT");
  if (billing && billing->Visible()) sql += kExportBillingColumn;
  for (std::string_view piece : kExportLast) sql += piece;
  for (const TExportJoin& join : kExportJoins) {
    sql += " LEFT JOIN ";
    sql += join.Table;
    sql += ' ';
    sql += join.Alias;
    sql += " ON  C.COD_EMPR = ";
    sql += join.Alias;
    sql += ".COD_EMPR AND  C.";
    sql += join.Code;
    sql += " = ";
    sql += join.Alias;
    sql += '.';
    sql += join.Code;
    sql += ' ';
  }
  return sql;
}

void TFrmNmContr::ApplyUnionChoice() {
  suite::SClientDataSet& variables = dtm_.QryGnPelmf2();
  variables.Close();
  variables.Params()
      .ParamByName("P_PAI_VARI")
      .SetAsInteger(dtm_.QryGnEmpre().FieldByName("PAI_EMPR").AsInteger());
  variables.Params().ParamByName("P_EMP_VARI").SetAsInteger(ui::Application().Tag());
  variables.Params().ParamByName("P_COD_VARI").SetAsString("Z0000185");
  variables.Open();
  variables.First();
  if (variables.IsEmpty() || rt::Trim(variables.FieldByName("VAL_VARI").AsString()) != "S") return;
  constexpr int kFourth = 3;
  constexpr const char* kExtralegales = "Extralegales";
  const int column = NumCol("ind_sind");
  if (column >= 0 && DBGFrm.Column(column).PickList().Count() > kFourth)
    DBGFrm.Column(column).PickList().SetStrings(kFourth, kExtralegales);
  if (DBRG8.Items().Count() > kFourth) DBRG8.Items().SetStrings(kFourth, kExtralegales);
}

void TFrmNmContr::ReadUserEmployee() {
  data::TClientDataSet& user = dtm_.DataSet("QryGnUsuarEmpl");
  user.Close();
  user.Params().ParamByName("P_COD_USUA").SetAsString(suite::gStCodiUsua);
  user.Open();
  dtm_.gDbCodEmplUsua = user.IsEmpty() ? 0.0 : user.FieldByName("COD_EMPL").AsFloat();
  user.Close();
}

void TFrmNmContr::FormActivate(ui::TComponent*) {
  if (!suite::FrmHintEmplIndi) return;
  // The hint window's creator frees it; the window closes it and lets it go.
  ui::TForm* hint = suite::FrmHintEmplIndi;
  suite::FrmHintEmplIndi = nullptr;
  hint->Close();
}

}  // namespace module
