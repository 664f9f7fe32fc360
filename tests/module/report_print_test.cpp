// The print of the contract list through the window's print button: the
// destination is checked before a page is laid out, the pages go to the file
// one by one as they are laid out, and the wait window shows each page while
// the windows keep repainting.
#include <gtest/gtest.h>

#include "ContractWindowWorld.h"
#include "PageRecorder.h"
#include "module/DtmReportes.h"
#include "rt/Exception.h"
#include "ui/Application.h"

namespace {

// While an instance lives, the global reports module and the application's message hook point into
// this fixture, so a print started by the window can be observed without writing a PDF.
class ReportPrint : public moduletest::ContractWindowWorld {
 protected:
  ReportPrint() : previous_(module::DtmReportes) {
    module::DtmReportes = &reports_;
    server_->Execute("UPDATE GN_EMPRE SET NOM_EMPR = 'Alfa S.A.' WHERE COD_EMPR = 1");
    // Stands in for the PDF writer: the path is noted when a destination is opened and the pages
    // go to log_, so an empty opened_ proves the print stopped before that step.
    reports_.frxPDFPrint = [this](const report::TReportDocument&, const std::string& path) {
      opened_.push_back(path);
      return std::make_unique<moduletest::TPageRecorder>(&log_);
    };
    ui::Application().OnProcessMessages = [this] { ++repaints_; };
  }
  ~ReportPrint() override {
    ui::Application().OnProcessMessages = nullptr;
    // The window goes while DtmReportes still points at reports_; restoring the pointer first
    // would leave a living window beside a different reports module.
    window_.reset();
    module::DtmReportes = previous_;
  }

  // Stores contracts for employees 1 to `contracts` before the list is opened, since rows inserted
  // after Open() would not be in it. The company query is reopened for company 1, whose name heads
  // the pages.
  module::TFrmNmContr& OpenList(int contracts) {
    for (int employee = 1; employee <= contracts; ++employee)
      fixtures::InsertContract(*server_, 1, employee, "1");
    module::TFrmNmContr& window = Create();
    suite::SClientDataSet& company = dtm_->QryGnEmpre();
    company.Close();
    company.Params().ParamByName("PCODEMPR").SetAsSmallInt(1);
    company.Open();
    Contract().Open();
    return window;
  }

  module::TDtmReportes reports_;
  module::TDtmReportes* previous_;
  std::vector<std::string> opened_;
  moduletest::TPrintLog log_;
  int repaints_ = 0;
};

TEST_F(ReportPrint, PagesGoToTheFileAsTheyAreLaidOutWithTheWaitWindowShowingEach) {
  module::TFrmNmContr& window = OpenList(60);
  dialogs_.ExpectSaveFile("/tmp/contratos.pdf");
  window.spbImprimir.Click();
  EXPECT_EQ(opened_, std::vector<std::string>{"/tmp/contratos.pdf"});
  // Fewer than three pages would hardly show that pages leave one by one; the assertion stops here
  // because the loop below would pass on an empty log.
  ASSERT_GT(log_.Pages.size(), 2u);
  EXPECT_TRUE(log_.Finished);
  for (size_t page = 0; page < log_.Pages.size(); ++page) {
    // The index starts at 0 and the printed number at 1, so log entry 0 must read "Página: 1".
    EXPECT_EQ(log_.Pages[page].FirstLine, "Alfa S.A. | Página: " + std::to_string(page + 1));
    EXPECT_EQ(log_.Pages[page].PagesHeld, 1u) << "only the page being laid out is held";
    EXPECT_EQ(log_.Pages[page].WaitWindow, "Imprimiendo página " + std::to_string(page + 1));
  }
  EXPECT_GT(repaints_, static_cast<int>(log_.Pages.size()));
  EXPECT_EQ(suite::FrmEspera, nullptr);
}

TEST_F(ReportPrint, AMissingFolderIsReportedBeforeAnyPageAndCancelPrintsNothing) {
  module::TFrmNmContr& window = OpenList(3);
  // Two answers are queued in click order: the first click gets the missing folder, the second an
  // empty name, which stands for cancelling.
  dialogs_.ExpectSaveFile("/no/existe/contratos.pdf").ExpectSaveFile("");
  try {
    window.spbImprimir.Click();
    ADD_FAILURE() << "a missing folder was accepted";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(error.Message(), "La carpeta /no/existe no existe");
  }
  window.spbImprimir.Click();
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(log_.Pages.empty());
}

}  // namespace
