/*
 * Sends a person's actions, errors and dialogs through one application object. RunUserAction runs
 * the action and passes a failure to HandleException, which drops it, gives it to a hook or shows
 * it through Dialogs(). The free functions MessageDlg and ShowMessage end at Dialogs() too, so
 * replacing the service redirects them all. Forms enter and leave the handle table through
 * Register and Unregister.
 */
#include "ui/Application.h"

#include <algorithm>

#include "rt/Exception.h"

namespace ui {

namespace {

// Stands in while no service is installed: a dialog nobody can answer is an error.
class TNoDialogs final : public IDialogService {
 public:
  TModalResult MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons,
                          const std::string&) override {
    Refuse(text);
  }
  TModalResult MessageBox(const std::string& text, const std::string&, TMsgDlgType,
                          TMsgDlgButtons) override {
    Refuse(text);
  }
  int ChooseButton(const std::string& text, TMsgDlgType, const std::vector<std::string>&) override {
    Refuse(text);
  }
  std::string SaveFile(const std::string& title, const std::string&, const std::string&,
                       const std::string&) override {
    Refuse(title);
  }
  std::string OpenFile(const std::string& title, const std::string&, const std::string&,
                       const std::string&) override {
    Refuse(title);
  }
  void RunModal(TForm&) override { Refuse("modal form"); }

 private:
  // As this never returns, the overrides above can end without a return value.
  [[noreturn]] static void Refuse(const std::string& text) {
    throw rt::Exception("No dialog service to show: " + text);
  }
};

}  // namespace

TApplication::TApplication() = default;

void TApplication::ProcessMessages() {
  if (OnProcessMessages) OnProcessMessages();
}

void TApplication::HandleException(const std::exception& error) {
  // Tested before the hook, so OnException does not see an abort either.
  if (dynamic_cast<const rt::EAbort*>(&error)) return;
  if (OnException) {
    OnException(error);
    return;
  }
  Dialogs().MessageBox(error.what(), title_, TMsgDlgType::Error, mbOK);
}

// Catches std::exception and its descendants; anything else passes through. An abort also gives
// false, though nothing is shown.
bool TApplication::RunUserAction(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {
    HandleException(error);
    return false;
  }
}

IDialogService& TApplication::Dialogs() {
  static TNoDialogs none;
  return dialogs_ ? *dialogs_ : none;
}

IDialogService* TApplication::SetDialogs(IDialogService* service) {
  IDialogService* previous = dialogs_;
  dialogs_ = service;
  return previous;
}

TForm* TApplication::FindForm(intptr_t handle) const {
  auto found = byHandle_.find(handle);
  return found == byHandle_.end() ? nullptr : found->second;
}

// Handles count up and are not reused: the first form gets 65536, the next 65537. A handle kept
// after its form is gone therefore finds null, not a newer form.
intptr_t TApplication::Register(TForm& form) {
  intptr_t handle = nextHandle_++;
  forms_.push_back(&form);
  byHandle_[handle] = &form;
  return handle;
}

void TApplication::Unregister(TForm& form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
  std::erase_if(byHandle_, [&](const auto& entry) { return entry.second == &form; });
}

// The hook runs even when the cursor is the one already set.
void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (OnCursorChange) OnCursorChange(cursor);
}

TApplication& Application() {
  static TApplication application;
  return application;
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        const std::string& caption) {
  return Application().Dialogs().MessageDlg(text, type, buttons, caption);
}

void ShowMessage(const std::string& text) {
  Application().Dialogs().MessageBox(text, Application().Title(), TMsgDlgType::Information, mbOK);
}

}  // namespace ui
