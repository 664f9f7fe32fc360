// Field validators of a contract's organisation, position and people: the
// position-state, work-centre, payroll-class, risk-area, cost-centre, group
// and position catalogues, the position's quota and salary bounds, the
// activity state, the employee and the people the contract points to, the
// related position and the organisation tree.
#include <string_view>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/FieldCatalogue.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/DtmGnArbol.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contracts {

namespace {

using data::TFieldType;

// For this country QryNmContrind_actiValidate skips its list of letters and accepts any activity
// state.
constexpr int16_t kPaisSinListas = 5;
constexpr std::string_view kActivityStates = "AIRPJB";
// The page of the contract window where a staffing-plan seat is chosen.
constexpr int kSeatPage = 3;

constexpr TCatalogueCheck kPositionStates = {
    "QryEStCarg",   "PSM_COD_EMPR",
    "PST_COD_ESCA", TFieldType::String,
    "cod_esca",     "Código de Estado de Cargo No Existe En la Base de Datos!!!"};
constexpr TCatalogueCheck kWorkCentres = {
    "QryNmCentp",   "PSM_COD_EMPR",
    "PSM_COD_CENP", TFieldType::SmallInt,
    "cod_cenp",     "Código de Centro de Trabajo No Existe En la Base de Datos!!!"};
constexpr TCatalogueCheck kPayrollClasses = {
    "QryBusNomi",         "PSM_COD_EMPR", "PSM_COD_TNOM",
    TFieldType::SmallInt, "cod_tnom",     "Clase de Nómina No Existe En la Base de Datos!!!"};
constexpr TCatalogueCheck kRiskAreas = {
    "QrySoAreas",   "PSM_COD_EMPR",
    "PIN_COD_AREA", TFieldType::Integer,
    nullptr,        "Código de Area no existe en la base de datos o no está activa."};
// Used through CatalogueHolds and not CheckCatalogue, because the code goes on to read the row of
// QryBusCarg: its activity, its places and its salary bounds. The position's validator therefore
// throws Message itself.
constexpr TCatalogueCheck kPositions = {
    "QryBusCarg",       "PSM_COD_EMPR", "PST_COD_CARG",
    TFieldType::String, "cod_carg",     "Código de Cargo No Existe En la Base de Datos!!!"};
constexpr TCatalogueCheck kCostCentres = {
    "QryCenCost",   "PSM_COD_EMPR",
    "PSM_COD_CCOS", TFieldType::SmallInt,
    "cod_ccos",     "Código de Centro de Costo No Existe En la Base de Datos!!!"};
constexpr TCatalogueCheck kProtectionGroups = {
    "QryBusGrup",   "PSM_COD_EMPR",
    "PSM_COD_GPRO", TFieldType::SmallInt,
    "cod_gpro",     "Código de Grupo de Prototipos No Existe En la Base de Datos!!!"};

constexpr const char* kQuotaExceededOnChoice =
    "Número de Plazas Ocupadas para éste Cargo. Sobrepasa el Cupo";
constexpr const char* kQuotaExceededOnReactivation =
    "Numero de Plazas Ocupadas para Este Cargo Sobrepasa el Cupo";

// The work centre that goes with a cost centre.
constexpr std::string_view kWorkCentreOfCostCentre =
    "SELECT COD_CENP\r\n"
    "  FROM NM_DCTCC\r\n"
    " WHERE COD_EMPR = :PCOD_EMPR\r\n"
    "   AND COD_CCOS = :PCOD_CCOS\r\n";

constexpr const char* kPensionerDates[] = {"LblFEC_CESAP", "DBEdtFEC_CESAP", "ZsfFEC_CESAP",
                                           "LblFEC_VACAP", "DBEdtFEC_VACAP", "ZsfFEC_VACAP"};

bool Inserting(const data::TDataSet& dataSet) {
  return dataSet.State() == data::TDataSetState::Insert;
}

bool Active(const data::TField& state) {
  return state.AsString() == "A";
}

// The company belongs to a group of companies (its open QryGnEmpre row).
bool CompanyOfGroup(TDtmNmContr& module) {
  // A company row that is closed or empty counts as no group, which keeps the stricter rules of
  // QryNmContrcod_frepValidate in force.
  const data::TClientDataSet& company = module.QryGnEmpre();
  return company.Active() && !company.IsEmpty() &&
         company.FieldByName("gru_empr").AsString() == "S";
}

}  // namespace

