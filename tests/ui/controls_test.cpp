/*
 * Runs the ui controls against in-memory forms, calling them directly and reading their state
 * back. In most tests a TForm owns the components, and Create and CreateIn hand out references
 * that end with FreeComponent or with the form. Setters such as SetItemIndex play the part of
 * program code, while Choose, ChoosePage, Click and TypeText play a person and run event handlers.
 * CountingView stands in as the view of a component, so the tests can count how often lists and
 * trees report a change. Other cases check who holds the focus when controls are freed, moved,
 * hidden or disabled.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixtures/ui_Dialogs.h"
#include "rt/Exception.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace {

using namespace ui;

TEST(ComponentTree, FindsByNameWithoutCaseAndRefusesDuplicates) {
  TForm form;
  auto& panel = form.Create<TPanel>("PnlDatos");
  // Create only makes the form the owner; the visual parent is a separate link set here. CreateIn
  // on the next line does both at once.
  panel.SetParent(&form);
  auto& edit = form.CreateIn<TEdit>("DBEcod_empl", panel);

  EXPECT_EQ(form.FindComponent("dbecod_EMPL"), &edit);
  EXPECT_EQ(form.FindComponent("Nadie"), nullptr);
  EXPECT_THROW(form.Create<TLabel>("DBECOD_EMPL"), rt::Exception);
  // Otro is a free name, so the exception comes from SetName: renaming passes the same check for
  // duplicates, ignoring case, as creating does.
  EXPECT_THROW(form.Create<TLabel>("Otro").SetName("pnldatos"), rt::Exception);

  edit.SetName("DBEnro_cont");
  EXPECT_EQ(form.FindComponent("DBEcod_empl"), nullptr);
  EXPECT_EQ(form.FindComponent("DBEnro_cont"), &edit);

  // The reference edit dangles after this call, so the checks that follow ask only the form and
  // the panel, both of which must have dropped it.
  form.FreeComponent(edit);
  EXPECT_EQ(form.FindComponent("DBEnro_cont"), nullptr);
  EXPECT_EQ(panel.ControlCount(), 0);
}

TEST(ComponentTree, FreeingAParentFirstLeavesItsControlsUsable) {
  TForm form;
  auto& panel = form.CreateIn<TPanel>("Pnl", form);
  auto& label = form.CreateIn<TLabel>("Lbl", panel);
  // The label is a child of the panel but is owned by the form, so freeing the panel only detaches
  // it. Its reference stays valid, with a null parent.
  form.FreeComponent(panel);
  EXPECT_EQ(label.Parent(), nullptr);
  label.SetCaption("sigue");
  EXPECT_EQ(label.ParentForm(), nullptr);
}

// A view that counts what its component tells it.
struct CountingView : IComponentView {
  explicit CountingView(TComponent& component) : component_(component) { component_.SetView(this); }
  ~CountingView() override {
    // Another view may have been attached since, and that one must not be detached here.
    if (component_.View() == this) component_.SetView(nullptr);
  }
  void ComponentChanged(TComponent&, TChange change) override {
    // The conditional yields the counter itself, not a copy, so the increment lands in items or in
    // others.
    ++(change == TChange::Items ? items : others);
  }
  void ComponentDestroyed(TComponent& component) override { component.SetView(nullptr); }
  // The destructor reads this reference, so the component has to outlive the view. The tests
  // declare the component first for that reason, since locals are destroyed in reverse order.
  TComponent& component_;
  int items = 0;
  int others = 0;
};

// The focused control going away, or leaving with the container that holds
// it, leaves the form without an active control; focusing another one then
// runs no handler of the control that went.
TEST(Focus, LeavesWithTheControlOrTheContainerThatHoldsIt) {
  const struct {
    const char* label;
    std::function<void(TForm&, TPanel&, TEdit&, TForm&)> remove;
  } ways[] = {
      {"the edit is freed",
       [](TForm& form, TPanel&, TEdit& edit, TForm&) { form.FreeComponent(edit); }},
      {"its panel is freed",
       [](TForm& form, TPanel& panel, TEdit&, TForm&) { form.FreeComponent(panel); }},
      {"its panel moves to another form",
       [](TForm&, TPanel& panel, TEdit&, TForm& other) { panel.SetParent(&other); }},
      {"it moves out of the form",
       [](TForm&, TPanel&, TEdit& edit, TForm&) { edit.SetParent(nullptr); }},
  };
  for (const auto& way : ways) {
    // Declared before form and so destroyed after it: when the panel has moved here, form still
    // owns it and frees it while its new parent exists.
    TForm other;
    TForm form;
    auto& panel = form.CreateIn<TPanel>("Pnl", form);
    auto& edit = form.CreateIn<TEdit>("Edt", panel);
    auto& next = form.CreateIn<TEdit>("Otro", form);
    int exits = 0;
    edit.OnExit = [&](TControl&) { ++exits; };
    edit.SetFocus();
    way.remove(form, panel, edit, other);
    EXPECT_EQ(form.ActiveControl(), nullptr) << way.label;
    // With a stale active control, this is the call that would run its OnExit, so exits is read
    // only afterwards.
    next.SetFocus();
    EXPECT_EQ(exits, 0) << way.label;
    EXPECT_EQ(form.ActiveControl(), &next) << way.label;
  }
}

TEST(Focus, FollowsVisibilityAndEnabledUpTheParents) {
  TForm form;
  auto& page = form.CreateIn<TPanel>("Pagina", form);
  auto& edit = form.CreateIn<TEdit>("Edt", page);
  auto& label = form.CreateIn<TLabel>("Lbl", page);

  EXPECT_TRUE(edit.CanFocus());
  EXPECT_FALSE(label.CanFocus());
  page.SetVisible(false);
  // The edit's own visible flag was not touched; CanFocus also looks at the parents. SetFocus on
  // such a control raises instead of being ignored.
  EXPECT_FALSE(edit.CanFocus());
  EXPECT_THROW(edit.SetFocus(), rt::Exception);
  page.SetVisible(true);
  page.SetEnabled(false);
  EXPECT_FALSE(edit.CanFocus());
  page.SetEnabled(true);
  edit.SetFocus();
  EXPECT_TRUE(edit.Focused());
  EXPECT_EQ(form.ActiveControl(), &edit);
}

TEST(Focus, AnExitHandlerThatRaisesKeepsTheFocus) {
  TForm form;
  auto& first = form.CreateIn<TEdit>("DBEdit3", form);
  auto& second = form.CreateIn<TEdit>("DBEdit4", form);
  std::vector<std::string> events;
  // The exit handler runs before the focus moves and before the next control's OnEnter. Raising
  // there abandons the change, so events holds "exit" and no "enter".
  first.OnExit = [&](TControl&) {
    events.push_back("exit");
    throw rt::Exception("Fecha no valida");
  };
  second.OnEnter = [&](TControl&) { events.push_back("enter"); };
  first.SetFocus();
  EXPECT_THROW(second.SetFocus(), rt::Exception);
  EXPECT_TRUE(first.Focused());
  EXPECT_EQ(events, std::vector<std::string>{"exit"});
}

TEST(PageControl, TabsReadBackAndOnlyAPersonsChoiceRunsOnChange) {
  TForm form;
  auto& pages = form.CreateIn<TPageControl>("PageControl1", form);
  auto& first = form.CreateIn<TTabSheet>("TbSInformacion", pages);
  auto& second = form.CreateIn<TTabSheet>("TbSFechas", pages);
  auto& third = form.Create<TTabSheet>("TbSNiveles");
  // A sheet created without a parent joins the pages here and is appended, which gives it index 2
  // after the two made with CreateIn.
  third.SetPageControl(&pages);
  int changes = 0;
  pages.OnChange = [&](TPageControl&) { ++changes; };

  ASSERT_EQ(pages.PageCount(), 3);
  EXPECT_EQ(pages.ActivePage(), &first);
  EXPECT_EQ(third.PageIndex(), 2);
  // Hiding a tab does not remove its page: the count and the indexes of the others are unaffected.
  third.SetTabVisible(false);
  EXPECT_FALSE(third.TabVisible());
  EXPECT_TRUE(second.TabVisible());

  pages.SetActivePageIndex(1);
  EXPECT_EQ(pages.ActivePage(), &second);
  EXPECT_EQ(changes, 0);
  pages.ChoosePage(first);
  EXPECT_EQ(changes, 1);

  // OnChanging gets allow by reference; setting it to false vetoes the choice, so the first page
  // stays active.
  pages.OnChanging = [](TPageControl&, bool& allow) { allow = false; };
  pages.ChoosePage(second);
  EXPECT_EQ(pages.ActivePage(), &first);

  // This sheet belongs to no page control, and making a foreign sheet active is refused with an
  // exception.
  TTabSheet other;
  EXPECT_THROW(pages.SetActivePage(&other), rt::Exception);
  // The page being freed is the active one, so the control has to pick another: second, now at
  // index 0.
  form.FreeComponent(first);
  EXPECT_EQ(pages.PageCount(), 2);
  EXPECT_EQ(pages.ActivePage(), &second);
}

TEST(ListControls, ItemIndexStaysInsideTheItems) {
  TForm form;
  auto& radio = form.CreateIn<TRadioGroup>("DBRG8", form);
  radio.Items().Assign({"Ninguno", "Sindicalizado", "Convencionado", "Pacto Colectivo"});
  radio.SetColumns(2);
  int clicks = 0;
  radio.OnClick = [&](TControl&) { ++clicks; };

  radio.Choose(3);
  EXPECT_EQ(radio.ItemIndex(), 3);
  EXPECT_EQ(clicks, 1);
  // Replacing a text in place is not a delete and an insert, so the choice at index 3 survives.
  radio.Items().SetStrings(3, "Extralegales");
  EXPECT_EQ(radio.Items().Count(), 4);
  EXPECT_EQ(radio.Items().Strings(3), "Extralegales");
  EXPECT_EQ(radio.ItemIndex(), 3);
  // The chosen item was the last one. With three items left, index 3 would be outside, so it moves
  // to 2.
  radio.Items().Delete(3);
  EXPECT_EQ(radio.ItemIndex(), 2);
  // An index past the end means no choice: 7 becomes -1 and is not clamped to 2.
  radio.SetItemIndex(7);
  EXPECT_EQ(radio.ItemIndex(), -1);
  EXPECT_EQ(radio.Columns(), 2);
}

TEST(ListControls, SortedListBoxKeepsEachItemsObjectAndChoice) {
  TListBox list;
  list.SetSorted(true);
  std::string zona = "COD_ZONA", area = "COD_AREA", cargo = "COD_CARG";
  // The list keeps the pointers to these locals. Added as zona, Area, cargo, the items read Area,
  // cargo, zona, and each object has to move with its text.
  list.Items().AddObject("zona", &zona);
  list.Items().AddObject("Area", &area);
  list.Items().AddObject("cargo", &cargo);
  ASSERT_EQ(list.Items().Count(), 3);
  EXPECT_EQ(list.Items().Strings(0), "Area");
  EXPECT_EQ(list.Items().Objects(0), &area);
  EXPECT_EQ(list.Items().Objects(2), &zona);
  list.Choose(2);
  EXPECT_EQ(list.ItemIndex(), 2);
  list.Items().Clear();
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(ListControls, ComboTextChoosesTheMatchingItem) {
  TComboBox combo;
  combo.Items().Assign({"Cotizante", "Pensionado"});
  // The match ignores case, and Text then returns the item's own spelling, not the one passed in.
  combo.SetText("pensionado");
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(combo.Text(), "Pensionado");
  combo.SetText("Otro");
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), "Otro");
  combo.SetStyle(TComboBox::TStyle::DropDownList);
  combo.SetItemIndex(0);
  // A DropDownList shows only texts from its items, so an unknown text leaves the earlier choice,
  // Cotizante, in place.
  combo.SetText("Otro");
  EXPECT_EQ(combo.Text(), "Cotizante");
  combo.SetItemIndex(-1);
  EXPECT_EQ(combo.Text(), "") << "nothing chosen shows no item's text";
  combo.SetItemIndex(1);
  combo.SetItemIndex(5);
  EXPECT_EQ(combo.Text(), "");
}

// A fill between BeginUpdate and EndUpdate tells the control, and so its
// view, once; nested updates wait for the outer one.
TEST(ItemLists, AFillBetweenBeginAndEndUpdateTellsTheViewOnce) {
  TComboBox combo;
  CountingView view(combo);
  combo.Items().BeginUpdate();
  combo.Items().BeginUpdate();
  for (int i = 0; i < 50; ++i) combo.Items().Add("Empresa " + std::to_string(i));
  combo.Items().EndUpdate();
  // The inner EndUpdate only lowers the nesting, so the fifty additions are still held back.
  EXPECT_EQ(view.items, 0);
  combo.Items().Assign({"Uno", "Dos"});
  combo.Items().EndUpdate();
  EXPECT_EQ(view.items, 1);
  EXPECT_EQ(combo.Items().Count(), 2);

  combo.Items().BeginUpdate();
  combo.Items().EndUpdate();
  EXPECT_EQ(view.items, 1) << "no change, nothing told";
  combo.Items().Add("Tres");
  EXPECT_EQ(view.items, 2) << "after the update every change is told again";
}

TEST(ItemLists, AssigningAListKeepsTheControlInformed) {
  TRadioGroup radio;
  radio.Items().Assign({"Indefinido", "Aprendices", "Pensionado", "Catedrático"});
  radio.SetItemIndex(3);
  // A plain copy of the texts, detached from the control: the last lines add to it without
  // changing the radio group.
  TStrings saved = radio.Items();
  // Deleting an item before the chosen one shifts the index from 3 to 2, so the same text stays
  // chosen.
  radio.Items().Delete(1);
  EXPECT_EQ(radio.ItemIndex(), 2);
  radio.Items().Clear();
  EXPECT_EQ(radio.ItemIndex(), -1);
  // Restoring the saved texts goes through the control's own list, which
  // still tells the control: a shorter list moves the index to its end.
  radio.Items() = saved;
  EXPECT_EQ(radio.Items().Count(), 4);
  radio.SetItemIndex(3);
  radio.Items().Assign({"Determinado", "Indeterminado"});
  EXPECT_EQ(radio.ItemIndex(), 1);
  saved.Add("Otro");
  EXPECT_EQ(radio.Items().Count(), 2);
}

TEST(CheckBox, CyclesThroughGrayedOnlyWhenAllowed) {
  TCheckBox check;
  int clicks = 0;
  check.OnClick = [&](TControl&) { ++clicks; };
  check.Click();
  EXPECT_EQ(check.State(), TCheckBoxState::Checked);
  check.Click();
  EXPECT_EQ(check.State(), TCheckBoxState::Unchecked);
  check.SetAllowGrayed(true);
  // With graying allowed, two clicks from Unchecked reach Grayed and the third returns to
  // Unchecked. OnClick runs for all five clicks of the test.
  check.Click();
  check.Click();
  EXPECT_EQ(check.State(), TCheckBoxState::Grayed);
  check.Click();
  EXPECT_EQ(check.State(), TCheckBoxState::Unchecked);
  EXPECT_EQ(clicks, 5);
}

TEST(Edit, KeyPressHandlerCanChangeOrDiscardTheKey) {
  TEdit edit;
  edit.OnKeyPress = [](TCustomEdit&, char& key) {
    // The cast to unsigned char is required because toupper is undefined for negative values,
    // which a plain char may hold.
    key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    // A key of 0 is discarded. Backspace has to be let through, or the handler would block
    // deleting.
    if (key != 'S' && key != 'N' && key != kBackspace) key = 0;
  };
  std::vector<std::string> texts;
  edit.OnChange = [&](TCustomEdit& e) { texts.push_back(e.Text()); };
  // Traced: s becomes S; x and 1 are discarded without a change; n becomes N, giving SN; backspace
  // leaves S. That makes three OnChange calls for five keys.
  edit.TypeText("sx1n\b");
  EXPECT_EQ(edit.Text(), "S");
  EXPECT_EQ(texts, (std::vector<std::string>{"S", "SN", "S"}));
}

TEST(Buttons, DisabledButtonDoesNothingAndModalResultEndsTheForm) {
  fixtures::TestDialogs dialogs;
  TForm dialog;
  dialog.SetName("TCaptura");
  auto& ok = dialog.CreateIn<TButton>("BitBtnAceptar", dialog);
  ok.SetModalResult(mrOk);
  int clicks = 0;
  ok.OnClick = [&](TControl&) { ++clicks; };
  // Registered before ShowModal, which runs this script while the form is open and matches it by
  // form name. The first click finds the button disabled and does nothing; the second sets the
  // result mrOk and ends the form.
  dialogs.ExpectModal("TCaptura", [&](TForm&) {
    ok.SetEnabled(false);
    ok.Click();
    ok.SetEnabled(true);
    ok.Click();
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(dialog.Visible());
}

TEST(Tree, FocusingANodeOpensItsParents) {
  TTreeView tree;
  auto& company = tree.AddNode(nullptr, "Empresa", 1);
  auto& area = tree.AddNode(&company, "Área", 10);
  auto& unit = tree.AddNode(&area, "Unidad", 100);
  EXPECT_EQ(tree.FindNode(100), &unit);
  EXPECT_EQ(tree.FindNode(5), nullptr);
  // Every ancestor must be expanded for the node to be seen, so focusing unit opens both company
  // and area.
  tree.SetFocusedNode(&unit);
  EXPECT_TRUE(company.Expanded());
  EXPECT_TRUE(area.Expanded());
  int doubleClicks = 0;
  tree.OnDblClick = [&](TControl&) { ++doubleClicks; };
  tree.DblClick();
  EXPECT_EQ(doubleClicks, 1);
  tree.Clear();
  EXPECT_EQ(tree.FocusedNode(), nullptr);
}

TEST(Tree, ALoadBetweenBeginAndEndUpdateTellsTheViewOnce) {
  TTreeView tree;
  tree.AddNode(nullptr, "Antes", 0);
  CountingView view(tree);
  const int64_t generation = tree.Generation();
  {
    // The guard must have a name to live until the closing brace, where its destructor ends the
    // update and the view is told.
    const TUpdateGuard update(tree);
    tree.Clear();
    for (int i = 0; i < 10; ++i) {
      auto& area = tree.AddNode(nullptr, "Área " + std::to_string(i), i);
      tree.AddNode(&area, "Unidad", 100 + i);
      tree.SetExpanded(area, true);
    }
    tree.SetFocusedNode(&tree.Root(3));
  }
  // Expanding and focusing happened in the same update, yet are not reported apart: the one Items
  // change covers them.
  EXPECT_EQ(view.items, 1);
  EXPECT_EQ(view.others, 0);
  EXPECT_GT(tree.Generation(), generation) << "the view learns that the nodes were replaced";
  // Ten areas with one unit each make 20 nodes, listed depth first: node 0 is the first area and
  // node 1 its unit.
  ASSERT_EQ(tree.NodeCount(), 20);
  EXPECT_EQ(tree.Node(0).Text(), "Área 0");
  EXPECT_EQ(tree.Node(1).Parent(), &tree.Node(0)) << "a parent comes before its children";

  tree.BeginUpdate();
  // No node is added or removed here, so the update ends with a change of another kind and items
  // stays at 1.
  tree.SetExpanded(tree.Root(0), false);
  tree.EndUpdate();
  EXPECT_EQ(view.items, 1);
  EXPECT_EQ(view.others, 1);
  tree.AddNode(nullptr, "Después", 99);
  EXPECT_EQ(view.items, 2);
}

TEST(Menu, EntriesOwnedByTheFormAreFoundByName) {
  TForm form;
  auto& popup = form.Create<TPopupMenu>("PpMGrilla");
  // The form owns the entry and the menu only lists it. That is why the form finds it by name, and
  // why freeing it through the form also takes it out of the menu.
  auto& log = popup.Items().Add(form.Create<TMenuItem>("LogGeneral2"));
  log.SetCaption("Log General");
  int clicks = 0;
  log.OnClick = [&](TMenuItem&) { ++clicks; };
  EXPECT_EQ(form.FindComponent("loggeneral2"), &log);
  EXPECT_EQ(popup.Items().Count(), 1);
  log.SetEnabled(false);
  log.Click();
  log.SetEnabled(true);
  log.Click();
  EXPECT_EQ(clicks, 1);
  form.FreeComponent(log);
  EXPECT_EQ(popup.Items().Count(), 0);
}

}  // namespace
