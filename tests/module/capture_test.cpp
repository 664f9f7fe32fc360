// The lookup capture dialog as a person meets it: the rows of a lookup's
// statement on the embedded server, incremental search and search by value,
// accepting a row (OK or double click) into the destination fields and the
// button's values, cancelling, the query-by-example filter, and the messages
// about a button's columns, destinations and titles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appserver/SqliteAppServer.h"
#include "data/ClientDataSet.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/Captura.h"
#include "rt/Exception.h"
#include "rt/FormatSettings.h"
#include "rt/StringList.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace {

using fixtures::InsertRow;

// `lines` ("a\nb") as a string list gives its text.
std::string Text(std::string_view lines) {
  // The expected text goes through the same list class as the actual one, so both carry the same
  // line ends and a comparison depends only on the lines.
  rt::TStringList list;
  list.SetText(lines);
  return list.Text();
}

// Each test arms what the person will do with Expect, ExpectFilter or a dialogs_ expectation, and
// only then calls Capturar. The dialogs are modal, so the call does not come back until the armed
// steps have run.
class Capture : public testing::Test {
 protected:
  // Three shifts belong to company 1 and one to company 2, so code 40 appears only when a
  // statement drops or changes the company condition. "Noche" and "Nocturno" share their first
  // three letters, so a search needs the fourth to tell them apart.
  Capture() : server_(fixtures::MemoryServer()) {
    InsertRow(*server_, "NM_TURNO", {{"COD_EMPR", 1}, {"COD_TURN", 10}, {"NOM_TURN", "Mañana"}});
    InsertRow(*server_, "NM_TURNO", {{"COD_EMPR", 1}, {"COD_TURN", 20}, {"NOM_TURN", "Noche"}});
    InsertRow(*server_, "NM_TURNO", {{"COD_EMPR", 1}, {"COD_TURN", 30}, {"NOM_TURN", "Nocturno"}});
    InsertRow(*server_, "NM_TURNO", {{"COD_EMPR", 2}, {"COD_TURN", 40}, {"NOM_TURN", "Otra"}});
    // The destination: a record being inserted with the two fields the
    // button fills.
    destination_.AddField("COD_TURN", data::TFieldType::Integer);
    destination_.AddField("NOM_TURN", data::TFieldType::String, 60);
    destination_.CreateDataSet();
    destination_.SetRemoteServer(server_.get());
    destination_.Append();
    button_.SetName("ZPFTurno");
    button_.SQL().SetText("select cod_turn, nom_turn from nm_turno\nwhere cod_empr = 1");
    button_.Variables().SetText("cod_turn\nnom_turn");
    button_.Destino().SetText("cod_turn\nnom_turn");
    button_.Titulos().SetText("Turno\nDescripción de Turno");
    button_.SetTitulo(" Lista de Valores");
    button_.SetDataSet(&destination_);
  }

  // Expects the dialog and runs `act` on it.
  void Expect(std::function<void(module::TCaptura&)> act) {
    // The step is copied into the handler because it runs later, inside Capturar. It gets captura_
    // itself and not the plain form, so that tests can reach the dialog's own controls and
    // dataset.
    dialogs_.ExpectModal("Captura", [this, act](ui::TForm&) { act(captura_); });
  }
  static void Accept(module::TCaptura& dialog) { dialog.BitBtnAceptar.Click(); }
  // Expects the filter form: the person types `entry` for `field` (none
  // when empty) and presses `button`.
  void ExpectFilter(const std::string& field, const std::string& entry,
                    const char* button = "BtnAceptar") {
    // The strings are captured by value, since the form opens only after this function has
    // returned. The edit box is found by the name "Edt" plus the field, so `field` must be written
    // as the form names it.
    dialogs_.ExpectModal("FrmZQbe", [field, entry, button](ui::TForm& filter) {
      if (!field.empty())
        dynamic_cast<ui::TEdit&>(*filter.FindComponent("Edt" + field)).SetText(entry);
      dynamic_cast<ui::TButton&>(*filter.FindComponent(button)).Click();
    });
  }
  // The codes the grid lists, in order.
  static std::vector<std::string> Codes(module::TCaptura& dialog) {
    // Column 0 is read, so a statement used with this helper has to select the code first.
    std::vector<std::string> codes;
    for (int row = 0; row < dialog.DBGrid1.RowCount(); ++row)
      codes.push_back(dialog.DBGrid1.CellText(row, 0));
    return codes;
  }
  // Reads the dataset's current record, which is the one a search moves to.
  static std::string Current(module::TCaptura& dialog, const char* field) {
    return dialog.CdsTmp.FieldByName(field).AsString();
  }

