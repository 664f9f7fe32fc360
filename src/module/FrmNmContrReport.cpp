/*
 * Passes the report module, when it exists, a mode letter chosen by the button pressed.
 */
#include "module/DtmReportes.h"
#include "module/FrmNmContr.h"

namespace module {

void TFrmNmContr::spbPreviewClick(ui::TComponent* sender) {
  std::string mode;
  if (sender == &spbPreview) mode = "P";
  if (sender == &spbImprimir) mode = "R";
  if (DtmReportes) DtmReportes->GenerarReporte(mode);
}

}  // namespace module
