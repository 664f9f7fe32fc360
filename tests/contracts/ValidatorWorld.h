// A world for the contract's field validators: company 1 with the catalogue
// rows a contract may choose (movement reason, shift, shift group, position
// state, work centre, payroll class, risk area, positions, cost centres and
// payroll groups), a window whose company values a test sets and that holds
// the controls the validators show and hide, and helpers that assign a field
// as a person would and report the refusal.
#pragma once

#include <memory>
#include <string>

#include "contracts/ContractRuleWorld.h"
#include "rt/DateTime.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"

namespace contractstest {

class ValidatorWindow : public RuleWindow {
 public:
  explicit ValidatorWindow(data::IAppServer& server) : RuleWindow(server) {
    ui::TForm& form = Form();
    pages = &form.CreateIn<ui::TPageControl>("PageControl1", form);
    for (const char* name : {"TabSheet1", "TabSheet2", "TbSCondiciones", "TbSNiveles"}) {
      auto& page = form.CreateIn<ui::TTabSheet>(name, *pages);
      page.SetPageControl(pages);
    }
    for (const char* name : {"dbchkEXN_NOCP", "LblFEC_CESA", "LblFEC_CESAP", "LblFEC_VACAP"})
      form.CreateIn<ui::TLabel>(name, form);
  }
  std::string gStZ0000006() const override { return z0000006; }
  std::string gStFlagZ0000018() const override { return flagZ0000018; }
  std::string PelmfTQN() const override { return tqn; }
  std::string gStPelmf036() const override { return z0000036; }
  ui::TControl& Control(const char* name) {
    return *dynamic_cast<ui::TControl*>(Form().FindComponent(name));
  }

  std::string z0000006 = "N";
  std::string flagZ0000018;
  std::string tqn = "0";
  std::string z0000036 = "N";
  ui::TPageControl* pages = nullptr;
};

struct ValidatorWorld : ContractRuleWorld {
  static constexpr double kEmployee = 1001;
  static constexpr int kCommercialGroup = 1;  // calendar kind "C"
  static constexpr int kActualGroup = 2;      // "A"
  static constexpr int kUndatedGroup = 3;     // a kind that ends no period

  explicit ValidatorWorld(int country = 1) {
    validatorWindow = std::make_unique<ValidatorWindow>(*server);
    validatorWindow->CdsTemporal().SetRemoteServer(&validatorWindow->DCOMCnction());
    validatorWindow->CdsTemporal().SetProviderName("DtsPTemporal");
    validatorWindow->country = static_cast<int16_t>(country);
    module->AttachWindow(*validatorWindow);
    OpenCompany(kCompany, country, 0);
    const rt::Variant company(kCompany);
    Insert("NM_MDEJA", {{"COD_EMPR", company}, {"COD_MDEJ", "RV"}, {"NOM_MDEJ", "Renuncia"}});
    Insert("NM_TURNO", {{"COD_EMPR", company}, {"COD_TURN", 3}});
    Insert("NM_GRTUR", {{"COD_EMPR", company}, {"COD_GTUR", 2}});
    Insert("NM_ESCAR", {{"COD_EMPR", company}, {"COD_ESCA", "E1"}});
    Insert("NM_CENTP", {{"COD_EMPR", company}, {"COD_CENP", 4}});
    Insert("NM_TNOMI", {{"COD_EMPR", company}, {"COD_TNOM", 1}});
    // Another company's payroll class is no class of this one.
    Insert("NM_TNOMI", {{"COD_EMPR", 2}, {"COD_TNOM", 7}});
    Insert("SO_AREAS", {{"COD_EMPR", company}, {"COD_AREA", 5}});
    Insert("BI_CARGO", {{"COD_EMPR", company}, {"COD_CARG", "GER01"}, {"IND_ACTI", "A"}});
    Insert("BI_CARGO", {{"COD_EMPR", company}, {"COD_CARG", "OLD01"}, {"IND_ACTI", "I"}});
    Insert("GN_CCOST", {{"COD_EMPR", company}, {"COD_CCOS", 10}, {"IND_ACTI", "A"}});
    Insert("GN_CCOST", {{"COD_EMPR", company}, {"COD_CCOS", 11}, {"IND_ACTI", "I"}});
    for (const auto& [group, kind] :
         {std::pair{kCommercialGroup, "C"}, {kActualGroup, "A"}, {kUndatedGroup, "X"}})
      Insert("NM_GPROT", {{"COD_EMPR", company}, {"COD_GPRO", group}, {"DIA_TOMA", kind}});
  }
  data::TField& Field(const std::string& name) const {
    return module->QryNmContr().FieldByName(name);
  }
  // Assigns `value` to the field as typed; the refusal's text, or "" when the
  // value was taken.
  std::string Assign(const std::string& name, const rt::Variant& value) {
    try {
      Field(name).SetValue(value);
    } catch (const rt::Exception& error) {
      return error.what();
    }
    return "";
  }
  std::string Assign(const std::string& name, rt::TDateTime value) {
    return Assign(name, rt::Variant(value));
  }

  std::unique_ptr<ValidatorWindow> validatorWindow;
};

}  // namespace contractstest
