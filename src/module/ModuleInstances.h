// The module-wide instances the load function creates and the unload
// function frees (the contract data module and the suite's organisation-tree
// and general-utilities data modules are declared by their own layers).
#pragma once

#include "module/Captura.h"
#include "module/DtmGnMailCliente.h"
#include "module/DtmReportes.h"

namespace module {

class TFrmNmContr;
extern TFrmNmContr* FrmNmContr;

}  // namespace module
