// The number proposed for a new contract. A company numbers its contracts in
// one of three ways: per employee after the employee's internal career
// records, per company with the pensioner contracts counted apart, or per
// employee after the employee's contracts.
#include <vector>

#include "contracts/AdHocQuery.h"
#include "contracts/CompanyConstants.h"
#include "contracts/DtmNmContr.h"
#include "rt/Text.h"

namespace contracts {

namespace {

constexpr const char* kCareerMaximum =
    " SELECT MAX(CONVERT(DECIMAL(12,0), NRO_CONT)) AS MAXCONTRATO "
    " FROM BI_HVINT "
    " WHERE COD_EMPR = :P_COD_EMPR "
    "   AND COD_EMPL = :P_COD_EMPL ";

constexpr const char* kCareerLatest =
    " SELECT NRO_CONT AS MAXCONTRATO "
    " FROM BI_HVINT "
    " WHERE COD_EMPR = :P_COD_EMPR "
    "   AND COD_EMPL = :P_COD_EMPL "
    "   AND FEC_INGR >= (SELECT MAX(FEC_INGR) "
    "                    FROM BI_HVINT "
    "                    WHERE COD_EMPR = :P_COD_EMPR "
    "                      AND COD_EMPL = :P_COD_EMPL)";

constexpr const char* kCompanyFrom = "  FROM NM_CONTR WHERE COD_EMPR = :P_COD_EMPR ";

constexpr const char* kEmployeeFrom =
    " FROM NM_CONTR "
    " WHERE COD_EMPR = :P_COD_EMPR "
    "   AND COD_EMPL = :P_COD_EMPL "
    "   AND FEC_INGR >= (SELECT MAX(FEC_INGR) "
    "                    FROM NM_CONTR "
    "                    WHERE COD_EMPR = :P_COD_EMPR "
    "                      AND COD_EMPL = :P_COD_EMPL) ";

// The select part of the per-company scheme for the database's dialect.
std::string CompanySelect(const std::string& driver) {
  if (driver == "MSSQL")
    return " SELECT MAX(CAST(CAST (NRO_CONT AS NUMERIC(12,0)) AS INT)) AS MAXCONTRATO ";
  if (driver == "ORA") return " SELECT MAX(CAST(NRO_CONT AS NUMBER(12,0))) AS MAXCONTRATO ";
  return {};
}

// The select part of the per-employee scheme: under "MSSQL" the number of
// the latest contract itself, under "ORA" the highest among the latest.
std::string EmployeeSelect(const std::string& driver) {
  if (driver == "MSSQL") return " SELECT NRO_CONT AS MAXCONTRATO ";
  if (driver == "ORA") return " SELECT MAX(CAST(NRO_CONT AS NUMBER(12,0))) AS MAXCONTRATO ";
  return {};
}

// The number after the highest one in use, from the first row of `result`.
rt::Variant NextNumber(const data::TDataSet& result) {
  const data::TField* highest = result.FindField("MaxContrato");
  if (result.IsEmpty() || highest == nullptr || highest->IsNull()) return rt::Variant("1");
  std::string read;
  try {
    read = highest->AsString();
  } catch (const std::exception&) {
    return rt::Variant::Null();
  }
  int64_t number = 0;
  if (!rt::TryStrToInt(rt::Trim(read), number)) return rt::Variant(read);
  return rt::Variant(std::to_string(number + 1));
}

}  // namespace

rt::Variant TDtmNmContr::SiguienteNroContrato() {
  suite::SClientDataSet& temporal = QryTemporal();
  const data::TDataSet& contract = QryNmContr();
  const int64_t company = CurrentCompanyCode();
  const std::vector<TBoundValue> companyParams{
      {"P_COD_EMPR", data::TFieldType::SmallInt, rt::Variant(company)}};
  std::vector<TBoundValue> employeeParams = companyParams;
  employeeParams.push_back(
      {"P_COD_EMPL", data::TFieldType::Float, contract.FieldByName("cod_empl").AsFloat()});

  const data::TField* careerNumbering =
      QryGnEmpre().Active() ? QryGnEmpre().FindField("MAN_VIST") : nullptr;
  if (careerNumbering != nullptr && careerNumbering->AsString() == "S") {
    const bool highest = company == CompanyConstants::kEmpresaNumeroMayorHojaVida;
    OpenAdHoc(temporal, highest ? kCareerMaximum : kCareerLatest, employeeParams);
    return NextNumber(temporal);
  }

  const std::string driver = Window().GetDriver();
  if (Window().PelmfTQN() == "S") {
    const char* types = contract.FieldByName("tip_cont").AsString() == "P"
                            ? "   AND TIP_CONT = 'P' "
                            : "   AND TIP_CONT <> 'P' ";
    try {
      OpenAdHoc(temporal, CompanySelect(driver) + kCompanyFrom + types, companyParams);
      return NextNumber(temporal);
    } catch (const std::exception&) {
      return rt::Variant("0");
    }
  }

  OpenAdHoc(temporal, EmployeeSelect(driver) + kEmployeeFrom, employeeParams);
  return NextNumber(temporal);
}

}  // namespace contracts
