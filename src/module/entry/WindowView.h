// How the program shows the contracts window: when the host runs a Qt
// application, the window is drawn by the Qt view (qtview::FormView) and the
// module's dialogs go through Qt dialogs; the handle the host receives is the
// native window id of the view's top widget (QWidget::find finds it). Without
// a Qt application (or in a build without Qt) the handle is the form's own.
#pragma once

#include <cstdint>

namespace module {

// Builds the view of the loaded window when a Qt application runs and
// returns the handle the host receives. REQUIRES: the window exists.
intptr_t ShowWindowThroughView();
// The handle of the loaded window (its view's when it has one).
intptr_t ShownWindowHandle();
// Frees the view and the Qt dialog service, if any, before the unload.
void ReleaseWindowView();

}  // namespace module