// --- Catalogues ---------------------------------------------------------------

void TDtmNmContr::QryNmContrcod_escaValidate(data::TField& sender) {
  CheckCatalogue(*this, kPositionStates, sender);
}

void TDtmNmContr::QryNmContrcod_cenpValidate(data::TField& sender) {
  CheckCatalogue(*this, kWorkCentres, sender);
}

void TDtmNmContr::QryNmContrcod_tnomValidate(data::TField& sender) {
  CheckCatalogue(*this, kPayrollClasses, sender);
}

void TDtmNmContr::QryNmContrcod_areaValidate(data::TField& sender) {
  CheckCatalogue(*this, kRiskAreas, sender);
}

// --- Activity state --------------------------------------------------------------

void TDtmNmContr::QryNmContrind_actiValidate(data::TField& sender) {
  const bool anyValue = HasWindow() && Window().gSmPaisEmpresa() == kPaisSinListas;
  const std::string value = sender.AsString();
  // The length is tested before value[0] is read, so an empty value is refused without being
  // indexed. "AI" is refused too, though both its letters are in the list.
  if (!anyValue && (value.size() != 1 || kActivityStates.find(value[0]) == std::string::npos))
    throw rt::Exception("Valor Invalido para este campo [ A, I, R, N, P, J, B ]");
  if (HasWindow()) MostrarFechasPensionados();
}

// Switches two sets of date controls by the kind of contract, so that the ordinary and the
// pensioner's dates do not show together. It needs a window, and a control the form does not have
// is skipped.
void TDtmNmContr::MostrarFechasPensionados() {
  const bool pensioners = EsContratoDePensionados();
  ui::TForm& form = Window().Form();
  auto show = [&form](std::initializer_list<const char*> names, bool visible) {
    for (const char* name : names)
      if (auto* control = dynamic_cast<ui::TControl*>(form.FindComponent(name)))
        control->SetVisible(visible);
  };
  // The ordinary dates show only to a user whose rights let him see them.
  show({"LblFEC_CESA", "DBEdtFEC_CESA", "ZsfFEC_CESA"}, !pensioners && RightGrants("PER_VIFC"));
  // The two ordinary dates have separate rights, so a user may see one without the other. For a
  // pensioner's contract both stay hidden whatever the rights.
  show({"LblFEC_VACA", "DBEdtFEC_VACA", "ZsfFEC_VACA"}, !pensioners && RightGrants("PER_VIFV"));
  for (const char* name : kPensionerDates)
    if (auto* control = dynamic_cast<ui::TControl*>(form.FindComponent(name)))
      control->SetVisible(pensioners);
}

void TDtmNmContr::QryNmContrind_actiChange(data::TField& sender) {
  suite::SClientDataSet& contract = QryNmContr();
  const std::string state = sender.AsString();
  // The question is left out for "I", for "R" and for a record being inserted. Going from "A" to
  // "P" in an edit asks, and a yes empties cod_mdej; going from "A" to "I" keeps it without
  // asking.
  if (state != "I" && state != "R" && !Inserting(contract) &&
      ui::MessageDlg("Desea Modificar el Motivo de Movimiento?", ui::TMsgDlgType::Confirmation,
                     ui::mbYesNo) == ui::mrYes)
    contract.FieldByName("cod_mdej").Clear();
  const data::TField& position = contract.FieldByName("cod_carg");
  // Going back to "A" is held to the same quota as choosing the position. Only an edit is checked
  // here; during an insert the check is left to QryNmContrcod_cargValidate.
  if (contract.State() == data::TDataSetState::Edit && Active(sender) && !position.IsNull() &&
      QuotaExceeded(position))
    throw rt::Exception(kQuotaExceededOnReactivation);
}

// --- Position, salary and cost centre --------------------------------------------

