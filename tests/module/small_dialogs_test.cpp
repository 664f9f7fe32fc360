// The contracts window's small dialogs, each run through the scripted dialog
// service as a person would use it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ContractWindowWorld.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "module/FrmNmContrDialogs.h"
#include "ui/Controls.h"

namespace {

using moduletest::ContractWindowWorld;

// Finds a control by name. A missing control and one of another type both end as a null cast, and
// the throw names the control instead of letting the script dereference null.
template <class T>
T& On(ui::TForm& form, const char* name) {
  auto* control = dynamic_cast<T*>(form.FindComponent(name));
  if (!control) throw std::runtime_error(std::string("no control ") + name);
  return *control;
}

using SmallDialogs = ContractWindowWorld;

TEST_F(SmallDialogs, TheClausesDialogListsOneClausePerLineAndCannotBeEdited) {
  module::TFrmNmContr& window = Create();
  // The script is queued before the dialog is opened, because MostrarClausulas runs it while the
  // form is showing.
  dialogs_.ExpectModal("FrmNmClaus", [](ui::TForm& form) {
    EXPECT_EQ(form.Caption(), "Cláusulas Adicionales de Contrato");
    EXPECT_EQ(On<ui::TLabel>(form, "Label1").Caption(),
              "Cláusulas Necesarias para el cargo seleccionado");
    auto& memo = On<ui::TMemo>(form, "MmoClausula");
    // The text ends in a line break, yet two lines are expected: the final "\r\n" closes the
    // second clause and adds no empty third one.
    EXPECT_EQ(memo.Lines().Lines(), (std::vector<std::string>{"Confidencialidad", "Exclusividad"}));
    EXPECT_TRUE(memo.ReadOnly());
    On<ui::TButton>(form, "BtnAceptar").Click();
    EXPECT_EQ(form.ModalResult(), ui::mrOk);
  });
  window.MostrarClausulas("Confidencialidad\r\nExclusividad\r\n");
}

TEST(LabourTypeDialog, PresetsAndReturnsTheLabourTypeOfTheChosenItem) {
  // Each row gives the stored type, the item it must preselect, the item then chosen and the type
  // returned. "G" preselects 0 and choosing 1 returns "D". "X" matches no item, so the index is
  // -1, and leaving it at -1 returns an empty type.
  const struct {
    const char* current;
    int presetIndex;
    int chosen;
    const char* result;
  } cases[] = {
      {"G", 0, 1, "D"}, {"I", 2, 2, "I"}, {"V", 3, 4, "O"}, {"X", -1, -1, ""}, {"", -1, 0, "G"},
  };
  for (const auto& c : cases) {
    // A new dialog for each row keeps the selection of the previous row from passing for a preset.
    module::TFrmTipMaObr dialog;
    dialog.SetLabourType(c.current);
    EXPECT_EQ(dialog.RdGrpTipManoObr.ItemIndex(), c.presetIndex) << c.current;
    dialog.RdGrpTipManoObr.SetItemIndex(c.chosen);
    EXPECT_EQ(dialog.LabourType(), c.result) << c.current;
  }
  module::TFrmTipMaObr dialog;
  EXPECT_EQ(dialog.Caption(), "Tipo Mano de Obra");
  EXPECT_EQ(dialog.RdGrpTipManoObr.Columns(), 2);
  EXPECT_EQ(
      dialog.RdGrpTipManoObr.Items().Lines(),
      (std::vector<std::string>{"Gastos Admon", "MO Directa", "MO Indirecta", "Ventas", "Otros"}));
}

TEST(LabourTypeDialog, AcceptClosesWithOk) {
  fixtures::TestDialogs dialogs;
  module::TFrmTipMaObr dialog;
  dialogs.ExpectModal("FrmTipMaObr", [](ui::TForm& form) {
    On<ui::TRadioGroup>(form, "RdGrpTipManoObr").Choose(1);
    On<ui::TSpeedButton>(form, "SpeedButton1").Click();
  });
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  // The dialog object outlives its modal run, so the choice can still be read from it after
  // ShowModal returns.
  EXPECT_EQ(dialog.LabourType(), "D");
}

TEST(DocumentsDialog, OkStaysDisabledUntilAnItemIsChosen) {
  fixtures::TestDialogs dialogs;
  module::TFrmNmGesdo dialog;
  dialogs.ExpectModal("FrmNmGesdo", [](ui::TForm& form) {
    EXPECT_EQ(form.Caption(), "Gestión Documental");
    auto& items = On<ui::TRadioGroup>(form, "RadioGroup1");
    auto& ok = On<ui::TButton>(form, "Button1");
    EXPECT_EQ(items.Items().Lines(),
              (std::vector<std::string>{"Consultar Documentación", "Adjuntar Documentación"}));
    EXPECT_FALSE(ok.Enabled());
    // Clicked while still disabled, to show that the button itself ignores the click; the same
    // click after a choice has to close the dialog with OK.
    ok.Click();
    EXPECT_EQ(form.ModalResult(), ui::mrNone) << "a disabled button does nothing";
    items.Choose(1);
    EXPECT_TRUE(ok.Enabled());
    ok.Click();
  });
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_EQ(dialog.RadioGroup1.ItemIndex(), module::TFrmNmGesdo::kAdjuntar);
}

}  // namespace

