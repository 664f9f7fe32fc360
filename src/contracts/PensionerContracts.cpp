// Whether the current contract is a pensioner's: a pensioner contract whose
// state is one of the pension states.
#include <string_view>

#include "contracts/DtmNmContr.h"
#include "rt/Text.h"

namespace contracts {
namespace {

constexpr std::string_view kPensionerContract = "P";
constexpr std::string_view kPensionStates[] = {"P", "J", "B", "I", "R"};

}  // namespace

bool TDtmNmContr::EsContratoDePensionados() {
  const suite::SClientDataSet& contract = QryNmContr();
  if (!contract.Active()) return false;
  if (rt::Trim(contract.FieldByName("tip_cont").AsString()) != kPensionerContract) return false;
  const std::string state = rt::Trim(contract.FieldByName("ind_acti").AsString());
  for (std::string_view pension : kPensionStates)
    if (state == pension) return true;
  return false;
}

}  // namespace contracts
