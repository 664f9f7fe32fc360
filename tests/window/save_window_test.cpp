// The contracts window drawn through the Qt view, driven on its widgets as a
// person does: a salary typed into the salary editor is saved by moving to
// the next contract of the list, and the save writes the salary history; a
// retirement saved the same way writes the exit record and the change mail.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>

#include "contracts/DtmNmContr.h"
#include "contracts/SaveWorld.h"
#include "fixtures/QtEnvironment.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/SuiteModules.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "qtview/FormView.h"
#include "rt/DateTime.h"
#include "suite/SharedValues.h"

namespace {

using fixtures::InsertRow;

// Each test gets its own server, data module, window and Qt view, built in that order because each
// is made from or attached to an earlier one.
class SaveWindow : public testing::Test {
 protected:
  SaveWindow() : server_(fixtures::MemoryServer()) {
    fixtures::QtApp();
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    // The user's own employee number, 77, is neither of the two contract holders below.
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}, {"COD_EMPL", 77}});
    InsertRow(
        *server_, "GN_USPRO",
        {{"COD_USUA", "ANA"}, {"COD_PROG", "ZNmContr"}, {"PER_INSE", "S"}, {"PER_MODI", "S"}});
    fixtures::GrantAllContractRights(*server_, "ANA");
    // Two contracts are needed: the tests change that of 1001, and 1002 gives the list a second
    // row to move to.
    for (const double employee : {1001.0, 1002.0})
      fixtures::InsertContract(*server_, 1, employee, "1", contractstest::SaveReadyContract());
    // These globals outlive a test, so they are set before the window is built and do not carry
    // over values from an earlier one.
    suite::gStParUsu = "ANA";
    suite::gStParEmp.clear();
    suite::gStDriver = "MSSQL";
    ui::Application().SetTag(1);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    // The list can be opened only after Attach has given the window its server.
    dtm_->QryNmContr().Open();
    view_ = std::make_unique<qtview::FormView>(*window_);
  }
  ~SaveWindow() override {
    // Released from the last built to the first, since the view refers to the window and the
    // window to the data module. Doing it here, not in the members' own destruction, means all
    // three are gone before the tag returns to 0.
    view_.reset();
    window_.reset();
    dtm_.reset();
    ui::Application().SetTag(0);
  }

  template <class W>
  W* Widget(const char* name) {
    // The lookup has two steps, from name to the window's control and from control to its Qt
    // widget. Either one failing throws, so callers can use the result without a null check.
    auto* control = window_->FindComponent(name);
    if (control == nullptr) throw std::runtime_error(std::string("no control ") + name);
    auto* widget = dynamic_cast<W*>(view_->WidgetOf(*control));
    if (widget == nullptr) throw std::runtime_error(std::string("no widget of ") + name);
    return widget;
  }
  // Moves the list to its row `row`, as a click on it does.
  void GoToRow(int row) {
    QTableView* list = Widget<QTableView>("DBGFrm");
    // Rows count from 0, so GoToRow(1) goes to the second contract.
    list->setCurrentIndex(list->model()->index(row, 0));
  }
  std::string Stored(const std::string& sql) {
    const data::TDataPacket packet = server_->GetRecords("DtsPTemporal", sql, data::TParams());
    // Only the first cell of the first row is returned, so queries join several columns with '|'.
    // The marker keeps a missing row apart from an empty value.
    return packet.RowCount() == 0 ? std::string("<none>") : packet.At(0, 0).AsString();
  }

  // Members are destroyed in reverse order, so the server and the dialogs outlive the window that
  // uses them.
  fixtures::SuiteModules suite_modules_;
  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
  std::unique_ptr<qtview::FormView> view_;
};

