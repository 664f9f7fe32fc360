// The suite's smaller components on the in-memory server: the dialog
// function, translation, the level dialog, attachments and the code and date
// editors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SuiteWorld.h"
#include "fixtures/ui_Dialogs.h"
#include "rt/Exception.h"
#include "suite/AdjButton.h"
#include "suite/FrmFormaMaestro.h"
#include "suite/SClientDataSet.h"
#include "suite/SharedValues.h"
#include "suite/ZMessageDlg.h"
#include "suite/ZNivel.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace {

namespace fs = std::filesystem;

// The result is the index in the caption list, not a button constant: 1 is "Cancelar" and 0 is
// "Aceptar". The expectations are answered in the order they were queued, and the question text
// must match exactly, line break included.
TEST(ZMessageDlg, ReturnsThePositionOfThePressedCaption) {
  fixtures::TestDialogs dialogs;
  const std::string question = "El Empleado posee 2 Contrato(s) activo(s)\r\n¿Desea continuar? ";
  dialogs.ExpectChoice(question, 1).ExpectChoice(question, 0);
  EXPECT_EQ(suite::ZMessageDlg(question, 0, {"Aceptar", "Cancelar"}), 1);
  EXPECT_EQ(suite::ZMessageDlg(question, 0, {"Aceptar", "Cancelar"}), 0);
}

// The provider name is "DtsP" plus the name without its Qry or Cds prefix, and the prefix is
// matched in lower case too. "TmpLista" has neither, so the whole name is used.
TEST(SClientDataSet, TakesItsProviderFromItsNameAndAppliesAtOnce) {
  const struct {
    const char* name;
    const char* provider;
  } cases[] = {{"QryNmContr", "DtsPNmContr"},
               {"CdsTipRete", "DtsPTipRete"},
               {"qryGnEmpre", "DtsPGnEmpre"},
               {"TmpLista", "DtsPTmpLista"}};
  for (const auto& c : cases) {
    suite::SClientDataSet dataSet(c.name);
    EXPECT_EQ(dataSet.ProviderName(), c.provider);
    EXPECT_TRUE(dataSet.AutoApply());
  }
}

TEST(Traducir, GivesTheInstallationsCaptionsAndKeepsTheOthers) {
  auto server = suitetest::SuiteServer();
  // A row is keyed by form and component. The form's own caption uses the form name as component,
  // and a field's label uses "DataSet.Field" under the name of its module.
  const struct {
    const char* form;
    const char* component;
    const char* text;
  } rows[] = {
      {"frmFormaMaestro", "frmFormaMaestro", "Maestro"},
      {"frmFormaMaestro", "SpBExcel", "Hoja de cálculo"},
      {"frmFormaMaestro", "LogGeneral1", "Bitácora"},
      {"OtraForma", "SpBQbe", "No es de esta forma"},
      {"DtmNmContr", "QryNmContr.COD_EMPL", "Código del Empleado"},
  };
  for (const auto& r : rows)
    fixtures::InsertRow(*server, "GN_TRADU",
                        {{"NOM_FORM", r.form}, {"NOM_COMP", r.component}, {"TEX_TRAD", r.text}});
  suite::TfrmFormaMaestro form;
  form.SetCaption("Forma Maestra");
  form.Traducir(form);
  // The rows are already stored, but the form has no server to read them from, so the built-in
  // caption has to survive.
  EXPECT_EQ(form.SpBExcel.Caption(), "Excel") << "without a connection nothing changes";

  form.DCOMCnction.Attach(*server);
  form.Traducir(form);
  EXPECT_EQ(form.Caption(), "Maestro");
  EXPECT_EQ(form.SpBExcel.Caption(), "Hoja de cálculo");
  EXPECT_EQ(form.LogGeneral1.Caption(), "Bitácora");
  // The row for SpBQbe belongs to OtraForma. Matching on the component name alone would wrongly
  // change this caption.
  EXPECT_EQ(form.SpBQbe.Caption(), "Consultar");

  suite::SClientDataSet contracts("QryNmContr");
  contracts.AddField("COD_EMPL", data::TFieldType::Float).SetDisplayLabel("Empleado");
  contracts.AddField("NRO_CONT", data::TFieldType::String, 12).SetDisplayLabel("Contrato");
  // The second overload translates field labels of the listed data sets under the module name
  // given. NRO_CONT has no row and keeps its label.
  form.Traducir("DtmNmContr", {&contracts});
  EXPECT_EQ(contracts.FieldByName("COD_EMPL").DisplayLabel(), "Código del Empleado");
  EXPECT_EQ(contracts.FieldByName("NRO_CONT").DisplayLabel(), "Contrato");
}

