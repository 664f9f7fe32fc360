// zhost, the host program: signs a person in, loads the contracts module
// (libZNmContr.so) with the login values, shows its window in the host's main
// window, forwards resizes through CambiarTamano and unloads the module on
// exit. With --screenshot FILE it signs in without the dialog (the password
// from ZHOST_CLAVE or standard input), saves the window as a PNG and exits.
//
// The password is read into memory only: it is never taken from an option or
// a file, never logged or shown, and wiped once the module has its copy.
#include <dlfcn.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "appserver/SqliteAppServer.h"
#include "host/HostOptions.h"
#include "host/SignIn.h"
#include "qtview/QtDialogs.h"
#include "remote/ServerAddress.h"
#include "rt/Exception.h"
#include "rt/FileContents.h"
#include "rt/Text.h"
#include "suite/EmbeddedServer.h"

namespace {

using TLoadW = intptr_t(int32_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                        const char16_t*, const char16_t*, const char16_t*, const char16_t*);
using TUnload = void();
using TResize = void(int32_t, int32_t);

constexpr int kSignInAttempts = 3;
constexpr const char* kPasswordVariable = "ZHOST_CLAVE";

// The module's library and its entry points.
class ModuleLibrary {
 public:
  explicit ModuleLibrary(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw rt::Exception(std::string("No se pudo cargar el módulo: ") + dlerror());
    load_ = Entry<TLoadW>("ZOpLoadDllW");
    unload_ = Entry<TUnload>("ZOpUnLoadDll");
    resize_ = Entry<TResize>("CambiarTamano");
  }
  ~ModuleLibrary() {
    Unload();
    dlclose(handle_);
  }
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  intptr_t Load(const host::THostOptions& options, std::string& password) {
    std::u16string secret = rt::Utf8ToUtf16(password);
    host::Wipe(password);
    loaded_ = true;
    const std::u16string protocol = rt::Utf8ToUtf16(options.Protocolo);
    const std::u16string alias = rt::Utf8ToUtf16(options.Alias);
    const std::u16string server = rt::Utf8ToUtf16(options.Servidor);
    const std::u16string user = rt::Utf8ToUtf16(options.Usuario);
    const std::u16string company = rt::Utf8ToUtf16(options.Empresa);
    const std::u16string parameters = rt::Utf8ToUtf16(options.Parametros);
    const std::u16string version = rt::Utf8ToUtf16(options.Version + ";" + Today());
    try {
      const intptr_t handle =
          load_(0, protocol.c_str(), alias.c_str(), server.c_str(), user.c_str(), secret.c_str(),
                company.c_str(), parameters.c_str(), version.c_str());
      WipeWide(secret);
      return handle;
    } catch (...) {
      WipeWide(secret);
      throw;
    }
  }
  void Unload() {
    if (loaded_) unload_();
    loaded_ = false;
  }
  void Resize(int width, int height) {
    if (loaded_) resize_(width, height);
  }

 private:
  template <class T>
  T* Entry(const char* name) {
    void* address = dlsym(handle_, name);
    if (!address) throw rt::Exception(std::string("El módulo no exporta ") + name);
    return reinterpret_cast<T*>(address);
  }
  static std::string Today() {
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
  }
  static void WipeWide(std::u16string& text) {
    for (char16_t& c : text) *static_cast<volatile char16_t*>(&c) = 0;
    text.clear();
  }

  void* handle_ = nullptr;
  TLoadW* load_ = nullptr;
  TUnload* unload_ = nullptr;
  TResize* resize_ = nullptr;
  bool loaded_ = false;
};

// The host's main window: holds the module's window and tells the module of
// every resize.
class HostWindow : public QMainWindow {
 public:
  explicit HostWindow(ModuleLibrary& module) : module_(module) { setWindowTitle("Contratos"); }

  // The title is the module window's: it names the program, the company and
  // the user, and follows them.
  void FollowTitleOf(QWidget& moduleWindow) {
    followed_ = &moduleWindow;
    moduleWindow.installEventFilter(this);
    if (!moduleWindow.windowTitle().isEmpty()) setWindowTitle(moduleWindow.windowTitle());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == followed_ && event->type() == QEvent::WindowTitleChange &&
        !followed_->windowTitle().isEmpty())
      setWindowTitle(followed_->windowTitle());
    return QMainWindow::eventFilter(watched, event);
  }

  void resizeEvent(QResizeEvent* event) override {
    QMainWindow::resizeEvent(event);
    module_.Resize(event->size().width(), event->size().height());
  }

 private:
  ModuleLibrary& module_;
  QPointer<QWidget> followed_;
};

// Accepts the modal dialog that is open (its default button), as a person
// pressing Enter would.
void AcceptModalDialog(int triesLeft) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) {
    if (triesLeft > 0) QTimer::singleShot(10, [triesLeft] { AcceptModalDialog(triesLeft - 1); });
    return;
  }
  for (QPushButton* button : modal->findChildren<QPushButton*>())
    if (button->isDefault() && button->isEnabled()) {
      button->click();
      return;
    }
}

// Runs the list query as a person does: "Consultar", then Aceptar in the
// query-by-example dialog with no condition.
void PressQueryButton(QWidget& moduleWindow) {
  for (QAbstractButton* button : moduleWindow.findChildren<QAbstractButton*>()) {
    if (button->text() != "Consultar" || !button->isEnabled()) continue;
    QTimer::singleShot(0, [] { AcceptModalDialog(100); });
    button->click();
    return;
  }
}

