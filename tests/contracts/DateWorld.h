// The world of the contract date and trial-period rules: the contract rules'
// world with the general utilities loaded, a window that records the day
// counts and read-only grid columns it is asked for, and payroll groups of
// company 1 in each calendar kind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "suite/DtmGnLibre.h"

namespace contractstest {

// "d/m/yyyy", or "(none)" for the zero date: what a failed comparison shows.
inline std::string DateText(rt::TDateTime date) {
  if (date.IsZero()) return "(none)";
  const rt::DateParts d = rt::DecodeDate(date);
  return std::to_string(d.Day) + "/" + std::to_string(d.Month) + "/" + std::to_string(d.Year);
}

class DateWindow : public RuleWindow {
 public:
  using RuleWindow::RuleWindow;
  void CalculaNroDias() override { ++dayCounts; }
  void SetColumnReadOnly(const std::string& fieldName, bool readOnly) override {
    if (readOnly) readOnlyColumns.push_back(fieldName);
  }

  int dayCounts = 0;
  std::vector<std::string> readOnlyColumns;
};

struct DateWorld : ContractRuleWorld {
  // Payroll groups of company 1 and their calendar kinds.
  static constexpr int kCommercial = 1;   // "C"
  static constexpr int kActual = 2;       // "A"
  static constexpr int kOtherKind = 3;    // "X"
  static constexpr int kCommercial2 = 4;  // "C", a second group
  static constexpr int kNoParameters = 9;
  static constexpr double kEmployee = 1001;

  // Company 1 in country `country`.
  explicit DateWorld(int country = 1) {
    suite::DtmGnLibre = &utilities;
    dateWindow = std::make_unique<DateWindow>(*server);
    dateWindow->CdsTemporal().SetRemoteServer(&dateWindow->DCOMCnction());
    dateWindow->CdsTemporal().SetProviderName("DtsPTemporal");
    module->AttachWindow(*dateWindow);
    OpenCompany(kCompany, country, 0);
    dateWindow->country = static_cast<int16_t>(country);
    for (const auto& [group, kind] :
         {std::pair{kCommercial, "C"}, {kActual, "A"}, {kOtherKind, "X"}, {kCommercial2, " C "}})
      Insert("NM_GPROT", {{"COD_EMPR", kCompany}, {"COD_GPRO", group}, {"DIA_TOMA", kind}});
  }
  ~DateWorld() { suite::DtmGnLibre = nullptr; }

  data::TField& Field(const std::string& name) const {
    return module->QryNmContr().FieldByName(name);
  }
  rt::TDateTime Date(const std::string& name) const { return Field(name).AsDateTime(); }
  void SetDate(const std::string& name, rt::TDateTime date) const {
    Field(name).SetAsDateTime(date);
  }
  // Stores the employee's contract "C1" with `values` and puts it in edit
  // state.
  void EditStoredContract(const fixtures::Row& values) {
    fixtures::InsertContract(*server, kCompany, kEmployee, "C1", values);
    EditContract("C1");
  }

  suite::TDtmGnLibre utilities;
  std::unique_ptr<DateWindow> dateWindow;
};

}  // namespace contractstest
