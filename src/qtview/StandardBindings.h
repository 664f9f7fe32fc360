// The bindings of the standard control kinds, chosen by the control's kind
// (a kind derived from a standard one, such as a data-aware edit, gets the
// binding of its base kind).
#pragma once

#include <QWidget>
#include <memory>

#include "qtview/Binding.h"
#include "ui/Component.h"

namespace qtview {

class FormView;

// Makes the widget and the binding for `control` under `parent`.
std::unique_ptr<Binding> MakeBinding(FormView& view, ui::TControl& control, QWidget* parent);

// Sets the widget's colour role (Base for inputs, Window for the rest).
void ApplyColor(QWidget& widget, ui::TColor color, bool input);
// Brings what every control has (visible, enabled, hint, tab stop, popup
// menu, colour) into the widget.
void SyncControl(QWidget& widget, const ui::TControl& control, bool input);
// A right click on the widget pops up the control's menu (after its OnPopup).
void ConnectPopupMenu(QWidget& widget, ui::TControl& control);

}  // namespace qtview
