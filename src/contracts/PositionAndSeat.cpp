// Position, staffing-plan seat and pay centre of a contract: the clauses shown
// when the position changes, the related position, the occupants and vacancies
// of a post, the chosen seat and the employee's seats before saving, the pay
// centre that follows the position, the defaults copied from position and cost
// centre, the post's salary row, the depth of the organisation tree and the
// audit columns of the staffing-plan rows the module writes.
#include <array>
#include <string_view>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "rt/Variant.h"
#include "suite/DtmGnArbol.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kSeatNotFound = "El ID PLANTA Seleccionado no Existe en la Base de Datos";
// Differs from kSeveralSeats only in the unaccented "mas", so a text search for one wording misses
// the other.
constexpr const char* kSeveralSeatsQdv =
    "El Empleado tiene mas de un registro en planta, DEBE seleccionar un Id de Planta para este "
    "contrato.";
constexpr const char* kSeveralSeats =
    "El Empleado tiene más de un registro en planta, DEBE seleccionar un Id de Planta para este "
    "contrato.";
constexpr const char* kSeveralReplacementSeats =
    "El Empleado tiene más de un registro en planta como Reemplazo, DEBE seleccionar un Id de "
    "Planta para este contrato.";
constexpr const char* kClausesNotShown = "No se pudieron mostrar las cláusulas del cargo: ";

// The holder seats of an employee, highest seat first, outside the customer
// edition.
constexpr std::string_view kHolderSeatsStatement =
    "SELECT RMT_PLAN, COD_EMPL, COD_ESCA, \r\n"
    "COD_CARG, COD_CCOS, COD_ARBO, \r\n"
    "RMT_NIVE, TIP_VINC \r\n"
    "FROM AC_PLANT \r\n"
    "WHERE COD_EMPR  =:PCODEMPR \r\n"
    "AND (COD_EMPL = :PCODEMPL) \r\n"
    "ORDER BY RMT_PLAN DESC \r\n";

// Counts contracts rather than people: someone else with two active contracts in the position adds
// two. The employee being handled is left out, so he does not count as an occupant of his own
// post.
constexpr std::string_view kOccupantsStatement =
    "SELECT COUNT(*) CANT\r\n"
    "  FROM NM_CONTR\r\n"
    " WHERE COD_EMPR = :PSM_COD_EMPR\r\n"
    "   AND COD_EMPL <> :PFL_COD_EMPL\r\n"
    "   AND COD_CARG = :PST_COD_CARG\r\n"
    "   AND IND_ACTI = 'A'\r\n";

// A seat is occupied when its employee code is not zero. A null code is not counted either,
// because in SQL a comparison with null is not true.
constexpr std::string_view kOccupiedSeatsStatement =
    "SELECT COUNT(*) CONTEO\r\n"
    "  FROM AC_PLANT\r\n"
    " WHERE COD_EMPR = :PSM_COD_EMPR\r\n"
    "   AND COD_CARG = :PST_COD_CARG\r\n"
    "   AND COD_EMPL <> 0\r\n";

constexpr std::string_view kPostSeatsStatement =
    "SELECT NUM_CARG, NUM_OCUP\r\n"
    "  FROM BI_CARGO\r\n"
    " WHERE COD_EMPR = :PSM_COD_EMPR\r\n"
    "   AND COD_CARG = :PST_COD_CARG\r\n";

// A default copied from the position and cost centre into the contract; a
// text default is copied only when it is not empty.
struct TPositionDefault {
  const char* Source;
  const char* Target;
  bool Text;
};

// AsignaDatosCargoCcosto walks this table twice with the same index, once to read and once to
// assign, so row order is also assignment order. The size is written by hand: a tenth row does not
// compile until it is raised, and removing a row without lowering it leaves null names for the
// loops to look up.
constexpr std::array<TPositionDefault, 9> kPositionDefaults{{
    {"TIP_CONT", "tip_cont", true},
    {"TIP_CNFJ", "TIP_CNFJ", true},
    {"TIP_REMU", "tip_remu", true},
    {"TIP_SALA", "tip_sala", true},
    {"COD_CENP", "cod_cenp", false},
    {"COD_GPRO", "cod_gpro", false},
    {"COD_AREA", "cod_area", false},
    {"COD_TNOM", "cod_tnom", false},
    {"SUE_BASI", "sue_basi", false},
}};

