/*
 * Tests a dialog service that answers from a script instead of asking a person, together with the
 * parts of the application object that dialogs and forms rely on. A test lists the dialogs it
 * expects with their answers, runs code that raises them, and compares the answers, or the failure
 * messages when the script and the calls disagree. The service in use is reached through
 * Application(), so it is state shared between tests, and a test that swaps it by hand puts the
 * previous one back. Modal forms take the same path: ShowModal runs a scripted callback that works
 * the form's controls.
 */
#include <gtest/gtest.h>

#include "fixtures/ui_Dialogs.h"
#include "rt/Exception.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ScriptedDialogs.h"

namespace {

using namespace ui;

// A scripted service whose failures are collected instead of failing the test,
// so that the tests can assert on them.
struct CollectingDialogs {
  ScriptedDialogs dialogs;
  std::vector<std::string> failures;
  // Not owned; kept only so that the destructor can put it back.
  IDialogService* previous;
  // The handler captures this, so the object has to stay where it was built: a copy would still
  // report into the original's vector.
  CollectingDialogs() {
    dialogs.OnFailure = [this](const std::string& m) { failures.push_back(m); };
    previous = Application().SetDialogs(&dialogs);
  }
  // A destructor body runs before the members are destroyed, so the application has let go of
  // dialogs by the time it dies.
  ~CollectingDialogs() { Application().SetDialogs(previous); }
};

const std::string kNovedad =
    "No se ha definido una fecha valida para esta novedad.\r\n"
    "¿Desea asignar la fecha actual como fecha de novedad?";

TEST(ScriptedDialogs, AnswersTheListedDialogsInOrder) {
  fixtures::TestDialogs dialogs;
  // The script order has to be the order of the calls below, since each call is answered by the
  // next entry in the list.
  dialogs.ExpectMessage(kNovedad, TMsgDlgType::Warning, mbYesNo, mrNo)
      .ExpectMessageBox("Desea asignar un jefe?", "Definición de Contratos",
                        TMsgDlgType::Confirmation, mbYesNo, mrYes)
      .ExpectChoice("El Empleado posee 2 contrato(s) activo(s)", 1)
      .ExpectSaveFile("/tmp/contratos.xls")
      .ExpectOpenFile("");

  EXPECT_EQ(MessageDlg(kNovedad, TMsgDlgType::Warning, mbYesNo), mrNo);
  EXPECT_EQ(Application().Dialogs().MessageBox("Desea asignar un jefe?", "Definición de Contratos",
                                               TMsgDlgType::Confirmation, mbYesNo),
            mrYes);
  EXPECT_EQ(Application().Dialogs().ChooseButton("El Empleado posee 2 contrato(s) activo(s)",
                                                 TMsgDlgType::Warning, {"Aceptar", "Cancelar"}),
            1);
  EXPECT_EQ(Application().Dialogs().SaveFile("Exportar", "", "xls", "Excel|*.xls"),
            "/tmp/contratos.xls");
  EXPECT_EQ(Application().Dialogs().OpenFile("Abrir", "", "", "Todos los archivos|*.*"), "");
  EXPECT_TRUE(dialogs.Done());
}

TEST(ScriptedDialogs, ReportsEveryWayTheScriptIsBroken) {
  struct Case {
    const char* what;
    // Receives the service to fill, whereas run takes nothing because MessageDlg finds the service
    // through Application().
    std::function<void(ScriptedDialogs&)> script;
    std::function<void()> run;
    std::string failure;
  };
  // The last case raises no dialog at all, so its failure can come only from the Verify() call in
  // the loop.
  const std::vector<Case> cases = {
      {"unexpected question", [](ScriptedDialogs&) {},
       [] { MessageDlg("¿Desea Continuar ?", TMsgDlgType::Confirmation, mbYesNo); },
       "Unexpected message dialog: \"¿Desea Continuar ?\""},
      {"other text", [](ScriptedDialogs& d) { d.ExpectMessage("Uno", mrYes); },
       [] { MessageDlg("Dos", TMsgDlgType::Confirmation, mbYesNo); },
       "Expected message dialog \"Uno\" but got \"Dos\""},
      {"answer not offered", [](ScriptedDialogs& d) { d.ExpectMessage("Uno", mrYes); },
       [] { MessageDlg("Uno", TMsgDlgType::Confirmation, mbOKNo); },
       "Answer Yes is not a button (No/OK) of \"Uno\""},
      {"other buttons",
       [](ScriptedDialogs& d) { d.ExpectMessage("Uno", TMsgDlgType::Confirmation, mbYesNo, mrNo); },
       [] { MessageDlg("Uno", TMsgDlgType::Confirmation, mbOKNo); },
       "Dialog \"Uno\" has buttons No/OK, expected Yes/No"},
      {"other kind", [](ScriptedDialogs& d) { d.ExpectMessageBox("Uno"); },
       [] { MessageDlg("Uno", TMsgDlgType::Information, mbOK); },
       "Expected message box \"Uno\" but got message dialog: \"Uno\""},
      {"never came", [](ScriptedDialogs& d) { d.ExpectMessage("Guardar?", mrYes); }, [] {},
       "Expected message dialog never came: \"Guardar?\""},
  };
  for (const Case& c : cases) {
    // Built anew in each pass, so a case starts with an empty script and no failures left over
    // from the one before.
    CollectingDialogs collecting;
    c.script(collecting.dialogs);
    c.run();
    collecting.dialogs.Verify();
    // A fatal check, because front() on an empty vector is undefined.
    ASSERT_FALSE(collecting.failures.empty()) << c.what;
    // Only the first message is compared; a case may report further ones without failing.
    EXPECT_EQ(collecting.failures.front(), c.failure) << c.what;
  }
}

TEST(ScriptedDialogs, WithoutAHandlerAFailureRaises) {
  ScriptedDialogs dialogs;
  IDialogService* previous = Application().SetDialogs(&dialogs);
  // EXPECT_THROW catches the exception, so the line that restores the previous service still runs
  // before the local one is destroyed.
  EXPECT_THROW(ShowMessage("Sin guion"), rt::Exception);
  Application().SetDialogs(previous);
}

TEST(ScriptedDialogs, ModalFormScriptActsOnTheFormsModel) {
  fixtures::TestDialogs dialogs;
  TForm form;
  form.SetName("FrmBusqueda");
  auto& edit = form.CreateIn<TEdit>("edtBusqueda", form);
  auto& accept = form.CreateIn<TButton>("BitBtnAceptar", form);
  accept.SetModalResult(mrOk);
  bool shown = false;
  form.OnShow = [&](TForm&) { shown = true; };
  // The callback runs inside ShowModal. static_cast checks nothing, so the names and types here
  // must match those given to CreateIn above. The click ends the form with the button's modal
  // result, which is how ShowModal comes to return mrOk.
  dialogs.ExpectModal("FrmBusqueda", [](TForm& f) {
    static_cast<TEdit*>(f.FindComponent("edtBusqueda"))->TypeText("Gómez");
    static_cast<TButton*>(f.FindComponent("BitBtnAceptar"))->Click();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(shown);
  EXPECT_EQ(edit.Text(), "Gómez");
}

TEST(ScriptedDialogs, ModalFormLeftOpenIsAFailureAndCancels) {
  CollectingDialogs collecting;
  TForm form;
  form.SetName("FrmNiveles");
  // The callback closes nothing, yet ShowModal must still return instead of waiting: it reports
  // one failure and gives mrCancel.
  collecting.dialogs.ExpectModal("FrmNiveles", [](TForm&) {});
  EXPECT_EQ(form.ShowModal(), mrCancel);
  ASSERT_EQ(collecting.failures.size(), 1u);
  EXPECT_EQ(collecting.failures[0], "Modal form \"FrmNiveles\" was left open by the script");
}

TEST(Application, ExceptionHandlerShowsErrorsButNotTheSilentAbort) {
  fixtures::TestDialogs dialogs;
  // One error is scripted for two throwing actions, so the abort further down has no entry to
  // match and must show nothing. Both still return false.
  dialogs.ExpectError("Error Borrando de NM_HJEFE: sin conexión");
  EXPECT_FALSE(Application().RunUserAction(
      [] { throw rt::Exception("Error Borrando de NM_HJEFE: sin conexión"); }));
  EXPECT_FALSE(Application().RunUserAction([] { rt::Abort(); }));
  EXPECT_TRUE(Application().RunUserAction([] {}));
}

TEST(Application, FormsHaveHandlesWhileTheyExist) {
  // Declared outside the block so that the number outlives the form and can be looked up again
  // once the form is gone.
  intptr_t handle;
  {
    TForm form;
    handle = form.Handle();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(Application().FindForm(handle), &form);
  }
  EXPECT_EQ(Application().FindForm(handle), nullptr);
}

TEST(Application, WithoutAServiceADialogRaisesWithItsText) {
  IDialogService* previous = Application().SetDialogs(nullptr);
  try {
    MessageDlg("¿Desea Continuar ?", TMsgDlgType::Confirmation, mbYesNo);
    ADD_FAILURE() << "no exception";
  } catch (const rt::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("¿Desea Continuar ?"), std::string::npos);
  }
  Application().SetDialogs(previous);
}

}  // namespace
