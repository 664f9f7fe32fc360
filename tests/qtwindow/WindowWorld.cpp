/*
 * Brings up the module's main window offscreen over a demo database in a temporary folder, and
 * lets tests find its widgets and press its buttons. The constructor fills the database, loads the
 * module and then lays the Qt view over its form; the destructor undoes this in reverse. The
 * environment variables and the module's form are shared by the whole process, so worlds should
 * follow one another, not overlap.
 */
#include "WindowWorld.h"

#include <stdlib.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "appserver/SqliteAppServer.h"
#include "fixtures/ServerFixture.h"
#include "module/FrmNmContr.h"
#include "module/ModuleEntry.h"
#include "module/ModuleInstances.h"
#include "suite/EmbeddedServer.h"
#include "suite/SharedValues.h"

namespace qtwindow {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The offscreen platform's configuration: one screen of the tests' size.
std::string ScreenConfiguration() {
  // One file per test process: the tests run side by side.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qtwindow_screen_" + std::to_string(getpid()) + ".json"))
                               .string();
  // The stream closes when the function returns, so the file is complete before Qt reads it.
  std::ofstream out(path);
  out << R"({"screens": [{"name": "Pantalla", "x": 0, "y": 0, "width": )" << kScreenWidth
      << R"(, "height": )" << kScreenHeight
      << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  return path;
}

}  // namespace

// QApplication keeps referring to argc and argv, so they are static like the application, which is
// made on the first call and reused.
QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "test_qtwindow";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    const std::string configuration = ScreenConfiguration();
    const std::string platform = "offscreen:configfile=" + configuration;
    // Qt picks its platform while the application is constructed, so this must come first; the
    // file can be removed right afterwards.
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    auto* application = new QApplication(argc, argv);
    std::filesystem::remove(configuration);
    return application;
  }();
  return *app;
}

TWindowWorld::TWindowWorld(int width, int height, const std::string& beforeLoad) {
  TestApplication();
  // mkdtemp writes the folder's final name over the X's, so it needs a string it can change.
  std::string pattern = (std::filesystem::temp_directory_path() / "qtwindow_XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  const std::string schema = fixtures::SourceFile("db");
  setenv("ZN_DATA_DIR", folder_.c_str(), 1);
  setenv("ZN_DB_DIR", schema.c_str(), 1);
  {
    // The block closes this server before the module loads, and the demo data and the caller's
    // script are in place by then.
    auto server =
        suite::OpenEmbeddedServer({folder_, schema}, "demo", suite::TMissingDatabase::Create);
    auto& sqlite = dynamic_cast<appserver::SqliteAppServer&>(*server);
    sqlite.Execute(ReadFile(fixtures::SourceFile("db/demo.sql")));
    if (!beforeLoad.empty()) sqlite.Execute(beforeLoad);
  }
  module::TLoginValues login;
  login.Protocolo = "DCOM";
  login.Alias = "demo";
  login.Servidor = "localhost";
  login.Usuario = "DEMO";
  login.Empresa = "1";
  login.VersionFecha = "1.0;2026-12-27";
  module::LoadModule(login, ZN_LIB_DIR);
  dialogs_ = std::make_unique<qtview::QtApplication>();
  view_ = std::make_unique<qtview::FormView>(*module::FrmNmContr);
  Window().resize(width, height);
  Window().show();
  Settle();
}

TWindowWorld::~TWindowWorld() {
  // The view refers to the module's form, so it goes before the module is unloaded. The folder
  // goes last, once the module no longer uses it.
  view_.reset();
  dialogs_.reset();
  module::UnloadModule();
  unsetenv("ZN_DATA_DIR");
  unsetenv("ZN_DB_DIR");
  std::filesystem::remove_all(folder_);
}

QWidget& TWindowWorld::WidgetOf(const std::string& name) {
  ui::TComponent* component = module::FrmNmContr->FindComponent(name);
  QWidget* widget = component ? View().WidgetOf(*component) : nullptr;
  if (!widget) {
    ADD_FAILURE() << "no widget for " << name;
    // A reference cannot be null, so a missing widget ends the test by exception.
    throw std::runtime_error("no widget for " + name);
  }
  return *widget;
}

void TWindowWorld::PressAndAccept(const QString& caption,
                                  const std::function<void(QWidget&)>& inDialog) {
  QAbstractButton* pressed = nullptr;
  // Skips hidden buttons with the same caption; if several are visible, the last one found is
  // pressed.
  for (QAbstractButton* button : Window().findChildren<QAbstractButton*>())
    if (button->text() == caption && button->isVisible()) pressed = button;
  ASSERT_NE(pressed, nullptr) << "no button " << caption.toStdString();
  // Queued before the click, because a click that opens a modal dialog does not return until it
  // closes. With no dialog open, the timer does nothing.
  QTimer::singleShot(0, [inDialog] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    Settle();
    if (inDialog) inDialog(*dialog);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->isDefault()) {
        button->click();
        return;
      }
  });
  pressed->click();
  Settle();
}

void TWindowWorld::Settle() {
  // Handling events can post new ones, such as layout and paint after a resize, so one round may
  // not be enough.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace qtwindow
