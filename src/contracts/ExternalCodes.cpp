// The suite's codes as the academic system knows them, and the political
// divisions the employee hand-overs send: the city code and the check that
// a division exists.
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "suite/DtmGnLibre.h"

namespace contracts {
namespace {

// One code of the suite and the academic system's code for it.
struct TCodeMapping {
  std::string_view Suite;
  std::string_view Academic;
};

// Matched against the first letter of the status only, and case counts: "C" gives "2", while "c"
// falls to the code for other statuses.
constexpr TCodeMapping kCivilStatus[] = {
    {"S", "1"}, {"C", "2"}, {"D", "3"}, {"U", "4"}, {"V", "5"}};
constexpr std::string_view kOtherCivilStatus = "6";

constexpr TCodeMapping kContractState[] = {{"A", "1"}, {"I", "2"}, {"R", "3"}};

// Several levels share one academic code ("O", "M" and "D" all give "3"), so the mapping cannot be
// turned back into the suite's level.
constexpr TCodeMapping kAcademicLevel[] = {{"O", "3"}, {"M", "3"}, {"D", "3"}, {"T", "7"},
                                           {"G", "7"}, {"B", "6"}, {"S", "6"}, {"R", "2"}};

// Blood group and the codes without and with the factor "RH-".
struct TBloodType {
  std::string_view Group;
  std::string_view Positive;
  std::string_view Negative;
};
constexpr TBloodType kBloodTypes[] = {
    {"A", "1", "2"}, {"B", "3", "4"}, {"AB", "5", "6"}, {"O", "7", "8"}};
constexpr std::string_view kNegativeFactor = "RH-";

// The academic code of `code`, or `otherwise`.
std::string MapCode(std::span<const TCodeMapping> table, std::string_view code,
                    std::string_view otherwise = {}) {
  // The first match wins and the whole code must be equal. Without a match the caller gets
  // `otherwise`, which is an empty string unless a table has a catch-all code.
  for (const TCodeMapping& mapping : table)
    if (mapping.Suite == code) return std::string(mapping.Academic);
  return std::string(otherwise);
}

constexpr const char* kDivisionStatement =
    "select COD_PAIS, COD_DPTO, COD_MPIO, COD_LOCA, NOM_MPIO from GN_DIVIP\r\n"
    "where COD_PAIS = :COD_PAIS and COD_DPTO = :COD_DPTO and COD_MPIO = :COD_MPIO\r\n";
// Appended to the statement above, whose closing line break keeps the two conditions apart.
constexpr const char* kLocalityCondition = "and COD_LOCA = :COD_LOCA\r\n";

// The division codes are bound as SmallInt parameters, so a value above 32767 has to be refused
// before the query.
constexpr int32_t kLargestCode = std::numeric_limits<int16_t>::max();

// Formats into a fixed buffer: a result longer than 159 bytes is cut. The values must fit the
// pattern's conversions, because the pattern is an ordinary argument and snprintf trusts it.
std::string Printed(const char* pattern, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// Prefers the shared module and falls back on a private instance while the shared pointer is null.
// The pointer is read on each call, so a module created later is picked up.
const suite::TDtmGnLibre& Utilities() {
  static const suite::TDtmGnLibre utilities;
  return suite::DtmGnLibre != nullptr ? *suite::DtmGnLibre : utilities;
}

}  // namespace

// Looks the type up in the equivalences of the contract's own company. The first row found
// decides, and a type without an equivalence gives an empty string.
std::string TDtmNmContr::HomologarTipoIdentificacion(const std::string& tipoIdentificacion) {
  data::TClientDataSet& equivalences = DataSet("Cdshttse");
  OpenWithParams(equivalences, {{"PSMCOD_EMPR", data::TFieldType::SmallInt,
                                 QryNmContr().FieldByName("cod_empr").AsInteger()},
                                {"PSTTIP_IDEK", data::TFieldType::String, tipoIdentificacion}});
  if (equivalences.IsEmpty()) return {};
  equivalences.First();
  return equivalences.FieldByName("TIP_IDEO").AsString();
}

// An empty status stays empty, whereas an unknown one becomes "6": "Soltero" is cut to "S" and
// gives "1", "X" gives "6".
std::string TDtmNmContr::HomologarEstadoCivil(const std::string& estadoCivil) {
  if (estadoCivil.empty()) return {};
  return MapCode(kCivilStatus, std::string_view(estadoCivil).substr(0, 1), kOtherCivilStatus);
}

// Compares the whole state and has no catch-all: "R" gives "3", an unlisted state gives an empty
// string.
std::string TDtmNmContr::HomologarEstadoContrato(const std::string& estado) {
  return MapCode(kContractState, estado);
}

std::string TDtmNmContr::HomologarFormacionAcademica(const std::string& nivel) {
  return MapCode(kAcademicLevel, nivel);
}

// Only an exact "M" gives "1"; every other value, the empty one included, gives "2".
std::string TDtmNmContr::HomologarSexo(const std::string& sexo) {
  return sexo == "M" ? "1" : "2";
}

// Requeries the employee's personal data from the current contract row, then picks the code by
// group and factor: "AB" with "RH-" gives "6", "AB" with another factor gives "5". An empty or
// unlisted group gives an empty string.
std::string TDtmNmContr::HomologarTipoSangre() {
  data::TClientDataSet& blood = DataSet("QryBi_datad");
  const suite::SClientDataSet& contract = QryNmContr();
  Utilities().ReConsultar(
      blood, {contract.FieldByName("cod_empr").Value(), contract.FieldByName("cod_empl").Value()});
  const std::string group = blood.FieldByName("GRU_SANG").AsString();
  if (group.empty()) return {};
  // Only the exact text "RH-" counts as negative, so a missing factor is taken as positive.
  const bool negative = blood.FieldByName("FAC_SANG").AsString() == kNegativeFactor;
  for (const TBloodType& type : kBloodTypes)
    if (type.Group == group) return std::string(negative ? type.Negative : type.Positive);
  return {};
}

// Joins the zero-padded parts and reads the text back as a number, which drops a leading zero: 5,
// 1 and -1 give "05001" and so 5001, while 5, 1 and 2 give "05001002" and so 5001002. A negative
// locality means none; 0 is still printed as "000".
int32_t TDtmNmContr::CodigoCiudad(int32_t departamento, int32_t municipio, int32_t localidad) {
  const std::string municipality = std::to_string(municipio);
  // A municipality code that already carries its department is reduced to its last three digits:
  // 5001 becomes "001" and so 1. Otherwise the department would appear twice in the result.
  if (municipality.size() > 3) municipio = std::stoi(municipality.substr(municipality.size() - 3));
  const std::string text = localidad >= 0
                               ? Printed("%.2d%.3d%.3d", departamento, municipio, localidad)
                               : Printed("%.2d%.3d", departamento, municipio);
  int64_t code = 0;
  // Parsed in 64 bits so that a result too large for the return type is noticed and answered with
  // 0 instead of being wrapped.
  if (!rt::TryStrToInt(text, code) || code < std::numeric_limits<int32_t>::min() ||
      code > std::numeric_limits<int32_t>::max())
    return 0;
  return static_cast<int32_t>(code);
}

// Returns the messages to show; an empty list means the division exists. All codes out of range
// are reported together, and the database is asked only when there are none.
std::vector<std::string> TDtmNmContr::ValidarDivisionPolitica(int32_t pais, int32_t departamento,
                                                              int32_t ciudad, int32_t localidad) {
  std::vector<std::string> messages;
  const std::pair<const char*, int32_t> codes[] = {
      {"País", pais}, {"Departamento", departamento}, {"Ciudad", ciudad}};
  for (const auto& [word, value] : codes)
    if (value > kLargestCode)
      messages.push_back(Printed("El código de %s (%d) no es válido.", word, value));
  if (localidad > 0 && localidad > kLargestCode)
    messages.push_back(Printed("El código de %s (%d) no es válido.", "Localidad", localidad));
  if (!messages.empty()) return messages;

  // Here a locality of 0 counts as none, unlike in CodigoCiudad, where only a negative one does.
  const bool withLocality = localidad > 0;
  data::TClientDataSet& divisions = DataSet("QryGnDivip");
  divisions.Close();
  const std::string statement =
      std::string(kDivisionStatement) + (withLocality ? kLocalityCondition : "");
  // The statement has two forms, with and without the locality. Text and parameters are rebuilt
  // only when the form differs from the one the data set holds, so repeated checks of the same
  // form reuse them.
  if (divisions.CommandText() != statement) {
    divisions.SetCommandText(statement);
    divisions.Params().Clear();
    for (const char* name : {"COD_PAIS", "COD_DPTO", "COD_MPIO"})
      divisions.Params().CreateParam(data::TFieldType::SmallInt, name);
    if (withLocality) divisions.Params().CreateParam(data::TFieldType::SmallInt, "COD_LOCA");
  }
  // The values carry no names, so their order must follow that in which the parameters were
  // created: country, department, municipality, then the locality if it is used.
  std::vector<rt::Variant> values{pais, departamento, ciudad};
  if (withLocality) values.emplace_back(localidad);
  Utilities().ReConsultar(divisions, values);

  // A data set that did not open is reported like a missing division.
  if (!divisions.Active() || divisions.IsEmpty()) {
    messages.push_back(
        withLocality
            ? Printed("No se encontró registro de división politica con los valores País: %d, "
                      "Dpto: %d, Ciud: %d, Loca: %d",
                      pais, departamento, ciudad, localidad)
            : Printed("No se encontró registro de división politica con los valores País: %d, "
                      "Dpto: %d, Ciud: %d",
                      pais, departamento, ciudad));
  }
  return messages;
}

}  // namespace contracts