namespace {

// The documentation button's document pages: the company, its document
// service and the person's choice decide what is opened.
class DocumentPages : public ContractWindowWorld {
 protected:
  // Creates the window on `company` with one contract of employee 77 open,
  // recording the programs it starts.
  module::TFrmNmContr& OpenOn(int company) {
    // Company 402 is added whichever company the window opens on, because it is the one the
    // document pages depend on.
    fixtures::InsertRow(*server_, "GN_EMPRE",
                        {{"COD_EMPR", 402}, {"NOM_EMPR", "Beta S.A."}, {"PAI_EMPR", 1}});
    fixtures::InsertContract(*server_, company, 77, "1");
    module::TFrmNmContr& window = Create();
    // The application's tag carries the current company. It is set before the contracts are
    // opened, and a test can change it later to move the same window to another company.
    ui::Application().SetTag(company);
    Contract().Open();
    // Replaces the real launcher, so no browser or image program runs. The program and its
    // arguments are flattened into started_, program first, while inputs_ gets one entry per
    // start.
    window.StartProgram = [this](const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& input) {
      started_.push_back(program);
      for (const std::string& argument : arguments) started_.push_back(argument);
      inputs_.push_back(input);
    };
    return window;
  }
  // Gives `company` a row of service type "P" with the address `url`. Tests call it ahead of
  // OpenOn, so the row may be stored before its company is.
  void DocumentService(int company, const char* url) {
    fixtures::InsertRow(*server_, "GN_WEBSE",
                        {{"COD_EMPR", company},
                         {"TIP_SERV", "P"},
                         {"WES_URLU", url},
                         {"BDE_PASS", "clave-externa"}});
  }
  // Answers the documents dialog by choosing `item` (-1: none) and pressing
  // `button`.
  void AnswerDocuments(int item, ui::TModalResult result) {
    // Sets the modal result directly instead of clicking, which lets one helper play both OK and
    // Cancel. With item -1 the group stays untouched.
    dialogs_.ExpectModal("FrmNmGesdo", [item, result](ui::TForm& form) {
      if (item >= 0) On<ui::TRadioGroup>(form, "RadioGroup1").Choose(item);
      form.SetModalResult(result);
    });
  }
  std::vector<std::string> started_;
  // What each started program got on its standard input.
  std::vector<std::string> inputs_;
};

TEST_F(DocumentPages, TheChosenPageOfTheEmployeeOpensOnTheServicesHost) {
  const struct {
    int item;
    const char* page;
  } cases[] = {
      {module::TFrmNmGesdo::kConsultar,
       "http://docs.example:8080/tarvonix/aplic_ext_hl.asp?cod=77"},
      {module::TFrmNmGesdo::kAdjuntar, "http://docs.example:8080/tarvonix/aplic_add_hl.asp?cod=77"},
  };
  // The address has spaces around it and a path of its own. The expected pages keep its scheme,
  // host and port, drop "/portal/inicio.asp" and end in the employee's code, 77.
  DocumentService(402, " http://docs.example:8080/portal/inicio.asp ");
  module::TFrmNmContr& window = OpenOn(402);
  for (const auto& c : cases) {
    // Both rounds share the window and the record, so the first page has to be cleared or the
    // second comparison would see four entries.
    started_.clear();
    AnswerDocuments(c.item, ui::mrOk);
    // False means the document pages have dealt with the click; true, as in
    // OtherCompaniesOrNoServiceAskNothing, means they do not apply.
    EXPECT_FALSE(window.AbrirGestionDocumental());
    EXPECT_EQ(started_, (std::vector<std::string>{"xdg-open", c.page}));
  }
}

TEST_F(DocumentPages, AnHttpsServiceIsOpenedOverHttps) {
  // No port is given here, so the expected page has none either, and the scheme must come from the
  // stored address rather than a fixed "http".
  DocumentService(402, "https://docs.example/portal/");
  module::TFrmNmContr& window = OpenOn(402);
  AnswerDocuments(module::TFrmNmGesdo::kConsultar, ui::mrOk);
  EXPECT_FALSE(window.AbrirGestionDocumental());
  EXPECT_EQ(started_, (std::vector<std::string>{
                          "xdg-open", "https://docs.example/tarvonix/aplic_ext_hl.asp?cod=77"}));
}

TEST_F(DocumentPages, CancellingTheDialogOpensNothing) {
  DocumentService(402, "http://docs.example/");
  module::TFrmNmContr& window = OpenOn(402);
  AnswerDocuments(-1, ui::mrCancel);
  // Cancelling still returns false: the document pages applied to this company, and the person
  // chose to open none of them.
  EXPECT_FALSE(window.AbrirGestionDocumental());
  EXPECT_TRUE(started_.empty());
}

TEST_F(DocumentPages, OtherCompaniesOrNoServiceAskNothing) {
  DocumentService(1, "http://docs.example/");
  module::TFrmNmContr& window = OpenOn(1);
  EXPECT_TRUE(window.AbrirGestionDocumental()) << "company 1 has the service but is not 402";
  // The window stays the same and just the current company changes. The service row belongs to
  // company 1, so each half of the test lacks one of the two conditions. No dialog is scripted, as
  // none should be asked for.
  ui::Application().SetTag(402);
  EXPECT_TRUE(window.AbrirGestionDocumental()) << "company 402 without the service";
  EXPECT_TRUE(started_.empty());
}

}  // namespace

