// Field validators of a contract's terms and dates: the one-letter value
// lists (contract type, shifts, salary, withholding, union, pension, court
// ruling, payment, severance, telework modality), the kind of pay, the
// movement-reason, shift and shift-group catalogues, and the expiry,
// taking-of-office, novelty and salary dates.
#include <string_view>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/FieldCatalogue.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contracts {

namespace {

using data::TFieldType;

// Companies of this country keep value codes of their own.
constexpr int16_t kPaisSinListas = 5;
// Companies of this country keep their own severance regimes.
constexpr int16_t kPaisCesantiasA = 4;

// A one-letter value list: the letters it accepts and what it says otherwise.
struct TValueList {
  // The key for ListOf. It is compared exactly, including case, so "SEN_JUDI" and "sen_judi" would
  // be two different lists.
  const char* Field;
  // A set of single characters whose order does not matter; lower-case letters are not accepted
  // for upper-case ones.
  std::string_view Letters;
  // Only the value's first character is compared (an empty value is refused).
  bool FirstLetter;
  // True lets the check be skipped for companies of kPaisSinListas, so that even a null value
  // passes there.
  bool AnyValueInPais5;
  const char* Message;
};

// A new list needs a row here and a validator that asks ListOf for exactly the same spelling.
// ListOf returns the first row with that name, so a second row for a field would have no effect.
constexpr TValueList kValueLists[] = {
    {"tip_cont", "FISPCO", false, true, "Valor Invalido para este campo [ F , I, S, P, C, O ] "},
    {"man_turn", "SN", false, true, "Valor Invalido para este campo [ S , N ]"},
    {"rot_turn", "SN", false, true,
     "Valor Invalido para Indicador de Rotación de Turnos [ S , N ]"},
    {"tip_sala", "FIV", false, true, "Valor Invalido para este campo [ F , I, V ]"},
    {"tip_rete", "123456", false, true, "Valor Invalido para este campo [ 1 , 2 , 3 , 4, 5, 6 ]"},
    // "P" is accepted as well, though the message names three letters.
    {"ind_sind", "CNPS", true, true, "Valor Invalido para este campo [ S , N , C ]"},
    {"tip_pens", "NEASDCV", false, true, "Valor Invalido para este campo [ N, E, A, S,D,C,V]"},
    {"SEN_JUDI", "NS", false, false,
     "No valido el valor de Sentencia Judicial Planilla Integradora..."},
    {"reg_cesa", "ACLNOT", true, false, "Valor Invalido para este campo [ T, C, N, O, A, L ]"},
};
// Kept out of the table because it shares the field name with the general list there, and the
// search by name could only find one of them. The validator chooses between the two by country.
constexpr TValueList kSeveranceOfPais4 = {"reg_cesa", "AIS", true, false,
                                          "Valor Invalido para este campo [ A, I, S ]"};

// These three sets stay outside the table because their validators add rules of their own: a
// number is also a kind of pay, a form of payment moves the focus when refused, and the telework
// modality may be empty.
constexpr std::string_view kPayKinds = "CPMH";
constexpr std::string_view kPaymentForms = "CDEGJ";
constexpr std::string_view kTeleworkModalities = "AMSHTEL";

// Returns a reference into the constant table, which stays valid for the whole run. An unknown
// name is a mistake in the calling code, not in the data, hence a message for the maintainer.
const TValueList& ListOf(std::string_view field) {
  for (const TValueList& list : kValueLists)
    if (field == list.Field) return list;
  throw rt::Exception("TDtmNmContr: no value list for " + std::string(field));
}

// Null is refused in both modes. In first-letter mode "SX" passes for ind_sind because of its "S";
// in the exact mode "SX" fails for man_turn, since the value must be one character long.
bool Accepts(const TValueList& list, const data::TField& field) {
  if (field.IsNull()) return false;
  const std::string value = field.AsString();
  if (list.FirstLetter) return !value.empty() && list.Letters.find(value[0]) != std::string::npos;
  return value.size() == 1 && list.Letters.find(value[0]) != std::string::npos;
}

// The company's country code as the window keeps it; 0 without a window.
int16_t CountryOf(const TDtmNmContr& module) {
  // Zero equals neither of the country constants, so without a window the general lists apply in
  // full.
  return module.HasWindow() ? module.Window().gSmPaisEmpresa() : 0;
}

// The country exemption comes before the test, so an exempt company's value is not looked at. The
// exception thrown otherwise is what refuses the value.
void CheckValueList(const TDtmNmContr& module, const TValueList& list, const data::TField& field) {
  if (list.AnyValueInPais5 && CountryOf(module) == kPaisSinListas) return;
  if (!Accepts(list, field)) throw rt::Exception(list.Message);
}

bool Inserting(const data::TDataSet& dataSet) {
  return dataSet.State() == data::TDataSetState::Insert;
}

// The three entries differ in more than the dataset: the shift query calls its company parameter
// PCODEMPR where the others use PSM_COD_EMPR, and the reason code is a String while shift and
// group codes are SmallInt.
constexpr TCatalogueCheck kMovementReasons = {
    "QryNmMdeja",       "PSM_COD_EMPR", "PST_COD_MDEJ",
    TFieldType::String, "cod_mdej",     "Motivo de Movimiento  No Existe En la Base de Datos!!!"};
constexpr TCatalogueCheck kShifts = {
    "QryNmTurno",         "PCODEMPR", "PSM_COD_TURN",
    TFieldType::SmallInt, "COD_TURN", "Código de Turno No Existe En la Base de Datos!!!"};
constexpr TCatalogueCheck kShiftGroups = {
    "QryNmGrtur",         "PSM_COD_EMPR", "PSM_COD_GTUR",
    TFieldType::SmallInt, "cod_gtur",     "Grupo de Turnos No Existe En la Base de Datos!!!"};

// The latest salary novelty of a contract.
constexpr std::string_view kLatestSalaryStatement =
    "SELECT MAX(FEC_NOVE) FECHA\r\n"
    "  FROM NM_HSUEL\r\n"
    " WHERE COD_EMPR = :P_COD_EMPR\r\n"
    "   AND COD_EMPL = :P_COD_EMPL\r\n"
    "   AND NRO_CONT = :P_NRO_CONT\r\n";

// Fixed-term kinds whose expiry date is checked against the contract's dates.
constexpr std::string_view kDatedFixedKinds = "AFLP";
// A contract of kind "P" lasts at most four months of 30 days.
constexpr double kLongestMonthsOfKindP = 4;

}  // namespace

