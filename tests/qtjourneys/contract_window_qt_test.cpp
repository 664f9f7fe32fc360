// The contracts window drawn by its Qt view on the offscreen platform, driven
// as a person drives it: typing into its editors and choosing its radio
// buttons. A new contract proposes its number when the employee is keyed, its
// trial end when it becomes indefinite and its expiry date from the payroll
// group; a refused value shows its text and the editor keeps the old one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/SuiteModules.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "qtview/FormView.h"
#include "rt/DateTime.h"
#include "suite/SharedValues.h"
#include "ui/Application.h"
#include "ui/DataControls.h"

namespace {

using fixtures::InsertRow;
using rt::EncodeDate;

constexpr double kEmployee = 1001;

// One Qt application for the whole run.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "test_qtjourneys";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Company 1 with a payroll group on the commercial calendar, a payroll class,
// an employee who already holds contract "1", and the signed-in user ANA with
// every right; the window drawn by Qt, its contract list open.
class ContractWindowInQt : public ::testing::Test {
 protected:
  ContractWindowInQt() : server_(fixtures::MemoryServer()) {
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}});
    InsertRow(
        *server_, "GN_USPRO",
        {{"COD_USUA", "ANA"}, {"COD_PROG", "ZNmContr"}, {"PER_INSE", "S"}, {"PER_MODI", "S"}});
    fixtures::GrantAllContractRights(*server_, "ANA");
    InsertRow(
        *server_, "NM_GPROT",
        {{"COD_EMPR", 1}, {"COD_GPRO", 1}, {"NOM_GPRO", "Administrativos"}, {"DIA_TOMA", "C"}});
    InsertRow(*server_, "NM_TNOMI", {{"COD_EMPR", 1}, {"COD_TNOM", 1}, {"NOM_TNOM", "Mensual"}});
    InsertRow(*server_, "BI_EMPLE",
              {{"COD_EMPR", 1}, {"COD_EMPL", kEmployee}, {"NOM_EMPL", "Ana"}, {"NAC_IONA", "C"}});
    fixtures::InsertContract(*server_, 1, kEmployee, "1", {{"IND_ACTI", "I"}});

    suite::gStParUsu = "ANA";
    suite::gStDriver = "MSSQL";
    suite::gStParPas = suite::TSecret("clave-secreta");
    ui::Application().SetTag(1);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    dtm_->QryNmContr().Open();
    view_ = std::make_unique<qtview::FormView>(*window_);
    view_->Widget()->show();
  }
  ~ContractWindowInQt() override {
    view_.reset();
    window_.reset();
    dtm_.reset();
    ui::Application().SetTag(0);
  }

  // A new contract, as the window's navigator starts one.
  void NewContract() {
    auto& navigator = Control<ui::TDBNavigator>("ZNvgdrFrm");
    navigator.BtnClick(ui::TNavigateBtn::Insert);
    ASSERT_EQ(dtm_->QryNmContr().State(), data::TDataSetState::Insert);
  }

  template <class T>
  T& Control(const std::string& name) {
    auto* control = dynamic_cast<T*>(window_->FindComponent(name));
    if (control == nullptr) throw std::runtime_error("no control " + name);
    return *control;
  }
  QLineEdit* Editor(const std::string& name) {
    auto* editor = qobject_cast<QLineEdit*>(view_->WidgetOf(Control<ui::TControl>(name)));
    if (editor == nullptr) throw std::runtime_error("no line edit for " + name);
    return editor;
  }
  // Types `text` over the editor's text and leaves it with Enter.
  void Type(const std::string& name, const std::string& text) {
    QLineEdit* editor = Editor(name);
    editor->setFocus();
    editor->selectAll();
    for (QChar c : QString::fromStdString(text)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(editor, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
  }
  // Clicks the radio button captioned `caption` of the radio group `name`.
  void Choose(const std::string& name, const QString& caption) {
    QWidget* group = view_->WidgetOf(Control<ui::TControl>(name));
    ASSERT_NE(group, nullptr) << name;
    for (QAbstractButton* button : group->findChildren<QAbstractButton*>())
      if (button->text() == caption) {
        button->click();
        return;
      }
    FAIL() << "no button " << caption.toStdString() << " in " << name;
  }
  data::TField& Field(const std::string& name) { return dtm_->QryNmContr().FieldByName(name); }

  fixtures::SuiteModules suite_modules_;
  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
  std::unique_ptr<qtview::FormView> view_;
};

TEST_F(ContractWindowInQt, KeyingTheEmployeeOfANewContractProposesItsNumber) {
  NewContract();
  Type("DBEcod_empl", "1001");
  EXPECT_EQ(Field("cod_empl").AsFloat(), kEmployee);
  EXPECT_EQ(Field("nro_cont").AsString(), "2");
  EXPECT_EQ(Editor("DBEnro_cont")->text().toStdString(), "2");
}

TEST_F(ContractWindowInQt, ChoosingAnIndefiniteContractAfterTheHiringDateProposesTheTrialEnd) {
  NewContract();
  Type("DBEcod_gpro", "1");
  Type("DBEdit3", "01/04/2025");
  Choose("DbRdGrpTIP_CONT", "Aprendices");
  EXPECT_TRUE(Field("FEC_PPRU").IsNull());
  Choose("DbRdGrpTIP_CONT", "Indefinido");
  EXPECT_EQ(Field("FEC_PPRU").AsDateTime(), EncodeDate(2025, 5, 31));
  EXPECT_EQ(Editor("dbEdtFEC_PPRU")->text().toStdString(), "31/05/2025");
}

TEST_F(ContractWindowInQt, AFixedTermContractWithItsDaysTakesItsExpiryFromThePayrollGroup) {
  NewContract();
  Type("DBEdit3", "01/04/2025");
  Choose("DBRGTIP_CNFJ", "Término Fijo");
  ASSERT_EQ(Field("tip_cont").AsString(), "F");
  Type("DBEdtTiempo", "90");
  dialogs_.ExpectMessage("¿Desea Actualizar Fecha Vencimiento?", ui::TMsgDlgType::Confirmation,
                         ui::mbYesNo, ui::mrYes);
  Type("DBEcod_gpro", "1");
  EXPECT_EQ(Field("fec_venc").AsDateTime(), EncodeDate(2025, 6, 30));
  EXPECT_EQ(Editor("DBEdtFecVenc")->text().toStdString(), "30/06/2025");
}

TEST_F(ContractWindowInQt, ARefusedValueShowsItsTextAndTheEditorKeepsTheOldOne) {
  NewContract();
  Type("DBEcod_tnom", "1");
  dialogs_.ExpectError("Clase de Nómina No Existe En la Base de Datos!!!");
  Type("DBEcod_tnom", "99");
  EXPECT_EQ(Field("cod_tnom").AsInteger(), 1);
  EXPECT_EQ(Editor("DBEcod_tnom")->text().toStdString(), "1");
}

}  // namespace
