// The window's per-country front end: wording, lists of choices, pages and
// grid columns adapted to the current company's country.
#include "module/FrmNmContr.h"

namespace module {

void TFrmNmContr::CambiarFrontEnd() {}

void TFrmNmContr::LlenarFuerosLaborales() {}

void TFrmNmContr::LlenarListasSeguridadSocial() {}

}  // namespace module