// The signed-in user's code: the window's, or the shared value it reports
// while no window is attached.
std::string UserCode(const TDtmNmContr& module) {
  return module.HasWindow() ? module.Window().CodUsua() : suite::gStCodiUsua;
}

// The server a client data set reaches.
data::IAppServer& ServerOf(const data::TClientDataSet& dataSet) {
  // Fails with the data set's name in the message instead of dereferencing a null server. The
  // audit handlers call this while a row is being posted, so the name tells which set was not
  // connected.
  if (dataSet.RemoteServer() == nullptr)
    throw rt::Exception(dataSet.Name() + ": Missing remote server");
  return *dataSet.RemoteServer();
}

rt::Variant Company() {
  return rt::Variant(CurrentCompanyCode());
}

// The related-position page of the window and its editor, when the window
// has them.
void ShowRelatedPositionEditor(IContractWindow& window) {
  // A component that is absent or of another class casts to null and its step is skipped, so the
  // caller can still raise its own message. The page is activated before the focus is requested,
  // since a control on a hidden page cannot take it.
  ui::TForm& form = window.Form();
  auto* pages = dynamic_cast<ui::TPageControl*>(form.FindComponent("PageControl1"));
  auto* page = dynamic_cast<ui::TTabSheet*>(form.FindComponent("TbSCondiciones"));
  if (pages != nullptr && page != nullptr) pages->SetActivePage(page);
  auto* editor = dynamic_cast<ui::TWinControl*>(form.FindComponent("DBEdtCodCare"));
  if (editor != nullptr && editor->CanFocus()) editor->SetFocus();
}

}  // namespace

// Until this has run, rows posted to the two sets get no audit columns from this module. The
// handlers capture this, so the module must outlive any post made through them.
void TDtmNmContr::BindStaffingPlanAudit() {
  DataSet("QryInsAcPlant").BeforePost = [this](data::TDataSet& d) { QryInsAcPlantBeforePost(d); };
  DataSet("QryUpdBiCargo").BeforePost = [this](data::TDataSet& d) { QryUpdBiCargoBeforePost(d); };
}

// The change flag is raised before the clauses are read, so it stays set even when reading or
// showing them fails. The clause rows are joined in data set order into one text, each ending in a
// line break, and handed to the window in a single call.
void TDtmNmContr::QryNmContrcod_cargChange(data::TField& sender) {
  gBoCambioCargo = true;
  try {
    data::TClientDataSet& clauses = DataSet("QryNmDclca");
    OpenWithParams(clauses, {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
                             {"P_COD_CARG", TFieldType::String, sender.AsString()}});
    if (clauses.IsEmpty()) return;
    data::TField& text = clauses.FieldByName("DES_CRIP");
    std::string lines;
    for (clauses.First(); !clauses.Eof(); clauses.Next()) lines += text.AsString() + "\r\n";
    Window().MostrarClausulas(lines);
  } catch (const std::exception& error) {
    // The clauses are a notice: the change of position stands without them.
    ui::MessageDlg(kClausesNotShown + std::string(error.what()), ui::TMsgDlgType::Warning,
                   ui::mbOK);
  }
}

// A blank code is valid, as the related position is optional. A found position is refused only
// when CAR_ACTI is exactly "N"; a blank or other value passes. On refusal the editor is brought
// forward first, because the exception ends the method.
void TDtmNmContr::ValidaCargoRelacionado() {
  const std::string code = rt::Trim(QryNmContr().FieldByName("COD_CARE").AsString());
  if (code.empty()) return;
  data::TClientDataSet& related = DataSet("QryNmCarel");
  OpenWithParams(related, {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
                           {"P_COD_CARE", TFieldType::String, code}});
  if (!related.IsEmpty() && related.FieldByName("CAR_ACTI").AsString() != "N") return;
  if (HasWindow()) ShowRelatedPositionEditor(Window());
  throw rt::Exception("El Cargo relacionado \"" + code +
                      "\" no es válido o no se encuentra activo.\r\nValide por favor.");
}

