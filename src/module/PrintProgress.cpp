/*
 * Decorates a print output so that pages pass through it unchanged while its own wait window
 * counts them; construction and destruction mark the start and end of the display.
 */
#include "module/PrintProgress.h"

#include <string>

#include "ui/Application.h"

namespace module {

TPrintProgress::TPrintProgress(report::IReportOutput& output)
    : output_(output), previous_(suite::FrmEspera) {
  window_.LblMensaje().SetCaption("Imprimiendo el reporte...");
  suite::FrmEspera = &window_;
  window_.Show();
  ui::Application().ProcessMessages();
}

TPrintProgress::~TPrintProgress() {
  // The shared pointer must leave window_ before that member is destroyed with this object.
  suite::FrmEspera = previous_;
  window_.Close();
}

void TPrintProgress::AddPage(const report::TReportDocument& paper,
                             const report::TReportPage& page) {
  ++pages_;
  window_.LblMensaje().SetCaption("Imprimiendo página " + std::to_string(pages_));
  output_.AddPage(paper, page);
  ui::Application().ProcessMessages();
}

void TPrintProgress::Finish() {
  output_.Finish();
}

}  // namespace module
