// The saved contract's employee handed to systems outside the suite through
// the run-time libraries: the accounting system's counterparties
// (ZInMorvi), the external system Valtor (ZInterValtor), the workflow
// product Tarvonix (ZTvService) and the directory of accounts
// (Brisela.ActiveDirectory). Each library is loaded, when its step runs, by
// its absolute path in the installation's library folder, never through the
// system's search order. Stored passwords are deciphered by the suite
// function library just before the call that needs them and go nowhere else.
#include <cstdint>
#include <filesystem>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/CompanyConstants.h"
#include "contracts/DtmNmContr.h"
#include "rt/DynamicLibrary.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"

namespace contracts {
namespace {

// Plain names without folder or extension: LoadHandOverLibrary adds both, and the same name
// appears in its warning to the user.
constexpr const char* kCounterpartyLibrary = "ZInMorvi";
constexpr const char* kValtorLibrary = "ZInterValtor";
constexpr const char* kTarvonixLibrary = "ZTvService";
constexpr const char* kDirectoryLibrary = "Brisela.ActiveDirectory";

constexpr const char* kCounterpartyFailed = "Problemas Creando Terceros MRV: ";
constexpr const char* kNoHomologation = "No se encuentra homologación para el Centro de Costos: ";
constexpr const char* kNoPayrollClass = "La clase de nómina no puede estar vacía";
constexpr const char* kDirectoryNotSet =
    "No está parametrizado el acceso al Directorio Activo en ZAdSeg12.";
constexpr const char* kDirectoryFailed = "Error al actualizar Directorio Activo: \r\n";
constexpr const char* kPasswordUnreadable =
    "La clave guardada no se pudo descifrar con la clave de la instalación.";
constexpr const char* kTarvonixCaption = "Tarvonix E.D.";

// The settings of one service kind (ExisteWebService's outputs).
struct TServiceSettings {
  // Filled by reference through ReadServiceSettings and meaningful when that returns true. The
  // strings live in the caller's struct, so the pointers passed to a library stay valid throughout
  // the call. Password holds the stored, still ciphered text.
  std::string Url, Service, Path, DatabaseServer, Database, User, Password, Engine;
};

// Entry points, as the libraries export them.
using TCrearTerceros = int16_t(const char*, const char*, const char*, const char*, double,
                               const char*, const char*, const char*, const char*, const char*,
                               const char*, const char**);
using TInsertEmpl = int16_t(const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, double, double,
                            double, double);
using TInsertarEmpleado = const char*(const char*, const char*, const char*, const char*,
                                      const char*, int, int, int, const char*, const char*);
using TActualizarEmpleado = const char*(const char*, const char*, const char*, const char*,
                                        const char*, const char*, int, int, int, const char*,
                                        const char*);
using TCrearEntradaDirectorio = int16_t(const char*, const char*, const char*);
using TModificarActiveDirectory = const char*(const char*, const char*, const char*, const char*,
                                              const char*, const char*, const char*);

// The answers of the workflow product by status: creating, updating.
struct TTarvonixStatus {
  // One status number reads differently by operation: 4 reports success after an insert and 5
  // reports success after an update. Statuses 1 to 3 are left out because their texts quote the
  // value that was sent, so HandOverToTarvonix builds them itself.
  const char* Status;
  const char* Inserted;
  const char* Updated;
};
constexpr TTarvonixStatus kTarvonixStatuses[] = {
    {"4", "4 - Registro creado con éxito.", "4 - Ya existe el documento que se desea actualizar."},
    {"5", "5 - Ya existe el registro.", "5 - Registro actualizado con éxito."},
};

// Returns a copy. Where a call below uses Text(...).c_str() as an argument, the temporary lives
// until the whole call has returned, so the library may read the pointer during the call but must
// not keep it.
std::string Text(const data::TDataSet& set, const char* column) {
  return set.FieldByName(column).AsString();
}
// The libraries take dates as plain doubles, which have no null, so a null date goes out as 0.0.
double DateValue(const data::TField& field) {
  return field.IsNull() ? 0.0 : field.AsDateTime().Value;
}

// Loads the run-time library `name` from the installation's library folder
// into `library`; when it cannot be loaded, warns that the configured
// hand-over did not run and returns false.
bool LoadHandOverLibrary(const std::string& folder, const std::string& name,
                         rt::DynamicLibrary& library) {
  // The extension is appended as text because the name may hold a dot itself:
  // "Brisela.ActiveDirectory" becomes "Brisela.ActiveDirectory.so", whereas replacing the
  // extension would lose ".ActiveDirectory".
  const std::filesystem::path path = std::filesystem::path(folder) / (name + ".so");
  try {
    // A missing file raises the exception type handled below, so it ends in the same warning and
    // false result as a library that is found but reported missing on loading.
    if (!std::filesystem::is_regular_file(path))
      throw rt::EMissingLibrary("no existe " + path.string());
    // The loaded library moves into the caller's object. Function pointers taken from it are used
    // while that object is in scope, so the caller must keep it until the last call and until
    // returned texts have been copied.
    library = rt::DynamicLibrary(path.string());
    return true;
  } catch (const rt::EMissingLibrary& error) {
    ui::MessageDlg("La Librería " + name + " no ha sido encontrada: " + error.Message() +
                       "\rNo se entregó la información al sistema externo.",
                   ui::TMsgDlgType::Warning, ui::mbOK);
    return false;
  }
}

// The kind is "X" for the counterparties, "S" for Valtor and "P" for Tarvonix. A false result
// means the hand-over does not run, and its caller returns without a message.
bool ReadServiceSettings(TDtmNmContr& module, const char* kind, TServiceSettings& s) {
  return module.ExisteWebService(kind, s.Url, s.Service, s.Path, s.DatabaseServer, s.Database,
                                 s.User, s.Password, s.Engine);
}

// The domain between single quotes, inner quotes doubled.
std::string Quoted(const std::string& text) {
  // For example, a'b comes back as 'a''b', and an empty text as two quotes.
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += c;
  }
  return quoted + "'";
}

}  // namespace

