// The saved contract handed to the customer integration (the employee as a
// flat JSON object through the server function "IntegraTessivar") and to the
// academic system (the lecturer's contract JSON through IntegQuorlan).
#include <span>
#include <string>
#include <string_view>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Format.h"
#include "rt/Json.h"
#include "rt/Text.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {
namespace {

constexpr const char* kCaption = "Definición de Contratos";
constexpr const char* kCustomerFunction = "IntegraTessivar";
constexpr const char* kCustomerRefused = "La integración del empleado con Tessivar falló: ";
constexpr const char* kAcademicAnswer = "Respuesta del servicio en Quorlan: ";
// Raised as an exception when the service reports success but its answer is not an array or is an
// empty one.
constexpr const char* kAcademicNoAnswer = "IntegQuorlan: la respuesta del servicio no trae texto";
constexpr const char* kAcademicModule = "QO";
constexpr const char* kLecturerContract = "C";

// The customer's codes of a civil status and a document type, by first letter.
struct TLetterCode {
  // Compared with an upper-cased letter, so a lower-case entry in a table would never match.
  char Letter;
  std::string_view Code;
};
constexpr TLetterCode kCustomerCivilStatus[] = {
    {'S', "SO"}, {'C', "CA"}, {'V', "VI"}, {'U', "UL"}, {'D', "SE"}};
constexpr TLetterCode kCustomerDocumentType[] = {{'C', "CC"}, {'E', "CE"}, {'P', "PA"},
                                                 {'R', "RC"}, {'T', "TI"}, {'V', "DE"}};

// Trims and upper-cases the value, then looks up its first letter: " soltero" becomes "S" and
// gives "SO". A blank value or a letter outside the table gives `otherwise`, and the first
// matching entry wins.
std::string ByFirstLetter(std::span<const TLetterCode> table, const std::string& value,
                          std::string_view otherwise) {
  const std::string letter = rt::UpperCase(rt::Trim(value)).substr(0, 1);
  for (const TLetterCode& entry : table)
    if (!letter.empty() && entry.Letter == letter.front()) return std::string(entry.Code);
  return std::string(otherwise);
}

// A date in the customer's pattern; no date is the zero date.
std::string CustomerDate(rt::TDateTime date) {
  return rt::FormatDateTime("yyyymmdd", date);
}
std::string CustomerDate(const data::TField& field) {
  return CustomerDate(field.IsNull() ? rt::TDateTime() : field.AsDateTime());
}

// A null column counts as 0, which lets the caller test for a missing place code with a plain `<=
// 0`.
int32_t Code(const data::TDataSet& set, const char* column) {
  const data::TField& field = set.FieldByName(column);
  return field.IsNull() ? 0 : static_cast<int32_t>(field.AsInteger());
}

}  // namespace

// Runs only when the setting is exactly "S". The novelty type comes from shared state:
// QryNmContrBeforeEdit sets it to 1, and it travels on as TipoNovedad.
void TDtmNmContr::HandOverToCustomerIntegration() {
  if (gStPelmZ257 == "S") IntegracionTessivar(gSmTipNove);
}

// The contract type is compared untrimmed, so only the exact value "C" is sent.
void TDtmNmContr::HandOverToAcademicSystem() {
  if (QryNmContr().FieldByName("tip_cont").AsString() == kLecturerContract) EnviarContratoQuorlan();
}

