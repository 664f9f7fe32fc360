/*
 * Reopens client data sets with new parameter values given by position, and looks up a grid column
 * by the field it shows.
 */
#include "suite/DtmGnLibre.h"

#include "rt/Exception.h"
#include "rt/Text.h"

namespace suite {

TDtmGnLibre* DtmGnLibre = nullptr;

void TDtmGnLibre::ReConsultar(data::TClientDataSet& dataSet,
                              const std::vector<rt::Variant>& values) const {
  ReConsultar(dataSet, values, true);
}

void TDtmGnLibre::ReConsultar(data::TClientDataSet& dataSet, const std::vector<rt::Variant>& values,
                              bool open) const {
  data::TParams& params = dataSet.Params();
  // The count is checked before Close, so a refused call leaves the data set open with its old
  // values.
  if (values.size() > params.Count())
    throw rt::Exception(dataSet.Name() + ": " + std::to_string(values.size()) + " valores para " +
                        std::to_string(params.Count()) + " parámetros");
  dataSet.Close();
  for (size_t i = 0; i < values.size(); ++i) params[i].Value = values[i];
  if (open) dataSet.Open();
}

int TDtmGnLibre::NumeroColumna(const ui::TDBGrid& grid, const std::string& fieldName) const {
  // When two columns show the field, the lower position wins.
  for (int i = 0; i < grid.ColumnCount(); ++i)
    if (rt::SameText(grid.Column(i).FieldName(), fieldName)) return i;
  return -1;
}

}  // namespace suite
