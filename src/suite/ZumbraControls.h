// The suite's data-aware controls and small components as the windows place
// them: the grid with alternating row colours, the combos and lists that keep
// a code per caption, the data-aware code combo, the navigator, the date
// button, the lookup button (which only holds a lookup's description), and
// the wait window.
#pragma once

#include <string>
#include <string_view>

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "rt/StringList.h"
#include "ui/DBGrid.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

namespace suite {

// The browse grid: rows alternate ColorFilaA and ColorFilaB; the focused row
// shows ColorFoco.
class TZumbraDBgrid : public ui::TDBGrid {
 public:
  ui::TColor ColorFilaA() const { return color_a_; }
  void SetColorFilaA(ui::TColor color) { color_a_ = color; }
  ui::TColor ColorFilaB() const { return color_b_; }
  void SetColorFilaB(ui::TColor color) { color_b_ = color; }
  ui::TColor ColorFoco() const { return color_foco_; }
  void SetColorFoco(ui::TColor color) { color_foco_ = color; }
  bool DefaultDrawing() const { return default_drawing_; }
  void SetDefaultDrawing(bool on) { default_drawing_ = on; }
  // The colour of row `row` (from 0).
  ui::TColor RowColor(int row) const;
  // A column given a colour of its own keeps it; the others show the row's.
  ui::TColor CellColor(int row, int column) const override;

 private:
  ui::TColor color_a_ = ui::clWindow;
  ui::TColor color_b_ = 0xF0F0F0;
  ui::TColor color_foco_ = ui::clHighlight;
  bool default_drawing_ = false;
};

// A list control whose items each keep a code: Codigos holds the codes in
// the order of the items. The one piece behind the code combos and the code
// list.
template <class Base>
class TCodeItems : public Base {
 public:
  ui::TStrings& Codigos() { return codigos_; }
  const ui::TStrings& Codigos() const { return codigos_; }
  // Adds a caption with its code (the code first, so that the new item finds
  // its code when the control hears of it).
  void AddItem(std::string caption, std::string code) {
    codigos_.Add(std::move(code));
    this->Items().Add(std::move(caption));
  }
  // Chooses nothing (which runs OnChange when an item was chosen), then
  // removes every item and code.
  void Clear() {
    this->SetItemIndex(-1);
    codigos_.Clear();
    this->Items().Clear();
  }
  // The code of item `index`; empty outside the items.
  std::string CodigoAt(int index) const {
    return index < 0 || index >= codigos_.Count() || index >= this->Items().Count()
               ? std::string()
               : codigos_.Strings(index);
  }
  // The first item whose code is `code` (without regard to case); -1 when none.
  int IndexOfCodigo(std::string_view code) const {
    const int index = codigos_.IndexOf(code);
    return index < this->Items().Count() ? index : -1;
  }
  // Between the two, adding items and codes tells the control once.
  void BeginUpdate() {
    codigos_.BeginUpdate();
    this->Items().BeginUpdate();
  }
  void EndUpdate() {
    this->Items().EndUpdate();
    codigos_.EndUpdate();
  }

 private:
  ui::TStrings codigos_;
};

// A combo of captions that keeps a code per item.
class TZsCmbCodigo : public TCodeItems<ui::TComboBox> {
 public:
  TZsCmbCodigo() { SetStyle(TStyle::DropDownList); }
  // The code of the chosen item; empty when none is chosen.
  std::string Codigo() const { return CodigoAt(ItemIndex()); }
  // Chooses the item whose code is `code` (none when no item has it).
  void SetCodigo(const std::string& code) { SetItemIndex(IndexOfCodigo(code)); }
};

// A list of captions that keeps a code per item.
class TZsListCodigo : public TCodeItems<ui::TListBox> {};

// A combo on a field that stores codes: it shows the caption (Items) of the
// field's code (Codigos, same order) and stores the code of the chosen
// caption. A null or unknown code shows nothing; changing the items or the
// codes shows the field's code again.
class TDBCmbCodigoBox : public TCodeItems<ui::TComboBox>, public ui::TDataAware {
 public:
  TDBCmbCodigoBox();
  bool Editable() const override { return !ReadOnly() && link_.CanModify(); }
  void Choose(int index) override;

