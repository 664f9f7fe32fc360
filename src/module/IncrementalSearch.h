// The incremental search dialog over names paired with codes: the person types
// the first letters of a name (or clicks one) and accepts it; the code read
// with the chosen name is returned.
#pragma once

#include <string>

#include "data/DataSet.h"
#include "rt/StringList.h"
#include "rt/Variant.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace module {

class TFrmBusqueda : public ui::TForm {
 public:
  TFrmBusqueda();

  void FormCreate();
  void FormShow();
  void FormClose();
  void EdtBuscarChange();
  // Selects the first line not less than the trimmed search text (letter
  // case ignored); a text beyond every line keeps the selection.
  void BusquedaTotal();
  void LstBxProgramasClick();
  void LstBxProgramasDblClick();

  ui::TImage& Image1;
  ui::TPanel& Panel1;
  ui::TLabel& Label1;
  ui::TEdit& EdtBuscar;
  ui::TListBox& LstBxProgramas;
  ui::TButton& BitBtn1;
  ui::TButton& BitBtn2;

 private:
  rt::TStringList LstAuxiliar;
};

// Clears both lists and adds, from the first row on, the trimmed code and name
// of every row whose code and name are both present and not blank.
void CargarListasCodigoNombre(data::TDataSet& dataSet, const std::string& codeField,
                              const std::string& nameField, rt::TStringList& codes,
                              rt::TStringList& names);

// Shows the dialog over `names` modally; the code paired with the chosen name
// (a text), or Null when cancelled or accepted without a choice.
rt::Variant BuscarCodigo(const rt::TStringList& names, const rt::TStringList& codes);

}  // namespace module
