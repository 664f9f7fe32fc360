// The Excel exporter: holds the names of the fields to export and the data
// set, and writes a real .xlsx workbook with them: a bold header row with the
// fields' display labels, then one row per record from the first, each cell
// typed as its field (numbers as numbers, dates as dates, Booleans, text
// always as a string, whatever it begins with; null as an empty cell), in
// each column's number format.
//
// Text reaches the workbook as well-formed UTF-8 (bytes that are not become
// U+FFFD), cut to the characters a cell takes. The audit columns (ACT_USUA,
// ACT_HORA, ACT_ESTA) go only for an audit user (gBoUsuaAudi).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "data/DataSet.h"
#include "rt/StringList.h"
#include "ui/Component.h"

namespace suite {

class TscExcelExport : public ui::TComponent {
 public:
  // The most columns a sheet takes here.
  static constexpr int kMaxColumns = 256;
  // The error for more columns than that.
  static std::string TooManyColumnsMessage(int max);
  // The rows a sheet of the workbook format written here holds, the header
  // row included: the format of the spreadsheet program from its version 12
  // on, which stands here for the installed program's version.
  static constexpr int kLimiteFilasLibro = 1048576;
  // The error for more records than the sheet's rows below the header.
  static constexpr const char* kMensajeLimiteFilas =
      "Se ha sobrepasado la cantidad de registros permitidos para la versión de Excel.";
  // The most characters a cell of text takes.
  static constexpr size_t kMaxCellCharacters = 32767;

  // How a column's data cells are written.
  struct TFormatoColumna {
    // The cells' number format ("@", "0", "#,##0.00", "dd/mm/yyyy"); empty:
    // the general format.
    std::string NumberFormat;
    // The column's width in characters; 0: the sheet's default.
    double Width = 0;
    // Text values: trimmed, and cut to this many characters.
    bool Trim = false;
    size_t MaxCharacters = kMaxCellCharacters;
  };

  // The names of the fields to export, in order; empty: every visible field.
  rt::TStringList& CamposExportar() { return campos_; }
  void SetDataSet(data::TDataSet* dataSet) { data_set_ = dataSet; }
  data::TDataSet* DataSet() const { return data_set_; }
  // Carried as the stream gives it.
  bool ShowExcelAfterExport() const { return show_after_; }
  void SetShowExcelAfterExport(bool on) { show_after_ = on; }
  // The rows of the sheet, the header row included (kLimiteFilasLibro unless
  // set).
  int LimiteFilas() const { return limite_filas_; }
  void SetLimiteFilas(int rows) { limite_filas_ = rows; }
  // Each column's format, from its field; when empty, dates are shown
  // "dd/mm/yyyy" and every other column in the general format.
  std::function<TFormatoColumna(const data::TField&)> FormatoColumna;

  // Writes the workbook at `path` with one sheet named `sheetName` (fitted to
  // the 31 characters a sheet name takes, characters it cannot hold replaced
  // by "_"). Rows are handed to the file as they are written, so that the
  // export holds no more than one row in memory. The wait window shown
  // (FrmEspera) follows the records written and pending messages run. The
  // data set is closed at the end, in every case. Raises rt::Exception for a
  // missing or closed data set, an unknown field, too many columns,
  // kMensajeLimiteFilas when the records exceed LimiteFilas() - 1, or a
  // failure of the writer.
  void Exportar(const std::string& path, const std::string& sheetName);

 private:
  rt::TStringList campos_;
  data::TDataSet* data_set_ = nullptr;
  bool show_after_ = true;
  int limite_filas_ = kLimiteFilasLibro;
};

}  // namespace suite
