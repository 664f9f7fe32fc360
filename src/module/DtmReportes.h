// The report data module of the contract list report: the holder of the
// report's data sets. The load function creates it before the window and
// frees it at unload.
#pragma once

#include "ui/Component.h"

namespace module {

class TDtmReportes : public ui::TComponent {
 public:
  TDtmReportes() { SetName("DtmReportes"); }
};

// The module-wide instance, created and freed by the load and unload functions.
extern TDtmReportes* DtmReportes;

}  // namespace module
