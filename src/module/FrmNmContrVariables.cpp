// The contract variables on the window: the navigator under the variables
// grid moves through and edits the variables of the contract on screen.
#include "module/FrmNmContr.h"
#include "suite/ZumbraControls.h"

namespace module {

void TFrmNmContr::BindVariablesNavigator() {
  auto& navigator = NamedControl<suite::TZNavegador>("DBNvgDetalle");
  navigator.SetDataSource(&dtm_.DtsNmDecon());
  navigator.SetButtonVisible(ui::TNavigateBtn::Refresh, false);
}

}  // namespace module