// The order matters: a refused type throws, so the trial period is only worked out again for an
// accepted one.
void TDtmNmContr::QryNmContrtip_contValidate(data::TField& sender) {
  CheckValueList(*this, ListOf("tip_cont"), sender);
  CalculaPeriodoPrueba();
}

// Brings the fields that depend on the type into line after it has changed: the expiry date and,
// for a new contract, its number.
void TDtmNmContr::QryNmContrtip_contChange(data::TField& sender) {
  suite::SClientDataSet& contract = QryNmContr();
  // An indefinite contract has no expiry date. The validator of fec_venc accepts null, so the date
  // can be cleared without a complaint from it.
  if (sender.AsString() == "I") contract.FieldByName("fec_venc").Clear();
  // A number is only proposed while inserting, so the number of a stored contract stays as it is
  // when its type changes. Without an employee nothing is proposed.
  if (HasWindow() && Window().PelmfTQN() == "S" && Inserting(contract) &&
      !contract.FieldByName("cod_empl").IsNull())
    contract.FieldByName("nro_cont").SetValue(rt::Variant(SiguienteNroContrato().AsString()));
}

// Accepts one of the four letters or a positive whole number: "M" and "15" pass, while "MM", "0"
// and "-3" are refused.
void TDtmNmContr::QryNmContrtip_remuValidate(data::TField& sender) {
  const std::string value = sender.AsString();
  if (value.size() == 1 && kPayKinds.find(value[0]) != std::string::npos) return;
  // Any other text is a number of units of pay; a text that is no number
  // counts as none.
  int64_t units = 0;
  if (rt::TryStrToInt(value, units) && units > 0) return;
  throw rt::Exception("Valor No válido para el Tipo de Remuneración [C, M. P, H ó Número]");
}

void TDtmNmContr::QryNmContrman_turnValidate(data::TField& sender) {
  CheckValueList(*this, ListOf("man_turn"), sender);
}

void TDtmNmContr::QryNmContrrot_turnValidate(data::TField& sender) {
  CheckValueList(*this, ListOf("rot_turn"), sender);
}

void TDtmNmContr::QryNmContrtip_salaValidate(data::TField& sender) {
  CheckValueList(*this, ListOf("tip_sala"), sender);
}

void TDtmNmContr::QryNmContrtip_reteValidate(data::TField& sender) {
  CheckValueList(*this, ListOf("tip_rete"), sender);
}

void TDtmNmContr::QryNmContrind_sindValidate(data::TField& sender) {
  CheckValueList(*this, ListOf("ind_sind"), sender);
}

void TDtmNmContr::QryNmContrtip_pensValidate(data::TField& sender) {
  CheckValueList(*this, ListOf("tip_pens"), sender);
}

