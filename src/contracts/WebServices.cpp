// The company's settings of one external service: its address, name and web
// setting, and the server, database, user, password and engine of its
// database. The password is only handed on, never shown or logged.
#include <array>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Text.h"

namespace contracts {
namespace {

constexpr const char* kServiceSettings =
    "SELECT WES_URLU, WES_SERV, WES_PEUR, BDE_SERV, BDE_NOBD, BDE_USER, BDE_PASS, BDE_MOTO "
    "FROM GN_WEBSE WHERE COD_EMPR = :PSM_COD_EMPR AND TIP_SERV = :PST_TIP_SERV";

}  // namespace

bool TDtmNmContr::ExisteWebService(const std::string& tipo, std::string& urlServicio,
                                   std::string& servicio, std::string& puerto,
                                   std::string& servidorBd, std::string& nombreBd,
                                   std::string& usuarioBd, std::string& claveBd,
                                   std::string& motorBd) {
  const std::array<std::string*, 8> outputs{&urlServicio, &servicio,  &puerto,  &servidorBd,
                                            &nombreBd,    &usuarioBd, &claveBd, &motorBd};
  for (std::string* output : outputs) output->clear();
  try {
    suite::SClientDataSet& temporal = QryTemporal();
    OpenAdHoc(temporal, kServiceSettings,
              {{"PSM_COD_EMPR", data::TFieldType::SmallInt, CurrentCompanyCode()},
               {"PST_TIP_SERV", data::TFieldType::String, tipo}});
    if (temporal.IsEmpty()) return false;
    for (size_t i = 0; i < outputs.size(); ++i)
      *outputs[i] = rt::Trim(temporal.Fields(static_cast<int>(i)).AsString());
    return true;
  } catch (const std::exception&) {
    // A service whose settings cannot be read counts as not configured.
    for (std::string* output : outputs) output->clear();
    return false;
  }
}

}  // namespace contracts
