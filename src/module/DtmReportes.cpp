/*
 * Lays out the contract list as a paged report and either shows it in a preview window or writes
 * it to a PDF file. Attach comes first: it binds the data sets and resolves the contract fields
 * that the later steps read from the current row. LayOut then walks the list, and for each
 * contract ScriptBeforeContract turns codes into texts, which MasterData places in a band for the
 * report builder; a heading precedes each run of one employee, and a summary closes the report.
 * The document stays in rpt_nm_contr_, where the preview reads its pages and ExportarPdf takes it
 * without a new layout. Company data sits in company_, filled at the start of each layout because
 * the page header and the code texts depend on it.
 */
#include "module/DtmReportes.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "data/Field.h"
#include "module/PrintProgress.h"
#include "module/ZAnFiltro.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "rt/Format.h"
#include "rt/Text.h"
#include "ui/Application.h"

namespace module {

namespace {

constexpr const char* kReportTitle = "Nómina - Reporte Contratos";

// A code and the text the report prints for it.
struct TCodeText {
  // Both views point at string literals, which live as long as the program, so the tables can be
  // constants and hold no copies.
  std::string_view Code;
  std::string_view Text;
};

constexpr TCodeText kActividad[] = {{"A", "ACTIVO"},     {"I", "INACTIVO"},
                                    {"P", "PENSIONADO"}, {"R", "RETIRADO SIN LIQUIDACIÓN"},
                                    {"J", "JUBILADO"},   {"B", "BENEFICIARIO"}};
constexpr TCodeText kTipoSalario[] = {{"F", "FIJO"}, {"V", "VARIABLE"}, {"I", "INTEGRAL"}};
constexpr TCodeText kGastosPersonal[] = {{"P", "Público"}, {"T", "Oficial"}};
// This table and kTipoPago decode the same column, REG_SALA. The company's entity type picks the
// table: "A" prints as "ACOGIDO" for type "P" and as "COMPLETO" for type "R".
constexpr TCodeText kRegimenAcogido[] = {{"A", "ACOGIDO"}, {"N", "NO ACOGIDO"}};
constexpr TCodeText kTipoPago[] = {{"A", "COMPLETO"}, {"N", "POR HORAS"}};
constexpr TCodeText kEjecucion[] = {
    {"P", "Presencial"}, {"T", "Teletrabajo"}, {"C", "Trabajo en Casa"}, {"R", "Trabajo Remoto"}};
constexpr TCodeText kModalidad[] = {{"A", "Autónomos"},      {"M", "Móviles"},
                                    {"S", "Suplementarios"}, {"H", "Híbrido"},
                                    {"T", "Transnacional"},  {"E", "Temporal o Emergente"},
                                    {"L", "Teletrabajador"}};
constexpr TCodeText kCategoria[] = {
    {"P", "Pregrado"}, {"R", "Postgrado"}, {"I", "Intersemestral"}, {"C", "Curso"}};
constexpr TCodeText kRegimenPension[] = {
    {"T", "Régimen de Transición"}, {"L", "Ley 2381 de 2024"}, {"N", "No Aplica"}};
constexpr TCodeText kFueros[] = {{"FSI", "FSI - Fuero sindical"},
                                 {"FCI", "FCI - Fuero circunstancial"},
                                 {"FSA", "FSA - Fuero de salud"},
                                 {"FPE", "FPE - Fuero de pre pensionado"},
                                 {"FMA", "FMA - Fuero de maternidad"},
                                 {"FPP", "FPP - Fuero de paternidad"},
                                 {"FAL", "FAL - Fuero de acoso laboral"},
                                 {"FCF", "FCF - Fuero de madre cabeza de familia"},
                                 {"FOT", "FOT - Otro"},
                                 {"FNO", "FNO - No Aplica"}};

// The text of `code` in `table`, compared exactly; empty when it has none.
template <size_t N>
std::string TextOf(const TCodeText (&table)[N], const std::string& code) {
  // The comparison takes case and blanks into account: in kTipoSalario "V" gives "VARIABLE", while
  // "v" or "V " gives an empty text, and the report then prints an empty cell.
  for (const TCodeText& entry : table)
    if (entry.Code == code) return std::string(entry.Text);
  return {};
}

// A contributor or pension type and the text printed for it.
struct TCotizante {
  int Code;
  std::string_view Text;
  // When true, the text is printed for companies of country 1 and left empty for the others,
  // although the code itself is found.
  bool OnlyCountry1 = false;
};

// Codes 0 to 3 also exist in kCotizantes with other meanings, so the country must choose the table
// before the code is looked up.
constexpr TCotizante kTrabajadorPais4[] = {{0, "0. Activo  (No Pensionado)"},
                                           {1, "1. Pensionado y cotiza"},
                                           {2, "2. Pensionado y no cotiza"},
                                           {3, "3. Activo > 60 o 65 años (nunca pensionado)"}};

// Contributor types (0 to 72) and pension types (101 to 121) share one table because both arrive
// in PEN_TIPO. The codes have gaps, so an entry is found by its Code and not by its position.
constexpr TCotizante kCotizantes[] = {
    {0, "0. Excluido"},
    {1, "1. Dependiente"},
    {2, "2. Servicio Doméstico"},
    {3, "3. Independiente"},
    {4, "4. Madre Sustituta"},
    {12, "12. Aprendices SENA en etapa lectiva"},
    {16, "16. Independiente Agremiado o Asociado"},
    {18, "18. Funcionarios públicos sin tope máximo en el IBC"},
    {19, "19. Aprendices SENA en etapa productiva"},
    {20, "20. Estudiantes Regimen Especial Ley 789/2002"},
    {21, "21. Estudiantes de Posgrado en Salud y Residentes "},
    {22, "22. Profesor de establecimiento particular"},
    {23, "23. Estudiantes aporte solo riesgos laborales"},
    {30,
     "30. Dependiente Entidades o Universidades Públicas de los Régimenes Especial y de "
     "Excepción"},
    {31, "31. Cooperadores o precooperativas de trabajo asociado"},
    {32, "32. Cotizante miembro de la carrera diplomática o consular de un país extranjero"},
    {33, "33. Beneficiario del Fondo de Solidaridad Pensional"},
    {34,
     "34. Concejal ó Edil de Junta Administradora Local del Distrito Capital de Bogotá amparado "
     "por póliza de Salud"},
    {35, "35. Concejal municipal o distrital"},
    {36, "36. Edil de Junta Administradora Local beneficiario del Fondo de Solidaridad Pensional"},
    {40, "40. Beneficiarios de UPC adicional"},
    {42, "42. Cotizante independiente pago solo salud "},
    {43, "43. Cotizante a pensiones con pago por terceros. "},
    {44, "44. Cotizante dependiente de Empleo de Emergencia mayor o igual a un mes "},
    {45, "45. Cotizante dependiente de Empleo de Emergencia menor a un mes "},
    {47,
     "47. Trabajador dependiente de entidad beneficiaria del Sistema General de Participaciones "
     "- Aportes Patronales"},
    {51, "51. Trabajador de Tiempo Parcial"},
    {52, "52. Beneficiarios del mecanismo de protección cesante"},
    {53, "53. Afiliado participe"},
    {54, "54. Prepensionado de entidad en liquidación"},
    {55, "55. Afiliado participe-dependiente"},
    {56, "56. Prepensionado con aporte voluntario a salud"},
    {57, "57. Independiente voluntario al sistema de Riesgos Laborales"},
    {58, "58. Estudiantes de prácticas laborales en el Sector Público"},
    {59, "59. Independiente con contrato de prestación de servicios superior a un mes"},
    {60, "60. Edil Junta Administratica Local no beneficiario de Fondo de Solidaridad Pensional"},
    {61, "61. Beneficiario programa de reincorporación"},
    {62, "62. Personal del magisterio"},
    {63, "63. Beneficiario de prestación humanitaria", true},
    {64, "64. Trabajador penitenciario"},
    {65, "65. Dependiente vinculado al tipo de protección social"},
    {66, "66. Independiente vinculado al tipo de protección social"},
    {67, "67. Voluntalrio en Primera Respuesta Aporte solo al Sistema de Riesgos Laborales"},
    {70, "70. Promotor del servicio social para la paz", true},
    {71, "71. Ley de segundas oportunidades", true},
    {72, "72. Mujeres con aporte a pensión por pago por tercero.", true},
    {101, "101. Vejez"},
    {102, "102. Sobrevivencia vitalicia riesgo común"},
    {103, "103. Sobrevivencia temporal riesgo común"},
    {104,
     "104. Sobrevivencia temporal riesgo común conyugue o compañera(o) menor de 30 años sin "
     "hijos"},
    {105, "105. Sobrevivencia vitalicia por riesgo profesional"},
    {106, "106. Sobrevivencia temporal por riesgo profesional"},
    {107,
     "107. Sobrevivencia temporal riesgo profesional conyugue o compañera(o) menor de 30 años "
     "sin hijos"},
    {108, "108. Invalidez riesgo común"},
    {109, "109. Invalidez riesgo profesional"},
    {110, "110. Jubilación"},
    {111, "111. Jubilación parar compartir"},
    {112, "112. Sanción"},
    {113, "113. Convencional"},
    {114, "114. Convencional para compartir"},
    {115, "115. Gracia"},
    {116, "116. Por convenio internacional"},
    {120, "120. Sentencia Judicial"},
    {121, "121. Conciliaciones"}};

template <size_t N>
std::string CotizanteOf(const TCotizante (&table)[N], int code, int country) {
  // Code 63 gives its text for country 1 and an empty text for country 2; code 1 gives its text
  // for both. A code not in the table, such as the -1 that stands for a null field, also gives an
  // empty text.
  for (const TCotizante& entry : table)
    if (entry.Code == code)
      return entry.OnlyCountry1 && country != 1 ? "" : std::string(entry.Text);
  return {};
}

// Page geometry: the width between the margins and the height of one line.
constexpr double kWidth = 215.9 - 2 * 10;
// Same unit as kWidth, which works out at 215.9 - 20 = 195.9. All band positions and heights below
// are built from these two values.
constexpr double kLine = 5;
// Room for the company logo in the page header.
constexpr double kLogoWidth = 30;

// One cell of a line as the definition writes it: its text and share of the
// line's width.
struct TCellSpec {
  // Text must stay the first member, since plain cells are written as just {text}. The named
  // initializers also have to follow the declaration order, so moving a member breaks the calls
  // that use them.
  std::string Text;
  bool Bold = false;
  // A weight and not a percentage: AddLine divides it by the sum of the shares in the line, so
  // cells left at 1 get equal widths.
  double Share = 1;
  report::TAlign Align = report::TAlign::Left;
};

// Lays `cells` side by side across the width at `top`, framed.
void AddLine(report::TBand& band, std::initializer_list<TCellSpec> cells) {
  // The shares are summed first because each width depends on the total. Four cells of share 1 are
  // 195.9 / 4 = 48.975 wide and start at 0, 48.975, 97.95 and 146.925. An empty list never reaches
  // the division and just adds an empty line.
  double shares = 0;
  for (const TCellSpec& cell : cells) shares += cell.Share;
  double left = 0;
  for (const TCellSpec& cell : cells) {
    const double width = kWidth * cell.Share / shares;
    band.Cells.push_back({.Left = left,
                          .Top = band.Height,
                          .Width = width,
                          .Height = kLine,
                          .Text = cell.Text,
                          .Bold = cell.Bold,
                          .Frame = true,
                          .Align = cell.Align});
    left += width;
  }
  // The band's height doubles as the cursor for the next line, so calls to AddLine stack downwards
  // in the order they are made.
  band.Height += kLine;
}

TCellSpec Caption(std::string text, double share = 1) {
  return {.Text = std::move(text), .Bold = true, .Share = share};
}

// A null date gives an empty text, so the cell stays blank and no date is made up for it.
std::string DateText(const data::TField& field) {
  return field.IsNull() ? std::string() : rt::FormatDateTime("dd/mm/yyyy", field.AsDateTime());
}

// The contract fields the report prints, resolved once when the report is
// attached.
enum TContractField : size_t {
  // These values index both kContractFieldNames and the pointers Attach collects from it, so the
  // two lists must keep the same order. k_sue_basi is 6, and "sue_basi" is the seventh name. A new
  // field goes to the same place in both.
  k_nro_cont,
  k_DtfNmbCosto,
  k_DtfNmbCarg,
  k_fec_ingr,
  k_fec_venc,
  k_tip_cont,
  k_sue_basi,
  k_con_fij1,
  k_con_fij2,
  k_con_fij3,
  k_FEC_NOTR,
  k_SEN_JUDI,
  k_OTR_FUER,
  k_FEC_INFU,
  k_FEC_FIFU,
  k_REG_PENS,
  k_TIM_MESE,
  k_TIM_ANOS,
  k_GAS_PERS,
  k_ind_acti,
  k_tip_sala,
  k_TIP_CNFJ,
  k_REG_SALA,
  k_EJE_CONT,
  k_MOD_ALID,
  k_FUE_LABO,
  k_PEN_TIPO,
  k_cod_empl,
  k_DtfNomEmpl,
  k_DtfApeEmpl,
  k_cod_empr,
  k_cod_arbo,
  k_ide_arbo,
  k_rmt_nive,
  k_CLA_CATE,
  kContractFieldCount
};
constexpr const char* kContractFieldNames[] = {
    "nro_cont",   "DtfNmbCosto", "DtfNmbCarg", "fec_ingr", "fec_venc", "tip_cont", "sue_basi",
    "con_fij1",   "con_fij2",    "con_fij3",   "FEC_NOTR", "SEN_JUDI", "OTR_FUER", "FEC_INFU",
    "FEC_FIFU",   "REG_PENS",    "TIM_MESE",   "TIM_ANOS", "GAS_PERS", "ind_acti", "tip_sala",
    "TIP_CNFJ",   "REG_SALA",    "EJE_CONT",   "MOD_ALID", "FUE_LABO", "PEN_TIPO", "cod_empl",
    "DtfNomEmpl", "DtfApeEmpl",  "cod_empr",   "cod_arbo", "ide_arbo", "rmt_nive", "CLA_CATE"};

// Switches the list's controls off and keeps its row while the report walks
// it; both come back however the walk ends.
class TListWalk {
 public:
  // The bookmark is taken while the user's row is still current, before the walk moves away from
  // it.
  explicit TListWalk(data::TDataSet& set) : set_(set), bookmark_(set.GetBookmark()) {
    set_.DisableControls();
  }
  ~TListWalk() {
    // The row is restored before the controls are switched on again, so they come back already on
    // the user's row. An empty set has no row to return to.
    if (!set_.IsEmpty()) set_.GotoBookmark(bookmark_);
    set_.EnableControls();
  }
  // A copy would restore the row and enable the controls a second time, against a single disable.
  TListWalk(const TListWalk&) = delete;
  TListWalk& operator=(const TListWalk&) = delete;

