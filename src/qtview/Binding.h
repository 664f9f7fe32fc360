// One control of the model and the widget that draws it. A binding pushes the
// model's state into the widget (Sync) whenever the model reports a change,
// with the widget's signals blocked so that nothing echoes back, and connects
// the widget's signals to the model's input methods.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/Component.h"

namespace qtview {

class FormView;

class Binding : public ui::IComponentView {
 public:
  Binding(FormView& view, ui::TComponent& component, QWidget* widget);
  ~Binding() override;

  ui::TComponent& Component() const { return component_; }
  QWidget* Widget() const { return widget_; }
  // The widget the binding was made with, also after Qt deleted it.
  const QWidget* Key() const { return key_; }

  // Builds the widgets of the control's own controls (containers only).
  virtual void BuildChildren() {}
  // Brings the widget in step with the model.
  virtual void Sync(ui::TChange change);
  // The component is going: after this the widget asks nothing of it (a
  // grid's table lets go of its item model). The widget itself goes later.
  virtual void Detach() {}

  void ComponentChanged(ui::TComponent& component, ui::TChange change) override;
  void ComponentDestroyed(ui::TComponent& component) override;

 protected:
  FormView& view_;
  ui::TComponent& component_;
  QPointer<QWidget> widget_;
  const QWidget* key_;
};

}  // namespace qtview
