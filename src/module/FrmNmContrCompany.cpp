// The contracts window's company change: cmbEmpresaChange reloads, in its
// fixed order, everything in the window and in the contracts data module that
// depends on the chosen company, and leaves the contract list empty until the
// person queries.
#include <string_view>

#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "rt/StringList.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

// The read-only colour of the window ($E9E9E9).
constexpr ui::TColor kReadOnlyColour = 0xE9E9E9;

constexpr const char* kValesDeAlimentacion = "Vales de Alimentación";
constexpr const char* kReserveForce = "Integrante reserva fuerza aérea";

// The programs the window's labels open, in the server's order: each code in
// double quotes, a comma alone after ZNmTnomi, ZNmcuent and ZNmPesun.
constexpr std::string_view kProgramCodes =
    R"("ZNmTurno", "ZNmGrtur", "ZGnCcost", "ZNmCentp", "ZNmTnomi","ZNmGprot", )"
    R"("ZNmEscar", "ZBiArbol", "ZNmMdeja", "ZNmcuent","ZNmHsuel", "ZSoAreas", )"
    R"("ZNmCofle", "ZBiEmple", "ZAcPlant", "ZBiCargo", "ZBiEmple", "ZNmCarel", )"
    R"("ZNmHocof", "ZNmPesun","ZNmConar", "ZNmCnobr")";
static_assert(kProgramCodes.size() == 259);

// The labels that open those programs, by position.
constexpr std::string_view kProgramLabels[] = {
    "Label44",     "Label45",    "Label21",     "Label19", "Label22",    "Label23",
    "Label32",     "Label5",     "Label26",     "Label29", "lblSueBasi", "Label49",
    "Label52",     "Label1",     "lblRmt_plan", "Label18", "Label51",    "LblCodCare",
    "LblZNmHocof", "LabelSunat", "Label83",     "Label67",
};

// The help keys of the labels, in their order.
struct THelpKey {
  std::string_view Label;
  std::string_view Key;
  std::string_view SecondKey;
  bool OnlyWithRecords;
};
constexpr THelpKey kHelpKeys[] = {
    {"Label67", "COD_EMPL", "cod_empl", false},
    {"Label51", "cod_empl", "cod_frep", false},
    {"Label29", "cod_empl;nro_cont", "cod_empl;nro_cont", true},
    {"Label49", "COD_AREA", "cod_area", false},
    {"LblCodCare", "COD_CARE", "COD_CARE", false},
    {"LblZNmHocof", "COD_EMPL;NRO_CONT", "COD_EMPL;NRO_CONT", false},
    {"LabelSunat", "COD_EMPL;NRO_CONT", "cod_empl;nro_cont", false},
    {"Label83", "COD_EMPL", "cod_empl", false},
};

// The union choices: with "Z0000050" = "S" the indicator is the food-voucher
// plan; the values of DBRG8 stay N, C, S, P.
struct TUnionChoices {
  const char* Label;
  const char* Caption;
  std::initializer_list<std::string> Items;
  std::initializer_list<std::string> PickList;
};
const TUnionChoices kFoodVouchers = {
    kValesDeAlimentacion,
    kValesDeAlimentacion,
    {"Médicos Sal.Fijo", "Flexible Integral", "Med. Gen. Sal. Variable", "Med. Ped. Sal. Variable"},
    {"N. Médicos Sal.Fijo", "C. Flexible Integral", "S. Med. Gen. Sal. Variable",
     "P. Med. Ped. Sal. Variable"},
};
const TUnionChoices kUnion = {
    "Indicador Sindicato",
    "Sindicato",
    {"Ninguno", "Convencionado", "Sindicalizado", "Pacto Colectivo"},
    {"N. Ninguno", "C. Convencionado", "S. Sindicalizado", "P. Pacto Colectivo"},
};

constexpr const char* kTimeFields[] = {"TIM_MESE", "TIM_ANOS"};

suite::TDtmGnArbol& TreeModule() {
  if (!suite::DtmGnArbol)
    throw rt::Exception("TFrmNmContr: the organisation-tree module is not loaded");
  return *suite::DtmGnArbol;
}

const suite::TDtmGnLibre& GeneralUtilities() {
  if (!suite::DtmGnLibre) throw rt::Exception("TFrmNmContr: the general utilities are not loaded");
  return *suite::DtmGnLibre;
}

}  // namespace

