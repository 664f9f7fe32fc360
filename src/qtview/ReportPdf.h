// Draws a prepared report (report::TReportDocument) with Qt: the PDF file the
// preview's export and the print without a printer write. Needs a
// QGuiApplication in the process.
#pragma once

#include <memory>
#include <string>

#include "report/ReportLayout.h"

namespace qtview {

// A PDF file written page by page as a report is laid out: each page is
// drawn when it arrives and kept no longer. The file is complete after
// Finish. Raises rt::Exception "No se pudo escribir el archivo <path>" when
// the file cannot be created or written.
class ReportPdfOutput : public report::IReportOutput {
 public:
  // Creates the file at `path` with the paper of `paper`.
  ReportPdfOutput(const report::TReportDocument& paper, const std::string& path);
  ~ReportPdfOutput() override;
  ReportPdfOutput(const ReportPdfOutput&) = delete;
  ReportPdfOutput& operator=(const ReportPdfOutput&) = delete;

  void AddPage(const report::TReportDocument& paper, const report::TReportPage& page) override;
  void Finish() override;

 private:
  struct Writer;
  std::unique_ptr<Writer> writer_;
};

// A ReportPdfOutput for the print (module::TPdfOutputFactory).
std::unique_ptr<report::IReportOutput> OpenReportPdf(const report::TReportDocument& paper,
                                                     const std::string& path);

// Writes `document` as a PDF file at `path`, one PDF page per report page, at
// the document's paper size. Raises rt::Exception "No se pudo escribir el
// archivo <path>" when the file cannot be written.
void WriteReportPdf(const report::TReportDocument& document, const std::string& path);

}  // namespace qtview