// The first argument is ignored: the company is always the current one. COUNT(*) returns a row
// even when nothing matches, so CANT can be read without testing for an empty set.
int16_t TDtmNmContr::ContarOcupantesCargo(const std::string&, const std::string& codCarg,
                                          double codEmpl) {
  suite::SClientDataSet& temporal = QryTemporal();
  TCloseAtExit close(temporal);
  OpenAdHoc(temporal, std::string(kOccupantsStatement),
            {{"PSM_COD_EMPR", TFieldType::SmallInt, Company()},
             {"PFL_COD_EMPL", TFieldType::Float, codEmpl},
             {"PST_COD_CARG", TFieldType::String, codCarg}});
  return static_cast<int16_t>(temporal.FieldByName("CANT").AsInteger());
}

// The seat of an active contract is looked up in QryAcPlant2, that of any other in QryAcHplan. An
// unknown seat gives an empty type rather than an error.
std::string TDtmNmContr::SeatType(int32_t seat, bool active) {
  data::TClientDataSet& source = DataSet(active ? "QryAcPlant2" : "QryAcHplan");
  OpenWithParams(source, {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
                          {"P_RMT_PLAN", TFieldType::Integer, seat}});
  return source.IsEmpty() ? std::string() : source.FieldByName("TIP_CARG").AsString();
}

void TDtmNmContr::QryNmContrRMT_PLANValidate(data::TField& sender) {
  // An empty seat is allowed. This also ends the call at once if clearing the field further down
  // raises the validation again.
  if (sender.IsNull()) return;
  suite::SClientDataSet& contract = QryNmContr();
  const auto seat = static_cast<int32_t>(sender.AsInteger());
  // This part only derives GAS_PERS and rejects nothing: the seat gives its type, and the type's
  // row gives the value. When the type has no row the field is cleared, so the value of a
  // previously chosen seat does not linger.
  if (VerPelmFlags("Z0000006").AsString() == "S" && contract.Editing()) {
    const std::string type = SeatType(seat, contract.FieldByName("ind_acti").AsString() == "A");
    data::TClientDataSet& types = DataSet("QryAcTipca");
    OpenWithParams(types, {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
                           {"P_TIP_CARG", TFieldType::String, type}});
    data::TField& expense = contract.FieldByName("GAS_PERS");
    if (types.IsEmpty())
      expense.Clear();
    else
      expense.SetValue(types.FieldByName("GAS_PERS").Value());
  }
  // From here on the seat must exist, unless the window's own flag is "S". The window is used
  // without a HasWindow test, so one must be attached whenever a seat that is not null is
  // validated.
  if (Window().gStZ0000006() == "S") return;
  data::TClientDataSet& seats = DataSet("QryIdPlant");
  OpenWithParams(seats, {{"PSMCOD_EMPR", TFieldType::SmallInt, Company()},
                         {"PINRMT_PLAN", TFieldType::Integer, seat}});
  if (!seats.IsEmpty()) return;
  // Cleared before the throw so that the rejected number does not remain in the contract.
  sender.Clear();
  throw rt::Exception(kSeatNotFound);
}

// True means QryBusACarg now stands on the row of the contract's position, so a caller may read
// the salary columns straight from it. After false its current row must not be used.
bool TDtmNmContr::EnlazarCargoBiAcarg() {
  suite::SClientDataSet& contract = QryNmContr();
  const rt::Variant key(rt::Variant::Array{contract.FieldByName("cod_empr").Value(),
                                           contract.FieldByName("cod_carg").Value()});
  data::TClientDataSet& salary = DataSet("QryBusACarg");
  // The set holds one position's row: it is read again only when it is closed
  // or holds another position.
  if (salary.Active()) {
    salary.First();
    if (salary.Locate("cod_empr;cod_carg", key)) return true;
  }
  OpenWithParams(salary,
                 {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
                  {"PST_COD_CARG", TFieldType::String, contract.FieldByName("cod_carg").Value()}});
  salary.First();
  return salary.Locate("cod_empr;cod_carg", key);
}