 private:
  // Held by reference, so the data set must outlive the walk.
  data::TDataSet& set_;
  data::TBookmark bookmark_;
};

}  // namespace

// What ScriptBeforeContract works out for one contract and MasterData prints. Each contract starts
// from a fresh row, so a text that does not apply stays empty and nothing carries over from the
// contract before.
struct TDtmReportes::TScriptRow {
  std::string gStActividad, gStTipSala, gStTipPago, gStTipSalaMmo, gStTipoPagoMmo;
  std::string GastosPersonal, Ejecucion, ModalidadCaption, Modalidad, Fuero;
  std::string CotizanteCaption, Cotizante;
  // These two switches add or drop a whole line of the band, unlike an empty text, which leaves
  // its framed cell in place.
  bool RegimenPensionVisible = false;
  bool TiempoContratoVisible = false;
};

TDtmReportes::TDtmReportes() {
  SetName("DtmReportes");
}

// Keeps plain pointers to the data module, its sets and the window, so these must stay alive for
// as long as reports are made from them.
void TDtmReportes::Attach(contracts::TDtmNmContr& dtm, contracts::IContractWindow& window) {
  dtm_ = &dtm;
  window_ = &window;
  frxDtsGnEmpre.DataSet = &dtm.QryGnEmpre();
  frxDtsNmContr.DataSet = &dtm.QryNmContr();
  frxDtsNmPectr.DataSet = &dtm.DataSet("QryNmPectr");
  // Emptied first, so that attaching again does not leave the old pointers in front, where the
  // field indexes would still find them. Each pointer follows its data set's current row, which is
  // why resolving the fields once is enough for a whole walk.
  fields_.clear();
  for (const char* name : kContractFieldNames)
    fields_.push_back(&dtm.QryNmContr().FieldByName(name));
}

// The index is not checked, so Attach must have filled the list before any field is read.
const data::TField& TDtmReportes::Field(size_t field) const {
  return *fields_[field];
}

// "P" opens the preview, "R" and "B" both go to the PDF file, and another code does nothing.
void TDtmReportes::GenerarReporte(const std::string& pStTipSalRpt) {
  if (pStTipSalRpt == "P") {
    // The layout comes before the window is built, because the window's constructor already shows
    // the first page.
    PrepareReport();
    TFrmVistaPrevia preview(*this);
    preview.ShowModal();
  } else if (pStTipSalRpt == "R" || pStTipSalRpt == "B") {
    ImprimirReporte();
  }
}

void TDtmReportes::ImprimirReporte() {
  if (!Attached()) throw rt::Exception("TDtmReportes: no contracts data module attached");
  if (!frxPDFPrint) throw rt::Exception("La impresión a PDF no está disponible");
  const std::string path = ui::Application().Dialogs().SaveFile(
      "Imprimir a PDF", "RptNmContr.pdf", "pdf", "Documento PDF (*.pdf)|*.pdf");
  // An empty path means that no file was chosen; leaving here keeps the document of the last
  // layout as it was.
  if (path.empty()) return;
  // The folder is checked before the output is opened, so a wrong path is reported before any
  // layout work. A bare file name has an empty parent path and skips the check.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder))
    throw rt::Exception("La carpeta " + folder.string() + " no existe");
  // The output is created on an empty document that already has its title, since the pages come
  // later from LayOut. LayOut assigns a new value to this same member, so a reference to it stays
  // valid.
  rpt_nm_contr_ = report::TReportDocument{};
  rpt_nm_contr_.Title = kReportTitle;
  const std::unique_ptr<report::IReportOutput> file = frxPDFPrint(rpt_nm_contr_, path);
  // LayOut gets the progress object as its output, in front of the file. Finish runs after the
  // last band; if the layout raises an error, it is not reached.
  TPrintProgress progress(*file);
  LayOut(&progress);
  progress.Finish();
}

// Printing from the preview is the same PDF export of the pages already laid out. ImprimirReporte,
// by contrast, lays the report out anew while writing.
void TDtmReportes::Imprimir() {
  ExportarPdf();
}

void TDtmReportes::ExportarPdf() {
  if (!frxPDFExport1) throw rt::Exception("La exportación a PDF no está disponible");
  const std::string path = ui::Application().Dialogs().SaveFile(
      "Exportar a PDF", "RptNmContr.pdf", "pdf", "Documento PDF (*.pdf)|*.pdf");
  if (path.empty()) return;
  // Writes the document as it stands and lays nothing out, so PrepareReport must have run before.
  frxPDFExport1(rpt_nm_contr_, path);
}

// Gives the layout code the report variables by name. An unknown name is not an error: the variant
// comes back as it was constructed.
rt::Variant TDtmReportes::Value(const std::string& name) {
  rt::Variant value;
  RptNmContrGetValue(name, value);
  return value;
}

void TDtmReportes::RptNmContrGetValue(const std::string& VarName, rt::Variant& Value) {
  if (VarName == "gStCodUsua") {
    Value = window_->CodUsua();
  } else if (VarName == "gStNomProg") {
    Value = window_->NomProg();
  } else if (VarName == "gStNomDepe") {
    Value = NombreDependencia();
  } else if (VarName == "gStTipCate") {
    Value = TextOf(kCategoria, Field(k_CLA_CATE).AsString());
  } else if (VarName == "gStPelmTQN") {
    Value = window_->PelmfTQN();
  }
  // The filter text is worked out again at each request from the contract set, its server and the
  // company's code and country, both narrowed to 16 bits. Summary asks for it once per layout.
  if (VarName == "gStFiltQBE") {
    const data::TDataSet& company = *frxDtsGnEmpre.DataSet;
    TZAnFiltro filter;
    Value = filter.AnalizarFiltro(dtm_->QryNmContr().RemoteServer(), dtm_->QryNmContr(),
                                  static_cast<int16_t>(company.FieldByName("COD_EMPR").AsInteger()),
                                  static_cast<int16_t>(company.FieldByName("PAI_EMPR").AsInteger()),
                                  "WHERE");
  }
  // This right becomes a boolean here, while "gStPelmTQN" is passed on as the window gives it and
  // is compared with "S" by its reader.
  if (VarName == "gBoZ0000292") Value = dtm_->VerPelmFlags("Z0000292").AsString() == "S";
}

std::string TDtmReportes::NombreDependencia() {
  data::TClientDataSet& levels = dtm_->DataSet("QryGnAnive");
  // Closed before the parameters change, so that Open runs the query with the values of the
  // current contract. MasterData asks for this name once per contract, so a list of 200 contracts
  // opens this set 200 times.
  levels.Close();
  data::TParams& params = levels.Params();
  params.ParamByName("PSM_COD_EMPR").SetAsSmallInt(Field(k_cod_empr).AsInteger());
  params.ParamByName("PSM_COD_ARBO").SetAsSmallInt(Field(k_cod_arbo).AsInteger());
  params.ParamByName("PST_IDE_ARBO").SetAsString(Field(k_ide_arbo).AsString());
  params.ParamByName("PIN_RMT_ANIV").SetAsInteger(Field(k_rmt_nive).AsInteger());
  levels.Open();
  if (levels.IsEmpty()) return {};
  // Just the first row counts; when the query finds none, the cell is left empty.
  levels.First();
  return levels.FieldByName("NOM_NIVE").AsString();
}

// Reads the contract row the walk stands on, and company_ for the country and entity type, so
// LayOut must have filled company_ before.
TDtmReportes::TScriptRow TDtmReportes::ScriptBeforeContract() {
  const auto text = [&](size_t field) { return Field(field).AsString(); };
  const int country = company_.Country;
  TScriptRow row;
  row.GastosPersonal = TextOf(kGastosPersonal, text(k_GAS_PERS));
  row.gStActividad = TextOf(kActividad, text(k_ind_acti));
  row.gStTipSala = TextOf(kTipoSalario, text(k_tip_sala));
  const std::string termKind = text(k_TIP_CNFJ);
  row.gStTipSalaMmo = termKind == "S" || termKind == "H" ? "Honorarios" : "Sueldo Básico";
  // An entity type other than "P" and "R" leaves both the caption and the value of this column
  // empty; MasterData still prints the two cells, which keeps the other columns in place.
  const std::string& entity = company_.Entity;
  if (entity == "P") {
    row.gStTipoPagoMmo = "Régimen Salarial";
    row.gStTipPago = TextOf(kRegimenAcogido, text(k_REG_SALA));
  } else if (entity == "R") {
    row.gStTipoPagoMmo = "Tipo de pago";
    row.gStTipPago = TextOf(kTipoPago, text(k_REG_SALA));
  }
  const std::string execution = text(k_EJE_CONT);
  row.Ejecucion = TextOf(kEjecucion, execution);
  // The modality goes with execution "T". For the others its caption and text stay empty, even if
  // the contract holds a MOD_ALID code.
  if (execution == "T") {
    row.ModalidadCaption = "Modalidad :";
    row.Modalidad = TextOf(kModalidad, text(k_MOD_ALID));
  }
  // The right is asked for just when the term kind is "F", as the second test is skipped
  // otherwise.
  row.TiempoContratoVisible = termKind == "F" && Value("gBoZ0000292").AsBoolean();
  row.Fuero = TextOf(kFueros, text(k_FUE_LABO));
  const data::TField& pensionType = Field(k_PEN_TIPO);
  // A null type becomes -1, which no table holds, and prints nothing. Reading it as 0 would print
  // "0. Excluido", since 0 is a real code.
  const int code = pensionType.IsNull() ? -1 : static_cast<int>(pensionType.AsInteger());
  if (country == 4) {
    row.CotizanteCaption = "Tipo De Trabajador";
    row.Cotizante = CotizanteOf(kTrabajadorPais4, code, country);
  } else {
    row.CotizanteCaption = "Tipo de Cotizante/Pensión";
    row.Cotizante = CotizanteOf(kCotizantes, code, country);
  }
  row.RegimenPensionVisible = country == 1;
  return row;
}

report::TBand TDtmReportes::PageHeader(int page) const {
  // Read once per page, so the date and the hour of one header belong to the same moment, though
  // later pages may show a later hour.
  const rt::TDateTime now = rt::Now();
  report::TBand band;
  band.Kind = report::TBandKind::PageHeader;
  // The right column starts at 146.925 and is 48.975 wide. With a logo the left texts start at 30
  // and are 116.925 wide; without one they start at 0 and use all the room up to the right column.
  const double right = kWidth * 0.75;
  // The company logo at the left of the header's three lines.
  const double logo = company_.Logo.empty() ? 0 : kLogoWidth;
  if (logo > 0)
    band.Cells.push_back(
        {.Left = 0, .Top = 0, .Width = logo, .Height = kLine * 3, .Image = company_.Logo});
  // Adds one header line of two unframed cells and moves the height down, so the three calls below
  // set the order of the lines. They fill the 15 units the logo covers.
  const auto line = [&](std::string left, bool bold, std::string rightText) {
    band.Cells.push_back({.Left = logo,
                          .Top = band.Height,
                          .Width = right - logo,
                          .Height = kLine,
                          .Text = std::move(left),
                          .Bold = bold});
    band.Cells.push_back({.Left = right,
                          .Top = band.Height,
                          .Width = kWidth - right,
                          .Height = kLine,
                          .Text = std::move(rightText),
                          .Align = report::TAlign::Right});
    band.Height += kLine;
  };
  line(company_.Name, true, "Página: " + std::to_string(page));
  line("NIT: " + company_.Nit, false, "Fecha: " + rt::FormatDateTime("dd/mm/yyyy", now));
  line("Nómina - Reporte Contratos", true, "Hora: " + rt::FormatDateTime("hh:nn:ss", now));
  // An empty line parts the header from the first band, for a total height of 20.
  band.Height += kLine;
  return band;
}

// Names the employee of the current contract row, so it has to be built while the walk stands on
// the first contract of that employee.
report::TBand TDtmReportes::GroupHeader() const {
  report::TBand band;
  band.Kind = report::TBandKind::GroupHeader;
  band.Cells.push_back({.Left = 0,
                        .Top = 0,
                        .Width = kWidth,
                        .Height = kLine,
                        .Text = "Identificación: " + Field(k_cod_empl).AsString() + " " +
                                Field(k_DtfNomEmpl).AsString() + " " +
                                Field(k_DtfApeEmpl).AsString(),
                        .Bold = true,
                        .Align = report::TAlign::Center});
  // Half a line more than the text needs, which leaves a gap of 2.5 above the contract.
  band.Height = kLine * 1.5;
  return band;
}

// Builds the whole block of one contract. The 14 fixed lines and the closing blank line make it 75
// high, and each optional line adds 5, up to 85.
report::TBand TDtmReportes::MasterData(const TScriptRow& row) {
  const auto text = [&](size_t field) { return Field(field).AsString(); };
  // Amounts and the expiry date print only with the user's view right.
  const auto granted = [&](const char* flag) { return dtm_->RightGrants(flag); };
  // Without the right the amount gives way to an empty text, but the cell stays, so the line keeps
  // its columns.
  const auto money = [&](size_t field, const char* flag) {
    return granted(flag) ? rt::FormatMoney(Field(field).AsFloat()) : std::string();
  };

  report::TBand band;
  band.Kind = report::TBandKind::MasterData;
  // Captions and values are separate lines that align just because both have the same number of
  // equal cells, here six of 32.65. A column added to one must be added to the other.
  AddLine(band, {Caption("Contrato"), Caption("Centro Costo"), Caption("Cargo"), Caption("Inicio"),
                 Caption("Vencimiento"), Caption("Tipo Contrato")});
  AddLine(band, {{text(k_nro_cont)},
                 {text(k_DtfNmbCosto)},
                 {text(k_DtfNmbCarg)},
                 {DateText(Field(k_fec_ingr))},
                 {granted("PER_VSFV") ? DateText(Field(k_fec_venc)) : std::string()},
                 {text(k_tip_cont)}});
  AddLine(band, {Caption("Actividad"), Caption("Tipo Salario"), Caption(row.gStTipoPagoMmo),
                 Caption("Dependencia")});
  AddLine(band, {{row.gStActividad},
                 {row.gStTipSala},
                 {granted("PER_VIRS") ? row.gStTipPago : std::string()},
                 {Value("gStNomDepe").AsString()}});
  // Caption and amount alternate on this line, and each amount has a view right of its own, so one
  // can be blank while its neighbours print.
  AddLine(band, {Caption(row.gStTipSalaMmo + ":"),
                 {money(k_sue_basi, "PER_VIES")},
                 Caption("Otros: "),
                 {money(k_con_fij1, "PER_VIE1")},
                 {money(k_con_fij2, "PER_VIE2")},
                 {money(k_con_fij3, "PER_VIE3")}});
  AddLine(band, {Caption("Gastos de Personal")});
  AddLine(band, {{row.GastosPersonal}});
  // Country 11 shows the retirement notice date to everyone; elsewhere it takes the user's right.
  // Without it the caption and the date are both blank, so the line keeps two cells.
  const bool notice = company_.Country == 11 || Value("gStPelmTQN").AsString() == "S";
  AddLine(band, {Caption("Clasificación de Catedra"),
                 Caption(notice ? "Fecha Notificación de Retiro" : "")});
  // The category text is a value, though it is built with Caption and so prints in bold.
  AddLine(band, {Caption(Value("gStTipCate").AsString()),
                 {notice ? DateText(Field(k_FEC_NOTR)) : std::string()}});
  AddLine(band, {Caption("Sentencia Judicial Planilla Integradora :"),
                 {text(k_SEN_JUDI)},
                 Caption("Ejecución del Contrato :"),
                 {row.Ejecucion},
                 Caption(row.ModalidadCaption),
                 {row.Modalidad}});
  AddLine(
      band,
      {Caption("Fuero Laboral : "), {row.Fuero}, Caption("Otro Fuero Lab : "), {text(k_OTR_FUER)}});
  const report::TAlign center = report::TAlign::Center;
  AddLine(band, {{.Text = "Fecha Inicio Fuero Laboral : ", .Bold = true, .Align = center},
                 {.Text = DateText(Field(k_FEC_INFU)), .Align = center},
                 {.Text = "Fecha Final Fuero Laboral : ", .Bold = true, .Align = center},
                 {.Text = DateText(Field(k_FEC_FIFU)), .Align = center}});
  AddLine(band, {Caption(row.CotizanteCaption)});
  AddLine(band, {{row.Cotizante}});
  if (row.RegimenPensionVisible)
    AddLine(band, {Caption("Régimen de Pensión:"), {TextOf(kRegimenPension, text(k_REG_PENS))}});
  if (row.TiempoContratoVisible)
    AddLine(band, {Caption("Tiempo de contrato en meses :"),
                   {text(k_TIM_MESE)},
                   Caption("Tiempo de contrato en años :"),
                   {text(k_TIM_ANOS)}});
  // A blank line keeps this contract apart from what follows.
  band.Height += kLine;
  return band;
}

report::TBand TDtmReportes::Summary(int count) {
  report::TBand band;
  band.Kind = report::TBandKind::Summary;
  AddLine(band, {Caption("Total Registros de Detalle :"), {std::to_string(count)}});
  // A filter that is empty or just blanks ends the report at the record count, with no filter
  // heading.
  const std::string filter = Value("gStFiltQBE").AsString();
  if (rt::Trim(filter).empty()) return band;
  AddLine(band, {Caption("Filtros de información QBE")});
  // The filter text stretches to the lines it needs, about 110 characters each.
  const double lines = std::max<double>(1, static_cast<double>((filter.size() + 109) / 110));
  // The line count is rounded up so that a part line still gets room: 110 characters give 219 /
  // 110 = 1 line, 111 give 220 / 110 = 2, and 250 give 359 / 110 = 3, a cell 15 high. The length
  // is in bytes, so letters stored in several bytes count more than once.
  band.Cells.push_back({.Left = 0,
                        .Top = band.Height,
                        .Width = kWidth,
                        .Height = kLine * lines,
                        .Text = filter,
                        .Frame = true});
  band.Height += kLine * lines;
  return band;
}

void TDtmReportes::PrepareReport() {
  if (!Attached()) throw rt::Exception("TDtmReportes: no contracts data module attached");
  // With no output the pages go just to the document, which is what the preview reads.
  LayOut(nullptr);
}

void TDtmReportes::LayOut(report::IReportOutput* output) {
  data::TDataSet& contract = *frxDtsNmContr.DataSet;
  const data::TDataSet& company = *frxDtsGnEmpre.DataSet;
  // The whole structure is replaced, which also empties Logo. A company set without the BMP_REPO
  // column therefore prints no logo, not the one left from an earlier layout.
  company_ = {.Country = static_cast<int>(company.FieldByName("PAI_EMPR").AsInteger()),
              .Entity = company.FieldByName("TIP_ENTI").AsString(),
              .Name = company.FieldByName("NOM_EMPR").AsString(),
              .Nit = company.FieldByName("NIT_EMPR").AsString()};
  if (const data::TField* logo = company.FindField("BMP_REPO")) company_.Logo = logo->AsString();
  rpt_nm_contr_ = report::TReportDocument{};
  rpt_nm_contr_.Title = kReportTitle;
  // The header is built through this callback as pages need it, so company_ must be complete
  // before the builder gets its first band.
  report::TReportBuilder builder(
      rpt_nm_contr_, [this](int page) { return PageHeader(page); }, output);
  int count = 0;
  // A closed or empty list is not an error: the report then holds the summary with a count of 0.
  // The walk ends with this block, so the user's row is back before Summary runs.
  if (contract.Active() && !contract.IsEmpty()) {
    TListWalk walk(contract);
    const data::TField& employee = Field(k_cod_empl);
    std::string lastEmployee;
    for (contract.First(); !contract.Eof(); contract.Next()) {
      const std::string code = employee.AsString();
      // A heading is printed when the employee differs from the row before, so it depends on the
      // list's order: codes 5, 5, 8, 5 give three headings. The test on count covers a first
      // contract whose code is empty and so equals the initial lastEmployee.
      if (count == 0 || code != lastEmployee) builder.Add(GroupHeader());
      lastEmployee = code;
      builder.Add(MasterData(ScriptBeforeContract()));
      ++count;
    }
  }
  builder.Add(Summary(count));
  builder.Finish();
}

// The window keeps a reference to the reports object, which must outlive it; GenerarReporte shows
// it modally and drops it on return.
TFrmVistaPrevia::TFrmVistaPrevia(TDtmReportes& reports)
    : MemPagina(CreateIn<ui::TMemo>("MemPagina", *this)),
      LblPagina(CreateIn<ui::TLabel>("LblPagina", *this)),
      BtnAnterior(CreateIn<ui::TButton>("BtnAnterior", *this)),
      BtnSiguiente(CreateIn<ui::TButton>("BtnSiguiente", *this)),
      BtnImprimir(CreateIn<ui::TButton>("BtnImprimir", *this)),
      BtnExportar(CreateIn<ui::TButton>("BtnExportar", *this)),
      BtnCerrar(CreateIn<ui::TButton>("BtnCerrar", *this)),
      reports_(reports) {
  SetName("FrmVistaPrevia");
  SetCaption("Vista Previa");
  BtnAnterior.SetCaption("Anterior");
  BtnSiguiente.SetCaption("Siguiente");
  BtnImprimir.SetCaption("Imprimir");
  BtnExportar.SetCaption("Exportar PDF");
  BtnCerrar.SetCaption("Cerrar");
  BtnCerrar.SetModalResult(ui::mrOk);
  BtnCerrar.SetCancel(true);
  // The handlers pass the neighbouring page number unchecked, because MostrarPagina brings it into
  // range.
  BtnAnterior.OnClick = [this](ui::TControl&) { MostrarPagina(page_ - 1); };
  BtnSiguiente.OnClick = [this](ui::TControl&) { MostrarPagina(page_ + 1); };
  BtnImprimir.OnClick = [this](ui::TControl&) {
    ui::Application().RunUserAction([this] { reports_.Imprimir(); });
  };
  BtnExportar.OnClick = [this](ui::TControl&) {
    ui::Application().RunUserAction([this] { reports_.ExportarPdf(); });
  };
  // Comes last: it fills the text and sets the state of the two page buttons, which need the
  // controls in place.
  MostrarPagina(0);
}

void TFrmVistaPrevia::MostrarPagina(int page) {
  const int pages = static_cast<int>(reports_.RptNmContr().Pages.size());
  // The upper bound is kept at 0 or more because clamp needs a range that is not reversed, and an
  // empty document would give -1. Pages count from 0 here and from 1 in the label: of 3 pages, a
  // request for page 3 becomes 2 and shows "Página 3 de 3".
  page_ = std::clamp(page, 0, std::max(pages - 1, 0));
  MemPagina.Lines().Assign(pages ? reports_.RptNmContr().PageLines(page_)
                                 : std::vector<std::string>{});
  LblPagina.SetCaption("Página " + std::to_string(page_ + 1) + " de " + std::to_string(pages));
  // Both buttons go off at their end of the document, and both are off when it has one page or
  // none.
  BtnAnterior.SetEnabled(page_ > 0);
  BtnSiguiente.SetEnabled(page_ + 1 < pages);
}

}  // namespace module
