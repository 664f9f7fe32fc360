// The contracts window as the program shows it, through the Qt view under the
// offscreen platform: a person clicks the Excel button, sees both exports in
// the export dialog, chooses the contract detail, names the file in the file
// dialog, sees the wait window while it is written, and the workbook there
// reads back in openpyxl.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WindowWorld.h"
#include "fixtures/WorkbookReader.h"
#include "module/ContractWindowWorld.h"
#include "qtview/FormView.h"
#include "qtview/QtDialogs.h"

namespace {

namespace fs = std::filesystem;

// Runs `act` on the first modal widget of kind T once it shows.
template <class T>
void WhenShown(const std::function<void(T&)>& act) {
  // The dialog runs its own event loop inside the click that opens it, so the click does not
  // return until the dialog closes. The action must therefore be armed first and run from that
  // inner loop. The timer lives on the heap because this function returns before it fires.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before `act`, which may open a further dialog whose event loop would fire this
      // timer again. deleteLater, as the timer's own signal is still being handled.
      poll->stop();
      poll->deleteLater();
      act(*widget);
    }
  });
  poll->start(10);
}

// One employee with one contract and one detail row, so the detail export has exactly one data
// row. The accented names and the leading zeros of "0042" are there to be checked in the workbook.
class ExcelButtonOnScreen : public moduletest::ContractWindowWorld {
 protected:
  ExcelButtonOnScreen() {
    qtwindow::TestApplication();
    // mkdtemp writes the folder's final name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "excel_on_screen_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    fixtures::InsertRow(*server_, "BI_EMPLE",
                        {{"COD_EMPR", 1},
                         {"COD_EMPL", 10},
                         {"NOM_EMPL", "José Ángel"},
                         {"APE_EMPL", "Núñez"},
                         {"COD_INTE", "0042"}});
    fixtures::InsertContract(*server_, 1, 10, "1");
    fixtures::InsertRow(*server_, "NM_DECON",
                        {{"COD_EMPR", 1},
                         {"COD_EMPL", 10},
                         {"NRO_CONT", "1"},
                         {"COD_VARI", "HORAS"},
                         {"VAL_VARI", "48"}});
  }
  ~ExcelButtonOnScreen() override { fs::remove_all(folder_); }

  std::string folder_;
};

TEST_F(ExcelButtonOnScreen, OffersBothExportsAndWritesTheDetailAtTheChosenPath) {
  Create();
  Contract().SetCommandText(dtm_->gStQuery + "WHERE (C.COD_EMPR = 1) ORDER BY C.COD_EMPL");
  Contract().Open();
  // Declared before the view, so it is destroyed after it.
  const qtview::QtApplication qt;
  qtview::FormView view(*window_);
  view.Widget()->show();
  const std::string path = folder_ + "/detalle.xlsx";

  QStringList offered;
  WhenShown<QDialog>([&](QDialog& dialog) {
    QRadioButton* detail = nullptr;
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
      offered << radio->text();
      if (radio->text() == "Detalle de Contratos") detail = radio;
    }
    ASSERT_NE(detail, nullptr);
    detail->click();
    // Armed before Aceptar is clicked, because the file dialog opens within that click.
    WhenShown<QFileDialog>([&](QFileDialog& files) {
      files.selectFile(QString::fromStdString(path));
      // QFileDialog declares accept() protected; through QDialog it is public, and the virtual
      // call still reaches the file dialog's own version.
      static_cast<QDialog&>(files).accept();
    });
    // A found button returns from the whole lambda. The lines below run only when there is none,
    // and reject() then closes the dialog so that the Excel click can return.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
      if (button->text() == "Aceptar") return button->click();
    ADD_FAILURE() << "no Aceptar button";
    dialog.reject();
  });
  // While the export runs, its wait window stands on the screen.
  bool waitShown = false;
  // The hook is kept to be called by the wrapper and put back after the click, since the wrapper
  // refers to the local `waitShown`.
  const std::function<void()> repaint = ui::Application().OnProcessMessages;
  ui::Application().OnProcessMessages = [&waitShown, repaint] {
    repaint();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible())
        for (QLabel* label : top->findChildren<QLabel*>())
          waitShown |= label->text() == "Exportando a Excel, espere por favor.";
  };
  auto* excel = qobject_cast<QAbstractButton*>(view.WidgetOf(window_->SpBExcel));
  ASSERT_NE(excel, nullptr);
  excel->click();
  ui::Application().OnProcessMessages = repaint;

  EXPECT_EQ(offered, (QStringList{"Exportación estándar", "Detalle de Contratos"}));
  EXPECT_TRUE(waitShown);
  ASSERT_TRUE(fs::exists(path));
  const fixtures::Workbook book = fixtures::ReadWorkbook(path);
  EXPECT_EQ(book.SheetName, "Detalle de Contratos");
  // One header row and one data row; asserted, because the loop below reads both.
  ASSERT_EQ(book.Rows.size(), 2u);
  const char* const headers[] = {"COD_EMPR",       "COD_EMPL", "Nombres",  "Apellidos",
                                 "Código Interno", "NRO_CONT", "COD_VARI", "VAL_VARI"};
  const char* const first[] = {"1", "10", "José Ángel", "Núñez", "0042", "1", "HORAS", "48"};
  for (size_t c = 0; c < std::size(headers); ++c) {
    EXPECT_EQ(book.Cell(0, c).Value, headers[c]);
    EXPECT_EQ(book.Cell(1, c).Value, first[c]) << headers[c];
  }
  // The employee code is a number cell, while the internal code must be text: as a number, "0042"
  // would lose its zeros.
  EXPECT_EQ(book.Cell(1, 1).Kind, "number");
  EXPECT_EQ(book.Cell(1, 4).Kind, "text");
}

}  // namespace
