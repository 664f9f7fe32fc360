/*
 * Runs a lookup as a modal dialog: it opens a statement in CdsTmp, lets a person find a row, and
 * copies chosen columns of that row to the caller's value list and data set. Capturar unpacks a
 * button and hands over to EjecutarCaptura, which sets up the call's state and blocks in
 * ShowModal; FormShow then loads the rows and fills the column list. Accepting goes through
 * BitBtnAceptarClick, whose result decides how the dialog ends. The same object serves one call
 * after another, so each call first clears what the last one left.
 */
#include "module/Captura.h"

#include "data/ClientDataSet.h"
#include "data/FieldType.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "rt/Format.h"
#include "rt/FormatSettings.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "suite/FrmFormaMaestro.h"
#include "ui/Application.h"

namespace module {
namespace {

// The server a lookup button reaches: the connection of the form that owns
// it, else the one of its destination data set.
data::IAppServer* ServerOf(const suite::TZPField& button) {
  // The owners are walked from the nearest outwards, so the closest form of this type wins when
  // forms are nested.
  for (const ui::TComponent* owner = button.Owner(); owner; owner = owner->Owner())
    if (auto* form = dynamic_cast<const suite::TfrmFormaMaestro*>(owner)) return &form->DCOMCnction;
  // The cast gives null both for a missing data set and for one of another class, and either way
  // the result is null.
  if (auto* dataSet = dynamic_cast<data::TClientDataSet*>(button.DataSet()))
    return dataSet->RemoteServer();
  return nullptr;
}

// The first column of `dataSet` whose trimmed, upper-cased name is `name`.
data::TField* ColumnNamed(const data::TDataSet& dataSet, const std::string& name) {
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    data::TField& field = dataSet.Fields(i);
    // Only the column's name is normalised here; the caller must pass `name` already trimmed and
    // in upper case.
    if (rt::UpperCase(rt::Trim(field.FieldName())) == name) return &field;
  }
  return nullptr;
}

// A blank short date format becomes "dd/MM/yyyy" for the whole process.
void EnsureShortDateFormat() {
  if (!rt::Trim(rt::GetFormatSettings().ShortDateFormat).empty()) return;
  rt::FormatSettings settings = rt::GetFormatSettings();
  settings.ShortDateFormat = "dd/MM/yyyy";
  rt::SetFormatSettings(settings);
}

}  // namespace

// The members are references bound in the order of their declaration, so PnlBotones and
// PnlInformacion must stay declared ahead of the controls created inside them.
TCaptura::TCaptura()
    : ZSDBQbe1(Create<suite::TZSDBQbe>("ZSDBQbe1")),
      LblCampo(CreateIn<ui::TLabel>("LblCampo", *this)),
      LblBusqueda(CreateIn<ui::TLabel>("LblBusqueda", *this)),
      LblValor(CreateIn<ui::TLabel>("LblValor", *this)),
      CmbCampos(CreateIn<suite::TZsCmbCodigo>("CmbCampos", *this)),
      edtBusqueda(CreateIn<ui::TEdit>("edtBusqueda", *this)),
      edtValor(CreateIn<ui::TEdit>("edtValor", *this)),
      SpeedButton1(CreateIn<ui::TSpeedButton>("SpeedButton1", *this)),
      DBGrid1(CreateIn<suite::TZumbraDBgrid>("DBGrid1", *this)),
      ZNavegador1(CreateIn<suite::TZNavegador>("ZNavegador1", *this)),
      PnlBotones(CreateIn<ui::TPanel>("PnlBotones", *this)),
      BitBtnAceptar(CreateIn<ui::TButton>("BitBtnAceptar", PnlBotones)),
      BitBtn2(CreateIn<ui::TButton>("BitBtn2", PnlBotones)),
      SpBQbe(CreateIn<ui::TSpeedButton>("SpBQbe", PnlBotones)),
      BitBtn3(CreateIn<ui::TButton>("BitBtn3", PnlBotones)),
      PnlInformacion(CreateIn<ui::TPanel>("PnlInformacion", *this)),
      LblVersion(CreateIn<ui::TLabel>("LblVersion", PnlInformacion)) {
  BuildForm();
}

TCaptura::~TCaptura() {
  // The grid and the navigator refer to the data source, the data source
  // and the query by example to the data set.
  Datos1.SetDataSet(nullptr);
  ZSDBQbe1.SetDataset(nullptr);
}