bool TDtmNmContr::HoldPosition(const data::TField& position) {
  // Puts QryBusCarg on the row of this position, for callers that read its columns next. The
  // result is false when the catalogue does not hold the position.
  data::TClientDataSet& positions = DataSet("QryBusCarg");
  const rt::Variant key(
      rt::Variant::Array{rt::Variant(CurrentCompanyCode()), rt::Variant(position.AsString())});
  // A row already loaded saves asking the catalogue again. The key values must stand in the order
  // of the column names, company first and position second.
  if (positions.Active() && positions.Locate("cod_empr;cod_carg", key)) return true;
  return CatalogueHolds(*this, kPositions, position);
}

// False means there is no objection, which includes positions that are not controlled or not
// found. HoldPosition has to run before NUM_CARG is read, since it is what moves QryBusCarg to the
// right row.
bool TDtmNmContr::QuotaExceeded(const data::TField& position) {
  if (!ControlaCargosOcupados() || !HoldPosition(position)) return false;
  const data::TField& places = DataSet("QryBusCarg").FieldByName("NUM_CARG");
  // An empty NUM_CARG means no limit, whereas 0 is a real limit that even a count of 0 reaches.
  if (places.IsNull()) return false;
  const suite::SClientDataSet& contract = QryNmContr();
  // The answer is already true when the places are full: with NUM_CARG 5, a count of 4 gives false
  // and a count of 5 gives true.
  return ContarOcupantesCargo(contract.FieldByName("nro_cont").AsString(), position.AsString(),
                              contract.FieldByName("cod_empl").AsFloat()) >= places.AsInteger();
}

void TDtmNmContr::QryNmContrcod_cargValidate(data::TField& sender) {
  if (sender.IsNull()) return;
  // The order matters: the lookup finds the row, IND_ACTI is read from it, and the occupants are
  // counted only for a position that exists and is active.
  if (!CatalogueHolds(*this, kPositions, sender)) throw rt::Exception(kPositions.Message);
  if (DataSet("QryBusCarg").FieldByName("IND_ACTI").AsString() != "A")
    throw rt::Exception("Cargo se encuentra inactivo En la Base de Datos!!!");
  if (QuotaExceeded(sender)) throw rt::Exception(kQuotaExceededOnChoice);
  suite::SClientDataSet& contract = QryNmContr();
  data::TField& costCentre = contract.FieldByName("cod_ccos");
  // During an edit a new position leaves the data that depend on the pair alone. If the cost
  // centre is still empty, QryNmContrcod_ccosValidate makes this call once one is given, and it
  // does so in any state.
  if (Inserting(contract) && !costCentre.IsNull()) AsignaDatosCargoCcosto(sender, costCentre);
}

void TDtmNmContr::QryNmContrsue_basiValidate(data::TField& sender) {
  const data::TField& position = QryNmContr().FieldByName("cod_carg");
  // Called for its effect, not its result: the bounds below are read from the row QryBusCarg
  // stands on.
  HoldPosition(position);
  EnlazarCargoBiAcarg();
  if (!ControlaSueldoCargo()) return;
  const data::TClientDataSet& positions = DataSet("QryBusCarg");
  const double salary = sender.AsFloat();
  const double highest = positions.FieldByName("SUE_MAXI").AsFloat();
  // A bound of 0 means none, and the bound itself is allowed: with SUE_MAXI 5000 a salary of 5000
  // passes and 5001 is refused.
  if (highest > 0 && highest < salary)
    throw rt::Exception("Sueldo Básico Excede el Sueldo Maximo asignado a este Cargo!!!");
  // The flag changes the source of the lower bound only; the upper one comes from QryBusCarg
  // either way.
  const double lowest = gBoActualizaNoAcogido
                            ? DataSet("QryBusACarg").FieldByName("SUE_BAS2").AsFloat()
                            : positions.FieldByName("SUE_BASI").AsFloat();
  if (lowest > 0 && lowest > salary)
    throw rt::Exception("Sueldo Básico Es Menor al Sueldo Básico asignado a este Cargo!!!");
}

