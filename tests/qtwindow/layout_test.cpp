// The contracts window as an HR clerk sees it on a 1280 x 800 screen: the
// list has room, editors are as wide as their fields, titles are whole,
// nothing overlaps, every page's controls can be reached, dialogs fit the
// screen, and the keyboard follows what the eye sees.
#include <QBrush>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

#include "WindowWorld.h"
#include "data/Field.h"
#include "module/FrmNmContr.h"
#include "module/ModuleInstances.h"
#include "suite/ZumbraControls.h"
#include "ui/DataControls.h"

namespace {

using qtwindow::TWindowWorld;

QTableView& ListOf(TWindowWorld& world) {
  return dynamic_cast<QTableView&>(world.WidgetOf("DBGFrm"));
}

// The widest an editor of `field` may be: its display width in characters
// (between 4 and 60) and the room of its frame.
int WidestEditorFor(const data::TField& field, const QWidget& editor) {
  const int characters = std::clamp(field.DisplayWidth(), 4, 60);
  return characters * editor.fontMetrics().horizontalAdvance(QLatin1Char('0')) + 14;
}

// Widgets a person sees inside `container`, whose own parent is it.
std::vector<QWidget*> ShownChildren(QWidget& container) {
  std::vector<QWidget*> shown;
  for (QObject* object : container.children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isVisible() && !widget->isWindow() && widget->width() > 0 &&
        widget->height() > 0)
      shown.push_back(widget);
  }
  return shown;
}

// Makes every page that holds `widget` the current page of its page control.
void ShowPagesAround(QWidget& widget) {
  for (QWidget* w = &widget; w; w = w->parentWidget()) {
    auto* scroll = qobject_cast<QScrollArea*>(w);
    QWidget* stack = scroll ? scroll->parentWidget() : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(scroll) >= 0) tabs->setCurrentWidget(scroll);
  }
  TWindowWorld::Settle();
}

// Every page of every page control, made current in turn.
template <class Visit>
void ForEachPage(TWindowWorld& world, Visit visit) {
  for (QTabWidget* tabs : world.Window().findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
      ASSERT_NE(scroll, nullptr) << tabs->tabText(i).toStdString();
      ShowPagesAround(*scroll->widget());
      visit(*tabs, i, *scroll);
    }
  }
}

