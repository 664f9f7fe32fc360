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

void TZsCmbCodigo::AddItem(std::string caption, std::string code) {
  codigos_.Add(std::move(code));
  Items().Add(std::move(caption));
}

void TZsCmbCodigo::Clear() {
  SetItemIndex(-1);
  codigos_.Clear();
  Items().Clear();
}

std::string TZsCmbCodigo::Codigo() const {
  const int index = ItemIndex();
  return index < 0 || index >= codigos_.Count() ? std::string() : codigos_.Strings(index);
}

void TZsCmbCodigo::SetCodigo(const std::string& code) {
  SetItemIndex(codigos_.IndexOf(code));
}

void TZsListCodigo::AddItem(std::string caption, std::string code) {
  codigos_.Add(std::move(code));
  Items().Add(std::move(caption));
}

void TZsListCodigo::Clear() {
  codigos_.Clear();
  Items().Clear();
}

TDBCmbCodigoBox::TDBCmbCodigoBox() {
  SetStyle(TStyle::DropDownList);
  link_.OnDataChange = [this] { Load(); };
  link_.OnStateChange = [this] { Load(); };
}

void TDBCmbCodigoBox::Load() {
  const data::TField* field = link_.Field();
  const std::string code = field ? field->AsString() : std::string();
  SetItemIndex(field ? codigos_.IndexOf(code) : -1);
}

void TDBCmbCodigoBox::Choose(int index) {
  data::TField* field = link_.Field();
  if (!field || index < 0 || index >= codigos_.Count() || !link_.CanModify()) {
    Load();
    return;
  }
  link_.StartEdit();
  field->SetAsString(codigos_.Strings(index));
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
  if (dataSet->State() != data::TDataSetState::Edit &&
      dataSet->State() != data::TDataSetState::Insert)
    dataSet->Edit();
  field.SetAsDateTime(picker.Date());
}

TFrmEspera::TFrmEspera() {
  SetName("FrmEspera");
  SetCaption("Espere por favor...");
  mensaje_ = &CreateIn<ui::TLabel>("LblMensaje", *this);
}

}  // namespace suite