// Gives the level of the contract's own tree node, not the deepest level of the tree. Zero stands
// for no tree module, a closed tree set or a node that is not found. The search moves the cursor
// of the tree set shared with the rest of the suite.
int16_t TDtmNmContr::ObtMaxNivelArbol() {
  if (suite::DtmGnArbol == nullptr) return 0;
  suite::SClientDataSet& trees = suite::DtmGnArbol->QryGnArbol();
  if (!trees.Active()) return 0;
  suite::SClientDataSet& contract = QryNmContr();
  const rt::Variant key(rt::Variant::Array{contract.FieldByName("cod_empr").Value(),
                                           contract.FieldByName("cod_arbo").Value(),
                                           contract.FieldByName("ide_arbo").Value()});
  if (!trees.Locate("COD_EMPR;COD_ARBO;IDE_ARBO", key)) return 0;
  return static_cast<int16_t>(trees.FieldByName("NUM_NIVE").AsInteger());
}

void TDtmNmContr::CambiarCentrodePago() {
  suite::SClientDataSet& contract = QryNmContr();
  data::TField& position = contract.FieldByName("cod_carg");
  // A new contract has no earlier position to compare with, so it always goes on. An existing one
  // goes on only if the position differs from its stored value, which keeps a pay centre chosen by
  // hand while the position stays the same.
  if (contract.State() != data::TDataSetState::Insert &&
      position.OldValue().AsString() == position.AsString())
    return;
  data::TClientDataSet& centres = DataSet("CdsNmDcent");
  OpenWithParams(centres,
                 {{"PSMCOD_EMPR", TFieldType::SmallInt, contract.FieldByName("cod_empr").Value()},
                  {"PSTCOD_CARG", TFieldType::String, position.AsString()}});
  if (centres.IsEmpty()) return;
  centres.First();
  const rt::Variant centre = centres.FieldByName("COD_CENP").Value();
  data::TField& payCentre = contract.FieldByName("cod_cenp");
  // Only the first centre of the position is considered. It is assigned only when it differs, so
  // an equal value does not count as a change to the contract.
  if (centre.AsString() != payCentre.AsString()) payCentre.SetValue(centre);
}

int32_t TDtmNmContr::OccupiedSeats(const std::string& codCarg) {
  data::TClientDataSet& counts = DataSet("QryContCarg");
  TCloseAtExit close(counts);
  OpenAdHoc(counts, std::string(kOccupiedSeatsStatement),
            {{"PSM_COD_EMPR", TFieldType::SmallInt, Company()},
             {"PST_COD_CARG", TFieldType::String, codCarg}});
  return static_cast<int32_t>(counts.FieldByName("CONTEO").AsInteger());
}

int16_t TDtmNmContr::VerificarVacantes(const std::string& codCarg) {
  // Counted before anything else is opened: OccupiedSeats uses the same QryContCarg set that the
  // next query takes over, so its result has to be held as a plain number by then.
  const int32_t occupied = OccupiedSeats(codCarg);
  data::TClientDataSet& counts = DataSet("QryContCarg");
  TCloseAtExit close(counts);
  OpenAdHoc(counts, std::string(kPostSeatsStatement),
            {{"PSM_COD_EMPR", TFieldType::SmallInt, Company()},
             {"PST_COD_CARG", TFieldType::String, codCarg}});
  // A position without a row counts as having no seats. With NUM_CARG 5 and 3 occupied the result
  // is 2; with no row and 3 occupied it is -3, so callers must expect negative values.
  const int64_t seats = counts.IsEmpty() ? 0 : counts.FieldByName("NUM_CARG").AsInteger();
  return static_cast<int16_t>(seats - occupied);
}

// The count is taken afresh from the staffing plan rather than raised or lowered by one, so
// repeating the call does no harm and an earlier drift is corrected. An equal count posts nothing
// and leaves the audit columns alone. This method posts the row to the client data set but does
// not itself apply it to the server.
void TDtmNmContr::ActCargosOcup(const std::string& codCarg) {
  const int32_t occupied = OccupiedSeats(codCarg);
  data::TClientDataSet& post = DataSet("QryUpdBiCargo");
  OpenWithParams(post, {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
                        {"P_COD_CARG", TFieldType::String, codCarg}});
  // A position without its post row has no count to keep.
  if (post.IsEmpty() || post.FieldByName("NUM_OCUP").AsInteger() == occupied) return;
  post.Edit();
  post.FieldByName("NUM_OCUP").SetAsInteger(occupied);
  post.Post();
}