namespace {

// The contract's pictures: the picture row and the image program.
class ContractPictures : public DocumentPages {
 protected:
  // The first value of the first row `sql` reads on the server.
  rt::Variant ServerValue(const std::string& sql) {
    // Reads row 0 without a check, so `sql` must return at least one row; a COUNT(*) query does so
    // even on an empty table.
    return server_->GetRecords("DtsPTemporal", sql, data::TParams()).At(0, 0);
  }
  // The expected start of the image program on picture `key`, in the flattened form of started_:
  // path first, then the arguments in order. The company is fixed at "1", so it suits windows
  // opened on company 1.
  std::vector<std::string> ImageProgram(const std::string& key) {
    return {std::string(ZN_LIB_DIR) + "/zGnImage",
            "1",
            key,
            "ZNmContr",
            "Z",
            "NM",
            module::gStCodUsuaImagen};
  }
};

TEST_F(ContractPictures, AContractWithoutPictureFirstGetsTheDefaultPictureRow) {
  module::TFrmNmContr& window = OpenOn(1);
  suite::gpStPerMod = "S";
  // The small contract of this world would not pass the save rules; the
  // picture's posting is what is shown here.
  Contract().BeforePost = nullptr;
  ASSERT_TRUE(Contract().FieldByName("rmt_imag").IsNull());
  window.SpdBttnGraficaClick(Control<ui::TSpeedButton>("SpdBttnGrafica"));

  // The key is generated during the click, so it is read back from the dataset and then followed
  // through the stored contract, the picture row and the program's arguments, which must agree on
  // it.
  const int64_t key = Contract().FieldByName("rmt_imag").AsInteger();
  EXPECT_GT(key, 0);
  EXPECT_EQ(ServerValue("SELECT RMT_IMAG FROM NM_CONTR WHERE COD_EMPL = 77").AsInteger(), key)
      << "the contract is posted with the new key";
  // One count checks the whole row: company, key, tree fields at 0 and a picture that is not
  // empty. A wrong value in one of them would bring it to 0.
  EXPECT_EQ(ServerValue("SELECT COUNT(*) FROM BI_IMAGE WHERE COD_EMPR = 1 AND RMT_IMAG = " +
                        std::to_string(key) +
                        " AND COD_ARBO = 0 AND RMT_NIVE = 0 AND "
                        "LENGTH(CON_IMAG) > 0")
                .AsInteger(),
            1);
  EXPECT_EQ(started_, ImageProgram(std::to_string(key)));
  // The password reaches the program on its standard input only.
  EXPECT_EQ(inputs_, std::vector<std::string>{suite::gStPassUsua.Reveal()});
  // Handing the password over must not use up the shared copy, which a later start would need
  // again.
  EXPECT_FALSE(suite::gStPassUsua.Empty());
}

TEST_F(ContractPictures, WithoutTheModifyRightNoPictureRowIsMade) {
  module::TFrmNmContr& window = OpenOn(1);
  suite::gpStPerMod = "N";
  window.SpdBttnGraficaClick(Control<ui::TSpeedButton>("SpdBttnGrafica"));
  EXPECT_EQ(ServerValue("SELECT COUNT(*) FROM BI_IMAGE").AsInteger(), 0);
  EXPECT_TRUE(Contract().FieldByName("rmt_imag").IsNull());
  // Browse state shows that the refused click did not leave the contract in edit mode with a
  // change pending.
  EXPECT_EQ(Contract().State(), data::TDataSetState::Browse);
}

TEST_F(ContractPictures, AContractWithAPictureKeepsItAndStartsTheProgramOnIt) {
  // Picture 5 is set on the contract without a row in BI_IMAGE, so a count of 0 after the click
  // proves that none was made. Contract 77 is also in the list, hence the Locate on 78.
  fixtures::InsertContract(*server_, 1, 78, "1", {{"RMT_IMAG", 5}});
  module::TFrmNmContr& window = OpenOn(1);
  ASSERT_TRUE(Contract().Locate("cod_empl", 78, {}));
  window.SpdBttnGraficaClick(Control<ui::TSpeedButton>("SpdBttnGrafica"));
  EXPECT_EQ(ServerValue("SELECT COUNT(*) FROM BI_IMAGE").AsInteger(), 0);
  EXPECT_EQ(started_, ImageProgram("5"));
}

TEST_F(ContractPictures, TheDocumentPagesTakeThePlaceOfThePictures) {
  DocumentService(402, "http://docs.example/");
  module::TFrmNmContr& window = OpenOn(402);
  AnswerDocuments(module::TFrmNmGesdo::kConsultar, ui::mrOk);
  window.SpdBttnGraficaClick(Control<ui::TSpeedButton>("SpdBttnGrafica"));
  // Comparing the whole list also shows that the image program was not started after the page.
  EXPECT_EQ(started_, (std::vector<std::string>{
                          "xdg-open", "http://docs.example/tarvonix/aplic_ext_hl.asp?cod=77"}));
  EXPECT_EQ(ServerValue("SELECT COUNT(*) FROM BI_IMAGE").AsInteger(), 0);
}

}  // namespace

namespace {

// Unlike DocumentPages, this fixture leaves StartProgram as the window set it, so a real process
// is started.
class ProgramStart : public moduletest::ContractWindowWorld {};

TEST_F(ProgramStart, TheInputReachesTheProgramsStandardInput) {
  module::TFrmNmContr& window = Create();
  moduletest::TempDataFolder folder;
  const std::string file = folder.Path() + "/recibido.txt";
  // The shell writes to a temporary name and renames it when finished. The awaited file therefore
  // appears complete; waiting on the file cat writes to could read it while still empty.
  const std::string script = "cat > '" + file + ".tmp' && mv '" + file + ".tmp' '" + file + "'";
  window.StartProgram("/bin/sh", {"-c", script}, "clave-secreta");
  // The program may still be running when StartProgram returns, so the file is polled up to 200
  // times at 10 ms, about two seconds. If it never appears, `received` stays empty and the
  // comparison fails.
  for (int wait = 0; wait < 200 && !std::filesystem::exists(file); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file);
  std::string received;
  std::getline(in, received);
  EXPECT_EQ(received, "clave-secreta");
}

}  // namespace