void TFrmNmContr::cmbEmpresaChange(ui::TComponent* sender) {
  // History rows a failed post-save apply left for a stored contract of the
  // company being left go first (or a warning says they wait).
  dtm_.ApplyLeftoverHistories();
  // 1. The master form's own change: the application's tag holds the company.
  TfrmFormaMaestro::cmbEmpresaChange(sender);
  // A later step that fails leaves the list of the earlier company closed,
  // so that no contract of it is shown under the new company.
  try {
    ReloadCompany();
  } catch (...) {
    dtm_.QryNmContr().Close();
    throw;
  }
}

void TFrmNmContr::ReloadCompany() {
  // 2. The company row.
  ReabrirConEmpresa(dtm_.QryGnEmpre());
  auto flag = [this](const char* code) { return dtm_.VerPelmFlags(code).AsString(); };
  data::TDataSet& contract = dtm_.QryNmContr();
  // 3. Variables of the report and the front end.
  gStPelmfTQN = flag("Z0000224");
  gStPelmf400 = flag("Z0000400");
  // 4. The union indicator may be the food-voucher plan.
  gStZ0000050 = flag("Z0000050");
  if (gStZ0000050 == "S") contract.FieldByName("ind_sind").SetDisplayLabel(kValesDeAlimentacion);
  // 5. Every page control on its first page.
  ShowFirstPages();
  // 6. The company's data sets.
  try {
    OpenCompanyDataSets();
  } catch (const std::exception& error) {
    throw rt::Exception(std::string("Problemas Abriendo Consultas En Base de Datos!!.\r") +
                        error.what());
  }
  // 7. The staffing-plan controls.
  ShowSeatControlsOfCompany();
  // 8. The fixed-concept pages.
  ConFijo();
  // 9. The company's social-security entity kind.
  dtm_.gInTipEntidad = dtm_.TipoEntidad();
  // 10. The reserve-force wording.
  ApplyReserveForce();
  // 11. The salary-regime group by the company's entity kind.
  ApplyEntityKind();
  // 12. The staffing-plan seat editor.
  z0000006_ = flag("Z0000006");
  DBEdtRmtPlan.SetEnabled(z0000006_ != "S");
  DBEdtRmtPlan.SetColor(kReadOnlyColour);
  // 13. Seniority values and the related-position label.
  ApplySeniorityValues();
  // 14. The unpaid-leave switch.
  pelmf036_ = flag("Z0000036");
  // 15. The union choices.
  gStZ0000050 = flag("Z0000050");
  SetUnionChoices();
  // 16. With the company's country, as the window keeps it.
  gStPelmfLaborCont = flag("Z0000111");
  pais_empresa_ = PaisEmpresa();
  // 17. The country front end.
  CambiarFrontEnd();
  // 18. The installation's captions.
  TraducirFormularios();
  // 19. The contract list opens empty.
  if (!suite::gBoParametro) ArmContractList();
  // 20. The customer-edition switch.
  dtm_.gStPelmfQDV = flag("Z0000070");
  // 21. The programs the labels open.
  AssignProgramLinks();
  // 22. The help keys.
  CreateHelpKeys();
  // 23. The company's payroll defaults.
  GeneralUtilities().ReConsultar(dtm_.DataSet("QryNmPadef"),
                                 {rt::Variant(ui::Application().Tag())});
  // 24. Switches of the contract rules.
  dtm_.gBoPelmZ209 = flag("Z0000231") == "S";
  dtm_.gStPelmZ257 = flag("Z0000257");
  // 25. The contract-time columns.
  ShowTimeColumns();
  // 26. The job-protection choices.
  LlenarFuerosLaborales();
  // 27. Configuration variable "Z0000402".
  dtm_.LeePelmFlagZ0000402();
  // 28. The pension regime, for country 1 only.
  ShowPensionRegime();
  // 29. The social-security lists.
  LlenarListasSeguridadSocial();
}

void TFrmNmContr::ReabrirConEmpresa(data::TClientDataSet& dataSet) {
  dataSet.Close();
  dataSet.Params()[0].SetAsSmallInt(ui::Application().Tag());
  dataSet.Open();
}

void TFrmNmContr::ShowFirstPages() {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* pages = dynamic_cast<ui::TPageControl*>(&Component(i)))
      pages->SetActivePageIndex(pages->PageCount() ? 0 : -1);
}

