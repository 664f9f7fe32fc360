// The Excel exporter: holds the names of the fields to export and the data
// set, and writes a real .xlsx workbook with them: a bold header row with the
// fields' display labels, then one row per record from the first, each cell
// typed as its field (numbers as numbers, dates as dates shown dd/mm/yyyy,
// Booleans, text cut to the 32,767 characters a cell takes; null as an empty
// cell).
#pragma once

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

  // The names of the fields to export, in order; empty: every visible field.
  rt::TStringList& CamposExportar() { return campos_; }
  void SetDataSet(data::TDataSet* dataSet) { data_set_ = dataSet; }
  data::TDataSet* DataSet() const { return data_set_; }
  // Carried as the stream gives it.
  bool ShowExcelAfterExport() const { return show_after_; }
  void SetShowExcelAfterExport(bool on) { show_after_ = on; }

  // Writes the workbook at `path` with one sheet named `sheetName` (fitted to
  // the 31 characters a sheet name takes, characters it cannot hold replaced
  // by "_"). The data set ends on its last record. Raises rt::Exception for a
  // missing or closed data set, an unknown field, too many columns or a
  // failure of the writer.
  void Exportar(const std::string& path, const std::string& sheetName);

 private:
  rt::TStringList campos_;
  data::TDataSet* data_set_ = nullptr;
  bool show_after_ = true;
};

}  // namespace suite
