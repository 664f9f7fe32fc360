// The suite's general audit rows (GN_LOGBO): who inserted, changed or deleted
// which record, when and from which workstation, with a readable image of the
// record.
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Workstation.h"
#include "suite/SDCOMConnection.h"

namespace contracts {

namespace {

// One line per field the record stores or looks up: "label = value\r".
// Calculated fields are no part of the record.
std::string RecordImage(const data::TDataSet& dataSet) {
  std::string image;
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const data::TField& field = dataSet.Fields(i);
    if (field.Calculated()) continue;
    image += field.DisplayLabel();
    image += " = ";
    image += field.AsString();
    image += '\r';
  }
  return image;
}

}  // namespace

void TDtmNmContr::EscribeLogRegistro(data::TDataSet& dataSet, const std::string& tableName,
                                     const std::string& logType) {
  IContractWindow& window = Window();
  const std::string terminal = rt::ComputerName();
  const std::string addresses = rt::Trim(ListaDireccionesIp()->Text());

  data::TClientDataSet& log = DataSet("QryGnLogbo");
  log.Close();
  log.Open();
  log.Insert();
  log.FieldByName("LOG_FECH").SetAsDateTime(BuscarFechaServidor(window.DCOMCnction()));
  log.FieldByName("LOG_USUA").SetAsString(window.CodUsua());
  log.FieldByName("LOG_TABL").SetAsString(tableName);
  log.FieldByName("LOG_IPDI").SetAsString(addresses);
  log.FieldByName("LOG_TERM").SetAsString(terminal);
  log.FieldByName("LOG_TIPO").SetAsString(logType);
  log.FieldByName("LOG_REGI").SetAsString(RecordImage(dataSet));
  log.Post();
}

}  // namespace contracts
