// The export dialog of the contracts window's Excel button ("Exportar a
// Excel"): the person chooses the standard export or the contract detail
// and accepts with "Aceptar". The dialog also writes the contract detail:
// ExportarExcel writes the data set it is given (gQryXLS) into an .xlsx
// workbook with bold headers and a number format per field type.
#pragma once

#include <string>

#include "data/DataSet.h"
#include "suite/ScExcelExport.h"
#include "suite/ZumbraControls.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace module {

class TFrmExpExcel : public ui::TForm {
 public:
  TFrmExpExcel();

  // The two exports; the standard one is chosen when the dialog opens.
  static constexpr int kExportacionEstandar = 0;
  static constexpr int kDetalleContratos = 1;

  ui::TRadioGroup& RdGrpTipExport;
  ui::TSpeedButton& SpeedButton1;
  suite::TZsListCodigo& LstCdgDatos;
  suite::TscExcelExport& scExcelExport1;

  // Closes the dialog with the OK result.
  void SpeedButton1Click(ui::TComponent* sender);

  // The data set ExportarExcel writes (not owned); set before the call.
  data::TDataSet* gQryXLS = nullptr;

  // Writes every visible field of gQryXLS but blobs (the audit columns only
  // for an audit user) into the workbook at `path`, one sheet named after the
  // chosen export, while the wait window reads "Exportando a Excel, espere
  // por favor.". gQryXLS is closed afterwards. Any failure is raised as "Se
  // produjo un error durante la exportación: " + its message.
  void ExportarExcel(const std::string& path);

 private:
  // The cells' format of a field, by its type.
  suite::TscExcelExport::TFormatoColumna FormatoColumna(const data::TField& field) const;
};

// A date or time display format ("dd/mm/yyyy hh:nn AMPM") as the workbook's
// number format ("dd/mm/yyyy hh:mm AM/PM").
std::string FormatoFechaExcel(const std::string& displayFormat);

}  // namespace module
