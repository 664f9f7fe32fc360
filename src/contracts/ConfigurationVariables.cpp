// Configuration variables (GN_PELMF) and company parameters (NM_EPARC,
// NM_PARSS) for the current company.
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "suite/QbeCondition.h"
#include "ui/Application.h"

namespace contracts {

// Looks up one GN_PELMF variable by its code for the current company and that company's country.
// The result is text: the trimmed VAL_VARI, or "0" when no row exists, so callers never receive a
// null for a variable that was not set up.
rt::Variant TDtmNmContr::VerPelmFlags(const std::string& pStCodVari) {
  suite::SClientDataSet& pelmf = QryGnPelmf();
  pelmf.Close();
  TCloseAtExit closer(pelmf);
  try {
    pelmf.Params().ParamByName("PCODVARI").SetAsString(pStCodVari);
    // The country is taken from the current row of QryGnEmpre, which must already stand on the
    // company.
    pelmf.Params()
        .ParamByName("PCODPAIS")
        .SetAsSmallInt(QryGnEmpre().FieldByName("PAI_EMPR").AsInteger());
    pelmf.Params().ParamByName("PCODEMPR").SetAsSmallInt(static_cast<int>(CurrentCompanyCode()));
    pelmf.Open();
    if (pelmf.IsEmpty()) return rt::Variant(std::string("0"));
    return rt::Variant(rt::Trim(pelmf.FieldByName("VAL_VARI").AsString()));
  } catch (const rt::EAbort&) {
    // An abort leaves unchanged, ahead of the handler below that rewraps other errors.
    throw;
  } catch (const std::exception& error) {
    const std::string message = error.what();
    // A message containing "nuevamente" keeps its own wording; the rest gain a prefix naming the
    // variable.
    if (message.find("nuevamente") != std::string::npos) throw;
    throw rt::Exception("Error leyendo PELMFLAG " + suite::SqlQuoted(pStCodVari) + ": " + message);
  }
}

// Sets "0" first, so countries other than 2 keep that value without a query.
void TDtmNmContr::LeePelmFlagZ0000402() {
  IContractWindow& window = Window();
  window.SetgStZ0000402("0");
  if (window.gSmPaisEmpresa() == 2) window.SetgStZ0000402(VerPelmFlags("Z0000402").AsString());
}

// True only for "S". A null, another value or an exception while reading gives false. The data set
// stays open afterwards, and UsoOtrosSueldos may reuse it.
bool TDtmNmContr::CompanyParameterFlag(const char* column) {
  try {
    suite::SClientDataSet& eparc = QryNmEparc();
    // Closing first makes the next Open read again with the current company's parameter.
    eparc.Close();
    eparc.Params().ParamByName("CODEMPR").SetAsSmallInt(static_cast<int>(CurrentCompanyCode()));
    eparc.Open();
    const data::TField& flag = eparc.FieldByName(column);
    return !flag.IsNull() && flag.AsString() == "S";
  } catch (const std::exception&) {
    return false;
  }
}

bool TDtmNmContr::ControlaSueldoCargo() {
  return CompanyParameterFlag("CTR_VSCA");
}

bool TDtmNmContr::ControlaCargosOcupados() {
  return CompanyParameterFlag("CTR_CCAO");
}

// Works on rows that may have been opened earlier, so it does not requery an open data set.
bool TDtmNmContr::UsoOtrosSueldos() {
  suite::SClientDataSet& eparc = QryNmEparc();
  const int company = static_cast<int>(CurrentCompanyCode());
  if (!eparc.Active()) {
    eparc.Params().ParamByName("CODEMPR").SetAsSmallInt(company);
    eparc.Open();
  } else {
    eparc.First();
  }
  // Rows opened for another company fail this search and give false instead of that company's
  // setting.
  if (!eparc.Locate("COD_EMPR", rt::Variant(static_cast<int64_t>(company)))) return false;
  return eparc.FieldByName("VAL_CAAX").AsString() == "S";
}

// Returns 1 for "U" and 0 for other values or no row. It replaces the command text and parameters
// of the shared QryTemporal.
int TDtmNmContr::TipoEntidad() {
  suite::SClientDataSet& temporal = QryTemporal();
  temporal.Close();
  TCloseAtExit closer(temporal);
  temporal.SetCommandText(" SELECT TIP_ENTI  FROM NM_PARSS  WHERE COD_EMPR = :PSM_COD_EMPR ");
  temporal.Params().Clear();
  temporal.Params().CreateParam(data::TFieldType::SmallInt, "PSM_COD_EMPR").Value =
      static_cast<int64_t>(static_cast<int>(CurrentCompanyCode()));
  temporal.Open();
  if (temporal.IsEmpty()) return 0;
  return temporal.FieldByName("TIP_ENTI").AsString() == "U" ? 1 : 0;
}

}  // namespace contracts