void TDtmNmContr::QryInsAcPlantBeforePost(data::TDataSet& dataSet) {
  if (!dataSet.Editing()) return;
  dataSet.FieldByName("ACT_USUA").SetAsString(UserCode(*this));
  // The time comes from the server, so a wrong workstation clock does not reach the audit columns.
  // If the set has no server the exception rises out of the handler and the row is not posted.
  dataSet.FieldByName("ACT_HORA")
      .SetAsDateTime(BuscarFechaServidor(ServerOf(DataSet("QryInsAcPlant"))));
  // An edited row gets only the user and time above. Status, company and the zero seat number
  // belong to new rows; setting them on an edit would overwrite the seat's identity.
  if (dataSet.State() != data::TDataSetState::Insert) return;
  dataSet.FieldByName("ACT_ESTA").SetAsString("A");
  dataSet.FieldByName("COD_EMPR").SetAsInteger(CurrentCompanyCode());
  dataSet.FieldByName("RMT_PLAN").SetAsInteger(0);
}

void TDtmNmContr::QryUpdBiCargoBeforePost(data::TDataSet& dataSet) {
  if (!dataSet.Editing()) return;
  dataSet.FieldByName("ACT_USUA").SetAsString(UserCode(*this));
  dataSet.FieldByName("ACT_HORA")
      .SetAsDateTime(BuscarFechaServidor(ServerOf(DataSet("QryUpdBiCargo"))));
  // Only an edited row is marked "M". An inserted one keeps the status it already has, unlike in
  // QryInsAcPlantBeforePost, which sets the status on insertion.
  if (dataSet.State() == data::TDataSetState::Edit)
    dataSet.FieldByName("ACT_ESTA").SetAsString("M");
}

void TDtmNmContr::AsignaDatosCargoCcosto(data::TField& cargo, data::TField& centroCosto) {
  data::TClientDataSet& parameters = DataSet("QrySlParsl");
  OpenWithParams(parameters, {{"PSM_COD_EMPR", TFieldType::SmallInt, Company()}});
  const bool byCostCentre = !parameters.IsEmpty() &&
                            parameters.FieldByName("MAN_PXCC").AsString() == "S" &&
                            parameters.FieldByName("VIS_IPAC").AsString() == "S";
  const std::string position = rt::Trim(cargo.AsString());
  // Defaults apply only if both parameters are "S", the cost centre is above zero and the position
  // is not blank. The trimmed position serves this test alone; the query receives the text as it
  // stands in the field.
  if (!byCostCentre || centroCosto.AsInteger() <= 0 || position.empty()) return;

  data::TClientDataSet& defaults = DataSet("QrySlArxcc");
  OpenWithParams(defaults, {{"P_COD_EMPR", TFieldType::SmallInt, Company()},
                            {"P_COD_CARG", TFieldType::String, cargo.AsString()},
                            {"P_COD_CCOS", TFieldType::SmallInt, centroCosto.AsInteger()}});
  if (defaults.IsEmpty()) return;
  // The values are read before any is assigned: the assigned fields' rules may
  // reopen the defaults.
  std::array<rt::Variant, kPositionDefaults.size()> values;
  for (size_t i = 0; i < kPositionDefaults.size(); ++i)
    values[i] = defaults.FieldByName(kPositionDefaults[i].Source).Value();
  // The shift is read here for the same reason as the values above: after the first assignment the
  // defaults set may hold other rows.
  const bool shifts = defaults.FieldByName("CHK_TURN").AsString() == "S";
  const rt::Variant shift = defaults.FieldByName("COD_TURN").Value();

  suite::SClientDataSet& contract = QryNmContr();
  for (size_t i = 0; i < kPositionDefaults.size(); ++i) {
    const rt::Variant& value = values[i];
    // A skipped default leaves what the contract already holds. For example, an empty TIP_SALA
    // keeps the present tip_sala and does not blank it.
    if (value.IsNullOrEmpty() || (kPositionDefaults[i].Text && value.AsString().empty())) continue;
    contract.FieldByName(kPositionDefaults[i].Target).SetValue(value);
  }
  // The shift flag and code are set together or not at all. Defaults without a shift do not switch
  // off one the contract already has.
  if (shifts && shift.AsInteger() != 0) {
    contract.FieldByName("man_turn").SetAsString("S");
    contract.FieldByName("cod_turn").SetValue(shift);
  }
}

