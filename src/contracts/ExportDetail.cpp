// The contract-variables export query, the workstation's addresses for the
// audit log, the billing distribution of the current contract and the value
// ranges of NM_DERAN.
#include <string_view>

#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "rt/Workstation.h"
#include "suite/SqlText.h"
#include "ui/Application.h"

namespace contracts {

namespace {

// The export lists every variable of the listed contracts with the employee's
// names; the list's own condition is added after these lines.
constexpr std::string_view kExportDetailLines[] = {
    "SELECT C.act_usua, C.act_hora, ",
    "   C.act_esta, C.COD_EMPR,     ",
    " C.COD_EMPL,bi_emple.nom_empl, bi_emple.ape_empl, bi_emple.cod_inte, ",
    " C.NRO_CONT, B.COD_VARI, B.VAL_VARI  ",
    "FROM nm_contr C, NM_DECON B,  ",
    "bi_emple                    ",
    "WHERE C.cod_empr =  b.COD_EMPR    ",
    "and   C.cod_empl = b.COD_EMPL     ",
    "and   C.nro_cont = b.NRO_CONT     ",
    "and   C.cod_empr = bi_emple.cod_empr     ",
    "and   C.cod_empl = bi_emple.cod_empl     ",
};

// The labels the export's headers show.
constexpr struct {
  const char* Field;
  const char* Label;
} kExportDetailLabels[] = {
    {"nom_empl", "Nombres"},
    {"ape_empl", "Apellidos"},
    {"cod_inte", "Código Interno"},
};

constexpr std::string_view kRangeLines[] = {
    "SELECT VAL_RANG",
    "  FROM NM_DERAN",
    " WHERE COD_EMPR = :PSMCOD_EMPR",
    "   AND COD_RANG = :PSMCOD_RANG",
    "   AND :PSMVALOR BETWEEN VAL_INIC AND VAL_FINA",
};

// The range whose values the external employee hand-over sends.
constexpr int64_t kRangeCode = 777;

}  // namespace

void TDtmNmContr::QryExpDetalContr() {
  // The list's statement carries its condition (and any ordering after it)
  // behind its WHERE; the contract table has the alias C in both statements,
  // so the condition applies unchanged. It goes in parentheses, so that an OR
  // of the list cannot undo the joins, with its ordering after them. A list
  // without condition lists every contract, and so does the export.
  const std::string list = QryNmContr().StatementText();
  const size_t where = list.find("WHERE");
  data::TClientDataSet& detail = DataSet("QryExpDcon");
  rt::TStringList& sql = detail.SQL();
  sql.Clear();
  for (std::string_view line : kExportDetailLines) sql.Add(std::string(line));
  if (where != std::string::npos) {
    const std::string_view condition = std::string_view(list).substr(where + 5);
    const size_t tail = suite::TailStart(condition);
    std::string line = " AND (" + std::string(condition.substr(0, tail)) + ")";
    if (tail < condition.size()) line += " " + std::string(condition.substr(tail));
    sql.Add(line);
  }
  for (const auto& label : kExportDetailLabels)
    if (data::TField* field = detail.FindField(label.Field)) field->SetDisplayLabel(label.Label);
}

std::unique_ptr<rt::TStringList> TDtmNmContr::ListaDireccionesIp() {
  auto addresses = std::make_unique<rt::TStringList>();
  const rt::IWorkstation& workstation = rt::GetWorkstation();
  if (workstation.HostName().empty()) return addresses;
  for (const std::string& address : workstation.IPv4Addresses()) addresses->Add(address);
  return addresses;
}

void TDtmNmContr::ConsultarDistFacturacion() {
  suite::SClientDataSet& billing = QryNmDisfa();
  const suite::SClientDataSet& contract = QryNmContr();
  billing.Close();
  data::TParams& params = billing.Params();
  params.ParamByName("pCOD_EMPR").SetAsSmallInt(ui::Application().Tag());
  params.ParamByName("pCOD_EMPL").SetAsFloat(contract.FieldByName("cod_empl").AsFloat());
  params.ParamByName("pNRO_CONT").SetAsString(contract.FieldByName("nro_cont").AsString());
  billing.Open();
}

double TDtmNmContr::BuscaValorRango(int64_t value) {
  suite::SClientDataSet& temporal = QryTemporal();
  temporal.Close();
  rt::TStringList& sql = temporal.SQL();
  sql.Clear();
  for (std::string_view line : kRangeLines) sql.Add(std::string(line));
  data::TParams& params = temporal.Params();
  params.Clear();
  params.CreateParam(data::TFieldType::SmallInt, "PSMCOD_EMPR")
      .SetAsSmallInt(ui::Application().Tag());
  params.CreateParam(data::TFieldType::SmallInt, "PSMCOD_RANG").SetAsSmallInt(kRangeCode);
  params.CreateParam(data::TFieldType::Integer, "PSMVALOR").SetAsInteger(value);
  temporal.Open();
  if (temporal.IsEmpty())
    throw rt::Exception("No existe el rango asociado a " + std::to_string(value));
  temporal.First();
  return temporal.FieldByName("VAL_RANG").AsFloat();
}

}  // namespace contracts