void TDtmNmContr::QryNmContrSEN_JUDIValidate(data::TField& sender) {
  CheckValueList(*this, ListOf("SEN_JUDI"), sender);
}

// Looks at the first character only, so text after a valid letter does not matter. For companies
// of kPaisSinListas any value passes.
void TDtmNmContr::QryNmContrfor_pagoValidate(data::TField& sender) {
  if (CountryOf(*this) == kPaisSinListas) return;
  // The added blank guarantees a first character. An empty value becomes " ", which is not among
  // the forms, and is refused like a wrong letter.
  const std::string value = sender.AsString() + " ";
  if (kPaymentForms.find(value[0]) != std::string::npos) return;
  // The focus has to move before the throw, which ends the method. A missing component or one of
  // another class makes the cast give null, and CanFocus is asked first because focusing a hidden
  // or disabled control would raise an error of its own and hide this message.
  if (HasWindow())
    if (auto* control =
            dynamic_cast<ui::TWinControl*>(Window().Form().FindComponent("DBRadioGroup6"));
        control != nullptr && control->CanFocus())
      control->SetFocus();
  throw rt::Exception("Valor No válido para Forma de Pago [C,G,E,D,J]");
}

// The country replaces the list here and does not waive it: "I" passes in country 4 and fails
// elsewhere, "C" the other way round. Neither list has the exemption for country 5, so the regime
// is checked there too.
void TDtmNmContr::QryNmContrreg_cesaValidate(data::TField& sender) {
  CheckValueList(
      *this, CountryOf(*this) == kPaisCesantiasA ? kSeveranceOfPais4 : ListOf("reg_cesa"), sender);
}

// The modality only matters while EJE_CONT is "T"; otherwise whatever is in the field is accepted.
// With "T" an empty value still passes, and so does a single letter of the set, but "AM" does not.
void TDtmNmContr::QryNmContrMOD_ALIDValidate(data::TField& sender) {
  if (QryNmContr().FieldByName("EJE_CONT").AsString() != "T") return;
  const std::string value = sender.AsString();
  if (value.empty() ||
      (value.size() == 1 && kTeleworkModalities.find(value[0]) != std::string::npos))
    return;
  throw rt::Exception("Valor No valido para Modalidad ...");
}

void TDtmNmContr::QryNmContrcod_mdejValidate(data::TField& sender) {
  CheckCatalogue(*this, kMovementReasons, sender);
}

void TDtmNmContr::QryNmContrcod_turnValidate(data::TField& sender) {
  CheckCatalogue(*this, kShifts, sender);
}

void TDtmNmContr::QryNmContrcod_gturValidate(data::TField& sender) {
  CheckCatalogue(*this, kShiftGroups, sender);
}

// Two separate checks: first the unpaid-leave rule, if both switches are on, then the order of the
// contract's own dates. The second also runs when the dataset is not being edited.
void TDtmNmContr::QryNmContrfec_vencValidate(data::TField& sender) {
  suite::SClientDataSet& contract = QryNmContr();
  // Passing true asks for the strict form of the rule, even if the contract is being edited and
  // not inserted. That call can ask the user a question, abort, or change the contract's type
  // through VerificaContrIndefinido.
  if (contract.Editing() && HasWindow() && Window().gStPelmf036() == "S" && gStPelmfQDV == "S" &&
      !sender.IsNull())
    ValidarLicenciaNoRemuQdv(true, sender.AsDateTime());
  if (sender.IsNull()) return;
  // Trimmed and upper-cased, then judged by its first letter. A kind outside the set, or an empty
  // one, leaves the expiry date unchecked from here on.
  const std::string kind = rt::UpperCase(rt::Trim(contract.FieldByName("TIP_CNFJ").AsString()));
  if (kind.empty() || kDatedFixedKinds.find(kind[0]) == std::string::npos) return;
  const rt::TDateTime expiry = sender.AsDateTime();
  const data::TField& contractDate = contract.FieldByName("fec_cont");
  // A missing date is not compared, and an expiry on the very day of the contract passes; the same
  // holds for the hiring date below.
  if (!contractDate.IsNull() && contractDate.AsDateTime() > expiry)
    throw rt::Exception("Fecha de Finalizacion de Contrato inconsistente con Fecha de Contrato!!!");
  const data::TField& hiring = contract.FieldByName("fec_ingr");
  if (!hiring.IsNull() && hiring.AsDateTime() > expiry)
    throw rt::Exception("Fecha de Finalizacion de Contrato inconsistente con Fecha de Inicio!!!");
  // The cast drops parts of a day before the division. 120 days give exactly 4.0 and pass; 121
  // days give about 4.03 and are refused.
  if (contract.FieldByName("TIP_CNFJ").AsString() == "P" &&
      static_cast<double>(static_cast<int64_t>(expiry - hiring.AsDateTime())) / 30.0 >
          kLongestMonthsOfKindP)
    throw rt::Exception("El tipo de contrato no puede superar cuatro meses!!!");
}

