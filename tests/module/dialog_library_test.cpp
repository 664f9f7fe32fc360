// The window's dialog function through the suite's dialog library: loaded
// for each question and released after it, answered by the application's
// dialog service, and silent without the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "ModuleWorld.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "suite/ZMessageDlg.h"

namespace {

// DialogLibraryLoaded probes this path, and tests that want the library hand the window the same
// ZN_LIB_DIR folder, so probe and window mean the same file.
constexpr const char* kLibrary = ZN_LIB_DIR "/ZOpDialogs.so";

// RTLD_NOLOAD yields a handle only when the library is already resident, so asking does not load
// it. A hit still adds a reference, which dlclose gives back; otherwise the probe itself would
// keep the library loaded.
bool DialogLibraryLoaded() {
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

class DialogLibrary : public testing::Test {
 protected:
  module::TFrmNmContr& Window(const std::string& libraryFolder) {
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, libraryFolder);
    return *window_;
  }
  // The window holds on to the data module it was built from, so it goes first.
  ~DialogLibrary() override {
    window_.reset();
    dtm_.reset();
  }

  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

const std::vector<std::string> kCaptions = {"Aceptar", "Cancelar"};

TEST_F(DialogLibrary, EachQuestionLoadsAndReleasesTheLibrary) {
  module::TFrmNmContr& window = Window(ZN_LIB_DIR);
  dialogs_.ExpectChoice("¿Guardar el contrato?", 1).ExpectChoice("¿Seguro?", 0);
  // Building the window alone must not load the library.
  ASSERT_FALSE(DialogLibraryLoaded());
  EXPECT_EQ(window.ZMessageDlg("¿Guardar el contrato?", 0, kCaptions), 1);
  EXPECT_FALSE(DialogLibraryLoaded());
  EXPECT_EQ(window.ZMessageDlg("¿Seguro?", 0, kCaptions), 0);
  EXPECT_FALSE(DialogLibraryLoaded());
}

TEST_F(DialogLibrary, WithoutTheLibraryNothingShowsAndNoButtonIsPressed) {
  moduletest::TempDataFolder emptyFolder;
  module::TFrmNmContr& window = Window(emptyFolder.Path());
  EXPECT_EQ(window.ZMessageDlg("¿Guardar?", 0, kCaptions), suite::kZMessageDlgNoButton);
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(DialogLibrary, AServiceErrorReachesTheCallerAndTheLibraryIsReleased) {
  module::TFrmNmContr& window = Window(ZN_LIB_DIR);
  // SetDialogs returns the service it replaces. EXPECT_THROW, unlike an ASSERT, lets the test run
  // on, so the service is put back even when the expectation fails.
  ui::IDialogService* previous = ui::Application().SetDialogs(nullptr);
  EXPECT_THROW(window.ZMessageDlg("¿Guardar?", 0, kCaptions), rt::Exception);
  ui::Application().SetDialogs(previous);
  EXPECT_FALSE(DialogLibraryLoaded());
}

}  // namespace
