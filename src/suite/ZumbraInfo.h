// Small components of the window: the notes button (it carries the record
// it is about), the help links, and the employee indicator.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/DataSource.h"
#include "ui/Controls.h"

namespace suite {

// The notes button: the field of the data set whose value names the record
// and the form the notes belong to.
class TZNotas : public ui::TSpeedButton {
 public:
  const std::string& Campo() const { return campo_; }
  void SetCampo(std::string field) { campo_ = std::move(field); }
  data::TDataSet* DataSet() const { return data_set_; }
  void SetDataSet(data::TDataSet* dataSet) { data_set_ = dataSet; }
  const std::string& Forma() const { return forma_; }
  void SetForma(std::string form) { forma_ = std::move(form); }
  const std::string& TituloForma() const { return titulo_; }
  void SetTituloForma(std::string title) { titulo_ = std::move(title); }

 private:
  std::string campo_, forma_, titulo_;
  data::TDataSet* data_set_ = nullptr;
};

// The help links: keys of information per label, and labels that open the
// suite's programs when clicked (through OnAbrirPrograma, which the program
// that shows the window supplies).
class TZInfoAyuda : public ui::TComponent {
 public:
  struct TLlave {
    std::string Llave;
    std::string SegundaLlave;
    ui::TLabel* Etiqueta = nullptr;
  };
  // Gives `label` these keys; a label holds one pair, so asking again (each
  // company change does) replaces its earlier keys.
  void CrearLlavesInformacion(const std::string& key, const std::string& secondKey,
                              ui::TLabel* label);
  const std::vector<TLlave>& Llaves() const { return llaves_; }
  // Binds the click of labels[0..lastIndex] to open programPaths[i]; a label
  // without a path opens nothing.
  void AsignarEventosMouseDown(const std::vector<ui::TLabel*>& labels, int lastIndex,
                               const std::vector<std::string>& programPaths);
  std::function<void(const std::string& programPath)> OnAbrirPrograma;

 private:
  std::vector<TLlave> llaves_;
};

// The employee indicator: shows the employee (and, with TieneNroCont, the
// contract number) of its data set's current record, "Empleado: 10  Contrato: 1".
class TZEmplindi : public ui::TLabel {
 public:
  TZEmplindi();
  data::TDataSet* DataSet() const { return source_.DataSet(); }
  void SetDataSet(data::TDataSet* dataSet) { source_.SetDataSet(dataSet); }
  bool TieneNroCont() const { return tiene_nro_cont_; }
  void SetTieneNroCont(bool on) { tiene_nro_cont_ = on; }
  // Starts following the data set.
  void Inicializar();

 private:
  void Refresh();
  data::TDataSource source_;
  bool tiene_nro_cont_ = false;
  bool following_ = false;
};

}  // namespace suite