// Builds the text from two data sets: the current contract and QryBiEmple, which must be reopened
// before any employee field is read. Keys with no source here are still sent, with a fixed blank,
// zero or empty value.
std::string TDtmNmContr::JsonEmpleadoTessivar(int16_t pSmTipNove) {
  const suite::SClientDataSet& contract = QryNmContr();
  // The employee of the contract, never the boss whose names were shown last.
  ReopenEmployee(contract.FieldByName("cod_empr").AsInteger(),
                 contract.FieldByName("cod_empl").AsFloat());
  const data::TClientDataSet& employee = DataSet("QryBiEmple");
  data::IAppServer& server = Window().DCOMCnction();
  const std::string costCentre = contract.FieldByName("cod_ccos").AsString();
  const std::string mail = employee.FieldByName("EEE_MAIL").AsString();

  rt::JsonObject json;
  json.AddString("FechaNacimiento", CustomerDate(employee.FieldByName("FEC_NACI")));
  json.AddInteger("BarrioResidencia", 0);
  json.AddString("TipoSangre", "");
  json.AddString("Dependencia", costCentre);
  json.AddString("TipoEntidad", " ");
  json.AddString("FechaCreacion", CustomerDate(BuscarFechaServidor(server)));
  json.AddString("Celular", employee.FieldByName("TEL_MOVI").AsString());
  json.AddString("Direccion", employee.FieldByName("DIR_RESI").AsString());
  json.AddInteger("TipoNovedad", pSmTipNove);
  json.AddInteger("CiudadResidencia",
                  CodigoCiudad(Code(employee, "DTO_RESI"), Code(employee, "MPI_RESI"), -1));
  json.AddString("CentroCostos", costCentre);
  // A contract with no leaving date still sends this key, carrying the formatted zero date.
  json.AddString("FechaRetiro", CustomerDate(contract.FieldByName("fec_deja")));
  json.AddString("Apellido2", " ");
  json.AddString("Apellido1", contract.FieldByName("DtfApeEmpl").AsString());
  json.AddString("EstadoCivil", ByFirstLetter(kCustomerCivilStatus,
                                              employee.FieldByName("EST_CIVI").AsString(), ""));
  json.AddString("NombreCompleto", contract.FieldByName("DtfNomEmpl").AsString());
  json.AddString("Carnet", " ");
  json.AddInteger("CiudadLabora", 0);
  // A blank address goes out as one space; any other is sent as stored, without trimming.
  json.AddString("Email", rt::Trim(mail).empty() ? std::string(" ") : mail);
  json.AddString("Telefono", employee.FieldByName("TEL_RESI").AsString());
  json.AddString("FechaModificacion", CustomerDate(BuscarFechaServidor(server)));
  json.AddString("TipoPersona", "N");
  json.AddString("Sexo", employee.FieldByName("SEX_EMPL").AsString());
  // An unlisted document type becomes "NN", whereas an unlisted civil status above is sent empty.
  json.AddString(
      "TipoIdentificacion",
      ByFirstLetter(kCustomerDocumentType, employee.FieldByName("TIP_DOCU").AsString(), "NN"));
  json.AddString("Cargo", contract.FieldByName("cod_carg").AsString());
  json.AddString("CiudadNacimiento", "0");
  // The employee code is held as a float; the "0" pattern writes it without decimals, so
  // 12345678.0 becomes "12345678".
  json.AddString("Identificacion",
                 rt::FormatFloat("0", contract.FieldByName("cod_empl").AsFloat()));

  const int32_t country = Code(employee, "PAI_EXPE");
  const int32_t department = Code(employee, "DTO_EXPE");
  const int32_t city = Code(employee, "MPI_EXPE");
  // Three outcomes: if any of the three codes is missing, the city is 0, as with country null,
  // department 11 and city 1. If all are present and the validation returns nothing, the city code
  // is sent. If the validation returns something, the key is left out of the object.
  if (country <= 0 || department <= 0 || city <= 0)
    json.AddInteger("CiudadDocumento", 0);
  else if (ValidarDivisionPolitica(country, department, city, 0).empty())
    json.AddInteger("CiudadDocumento", CodigoCiudad(department, city, -1));
  return json.ToString();
}

// A nonzero status from the server function is only shown as a warning, so the caller carries on.
// This differs from EnviarContratoQuorlan, which throws on refusal.
void TDtmNmContr::IntegracionTessivar(int16_t pSmTipNove) {
  const std::string text = JsonEmpleadoTessivar(pSmTipNove);
  rt::Variant result;
  std::string message;
  const int status = Window().ExecRemoteFunction(
      kCustomerFunction, {std::string("T"), text, QryNmContr().FieldByName("cod_empl").AsFloat()},
      result, message);
  if (status != 0) ui::MessageDlg(kCustomerRefused + message, ui::TMsgDlgType::Warning, ui::mbOK);
}

// Sends only if the module's row exists and INS_MODU is "S"; otherwise it returns silently. The
// employee is reopened before that test, so QryBiEmple moves to the contract's employee even when
// nothing is sent.
void TDtmNmContr::EnviarContratoQuorlan() {
  const suite::SClientDataSet& contract = QryNmContr();
  data::TClientDataSet& modules = DataSet("QryGnModul");
  OpenWithParams(modules, {{"PSTINI_MODU", data::TFieldType::String, kAcademicModule}});
  ReopenEmployee(contract.FieldByName("cod_empr").AsInteger(),
                 contract.FieldByName("cod_empl").AsFloat());
  if (modules.IsEmpty() || modules.FieldByName("INS_MODU").AsString() != "S") return;

  const std::string text = ArmarJsonQuorlan();
  rt::Variant answer;
  std::string message;
  // Only a positive result counts as refusal, and its message becomes the exception text. Zero or
  // less goes on to the answer check.
  if (IntegQuorlan(Window().DCOMCnction(), text, answer, message) > 0) throw rt::Exception(message);
  // This must precede the dialog, which reads the first element of the array; an empty array has
  // none.
  if (!answer.IsArray() || answer.AsArray().empty()) throw rt::Exception(kAcademicNoAnswer);
  ui::Application().Dialogs().MessageBox(kAcademicAnswer + answer.AsArray().front().AsString(),
                                         kCaption, ui::TMsgDlgType::Information, ui::mbOK);
}

// Shared by both hand-overs. It replaces whatever employee QryBiEmple held, so code that runs
// afterwards finds the contract's employee there, not the earlier one.
void TDtmNmContr::ReopenEmployee(int64_t company, double employee) {
  OpenWithParams(DataSet("QryBiEmple"), {{"PSM_COD_EMPR", data::TFieldType::SmallInt, company},
                                         {"PFL_COD_EMPL", data::TFieldType::Float, employee}});
}

}  // namespace contracts
