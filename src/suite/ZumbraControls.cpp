/*
 * Gives the suite's controls their behaviour: grid colours, a combo tied to a coded field, a
 * calendar that writes a date, and a wait window. The combo reloads from its field whenever data,
 * state, items or codes change, and writes to it only in Choose. TEsperaVisible publishes its
 * window through FrmEspera, where AvanceEspera finds it.
 */
#include "suite/ZumbraControls.h"

#include "rt/Clock.h"
#include "ui/Application.h"

namespace suite {

TFrmEspera* FrmEspera = nullptr;
ui::TForm* FrmHintEmplIndi = nullptr;

ui::TColor TZumbraDBgrid::RowColor(int row) const {
  if (row == CurrentRow()) return color_foco_;
  return row % 2 == 0 ? color_a_ : color_b_;
}

ui::TColor TZumbraDBgrid::CellColor(int row, int column) const {
  const ui::TColor own = Column(column).Color();
  // clWindow counts as no colour of its own. A column with another colour keeps it even on the
  // focused row.
  return own != ui::clWindow ? own : RowColor(row);
}

TDBCmbCodigoBox::TDBCmbCodigoBox() {
  SetStyle(TStyle::DropDownList);
  link_.OnDataChange = [this] { Load(); };
  link_.OnStateChange = [this] { Load(); };
  Codigos().OnChange = [this] { Load(); };
}

void TDBCmbCodigoBox::ItemsChanged() {
  TComboBox::ItemsChanged();
  Load();
}

void TDBCmbCodigoBox::Load() {
  const data::TField* field = link_.Field();
  SetItemIndex(field && !field->IsNull() ? IndexOfCodigo(field->AsString()) : -1);
}

void TDBCmbCodigoBox::Choose(int index) {
  data::TField* field = link_.Field();
  // Items and codes are separate lists that can differ in length, so the index must fit both. A
  // refused choice reloads the field's code, so that the combo does not show a value that was not
  // stored.
  if (!field || index < 0 || index >= Items().Count() || index >= Codigos().Count() ||
      !link_.CanModify()) {
    Load();
    return;
  }
  link_.StartEdit();
  field->SetAsString(Codigos().Strings(index));
  // Comes last, because the edit and the write may run Load through the link, and Load picks the
  // first item when two share a code.
  ui::TComboBox::Choose(index);
}

TZsFecha::TZsFecha() {
  OnClick = [this](ui::TControl&) { PickDate(); };
}

void TZsFecha::PickDate() {
  data::TDataSet* dataSet = data_source_ ? data_source_->DataSet() : nullptr;
  if (!dataSet || !dataSet->Active()) return;
  data::TField& field = dataSet->FieldByName(dat_field_);
  ui::TForm calendar;
  calendar.SetName("FrmCalendario");
  calendar.SetCaption("Calendario");
  auto& picker = calendar.CreateIn<ui::TDateTimePicker>("DtpFecha", calendar);
  picker.SetDate(field.IsNull() ? rt::Date() : field.AsDateTime());
  auto& accept = calendar.CreateIn<ui::TButton>("BtnAceptar", calendar);
  accept.SetCaption("Aceptar");
  accept.SetModalResult(ui::mrOk);
  auto& cancel = calendar.CreateIn<ui::TButton>("BtnCancelar", calendar);
  cancel.SetCaption("Cancelar");
  cancel.SetModalResult(ui::mrCancel);
  if (calendar.ShowModal() != ui::mrOk) return;
  // Edit state begins only after Aceptar, so a cancelled calendar leaves the record as it was.
  if (!dataSet->Editing()) dataSet->Edit();
  field.SetAsDateTime(picker.Date());
}

TFrmEspera::TFrmEspera() {
  SetName("FrmEspera");
  SetCaption("Espere por favor...");
  mensaje_ = &CreateIn<ui::TLabel>("LblMensaje", *this);
  avance_ = &CreateIn<ui::TLabel>("LblAvance", *this);
}

void AvanceEspera(int done, int total) {
  // With 600 records the window is updated at 256, 512 and 600; a `done` of 0 also passes.
  if (done % kAvanceCada != 0 && done != total) return;
  if (FrmEspera)
    FrmEspera->LblAvance().SetCaption("Registro " + std::to_string(done) + " de " +
                                      std::to_string(total));
  ui::Application().ProcessMessages();
}

TEsperaVisible::TEsperaVisible(const std::string& message) : previous_(FrmEspera) {
  window_.LblMensaje().SetCaption(message);
  FrmEspera = &window_;
  window_.Show();
  ui::Application().ProcessMessages();
}

// Nested instances must end in reverse order of creation; otherwise FrmEspera would be set back to
// a window already destroyed.
TEsperaVisible::~TEsperaVisible() {
  FrmEspera = previous_;
  window_.Close();
}

}  // namespace suite