// Level 3 is the capture level, so a node at level 3 or deeper may be chosen. Node 200 is at level
// 2 and is refused with a message while the dialog stays open; node 301 is at level 3 and is
// accepted by double click.
TEST(ZNivel, ChoosesANodeAtOrBelowTheCaptureLevel) {
  auto server = suitetest::SuiteServer();
  suitetest::InsertThreeLevelTree(*server);
  suite::TZNivel button;
  button.SetRemoteServer(server.get());
  button.SetNivelCaptura(3);

  fixtures::TestDialogs dialogs;
  // This callback plays the person inside the modal dialog. Both the dialog and the message it
  // provokes have to be queued before EjecutarFrmNiveles, which returns after the dialog has
  // closed.
  dialogs.ExpectModal("FrmNiveles", [](ui::TForm& f) {
    auto& tree = dynamic_cast<ui::TTreeView&>(*f.FindComponent("TrvNiveles"));
    tree.SetFocusedNode(tree.FindNode(200));
    dynamic_cast<ui::TButton&>(*f.FindComponent("BtnAceptar")).Click();
    EXPECT_EQ(f.ModalResult(), ui::mrNone) << "a level-2 node is above the capture level";
    tree.SetFocusedNode(tree.FindNode(301));
    tree.DblClick();
  });
  dialogs.ExpectMessageBox("Seleccione una dependencia del nivel 3 o de un nivel inferior.");
  button.EjecutarFrmNiveles(1, 1, "BI");
  EXPECT_TRUE(button.Seleccionado());
  EXPECT_EQ(button.NivelSeleccionado(), 301);

  // Seleccionado describes the last run: cancelling must reset it although 301 was chosen before.
  dialogs.ExpectModal("FrmNiveles", [](ui::TForm& f) {
    dynamic_cast<ui::TButton&>(*f.FindComponent("BtnCancelar")).Click();
  });
  button.EjecutarFrmNiveles(1, 1, "BI");
  EXPECT_FALSE(button.Seleccionado());
}

TEST(AdjButton, StoresAFileOfTheRecordAndWritesItBack) {
  auto server = suitetest::SuiteServer();
  // Two records are needed to show that attachments belong to one record and do not show under its
  // neighbour.
  fixtures::InsertContract(*server, 1, 10, "1");
  fixtures::InsertContract(*server, 1, 11, "1");
  suite::SClientDataSet contracts("QryNmContr");
  contracts.SetRemoteServer(server.get());
  contracts.Open();

  std::string folder = (fs::temp_directory_path() / "adj_test_XXXXXX").string();
  folder = mkdtemp(folder.data());
  const std::string source = folder + "/contrato firmado.pdf";
  // The explicit length of 13 keeps the bytes after the embedded NUL; built from the bare literal,
  // the string would end after "%PDF". The NUL, the 0xFF and the CR LF would expose any text
  // conversion on the way to the server and back.
  const std::string bytes("%PDF\0\x01\xff fin\r\n", 13);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the button reads it.
  std::ofstream(source, std::ios::binary) << bytes;

  suite::TAdjButton button;
  button.SetDataset(&contracts);
  button.SetTable("NM_CONTR");
  button.SetPrograma("ZNmContr");
  button.SetRemoteServer(server.get());
  EXPECT_THROW(button.Adjuntar(), rt::Exception) << "without ModAdjuntos";
  button.SetModAdjuntos(true);

  fixtures::TestDialogs dialogs;
  // The button takes the record from the data set's current position, so each step first locates
  // the employee it is about.
  ASSERT_TRUE(contracts.Locate("COD_EMPL", 10.0));
  dialogs.ExpectOpenFile(source);
  EXPECT_TRUE(button.Adjuntar());
  const auto stored = button.Adjuntos();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Nombre, "contrato firmado.pdf");

  const std::string copy = folder + "/copia.pdf";
  // Abrir asks for a target file, writes the stored bytes there and returns the path chosen.
  dialogs.ExpectSaveFile(copy);
  EXPECT_EQ(button.Abrir(stored[0].Id), copy);
  std::ifstream in(copy, std::ios::binary);
  std::ostringstream back;
  back << in.rdbuf();
  EXPECT_EQ(back.str(), bytes);

  ASSERT_TRUE(contracts.Locate("COD_EMPL", 11.0));
  EXPECT_TRUE(button.Adjuntos().empty());
  // The id is valid, but the current record is employee 11. Abrir must check the owner of the file
  // and not just look up its id.
  EXPECT_THROW(button.Abrir(stored[0].Id), rt::Exception) << "another record's file";

  ASSERT_TRUE(contracts.Locate("COD_EMPL", 10.0));
  button.Eliminar(stored[0].Id);
  EXPECT_TRUE(button.Adjuntos().empty());
  fs::remove_all(folder);
}