// A relative folder is resolved against the process's current directory and then tidied as text:
// with /app as current directory, "x/../lib" gives /app/lib. Normalising does not consult the
// disk, so a missing folder shows up later, when the library file is looked for.
std::string TDtmNmContr::LibraryFolder() const {
  return std::filesystem::absolute(library_folder_).lexically_normal().string();
}

// --- Counterparties ---------------------------------------------------------------

void TDtmNmContr::HandOverCounterparties() {
  TServiceSettings settings;
  // Both conditions come before the library is loaded, so a save that touches none of the compared
  // fields causes no missing-library warning.
  if (!ReadServiceSettings(*this, "X", settings) || !CounterpartyFieldsChanged()) return;
  rt::DynamicLibrary library;
  if (!LoadHandOverLibrary(LibraryFolder(), kCounterpartyLibrary, library)) return;
  // Failures from here on are rethrown with the counterparty prefix and reach the caller. A
  // library that cannot be loaded was handled above and merely warns, so it does not raise an
  // exception.
  try {
    auto* crearTerceros = library.Function<TCrearTerceros>("CrearTerceros");
    const suite::SClientDataSet& contract = QryNmContr();
    data::TClientDataSet& relations = DataSet("QryNmNcrco");
    OpenWithParams(relations, {{"PSM_COD_EMPR", data::TFieldType::SmallInt, CurrentCompanyCode()},
                               {"PSM_COD_CCOS", data::TFieldType::SmallInt,
                                contract.FieldByName("cod_ccos").AsInteger()}});
    // The external cost-centre code COD_CREL is read from this row, so a cost centre without one
    // stops the step before anything is sent.
    if (relations.IsEmpty())
      throw rt::Exception(kNoHomologation + contract.FieldByName("cod_ccos").AsString());
    const double employeeCode = contract.FieldByName("cod_empl").AsFloat();
    data::TClientDataSet& employee = DataSet("QryBiEmple");
    // An employee row that is already open is reused when its code matches the contract's. A
    // closed or empty set, or one standing on another employee, is read again, since sex and
    // marital status are sent from it.
    if (!employee.Active() || employee.IsEmpty() ||
        employee.FieldByName("COD_EMPL").AsFloat() != employeeCode)
      ReopenEmployee(CurrentCompanyCode(), employeeCode);
    const std::string code = CodigoTercero();
    // Starts as null so that a library that sets no message can be recognised after the call.
    const char* message = nullptr;
    const int16_t result = crearTerceros(
        settings.Url.c_str(), settings.Service.c_str(), settings.Path.c_str(), code.c_str(),
        employeeCode, Text(contract, "DtfApeEmpl").c_str(), Text(contract, "DtfNomEmpl").c_str(),
        Text(relations, "COD_CREL").c_str(), Text(contract, "cod_carg").c_str(),
        Text(employee, "SEX_EMPL").c_str(), Text(employee, "EST_CIVI").c_str(), &message);
    // Result 1 is the one value treated as failure. A null message becomes an empty text, because
    // building a string from a null pointer is undefined. The exception is caught just below,
    // where it gets its prefix.
    if (result == 1) throw rt::Exception(message != nullptr ? message : "");
  } catch (const std::exception& error) {
    throw rt::Exception(kCounterpartyFailed + std::string(error.what()));
  }
}

