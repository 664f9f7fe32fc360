/*
 * Runs the Qt view against forms built in memory and checks both directions: events sent to a
 * widget must reach the control and its data field, and changes made to a control or data set must
 * show in the widget. A test builds its form, lays a view over it and finds the widget that stands
 * for a control through the WidgetOf helper. Keys are delivered synchronously, so results can be
 * read on the next line. Modal dialogs block their caller, so the dialog tests queue the person's
 * action on a zero timer before they open one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <set>

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "fixtures/QtEnvironment.h"
#include "fixtures/ui_Dialogs.h"
#include "qtview/FormView.h"
#include "qtview/QtDialogs.h"
#include "rt/Exception.h"
#include "ui/DBGrid.h"
#include "ui/DataControls.h"

namespace {

using namespace ui;

// Qt needs its application object before the first widget is made, so a test that builds a view
// calls this first, either directly or through DemoForm's constructor.
QApplication& App() {
  return fixtures::QtApp();
}

// A demo window: a page control whose first page holds the grid and whose
// second holds the editors of the current contract; a third page is hidden.
struct DemoForm {
  // The order of these members matters. The source takes the data set's address and the references
  // below are made from the form, so each must follow what it uses; on destruction the form goes
  // first, while the source and data set its controls are bound to still exist.
  data::TDataSet contracts{"QryNmContr"};
  data::TDataSource source{&contracts};
  TForm form;
  // The last argument is the parent, which decides where the widget appears: the sheets stand in
  // the page control, the grid on the first sheet and the editors on the second.
  TPageControl& pages = form.CreateIn<TPageControl>("PageControl1", form);
  TTabSheet& listPage = form.CreateIn<TTabSheet>("TbSLista", pages);
  TTabSheet& dataPage = form.CreateIn<TTabSheet>("TbSInformacion", pages);
  TTabSheet& hiddenPage = form.CreateIn<TTabSheet>("TbSNiveles", pages);
  TDBGrid& grid = form.CreateIn<TDBGrid>("DBGFrm", listPage);
  TLabel& label = form.CreateIn<TLabel>("Label18", dataPage);
  TDBEdit& nombre = form.CreateIn<TDBEdit>("DBEnom_empl", dataPage);
  TDBRadioGroup& tipo = form.CreateIn<TDBRadioGroup>("DbRdGrpTIP_CONT", dataPage);
  TDBCheckBox& activo = form.CreateIn<TDBCheckBox>("DBChBxIndActi", dataPage);

  DemoForm() {
    App();
    form.SetCaption("Contratos");
    listPage.SetCaption("Lista");
    dataPage.SetCaption("Información");
    hiddenPage.SetCaption("Niveles");
    hiddenPage.SetTabVisible(false);
    label.SetCaption("Nombre");

    contracts.AddField("cod_empl", data::TFieldType::Integer);
    contracts.AddField("nom_empl", data::TFieldType::String, 20);
    contracts.AddField("tip_cont", data::TFieldType::String, 1);
    contracts.AddField("ind_acti", data::TFieldType::String, 1);
    contracts.Open();
    // The first two rows differ in every column, so a move from Ana to Luis must change the edit,
    // the radio button and the check box together.
    const std::vector<std::tuple<int, const char*, const char*, const char*>> rows = {
        {10, "Ana", "I", "A"}, {20, "Luis", "F", "I"}, {30, "Marta", "I", "A"}};
    for (const auto& [code, name, type, active] : rows) {
      contracts.Append();
      contracts.FieldByName("cod_empl").SetAsInteger(code);
      contracts.FieldByName("nom_empl").SetAsString(name);
      contracts.FieldByName("tip_cont").SetAsString(type);
      contracts.FieldByName("ind_acti").SetAsString(active);
      contracts.Post();
    }
    contracts.First();

    grid.SetDataSource(&source);
    grid.AddColumn("cod_empl").SetTitle("Empleado");
    grid.AddColumn("nom_empl").SetTitle("Nombre");
    nombre.SetDataSource(&source);
    nombre.SetDataField("nom_empl");
    // Items and values pair by position: button 0, Indefinido, stands for "I" and button 1, Fijo,
    // for "F".
    tipo.Items().Assign({"Indefinido", "Fijo"});
    tipo.Values().Assign({"I", "F"});
    tipo.SetDataSource(&source);
    tipo.SetDataField("tip_cont");
    activo.SetCaption("Activo");
    // Here "I" means unchecked, although the same letter in tip_cont selects the first radio
    // button. Ana's "A" makes the box start checked.
    activo.SetValueChecked("A");
    activo.SetValueUnchecked("I");
    activo.SetDataSource(&source);
    activo.SetDataField("ind_acti");
  }

  data::TField& Field(const char* name) { return contracts.FieldByName(name); }
};

// Finds the widget the view made for a control and casts it to the expected Qt class. A missing
// widget or one of another class is reported under the control's name and comes back as null,
// because EXPECT does not end the test.
template <class W>
W* WidgetOf(const qtview::FormView& view, const TComponent& control) {
  auto* widget = dynamic_cast<W*>(view.WidgetOf(control));
  EXPECT_NE(widget, nullptr) << control.Name();
  return widget;
}

// Sends one key press per character with key code 0, so the character travels in the event's text
// alone. The widget need not have the focus, and it has handled each key before the next one is
// sent.
void TypeKeys(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
  }
}

// Carries the Return key code and no text. A line edit takes it as the end of the edit, a memo as
// a line break.
void PressEnter(QWidget* widget) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

TEST(FormView, DemoFormRendersAndSavesANonBlankPng) {
  DemoForm f;
  qtview::FormView view(f.form);
  view.Widget()->resize(640, 480);
  view.Widget()->show();

  auto* tabs = WidgetOf<QTabWidget>(view, f.pages);
  // The hidden page still counts: it keeps index 2 and just has its tab hidden, so page indexes
  // match on both sides.
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(1), "Información");
  EXPECT_FALSE(tabs->isTabVisible(2));
  auto* table = WidgetOf<QTableView>(view, f.grid);
  EXPECT_EQ(table->model()->rowCount(), 3);
  EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString(), "Nombre");
  // Row 2, column 1 is the third record's name. The table reads it while the data set stays on
  // Ana, which the edit's text confirms.
  EXPECT_EQ(table->model()->index(2, 1).data().toString(), "Marta");
  EXPECT_EQ(WidgetOf<QLineEdit>(view, f.nombre)->text(), "Ana");
  EXPECT_EQ(view.Widget()->windowTitle(), "Contratos");

  QTemporaryDir dir;
  std::string path = dir.filePath("contratos.png").toStdString();
  ASSERT_TRUE(view.SavePng(path));
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  // Samples every fourth pixel both ways, 160 by 120 points for a 640 by 480 picture. A blank
  // picture would give a single colour, so more than four means that something was drawn.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 4u);
}

TEST(FormView, EditingAWidgetWritesTheField) {
  DemoForm f;
  qtview::FormView view(f.form);
  auto* edit = WidgetOf<QLineEdit>(view, f.nombre);
  edit->clear();
  TypeKeys(edit, "Pedro");
  // Return finishes the edit in a QLineEdit, so the field is read after it and not straight after
  // the typing.
  PressEnter(edit);
  EXPECT_EQ(f.Field("nom_empl").AsString(), "Pedro");
  // The write put the data set in edit state by itself, and the record is still waiting for its
  // Post.
  EXPECT_EQ(f.contracts.State(), data::TDataSetState::Edit);

  auto radio = WidgetOf<QWidget>(view, f.tipo)->findChildren<QRadioButton*>();
  ASSERT_EQ(radio.size(), 2);
  // Ana starts with "I", the first button, so a click on the second must write its paired value
  // "F".
  radio[1]->click();
  EXPECT_EQ(f.Field("tip_cont").AsString(), "F");

  WidgetOf<QCheckBox>(view, f.activo)->click();
  EXPECT_EQ(f.Field("ind_acti").AsString(), "I");

  auto* table = WidgetOf<QTableView>(view, f.grid);
  // Writing a cell of another row must first move the data set there. Model rows count from 0 and
  // RecNo from 1, so row 1 is record 2; the edit follows to the new record and shows its new name.
  table->model()->setData(table->model()->index(1, 1), "Luisa");
  EXPECT_EQ(f.contracts.RecNo(), 2);
  EXPECT_EQ(f.Field("nom_empl").AsString(), "Luisa");
  EXPECT_EQ(edit->text(), "Luisa");
}

TEST(FormView, KeyPressHandlerFiltersTypedKeys) {
  DemoForm f;
  // The handler gets the key by reference: 0 swallows it and another character replaces it. Of
  // "a1b2", a becomes A, 1 and 2 are dropped and b passes, which leaves "Ab".
  f.nombre.OnKeyPress = [](TCustomEdit&, char& key) {
    if (key >= '0' && key <= '9') key = 0;
    if (key == 'a') key = 'A';
  };
  qtview::FormView view(f.form);
  auto* edit = WidgetOf<QLineEdit>(view, f.nombre);
  edit->clear();
  TypeKeys(edit, "a1b2");
  PressEnter(edit);
  EXPECT_EQ(f.Field("nom_empl").AsString(), "Ab");
}

TEST(FormView, RefusedInputShowsTheErrorAndTheOldValue) {
  DemoForm f;
  // The validator already sees the new value through the field, and its exception refuses that
  // value.
  f.Field("nom_empl").OnValidate = [](data::TField& field) {
    if (field.AsString() == "X") throw rt::Exception("Nombre no valido");
  };
  fixtures::TestDialogs dialogs;
  // The expectation must stand before the typing, because the error is shown while PressEnter is
  // still running.
  dialogs.ExpectError("Nombre no valido");
  qtview::FormView view(f.form);
  auto* edit = WidgetOf<QLineEdit>(view, f.nombre);
  edit->clear();
  TypeKeys(edit, "X");
  PressEnter(edit);
  // The refusal has to restore both sides: the field keeps Ana and the widget drops the X the
  // person typed.
  EXPECT_EQ(f.Field("nom_empl").AsString(), "Ana");
  EXPECT_EQ(edit->text(), "Ana");
}

TEST(FormView, ModelChangesShowInTheWidgets) {
  DemoForm f;
  qtview::FormView view(f.form);
  auto* table = WidgetOf<QTableView>(view, f.grid);

  // One move of the data set must refresh all the bound widgets. The grid's current row becomes 1,
  // the second record, where the type is "F" and the activity "I".
  f.contracts.Next();
  EXPECT_EQ(WidgetOf<QLineEdit>(view, f.nombre)->text(), "Luis");
  EXPECT_EQ(table->currentIndex().row(), 1);
  auto radio = WidgetOf<QWidget>(view, f.tipo)->findChildren<QRadioButton*>();
  EXPECT_TRUE(radio[1]->isChecked());
  EXPECT_EQ(WidgetOf<QCheckBox>(view, f.activo)->checkState(), Qt::Unchecked);

  f.contracts.Edit();
  f.Field("nom_empl").SetAsString("Luis Alberto");
  // The table shows the new name before the Post, so it follows the field itself and not just the
  // saved record.
  EXPECT_EQ(table->model()->index(1, 1).data().toString(), "Luis Alberto");
  f.contracts.Post();

  auto* tabs = WidgetOf<QTabWidget>(view, f.pages);
  f.hiddenPage.SetTabVisible(true);
  EXPECT_TRUE(tabs->isTabVisible(2));
  f.pages.SetActivePage(&f.dataPage);
  EXPECT_EQ(tabs->currentIndex(), 1);
  f.label.SetCaption("Cargo / Rango");
  EXPECT_EQ(WidgetOf<QLabel>(view, f.label)->text(), "Cargo / Rango");
  f.nombre.SetEnabled(false);
  EXPECT_FALSE(view.WidgetOf(f.nombre)->isEnabled());
  // A hidden column leaves the Qt model altogether, so the count drops from 2 to 1. This differs
  // from a hidden tab, which keeps its place.
  f.grid.Column(0).SetVisible(false);
  EXPECT_EQ(table->model()->columnCount(), 1);
  // The buttons are looked up again because the list taken earlier still holds the two old ones.
  f.tipo.Items().Add("Pensionado");
  EXPECT_EQ(WidgetOf<QWidget>(view, f.tipo)->findChildren<QRadioButton*>().size(), 3);

  // A control made after the view must get its widget at once, and lose it again when the form
  // frees the control.
  auto& added = f.form.CreateIn<TEdit>("EdtNuevo", f.dataPage);
  added.SetText("nuevo");
  EXPECT_EQ(WidgetOf<QLineEdit>(view, added)->text(), "nuevo");
  f.form.FreeComponent(added);
  EXPECT_EQ(view.WidgetOf(added), nullptr);
}

// Freeing a shown grid, or the panel that holds it, leaves a table that Qt
// deletes later: until then it must not reach the grid through its model.
TEST(FormView, AGridFreedWhileShownLetsGoOfItsTable) {
  DemoForm f;
  qtview::FormView view(f.form);
  view.Widget()->show();
  // The grid's page must be the active one, so that the table is really on screen and gets
  // painted.
  f.pages.SetActivePage(&f.listPage);
  QApplication::processEvents();
  // QPointer turns null when Qt destroys the table, which lets the test tell a table waiting for
  // deletion from one that is gone.
  QPointer<QTableView> table = WidgetOf<QTableView>(view, f.grid);
  ASSERT_NE(table->model(), nullptr);

  f.form.FreeComponent(f.grid);
  EXPECT_EQ(view.WidgetOf(f.grid), nullptr);
  ASSERT_FALSE(table.isNull()) << "Qt deletes the table later";
  EXPECT_EQ(table->model(), nullptr);
  // Moves the data set while the table still awaits deletion. A table with its model still
  // attached could ask the freed grid for data here.
  f.contracts.Next();
  QApplication::processEvents();
  // processEvents alone does not carry out a deleteLater made at this level, since control never
  // returns to an event loop. Sending the deferred deletes by type destroys the table now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(table.isNull());

  auto& panel = f.form.CreateIn<TPanel>("PnlGrilla", f.listPage);
  auto& other = f.form.CreateIn<TDBGrid>("DBGOtra", panel);
  other.SetDataSource(&f.source);
  QApplication::processEvents();
  ASSERT_NE(view.WidgetOf(other), nullptr);
  f.form.FreeComponent(panel);
  // The grid was created through the form, so it is still used after its panel is freed. The move
  // and the new column both touch a grid whose table is on its way out, before the grid is freed
  // by its own call.
  f.contracts.Last();
  other.AddColumn("nom_empl");
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  f.form.FreeComponent(other);
  QApplication::processEvents();
}

// A form going while its view still shows it: each grid lets go of its
// table before the grid's columns go.
TEST(FormView, AFormDestroyedWhileShownLeavesNoGridBehind) {
  App();
  // The data set and source stand outside the form because they must outlive it: the data set
  // moves again after the form has gone.
  data::TDataSet contracts{"QryNmContr"};
  contracts.AddField("cod_empl", data::TFieldType::Integer);
  contracts.AddField("nom_empl", data::TFieldType::String, 20);
  contracts.Open();
  for (int i = 0; i < 20; ++i) {
    contracts.Append();
    contracts.FieldByName("cod_empl").SetAsInteger(i);
    contracts.Post();
  }
  data::TDataSource source{&contracts};
  auto form = std::make_unique<TForm>();
  auto& pages = form->CreateIn<TPageControl>("PageControl1", *form);
  auto& page = form->CreateIn<TTabSheet>("TbSLista", pages);
  form->CreateIn<TDBGrid>("DBGFrm", page).SetDataSource(&source);
  auto& name = form->CreateIn<TDBEdit>("DBEnom_empl", page);
  name.SetDataSource(&source);
  name.SetDataField("nom_empl");
  qtview::FormView view(*form);
  view.Widget()->show();
  QApplication::processEvents();
  contracts.Next();
  QApplication::processEvents();

  // The form goes before its view, the reverse of their usual order. The view then has to report
  // no widget, and the next move of the data set must find no control still listening.
  form.reset();
  contracts.Next();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view.Widget(), nullptr);
}

// The tree shows each node added on its own, a load between BeginUpdate and
// EndUpdate, and the nodes that replace the old ones after a Clear.
TEST(FormView, TreeShowsAddedNodesAndThoseThatReplaceThem) {
  App();
  TForm form;
  auto& tree = form.CreateIn<TTreeView>("TrvArbol", form);
  qtview::FormView view(form);
  auto* widget = WidgetOf<QTreeWidget>(view, tree);
  // Lists the texts of an item's direct children in order, without going deeper.
  auto texts = [](QTreeWidgetItem* item) {
    std::vector<std::string> result;
    for (int i = 0; i < item->childCount(); ++i)
      result.push_back(item->child(i)->text(0).toStdString());
    return result;
  };

  auto& gerencia = tree.AddNode(nullptr, "10 - Gerencia", 100);
  auto& finanzas = tree.AddNode(&gerencia, "4 - Finanzas", 200);
  tree.AddNode(&finanzas, "7 - Tesorería", 300);
  // Added after Tesorería but under Gerencia, so it must become Gerencia's second child and not
  // follow the node added last.
  tree.AddNode(&gerencia, "5 - Operaciones", 201);
  ASSERT_EQ(widget->topLevelItemCount(), 1);
  QTreeWidgetItem* top = widget->topLevelItem(0);
  EXPECT_EQ(texts(top), (std::vector<std::string>{"4 - Finanzas", "5 - Operaciones"}));
  EXPECT_EQ(texts(top->child(0)), std::vector<std::string>{"7 - Tesorería"});
  // Focusing a node two levels down must open the nodes above it, or the current item would be out
  // of sight.
  tree.SetFocusedNode(tree.FindNode(300));
  EXPECT_TRUE(top->isExpanded());
  EXPECT_EQ(widget->currentItem(), top->child(0)->child(0));

  {
    // The guard holds back updates until the closing brace, so the checks below it see the
    // finished load.
    const TUpdateGuard update(tree);
    tree.Clear();
    for (int i = 0; i < 200; ++i) {
      auto& area = tree.AddNode(nullptr, "Área " + std::to_string(i), i);
      // Roots use ids 0 to 199 and their children 1000 to 1199, so no id repeats: 1007 is "Unidad
      // 7" under "Área 7".
      tree.AddNode(&area, "Unidad " + std::to_string(i), 1000 + i);
    }
    // Expansion and focus are set while updates are held back, and must still apply once the new
    // items exist.
    tree.SetExpanded(tree.Root(7), true);
    tree.SetFocusedNode(tree.FindNode(1007));
  }
  // Items are fetched anew from here on, since the Clear replaced the ones that the earlier
  // pointer referred to.
  ASSERT_EQ(widget->topLevelItemCount(), 200);
  EXPECT_EQ(widget->topLevelItem(199)->text(0), "Área 199");
  EXPECT_EQ(texts(widget->topLevelItem(7)), std::vector<std::string>{"Unidad 7"});
  EXPECT_TRUE(widget->topLevelItem(7)->isExpanded());
  EXPECT_FALSE(widget->topLevelItem(6)->isExpanded());
  EXPECT_EQ(widget->currentItem(), widget->topLevelItem(7)->child(0));

  // After the bulk load, a node added on its own must again appear without any guard.
  tree.AddNode(&tree.Root(0), "Unidad nueva", 5000);
  EXPECT_EQ(texts(widget->topLevelItem(0)), (std::vector<std::string>{"Unidad 0", "Unidad nueva"}));
}

// Combos and list boxes show their items after each kind of change: one
// added at the end, one removed, one inserted in order, all replaced.
TEST(FormView, ListWidgetsFollowEveryChangeOfTheItems) {
  App();
  TForm form;
  auto& combo = form.CreateIn<TComboBox>("CmbEmpresa", form);
  auto& list = form.CreateIn<TListBox>("LstCampos", form);
  // The list is sorted and the combo is not, so the same change can land in different places:
  // "Alfa" goes to the front of the list and to the end of the combo.
  list.SetSorted(true);
  qtview::FormView view(form);
  auto* box = WidgetOf<QComboBox>(view, combo);
  auto* listWidget = WidgetOf<QListWidget>(view, list);
  auto shown = [&](bool inCombo) {
    std::vector<std::string> result;
    const int count = inCombo ? box->count() : listWidget->count();
    for (int i = 0; i < count; ++i)
      result.push_back((inCombo ? box->itemText(i) : listWidget->item(i)->text()).toStdString());
    return result;
  };
  // The steps build on each other, so their order matters. Three items grow to 33 with the fill,
  // deleting index 1 removes "Delta" from both, "Alfa" brings them back to 33, then two replace
  // them and none remain.
  const struct {
    const char* label;
    std::function<void(TStrings&)> change;
  } changes[] = {
      {"added one by one",
       [](TStrings& items) {
         for (const char* text : {"Beta", "Delta", "Gamma"}) items.Add(text);
       }},
      {"added in a fill",
       [](TStrings& items) {
         const TUpdateGuard update(items);
         for (int i = 0; i < 30; ++i) items.Add("Zeta " + std::to_string(i));
       }},
      {"one removed", [](TStrings& items) { items.Delete(1); }},
      {"one that sorts first", [](TStrings& items) { items.Add("Alfa"); }},
      {"all replaced",
       [](TStrings& items) {
         items.Assign({"Uno", "Dos"});
       }},
      {"emptied", [](TStrings& items) { items.Clear(); }},
  };
  for (const auto& c : changes) {
    c.change(combo.Items());
    c.change(list.Items());
    // Compares with the control's own lines instead of a fixed list, so the sort order is taken
    // from the items and the widget just has to agree. The label names the step that failed.
    EXPECT_EQ(shown(true), combo.Items().Lines()) << c.label;
    EXPECT_EQ(shown(false), list.Items().Lines()) << c.label;
  }
}

TEST(FormView, MemoKeepsTypedLineBreaksAndShowsLinesSetByCode) {
  App();
  TForm form;
  auto& memo = form.CreateIn<TMemo>("MmoClausula", form);
  memo.Lines().Assign({"Primera", "Segunda"});
  qtview::FormView view(form);
  auto* text = WidgetOf<QPlainTextEdit>(view, memo);
  EXPECT_EQ(text->toPlainText(), "Primera\nSegunda");
  // Typing goes in at the cursor, which stands at the start after the text is set, so it has to be
  // moved to the end first.
  text->moveCursor(QTextCursor::End);
  PressEnter(text);
  EXPECT_EQ(text->toPlainText(), "Primera\nSegunda\n");
  TypeKeys(text, "Tercera");
  // The memo's lines are read with no Return after the typing: here that key would add a line, so
  // typed text must reach the control without it.
  EXPECT_EQ(memo.Lines().Lines(), (std::vector<std::string>{"Primera", "Segunda", "Tercera"}));
}

// A radio group stands in the columns its width has room for, never fewer
// than the form gives it, each column filled top to bottom.
TEST(FormView, ARadioGroupTakesTheColumnsItsWidthHasRoomFor) {
  App();
  ui::TForm form;
  auto& group = form.CreateIn<ui::TRadioGroup>("Estado", form);
  group.Items().Assign(
      {"Activo", "Inactivo", "Retirado", "Pensionado", "Jubilado", "Beneficiario"});
  group.SetColumns(2);
  qtview::FormView view(form);
  QWidget* top = view.Widget();
  // Counts the rows by the buttons' distinct vertical positions, since buttons side by side share
  // one. Several rounds of events run first because a resize can post further layout work.
  auto rowsShown = [&](int width) {
    top->resize(width, 600);
    top->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    std::set<int> rows;
    for (QRadioButton* button : WidgetOf<QWidget>(view, group)->findChildren<QRadioButton*>())
      rows.insert(button->y());
    return rows.size();
  };
  EXPECT_EQ(rowsShown(1200), 1u) << "six items side by side on a wide form";
  // Going from wide to narrow also checks that the group folds back: six items in two columns make
  // three rows.
  EXPECT_EQ(rowsShown(260), 3u) << "the form's two columns on a narrow one";
}

TEST(FormView, PersonChoosingATabRunsTheChangeEvent) {
  DemoForm f;
  int changes = 0;
  f.pages.OnChange = [&](TPageControl&) { ++changes; };
  qtview::FormView view(f.form);
  auto* tabs = WidgetOf<QTabWidget>(view, f.pages);
  // Changing the page on the Qt side stands for the person's click, and must run the change event
  // exactly once.
  tabs->setCurrentIndex(1);
  EXPECT_EQ(f.pages.ActivePage(), &f.dataPage);
  EXPECT_EQ(changes, 1);
  // Qt has already switched to page 0 when it reports the change, so after a refusal the view must
  // put the tab back to 1 to match the control.
  f.pages.OnChanging = [](TPageControl&, bool& allow) { allow = false; };
  tabs->setCurrentIndex(0);
  EXPECT_EQ(f.pages.ActivePage(), &f.dataPage);
  EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST(QtDialogs, ModalFormRunsUntilAButtonSetsItsResult) {
  App();
  qtview::QtApplication qt;
  TForm dialog;
  dialog.SetName("TCaptura");
  auto& edit = dialog.CreateIn<TEdit>("edtBusqueda", dialog);
  auto& ok = dialog.CreateIn<TButton>("BitBtnAceptar", dialog);
  ok.SetCaption("Aceptar");
  ok.SetModalResult(mrOk);
  // The person types and presses Aceptar once the dialog runs.
  QTimer::singleShot(0, [&] {
    edit.SetText("Gómez");
    ok.Click();
  });
  // The zero timer fires once ShowModal runs its event loop. Clicking the button there gives the
  // form mrOk, which ends the loop and becomes the return value.
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(edit.Text(), "Gómez");
  EXPECT_EQ(dialog.View(), nullptr);
}

// Presses, once the next modal box runs, the button whose text is `caption`.
void PressWhenShown(const QString& caption) {
  // Must be called before the box opens, since opening it blocks the caller. The caption is copied
  // because the timer fires after this function has returned.
  QTimer::singleShot(0, [caption] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Qt marks a button's shortcut letter with an ampersand, so "&No" has to match "No".
    for (QAbstractButton* button : box->buttons())
      if (button->text().remove('&') == caption) return button->click();
    // Without a match the box is still dismissed; otherwise its loop would keep the test waiting.
    ADD_FAILURE() << "no button " << caption.toStdString();
    box->reject();
  });
}

// A form shown without waiting (a wait window) gets a window of its own
// until it is closed or goes.
TEST(QtDialogs, AFormShownWithoutWaitingIsDrawnUntilItIsClosedOrGoes) {
  App();
  qtview::QtApplication qt;
  // Searches the visible top-level windows for a label with exactly this text, so it finds the
  // form's window without asking the form for it.
  const auto shownWith = [](const QString& text) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible())
        for (QLabel* label : top->findChildren<QLabel*>())
          if (label->text() == text) return true;
    return false;
  };
  {
    TForm wait;
    wait.SetName("FrmEspera");
    wait.CreateIn<TLabel>("LblMensaje", wait).SetCaption("Exportando, espere por favor.");
    wait.Show();
    EXPECT_TRUE(shownWith("Exportando, espere por favor."));
    EXPECT_NE(wait.View(), nullptr);
    wait.Close();
    EXPECT_FALSE(shownWith("Exportando, espere por favor."));
    EXPECT_EQ(wait.View(), nullptr);
    // Shown again and left open on purpose, so that the end of the block destroys a form whose
    // window is still up.
    wait.Show();
    EXPECT_TRUE(shownWith("Exportando, espere por favor."));
  }
  EXPECT_FALSE(shownWith("Exportando, espere por favor.")) << "gone with its form";
}

TEST(QtDialogs, MessageBoxesGiveThePressedButton) {
  App();
  qtview::QtApplication qt;
  // Each call serves one box, so it is repeated before the next one opens.
  PressWhenShown("No");
  EXPECT_EQ(MessageDlg("¿Desea Continuar ?", TMsgDlgType::Confirmation, mbYesNo), mrNo);
  PressWhenShown("Cancelar");
  // The answer is the button's position in the list, counted from 0, so "Cancelar" gives 1.
  EXPECT_EQ(Application().Dialogs().ChooseButton("El Empleado posee 2 contrato(s) activo(s)",
                                                 TMsgDlgType::Warning, {"Aceptar", "Cancelar"}),
            1);
}

TEST(QtDialogs, FileFiltersBecomeQtNameFilters) {
  // The text alternates names and patterns between bars. Semicolons inside a pattern become
  // spaces: "Excel|*.xls;*.xlsx" turns into "Excel (*.xls *.xlsx)".
  EXPECT_EQ(qtview::QtNameFilters("Excel|*.xls;*.xlsx|Todos los archivos|*.*"),
            (QStringList{"Excel (*.xls *.xlsx)", "Todos los archivos (*.*)"}));
  EXPECT_TRUE(qtview::QtNameFilters("").isEmpty());
}

}  // namespace