// Without an appointment date there is nothing to compare with. Taking office on the day of the
// appointment is accepted.
void TDtmNmContr::QryNmContrfec_poseValidate(data::TField& sender) {
  const data::TField& appointment = QryNmContr().FieldByName("fec_nomb");
  if (!appointment.IsNull() && appointment.AsDateTime() > sender.AsDateTime())
    throw rt::Exception("Fecha de Posesion es inconsistente con Fecha de Nombramiento!!!!");
}

// Checks the novelty date against four others in turn, and the first conflict decides the message.
// Which checks apply depends on the contract's state and type and on which dates are filled in.
void TDtmNmContr::QryNmContrfec_dejaValidate(data::TField& sender) {
  const suite::SClientDataSet& contract = QryNmContr();
  const std::string state = contract.FieldByName("ind_acti").AsString();
  const rt::TDateTime novelty = sender.AsDateTime();
  if (!sender.IsNull()) {
    const data::TField& possession = contract.FieldByName("fec_pose");
    // Only for a contract in state "I" or "R", and only if the date of taking office is known; the
    // same day is allowed.
    if (!state.empty() && (state[0] == 'I' || state[0] == 'R') && !possession.IsNull() &&
        novelty < possession.AsDateTime())
      throw rt::Exception("Fecha de Dejación Es Inconsistente con Fecha de Posesión del Cargo!!!!");
    if (contract.FieldByName("fec_cont").AsDateTime() > novelty)
      throw rt::Exception("Fecha de Novedad es Inconsistente con Fecha de Contrato!!!!");
  }
  // For a retired fixed-term contract the novelty may not fall after the expiry. Both values are
  // cut to whole days, so 45000.75 against an expiry of 45000.0 passes as the same day, while
  // 45001.0 is refused.
  if (state == "R" && contract.FieldByName("tip_cont").AsString() == "F" &&
      static_cast<int64_t>(contract.FieldByName("fec_venc").AsDateTime()) <
          static_cast<int64_t>(novelty))
    throw rt::Exception(
        "La Fecha de la Novedad NO puede ser posterior a la Fecha de Vencimiento para Contratos "
        "Fijos !!!");
  const data::TField& hiring = contract.FieldByName("fec_ingr");
  // Whether the two dates are filled in is judged by their text, so a blank one leaves the
  // comparison out.
  if (!rt::Trim(sender.AsString()).empty() && !rt::Trim(hiring.AsString()).empty() &&
      hiring.AsDateTime() > novelty)
    throw rt::Exception("Fecha de Novedad es Inconsistente con Fecha de Inicio Contrato.");
}

// Refuses a salary date earlier than the latest one in the contract's salary history. Without a
// date or an employee there is nothing to look up.
void TDtmNmContr::QryNmContrfec_suelValidate(data::TField& sender) {
  const suite::SClientDataSet& contract = QryNmContr();
  const data::TField& employee = contract.FieldByName("cod_empl");
  if (sender.IsNull() || employee.IsNull()) return;
  // The number is part of the key of the history query, so it must exist before the history can be
  // searched.
  const data::TField& number = contract.FieldByName("nro_cont");
  if (number.IsNull() || number.AsString().empty())
    throw rt::Exception(
        "Asigne Número de Contrato a éste Empleado Antes de Modificar Fechas de Contrato!!!");
  // VerificaContrIndefinido runs its own statement on this same dataset, so the result has to be
  // read before anything else opens it.
  suite::SClientDataSet& temporal = QryTemporal();
  OpenAdHoc(temporal, std::string(kLatestSalaryStatement),
            {{"P_COD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
             {"P_COD_EMPL", TFieldType::Float, rt::Variant(employee.AsFloat())},
             {"P_NRO_CONT", TFieldType::String, rt::Variant(number.AsString())}});
  // MAX without GROUP BY returns one row even for a contract with no history, and FECHA is then
  // null; the row alone does not prove that there is a history. A date equal to the latest one is
  // accepted.
  if (!temporal.IsEmpty() && temporal.FieldByName("FECHA").AsDateTime() > sender.AsDateTime())
    throw rt::Exception("Fecha de variación Salarial Inconsistente con Histórico de Sueldos!!!");
}

}  // namespace contracts
