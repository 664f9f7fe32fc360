// The staffing-plan button of the contracts window: writes the current
// contract back into the employee's seat after asking for the seat's labour
// type and a confirmation.
#include <string>

#include "contracts/AdHocQuery.h"
#include "module/FrmNmContr.h"
#include "module/FrmNmContrDialogs.h"
#include "rt/Exception.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace module {

namespace {

constexpr const char* kNoStaffingPlanRight =
    "No tiene permisos para actualizar la Planta de Personal.";
constexpr const char* kSeatDataMissing =
    "Para Actualizar Planta es Necesario Tener Asignados el Cargo, Centro de Costo y la "
    "Dependencia.";
constexpr const char* kConfirmWithoutScale =
    "El Estado del Funcionario NO Fué Asignado y NO se Actualizará en Planta... Esta Seguro de "
    "Realizar esta Actualización?";
constexpr const char* kConfirm = "Esta seguro de Realizar esta actualización?";
constexpr const char* kEmployeeSeatStatement =
    " SELECT COD_EMPL, TIP_MANO FROM AC_PLANT               WHERE (COD_EMPR = :PSM_COD_EMPR) AND "
    " (COD_EMPL = :PCODEMPL)";

}  // namespace

void TFrmNmContr::SpdBttnPlantaClick(ui::TControl&) {
  // Outside Browse the click ends silently, while a missing right or missing seat data, checked
  // next, raises a message.
  if (dtsFrm().State() != data::TDataSetState::Browse) return;
  if (!MayUseStaffingPlan()) throw rt::Exception(kNoStaffingPlanRight);
  suite::SClientDataSet& contract = dtm_.QryNmContr();
  // One null among the three is enough to stop here, before the seat is queried or any dialog
  // opens.
  if (contract.FieldByName("cod_carg").IsNull() || contract.FieldByName("cod_ccos").IsNull() ||
      contract.FieldByName("rmt_nive").IsNull())
    throw rt::Exception(kSeatDataMissing);

  const data::TField& employee = contract.FieldByName("cod_empl");
  std::string labourType;
  {
    suite::SClientDataSet& temporal = dtm_.QryTemporal();
    // Closes the data module's shared query when the block ends, also when the missing-seat
    // exception leaves it; the labour type is therefore copied into a string inside the block.
    contracts::TCloseAtExit close(temporal);
    contracts::OpenAdHoc(
        temporal, kEmployeeSeatStatement,
        {{"PSM_COD_EMPR", data::TFieldType::SmallInt, contracts::CurrentCompanyCode()},
         {"PCODEMPL", data::TFieldType::Float, employee.AsFloat()}});
    // If the employee has several rows, TIP_MANO comes from the last one returned.
    temporal.Last();
    if (temporal.IsEmpty())
      throw rt::Exception("El Empleado [" + employee.AsString() +
                          "] ... No Existe en Planta de Personal.");
    labourType = temporal.FieldByName("TIP_MANO").AsString();
  }

  // Closing the dialog in any way takes the choice; with none the seat keeps
  // its own labour type.
  TFrmTipMaObr dialog;
  dialog.SetLabourType(labourType);
  dialog.ShowModal();
  const std::string chosen = dialog.LabourType();
  // Set before the question, so the data module keeps this labour type even when the user cancels
  // the update.
  dtm_.gStTipMObr = chosen.empty() ? labourType : chosen;

  // A null cod_esca does not block the update as the three fields above do; it only changes the
  // question to one that warns the position state will not be updated.
  const char* question =
      contract.FieldByName("cod_esca").IsNull() ? kConfirmWithoutScale : kConfirm;
  if (ui::MessageDlg(question, ui::TMsgDlgType::Confirmation, ui::mbOKNo) != ui::mrOk) return;
  dtm_.ActualizarPlanta(suite::gStCodiUsua);
}

}  // namespace module
