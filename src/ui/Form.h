// A form: the top-level control that holds a window's or a dialog's controls.
// Forms are built in code, one function per form, which creates the controls
// with the form as owner, in reading order, as a form stream would.
//
// Show and ShowModal go through the application: the form gets a handle while
// it is registered, and a modal form runs through the dialog service, which
// returns when something (a button with a modal result, ModalResult set by a
// handler, a person closing the dialog) sets ModalResult.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/Component.h"

namespace ui {

class TForm : public TWinControl {
 public:
  TForm();
  ~TForm() override;

  // A number that identifies the form while it exists (the window handle the
  // host receives); never 0.
  intptr_t Handle() const { return handle_; }

  // Shows the form without waiting: runs OnShow, marks it visible, then runs
  // the application's OnFormShow.
  void Show();
  // Hides the form (the application's OnFormHide runs for a form Show
  // showed) and runs OnClose.
  void Close();
  // Runs the form modally through the application's dialog service: sets
  // ModalResult to None, runs OnShow, lets the service run it, hides it, runs
  // OnClose and returns the modal result. A service that cannot run the form
  // raises rt::Exception.
  TModalResult ShowModal();
  bool Modal() const { return modal_; }

  TModalResult ModalResult() const { return modalResult_; }
  // Setting a result other than None on a modal form ends the modal run.
  void SetModalResult(TModalResult result);

  // The control holding the keyboard, or null.
  TControl* ActiveControl() const { return activeControl_; }

  std::function<void(TForm&)> OnCreate;
  std::function<void(TForm&)> OnShow;
  std::function<void(TForm&)> OnActivate;
  std::function<void(TForm&)> OnClose;

 private:
  friend class TControl;
  friend class TWinControl;
  // `control` leaves the form: the focus goes when it is there or inside it.
  void ControlGone(TControl& control);
  void SetActiveControl(TControl* control);

  intptr_t handle_ = 0;
  bool modal_ = false;
  // Shown by Show and not closed since: the application's view draws it.
  bool shown_without_waiting_ = false;
  TModalResult modalResult_ = mrNone;
  TControl* activeControl_ = nullptr;
};

}  // namespace ui