void TCaptura::BuildForm() {
  SetName("Captura");
  SetCaption("Captura");
  SetWidth(721);
  LblCampo.SetCaption("Campo");
  LblBusqueda.SetCaption("Busqueda Incremental");
  LblValor.SetCaption("Busqueda por Valor");
  SpeedButton1.SetCaption("Buscar");
  DBGrid1.SetColorFilaA(ui::clWindow);
  DBGrid1.SetColorFilaB(ui::clInfoBk);
  DBGrid1.SetColorFoco(ui::clHighlight);
  DBGrid1.SetDataSource(&Datos1);
  ZNavegador1.SetDataSource(&Datos1);
  // The buttons that would change or reload rows are hidden, since the dialog only looks rows up.
  for (ui::TNavigateBtn button :
       {ui::TNavigateBtn::Insert, ui::TNavigateBtn::Delete, ui::TNavigateBtn::Edit,
        ui::TNavigateBtn::Post, ui::TNavigateBtn::Cancel, ui::TNavigateBtn::Refresh})
    ZNavegador1.SetButtonVisible(button, false);
  BitBtnAceptar.SetCaption("Aceptar");
  BitBtnAceptar.SetDefault(true);
  BitBtn2.SetCaption("Cancelar");
  BitBtn2.SetCancel(true);
  BitBtn2.SetModalResult(ui::mrCancel);
  SpBQbe.SetCaption("Query     ");
  SpBQbe.SetHint("Query By Example");
  BitBtn3.SetCaption("Ayuda");

  CdsTmp.SetProviderName("DtsPTemporal");
  CdsTmp.SetCompany(0);
  CdsTmp.SetSAuditFields(false);
  Datos1.SetDataSet(&CdsTmp);
  ZSDBQbe1.SetPermiteFiltro(false);
  ZSDBQbe1.SetRefrescar(true);
  ZSDBQbe1.SetSQLUpperCase(true);

  OnShow = [this](ui::TForm&) { FormShow(); };
  CdsTmp.AfterOpen = [this](data::TDataSet&) { CdsTmpAfterOpen(); };
  Datos1.OnDataChange = [this](data::TDataSource&, data::TField*) { Datos1DataChange(); };
  CmbCampos.OnClick = [this](ui::TControl&) { CmbCamposClick(); };
  edtBusqueda.OnKeyPress = [this](ui::TCustomEdit&, char& key) { edtBusquedaKeyPress(key); };
  edtBusqueda.OnChange = [this](ui::TCustomEdit&) { edtBusquedaChange(); };
  SpeedButton1.OnClick = [this](ui::TControl&) { SpeedButton1Click(); };
  DBGrid1.OnDblClick = [this](ui::TControl&) { DBGrid1DblClick(); };
  // A fault the handler reports closes the dialog as not accepted.
  BitBtnAceptar.OnClick = [this](ui::TControl&) {
    SetModalResult(BitBtnAceptarClick() ? ui::mrOk : ui::mrCancel);
  };
  SpBQbe.OnClick = [this](ui::TControl&) { ZSDBQbe1.Ejecutar(); };
  // The data set was linked before the handlers were attached, so the first state of Aceptar is
  // set by hand: disabled, as CdsTmp is still closed.
  Datos1DataChange();
}

bool TCaptura::Capturar(suite::TZPField& button) {
  FBoAbrir = button.Tag() == 0;
  // The button is served for this call only: it may go before the dialog.
  struct ForgetButton {
    // This is a reference to the member button_ itself, so the destructor clears it also when
    // EjecutarCaptura throws.
    suite::TZPField*& button;
    ~ForgetButton() { button = nullptr; }
  } forget{button_};
  button_ = &button;
  return EjecutarCaptura(ServerOf(button), button.DataSet(), button.SQL(), button.Variables(),
                         button.Destino(), button.Valores(), button.Titulos(), button.Titulo());
}

