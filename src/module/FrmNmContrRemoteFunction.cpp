// The window's server-function call, as the data module's hand-overs reach it.
#include "module/FrmNmContr.h"

namespace module {

int TFrmNmContr::ExecRemoteFunction(const std::string& name, const rt::Variant::Array& params,
                                    rt::Variant& result, std::string& message) {
  return suite::TfrmFormaMaestro::ExecRemoteFunction(name, params, result, message);
}

}  // namespace module
