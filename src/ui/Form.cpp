/*
 * Shows a form either without waiting or as a modal run, and tells the application when one shown
 * without waiting appears and goes. The form stays registered from constructor to destructor.
 * ShowModal clears the result first, then returns what was set through SetModalResult during the
 * run.
 */
#include "ui/Form.h"

#include "ui/Application.h"

namespace ui {

TForm::TForm() {
  SetVisible(false);
  SetColor(clBtnFace);
  handle_ = Application().Register(*this);
}

TForm::~TForm() {
  if (shown_without_waiting_ && Application().OnFormHide) Application().OnFormHide(*this);
  Application().Unregister(*this);
}

void TForm::Show() {
  if (OnShow) OnShow(*this);
  SetVisible(true);
  if (OnActivate) OnActivate(*this);
  if (!shown_without_waiting_ && Application().OnFormShow) {
    shown_without_waiting_ = true;
    Application().OnFormShow(*this);
  }
}

void TForm::Close() {
  if (shown_without_waiting_) {
    // Cleared before the handler runs, so the destructor does not report the same hide again.
    shown_without_waiting_ = false;
    if (Application().OnFormHide) Application().OnFormHide(*this);
  }
  SetVisible(false);
  if (OnClose) OnClose(*this);
}

TModalResult TForm::ShowModal() {
  modalResult_ = mrNone;
  if (OnShow) OnShow(*this);
  modal_ = true;
  SetVisible(true);
  struct EndModal {
    TForm& form;
    // Runs on leaving ShowModal, also when RunModal raises, so the form never stays marked modal.
    ~EndModal() {
      form.modal_ = false;
      form.SetVisible(false);
    }
  } endModal{*this};
  Application().Dialogs().RunModal(*this);
  if (OnClose) OnClose(*this);
  return modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
  modalResult_ = result;
  Changed();
}

void TForm::ControlGone(TControl& control) {
  // Walks up from the focused control, so removing a panel also drops the focus of an edit inside
  // it.
  for (const TControl* c = activeControl_; c; c = c->Parent()) {
    if (c != &control) continue;
    activeControl_ = nullptr;
    return;
  }
}

void TForm::SetActiveControl(TControl* control) {
  activeControl_ = control;
  Changed(TChange::Focus);
}

}  // namespace ui
