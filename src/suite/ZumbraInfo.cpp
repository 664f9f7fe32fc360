/*
 * Keeps help keys per label, makes labels open programs, and shows the current employee as a
 * caption. The indicator ignores its data source's events until Inicializar, then rebuilds the
 * caption at each data or state change.
 */
#include "suite/ZumbraInfo.h"

#include "rt/Text.h"

namespace suite {

void TZInfoAyuda::CrearLlavesInformacion(const std::string& key, const std::string& secondKey,
                                         ui::TLabel* label) {
  for (TLlave& llave : llaves_)
    if (llave.Etiqueta == label) {
      llave.Llave = key;
      llave.SegundaLlave = secondKey;
      return;
    }
  llaves_.push_back(TLlave{key, secondKey, label});
}

void TZInfoAyuda::AsignarEventosMouseDown(const std::vector<ui::TLabel*>& labels, int lastIndex,
                                          const std::vector<std::string>& programPaths) {
  // lastIndex is inclusive and is cut to the list: 5 with three labels binds 0 to 2.
  for (int i = 0; i <= lastIndex && i < static_cast<int>(labels.size()); ++i) {
    if (!labels[i]) continue;
    const std::string path = i < static_cast<int>(programPaths.size()) ? programPaths[i] : "";
    // The path is copied into the handler, but OnAbrirPrograma is read at the click, so it may be
    // assigned later. The handler holds `this`, so the component must outlive the clicks.
    labels[i]->OnClick = [this, path](ui::TControl&) {
      if (!path.empty() && OnAbrirPrograma) OnAbrirPrograma(path);
    };
  }
}

TZEmplindi::TZEmplindi() {
  source_.OnDataChange = [this](data::TDataSource&, data::TField*) { Refresh(); };
  source_.OnStateChange = [this](data::TDataSource&) { Refresh(); };
}

void TZEmplindi::Inicializar() {
  following_ = true;
  Refresh();
}

void TZEmplindi::Refresh() {
  if (!following_) return;
  data::TDataSet* dataSet = source_.DataSet();
  if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) {
    SetCaption("");
    return;
  }
  std::string caption;
  // Each field is optional: one the data set lacks leaves out its part of the caption.
  if (data::TField* employee = dataSet->FindField("COD_EMPL"))
    caption = "Empleado: " + employee->AsString();
  if (tiene_nro_cont_)
    if (data::TField* number = dataSet->FindField("NRO_CONT"))
      caption += "  Contrato: " + rt::Trim(number->AsString());
  SetCaption(caption);
}

}  // namespace suite
