// The dialog service of the program, with Qt dialogs: message dialogs and
// boxes, questions with custom captions, file dialogs, and modal forms run in
// a Qt modal dialog that holds the form's view. QtApplication installs it in
// the application together with the Qt event loop as the message-processing
// hook and the screen cursor.
#pragma once

#include <QSize>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <unordered_map>

#include "qtview/FormView.h"
#include "ui/Application.h"

namespace qtview {

class QtDialogs : public ui::IDialogService {
 public:
  ui::TModalResult MessageDlg(const std::string& text, ui::TMsgDlgType type,
                              ui::TMsgDlgButtons buttons, const std::string& caption) override;
  ui::TModalResult MessageBox(const std::string& text, const std::string& caption,
                              ui::TMsgDlgType type, ui::TMsgDlgButtons buttons) override;
  int ChooseButton(const std::string& text, ui::TMsgDlgType type,
                   const std::vector<std::string>& captions) override;
  std::string SaveFile(const std::string& title, const std::string& fileName,
                       const std::string& defaultExt, const std::string& filter) override;
  std::string OpenFile(const std::string& title, const std::string& fileName,
                       const std::string& defaultExt, const std::string& filter) override;
  // Builds a view of the form inside a modal Qt dialog and runs it until the
  // form's ModalResult is set; closing the dialog sets Cancel. Raises
  // rt::Exception when the form already has a view.
  void RunModal(ui::TForm& form) override;
};

// While it exists the application uses the Qt dialogs, lets pending Qt events
// run in ProcessMessages, shows the screen cursor, and draws each form shown
// without waiting (a wait window) in a window of its own until it is closed.
// REQUIRES: a QApplication.
class QtApplication {
 public:
  QtApplication();
  ~QtApplication();
  QtApplication(const QtApplication&) = delete;
  QtApplication& operator=(const QtApplication&) = delete;

 private:
  QtDialogs dialogs_;
  ui::IDialogService* previous_;
  std::unordered_map<const ui::TForm*, std::unique_ptr<FormView>> shown_;
  bool cursorOverridden_ = false;
};

// "Excel (*.xls)|*.xls|Todos los archivos|*.*" as Qt name filters.
QStringList QtNameFilters(const std::string& filter);

// Sizes a window to `wanted`, never larger than the room its screen has.
void FitToScreen(QWidget& window, QSize wanted);

// Qt's own texts (standard buttons and dialogs: "Aceptar", "Cancelar", "Sí",
// "No") in Spanish, from Qt's translations; once per application, and only
// while an application exists.
void InstallSpanishTexts();

}  // namespace qtview
