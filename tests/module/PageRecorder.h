// A print output for tests: records each page as it arrives, with how many
// pages the document held then and what the wait window read.
#pragma once

#include <string>
#include <vector>

#include "report/ReportLayout.h"
#include "suite/ZumbraControls.h"

namespace moduletest {

// What a print sent to its output.
struct TPrintLog {
  struct TPage {
    std::string FirstLine;
    size_t PagesHeld = 0;
    std::string WaitWindow;
  };
  std::vector<TPage> Pages;
  bool Finished = false;
};

class TPageRecorder : public report::IReportOutput {
 public:
  explicit TPageRecorder(TPrintLog* log = nullptr) : log_(log ? log : &own_) {}

  void AddPage(const report::TReportDocument& paper, const report::TReportPage& page) override {
    report::TReportDocument one;
    one.Pages.push_back(page);
    log_->Pages.push_back({one.PageLines(0).front(), paper.Pages.size(),
                           suite::FrmEspera ? suite::FrmEspera->LblMensaje().Caption() : ""});
  }
  void Finish() override { log_->Finished = true; }

 private:
  TPrintLog own_;
  TPrintLog* log_;
};

}  // namespace moduletest