// A direct call, not made through Capturar, runs with button_ null and so sets no look-up value,
// and it uses FBoAbrir as it stands.
bool TCaptura::EjecutarCaptura(data::IAppServer* server, data::TDataSet* dataSet,
                               const rt::TStringList& sql, const rt::TStringList& variables,
                               const rt::TStringList& destino, rt::TStringList& valores,
                               const rt::TStringList& titulos, const std::string& titulo) {
  accepted_by_double_click_ = false;
  FVariables.Clear();
  FValores.Clear();
  FDestino.Clear();
  // The lists are copied because LineasValidas trims, upper-cases and pads its lines in place, and
  // the caller's lists must not change.
  for (int i = 0; i < variables.Count(); ++i) FVariables.Add(variables.Strings(i));
  for (int i = 0; i < destino.Count(); ++i) FDestino.Add(destino.Strings(i));
  FDataSet = dataSet;
  SetCaption(titulo);

  // The call ends with CdsTmp closed and the caller's title list forgotten.
  struct EndOfCall {
    TCaptura& dialog;
    ~EndOfCall() {
      dialog.CdsTmp.Close();
      dialog.titulos_ = nullptr;
    }
  } endOfCall{*this};
  CdsTmp.Close();
  CdsTmp.SetRemoteServer(server);
  CdsTmp.SetCommandText("");
  CdsTmp.SetCommandText(sql.Text());
  ZSDBQbe1.SetDataset(&CdsTmp);
  titulos_ = &titulos;

  // The lines are searched in upper case, so "where A = 1" counts. The Tag then records whether an
  // added condition has to begin with WHERE (0) or with AND (1).
  bool hasWhere = false;
  for (int i = 0; i < sql.Count() && !hasWhere; ++i)
    hasWhere = rt::UpperCase(sql.Strings(i)).find("WHERE") != std::string::npos;
  ZSDBQbe1.SetTag(hasWhere ? 1 : 0);

  EnsureShortDateFormat();
  ZSDBQbe1.Inicializar(false);
  // The condition is one no row meets, so the statement is tried without bringing rows, and a
  // failure comes up before the dialog is shown.
  ZSDBQbe1.Zquery(ZSDBQbe1.Tag() == 0 ? " WHERE 1=0" : " AND 1=0");

  DBGrid1.SetEnabled(true);
  const ui::TModalResult result = ShowModal();
  // A double click ends the dialog with mrCancel, so the modal result alone would report that row
  // as refused.
  const bool accepted = result == ui::mrOk || accepted_by_double_click_;
  // FValores was emptied at the start and is filled only on acceptance, so after a cancel the
  // caller's list keeps its earlier lines.
  if (FValores.Count() > 0) {
    valores.Clear();
    for (int i = 0; i < FValores.Count(); ++i) valores.Add(FValores.Strings(i));
  }
  return accepted;
}

void TCaptura::FormShow() {
  SpBQbe.SetFlat(false);
  const rt::TDateTime today = rt::Date();
  LblVersion.SetCaption("Versión " + rt::FormatDateTime("YY", today) + ".0 " +
                        rt::FormatDateTime("yyyy", today));
  if (FBoAbrir)
    ZSDBQbe1.Zquery("");
  else
    // As a person's click: a refused entry or a failed query is shown and
    // the dialog opens with the list as it stands.
    ui::Application().RunUserAction([this] { SpBQbe.Click(); });
  CmbCampos.Clear();
  CmbCampos.BeginUpdate();
  for (int i = 0; i < CdsTmp.FieldCount(); ++i) {
    const std::string& name = CdsTmp.Fields(i).FieldName();
    // Each column is checked on its own: with two titles for three columns, the third shows its
    // field name. The item's code is the field name in either case, which is what the search looks
    // the column up by.
    const bool titled = titulos_ && !titulos_->IsEmpty() && i < titulos_->Count();
    CmbCampos.AddItem(titled ? titulos_->Strings(i) : name, name);
  }
  CmbCampos.EndUpdate();
  CmbCampos.SetItemIndex(0);
  edtBusqueda.SetText("");
  edtValor.SetText("");
}

void TCaptura::CdsTmpAfterOpen() {
  if (titulos_ && !titulos_->IsEmpty()) {
    // Titles are applied to all the columns or to none; a wrong count shows the message and leaves
    // the labels alone, and the dialog goes on.
    if (titulos_->Count() != CdsTmp.FieldCount()) {
      ui::ShowMessage("[Error en TITULOS][Falta definicion de titulos]");
    } else {
      for (int i = 0; i < CdsTmp.FieldCount(); ++i)
        CdsTmp.Fields(i).SetDisplayLabel(titulos_->Strings(i));
    }
  }
  // The grid lays its columns out again.
  DBGrid1.SetWidth(DBGrid1.Width() + 1);
  DBGrid1.SetWidth(DBGrid1.Width() - 1);
}

void TCaptura::Datos1DataChange() {
  BitBtnAceptar.SetEnabled(CdsTmp.Active() && !CdsTmp.IsEmpty());
}

void TCaptura::CmbCamposClick() {
  edtBusqueda.SetText("");
  edtValor.SetText("");
}

void TCaptura::edtBusquedaKeyPress(char) {
  // The key press comes before the text changes, so this keeps the last text to go back to if the
  // new one cannot be converted.
  previous_search_ = edtBusqueda.Text();
}

rt::Variant TCaptura::SearchValue(const data::TField& field, const std::string& text) const {
  const data::TFieldType type = field.DataType();
  // The search value takes the column's own type, so that Locate compares numbers and dates as
  // such. Other columns are searched by the text itself.
  if (data::IsIntegerType(type)) return rt::StrToInt(text);
  if (data::IsFloatType(type)) return rt::StrToFloat(text);
  if (data::IsDateType(type)) return rt::Variant(text).AsDateTime();
  return text;
}

