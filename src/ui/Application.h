// The application object and the screen, shared by every form of the process,
// and the dialog service every message, question, file dialog and modal form
// goes through.
//
// The application holds the tag (the current company code), the handles of the
// forms that exist, the message-processing hook (a no-op headless; the Qt event
// loop in the program) and the dialog service. The screen holds the cursor.
// Both are the module-wide instances Application() and Screen().
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Types.h"

namespace ui {

class TForm;

// What the program shows to a person. Each call blocks until the person (or a
// test's script) answers.
class IDialogService {
 public:
  virtual ~IDialogService() = default;

  // The standard message dialog: `type` gives icon and title (the caption,
  // when not empty, replaces the title); returns the pressed button's result.
  virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                  const std::string& caption) = 0;
  // A message box with a caption, an icon and buttons; a plain notice is the
  // Information kind with OK. Returns the pressed button's result.
  virtual TModalResult MessageBox(const std::string& text, const std::string& caption,
                                  TMsgDlgType type, TMsgDlgButtons buttons) = 0;
  // A question with buttons of the caller's own captions; returns the position
  // (from 0) of the pressed button, or -1 when the dialog was closed without one.
  virtual int ChooseButton(const std::string& text, TMsgDlgType type,
                           const std::vector<std::string>& captions) = 0;
  // Save or open file dialogs. `filter` is "Description|pattern|..."; an empty
  // result means the person cancelled. A chosen name without extension gets
  // `defaultExt` (given without its dot).
  virtual std::string SaveFile(const std::string& title, const std::string& fileName,
                               const std::string& defaultExt, const std::string& filter) = 0;
  virtual std::string OpenFile(const std::string& title, const std::string& fileName,
                               const std::string& defaultExt, const std::string& filter) = 0;
  // Runs `form` modally until its ModalResult is set (TForm::ShowModal calls this).
  virtual void RunModal(TForm& form) = 0;
};

class TApplication {
 public:
  TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The current company code; 0 when no company is chosen.
  int64_t Tag() const { return tag_; }
  void SetTag(int64_t tag) { tag_ = tag; }

  // Lets pending window messages run: calls the hook, if any.
  void ProcessMessages();
  std::function<void()> OnProcessMessages;

  // --- Forms shown without waiting (a wait window) ---------------------------
  // Run when a form is shown with TForm::Show, and when that form is closed
  // or goes while shown: the program's view draws it in between. Empty
  // headless.
  std::function<void(TForm&)> OnFormShow;
  std::function<void(TForm&)> OnFormHide;

  // The exception handler of the program: the silent abort shows nothing;
  // any other error goes to OnException when set, else it is shown as an
  // error message box with the application title.
  void HandleException(const std::exception& error);
  std::function<void(const std::exception&)> OnException;
  // Runs what a person's input set off (a click, a typed value, a chosen
  // item); an exception goes to HandleException. False when it failed.
  bool RunUserAction(const std::function<void()>& action);

  // The dialog service in use. Without one installed, every dialog raises
  // rt::Exception naming its text, so that nothing is answered silently.
  IDialogService& Dialogs();
  // Installs a service (not owned), or null to remove it; returns the previous.
  IDialogService* SetDialogs(IDialogService* service);

  // The form with that handle, or null.
  TForm* FindForm(intptr_t handle) const;
  // Forms in creation order.
  const std::vector<TForm*>& Forms() const { return forms_; }

  // The title of the program's dialogs.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

 private:
  friend class TForm;
  intptr_t Register(TForm& form);
  void Unregister(TForm& form);

  int64_t tag_ = 0;
  IDialogService* dialogs_ = nullptr;
  std::vector<TForm*> forms_;
  std::unordered_map<intptr_t, TForm*> byHandle_;
  intptr_t nextHandle_ = 0x10000;
  std::string title_;
};

class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  // Changes the cursor and runs OnCursorChange (the view shows it).
  void SetCursor(TCursor cursor);
  std::function<void(TCursor)> OnCursorChange;

 private:
  TCursor cursor_ = TCursor::Default;
};

// The module-wide instances.
TApplication& Application();
TScreen& Screen();

// Shorthands through Application().Dialogs().
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        const std::string& caption = "");
// A plain notice: an information message box with OK and the application title.
void ShowMessage(const std::string& text);

}  // namespace ui