// Compares the saved contract with the RegistroContrato snapshot. A new contract counts as changed
// without any comparison. Moving from cost centre 120 to 130 triggers the hand-over, while a
// change of salary alone does not. Text codes are compared exactly, so a difference in blanks
// counts as a change.
bool TDtmNmContr::CounterpartyFieldsChanged() {
  const suite::SClientDataSet& contract = QryNmContr();
  const TContrato& before = RegistroContrato;
  return gBoContratoNuevo ||
         contract.FieldByName("cod_frep").AsFloat() != static_cast<double>(before.COD_FREP) ||
         contract.FieldByName("cod_carg").AsString() != before.cod_carg ||
         contract.FieldByName("cod_ccos").AsInteger() != before.cod_ccos ||
         contract.FieldByName("COD_CARE").AsString() != before.cod_care;
}

// Gives the company's RIF_EMPR, except for one company, whose code is derived from the contract's
// payroll class through BuscaValorRango. It may throw, and its caller runs it inside the try block
// so that the message gets the counterparty prefix.
std::string TDtmNmContr::CodigoTercero() {
  if (CurrentCompanyCode() != CompanyConstants::kEmpresaTerceroPorClaseNomina)
    return Text(QryGnEmpre(), "RIF_EMPR");
  const data::TField& payrollClass = QryNmContr().FieldByName("cod_tnom");
  // Null and blank are both refused before the range lookup, which needs a real class number.
  if (payrollClass.IsNull() || rt::Trim(payrollClass.AsString()).empty())
    throw rt::Exception(kNoPayrollClass);
  const double value = BuscaValorRango(payrollClass.AsInteger());
  return suite::TDtmGnLibre().CorregirLongitud(3, rt::FloatToStr(value), 'I', '0', 'D');
}

// --- Employee and directory ---------------------------------------------------------

void TDtmNmContr::HandOverEmployeeAndDirectory() {
  // The order matters on failure. An exception from the Valtor step, such as an unreadable
  // password, leaves the two later steps unrun, whereas an error during the Tarvonix call is shown
  // in a dialog and the directory step still follows. A library that cannot be loaded ends just
  // its own step.
  HandOverToValtor();
  HandOverToTarvonix();
  HandOverToDirectory();
}

