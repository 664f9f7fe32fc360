// The bindings of the data-aware kinds that have no standard counterpart: the
// grid (a Qt item model over the data set, reading only the rows it shows)
// and the navigator.
#pragma once

#include <QWidget>
#include <memory>

#include "qtview/Binding.h"
#include "ui/Component.h"

namespace qtview {

class FormView;

// The binding for a grid or a navigator; null for any other kind.
std::unique_ptr<Binding> MakeDataBinding(FormView& view, ui::TControl& control, QWidget* parent);

}  // namespace qtview