  // Declared first and so destroyed last: destination_ holds a plain pointer to this server.
  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  data::TClientDataSet destination_{"Destino"};
  suite::TZPField button_;
  module::TCaptura captura_;
};

TEST_F(Capture, ListsTheRowsAndAcceptCopiesTheChosenRow) {
  // The old value is there to be replaced: afterwards the list holds exactly "20" and "Noche",
  // with no trace of "viejo".
  button_.Valores().SetText("viejo");
  Expect([](module::TCaptura& dialog) {
    EXPECT_EQ(dialog.Caption(), " Lista de Valores");
    EXPECT_EQ(Codes(dialog), (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(dialog.CmbCampos.Items().Text(), Text("Turno\nDescripción de Turno"));
    EXPECT_EQ(dialog.CmbCampos.Codigo(), "COD_TURN");
    EXPECT_EQ(dialog.CdsTmp.FieldByName("NOM_TURN").DisplayLabel(), "Descripción de Turno");
    EXPECT_TRUE(dialog.BitBtnAceptar.Enabled());
    // Rows count from 0, so row 1 is code 20.
    dialog.DBGrid1.SetCurrentRow(1);
    Accept(dialog);
  });
  EXPECT_TRUE(captura_.Capturar(button_));
  EXPECT_EQ(destination_.FieldByName("COD_TURN").AsInteger(), 20);
  EXPECT_EQ(destination_.FieldByName("NOM_TURN").AsString(), "Noche");
  EXPECT_EQ(button_.Valores().Text(), Text("20\nNoche"));
  // The dialog's dataset is closed again when the call ends, whatever was chosen.
  EXPECT_FALSE(captura_.CdsTmp.Active());
}

TEST_F(Capture, CancelCopiesNothingAndKeepsTheValues) {
  button_.Valores().SetText("viejo");
  Expect([](module::TCaptura& dialog) { dialog.BitBtn2.Click(); });
  EXPECT_FALSE(captura_.Capturar(button_));
  EXPECT_TRUE(destination_.FieldByName("COD_TURN").IsNull());
  EXPECT_EQ(button_.Valores().Text(), Text("viejo"));
}

TEST_F(Capture, ABrowsingDestinationGetsNothingButTheValuesDo) {
  // Cancelling drops the pending insert, which was the only record. The destination is then
  // browsing and empty, and accepting a row must not start an edit or an insert on it.
  destination_.Cancel();
  Expect([](module::TCaptura& dialog) { Accept(dialog); });
  EXPECT_TRUE(captura_.Capturar(button_));
  EXPECT_TRUE(destination_.IsEmpty());
  EXPECT_EQ(button_.Valores().Text(), Text("10\nMañana"));
}

TEST_F(Capture, WithoutADestinationOnlyTheValuesAreCollected) {
  button_.SetDataSet(nullptr);
  button_.Destino().Clear();
  Expect([](module::TCaptura& dialog) {
    dialog.DBGrid1.SetCurrentRow(2);
    Accept(dialog);
  });
  // The direct call takes the lists one by one and a null destination dataset. With no dataset and
  // no destination lines, the accepted row reaches only the values list.
  EXPECT_TRUE(captura_.EjecutarCaptura(server_.get(), nullptr, button_.SQL(), button_.Variables(),
                                       button_.Destino(), button_.Valores(), button_.Titulos(),
                                       "Plazas"));
  EXPECT_EQ(button_.Valores().Text(), Text("30\nNocturno"));
}

// A key that matches no row stays in the box and leaves the row alone, while a key that cannot
// belong to a number is taken back out.
TEST_F(Capture, IncrementalSearchPositionsOrUndoesTheKey) {
  struct Case {
    const char* Column;
    const char* Typed;
    const char* Row;     // code of the current row afterwards
    const char* Search;  // the search box afterwards
  };
  // "noct" passes "Noche" and stops at "Nocturno" (30), and "NOCH" finds "Noche" (20), so case
  // does not count. "zz" finds nothing and stays on the first row, 10. With "20x" the digits reach
  // 20, then the x is removed and the row stays.
  for (const Case& c : {Case{"NOM_TURN", "noct", "30", "noct"},
                        Case{"NOM_TURN", "NOCH", "20", "NOCH"}, Case{"NOM_TURN", "zz", "10", "zz"},
                        Case{"COD_TURN", "20", "20", "20"}, Case{"COD_TURN", "20x", "20", "20"}}) {
    SCOPED_TRACE(std::string(c.Column) + " / " + c.Typed);
    Expect([&c](module::TCaptura& dialog) {
      dialog.CmbCampos.Choose(dialog.CmbCampos.IndexOfCodigo(c.Column));
      dialog.edtValor.SetText("algo");
      dialog.edtBusqueda.TypeText(c.Typed);
      EXPECT_EQ(Current(dialog, "COD_TURN"), c.Row);
      EXPECT_EQ(dialog.edtBusqueda.Text(), c.Search);
      dialog.BitBtn2.Click();
    });
    // The result is of no interest here, as every case ends by cancelling.
    captura_.Capturar(button_);
  }
}

TEST_F(Capture, ALetterInANumericColumnEmptiesTheValueBox) {
  Expect([](module::TCaptura& dialog) {
    dialog.edtValor.SetText("Noche");
    // No column is chosen first, so the search runs on COD_TURN, where the dialog starts. The
    // letter is refused, and the value box is emptied along with the search box.
    dialog.edtBusqueda.TypeText("a");
    EXPECT_EQ(dialog.edtBusqueda.Text(), "");
    EXPECT_EQ(dialog.edtValor.Text(), "");
    dialog.BitBtn2.Click();
  });
  captura_.Capturar(button_);
}

TEST_F(Capture, SearchByValueAndChoosingAColumnEmptiesTheBoxes) {
  Expect([](module::TCaptura& dialog) {
    // Index 1 is the description column; the search by value looks in the chosen column only.
    dialog.CmbCampos.Choose(1);
    // Typed in lower case, it still finds "Nocturno", and the search box takes over the text.
    dialog.edtValor.SetText("nocturno");
    dialog.SpeedButton1.Click();
    EXPECT_EQ(Current(dialog, "COD_TURN"), "30");
    EXPECT_EQ(dialog.edtBusqueda.Text(), "nocturno");
    // Choosing a column empties both boxes but does not move the row: the accept below still
    // copies "Nocturno".
    dialog.CmbCampos.Choose(0);
    EXPECT_EQ(dialog.edtBusqueda.Text(), "");
    EXPECT_EQ(dialog.edtValor.Text(), "");
    Accept(dialog);
  });
  EXPECT_TRUE(captura_.Capturar(button_));
  EXPECT_EQ(destination_.FieldByName("NOM_TURN").AsString(), "Nocturno");
}

TEST_F(Capture, DoubleClickAcceptsARowAndDoesNothingOnAnEmptyList) {
  Expect([](module::TCaptura& dialog) {
    dialog.DBGrid1.SetCurrentRow(2);
    // The handler is called directly, as the grid does on a double click; no button is pressed.
    dialog.DBGrid1.OnDblClick(dialog.DBGrid1);
  });
  EXPECT_TRUE(captura_.Capturar(button_));
  EXPECT_EQ(destination_.FieldByName("COD_TURN").AsInteger(), 30);

  // Added as a line after the WHERE part, so it narrows the company's rows. The highest code is
  // 30, so none is left.
  button_.SQL().Add("and cod_turn > 100");
  Expect([](module::TCaptura& dialog) {
    EXPECT_FALSE(dialog.BitBtnAceptar.Enabled());
    dialog.DBGrid1.OnDblClick(dialog.DBGrid1);
    // mrNone means that the dialog is still open, so the step has to cancel it for the call to
    // return.
    EXPECT_EQ(dialog.ModalResult(), ui::mrNone);
    dialog.BitBtn2.Click();
  });
  EXPECT_FALSE(captura_.Capturar(button_));
}

TEST_F(Capture, TheFilterFormComesFirstWhenTheButtonAsksForIt) {
  // A Tag of 1 on the button makes the filter form come before the dialog, so the filter must be
  // armed first.
  button_.SetTag(1);
  // The star stands for the rest of the text: "no*" keeps "Noche" and "Nocturno" and drops
  // "Mañana". Company 2's row stays out because the filter adds to the statement's own condition.
  ExpectFilter("NOM_TURN", "no*");
  Expect([](module::TCaptura& dialog) {
    EXPECT_EQ(Codes(dialog), (std::vector<std::string>{"20", "30"}));
    dialog.BitBtn2.Click();
  });
  captura_.Capturar(button_);

  // The person's text becomes a quoted literal: its quote cannot end it.
  ExpectFilter("NOM_TURN", "x' OR '1'='1");
  // If the typed quote ended the literal, the OR part would hold for every row and the list would
  // fill. An empty list shows that the entry was compared as one name.
  Expect([](module::TCaptura& dialog) {
    EXPECT_TRUE(Codes(dialog).empty());
    dialog.BitBtn2.Click();
  });
  captura_.Capturar(button_);
}

TEST_F(Capture, CancellingTheFilterLeavesAnEmptyListWithTheTitles) {
  button_.SetTag(1);
  // With an empty field name nothing is typed; only the cancel button is pressed.
  ExpectFilter("", "", "BtnCancelar");
  Expect([](module::TCaptura& dialog) {
    // Cancelling the filter does not cancel the capture. The dialog opens without rows, but its
    // columns are known, so the titles still fill the combo.
    EXPECT_TRUE(Codes(dialog).empty());
    EXPECT_FALSE(dialog.BitBtnAceptar.Enabled());
    EXPECT_EQ(dialog.CmbCampos.Items().Text(), Text("Turno\nDescripción de Turno"));
    dialog.BitBtn2.Click();
  });
  EXPECT_FALSE(captura_.Capturar(button_));
}

TEST_F(Capture, ARefusedFilterEntryIsShownAndTheDialogStillOpens) {
  button_.SetTag(1);
  ExpectFilter("COD_TURN", "abc");
  // COD_TURN is an integer field, so "abc" cannot be converted. The error is shown between the two
  // forms, and the dialog then opens with an empty list and not with all rows.
  dialogs_.ExpectError("'abc' is not a valid integer value");
  Expect([](module::TCaptura& dialog) {
    EXPECT_TRUE(Codes(dialog).empty());
    dialog.BitBtn2.Click();
  });
  EXPECT_FALSE(captura_.Capturar(button_));
}

TEST_F(Capture, StatementsWithAndWithoutWhereOpen) {
  struct Case {
    const char* Sql;
    std::vector<std::string> Codes;
  };
  // The first case has no company condition and so lists both companies' rows. The second has its
  // WHERE in the middle of a line, not at the start of one.
  for (const Case& c :
       {Case{"select cod_turn, nom_turn from nm_turno", {"10", "20", "30", "40"}},
        Case{"select cod_turn, nom_turn\nfrom nm_turno where cod_empr = 2", {"40"}},
        // The word inside a column name does not make a WHERE part.
        Case{"select cod_turn, nom_turn as nowhere_name from nm_turno\norder by cod_turn desc",
             {"40", "30", "20", "10"}}}) {
    SCOPED_TRACE(c.Sql);
    button_.SQL().SetText(c.Sql);
    Expect([&c](module::TCaptura& dialog) {
      EXPECT_EQ(Codes(dialog), c.Codes);
      dialog.BitBtn2.Click();
    });
    captura_.Capturar(button_);
  }
}

// Both lists are checked before the first write, so one bad line leaves the record and the old
// values as they were, even when another line is good.
TEST_F(Capture, FaultsOfVariablesAndDestinationsWriteNothingAndRefuse) {
  struct Case {
    const char* Variables;
    const char* Destino;
    const char* Message;
  };
  // Lines count from 1 in the messages, and a line of blanks counts as empty. In the last case two
  // variables meet a single destination, so the absent second line is reported as empty too.
  for (const Case& c :
       {Case{"cod_turn\n  \n", "cod_turn\nnom_turn", "[Error en VARIABLES][Linea (2) vacia ]"},
        Case{"cod_turn\ncod_xxxx", "cod_turn\nnom_turn",
             "[Error en VARIABLES][no existe variable <COD_XXXX> en Query ]"},
        Case{"cod_turn\nnom_turn", "\nnom_turn", "[Error en DESTINO][Linea (1) vacia ]"},
        Case{"cod_turn\nnom_turn", "cod_turn", "[Error en DESTINO][Linea (2) vacia ]"}}) {
    SCOPED_TRACE(c.Message);
    // A new record for each case, so that the null checks below cannot be met or spoilt by what an
    // earlier case left.
    destination_.Cancel();
    destination_.Append();
    button_.Variables().SetText(c.Variables);
    button_.Destino().SetText(c.Destino);
    button_.Valores().SetText("viejo");
    Expect([](module::TCaptura& dialog) { Accept(dialog); });
    dialogs_.ExpectMessageBox(c.Message);
    EXPECT_FALSE(captura_.Capturar(button_));
    EXPECT_EQ(button_.Valores().Text(), Text("viejo"));
    EXPECT_TRUE(destination_.FieldByName("COD_TURN").IsNull());
    EXPECT_TRUE(destination_.FieldByName("NOM_TURN").IsNull());
  }
}

TEST_F(Capture, ADestinationThatDoesNotExistIsShownAndNothingIsWritten) {
  button_.Destino().SetText("cod_turn\nnom_nada");
  Expect([](module::TCaptura& dialog) {
    // RunUserAction answers false when the action raises, and the error is shown to the person.
    // The accept has not closed the dialog, so the step cancels it.
    EXPECT_FALSE(ui::Application().RunUserAction([&] { Accept(dialog); }));
    dialog.BitBtn2.Click();
  });
  dialogs_.ExpectError("Destino: Field 'NOM_NADA' not found");
  EXPECT_FALSE(captura_.Capturar(button_));
  // cod_turn exists and comes first, but it is not written either, because the missing nom_nada is
  // found before any copying.
  EXPECT_TRUE(destination_.FieldByName("COD_TURN").IsNull());
}

TEST_F(Capture, TitlesThatDoNotMatchTheColumnsAreReported) {
  // One title for two columns. The message comes twice, once when the list is armed and once when
  // it is run, so both must be expected.
  button_.Titulos().SetText("Turno");
  dialogs_.ExpectMessageBox("[Error en TITULOS][Falta definicion de titulos]");  // armed
  dialogs_.ExpectMessageBox("[Error en TITULOS][Falta definicion de titulos]");  // run
  Expect([](module::TCaptura& dialog) {
    // A column left without a title goes by its field name, in the grid's label and in the combo
    // alike.
    EXPECT_EQ(dialog.CdsTmp.FieldByName("NOM_TURN").DisplayLabel(), "NOM_TURN");
    EXPECT_EQ(dialog.CmbCampos.Items().Text(), Text("Turno\nNOM_TURN"));
    dialog.BitBtn2.Click();
  });
  captura_.Capturar(button_);
}

TEST_F(Capture, TheLookUpFieldValueIsKeptAndAMissingOneIsReported) {
  // Lower case on purpose: the field is found whatever the case of its name. The first row is
  // accepted, so the kept value is that of code 10.
  button_.SetLookUpField("nom_turn");
  Expect([](module::TCaptura& dialog) { Accept(dialog); });
  EXPECT_TRUE(captura_.Capturar(button_));
  EXPECT_EQ(button_.ValorLookUp(), "Mañana");

  // Starts a new record so that the final check sees the second accept's value and not the first
  // one's.
  destination_.Cancel();
  destination_.Append();
  // A wrong look-up field is only reported, twice, and does not stop the accept: the call still
  // answers true and the row is copied.
  button_.SetLookUpField("COD_NADA");
  Expect([](module::TCaptura& dialog) { Accept(dialog); });
  dialogs_.ExpectMessage(
      " Error de parametrización de componente [ZPFTurno] campo LookUpField [COD_NADA] no "
      "encontrado en query de consulta ",
      ui::TMsgDlgType::Error, ui::mbOK, ui::mrOk);
  dialogs_.ExpectMessage(
      " Error de parametrización de componente [ZPFTurno] campo LookUpField [COD_NADA] no "
      "encontrado en query de consulta ",
      ui::TMsgDlgType::Error, ui::mbOK, ui::mrOk);
  EXPECT_TRUE(captura_.Capturar(button_));
  EXPECT_EQ(destination_.FieldByName("NOM_TURN").AsString(), "Mañana");
}

TEST_F(Capture, AFailingStatementEndsTheCallBeforeTheDialog) {
  button_.SQL().SetText("select cod_turn, nom_turn from no_such_table");
  button_.Valores().SetText("viejo");
  // No dialog is armed, because the statement fails while it is being opened. The error goes to
  // the caller, with the dataset closed and the old values untouched.
  EXPECT_THROW(captura_.Capturar(button_), rt::Exception);
  EXPECT_FALSE(captura_.CdsTmp.Active());
  EXPECT_EQ(button_.Valores().Text(), Text("viejo"));
}

TEST_F(Capture, ABlankShortDateFormatBecomesDayMonthYear) {
  // Format settings are shared by the whole process, so the earlier ones are kept here and put
  // back at the end for the tests that follow.
  const rt::FormatSettings previous = rt::GetFormatSettings();
  rt::FormatSettings blank = previous;
  // Two spaces rather than an empty text, to show that blanks count as no format.
  blank.ShortDateFormat = "  ";
  rt::SetFormatSettings(blank);
  Expect([](module::TCaptura& dialog) { dialog.BitBtn2.Click(); });
  captura_.Capturar(button_);
  EXPECT_EQ(rt::GetFormatSettings().ShortDateFormat, "dd/MM/yyyy");
  rt::SetFormatSettings(previous);
}

}  // namespace