void TDtmNmContr::HandOverToValtor() {
  TServiceSettings settings;
  if (!ReadServiceSettings(*this, "S", settings)) return;
  rt::DynamicLibrary library;
  if (!LoadHandOverLibrary(LibraryFolder(), kValtorLibrary, library)) return;
  auto* insertEmpl = library.Function<TInsertEmpl>("InsertEmpl");

  const int64_t company = CurrentCompanyCode();
  // Comes before the lookups below, which take their place codes from this employee row. The
  // reference obtained next stands for the same data set.
  ReopenEmployee(company, gExCodEmpl);
  const data::TClientDataSet& employee = DataSet("QryBiEmple");
  data::TClientDataSet& blood = DataSet("QryBi_datad");
  data::TClientDataSet& residence = DataSet("QryGnDivipR");
  data::TClientDataSet& birth = DataSet("QryGnDivipN");
  const suite::TDtmGnLibre utilities;
  // ReConsultar receives values without names, so their order in each list has to match the
  // query's parameters.
  utilities.ReConsultar(blood, {company, gExCodEmpl});
  utilities.ReConsultar(residence, {employee.FieldByName("PAI_RESI").Value(),
                                    employee.FieldByName("DTO_RESI").Value(),
                                    employee.FieldByName("MPI_RESI").Value()});
  utilities.ReConsultar(
      birth, {employee.FieldByName("PAI_NACI").Value(), employee.FieldByName("DTO_NACI").Value(),
              employee.FieldByName("MPI_NACI").Value()});
  // Without an employee row there is nothing to send, and the step ends without a message.
  if (employee.IsEmpty()) return;

  const suite::SClientDataSet& contract = QryNmContr();
  const data::TField& changedAt = contract.FieldByName("act_hora");
  const data::TField& expiry = contract.FieldByName("fec_venc");
  const std::string employeeText = rt::FloatToStr(gExCodEmpl);
  const std::string boss = contract.FieldByName("cod_frep").AsString();
  suite::TSecret password;
  // An empty stored password is passed on as empty. A stored one must decipher to something: if
  // the suite function is not loaded or yields nothing, the step stops here instead of calling
  // Valtor with an empty password.
  if (!settings.Password.empty()) {
    if (FStGn_DesencriptaClave != nullptr)
      password.Assign(FStGn_DesencriptaClave(settings.Password.c_str()));
    if (password.Empty()) throw rt::Exception(kPasswordUnreadable);
  }
  // The argument order is fixed by TInsertEmpl: 29 texts followed by four dates. Neighbouring
  // arguments share a type, so two swapped ones would still compile. A contract without an expiry
  // date sends its act_hora in that place: with act_hora 45000.5 and no fec_venc, the last two
  // dates are both 45000.5.
  insertEmpl(settings.Url.c_str(), settings.Service.c_str(), settings.Path.c_str(), "C",
             Text(employee, "APE_EMPL").c_str(), Text(employee, "NOM_EMPL").c_str(),
             Text(employee, "SEX_EMPL").c_str(), Text(employee, "DIR_RESI").c_str(),
             residence.IsEmpty() ? "" : Text(residence, "NOM_MPIO").c_str(),
             Text(employee, "BOX_MAIL").c_str(), Text(employee, "TEL_RESI").c_str(),
             Text(employee, "TEL_MOVI").c_str(), Text(employee, "TEL_TRAB").c_str(),
             Text(employee, "TEL_FAXI").c_str(), Text(employee, "TEL_TRAB").c_str(),
             birth.IsEmpty() ? "" : Text(birth, "nom_mpio").c_str(),
             Text(contract, "ind_acti").c_str(), boss.c_str(), Text(employee, "EST_CIVI").c_str(),
             Text(employee, "EEE_MAIL").c_str(), Text(contract, "cod_carg").c_str(),
             Text(blood, "GRU_SANG").c_str(), Text(blood, "FAC_SANG").c_str(),
             settings.Engine.c_str(), settings.DatabaseServer.c_str(), settings.Database.c_str(),
             settings.User.c_str(), password.Reveal().c_str(), employeeText.c_str(),
             DateValue(employee.FieldByName("FEC_NACI")),
             DateValue(contract.FieldByName("fec_ingr")),
             expiry.IsNull() ? DateValue(changedAt) : DateValue(expiry), DateValue(changedAt));
}

