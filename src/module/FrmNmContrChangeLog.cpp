// The window's change-log actions in front of the master form's: a restricted
// user may not run them while the list holds a contract of his or her own
// employee; the second general-log action warns first and, after the master
// form's view, lets the data module generate the clearances of the contracts
// the change retired.
#include "module/FrmNmContr.h"
#include "ui/Application.h"

namespace module {

namespace {

constexpr const char* kHistoriesWarning =
    "Al ejecutar esta operación, no se realizará la actualización de las tablas "
    "complementarias, Históricos de: Sueldos, Cargos, Hoja de Vida Interna, Centros de "
    "Costos, entre otros.\r\nDesea Continuar?";

}  // namespace

void TFrmNmContr::ValidarMovimientoPropio() {
  if (!dtm_.gBoPerMous) return;
  suite::SClientDataSet& list = dtm_.QryNmContr();
  list.OnCalcFields = nullptr;
  const data::TDataSet::TDataSetNotifyEvent afterScroll = list.AfterScroll;
  list.AfterScroll = nullptr;
  list.DisableControls();
  // The list returns to the record it stood on before the walk (its
  // calculated fields computed again, its after-scroll handler still
  // detached).
  struct TRestore {
    suite::SClientDataSet& list;
    const data::TDataSet::TDataSetNotifyEvent& afterScroll;
    contracts::TDtmNmContr& dtm;
    data::TBookmark current;
    ~TRestore() {
      list.OnCalcFields = [&dtm = dtm](data::TDataSet& d) { dtm.QryNmContrCalcFields(d); };
      if (current.IsSet() && list.Active() && list.BookmarkValid(current))
        list.GotoBookmark(current);
      list.EnableControls();
      list.AfterScroll = afterScroll;
    }
  } restore{list, afterScroll, dtm_, list.Active() ? list.GetBookmark() : data::TBookmark{}};
  if (!list.Active()) return;
  const data::TField& employee = list.FieldByName("cod_empl");
  for (list.First(); !list.Eof(); list.Next())
    if (employee.AsFloat() == dtm_.gDbCodEmplUsua)
      throw rt::Exception("Usuario no tiene permiso para realizar este movimiento.");
}

void TFrmNmContr::LogGeneral1Click(ui::TComponent* sender) {
  ValidarMovimientoPropio();
  TfrmFormaMaestro::LogGeneral1Click(sender);
}

void TFrmNmContr::LogRegistro1Click(ui::TComponent* sender) {
  ValidarMovimientoPropio();
  TfrmFormaMaestro::LogRegistro1Click(sender);
}

void TFrmNmContr::LogRegistro2Click(ui::TComponent* sender) {
  ValidarMovimientoPropio();
  TfrmFormaMaestro::LogRegistro2Click(sender);
}

void TFrmNmContr::LogGeneral2Click(ui::TComponent* sender) {
  if (ui::Application().Dialogs().MessageBox(kHistoriesWarning, ui::Application().Title(),
                                             ui::TMsgDlgType::Confirmation,
                                             ui::mbYesNo) != ui::mrYes)
    return;
  ValidarMovimientoPropio();
  dtm_.DataSet("CdsTmpContrPyZAnt").SetXMLData(dtm_.QryNmContr().XMLData());
  TfrmFormaMaestro::LogGeneral2Click(sender);
  dtm_.GenerarPyZLogGeneral();
}

void TFrmNmContr::DBQbe1Click(ui::TComponent* sender) {
  TfrmFormaMaestro::DBQbe1Click(sender);
  NamedControl<ui::TDBEdit>("DtfMotDeja").SetDataSource(&dtm_.DtsNmContr());
}

}  // namespace module