// Copies the seat number from one row and decides on the scale by another. The scale is taken only
// if the holder row belongs to the contract's employee. Both values are read before the first
// assignment, as setting RMT_PLAN can run field rules.
void TDtmNmContr::TakeSeat(data::TDataSet& seat, const data::TDataSet& holder) {
  suite::SClientDataSet& contract = QryNmContr();
  const rt::Variant seatId = seat.FieldByName("RMT_PLAN").Value();
  const rt::Variant scale = seat.FieldByName("COD_ESCA").Value();
  const bool ownSeat =
      holder.FieldByName("COD_EMPL").AsFloat() == contract.FieldByName("cod_empl").AsFloat();
  contract.FieldByName("RMT_PLAN").SetValue(seatId);
  if (ownSeat) contract.FieldByName("cod_esca").SetValue(scale);
}

// Relies on ValidaPlantaEmpleado having refused an empty set, so the row count is at least one
// here. With several seats the contract is left untouched and gBoIdPlan records that the user must
// choose; a single seat is taken directly.
void TDtmNmContr::SeatFromQdvEdition() {
  data::TClientDataSet& seats = DataSet("QryAcplant1");
  if (seats.RecordCount() > 1) {
    ui::ShowMessage(kSeveralSeatsQdv);
    gBoIdPlan = true;
  } else {
    TakeSeat(seats, seats);
  }
}

void TDtmNmContr::SeatFromHolderOrReplacement(double codEmpl) {
  data::TClientDataSet& seats = DataSet("QryAcplant1");
  if (seats.RecordCount() > 2) {
    ui::ShowMessage(kSeveralSeats);
    gBoIdPlan = true;
    return;
  }
  data::TClientDataSet& replacements = DataSet("QryAcplant1Reem");
  OpenWithParams(replacements, {{"PCODEMPR", TFieldType::SmallInt, Company()},
                                {"PCODEMPL", TFieldType::Float, codEmpl}});
  if (replacements.RecordCount() > 1) {
    ui::ShowMessage(kSeveralReplacementSeats);
    gBoIdPlan = true;
  }
  data::TClientDataSet& scales = DataSet("QryEStCarg");
  data::TField& seatScale = seats.FieldByName("COD_ESCA");
  // The first seat whose scale exists; without one the walk ends on the last.
  bool found = false;
  // The statement sorts by seat number downwards, so the highest seat with a known scale wins.
  // With seats 40 and 25, where only the scale of 25 exists, the walk stops on 25. The field
  // reference follows the cursor, so each turn tests the scale of the current row.
  for (seats.First(); !seats.Eof(); seats.Next()) {
    OpenWithParams(scales, {{"PSM_COD_EMPR", TFieldType::SmallInt, Company()},
                            {"PST_COD_ESCA", TFieldType::String, seatScale.AsString()}});
    found = !scales.IsEmpty();
    if (found) break;
  }
  // A replacement seat is used only when no holder seat has a known scale. The holder set is still
  // passed as second argument, so the scale is copied according to who holds that row. Without
  // replacements the last holder seat is taken despite its unknown scale.
  if (!found && !replacements.IsEmpty())
    TakeSeat(replacements, seats);
  else
    TakeSeat(seats, seats);
}

// Entry point for finding an employee's seat before saving. The statement is set on each call
// because both editions share QryAcplant1. An employee without any seat is refused here, which
// lets the two methods it chooses between read the current row without testing for one.
void TDtmNmContr::ValidaPlantaEmpleado(double codEmpl) {
  data::TClientDataSet& seats = DataSet("QryAcplant1");
  const bool qdv = gStPelmfQDV == "S";
  seats.Close();
  seats.SetCommandText(qdv ? std::string() : std::string(kHolderSeatsStatement));
  OpenWithParams(seats, {{"PCODEMPR", TFieldType::SmallInt, Company()},
                         {"PCODEMPL", TFieldType::Float, codEmpl}});
  if (seats.IsEmpty())
    throw rt::Exception("El Empleado '" + rt::Variant(codEmpl).AsString() +
                        "' no se encuentra creado en la Planta. ");
  if (qdv)
    SeatFromQdvEdition();
  else
    SeatFromHolderOrReplacement(codEmpl);
}

}  // namespace contracts