void TDtmNmContr::HandOverToTarvonix() {
  TServiceSettings settings;
  // The company is tested first, so the service settings are not even looked up for the others.
  if (CurrentCompanyCode() != CompanyConstants::kEmpresaEmpleadosTarvonix ||
      !ReadServiceSettings(*this, "P", settings))
    return;
  rt::DynamicLibrary library;
  if (!LoadHandOverLibrary(LibraryFolder(), kTarvonixLibrary, library)) return;

  const int64_t company = CurrentCompanyCode();
  const suite::SClientDataSet& contract = QryNmContr();
  ReopenEmployee(company, gExCodEmpl);
  data::TClientDataSet& dependencies = DataSet("QryNmSapco");
  data::TClientDataSet& centres = DataSet("QryWNmCentp");
  OpenWithParams(dependencies, {{"P_COD_EMPR", data::TFieldType::SmallInt, company},
                                {"P_COD_CCOS", data::TFieldType::SmallInt,
                                 contract.FieldByName("cod_ccos").AsInteger()}});
  OpenWithParams(centres, {{"P_COD_EMPR", data::TFieldType::SmallInt, company},
                           {"P_COD_CENP", data::TFieldType::SmallInt,
                            contract.FieldByName("cod_cenp").AsInteger()}});
  // "A" is sent as 1, and every other value, an empty one included, as 2.
  const int state = contract.FieldByName("ind_acti").AsString() == "A" ? 1 : 2;

  std::string message;
  try {
    const data::TClientDataSet& employee = DataSet("QryBiEmple");
    // Kept as text beside the number because the message for answer 2 quotes it as stored. A
    // conversion error falls into the catch below and is shown in a dialog.
    const std::string dependencyText = Text(dependencies, "COD_CSAP");
    const int dependency = static_cast<int>(rt::StrToInt(dependencyText));
    const int office = static_cast<int>(centres.FieldByName("COD_LOCA").AsInteger());
    const std::string employeeText = rt::FloatToStr(gExCodEmpl);
    const std::string name = Text(employee, "APE_EMPL") + " " + Text(employee, "NOM_EMPL");
    const std::string birthDate = Text(employee, "FEC_NACI");
    const std::string internalCode = Text(employee, "COD_INTE");
    // The entry point is looked up in the branch that needs it, so the other one is not required.
    // The update takes one argument more than the insert: the employee code goes in twice.
    const char* status =
        gBoContratoNuevo
            ? library.Function<TInsertarEmpleado>("InsertarEmpleado")(
                  settings.Url.c_str(), settings.Service.c_str(), settings.Path.c_str(),
                  employeeText.c_str(), name.c_str(), dependency, state, office, birthDate.c_str(),
                  internalCode.c_str())
            : library.Function<TActualizarEmpleado>("ActualizarEmpleado")(
                  settings.Url.c_str(), settings.Service.c_str(), settings.Path.c_str(),
                  employeeText.c_str(), employeeText.c_str(), name.c_str(), dependency, state,
                  office, birthDate.c_str(), internalCode.c_str());
    // The returned text is copied at once, and a null pointer counts as an empty answer. The tests
    // below compare this copy and not the message, so a replaced message is not matched again.
    const std::string answer = rt::Trim(status != nullptr ? status : "");
    // An unknown answer is shown as it came, for example "7". For a new contract "5" becomes "5 -
    // Ya existe el registro.", and answer "1" with state 2 becomes "1 - No existe IdEstado = 2".
    message = answer;
    if (answer == "1") message = "1 - No existe IdEstado = " + std::to_string(state);
    if (answer == "2") message = "2 - No existe IdDependencia = " + dependencyText;
    if (answer == "3") message = "3 - No existe IdOficina = " + std::to_string(office);
    for (const TTarvonixStatus& known : kTarvonixStatuses)
      if (answer == known.Status) message = gBoContratoNuevo ? known.Inserted : known.Updated;
  } catch (const std::exception& error) {
    // Shown and not rethrown, so the contract's directory step still runs.
    ui::MessageDlg(error.what(), ui::TMsgDlgType::Error, ui::mbOK);
    return;
  }
  if (!message.empty())
    ui::Application().Dialogs().MessageBox("Tarvonix: " + message, kTarvonixCaption,
                                           ui::TMsgDlgType::Information, ui::mbOK);
}

