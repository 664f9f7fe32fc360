// The names the window shows beside a contract's codes after the person
// changes company: each is read again then, so a position or an employee
// renamed on the server meanwhile shows its new name.
#include <gtest/gtest.h>

#include <string>

#include "ContractWindowWorld.h"
#include "ui/Controls.h"

namespace {

using fixtures::InsertRow;

class ShownNames : public moduletest::ContractWindowWorld {
 protected:
  ShownNames() {
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 2}, {"NOM_EMPR", "Beta C.A."}, {"PAI_EMPR", 1}});
    fixtures::GrantAllContractRights(*server_, "ANA");
    ProgramRights("ANA", "S", "S");
    InsertRow(*server_, "BI_CARGO",
              {{"COD_EMPR", 1}, {"COD_CARG", "C01"}, {"NOM_CARG", "Analista"}});
    InsertRow(*server_, "BI_EMPLE",
              {{"COD_EMPR", 1}, {"COD_EMPL", 1001}, {"NOM_EMPL", "Ana"}, {"APE_EMPL", "Pérez"}});
    fixtures::InsertContract(*server_, 1, 1001, "1", {{"COD_CARG", "C01"}});
  }

  // Chooses `company` in the window and lists its contracts as a person
  // does: "Consultar", accepted without a condition.
  void ListCompany(int company) {
    window_->cmbEmpresa.SetCodigo(std::to_string(company));
    dialogs_.ExpectModal("FrmZQbe", [](ui::TForm& filter) {
      dynamic_cast<ui::TButton&>(*filter.FindComponent("BtnAceptar")).Click();
    });
    window_->SpBQbe.Click();
  }
  std::string Shown(const char* field) { return Contract().FieldByName(field).AsString(); }
};

TEST_F(ShownNames, AfterACompanyChangeTheNamesRenamedOnTheServerShow) {
  Create();
  ListCompany(1);
  ASSERT_EQ(Shown("DtfNmbCarg"), "Analista");
  ASSERT_EQ(Shown("DtfNomEmpl"), "Ana");

  server_->Execute("UPDATE BI_CARGO SET NOM_CARG = 'Analista sénior'");
  server_->Execute("UPDATE BI_EMPLE SET NOM_EMPL = 'Ana María'");
  ListCompany(2);
  ListCompany(1);

  EXPECT_EQ(Shown("DtfNmbCarg"), "Analista sénior");
  EXPECT_EQ(Shown("DtfNomEmpl"), "Ana María");
}

}  // namespace