QScrollArea* NearestScrollArea(QWidget& widget) {
  for (QWidget* w = widget.parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
  return nullptr;
}

// Scrolls every scroll area around `control`, innermost first, to bring it
// into sight; whether it then shows in each of them.
bool Reachable(QWidget& control) {
  std::vector<QScrollArea*> areas;
  for (QWidget* w = control.parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) areas.push_back(area);
  QWidget* target = &control;
  for (QScrollArea* area : areas) {
    area->ensureWidgetVisible(target, 0, 0);
    target = area;
  }
  for (QScrollArea* area : areas) {
    if (!area->viewport()->isAncestorOf(&control)) continue;
    const QRect inView(control.mapTo(area->viewport(), QPoint(0, 0)), control.size());
    if (!area->viewport()->rect().intersects(inView)) return false;
  }
  return true;
}

// What the layout must hold for the window as shown now.
void ExpectAClerkCanWorkIn(TWindowWorld& world) {
  QTableView& list = ListOf(world);
  const int rowHeight = list.verticalHeader()->defaultSectionSize();
  EXPECT_GE(list.viewport()->height(), 10 * rowHeight)
      << "the list shows fewer than ten rows: " << list.viewport()->height();
  EXPECT_GE(list.height(), world.Window().height() / 3 - rowHeight);

  for (int column = 0; column < list.model()->columnCount(); ++column) {
    if (list.isColumnHidden(column)) continue;
    const QString title = list.model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_GE(list.columnWidth(column),
              list.horizontalHeader()->fontMetrics().horizontalAdvance(title))
        << "cut title " << title.toStdString();
  }

  for (int i = 0; i < module::FrmNmContr->ComponentCount(); ++i) {
    auto* editor = dynamic_cast<ui::TDBEdit*>(&module::FrmNmContr->Component(i));
    if (!editor || !editor->Field()) continue;
    QWidget* widget = world.View().WidgetOf(*editor);
    if (!widget) continue;
    EXPECT_LE(widget->width(), WidestEditorFor(*editor->Field(), *widget)) << editor->Name();
  }

  for (QWidget* container : world.Window().findChildren<QWidget*>()) {
    if (!container->isVisible() || qobject_cast<QSplitter*>(container)) continue;
    const std::vector<QWidget*> shown = ShownChildren(*container);
    for (size_t a = 0; a < shown.size(); ++a)
      for (size_t b = a + 1; b < shown.size(); ++b)
        EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
            << shown[a]->objectName().toStdString() << " " << shown[a]->metaObject()->className()
            << " overlaps " << shown[b]->metaObject()->className() << " in "
            << container->metaObject()->className();
  }

  ForEachPage(world, [&world](QTabWidget& tabs, int index, QScrollArea& scroll) {
    QWidget* page = scroll.widget();
    for (int i = 0; i < module::FrmNmContr->ComponentCount(); ++i) {
      QWidget* control = world.View().WidgetOf(module::FrmNmContr->Component(i));
      if (!control || !control->isVisible() || !page->isAncestorOf(control)) continue;
      EXPECT_TRUE(Reachable(*control)) << control->metaObject()->className() << " out of reach on "
                                       << tabs.tabText(index).toStdString();
    }
  });
}

// The contracts of the demo's first company, as the server holds them.
int DemoContracts() {
  const data::TDataPacket count = module::FrmNmContr->DCOMCnction().GetRecords(
      "DtsPTemporal", "SELECT COUNT(*) FROM NM_CONTR WHERE COD_EMPR = 1", {});
  return static_cast<int>(count.At(0, 0).AsInteger());
}

TEST(WindowLayout, AClerkCanWorkInTheWindowAtTheScreensSizeAndTheHostsDefault) {
  for (const QSize size : {QSize(1280, 760), QSize(1280, 860)}) {
    SCOPED_TRACE(std::to_string(size.height()));
    TWindowWorld world(size.width(), size.height());
    world.Query();
    EXPECT_EQ(ListOf(world).model()->rowCount(), DemoContracts())
        << "every demo contract is listed";
    ExpectAClerkCanWorkIn(world);
  }
}

// Each country's front end changes captions, pick lists and controls; the
// layout holds for every one of them.
TEST(WindowLayout, EveryCountrysFrontEndKeepsTheLayout) {
  for (int country : {1, 2, 4, 5, 6}) {
    SCOPED_TRACE("country " + std::to_string(country));
    TWindowWorld world(
        1280, 760,
        "UPDATE GN_EMPRE SET PAI_EMPR = " + std::to_string(country) + " WHERE COD_EMPR = 1;");
    world.Query();
    ExpectAClerkCanWorkIn(world);
  }
}

TEST(WindowLayout, TheLookupButtonAndTheLookedUpNameStandBesideTheEditor) {
  TWindowWorld world;
  world.Query();
  const QRect editor = world.WidgetOf("DBEcod_empl").geometry();
  const QRect button = world.WidgetOf("ZPFldcod_empl").geometry();
  const QRect name = world.WidgetOf("DBEDtfNomEmpl").geometry();
  EXPECT_EQ(button.center().y(), editor.center().y());
  EXPECT_GT(button.left(), editor.right());
  EXPECT_EQ(name.center().y(), editor.center().y());
  EXPECT_GT(name.left(), button.right());
}

TEST(WindowLayout, TheTitleNamesTheProgramTheCompanyAndTheUser) {
  TWindowWorld world;
  const QString title = world.Window().windowTitle();
  EXPECT_TRUE(title.startsWith("Contratos")) << title.toStdString();
  EXPECT_TRUE(title.contains("Andina de Servicios S.A.")) << title.toStdString();
  EXPECT_TRUE(title.contains("DEMO")) << title.toStdString();
}

TEST(WindowLayout, TheQueryDialogFitsTheScreenWithItsButtonsInSight) {
  TWindowWorld world;
  bool seen = false;
  world.PressAndAccept("Consultar", [&seen](QWidget& dialog) {
    seen = true;
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.frameGeometry().height(), screen.height());
    EXPECT_LE(dialog.frameGeometry().width(), screen.width());
    for (const char* caption : {"Aceptar", "Limpiar", "Cancelar"}) {
      QAbstractButton* found = nullptr;
      for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == caption) found = button;
      ASSERT_NE(found, nullptr) << caption;
      EXPECT_TRUE(found->isVisible()) << caption;
      const QRect inDialog(found->mapTo(&dialog, QPoint(0, 0)), found->size());
      EXPECT_TRUE(dialog.rect().contains(inDialog)) << caption << " out of sight";
    }
  });
  EXPECT_TRUE(seen) << "no dialog opened";
}