void TFrmNmContr::OpenCompanyDataSets() {
  const int64_t company = ui::Application().Tag();
  TreeModule().AbrirArbol(DCOMCnction(), static_cast<int>(company), "BI");
  data::TClientDataSet& security = dtm_.DataSet("QryGnPsegu");
  security.Open();
  dtm_.gBoAdiCont = security.FieldByName("ADI_CONT").AsString() == "S";
  dtm_.gBoPerMous = security.FieldByName("PER_MOUS").AsString() == "S";
  security.Close();
  dtm_.gIntCod_arbo = 0;
  // Of these, the salary, career and position histories open empty by
  // their own statements, ready for the rows a save appends.
  for (const char* name :
       {"QryNmVaria", "QryNmHSuel", "QryBiHvint", "QryNmHiCar", "QryNmDisrf", "QryNmParco"})
    ReabrirConEmpresa(dtm_.DataSet(name));
  ReabrirConEmpresa(dtm_.DataSet("QryNmParam"));
  gBoListaCargo = false;
  gBoListaCentro = false;
  gBoListaGrupo = false;
  if (dtm_.gBoDistri) ReabrirConEmpresa(dtm_.DataSet("QryIcArbol"));
}

void TFrmNmContr::ShowSeatControlsOfCompany() {
  data::TClientDataSet& parameters = dtm_.DataSet("QryNmParam");
  ui::TControl* const seatControls[] = {&DBEdtRmtPlan, &Label64, &ZPFRmtPlan};
  const bool none = parameters.IsEmpty();
  const bool byButton = !none && parameters.FieldByName("TIP_PLAN").AsString() == "N";
  for (ui::TControl* control : seatControls) control->SetVisible(!none && !byButton);
  SpdBttnPlanta.SetVisible(byButton);
}

void TFrmNmContr::ApplyReserveForce() {
  double members = 0;
  try {
    members = rt::StrToFloat(dtm_.VerPelmFlags("Z0000059").AsString());
  } catch (const std::exception&) {
    throw rt::Exception("Problemas Leyendo Pelmflag : Z0000059");
  }
  if (members <= 0) return;
  dtm_.QryNmContr().FieldByName("man_turn").SetDisplayLabel(kReserveForce);
  auto& checkBox = NamedControl<ui::TControl>("DBCB2");
  checkBox.SetCaption(kReserveForce);
  checkBox.SetLeft(430);
  checkBox.SetWidth(225);
}

void TFrmNmContr::ApplyEntityKind() {
  const std::string kind = rt::Trim(dtm_.QryGnEmpre().FieldByName("TIP_ENTI").AsString());
  if (kind.empty()) return;
  const std::string letter = rt::UpperCase(kind.substr(0, 1));
  if (letter == "P") {
    DBRGTpReg.SetCaption(" Régimen salarial ");
    DBRGTpReg.Items().Assign({"Acogido", "No acogido"});
  } else if (letter == "R") {
    DBRGTpReg.SetCaption(" Tipo de pago ");
    DBRGTpReg.Items().Assign({"Completo", "Por horas"});
  }
  dtm_.QryNmContr().FieldByName("REG_SALA").SetDisplayLabel(rt::Trim(DBRGTpReg.Caption()));
}

void TFrmNmContr::ApplySeniorityValues() {
  z0000018_ = dtm_.VerPelmFlags("Z0000018").AsString();
  auto& label = NamedControl<ui::TLabel>("LblCodCare");
  // Seniority dates are computed exactly for the companies with seniority
  // rules, recomputed at every change.
  calcula_fec_anti_ = z0000018_ == "0" ? "" : "S";
  if (z0000018_ == "0") {
    flag_z0000018_.clear();
    label.SetCaption("Cargo Relacionado");
    return;
  }
  flag_z0000018_ = "S";
  z0000019_ = static_cast<int>(rt::StrToInt(dtm_.VerPelmFlags("Z0000019").AsString()));
  z0000017_ = dtm_.VerPelmFlags("Z0000017").AsString() == "S";
  label.SetCaption(z0000017_ ? "Jefatura" : "Cargo Relacionado");
}

void TFrmNmContr::SetUnionChoices() {
  const TUnionChoices& choices = gStZ0000050 == "S" ? kFoodVouchers : kUnion;
  dtm_.QryNmContr().FieldByName("ind_sind").SetDisplayLabel(choices.Label);
  DBRG8.SetCaption(choices.Caption);
  DBRG8.Items().Assign(choices.Items);
  const int column = NumCol("ind_sind");
  if (column < 0) return;
  DBGFrm.Column(column).PickList().Assign(choices.PickList);
}

