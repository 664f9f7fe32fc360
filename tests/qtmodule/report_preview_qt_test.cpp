// The contracts window drawn by the Qt view on the demo company, offscreen: a
// person queries the list by example and presses the preview button; the
// preview's page shows the summary with the sentence that describes the
// list's filter.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/SuiteModules.h"
#include "module/DtmReportes.h"
#include "module/FrmNmContr.h"
#include "qtview/FormView.h"
#include "qtview/QtDialogs.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"

namespace {

std::string DemoScript() {
  std::ifstream file(ZN_SOURCE_DIR "/db/demo.sql");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class ReportPreviewQt : public testing::Test {
 protected:
  // One Qt application for the suite, gone before Qt's own statics.
  static void SetUpTestSuite() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  static void TearDownTestSuite() { app_.reset(); }
  ReportPreviewQt() : server_(fixtures::MemoryServer()) {
    server_->Execute(DemoScript());
    suite::gStParUsu = "DEMO";
    suite::gStParPas = suite::TSecret("Contratos.Demo1");
    ui::Application().SetTag(1);
    previous_reports_ = module::DtmReportes;
    module::DtmReportes = &reports_;
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    window_->cmbEmpresa.SetCodigo("1");
  }
  ~ReportPreviewQt() override {
    view_.reset();
    window_.reset();
    dtm_.reset();
    module::DtmReportes = previous_reports_;
    ui::Application().SetTag(0);
  }

  static inline int argc_ = 1;
  static inline char name_[16] = "test_qtmodule";
  static inline char* argv_[2] = {name_, nullptr};
  static inline std::unique_ptr<QApplication> app_;

  fixtures::SuiteModules modules_;
  std::unique_ptr<appserver::SqliteAppServer> server_;
  module::TDtmReportes reports_;
  module::TDtmReportes* previous_reports_ = nullptr;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
  std::unique_ptr<qtview::FormView> view_;
};

TEST_F(ReportPreviewQt, ThePreviewShowsTheFilterSentence) {
  qtview::QtApplication dialogs;
  view_ = std::make_unique<qtview::FormView>(*window_);
  view_->Widget()->show();
  window_->DBQbe1.SetCondicion("ind_acti", "A");
  window_->DBQbe1.Zquery("");
  ASSERT_FALSE(dtm_->QryNmContr().IsEmpty());

  // Reads the preview once it shows and closes it (a preview that never
  // shows ends the wait after a few seconds).
  std::string page;
  bool shown = false;
  int waits = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* preview = QApplication::activeModalWidget();
    if (!preview && ++waits < 100) return;
    watcher.stop();
    if (!preview) return;
    shown = true;
    // The person pages through to the last page, where the summary stands.
    QAbstractButton* next = nullptr;
    for (QAbstractButton* button : preview->findChildren<QAbstractButton*>())
      if (button->text() == "Siguiente") next = button;
    for (int pages = 0; pages < 50; ++pages) {
      for (QPlainTextEdit* text : preview->findChildren<QPlainTextEdit*>())
        page += text->toPlainText().toStdString();
      if (!next || !next->isEnabled()) break;
      next->click();
    }
    if (auto* dialog = qobject_cast<QDialog*>(preview)) dialog->reject();
  });
  watcher.start(50);
  auto* button = qobject_cast<QAbstractButton*>(view_->WidgetOf(window_->spbPreview));
  ASSERT_NE(button, nullptr);
  button->click();

  ASSERT_TRUE(shown);
  EXPECT_NE(page.find("Filtros de información QBE"), std::string::npos) << page;
  EXPECT_NE(page.find("Código Empresa Igual a 1"), std::string::npos) << page;
  EXPECT_NE(page.find("Indicador Actividad = 'A'"), std::string::npos) << page;
}

}  // namespace
