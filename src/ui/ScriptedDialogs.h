// A dialog service for tests: the test lists, in order, the dialogs it expects
// and the answer to each (the pressed button, the chosen file, or for a modal
// form a function that acts on the form as a person would: choose a row, type
// a value, press a button). A dialog that was not expected, one that differs
// from the next expected one, or an expected one that never came is reported
// to OnFailure with the dialog's text.
//
// Install it with Application().SetDialogs(&dialogs) (or the test fixture's
// wrapper, which also reports failures to the test and checks at its end that
// every expected dialog came).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Application.h"

namespace ui {

class ScriptedDialogs : public IDialogService {
 public:
  enum class TKind { MessageDlg, MessageBox, ChooseButton, SaveFile, OpenFile, ModalForm };

  // A message dialog with this exact text, answered with `answer` (which must
  // be one of its buttons).
  ScriptedDialogs& ExpectMessage(std::string text, TModalResult answer);
  // The same, also checking the dialog's kind and buttons.
  ScriptedDialogs& ExpectMessage(std::string text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 TModalResult answer);
  // A message box with this text, answered with `answer`.
  ScriptedDialogs& ExpectMessageBox(std::string text, TModalResult answer = mrOk);
  // A message box with this text, caption, icon and buttons.
  ScriptedDialogs& ExpectMessageBox(std::string text, std::string caption, TMsgDlgType type,
                                    TMsgDlgButtons buttons, TModalResult answer);
  // An error shown by the exception handler (an error message box).
  ScriptedDialogs& ExpectError(std::string text);
  // A question with custom captions, answered with the position of a caption.
  ScriptedDialogs& ExpectChoice(std::string text, int answer);
  // File dialogs answered with a file name ("" for cancel).
  ScriptedDialogs& ExpectSaveFile(std::string fileName);
  ScriptedDialogs& ExpectOpenFile(std::string fileName);
  // A modal form of this name; `act` works on it and must leave its
  // ModalResult set (by pressing a button or setting it).
  ScriptedDialogs& ExpectModal(std::string formName, std::function<void(TForm&)> act);

  // Reports every expected dialog that has not come, and forgets them.
  void Verify();
  // Whether every expected dialog came.
  bool Done() const { return expected_.empty(); }
  // One line per dialog shown so far: "<kind>: <text>".
  const std::vector<std::string>& Shown() const { return shown_; }

  // Receives each failure's description. Without a handler a failure raises
  // rt::Exception with it.
  std::function<void(const std::string&)> OnFailure;

  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                          const std::string& caption) override;
  TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgDlgType type,
                          TMsgDlgButtons buttons) override;
  int ChooseButton(const std::string& text, TMsgDlgType type,
                   const std::vector<std::string>& captions) override;
  std::string SaveFile(const std::string& title, const std::string& fileName,
                       const std::string& defaultExt, const std::string& filter) override;
  std::string OpenFile(const std::string& title, const std::string& fileName,
                       const std::string& defaultExt, const std::string& filter) override;
  void RunModal(TForm& form) override;

 private:
  struct TExpected {
    TKind kind;
    std::string text;
    std::optional<TMsgDlgType> type;
    std::optional<TMsgDlgButtons> buttons;
    std::optional<std::string> caption;
    TModalResult result = mrNone;
    int index = -1;
    std::string fileName;
    std::function<void(TForm&)> act;
  };

  TExpected& Push(TKind kind, std::string text);
  // The next expectation if it matches kind and text; otherwise reports the
  // difference. The returned expectation has been taken off the list.
  std::optional<TExpected> Take(TKind kind, const std::string& text);
  void Fail(const std::string& message);
  TModalResult Answer(const TExpected& expected, const std::string& text, TMsgDlgButtons buttons);

  std::deque<TExpected> expected_;
  std::vector<std::string> shown_;
};

const char* DialogKindName(ScriptedDialogs::TKind kind);

}  // namespace ui
