// The contract pictures' rows.
#include "module/DtmImagen.h"

#include "contracts/AdHocQuery.h"
#include "contracts/ServerMethods.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "suite/AuditStamp.h"

namespace module {
namespace {

constexpr const char* kProvider = "DtsPTemporal";

}  // namespace

TDtmImagen::TDtmImagen() {
  // AgregarImagen ends at Post with no separate apply step, so the new row reaches the server
  // through this setting.
  QryImagenes.SetAutoApply(true);
  QryImagenes.OnNewRecord = [this](data::TDataSet& d) { QryImagenesNewRecord(d); };
}

void TDtmImagen::AsignarTablaImagenes(data::IAppServer& server, const std::string& moduleCode) {
  // "BI" and "NM" share one table, so pictures added under either code are found under both.
  if (moduleCode == "BI" || moduleCode == "NM")
    table_ = "BI_IMAGE";
  else if (moduleCode == "RL")
    table_ = "RL_IMAGE";
  server_ = &server;
  for (data::TClientDataSet* set : {&QryImagenes, &QryTemporal}) {
    set->SetRemoteServer(&server);
    set->SetProviderName(kProvider);
  }
  // The set is closed before its table and command change; AbrirImagenes must then be called to
  // read rows of the new table.
  QryImagenes.Close();
  QryImagenes.SetMainTable(table_);
  QryImagenes.SetCommandText(" SELECT * FROM  " + table_ + " WHERE RMT_IMAG = :P_RMT_IMAG " +
                             "   AND COD_EMPR = :P_COD_EMPR ");
}

void TDtmImagen::AbrirImagenes() {
  // The parameters are rebuilt on each opening, under the names the command text uses. A null
  // CurrentKey becomes 0 here.
  QryImagenes.Params().Clear();
  QryImagenes.Params().CreateParam(data::TFieldType::Integer, "P_RMT_IMAG").Value =
      CurrentKey.IsNull() ? 0 : CurrentKey.AsInteger();
  QryImagenes.Params().CreateParam(data::TFieldType::SmallInt, "P_COD_EMPR").Value =
      contracts::CurrentCompanyCode();
  QryImagenes.Open();
}

void TDtmImagen::AgregarImagen(const std::string& picture) {
  // Insert fires QryImagenesNewRecord, which fills the key, company, sequence and audit columns,
  // so just the picture and the two tree columns remain to be set. CurrentKey already holds the
  // new key before Post runs.
  QryImagenes.Insert();
  QryImagenes.FieldByName("CON_IMAG").SetAsString(picture);
  QryImagenes.FieldByName("COD_ARBO").SetAsInteger(0);
  QryImagenes.FieldByName("RMT_NIVE").SetAsInteger(0);
  QryImagenes.Post();
}

// A new picture row takes the table's next key, which becomes the current
// key, its first sequence and the caller's audit values.
void TDtmImagen::QryImagenesNewRecord(data::TDataSet& dataSet) {
  // The key comes from the server, so AsignarTablaImagenes must have run before a row is added.
  if (!server_) throw rt::Exception("TDtmImagen: no server");
  const int company = static_cast<int>(contracts::CurrentCompanyCode());
  const int64_t key = contracts::GenerarRMT(*server_, company, table_, "RMT_IMAG");
  dataSet.FieldByName("COD_EMPR").SetAsInteger(company);
  dataSet.FieldByName("RMT_IMAG").SetAsInteger(key);
  dataSet.FieldByName("SEC_IMAG").SetAsInteger(1);
  suite::StampAudit(dataSet, User, rt::Now(), "A");
  CurrentKey = key;
}

}  // namespace module
