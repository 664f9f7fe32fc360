// The contract pictures: the picture rows of the module's picture table for
// one picture key, and the adding of a row. The caller creates it, points it
// at a server and a module code and frees it when done.
#pragma once

#include <string>

#include "data/AppServer.h"
#include "data/ClientDataSet.h"
#include "rt/Variant.h"

namespace module {

class TDtmImagen {
 public:
  TDtmImagen();

  // The picture table of `moduleCode`: "BI_IMAGE" for "BI" and "NM",
  // "RL_IMAGE" for "RL" (another code keeps the table chosen before); both
  // data sets are pointed at `server` and closed.
  void AsignarTablaImagenes(data::IAppServer& server, const std::string& moduleCode);
  // Opens the rows of the current key (0 when it is null) of the current
  // company.
  void AbrirImagenes();
  // Adds and stores a row holding `picture` (image file bytes); the new row's
  // key becomes the current key. Errors of the server reach the caller.
  void AgregarImagen(const std::string& picture);

  data::TClientDataSet QryImagenes{"QryImagenes"};
  data::TClientDataSet QryTemporal{"QryTemporal"};
  // The picture key of the contract being served.
  rt::Variant CurrentKey;
  // The caller's user code, for the new row's audit columns.
  std::string User;
  const std::string& Table() const { return table_; }

 private:
  void QryImagenesNewRecord(data::TDataSet& dataSet);

  data::IAppServer* server_ = nullptr;
  std::string table_;
};

}  // namespace module
