/*
 * Shows the form model's messages, file choosers and forms as Qt windows. The QtApplication
 * constructor installs the dialogs and the callbacks in ui::Application and ui::Screen, and its
 * destructor takes them out again, so it has to live as long as the model shows anything. A modal
 * form gets a FormView that lasts for one RunModal call, while the other forms keep theirs in
 * shown_ until they are hidden. Message boxes go through RunBox or ChooseButton, and file choosers
 * through RunFileDialog.
 */
#include "qtview/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTranslator>
#include <QVBoxLayout>

#include "qtview/FormView.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "ui/Form.h"

namespace qtview {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QMessageBox::Icon IconOf(ui::TMsgDlgType type) {
  switch (type) {
    case ui::TMsgDlgType::Warning:
      return QMessageBox::Warning;
    case ui::TMsgDlgType::Error:
      return QMessageBox::Critical;
    case ui::TMsgDlgType::Information:
      return QMessageBox::Information;
    case ui::TMsgDlgType::Confirmation:
      return QMessageBox::Question;
    case ui::TMsgDlgType::Custom:
      return QMessageBox::NoIcon;
  }
  // The switch has no default, so a compiler can warn about an enumerator without a case; this
  // line covers values outside the enumeration.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton StandardOf(ui::TMsgDlgBtn button) {
  switch (button) {
    case ui::TMsgDlgBtn::Yes:
      return QMessageBox::Yes;
    case ui::TMsgDlgBtn::No:
      return QMessageBox::No;
    case ui::TMsgDlgBtn::OK:
      return QMessageBox::Ok;
    case ui::TMsgDlgBtn::Cancel:
      return QMessageBox::Cancel;
    case ui::TMsgDlgBtn::Abort:
      return QMessageBox::Abort;
    case ui::TMsgDlgBtn::Retry:
      return QMessageBox::Retry;
    case ui::TMsgDlgBtn::Ignore:
      return QMessageBox::Ignore;
    case ui::TMsgDlgBtn::Close:
      return QMessageBox::Close;
  }
  return QMessageBox::NoButton;
}

// Shows the box and gives the result of the pressed button; closing the box
// without a button counts as Cancel when offered, else as the last button.
ui::TModalResult RunBox(const std::string& text, const std::string& title, ui::TMsgDlgType type,
                        ui::TMsgDlgButtons buttons) {
  QMessageBox box(IconOf(type), Q(title), Q(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  std::vector<std::pair<QAbstractButton*, ui::TModalResult>> results;
  // The loop ends at Close, so Close must stay the last enumerator. Qt arranges the buttons
  // itself; the order here only decides which result counts as the last.
  for (int b = 0; b <= static_cast<int>(ui::TMsgDlgBtn::Close); ++b) {
    auto button = static_cast<ui::TMsgDlgBtn>(b);
    if (buttons.Has(button))
      results.emplace_back(box.addButton(StandardOf(button)), ui::ResultOf(button));
  }
  // An empty set of buttons still gives a box that can be answered, with OK.
  if (results.empty()) results.emplace_back(box.addButton(QMessageBox::Ok), ui::mrOk);
  box.exec();
  for (auto& [button, result] : results)
    if (box.clickedButton() == button) return result;
  // An empty set got its OK above, so results has at least one entry and back() is valid.
  return buttons.Has(ui::TMsgDlgBtn::Cancel) ? ui::mrCancel : results.back().second;
}

std::string TitleOr(const std::string& caption, ui::TMsgDlgType type) {
  // The caller's caption comes first, then the application's title, then the name of the message
  // type.
  if (!caption.empty()) return caption;
  if (!ui::Application().Title().empty()) return ui::Application().Title();
  return ui::MsgDlgTypeName(type);
}

std::string RunFileDialog(QFileDialog::AcceptMode mode, const std::string& title,
                          const std::string& fileName, const std::string& defaultExt,
                          const std::string& filter) {
  QFileDialog dialog(QApplication::activeWindow(), Q(title));
  dialog.setAcceptMode(mode);
  // Saving may name a file that does not exist yet; opening must pick an existing one.
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(Q(defaultExt));
  QStringList filters = QtNameFilters(filter);
  // With no filters given, the dialog keeps Qt's default and shows all files.
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!fileName.empty()) dialog.selectFile(Q(fileName));
  // An empty string tells the caller that nothing was chosen.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

Qt::CursorShape ShapeOf(ui::TCursor cursor) {
  switch (cursor) {
    case ui::TCursor::Default:
      return Qt::ArrowCursor;
    case ui::TCursor::HourGlass:
      return Qt::WaitCursor;
    case ui::TCursor::SQLWait:
      return Qt::BusyCursor;
  }
  return Qt::ArrowCursor;
}

}  // namespace

void FitToScreen(QWidget& window, QSize wanted) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  // Without a screen there is no limit to work out, and the window keeps its size.
  if (!screen) return;
  const QSize room = screen->availableGeometry().size();
  // The frame the window system adds around the window.
  const QSize frame(16, 40);
  // With 1920 by 1040 pixels available, this gives 1904 by 1000. On a very small screen it stops
  // at 200 by 150.
  const QSize most = (room - frame).expandedTo(QSize(200, 150));
  window.setMaximumSize(most);
  // The wanted size is first raised to the window's minimum and then cut to the screen, so the
  // screen wins when the two conflict.
  window.resize(wanted.expandedTo(window.minimumSizeHint()).boundedTo(most));
}

void InstallSpanishTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  // The property on the application keeps a second call from installing another translator. It is
  // set only after a successful load, so a failed one is tried again at the next call.
  if (!app || app->property("zn.spanishTexts").toBool()) return;
  // installTranslator does not take ownership, so the application becomes the parent and keeps the
  // translator alive.
  auto* translator = new QTranslator(app);
  if (translator->load(QLocale(QLocale::Spanish), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app->installTranslator(translator);
    app->setProperty("zn.spanishTexts", true);
  } else {
    delete translator;
  }
}

QStringList QtNameFilters(const std::string& filter) {
  QStringList filters;
  std::vector<std::string> parts = rt::Split(filter, '|');
  // Descriptions and patterns alternate: "Text|*.txt;*.log" becomes "Text (*.txt *.log)". A last
  // description without a pattern is dropped, and an empty filter gives an empty list.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = Q(parts[i + 1]).replace(';', ' ');
    filters << Q(parts[i]) + " (" + patterns + ")";
  }
  return filters;
}

