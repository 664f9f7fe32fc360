// Draws a prepared report (report::TReportDocument) with Qt: the PDF file the
// preview's export and the print without a printer write. Needs a
// QGuiApplication in the process.
#pragma once

#include <string>

#include "report/ReportLayout.h"

namespace qtview {

// Writes `document` as a PDF file at `path`, one PDF page per report page, at
// the document's paper size. Raises rt::Exception "No se pudo escribir el
// archivo <path>" when the file cannot be written.
void WriteReportPdf(const report::TReportDocument& document, const std::string& path);

}  // namespace qtview
