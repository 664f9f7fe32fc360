// The mail client data module: the holder of the module's own SMTP client.
// The load function creates it before the window and frees it at unload.
#pragma once

#include "ui/Component.h"

namespace module {

class TDtmGnMailCliente : public ui::TComponent {
 public:
  TDtmGnMailCliente() { SetName("DtmGnMailCliente"); }
};

extern TDtmGnMailCliente* DtmGnMailCliente;

}  // namespace module