 protected:
  void ItemsChanged() override;

 private:
  void Load();
};

class TZNavegador : public ui::TDBNavigator {};

// The date button: a click opens the calendar (the modal form "FrmCalendario"
// with the picker "DtpFecha"); a date chosen with Aceptar is written into the
// field DatField of the data source's data set (put into edit state first).
class TZsFecha : public ui::TSpeedButton {
 public:
  TZsFecha();
  data::TDataSource* GetDataSource() const { return data_source_; }
  void SetDataSource(data::TDataSource* source) { data_source_ = source; }
  const std::string& DatField() const { return dat_field_; }
  void SetDatField(std::string field) { dat_field_ = std::move(field); }

 private:
  void PickDate();
  data::TDataSource* data_source_ = nullptr;
  std::string dat_field_;
};

// The lookup button: holds the description of a lookup that the capture
// dialog runs (statement, result columns and their destination fields,
// captions) and the values the dialog writes back.
class TZPField : public ui::TSpeedButton {
 public:
  rt::TStringList& SQL() { return sql_; }
  rt::TStringList& Variables() { return variables_; }
  rt::TStringList& Destino() { return destino_; }
  rt::TStringList& Titulos() { return titulos_; }
  rt::TStringList& Valores() { return valores_; }
  const std::string& Titulo() const { return titulo_; }
  void SetTitulo(std::string title) { titulo_ = std::move(title); }
  data::TDataSet* DataSet() const { return data_set_; }
  void SetDataSet(data::TDataSet* dataSet) { data_set_ = dataSet; }
  const std::string& DataBaseName() const { return database_name_; }
  void SetDataBaseName(std::string name) { database_name_ = std::move(name); }
  const std::string& LookUpField() const { return lookup_field_; }
  void SetLookUpField(std::string field) { lookup_field_ = std::move(field); }
  const std::string& ValorLookUp() const { return valor_lookup_; }
  void SetValorLookUp(std::string value) { valor_lookup_ = std::move(value); }

 private:
  rt::TStringList sql_, variables_, destino_, titulos_, valores_;
  std::string titulo_, database_name_, lookup_field_, valor_lookup_;
  data::TDataSet* data_set_ = nullptr;
};

// The wait window shown around a long task: a caption label "LblMensaje" and,
// below it, how far the task is ("LblAvance").
class TFrmEspera : public ui::TForm {
 public:
  TFrmEspera();
  ui::TLabel& LblMensaje() { return *mensaje_; }
  ui::TLabel& LblAvance() { return *avance_; }

 private:
  ui::TLabel* mensaje_;
  ui::TLabel* avance_;
};

// The module-wide wait window and employee hint window; null when none is
// shown. Their creators free them.
extern TFrmEspera* FrmEspera;
extern ui::TForm* FrmHintEmplIndi;

// --- Progress of long exports ---------------------------------------------
// A long task reports every record it has done: every kAvanceCada records,
// and at the last one, the wait window shown (FrmEspera, when there is one)
// reads "Registro <done> de <total>" and pending messages run, so that the
// windows repaint and the person sees the task move.
constexpr int kAvanceCada = 256;
void AvanceEspera(int done, int total);

// A wait window reading `message`, shown as FrmEspera while this exists, with
// pending messages run once it shows; the previous FrmEspera comes back after.
class TEsperaVisible {
 public:
  explicit TEsperaVisible(const std::string& message);
  ~TEsperaVisible();
  TEsperaVisible(const TEsperaVisible&) = delete;
  TEsperaVisible& operator=(const TEsperaVisible&) = delete;

 private:
  TFrmEspera window_;
  TFrmEspera* previous_;
};

}  // namespace suite