TEST_F(SaveWindow, ARaisedSalaryTypedInTheEditorIsSavedWithItsSalaryHistory) {
  QLineEdit* salary = Widget<QLineEdit>("DBEdtSueBasi");
  // With the old text selected, typing replaces it; otherwise 2500 would be inserted into the
  // salary already shown.
  salary->selectAll();
  QTest::keyClicks(salary, "2500");
  QTest::keyClick(salary, Qt::Key_Return);
  // Return has moved the text into the field but saved nothing yet. The read-only flag is printed
  // because it would explain an edit that never began.
  ASSERT_EQ(dtm_->QryNmContr().State(), data::TDataSetState::Edit) << salary->isReadOnly();
  EXPECT_EQ(dtm_->QryNmContr().FieldByName("sue_basi").AsFloat(), 2500);
  // The questions are scripted before the move, because the save runs inside GoToRow and asks them
  // there, in this order.
  dialogs_.ExpectMessage("Desea Cambiar la Fecha de Novedad?", ui::mrNo);
  dialogs_.ExpectMessage(
      "Está Modificando el Contrato.\r Desea Actualizar la Hoja de Vida Interna?", ui::mrOk);

  GoToRow(1);

  EXPECT_EQ(Stored("SELECT CAST(SUE_BASI AS INTEGER) FROM NM_CONTR WHERE COD_EMPL = 1001"), "2500");
  EXPECT_EQ(Stored("SELECT CAST(COD_EMPL AS INTEGER) || '|' || CAST(SUE_BASI AS INTEGER) FROM "
                   "NM_HSUEL"),
            "1001|2500");
  EXPECT_EQ(Stored("SELECT CAST(SUE_BASI AS INTEGER) || '|' || IND_ACTI FROM BI_HVINT"), "2500|A");
}

TEST_F(SaveWindow, ARetirementChosenInTheWindowWritesTheExitRecordAndTheChangeMail) {
  InsertRow(*server_, "NM_MDEJA",
            {{"COD_EMPR", 1},
             {"COD_MDEJ", "RV"},
             {"NOM_MDEJ", "Retiro voluntario"},
             {"TIP_MDEJ", "R"},
             {"ENT_RETI", "S"}});
  // The body is a template: for the contract of 1001, "Se retira <<codempl>>" becomes "Se retira
  // 1001" in the arguments checked at the end.
  InsertRow(*server_, "GN_INFNO",
            {{"COD_EMPR", 1},
             {"COD_PROG", "ZNmContr"},
             {"TIP_MAIL", "RT"},
             {"ASU_NTOM", "Retiro"},
             {"CUE_RPOM", "Se retira <<codempl>>"},
             {"COR_EMPL", "N"},
             {"COR_JEIN", "N"},
             {"COR_JEES", "N"}});
  QLineEdit* reason = Widget<QLineEdit>("DBEcod_mdej");
  QTest::keyClicks(reason, "RV");
  QTest::keyClick(reason, Qt::Key_Return);
  QRadioButton* retired = nullptr;
  // The button is found by the start of its caption; the pointer stays null if none matches, which
  // the assertion catches before the click.
  for (QRadioButton* button : Widget<QGroupBox>("DBRG3")->findChildren<QRadioButton*>())
    if (button->text().startsWith("Retirado")) retired = button;
  ASSERT_NE(retired, nullptr);
  retired->click();
  ASSERT_EQ(dtm_->QryNmContr().FieldByName("ind_acti").AsString(), "R");
  dialogs_.ExpectMessage("Desea Cambiar la Fecha de Novedad?", ui::mrNo);
  // Answering No here does not undo the retirement: the radio button has already put R in the
  // field, and R is what must be stored.
  dialogs_.ExpectMessage("Contrato Tiene Un Motivo de Retiro / Movimiento. Desea Inactivarlo ?",
                         ui::mrNo);
  dialogs_.ExpectMessage(
      "Está Modificando el Contrato.\r Desea Actualizar la Hoja de Vida Interna?", ui::mrNo);

  GoToRow(1);

  EXPECT_EQ(Stored("SELECT IND_ACTI FROM NM_CONTR WHERE COD_EMPL = 1001"), "R");
  // TRIM drops any padding of the code, so the comparison holds whatever width it is stored with.
  EXPECT_EQ(Stored("SELECT CAST(COD_EMPL AS INTEGER) || '|' || TRIM(COD_MDEJ) FROM BP_VENRE"),
            "1001|RV");
  EXPECT_EQ(Stored("SELECT ARG_HAND FROM ZN_HANDOVER WHERE MET_HAND = 'NotificarMail'"),
            R"(["ANA","Retiro","Se retira 1001","","",""])");
}

}  // namespace