TEST(CodeAndDateEditors, StoreTheCodeOfTheCaptionAndThePickedDate) {
  suite::SClientDataSet contracts("CdsContratos");
  contracts.AddField("TIP_CONT", data::TFieldType::String, 1);
  contracts.AddField("FEC_VENC", data::TFieldType::DateTime);
  contracts.CreateDataSet();
  contracts.Append();
  contracts.FieldByName("TIP_CONT").SetAsString("F");
  contracts.Post();
  data::TDataSource source(&contracts);

  suite::TDBCmbCodigoBox combo;
  combo.Items().Assign({"Indefinido", "Fijo"});
  // Items and Codigos are parallel lists: position 1 pairs "Fijo" with "F", which is why the
  // stored "F" selects index 1.
  combo.Codigos().Assign({"I", "F"});
  combo.SetDataSource(&source);
  combo.SetDataField("TIP_CONT");
  EXPECT_EQ(combo.ItemIndex(), 1);
  // Choosing by hand writes the code "I" to the field, not the caption "Indefinido".
  combo.Choose(0);
  EXPECT_EQ(contracts.FieldByName("TIP_CONT").AsString(), "I");
  // Posting returns the data set to browsing, so the Edit state checked after the picker can come
  // from the picker alone.
  contracts.Post();

  suite::TZsFecha picker;
  picker.SetDataSource(&source);
  picker.SetDatField("FEC_VENC");
  fixtures::TestDialogs dialogs;
  dialogs.ExpectModal("FrmCalendario", [](ui::TForm& f) {
    dynamic_cast<ui::TDateTimePicker&>(*f.FindComponent("DtpFecha"))
        .ChooseDate(rt::EncodeDate(2025, 3, 31));
    dynamic_cast<ui::TButton&>(*f.FindComponent("BtnAceptar")).Click();
  });
  picker.Click();
  EXPECT_EQ(contracts.State(), data::TDataSetState::Edit);
  EXPECT_EQ(contracts.FieldByName("FEC_VENC").AsDateTime().Value,
            rt::EncodeDate(2025, 3, 31).Value);
}

// The code combo shows the caption of the field's code whenever the record,
// the captions or the codes change, and nothing for a code it does not know.
TEST(CodeAndDateEditors, TheCodeComboFollowsItsItemsAndCodes) {
  suite::SClientDataSet contracts("CdsContratos");
  contracts.AddField("TIP_CONT", data::TFieldType::String, 1);
  contracts.CreateDataSet();
  // Three records: a code the combo will know, one it learns later, and a third left null because
  // the empty string skips the assignment.
  for (const char* type : {"F", "X", ""}) {
    contracts.Append();
    if (*type) contracts.FieldByName("TIP_CONT").SetAsString(type);
    contracts.Post();
  }
  contracts.First();
  data::TDataSource source(&contracts);
  suite::TDBCmbCodigoBox combo;
  combo.SetDataSource(&source);
  combo.SetDataField("TIP_CONT");
  combo.Items().Assign({"Fijo", "Indefinido"});
  combo.Codigos().Assign({"F", "I"});
  EXPECT_EQ(combo.Text(), "Fijo") << "items and codes given after the binding";
  // Replacing "F" by "Z" leaves the current record's code unknown, so the selection must go at
  // once, without moving the record.
  combo.Codigos().SetStrings(0, "Z");
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), "");
  // AddItem extends both lists together, giving the codes Z, I, X; the next record holds X and
  // shows "Otro".
  combo.AddItem("Otro", "X");
  contracts.Next();
  EXPECT_EQ(combo.Text(), "Otro");
  combo.Codigos().Assign({"F", "I", "Y"});
  EXPECT_EQ(combo.Text(), "") << "the record's code X is no longer known";
  contracts.Next();
  EXPECT_EQ(combo.ItemIndex(), -1) << "a null code";
  EXPECT_EQ(combo.Text(), "");

  // This selector is not bound to a field: SetCodigo picks the item whose code matches, and Codigo
  // reads back the code of the chosen item.
  suite::TZsCmbCodigo companies;
  companies.AddItem("Alfa Ltda.", "3");
  companies.AddItem("Zeta S.A.", "7");
  companies.SetCodigo("7");
  EXPECT_EQ(companies.Text(), "Zeta S.A.");
  EXPECT_EQ(companies.Codigo(), "7");
  companies.Clear();
  EXPECT_EQ(companies.Text(), "") << "a cleared selector shows no company";
  EXPECT_EQ(companies.Codigo(), "");
}

}  // namespace
