/*
 * Plays a scripted list of dialogs against the ones the program opens. The Expect methods append
 * entries to expected_ and return the object for chaining; each dialog method takes the front
 * entry through Take, compares it with the actual call and hands back the stored answer.
 * Differences go to Fail, which either calls OnFailure and returns or raises, so code after a
 * failure runs only when a handler is set. A dialog uses up the front entry even when it does not
 * match, and Verify belongs at the end, when leftovers count as missing.
 */
#include "ui/ScriptedDialogs.h"

#include "rt/Exception.h"
#include "ui/Form.h"

namespace ui {

namespace {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string ButtonsText(TMsgDlgButtons buttons) {
  // Indexed by the numeric value of TMsgDlgBtn, so the names must keep that enum's order, with
  // Close last. A set of Yes and Cancel gives "Yes/Cancel".
  static constexpr const char* kNames[] = {"Yes",   "No",    "OK",     "Cancel",
                                           "Abort", "Retry", "Ignore", "Close"};
  std::string text;
  for (int b = 0; b <= static_cast<int>(TMsgDlgBtn::Close); ++b) {
    if (!buttons.Has(static_cast<TMsgDlgBtn>(b))) continue;
    if (!text.empty()) text += "/";
    text += kNames[b];
  }
  return text;
}

// Compares by modal result, not by button, because a script stores the result it answers with;
// ResultOf maps each button in the set to its result.
bool HasResult(TMsgDlgButtons buttons, TModalResult result) {
  for (int b = 0; b <= static_cast<int>(TMsgDlgBtn::Close); ++b) {
    auto button = static_cast<TMsgDlgBtn>(b);
    if (buttons.Has(button) && ResultOf(button) == result) return true;
  }
  return false;
}

}  // namespace

const char* DialogKindName(ScriptedDialogs::TKind kind) {
  switch (kind) {
    case ScriptedDialogs::TKind::MessageDlg:
      return "message dialog";
    case ScriptedDialogs::TKind::MessageBox:
      return "message box";
    case ScriptedDialogs::TKind::ChooseButton:
      return "choice";
    case ScriptedDialogs::TKind::SaveFile:
      return "save dialog";
    case ScriptedDialogs::TKind::OpenFile:
      return "open dialog";
    case ScriptedDialogs::TKind::ModalForm:
      return "modal form";
  }
  return "?";
}

// Only kind and text are filled here. The optional fields stay empty, which later means "do not
// check", and the caller completes the entry through the returned reference before it can be taken
// off the list.
ScriptedDialogs::TExpected& ScriptedDialogs::Push(TKind kind, std::string text) {
  TExpected& expected = expected_.emplace_back();
  expected.kind = kind;
  expected.text = std::move(text);
  return expected;
}

ScriptedDialogs& ScriptedDialogs::ExpectMessage(std::string text, TModalResult answer) {
  Push(TKind::MessageDlg, std::move(text)).result = answer;
  return *this;
}

// Setting type and buttons turns on their checks in MessageDlg; the shorter overload leaves both
// unchecked.
ScriptedDialogs& ScriptedDialogs::ExpectMessage(std::string text, TMsgDlgType type,
                                                TMsgDlgButtons buttons, TModalResult answer) {
  TExpected& expected = Push(TKind::MessageDlg, std::move(text));
  expected.type = type;
  expected.buttons = buttons;
  expected.result = answer;
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectMessageBox(std::string text, TModalResult answer) {
  Push(TKind::MessageBox, std::move(text)).result = answer;
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectMessageBox(std::string text, std::string caption,
                                                   TMsgDlgType type, TMsgDlgButtons buttons,
                                                   TModalResult answer) {
  TExpected& expected = Push(TKind::MessageBox, std::move(text));
  expected.type = type;
  expected.buttons = buttons;
  expected.caption = std::move(caption);
  expected.result = answer;
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectError(std::string text) {
  TExpected& expected = Push(TKind::MessageBox, std::move(text));
  // Only the error kind is checked besides the text; caption and buttons stay open, except that
  // the buttons must include one that gives mrOk.
  expected.type = TMsgDlgType::Error;
  expected.result = mrOk;
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectChoice(std::string text, int answer) {
  Push(TKind::ChooseButton, std::move(text)).index = answer;
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectSaveFile(std::string fileName) {
  // The text stays empty because Take does not compare it for file dialogs; the title appears only
  // in the log and in failure messages.
  Push(TKind::SaveFile, "").fileName = std::move(fileName);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectOpenFile(std::string fileName) {
  Push(TKind::OpenFile, "").fileName = std::move(fileName);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectModal(std::string formName,
                                              std::function<void(TForm&)> act) {
  Push(TKind::ModalForm, std::move(formName)).act = std::move(act);
  return *this;
}

void ScriptedDialogs::Verify() {
  while (!expected_.empty()) {
    // Taken off the list before Fail, which may raise, so an entry is never reported twice.
    // Without OnFailure the first missing dialog raises and the later ones stay listed.
    TExpected missing = std::move(expected_.front());
    expected_.pop_front();
    Fail(std::string("Expected ") + DialogKindName(missing.kind) + " never came: " +
         Quoted(missing.kind == TKind::SaveFile || missing.kind == TKind::OpenFile
                    ? missing.fileName
                    : missing.text));
  }
}

void ScriptedDialogs::Fail(const std::string& message) {
  if (OnFailure) {
    OnFailure(message);
    return;
  }
  throw rt::Exception(message);
}

std::optional<ScriptedDialogs::TExpected> ScriptedDialogs::Take(TKind kind,
                                                                const std::string& text) {
  // Logged before any check, so Shown also lists unexpected and mismatched dialogs.
  shown_.push_back(std::string(DialogKindName(kind)) + ": " + text);
  if (expected_.empty()) {
    Fail(std::string("Unexpected ") + DialogKindName(kind) + ": " + Quoted(text));
    return std::nullopt;
  }
  TExpected next = std::move(expected_.front());
  expected_.pop_front();
  // A dialog of another kind has no usable answer, so the caller gets nothing and falls back to
  // its own default. The entry is gone all the same: if a save dialog was expected and a message
  // box comes, the next dialog is compared with the entry after the save dialog.
  if (next.kind != kind) {
    Fail(std::string("Expected ") + DialogKindName(next.kind) + " " + Quoted(next.text) +
         " but got " + DialogKindName(kind) + ": " + Quoted(text));
    return std::nullopt;
  }
  bool isFile = kind == TKind::SaveFile || kind == TKind::OpenFile;
  // A wrong text is reported, but the entry is still returned, so with a handler set the program
  // gets the scripted answer and the test can go on.
  if (!isFile && next.text != text) {
    Fail(std::string("Expected ") + DialogKindName(kind) + " " + Quoted(next.text) + " but got " +
         Quoted(text));
  }
  return next;
}

TModalResult ScriptedDialogs::Answer(const TExpected& expected, const std::string& text,
                                     TMsgDlgButtons buttons) {
  // The result is returned even when no button gives it. For example, mrOk scripted for a Yes/No
  // dialog is reported and then still answered with mrOk.
  if (!HasResult(buttons, expected.result))
    Fail(std::string("Answer ") + ModalResultName(expected.result) + " is not a button (" +
         ButtonsText(buttons) + ") of " + Quoted(text));
  return expected.result;
}

TModalResult ScriptedDialogs::MessageDlg(const std::string& text, TMsgDlgType type,
                                         TMsgDlgButtons buttons, const std::string&) {
  auto expected = Take(TKind::MessageDlg, text);
  if (!expected) return mrNone;
  // These checks are independent and do not stop the answer, so one dialog can report a wrong
  // kind, wrong buttons and an impossible answer in turn.
  if (expected->type && *expected->type != type)
    Fail(std::string("Dialog ") + Quoted(text) + " is of kind " + MsgDlgTypeName(type) +
         ", expected " + MsgDlgTypeName(*expected->type));
  if (expected->buttons && !(*expected->buttons == buttons))
    Fail("Dialog " + Quoted(text) + " has buttons " + ButtonsText(buttons) + ", expected " +
         ButtonsText(*expected->buttons));
  return Answer(*expected, text, buttons);
}

TModalResult ScriptedDialogs::MessageBox(const std::string& text, const std::string& caption,
                                         TMsgDlgType type, TMsgDlgButtons buttons) {
  auto expected = Take(TKind::MessageBox, text);
  if (!expected) return mrNone;
  if (expected->type && *expected->type != type)
    Fail(std::string("Message box ") + Quoted(text) + " is of kind " + MsgDlgTypeName(type) +
         ", expected " + MsgDlgTypeName(*expected->type));
  if (expected->buttons && !(*expected->buttons == buttons))
    Fail("Message box " + Quoted(text) + " has buttons " + ButtonsText(buttons) + ", expected " +
         ButtonsText(*expected->buttons));
  // Checked only when the script gave a caption. MessageDlg has no such check and ignores its
  // caption.
  if (expected->caption && *expected->caption != caption)
    Fail("Message box " + Quoted(text) + " has caption " + Quoted(caption) + ", expected " +
         Quoted(*expected->caption));
  return Answer(*expected, text, buttons);
}

int ScriptedDialogs::ChooseButton(const std::string& text, TMsgDlgType,
                                  const std::vector<std::string>& captions) {
  auto expected = Take(TKind::ChooseButton, text);
  if (!expected) return -1;
  // The index is a position in captions, counted from 0: with three captions 0 to 2 are valid, and
  // 3 is reported and answered with -1, like an unexpected dialog.
  if (expected->index < 0 || expected->index >= static_cast<int>(captions.size())) {
    Fail("Answer " + std::to_string(expected->index) + " is not a button of " + Quoted(text));
    return -1;
  }
  return expected->index;
}

std::string ScriptedDialogs::SaveFile(const std::string& title, const std::string&,
                                      const std::string&, const std::string&) {
  auto expected = Take(TKind::SaveFile, title);
  // An unexpected dialog gives an empty name, the same answer as one scripted as cancelled.
  return expected ? expected->fileName : std::string();
}

std::string ScriptedDialogs::OpenFile(const std::string& title, const std::string&,
                                      const std::string&, const std::string&) {
  auto expected = Take(TKind::OpenFile, title);
  return expected ? expected->fileName : std::string();
}

void ScriptedDialogs::RunModal(TForm& form) {
  // Forms are matched by Name, so a form needs the name given to ExpectModal before it is shown.
  auto expected = Take(TKind::ModalForm, form.Name());
  if (expected && expected->act) expected->act(form);
  // A result must be set before returning, since ShowModal hands it to its caller. An unexpected
  // form was already reported by Take, so it is only cancelled here; a script that set no result
  // is reported first.
  if (form.ModalResult() == mrNone) {
    if (expected) Fail("Modal form " + Quoted(form.Name()) + " was left open by the script");
    form.SetModalResult(mrCancel);
  }
}

}  // namespace ui