void TCaptura::edtBusquedaChange() {
  const std::string text = edtBusqueda.Text();
  // An emptied box leaves the current row where it is, which also lets CmbCamposClick and FormShow
  // clear it without moving the list.
  if (text.empty() || !CdsTmp.Active()) return;
  const data::TField* field = CdsTmp.FindField(CmbCampos.Codigo());
  if (!field) return;
  rt::Variant value;
  try {
    value = SearchValue(*field, text);
  } catch (const rt::EConvertError&) {
    // Typing "a" after "12" on an integer column fails to convert, so the box returns to "12".
    edtBusqueda.SetText(previous_search_);
    edtValor.SetText("");
    return;
  }
  CdsTmp.Locate(field->FieldName(), value, {.CaseInsensitive = true, .PartialKey = true});
}

void TCaptura::SpeedButton1Click() {
  // No key press precedes this change, so the text to restore is saved here. The search itself is
  // left to the change handler of edtBusqueda.
  previous_search_ = edtBusqueda.Text();
  edtBusqueda.SetText(edtValor.Text());
}

void TCaptura::DBGrid1DblClick() {
  // A double click does not pass through Aceptar, so the condition that enables that button is
  // tested again here.
  if (!CdsTmp.Active() || CdsTmp.IsEmpty()) return;
  accepted_by_double_click_ = BitBtnAceptarClick();
  // Closing a modal form ends it as cancelled; the flag counts the call as
  // accepted.
  SetModalResult(ui::mrCancel);
}

// Without a destination data set only blank Variables lines are refused. With one, the column in
// the query and the destination line are checked too.
bool TCaptura::LineasValidas() {
  for (int i = 0; i < FVariables.Count(); ++i) {
    const std::string variable = rt::UpperCase(rt::Trim(FVariables.Strings(i)));
    if (variable.empty()) {
      ui::ShowMessage("[Error en VARIABLES][Linea (" + std::to_string(i + 1) + ") vacia ]");
      return false;
    }
    // The normalised name is stored back, because BitBtnAceptarClick reads the same line again
    // when it copies the values.
    FVariables.SetStrings(i, variable);
    if (FDataSet && !ColumnNamed(CdsTmp, variable)) {
      ui::ShowMessage("[Error en VARIABLES][no existe variable <" + variable + "> en Query ]");
      return false;
    }
    if (!FDataSet) continue;
    // A Variables line without its Destino line counts as an empty one.
    while (FDestino.Count() <= i) FDestino.Add("");
    const std::string destination = rt::UpperCase(rt::Trim(FDestino.Strings(i)));
    FDestino.SetStrings(i, destination);
    if (destination.empty()) {
      ui::ShowMessage("[Error en DESTINO][Linea (" + std::to_string(i + 1) + ") vacia ]");
      return false;
    }
    // A destination the data set does not have raises its field error.
    FDataSet->FieldByName(destination);
  }
  return true;
}

bool TCaptura::BitBtnAceptarClick() {
  // Every line is checked before anything is written.
  if (!LineasValidas()) return false;
  FValores.Clear();
  for (int i = 0; i < FVariables.Count(); ++i) {
    const std::string& variable = FVariables.Strings(i);
    const std::string value = CdsTmp.FieldByName(variable).AsString();
    FValores.Add(value);
    // The value is collected before this test, so the caller's list gets it even when the
    // destination is missing or not being edited.
    if (!FDataSet || !FDataSet->Editing()) continue;
    const std::string lookUpField = button_ ? rt::Trim(button_->LookUpField()) : std::string();
    if (lookUpField.empty()) {
      if (button_) button_->SetValorLookUp("");
    } else if (const data::TField* column = CdsTmp.FindField(lookUpField)) {
      // button_ cannot be null here, because lookUpField is non-empty only when it was read from
      // the button.
      button_->SetValorLookUp(column->AsString());
    } else {
      // The box only reports the missing column; the destination field is still written and the
      // row still counts as accepted.
      ui::MessageDlg(" Error de parametrización de componente [" + button_->Name() +
                         "] campo LookUpField [" + button_->LookUpField() +
                         "] no encontrado en query de consulta ",
                     ui::TMsgDlgType::Error, ui::mbOK);
    }
    // LineasValidas has padded FDestino, so line i exists whenever there is a destination data
    // set.
    FDataSet->FieldByName(FDestino.Strings(i)).SetText(value);
  }
  return true;
}

}  // namespace module
