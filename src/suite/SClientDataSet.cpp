/*
 * Sets up a new data set to apply changes at once, with a provider derived from its name; an
 * unnamed one gets no provider here.
 */
#include "suite/SClientDataSet.h"

#include "rt/Text.h"

namespace suite {

SClientDataSet::SClientDataSet(std::string name) : data::TClientDataSet(name) {
  SetAutoApply(true);
  if (!name.empty()) SetProviderName(DefaultProviderName(name));
}

std::string SClientDataSet::DefaultProviderName(const std::string& dataSetName) {
  std::string base = dataSetName;
  if (rt::StartsText("Qry", base) || rt::StartsText("Cds", base)) base = base.substr(3);
  return "DtsP" + base;
}

}  // namespace suite
