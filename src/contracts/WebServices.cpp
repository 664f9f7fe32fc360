// The company's settings of one external service: its address, name and web
// setting, and the server, database, user, password and engine of its
// database. The password is stored enciphered (rt/SecretBox.h) and comes
// out as it is stored: it is deciphered only by the hand-over that passes it
// on, and never shown or logged.
#include <array>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Text.h"
#include "ui/Application.h"

namespace contracts {
namespace {

constexpr const char* kServiceSettings =
    "SELECT WES_URLU, WES_SERV, WES_PEUR, BDE_SERV, BDE_NOBD, BDE_USER, BDE_PASS, BDE_MOTO "
    "FROM GN_WEBSE WHERE COD_EMPR = :PSM_COD_EMPR AND TIP_SERV = :PST_TIP_SERV";

constexpr const char* kSettingsUnread = "No se pudo leer la configuración del servicio externo \"";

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
  } catch (const std::exception& error) {
    // A service whose settings cannot be read counts as not configured; the
    // person is told why, so that a read error is not taken for a service
    // nobody set up.
    for (std::string* output : outputs) output->clear();
    ui::MessageDlg(kSettingsUnread + tipo + "\": " + error.what(), ui::TMsgDlgType::Warning,
                   ui::mbOK);
    return false;
  }
}

}  // namespace contracts