// Tab moves through a page's controls in the order the eye reads them: down
// the rows, and left to right within a row.
TEST(WindowLayout, TheTabOrderFollowsTheRowsOfEachPage) {
  TWindowWorld world;
  world.Query();
  ForEachPage(world, [](QTabWidget& tabs, int index, QScrollArea& scroll) {
    QWidget* page = scroll.widget();
    std::vector<QWidget*> chain;
    QWidget* first = page->nextInFocusChain();
    for (QWidget* w = first; w && w != page && chain.size() < 500; w = w->nextInFocusChain()) {
      if (!page->isAncestorOf(w)) break;
      if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QTabBar*>(w))
        continue;
      // The controls of an inner page are checked on their own page.
      if (NearestScrollArea(*w) != &scroll) continue;
      // A radio group is one stop: the arrows move among its items.
      if (qobject_cast<QRadioButton*>(w) && !chain.empty() &&
          chain.back()->parentWidget() == w->parentWidget())
        continue;
      chain.push_back(w);
    }
    for (size_t i = 1; i < chain.size(); ++i) {
      const QRect before(chain[i - 1]->mapTo(page, QPoint(0, 0)), chain[i - 1]->size());
      const QRect now(chain[i]->mapTo(page, QPoint(0, 0)), chain[i]->size());
      const bool sameRow = now.center().y() >= before.top() && now.center().y() <= before.bottom();
      EXPECT_TRUE(sameRow ? now.left() >= before.left() : now.center().y() > before.center().y())
          << "Tab goes back on " << tabs.tabText(index).toStdString() << " from "
          << chain[i - 1]->objectName().toStdString() << " " << before.top() << "," << before.left()
          << " to " << chain[i]->objectName().toStdString() << " " << now.top() << ","
          << now.left();
    }
  });
}

TEST(WindowLayout, ThePagesAcceleratorsChooseTheirPages) {
  TWindowWorld world;
  QWidget& window = world.Window();
  QApplication::setActiveWindow(&window);
  auto& pages = dynamic_cast<QTabWidget&>(world.WidgetOf("PageControl1"));
  struct Case {
    Qt::Key Key;
    const char* Page;
  };
  for (const Case& step : {Case{Qt::Key_F, "TbSFechas"}, Case{Qt::Key_O, "TbSCondiciones"},
                           Case{Qt::Key_I, "TbSInformacion"}}) {
    QTest::keyClick(&window, step.Key, Qt::AltModifier);
    TWindowWorld::Settle();
    auto* scroll = qobject_cast<QScrollArea*>(pages.currentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget(), &world.WidgetOf(step.Page)) << step.Page;
  }
}

}  // namespace

namespace {

// The list's rows alternate the grid's two row colours, the current row shows
// the focus colour, and a column the window colours keeps its own colour.
TEST(WindowLayout, TheListsRowsAlternateTheirColoursAndColouredColumnsKeepTheirs) {
  TWindowWorld world;
  world.Query();
  QAbstractItemModel& rows = *ListOf(world).model();
  auto& grid = dynamic_cast<suite::TZumbraDBgrid&>(*module::FrmNmContr->FindComponent("DBGFrm"));
  auto colourAt = [&rows](int row, int column) {
    return rows.data(rows.index(row, column), Qt::BackgroundRole).value<QBrush>().color();
  };
  int plain = -1, coloured = -1;
  for (int column = 0; column < rows.columnCount(); ++column) {
    const QColor below = colourAt(1, column);
    if (below == qtview::ToQColor(grid.ColorFilaB()) && plain < 0) plain = column;
    if (below != qtview::ToQColor(grid.ColorFilaB()) && coloured < 0) coloured = column;
  }
  ASSERT_GE(plain, 0) << "no column shows the rows' colours";
  ASSERT_GE(coloured, 0) << "no column keeps a colour of its own";
  ASSERT_EQ(grid.CurrentRow(), 0);
  EXPECT_EQ(colourAt(0, plain), qtview::ToQColor(grid.ColorFoco()));
  EXPECT_EQ(colourAt(2, plain), qtview::ToQColor(grid.ColorFilaA()));
  EXPECT_EQ(colourAt(2, coloured), colourAt(1, coloured));
}

}  // namespace
