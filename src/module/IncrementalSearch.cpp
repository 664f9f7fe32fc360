/*
 * Lets a person pick a name and hands back its code. CargarListasCodigoNombre fills two parallel
 * lists from a data set, and BuscarCodigo loads the names into a dialog, tagging each with its
 * position in the lists. When the dialog shows, it copies the sorted lines into LstAuxiliar, and
 * typing runs a binary search on that copy. The index found there is used directly on the list
 * box, so both must hold the same lines in the same order while the dialog is open.
 */
#include "module/IncrementalSearch.h"

#include "rt/Text.h"
#include "ui/Application.h"

namespace module {

TFrmBusqueda::TFrmBusqueda()
    : Image1(CreateIn<ui::TImage>("Image1", *this)),
      Panel1(CreateIn<ui::TPanel>("Panel1", *this)),
      Label1(CreateIn<ui::TLabel>("Label1", Panel1)),
      EdtBuscar(CreateIn<ui::TEdit>("EdtBuscar", *this)),
      LstBxProgramas(CreateIn<ui::TListBox>("LstBxProgramas", *this)),
      BitBtn1(CreateIn<ui::TButton>("BitBtn1", *this)),
      BitBtn2(CreateIn<ui::TButton>("BitBtn2", *this)) {
  SetName("FrmBusqueda");
  SetCaption("SISTEMA MODULAR ZUMBRA - Búsqueda General");
  Label1.SetCaption("Búsqueda General");
  // Equal names stay apart: each line keeps the code it was read with.
  LstBxProgramas.Items().SetDuplicates(rt::TStringList::DuplicatesMode::Accept);
  // BusquedaTotal halves its range on each step, which works only on lines in the order
  // CompareText gives.
  LstBxProgramas.SetSorted(true);
  BitBtn1.SetCaption("&Aceptar");
  BitBtn1.SetDefault(true);
  BitBtn1.SetModalResult(ui::mrOk);
  BitBtn2.SetCaption("&Cancelar");
  BitBtn2.SetCancel(true);
  BitBtn2.SetModalResult(ui::mrCancel);
  OnShow = [this](ui::TForm&) { FormShow(); };
  OnClose = [this](ui::TForm&) { FormClose(); };
  EdtBuscar.OnChange = [this](ui::TCustomEdit&) { EdtBuscarChange(); };
  LstBxProgramas.OnClick = [this](ui::TControl&) { LstBxProgramasClick(); };
  LstBxProgramas.OnDblClick = [this](ui::TControl&) { LstBxProgramasDblClick(); };
  FormCreate();
}

void TFrmBusqueda::FormCreate() {
  LstAuxiliar.Clear();
}

void TFrmBusqueda::FormShow() {
  LstAuxiliar.Clear();
  for (int i = 0; i < LstBxProgramas.Items().Count(); ++i)
    LstAuxiliar.Add(LstBxProgramas.Items().Strings(i));
  EdtBuscar.SetFocus();
}

void TFrmBusqueda::FormClose() {
  LstAuxiliar.Clear();
}

void TFrmBusqueda::EdtBuscarChange() {
  BusquedaTotal();
}

void TFrmBusqueda::BusquedaTotal() {
  const std::string text = rt::Trim(EdtBuscar.Text());
  int low = 0;
  int high = LstAuxiliar.Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (rt::CompareText(LstAuxiliar.Strings(middle), text) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < LstAuxiliar.Count()) LstBxProgramas.SetItemIndex(low);
}

void TFrmBusqueda::LstBxProgramasClick() {
  const int index = LstBxProgramas.ItemIndex();
  if (index >= 0) EdtBuscar.SetText(LstBxProgramas.Items().Strings(index));
}

void TFrmBusqueda::LstBxProgramasDblClick() {
  SetModalResult(ui::mrOk);
}

void CargarListasCodigoNombre(data::TDataSet& dataSet, const std::string& codeField,
                              const std::string& nameField, rt::TStringList& codes,
                              rt::TStringList& names) {
  codes.Clear();
  names.Clear();
  const data::TField& code = dataSet.FieldByName(codeField);
  const data::TField& name = dataSet.FieldByName(nameField);
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    // A row is skipped as a whole, never for one list alone, so equal positions in both lists keep
    // belonging to the same row.
    if (code.IsNull() || name.IsNull()) continue;
    std::string codeText = rt::Trim(code.AsString());
    std::string nameText = rt::Trim(name.AsString());
    if (codeText.empty() || nameText.empty()) continue;
    codes.Add(std::move(codeText));
    names.Add(std::move(nameText));
  }
}

rt::Variant BuscarCodigo(const rt::TStringList& names, const rt::TStringList& codes) {
  TFrmBusqueda dialog;
  // Each line carries the position of its code: the list box sorts the names.
  for (int i = 0; i < names.Count() && i < codes.Count(); ++i)
    dialog.LstBxProgramas.Items().AddTag(names.Strings(i), i);
  if (dialog.ShowModal() != ui::mrOk) return rt::Variant::Null();
  // Closing the form clears only LstAuxiliar, so the list box still has its lines and selection
  // here.
  const int chosen = dialog.LstBxProgramas.ItemIndex();
  if (chosen < 0) return rt::Variant::Null();
  // The chosen line number follows the sorted order; the tag leads back to the position in the
  // unsorted lists.
  return rt::Variant(codes.Strings(static_cast<int>(dialog.LstBxProgramas.Items().Tags(chosen))));
}

}  // namespace module