// Asks for user and password; false when the person cancels.
bool AskSignIn(std::string& user, std::string& password) {
  QDialog dialog;
  dialog.setWindowTitle("Ingreso al sistema");
  auto* layout = new QFormLayout(&dialog);
  auto* userEdit = new QLineEdit(QString::fromStdString(user));
  auto* passwordEdit = new QLineEdit;
  passwordEdit->setEchoMode(QLineEdit::Password);
  layout->addRow("Usuario", userEdit);
  layout->addRow("Clave", passwordEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (!user.empty()) passwordEdit->setFocus();
  const bool accepted = dialog.exec() == QDialog::Accepted;
  user = userEdit->text().trimmed().toStdString();
  QByteArray typed = passwordEdit->text().toUtf8();
  password.assign(typed.constData(), typed.size());
  typed.fill('\0');
  passwordEdit->clear();
  return accepted;
}

// The password for a sign-in without the dialog: ZHOST_CLAVE (removed from
// the environment once read) or the first line of standard input.
std::string PasswordWithoutDialog() {
  std::string password;
  if (const char* value = std::getenv(kPasswordVariable)) {
    password = value;
    unsetenv(kPasswordVariable);
    return password;
  }
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

void ReportError(const host::THostOptions& options, const std::string& message) {
  std::cerr << "zhost: " << message << '\n';
  if (!options.Offscreen && options.Screenshot.empty() && QApplication::instance())
    QMessageBox::critical(nullptr, "Contratos", QString::fromStdString(message));
}

// Creates the alias's database from the schema and `sqlFile` when it is
// missing.
int CreateDatabase(const host::THostOptions& options) {
  const suite::TServerLocation location{options.DataFolder, options.SchemaFolder};
  const std::string file = suite::DatabaseFileOf(location, options.Alias);
  if (access(file.c_str(), F_OK) == 0) return 0;
  const std::string script = rt::ReadFileContents(options.CreateDatabase);
  auto server = suite::OpenEmbeddedServer(location, options.Alias, suite::TMissingDatabase::Create);
  dynamic_cast<appserver::SqliteAppServer&>(*server).Execute(script);
  std::cout << "zhost: base de datos creada: " << file << '\n';
  return 0;
}

bool SignIn(const host::THostOptions& options, const std::string& user,
            const std::string& password) {
  // A remote application server checks the user itself when the module
  // connects (the module's load then reports a refusal).
  if (remote::NamesRemoteServer(options.Servidor)) return !user.empty();
  const suite::TServerLocation location{options.DataFolder, options.SchemaFolder};
  auto server = suite::OpenEmbeddedServer(location, options.Alias);
  return host::CheckPassword(*server, user, password);
}

int Run(QApplication& app, host::THostOptions& options) {
  const bool unattended = !options.Screenshot.empty();
  std::string password;
  if (unattended) {
    password = PasswordWithoutDialog();
    if (options.Usuario.empty() || !SignIn(options, options.Usuario, password)) {
      host::Wipe(password);
      ReportError(options, "Usuario o clave no válidos");
      return 1;
    }
  } else {
    bool signedIn = false;
    for (int attempt = 0; attempt < kSignInAttempts && !signedIn; ++attempt) {
      if (!AskSignIn(options.Usuario, password)) return 0;
      signedIn = SignIn(options, options.Usuario, password);
      if (!signedIn) {
        host::Wipe(password);
        QMessageBox::warning(nullptr, "Ingreso al sistema", "Usuario o clave no válidos");
      }
    }
    if (!signedIn) return 1;
  }

  const std::string library =
      options.Library.empty() ? QApplication::applicationDirPath().toStdString() + "/libZNmContr.so"
                              : options.Library;
  ModuleLibrary module(library);
  HostWindow window(module);
  intptr_t handle = 0;
  try {
    handle = module.Load(options, password);
  } catch (const std::exception& error) {
    ReportError(options, error.what());
    return 1;
  }
  QWidget* moduleWindow = QWidget::find(static_cast<WId>(handle));
  if (!moduleWindow) {
    ReportError(options, "El módulo no entregó una ventana");
    return 1;
  }
  window.setCentralWidget(moduleWindow);
  window.FollowTitleOf(*moduleWindow);
  // On a screen, never larger than it; a picture has the size asked for.
  if (unattended)
    window.resize(options.Width, options.Height);
  else
    qtview::FitToScreen(window, QSize(options.Width, options.Height));
  window.show();
  if (!unattended) {
    const int result = app.exec();
    module.Unload();
    return result;
  }
  for (int i = 0; i < 5; ++i) app.processEvents();
  if (options.Consultar) {
    PressQueryButton(*moduleWindow);
    for (int i = 0; i < 5; ++i) app.processEvents();
  }
  const bool saved = window.grab().save(QString::fromStdString(options.Screenshot), "PNG");
  module.Unload();
  if (!saved) ReportError(options, "No se pudo guardar " + options.Screenshot);
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  host::THostOptions options;
  try {
    options = host::ReadHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.ShowUsage) {
      std::cout << host::HostUsage();
      return 0;
    }
    setenv("ZN_DATA_DIR", options.DataFolder.c_str(), 1);
    setenv("ZN_DB_DIR", options.SchemaFolder.c_str(), 1);
    if (!options.CreateDatabase.empty()) return CreateDatabase(options);
  } catch (const host::EUsageError& error) {
    std::cerr << "zhost: " << error.what() << '\n' << host::HostUsage();
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "zhost: " << error.what() << '\n';
    return 2;
  }
  if (options.Offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qtview::InstallSpanishTexts();
  try {
    return Run(app, options);
  } catch (const std::exception& error) {
    ReportError(options, error.what());
    return 1;
  }
}
