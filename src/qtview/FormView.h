// The Qt view of a form of the model: one Qt widget per control, laid out
// automatically (a container holds its controls top to bottom in reading
// order, a label sits beside the control that follows it), kept in step with
// the model both ways and synchronously: a change of the model updates its
// widget before the setter returns, and a person's input reaches the model's
// events before the widget's signal returns. Input runs through
// ui::Application().RunUserAction, so errors reach the exception handler.
//
// The view attaches itself to every component of the form and detaches when
// it is destroyed; the form must outlive the view or the view forgets the
// components as they go. REQUIRES: a QApplication exists.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "ui/Component.h"
#include "ui/Form.h"

namespace qtview {

class Binding;

class FormView {
 public:
  explicit FormView(ui::TForm& form, QWidget* parent = nullptr);
  ~FormView();
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  ui::TForm& Form() const { return form_; }
  // The form's top-level widget.
  QWidget* Widget() const;
  // The widget drawing `control`, or null.
  QWidget* WidgetOf(const ui::TComponent& control) const;

  // Renders the form into a PNG file; false when it could not be written.
  bool SavePng(const std::string& path) const;

  // Builds the widget (and those of its controls) for `control` under
  // `parent`; containers call it for their controls.
  QWidget* Build(ui::TControl& control, QWidget* parent);
  bool Has(const ui::TComponent& component) const { return bindings_.count(&component) != 0; }

  // Runs when the form, shown modally, gets a modal result.
  std::function<void()> OnModalResult;

 private:
  friend class Binding;
  void Forget(ui::TComponent& component);
  void FocusChanged(QWidget* now);

  ui::TForm& form_;
  QPointer<QWidget> top_;
  std::unordered_map<const ui::TComponent*, std::unique_ptr<Binding>> bindings_;
  std::unordered_map<const QWidget*, Binding*> byWidget_;
  bool focusing_ = false;
  QMetaObject::Connection focusConnection_;
};

// The colour of the model as Qt draws it (system colours resolved to the palette).
QColor ToQColor(ui::TColor color);

}  // namespace qtview