ui::TModalResult QtDialogs::MessageDlg(const std::string& text, ui::TMsgDlgType type,
                                       ui::TMsgDlgButtons buttons, const std::string& caption) {
  return RunBox(text, TitleOr(caption, type), type, buttons);
}

ui::TModalResult QtDialogs::MessageBox(const std::string& text, const std::string& caption,
                                       ui::TMsgDlgType type, ui::TMsgDlgButtons buttons) {
  return RunBox(text, TitleOr(caption, type), type, buttons);
}

int QtDialogs::ChooseButton(const std::string& text, ui::TMsgDlgType type,
                            const std::vector<std::string>& captions) {
  QMessageBox box(IconOf(type), Q(TitleOr("", type)), Q(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  std::vector<QAbstractButton*> buttons;
  // The buttons share one role and are kept in caption order, so the index found below matches
  // `captions` wherever Qt places them.
  for (const std::string& caption : captions)
    buttons.push_back(box.addButton(Q(caption), QMessageBox::AcceptRole));
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  // No caption was picked. This is also the result for an empty list, where Qt adds an OK button
  // of its own.
  return -1;
}

std::string QtDialogs::SaveFile(const std::string& title, const std::string& fileName,
                                const std::string& defaultExt, const std::string& filter) {
  return RunFileDialog(QFileDialog::AcceptSave, title, fileName, defaultExt, filter);
}

std::string QtDialogs::OpenFile(const std::string& title, const std::string& fileName,
                                const std::string& defaultExt, const std::string& filter) {
  return RunFileDialog(QFileDialog::AcceptOpen, title, fileName, defaultExt, filter);
}

void QtDialogs::RunModal(ui::TForm& form) {
  // A component has one view at a time; a second FormView would take the form's components away
  // from the first.
  if (form.View()) throw rt::Exception("Form " + form.Name() + " is already shown");
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(Q(form.Caption()));
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  // What does not fit the screen scrolls; the dialog is never larger than it.
  auto* scroll = new QScrollArea(&dialog);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  layout->addWidget(scroll);
  // Declared after the dialog, so it is destroyed first and deletes the form's widget while the
  // dialog still exists.
  FormView view(form, scroll);
  scroll->setWidget(view.Widget());
  FitToScreen(dialog, view.Widget()->sizeHint());
  // Set only once the view is built, so a result given during the build does not arrive here; the
  // test below catches it.
  view.OnModalResult = [&dialog] { dialog.done(QDialog::Accepted); };
  // done() before exec() would not keep the dialog from opening, so a result that is already there
  // ends the call without showing it.
  if (form.ModalResult() != ui::mrNone) {
    // Takes the form's widget out of the scroll area, which leaves its deletion to the view's
    // destructor.
    scroll->takeWidget();
    return;
  }
  dialog.exec();
  // The dialog was closed without a button of the form, by Escape or the window frame, and that
  // counts as Cancel.
  if (form.ModalResult() == ui::mrNone) form.SetModalResult(ui::mrCancel);
  scroll->takeWidget();
}

QtApplication::QtApplication() {
  InstallSpanishTexts();
  // The dialogs set before are kept, and the destructor puts them back.
  previous_ = ui::Application().SetDialogs(&dialogs_);
  ui::Application().OnProcessMessages = [] { QCoreApplication::processEvents(); };
  ui::Screen().OnCursorChange = [this](ui::TCursor cursor) {
    // Qt stacks override cursors, so the last one is removed before a new one is set. That way at
    // most one of them comes from here.
    if (cursorOverridden_) QApplication::restoreOverrideCursor();
    cursorOverridden_ = cursor != ui::TCursor::Default;
    if (cursorOverridden_) QApplication::setOverrideCursor(ShapeOf(cursor));
  };
  ui::Application().OnFormShow = [this](ui::TForm& form) {
    // A form that already has a view, modal or not, is not shown a second time.
    if (form.View()) return;
    auto view = std::make_unique<FormView>(form);
    view->Widget()->show();
    shown_[&form] = std::move(view);
    // Lets the new window appear even when the caller goes on working without returning to the
    // event loop.
    QCoreApplication::processEvents();
  };
  // Erasing the entry destroys the FormView and its window. A modal form has no entry here and
  // stays untouched.
  ui::Application().OnFormHide = [this](ui::TForm& form) { shown_.erase(&form); };
}

QtApplication::~QtApplication() {
  if (cursorOverridden_) QApplication::restoreOverrideCursor();
  // The cursor, show and hide callbacks capture this object, so they must be gone before it is.
  ui::Screen().OnCursorChange = nullptr;
  ui::Application().OnProcessMessages = nullptr;
  ui::Application().OnFormShow = nullptr;
  ui::Application().OnFormHide = nullptr;
  // Cleared after the callbacks are gone, so a form hidden during the teardown cannot change
  // shown_ while it is being emptied.
  shown_.clear();
  ui::Application().SetDialogs(previous_);
}

}  // namespace qtview
