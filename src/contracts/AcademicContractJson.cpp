// The lecturer's contract as the academic system receives it: one JSON
// object of 28 string members, written without blanks, from the current
// contract and the current row of its employee (QryBiEmple).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Format.h"
#include "rt/Json.h"
#include "rt/Text.h"
#include "suite/DtmGnLibre.h"
#include "suite/SDCOMConnection.h"

namespace contracts {
namespace {

constexpr const char* kDatePattern = "dd/mm/yyyy";
constexpr const char* kWebServiceUser = "ZumbraWs";
constexpr const char* kLinkKind = "2";

// A date as the academic system reads it; no date is the zero date.
std::string DateText(const data::TField& field) {
  return rt::FormatDateTime(kDatePattern, field.IsNull() ? rt::TDateTime() : field.AsDateTime());
}
// The same, or the empty text when the field has no date.
std::string DateOrEmpty(const data::TField& field) {
  return field.IsNull() ? std::string() : DateText(field);
}

// Country, department and municipality codes joined without separators; a
// code without value adds nothing.
std::string PlaceText(const data::TDataSet& employee, std::initializer_list<const char*> columns) {
  std::string place;
  for (const char* column : columns) {
    const data::TField& field = employee.FieldByName(column);
    if (!field.IsNull()) place += std::to_string(field.AsInteger());
  }
  return place;
}

std::string Trimmed(const data::TDataSet& set, const char* column) {
  return rt::Trim(set.FieldByName(column).AsString());
}

}  // namespace

std::string TDtmNmContr::ArmarJsonQuorlan() {
  const suite::SClientDataSet& contract = QryNmContr();
  const data::TClientDataSet& employee = DataSet("QryBiEmple");
  data::IAppServer& server = Window().DCOMCnction();

  const std::string gender = HomologarGenero(employee.FieldByName("SEX_EMPL").AsString());
  const std::string documentType =
      HomologarTipoDocumento(employee.FieldByName("TIP_DOCU").AsString());
  std::string firstName, otherNames, firstSurname, otherSurnames;
  SepararPrimeraPalabra(Trimmed(contract, "DtfNomEmpl"), firstName, otherNames);
  SepararPrimeraPalabra(Trimmed(contract, "DtfApeEmpl"), firstSurname, otherSurnames);

  const suite::TDtmGnLibre utilities;
  const std::vector<std::pair<const char*, std::string>> members = {
      {"Anio", std::to_string(utilities.Year(BuscarFechaServidor(server)))},
      {"Identificacion", rt::FormatFloat("0", contract.FieldByName("cod_empl").AsFloat())},
      {"TDC", documentType},
      {"FecExp", DateText(employee.FieldByName("FEC_EXPE"))},
      {"LExp", PlaceText(employee, {"PAI_EXPE", "DTO_EXPE", "MPI_EXPE"})},
      {"PNombre", firstName},
      {"SNombre", otherNames},
      {"PApellido", firstSurname},
      {"SApellido", otherSurnames},
      {"Genero", gender},
      {"EstadoCivil", HomologarEstadoCivil(employee.FieldByName("EST_CIVI").AsString())},
      {"TipoS", HomologarTipoSangre()},
      {"TVinc", kLinkKind},
      {"Telefono", Trimmed(employee, "TEL_RESI")},
      {"Correo", Trimmed(employee, "EEE_MAIL")},
      {"FNacimiento", DateText(employee.FieldByName("FEC_NACI"))},
      {"Dir", Trimmed(employee, "DIR_RESI")},
      {"LNacimiento", PlaceText(employee, {"PAI_NACI", "DTO_NACI", "MPI_NACI"})},
      {"Ncontrato", Trimmed(contract, "nro_cont")},
      {"Dependencia", contract.FieldByName("DtfNmbCarg").AsString()},
      {"Tcontrato", contract.FieldByName("tip_cont").AsString()},
      {"FecInic", DateText(contract.FieldByName("fec_ingr"))},
      {"FecFinc", DateOrEmpty(contract.FieldByName("fec_venc"))},
      {"FecRet", DateOrEmpty(contract.FieldByName("fec_deja"))},
      {"CreationUser", kWebServiceUser},
      {"ModificationUser", kWebServiceUser},
      {"CreationDate", rt::FormatDateTime(kDatePattern, BuscarFechaServidor(server))},
      {"ModificationDate", rt::FormatDateTime(kDatePattern, BuscarFechaServidor(server))},
  };

  rt::JsonObject json;
  for (const auto& [key, value] : members) json.AddString(key, value);
  return json.ToString();
}

}  // namespace contracts
