// The contract variables on the window: the navigator under the variables
// grid moves through and edits the variables of the contract on screen.
#include "module/FrmNmContr.h"
#include "suite/SharedValues.h"
#include "suite/ZumbraControls.h"

namespace module {

void TFrmNmContr::BindVariablesNavigator() {
  auto& navigator = NamedControl<suite::TZNavegador>("DBNvgDetalle");
  navigator.SetDataSource(&dtm_.DtsNmDecon());
  navigator.SetButtonVisible(ui::TNavigateBtn::Refresh, false);
  // The buttons follow the user's rights on the program, read once the window
  // signs in; the variables open only after that.
  dtm_.DtsNmDecon().OnStateChange = [&navigator](data::TDataSource&) {
    const bool mayInsert = suite::FlagGrants(suite::gpStPerIns);
    const bool mayModify = suite::FlagGrants(suite::gpStPerMod);
    navigator.SetButtonVisible(ui::TNavigateBtn::Insert, mayInsert);
    navigator.SetButtonVisible(ui::TNavigateBtn::Edit, mayModify);
    navigator.SetButtonVisible(ui::TNavigateBtn::Delete, mayModify);
  };
}

}  // namespace module