void TFrmNmContr::TraducirFormularios() {
  Traducir(*this);
  // Of the module's data modules only the contracts data module has fields.
  std::vector<data::TDataSet*> dataSets;
  dataSets.reserve(dtm_.DataSets().size());
  for (const auto& dataSet : dtm_.DataSets()) dataSets.push_back(dataSet.get());
  Traducir("DtmNmContr", dataSets);
}

void TFrmNmContr::ArmContractList() {
  suite::SClientDataSet& contract = dtm_.QryNmContr();
  contract.Close();
  contract.SetCommandText(dtm_.gStQuery);
  DBQbe1.SetDataset(&contract);
  DBQbe1.Inicializar(suite::gBoUsuaAudi);
  const int64_t company = ui::Application().Tag();
  DBQbe1.SetEmpresa(std::to_string(company));
  DBQbe1.Zquery(company == 0 ? " WHERE 1=0" : " AND 1=0");
}

std::vector<std::string> TFrmNmContr::BuscarPathProgramas(std::string_view programs) {
  // The login text carries the password: it is handed to the server only and
  // is not kept, logged or shown.
  suite::TSecret login(suite::gStCodiUsua + " " + suite::gStPassUsua.Reveal() + " " +
                       suite::gStCodiEmpr + suite::gStTipoUsuario);
  std::vector<rt::Variant> args = {
      rt::Variant::Array{rt::Variant(std::string(programs))},
      rt::Variant(login.Reveal()),
      rt::Variant(suite::gStTipoUsuario),
      rt::Variant(suite::gStCodiUsua),
      rt::Variant(),
  };
  login.Wipe();
  DCOMCnction().CallMethod("BuscarPathProgramaArreglo", args);
  suite::gStTipoUsuario = args[2].AsString();
  suite::gStCodiUsua = args[3].AsString();
  if (!args[4].IsArray() || args[4].AsArray().empty())
    throw rt::Exception("BuscarPathProgramaArreglo no devolvió las rutas de los programas");
  rt::TStringList paths;
  paths.SetCommaText(args[4].AsArray()[0].AsString());
  std::vector<std::string> programPaths;
  programPaths.reserve(paths.Count());
  for (int i = 0; i < paths.Count(); ++i) programPaths.push_back(paths.Strings(i));
  return programPaths;
}

void TFrmNmContr::AssignProgramLinks() {
  const std::vector<std::string> programPaths = BuscarPathProgramas(kProgramCodes);
  std::vector<ui::TLabel*> labels;
  labels.reserve(std::size(kProgramLabels));
  for (std::string_view name : kProgramLabels) labels.push_back(&NamedControl<ui::TLabel>(name));
  ZInfoAyudaContratos.AsignarEventosMouseDown(labels, static_cast<int>(labels.size()) - 1,
                                              programPaths);
}

void TFrmNmContr::CreateHelpKeys() {
  const data::TDataSet* listed = TfrmFormaMaestro::dtsFrm.DataSet();
  const bool withRecords = listed && listed->Active() && !listed->IsEmpty();
  for (const THelpKey& key : kHelpKeys) {
    if (key.OnlyWithRecords && !withRecords) continue;
    ZInfoAyudaContratos.CrearLlavesInformacion(std::string(key.Key), std::string(key.SecondKey),
                                               &NamedControl<ui::TLabel>(key.Label));
  }
}

void TFrmNmContr::ShowTimeColumns() {
  const bool shown = dtm_.VerPelmFlags("Z0000292").AsString() == "S";
  rt::TStringList& excluded = DBQbe1.ExcluirCampos();
  for (const char* name : kTimeFields) {
    dtm_.QryNmContr().FieldByName(name).SetVisible(shown);
    const int column = GeneralUtilities().NumeroColumna(DBGFrm, name);
    if (column >= 0) DBGFrm.Column(column).SetVisible(shown);
    const int index = excluded.IndexOf(name);
    if (shown && index >= 0) excluded.Delete(index);
    if (!shown && index < 0) excluded.Add(name);
  }
}

void TFrmNmContr::ShowPensionRegime() {
  const bool shown = PaisEmpresa() == 1;
  dtm_.QryNmContr().FieldByName("REG_PENS").SetVisible(shown);
  const int column = NumCol("REG_PENS");
  if (column >= 0) DBGFrm.Column(column).SetVisible(shown);
  NamedControl<ui::TControl>("DBRGRegPens").SetVisible(shown);
}

}  // namespace module