void TDtmNmContr::QryNmContrcod_ccosValidate(data::TField& sender) {
  if (!sender.IsNull()) {
    if (!CatalogueHolds(*this, kCostCentres, sender)) throw rt::Exception(kCostCentres.Message);
    if (DataSet("QryCenCost").FieldByName("IND_ACTI").AsString() != "A")
      throw rt::Exception("Centro de Costo se encuentra inactivo En la Base de Datos!!!");
  }
  suite::SClientDataSet& contract = QryNmContr();
  AsignaDatosCargoCcosto(contract.FieldByName("cod_carg"), sender);
  suite::SClientDataSet& temporal = QryTemporal();
  OpenAdHoc(temporal, std::string(kWorkCentreOfCostCentre),
            {{"PCOD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
             {"PCOD_CCOS", TFieldType::SmallInt, sender.Value()}});
  // Without a matching row cod_cenp stays as it is. An empty cost centre ends here too, because an
  // SQL comparison with null matches nothing.
  if (temporal.IsEmpty()) return;
  temporal.First();
  // This replaces the work centre the contract already had, even one chosen by hand. If the query
  // returns several rows, the first one counts.
  contract.FieldByName("cod_cenp").SetValue(temporal.FieldByName("COD_CENP").Value());
}

// --- Payroll group ------------------------------------------------------------------

void TDtmNmContr::QryNmContrcod_gproChange(data::TField&) {
  // QryNmContrNewRecord starts a contract with tip_cont "I", so choosing a group does not reach
  // ActualizaFechaVencimiento until another type is set.
  if (gStPelmfQDV != "S" && QryNmContr().FieldByName("tip_cont").AsString() != "I")
    ActualizaFechaVencimiento("COD_GPRO");
}

void TDtmNmContr::QryNmContrcod_gproValidate(data::TField& sender) {
  CalculaPeriodoPrueba();
  CheckCatalogue(*this, kProtectionGroups, sender);
}

// --- People --------------------------------------------------------------------------

void TDtmNmContr::QryNmContrcod_emplValidate(data::TField& sender) {
  suite::SClientDataSet& contract = QryNmContr();
  if (!sender.IsNull() && gStPelmfQDV == "S")
    ValidarLicenciaNoRemuQdv(true, contract.FieldByName("fec_ingr").AsDateTime());
  // Validating the employee again replaces the number the contract had. SiguienteNroContrato has
  // to give plain letters and digits, since QryNmContrnro_contChange refuses anything else.
  contract.FieldByName("nro_cont").SetValue(rt::Variant(SiguienteNroContrato().AsString()));
  TomarResolucionesPlanta(sender);
  if (!HasWindow()) return;
  IContractWindow& window = Window();
  if (window.gStFlagZ0000018() == "S")
    CalculaFecAnti(sender.AsFloat(), contract.FieldByName("fec_ingr").AsDateTime());
  if (window.gStZ0000006() == "S" && gBoIdPlan)
    if (auto* pages = dynamic_cast<ui::TPageControl*>(window.Form().FindComponent("PageControl1")))
      pages->SetActivePageIndex(kSeatPage);
  ValidarExtraPension();
}

// Looks up the employee's resolutions for the contract's RMT_PLAN and copies their number and
// date: kind "N" goes to res_nomb and fec_nomb, kind "B" to res_pose and fec_pose.
void TDtmNmContr::TomarResolucionesPlanta(const data::TField& employee) {
  suite::SClientDataSet& contract = QryNmContr();
  data::TClientDataSet& resolutions = DataSet("QryAcMreno");
  OpenWithParams(resolutions,
                 {{"P_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                  {"P_COD_EMPL", TFieldType::Float, rt::Variant(employee.AsFloat())},
                  {"P_RMT_PLAN", TFieldType::Integer,
                   rt::Variant(contract.FieldByName("RMT_PLAN").AsInteger())}});
  // The resolutions are read before any is given: the dates' own rules may
  // reopen data sets.
  struct TResolution {
    const char* Kind;
    const char* Number;
    const char* Date;
    bool Found;
    // Held as values of their own, so they outlast a reopening of QryAcMreno while the second loop
    // writes.
    rt::Variant NumberValue, DateValue;
  };
  TResolution taken[] = {{"N", "res_nomb", "fec_nomb", false, {}, {}},
                         {"B", "res_pose", "fec_pose", false, {}, {}}};
  for (TResolution& resolution : taken) {
    // A kind without a row keeps Found false, and its two contract fields keep what they had, such
    // as the default dates of a new record.
    if (!resolutions.Locate("TIP_REGI", rt::Variant(resolution.Kind))) continue;
    resolution.Found = true;
    resolution.NumberValue = resolutions.FieldByName("NRO_RESO").Value();
    resolution.DateValue = resolutions.FieldByName("FEC_RESO").Value();
  }
  for (const TResolution& resolution : taken) {
    if (!resolution.Found) continue;
    contract.FieldByName(resolution.Number).SetValue(resolution.NumberValue);
    contract.FieldByName(resolution.Date).SetValue(resolution.DateValue);
  }
}

void TDtmNmContr::QryNmContrcod_frepValidate(data::TField& sender) {
  if (sender.IsNull()) return;
  const rt::Variant company(CurrentCompanyCode());
  const bool group = CompanyOfGroup(*this);
  data::TClientDataSet& people = DataSet("QryBiEmple");
  OpenWithParams(people, {{"PSM_COD_EMPR", TFieldType::SmallInt, company},
                          {"PFL_COD_EMPL", TFieldType::Float, rt::Variant(sender.AsFloat())}});
  // The query looks only in the current company. In a group the person may belong to another
  // company, so finding nobody is no reason to refuse.
  if (people.IsEmpty() && !group)
    throw rt::Exception("Identificación de Funcionario No Existe en La Base de Datos!!!!");
  if (!gBoPelmZ209) return;
  data::TClientDataSet& contracts = DataSet("QryNmContrEmpl");
  // The SQL text is built anew on each call because its last condition depends on the group, so
  // the data set is closed before the text changes.
  contracts.Close();
  rt::TStringList& sql = contracts.SQL();
  sql.Clear();
  sql.Add("SELECT COUNT(1) CONTEO");
  sql.Add("FROM NM_CONTR");
  sql.Add("WHERE COD_EMPL = :P_COD_EMPL");
  sql.Add("AND IND_ACTI ='A'");
  // Parameters of the previous call are dropped, or a P_COD_EMPR left from it would have no place
  // in the text built for a group.
  contracts.Params().Clear();
  contracts.Params().CreateParam(TFieldType::Float, "P_COD_EMPL").Value = sender.AsFloat();
  // Outside a group only active contracts in the current company count. In a group this condition
  // is left out, so a person whose one active contract is with another company passes.
  if (!group) {
    sql.Add("AND COD_EMPR = :P_COD_EMPR");
    contracts.Params().CreateParam(TFieldType::SmallInt, "P_COD_EMPR").Value = company;
  }
  contracts.Open();
  if (contracts.FieldByName("CONTEO").AsInteger() == 0)
    throw rt::Exception(
        "No se encuentran contratos activos para el Funcionario que reporta/Jefe Inmediato, "
        "verifique..");
}

void TDtmNmContr::QryNmContrcom_flexChange(data::TField& sender) {
  // Only "S" keeps val_comp. The default "N" of a new record, or an emptied field, clears it, so
  // no value stays behind without its option.
  if (sender.AsString() != "S") QryNmContr().FieldByName("val_comp").Clear();
}

void TDtmNmContr::QryNmContrCOD_CAREValidate(data::TField&) {
  ValidaCargoRelacionado();
}

// --- Organisation tree ----------------------------------------------------------------

void TDtmNmContr::QryNmContrcod_arboValidate(data::TField&) {
  suite::SClientDataSet& contract = QryNmContr();
  // Only an edit is checked. A new record takes its tree from BuscarArbolActivo, which gives 0
  // when it finds none, and 0 must not stop the insert here.
  if (contract.State() != data::TDataSetState::Edit || suite::DtmGnArbol == nullptr) return;
  suite::SClientDataSet& trees = suite::DtmGnArbol->QryGnArbol();
  // Without the company's tree list there is nothing to check against.
  if (!trees.Active()) return;
  if (!trees.Locate("cod_arbo", rt::Variant(contract.FieldByName("cod_arbo").AsInteger())))
    throw rt::Exception("Codigo de Arbol No Existe en la Base de Datos!!!");
  // Only an explicit "N" refuses. A tree with an empty state passes here, while ValidarArbolActivo
  // asks for "S".
  if (trees.FieldByName("EST_ACTI").AsString() == "N")
    throw rt::Exception("Árbol no se encuentra Activo!!!");
}

}  // namespace contracts
