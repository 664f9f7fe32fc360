// The print's progress: while the list report is printed, the suite's wait
// window (suite::FrmEspera) is shown reading which page goes out, and after
// each page the pending window messages run, so that the windows repaint.
// Wraps the output the pages go to.
#pragma once

#include "report/ReportLayout.h"
#include "suite/ZumbraControls.h"

namespace module {

class TPrintProgress : public report::IReportOutput {
 public:
  // Shows the wait window as FrmEspera; the previous one comes back at the
  // end of the scope.
  explicit TPrintProgress(report::IReportOutput& output);
  ~TPrintProgress() override;
  TPrintProgress(const TPrintProgress&) = delete;
  TPrintProgress& operator=(const TPrintProgress&) = delete;

  // The wait window reads "Imprimiendo página <n>", the page goes to the
  // output, then pending messages run.
  void AddPage(const report::TReportDocument& paper, const report::TReportPage& page) override;
  void Finish() override;

 private:
  report::IReportOutput& output_;
  suite::TFrmEspera window_;
  suite::TFrmEspera* previous_;
  int pages_ = 0;
};

}  // namespace module