void TDtmNmContr::HandOverToDirectory() {
  if (CurrentCompanyCode() != CompanyConstants::kEmpresaDirectorioActivo) return;
  data::TClientDataSet& security = DataSet("QryGnPsegu");
  // Closing first makes Open read the settings again, so a change made since the last save is
  // seen.
  security.Close();
  security.Open();
  const std::string domain = Text(security, "NOM_DOMI");
  const std::string account = rt::Trim(Text(security, "USE_APLI"));
  const std::string storedPassword = rt::Trim(Text(security, "PAS_APLI"));
  // Thrown outside the try block below, so missing settings reach the caller as an exception,
  // while later failures of the directory call are shown in a dialog. Account and password were
  // trimmed, so blanks alone count as missing.
  if (domain.empty() || account.empty() || storedPassword.empty())
    throw rt::Exception(kDirectoryNotSet);

  ReopenEmployee(CurrentCompanyCode(), gExCodEmpl);
  const data::TClientDataSet& employee = DataSet("QryBiEmple");
  const std::string mailbox = Text(employee, "BOX_MAIL");
  // The mailbox identifies the entry to change. An employee without one is skipped, though missing
  // settings have already been reported by then.
  if (mailbox.empty()) return;
  data::TClientDataSet& posts = DataSet("QryBiCargo");
  OpenWithParams(posts, {{"P_COD_EMPR", data::TFieldType::SmallInt, CurrentCompanyCode()},
                         {"P_COD_CARG", data::TFieldType::String,
                          QryNmContr().FieldByName("cod_carg").AsString()}});

  try {
    suite::TSecret password;
    // The stored password is undone in two stages: it is unpacked, its first character is dropped,
    // and the remainder is deciphered, so an unpacked "Xabc" passes on "abc". The emptiness test
    // is needed because substr(1) throws on an empty string.
    if (FstGn_Desempaquetar != nullptr && FStGn_DesencriptaClave != nullptr) {
      const std::string unpacked = FstGn_Desempaquetar(storedPassword.c_str());
      if (!unpacked.empty()) password.Assign(FStGn_DesencriptaClave(unpacked.substr(1).c_str()));
    }
    if (password.Empty()) throw rt::Exception(kPasswordUnreadable);
    rt::DynamicLibrary library;
    if (!LoadHandOverLibrary(LibraryFolder(), kDirectoryLibrary, library)) return;
    // Both entry points are optional, and a missing one is skipped. This call goes first because
    // it passes the domain, account and password, none of which ModificarActiveDirectory receives.
    if (auto* crear = library.TryFunction<TCrearEntradaDirectorio>("CrearEntradaDirectorio"))
      crear(domain.c_str(), account.c_str(), password.Reveal().c_str());
    auto* modificar = library.TryFunction<TModificarActiveDirectory>("ModificarActiveDirectory");
    if (modificar == nullptr) return;
    const std::string post = posts.IsEmpty() ? std::string() : Text(posts, "NOM_CARG");
    const std::string extension = "Ext. " + Text(employee, "TEL_TRAB");
    const std::string costCentre = Text(QryNmContr(), "DtfNmbCosto");
    // Mailbox, post and cost centre each fill two of the seven arguments. An unknown post is sent
    // as an empty text.
    const char* output =
        modificar(mailbox.c_str(), mailbox.c_str(), post.c_str(), extension.c_str(),
                  costCentre.c_str(), post.c_str(), costCentre.c_str());
    const std::string answer = rt::Trim(output != nullptr ? output : "");
    if (!answer.empty())
      ui::MessageDlg("Active Directory: " + Quoted(domain) + "\r\n\r\n" + answer,
                     ui::TMsgDlgType::Information, ui::mbOK);
  } catch (const std::exception& error) {
    // The failure ends here in a dialog, so a directory that cannot be updated does not raise an
    // error in the caller.
    ui::MessageDlg(kDirectoryFailed + std::string(error.what()), ui::TMsgDlgType::Error, ui::mbOK);
  }
}

}  // namespace contracts
