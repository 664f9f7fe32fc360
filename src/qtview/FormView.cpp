/*
 * Holds one binding for each component it has built, and creates and removes them as the model's
 * components come and go. Build registers a binding, lets it build its children and then fills the
 * widget. A change of the model arrives at ComponentChanged, and a component's end arrives at
 * ComponentDestroyed, which leads to Forget. The bindings belong to bindings_ while byWidget_ only
 * points at them, so an entry must leave both together. Focus travels from Qt to the model, and
 * back again when the model's action fails.
 */
#include "qtview/FormView.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollArea>

#include "qtview/Binding.h"
#include "qtview/StandardBindings.h"
#include "ui/Application.h"

namespace qtview {

QColor ToQColor(ui::TColor color) {
  // In a plain colour the lowest byte is red: 0x0000FF gives QColor(255, 0, 0).
  if (!ui::IsSystemColor(color))
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  switch (color) {
    case ui::clWindow:
      return QColor(255, 255, 255);
    case ui::clWindowText:
      return QColor(0, 0, 0);
    case ui::clHighlight:
      return QColor(0, 120, 215);
    case ui::clBtnFace:
      return QColor(240, 240, 240);
    case ui::clInfoBk:
      return QColor(255, 255, 225);
    default:
      return QColor(240, 240, 240);
  }
}

Binding::Binding(FormView& view, ui::TComponent& component, QWidget* widget)
    : view_(view), component_(component), widget_(widget), key_(widget) {
  component_.SetView(this);
}

Binding::~Binding() {
  // Clears only its own registration, since another view may have been set on the component
  // meanwhile.
  if (component_.View() == this) component_.SetView(nullptr);
}

void Binding::Sync(ui::TChange) {}

void Binding::ComponentChanged(ui::TComponent&, ui::TChange change) {
  // Qt may delete the widget before the binding goes; changes are then dropped.
  if (widget_) Sync(change);
}

void Binding::ComponentDestroyed(ui::TComponent& component) {
  component.SetView(nullptr);
  // Forget destroys this very binding before it returns, so nothing may use the object after this
  // call.
  view_.Forget(component);
}

FormView::FormView(ui::TForm& form, QWidget* parent) : form_(form) {
  top_ = Build(form, parent);
  // The lambda has no context object, so the destructor has to cut this connection itself.
  focusConnection_ = QObject::connect(qApp, &QApplication::focusChanged,
                                      [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

FormView::~FormView() {
  QObject::disconnect(focusConnection_);
  byWidget_.clear();
  // The bindings leave their components before the widgets go, so no change of the model reaches a
  // widget being deleted. If a parent has already deleted the top widget, top_ is null and the
  // delete does nothing.
  bindings_.clear();
  delete top_.data();
}

QWidget* FormView::Widget() const {
  return WidgetOf(form_);
}

QWidget* FormView::WidgetOf(const ui::TComponent& control) const {
  auto found = bindings_.find(&control);
  return found == bindings_.end() ? nullptr : found->second->Widget();
}

QWidget* FormView::Build(ui::TControl& control, QWidget* parent) {
  std::unique_ptr<Binding> binding = MakeBinding(*this, control, parent);
  Binding* raw = binding.get();
  // The widget carries the control's name, as the form describes it.
  if (QWidget* widget = raw->Widget())
    widget->setObjectName(QString::fromStdString(control.Name()));
  // Registered before BuildChildren, so that Has and WidgetOf already find the container while its
  // children are built.
  bindings_[&control] = std::move(binding);
  if (raw->Key()) byWidget_[raw->Key()] = raw;
  raw->BuildChildren();
  raw->Sync(ui::TChange::Properties);
  raw->Sync(ui::TChange::Items);
  raw->Sync(ui::TChange::Data);
  return raw->Widget();
}

void FormView::Forget(ui::TComponent& component) {
  auto found = bindings_.find(&component);
  if (found == bindings_.end()) return;
  // Moved out of the map first, so calls that come back during Detach no longer find it. The
  // binding itself lives until the end of this function.
  std::unique_ptr<Binding> binding = std::move(found->second);
  bindings_.erase(found);
  byWidget_.erase(binding->Key());
  binding->Detach();
  // Hiding it now would make Qt ask the going component for what it shows;
  // until Qt deletes it, its signals (a page control's, as its pages go)
  // must not reach the binding that goes now.
  if (QWidget* widget = binding->Widget(); widget && widget != top_) {
    widget->blockSignals(true);
    // A page stands in the scroll area its tab holds: the tab goes with it.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
      if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget() == widget) {
        widget = scroll;
        break;
      }
    // Deletion waits for the event loop, so a widget whose signal is still being handled is not
    // destroyed under it. The top widget is left to the destructor.
    widget->deleteLater();
  }
}

void FormView::FocusChanged(QWidget* now) {
  // focusing_ marks focus changes that SetFocus itself causes. A null `now` means no widget has
  // the focus, and the model then keeps its active control.
  if (focusing_ || !now) return;
  // The focus may sit in an inner widget without a binding, such as a cell editor, so the search
  // climbs to the nearest bound one.
  for (QWidget* w = now; w; w = w->parentWidget()) {
    auto found = byWidget_.find(w);
    if (found == byWidget_.end()) continue;
    {
      auto* control = dynamic_cast<ui::TControl*>(&found->second->Component());
      if (!control || control == form_.ActiveControl()) return;
      if (!control->CanFocus()) return;
      focusing_ = true;
      bool moved = ui::Application().RunUserAction([control] { control->SetFocus(); });
      focusing_ = false;
      // After a failed action the focus returns to the control the model still holds active. The
      // focus change this causes ends at the ActiveControl test above.
      if (!moved)
        if (ui::TControl* kept = form_.ActiveControl())
          if (QWidget* back = WidgetOf(*kept)) back->setFocus();
      return;
    }
  }
}

bool FormView::SavePng(const std::string& path) const {
  QWidget* top = Widget();
  if (!top) return false;
  // A window that was never given a size first takes the one its layout asks for.
  if (!top->testAttribute(Qt::WA_Resized)) top->adjustSize();
  QPixmap pixmap = top->grab();
  return !pixmap.isNull() && pixmap.save(QString::fromStdString(path), "PNG");
}

}  // namespace qtview
