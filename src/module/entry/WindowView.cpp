/*
 * Creates, reports and frees the Qt view of the contracts window, holding the view and the dialog
 * service in two file-level pointers. ShowWindowThroughView fills them on demand, so a repeated
 * call reuses both, and ShownWindowHandle then picks the handle; without a view, or in a build
 * without Qt, that is the form's own.
 */
#include "module/entry/WindowView.h"

#include <memory>

#include "module/FrmNmContr.h"
#include "module/ModuleInstances.h"

#ifdef ZN_MODULE_QT
#include <QApplication>

#include "qtview/FormView.h"
#include "qtview/QtDialogs.h"
#include "qtview/ReportPdf.h"
#endif

namespace module {

#ifdef ZN_MODULE_QT
namespace {

// The module's Qt dialog service and the window's view, while loaded.
std::unique_ptr<qtview::QtApplication> gQtApplication;
std::unique_ptr<qtview::FormView> gWindowView;

}  // namespace

intptr_t ShowWindowThroughView() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return FrmNmContr->Handle();
  if (!gQtApplication) gQtApplication = std::make_unique<qtview::QtApplication>();
  if (!gWindowView) gWindowView = std::make_unique<qtview::FormView>(*FrmNmContr);
  // The report's preview exports and prints to PDF through Qt.
  if (DtmReportes) {
    DtmReportes->frxPDFExport1 = qtview::WriteReportPdf;
    DtmReportes->frxPDFPrint = qtview::OpenReportPdf;
  }
  return ShownWindowHandle();
}

intptr_t ShownWindowHandle() {
  if (!gWindowView) return FrmNmContr->Handle();
  return static_cast<intptr_t>(gWindowView->Widget()->winId());
}

void ReleaseWindowView() {
  // The view goes first, so that the dialog service, created before it, outlives it.
  gWindowView.reset();
  gQtApplication.reset();
}
#else
intptr_t ShowWindowThroughView() {
  return FrmNmContr->Handle();
}

intptr_t ShownWindowHandle() {
  return FrmNmContr->Handle();
}

void ReleaseWindowView() {}
#endif

}  // namespace module
