// Whether the current contract is a pensioner's: a pensioner contract whose
// state is one of the pension states.
#include <string_view>

#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace contracts {
namespace {

// Compared with the trimmed tip_cont. The same letter also stands in the list of states, but there
// it is matched against ind_acti, so the two are not interchangeable.
constexpr std::string_view kPensionerContract = "P";
constexpr std::string_view kPensionStates[] = {"P", "J", "B", "I", "R"};

}  // namespace

// Both fields must agree: tip_cont "P" with ind_acti "J" gives true, while tip_cont "P" with
// ind_acti "A" gives false. A closed contract set answers false before any field is read.
bool TDtmNmContr::EsContratoDePensionados() {
  const suite::SClientDataSet& contract = QryNmContr();
  if (!contract.Active()) return false;
  if (rt::Trim(contract.FieldByName("tip_cont").AsString()) != kPensionerContract) return false;
  const std::string state = rt::Trim(contract.FieldByName("ind_acti").AsString());
  for (std::string_view pension : kPensionStates)
    if (state == pension) return true;
  return false;
}

// --- Saving a contract: its pension and severance dates ---------------------
void CheckPensionAndSeveranceDates(TDtmNmContr& m, data::TDataSet& c) {
  const auto blank = [&c](const char* field) {
    return rt::Trim(c.FieldByName(field).AsString()).empty();
  };
  // Pensioners leave through the return below and never reach the severance and vacation checks.
  // States "I" and "R" pass with no date demanded.
  if (m.EsContratoDePensionados()) {
    const std::string state = c.FieldByName("ind_acti").AsString();
    if ((state == "P" || state == "J" || state == "B") &&
        c.FieldByName("est_pens").AsString() == "S" && blank("fec_cesa"))
      throw rt::Exception(
          "Para Estado de pensión 'Suspendido', Fecha Inicio Suspensión es un dato obligatorio.");
    return;
  }
  if (blank("fec_cesa")) throw rt::Exception("Fecha Cesantias es un dato obligatorio.");
  if (blank("fec_vaca")) throw rt::Exception("Fecha Vacaciones es un dato obligatorio.");
}

}  // namespace contracts
