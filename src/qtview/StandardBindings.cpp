/*
 * Joins the controls of a form's model to Qt widgets. MakeBinding picks a widget and a binding
 * class by the control's dynamic type. From then on the widget's signals carry a person's input to
 * the model through Input, and Sync writes the model's state back to the widget. Many handlers
 * sync right after the input, so that the widget shows what the model accepted and not what was
 * typed or clicked. Where Sync's own writes would come back as input, it blocks the widget's
 * signals first. Containers build their children through the FormView, and build later additions
 * when an Items change arrives.
 */
#include "qtview/StandardBindings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "qtview/ContainerLayout.h"
#include "qtview/DataBindings.h"
#include "qtview/FormView.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace qtview {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
std::string S(const QString& text) {
  return text.toStdString();
}

// Runs a person's input on the model.
bool Input(const std::function<void()>& action) {
  // Callers take false as a refusal: they put the model's value back into the widget, swallow the
  // key or show no menu.
  return ui::Application().RunUserAction(action);
}

// Visible, enabled, hint, colour and popup menu of every control.
class ControlBinding : public Binding {
 public:
  // `input` ends up in ApplyColor and picks the palette role to paint: the field's own background
  // for edits, lists, trees and the like, the window background for the rest. The popup menu is
  // connected once here; each Properties change then switches it on or off through the context
  // menu policy.
  ControlBinding(FormView& view, ui::TControl& control, QWidget* widget, bool input)
      : Binding(view, control, widget), input_(input) {
    ConnectPopupMenu(*widget, control);
  }

  ui::TControl& Control() const { return static_cast<ui::TControl&>(component_); }

  void Sync(ui::TChange change) override {
    // Derived classes call this first and then do their own part, which for many of them runs on
    // every kind of change.
    if (change != ui::TChange::Properties) return;
    SyncControl(*widget_, Control(), input_);
  }

 private:
  bool input_;
};

// The panel is the one container that brings a column count; any other is laid out in a single
// column.
int ColumnsOf(const ui::TWinControl& control) {
  const auto* panel = dynamic_cast<const ui::TPanel*>(&control);
  return panel ? panel->Columns() : 1;
}

// Form, panel, group box and tab sheet: their controls placed by the
// container layout (rows, and the docked controls in a splitter).
class ContainerBinding : public ControlBinding {
 public:
  ContainerBinding(FormView& view, ui::TWinControl& control, QWidget* widget)
      : ControlBinding(view, control, widget, false), layout_(*widget, ColumnsOf(control)) {}

  void BuildChildren() override { PlaceNewChildren(); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    // Controls added to the model after the view was built arrive as an Items change.
    if (change == ui::TChange::Items) PlaceNewChildren();
    if (change == ui::TChange::Properties) SyncCaption();
  }

 protected:
  virtual void SyncCaption() {}

 private:
  void PlaceNewChildren() {
    auto& container = static_cast<ui::TWinControl&>(component_);
    for (ui::TControl* child : container.Controls()) {
      // Skipping the controls that already have a view lets this run again after every Items
      // change and place just the new ones.
      if (view_.Has(*child)) continue;
      QWidget* widget = view_.Build(*child, widget_);
      // A control for which no widget was built takes no place in the layout.
      if (!widget) continue;
      layout_.Place(*child, *widget);
    }
  }

  ContainerLayout layout_;
};

class FormBinding : public ContainerBinding {
 public:
  using ContainerBinding::ContainerBinding;
  void Sync(ui::TChange change) override {
    ContainerBinding::Sync(change);
    auto& form = static_cast<ui::TForm&>(component_);
    if (change == ui::TChange::Focus) {
      // The active control may have no widget yet. One that already has the focus is left alone,
      // so a sync does not set the focus a second time.
      if (ui::TControl* active = form.ActiveControl())
        if (QWidget* w = view_.WidgetOf(*active); w && !w->hasFocus()) w->setFocus();
    }
    // This is how a modal run learns that it is over: the form's result has become something other
    // than mrNone, and the callback tells the holder of the view.
    if (change == ui::TChange::Properties && form.Modal() && form.ModalResult() != ui::mrNone)
      if (view_.OnModalResult) view_.OnModalResult();
  }
  void SyncCaption() override { widget_->setWindowTitle(Q(Control().Caption())); }
};

class GroupBoxBinding : public ContainerBinding {
 public:
  using ContainerBinding::ContainerBinding;
  void SyncCaption() override {
    static_cast<QGroupBox*>(widget_.data())->setTitle(Q(Control().Caption()));
  }
};

// A page's controls stand in a scroll area, so that a page taller or wider
// than its room scrolls; the tab holds the scroll area.
int PageIndex(QTabWidget& tabs, QWidget* page) {
  // The tab's direct widget is the scroll area, so a page has to be found by looking inside each
  // one; QTabWidget::indexOf would not find it.
  for (int i = 0; i < tabs.count(); ++i) {
    auto* scroll = qobject_cast<QScrollArea*>(tabs.widget(i));
    if (scroll && scroll->widget() == page) return i;
  }
  return -1;
}

// Caption and visibility of a page belong to its tab, not to the page's widget, so they are
// written on the tab control.
class TabSheetBinding : public ContainerBinding {
 public:
  using ContainerBinding::ContainerBinding;
  void SyncCaption() override {
    auto& page = static_cast<ui::TTabSheet&>(component_);
    auto* tabs = page.PageControl() ? dynamic_cast<QTabWidget*>(view_.WidgetOf(*page.PageControl()))
                                    : nullptr;
    if (!tabs) return;
    int index = PageIndex(*tabs, widget_);
    // While a page is not inserted yet it has no tab to write on; AddNewPages sets the caption and
    // visibility itself when it inserts the page.
    if (index < 0) return;
    tabs->setTabText(index, Q(page.Caption()));
    tabs->setTabVisible(index, page.Visible() && page.TabVisible());
  }
};

class PageControlBinding : public ControlBinding {
 public:
  PageControlBinding(FormView& view, ui::TPageControl& pages, QTabWidget* tabs)
      : ControlBinding(view, pages, tabs, false) {
    // The tab index serves as the model's page index, because AddNewPages inserts a page at its
    // index in the model. Qt reports -1 when no tab is current.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this](int index) {
      auto& model = Pages();
      if (index < 0 || index >= model.PageCount()) return;
      ui::TTabSheet& page = model.Page(index);
      Input([&] { model.ChoosePage(page); });
      // If the model refused the page or chose another, this takes the tab control back to the
      // model's active page.
      SyncActive();
    });
  }

  ui::TPageControl& Pages() const { return static_cast<ui::TPageControl&>(component_); }
  QTabWidget* Tabs() const { return static_cast<QTabWidget*>(widget_.data()); }

  void BuildChildren() override { AddNewPages(); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    if (change == ui::TChange::Items) AddNewPages();
    if (change == ui::TChange::Items || change == ui::TChange::Properties) {
      // Hiding the current tab makes Qt move to another one. With the signals blocked that move
      // does not reach the model, and SyncActive, run last, brings back the page the model names.
      QSignalBlocker block(Tabs());
      for (int i = 0; i < Pages().PageCount(); ++i) {
        ui::TTabSheet& page = Pages().Page(i);
        int index = PageIndex(*Tabs(), view_.WidgetOf(page));
        if (index >= 0) Tabs()->setTabVisible(index, page.Visible() && page.TabVisible());
      }
      SyncActive();
    }
  }

 private:
  void AddNewPages() {
    // The first tab inserted into an empty tab control becomes current and raises currentChanged;
    // unblocked, building the view would choose a page in the model.
    QSignalBlocker block(Tabs());
    for (int i = 0; i < Pages().PageCount(); ++i) {
      ui::TTabSheet& page = Pages().Page(i);
      if (view_.Has(page)) continue;
      // Built without a parent, since setWidget below makes the scroll area its owner.
      QWidget* widget = view_.Build(page, nullptr);
      auto* scroll = new QScrollArea();
      scroll->setFrameShape(QFrame::NoFrame);
      // The page grows to fill the scroll area and scrolls once its minimum size no longer fits.
      scroll->setWidgetResizable(true);
      scroll->setWidget(widget);
      Tabs()->insertTab(i, scroll, Q(page.Caption()));
      Tabs()->setTabVisible(i, page.Visible() && page.TabVisible());
    }
  }

  void SyncActive() {
    // Blockers nest: this one restores the state it found, so the signals stay blocked when Sync
    // called with its own blocker in place.
    QSignalBlocker block(Tabs());
    ui::TTabSheet* active = Pages().ActivePage();
    const int index = active ? PageIndex(*Tabs(), view_.WidgetOf(*active)) : -1;
    if (index >= 0) Tabs()->setCurrentIndex(index);
  }
};

class LabelBinding : public ControlBinding {
 public:
  LabelBinding(FormView& view, ui::TControl& control, QLabel* label)
      : ControlBinding(view, control, label, false) {}
  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    static_cast<QLabel*>(widget_.data())->setText(Q(Control().Caption()));
  }
};

// Offers each key press to the model's OnKeyPress before the widget sees it.
class KeyFilter : public QObject {
 public:
  KeyFilter(QObject* parent, ui::TCustomEdit& edit) : QObject(parent), edit_(edit) {}

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QString text = key->text();
    // Just single ASCII characters are offered to the model. Arrow keys carry no text and letters
    // such as 'ñ' (0xF1) lie above the limit, so both go straight to the widget, while Backspace
    // carries the character 8 and is offered.
    if (text.size() != 1 || text[0].unicode() >= 0x80) return false;
    char typed = static_cast<char>(text[0].unicode());
    char result = typed;
    if (!Input([&] { result = edit_.KeyPress(typed); })) return true;
    // The model's answer decides: the same character lets the original event go on, 0 swallows it,
    // and a different one, say ',' for a typed '.', is sent in a new event in its place.
    if (result == typed) return false;
    if (result == 0) return true;
    QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), QString(QChar(result)));
    QObject::removeEventFilter(this);
    QCoreApplication::sendEvent(target, &replaced);
    target->installEventFilter(this);
    return true;
  }

 private:
  ui::TCustomEdit& edit_;
};

class EditBinding : public ControlBinding {
 public:
  EditBinding(FormView& view, ui::TCustomEdit& edit, QLineEdit* line)
      : ControlBinding(view, edit, line, true) {
    // The filter is a child of the line edit and is deleted with it.
    line->installEventFilter(new KeyFilter(line, edit));
    QObject::connect(line, &QLineEdit::textChanged, line, [this](const QString& text) {
      ui::TCustomEdit& model = Edit();
      // The line already shows the new text when this signal comes, so a refusal has to write the
      // model's text back.
      if (!Input([&] { model.EditText(S(text)); })) Sync(ui::TChange::Data);
    });
    QObject::connect(line, &QLineEdit::returnPressed, line, [this] {
      ui::TCustomEdit& model = Edit();
      Input([&] { model.EditDone(); });
      // Runs whether or not the entry was accepted, so that after Enter the line shows the text
      // the model holds.
      Sync(ui::TChange::Data);
    });
  }
  ui::TCustomEdit& Edit() const { return static_cast<ui::TCustomEdit&>(component_); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto* line = static_cast<QLineEdit*>(widget_.data());
    QString text = Q(Edit().Text());
    // setText moves the cursor to the end. Comparing first keeps the cursor where a person is
    // typing in the middle of the text, as long as the model took the text unchanged.
    if (line->text() != text) {
      QSignalBlocker block(line);
      line->setText(text);
    }
    // Read-only and not disabled, so the text can still be selected and copied.
    line->setReadOnly(!Edit().Editable());
  }
};

class MemoBinding : public ControlBinding {
 public:
  MemoBinding(FormView& view, ui::TMemo& memo, QPlainTextEdit* text)
      : ControlBinding(view, memo, text, true) {
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [this] {
      auto* shown = static_cast<QPlainTextEdit*>(widget_.data());
      ui::TMemo& model = Memo();
      if (!Input([&] { model.EditText(S(shown->toPlainText())); })) Sync(ui::TChange::Data);
    });
  }
  ui::TMemo& Memo() const { return static_cast<ui::TMemo&>(component_); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto* text = static_cast<QPlainTextEdit*>(widget_.data());
    // Lines set by code end with a line break that is not a line of its own.
    std::string raw = Memo().Text();
    // The text "a\r\nb\r\n" is shown as the two lines "a" and "b", without an empty third one.
    if (raw.ends_with("\r\n")) raw.resize(raw.size() - 2);
    // The widget returns its text with plain "\n" breaks. Without this conversion the comparison
    // below would differ on every sync of a text with several lines, and setPlainText would reset
    // the cursor each time.
    QString shown = Q(raw).replace("\r\n", "\n");
    if (text->toPlainText() != shown) {
      QSignalBlocker block(text);
      text->setPlainText(shown);
    }
    text->setReadOnly(!Memo().Editable());
  }
};

QStringList ItemList(const ui::TStrings& items) {
  QStringList list;
  list.reserve(items.Count());
  for (const std::string& line : items.Lines()) list << Q(line);
  return list;
}

// Brings the texts a widget shows (`shown`, as last synced) in step with the
// model's items, touching only what follows their common beginning: items
// added at the end cost only themselves. `remove(index)` drops a widget item;
// `insert(index, texts)` inserts texts before an index.
template <class Remove, class Insert>
void SyncItems(const ui::TStrings& items, std::vector<std::string>& shown, Remove remove,
               Insert insert) {
  const size_t count = static_cast<size_t>(items.Count());
  // With A, B, C shown and A, B, D, E in the model, `same` stops at 2: C is removed, then D and E
  // are inserted before index 2.
  size_t same = 0;
  while (same < shown.size() && same < count && shown[same] == items.Strings(same)) ++same;
  if (same == shown.size() && same == count) return;
  // Removing from the end keeps the lower indexes valid.
  for (size_t i = shown.size(); i > same; --i) remove(static_cast<int>(i - 1));
  shown.resize(same);
  QStringList added;
  added.reserve(static_cast<qsizetype>(count - same));
  for (size_t i = same; i < count; ++i) {
    shown.push_back(items.Strings(static_cast<int>(i)));
    added << Q(shown.back());
  }
  // The list is empty when items were only dropped: going from A, B to A calls insert(1) with no
  // texts.
  insert(static_cast<int>(same), added);
}

class ComboBinding : public ControlBinding {
 public:
  ComboBinding(FormView& view, ui::TComboBox& combo, QComboBox* box)
      : ControlBinding(view, combo, box, true) {
    // `activated` comes from a person's choice and not from setCurrentIndex, and it also comes
    // when the item already shown is chosen again.
    QObject::connect(box, QOverload<int>::of(&QComboBox::activated), box, [this](int index) {
      ui::TComboBox& model = Combo();
      Input([&] { model.Choose(index); });
      Sync(ui::TChange::Data);
    });
  }
  ui::TComboBox& Combo() const { return static_cast<ui::TComboBox&>(component_); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto* box = static_cast<QComboBox*>(widget_.data());
    QSignalBlocker block(box);
    SyncItems(
        Combo().Items(), items_, [box](int index) { box->removeItem(index); },
        [box](int index, const QStringList& texts) { box->insertItems(index, texts); });
    // Set after the items, because the index counts in the new list and because removing and
    // inserting items can move the widget's current index. -1 shows no choice.
    box->setCurrentIndex(Combo().ItemIndex());
    // A combo box has no read-only state, so one that is not editable is disabled. This has to
    // follow ControlBinding::Sync, which sets the enabled state from Enabled alone.
    box->setEnabled(Combo().Enabled() && Combo().Editable());
  }

 private:
  std::vector<std::string> items_;
};

class ListBoxBinding : public ControlBinding {
 public:
  ListBoxBinding(FormView& view, ui::TListBox& list, QListWidget* widget)
      : ControlBinding(view, list, widget, true) {
    // Unlike the combo box's `activated`, this signal also follows changes made by code, so Sync
    // must block it while it alters the rows.
    QObject::connect(widget, &QListWidget::currentRowChanged, widget, [this](int row) {
      ui::TListBox& model = List();
      Input([&] { model.Choose(row); });
    });
  }
  ui::TListBox& List() const { return static_cast<ui::TListBox&>(component_); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto* widget = static_cast<QListWidget*>(widget_.data());
    QSignalBlocker block(widget);
    // takeItem hands the item over to its caller, so it has to be deleted here.
    SyncItems(
        List().Items(), items_, [widget](int row) { delete widget->takeItem(row); },
        [widget](int row, const QStringList& texts) { widget->insertItems(row, texts); });
    widget->setCurrentRow(List().ItemIndex());
  }

 private:
  std::vector<std::string> items_;
};

// Runs `resized` after each resize of the widget it watches.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QWidget& watched, std::function<void()> resized)
      : QObject(&watched), resized_(std::move(resized)) {
    // The watcher is also a child of the widget it watches, so it lasts no longer than the widget.
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) resized_();
    // The event still goes on to the widget, whose layout needs it.
    return false;
  }

 private:
  std::function<void()> resized_;
};

// The items stand in at least the columns the form gives the group and in as
// many more as its width has room for, filling each column top to bottom, as
// the class library's radio group does.
class RadioGroupBinding : public ControlBinding {
 public:
  RadioGroupBinding(FormView& view, ui::TRadioGroup& radio, QGroupBox* box)
      : ControlBinding(view, radio, box, false),
        buttons_(new QButtonGroup(box)),
        watcher_(new ResizeWatcher(*box, [this] { Arrange(); })) {
    // Set after the watcher was made: the watcher calls Arrange, which uses the grid, but not
    // before a resize event comes.
    grid_ = new QGridLayout(box);
    QObject::connect(buttons_, &QButtonGroup::idClicked, box, [this](int index) {
      ui::TRadioGroup& model = Radio();
      Input([&] { model.Choose(index); });
      Sync(ui::TChange::Data);
    });
  }
  ui::TRadioGroup& Radio() const { return static_cast<ui::TRadioGroup&>(component_); }

  // The watcher's callback holds `this` and the watcher belongs to the group box, so a box that
  // outlives the binding would call into a destroyed object at its next resize. The QPointer is
  // null if the box has already deleted the watcher.
  void Detach() override { delete watcher_.data(); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto* box = static_cast<QGroupBox*>(widget_.data());
    box->setTitle(Q(Radio().Caption()));
    QStringList items = ItemList(Radio().Items());
    // The buttons are kept as long as the captions are the same, so a mere change of choice does
    // not rebuild them.
    if (items != items_) Rebuild(items);
    if (Radio().Columns() != formColumns_) {
      formColumns_ = Radio().Columns();
      Arrange();
    }
    QSignalBlocker block(buttons_);
    int index = Radio().ItemIndex();
    // An exclusive group does not let its checked button be unchecked, which is needed when
    // ItemIndex is -1 and no item is chosen. Exclusivity is lifted for the loop and restored after
    // it.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) {
      button->setChecked(buttons_->id(button) == index);
      button->setEnabled(Radio().Editable());
    }
    buttons_->setExclusive(true);
  }

 private:
  void Rebuild(const QStringList& items) {
    for (QAbstractButton* button : buttons_->buttons()) {
      buttons_->removeButton(button);
      delete button;
    }
    // The button's id is the item's index; Choose, ItemIndex and the placing in Arrange all rely
    // on it.
    for (int i = 0; i < items.size(); ++i)
      buttons_->addButton(new QRadioButton(items[i], widget_), i);
    items_ = items;
    // Arrange returns early when the column count is the one shown. ColumnsWithRoom gives at least
    // 1, so 0 makes sure the new buttons are placed.
    shownColumns_ = 0;
    Arrange();
  }

  // How many columns the items stand in at the group's present width.
  int ColumnsWithRoom() const {
    const int count = static_cast<int>(buttons_->buttons().size());
    int widest = 1;
    for (QAbstractButton* button : buttons_->buttons())
      widest = std::max(widest, button->sizeHint().width());
    // The layout can report -1 when it has no single spacing of its own; 6 is the least assumed.
    const int spacing = std::max(grid_->horizontalSpacing(), 6);
    const int room = widget_->contentsRect().width() - grid_->contentsMargins().left() -
                     grid_->contentsMargins().right();
    // The last column needs no spacing after it, hence the spacing added to the room. With a room
    // of 300, a widest button of 80 and a spacing of 6 this gives 306 / 86 = 3 columns, which take
    // 252; a fourth would need 338.
    const int fitting = (room + spacing) / (widest + spacing);
    // Never fewer than the form's columns unless there are fewer items, and never more than one
    // column per item. An empty group gets an upper limit of 1, since clamp needs its limits in
    // order.
    return std::clamp(std::max(fitting, Radio().Columns()), 1, std::max(count, 1));
  }

  // The narrowest the group may be: the form's own columns side by side, so
  // that the columns the width adds never hold the window wider.
  void KeepMinimumWidth() {
    int widest = 1;
    for (QAbstractButton* button : buttons_->buttons())
      widest = std::max(widest, button->sizeHint().width());
    const int columns = std::max(Radio().Columns(), 1);
    const int spacing = std::max(grid_->horizontalSpacing(), 6);
    const QMargins margins = grid_->contentsMargins();
    const int frame = widget_->width() - widget_->contentsRect().width();
    // With 2 columns, a widest button of 80, a spacing of 6, margins of 9 on both sides and a
    // frame of 4, the minimum is 160 + 6 + 18 + 4 = 188.
    widget_->setMinimumWidth(columns * widest + (columns - 1) * spacing + margins.left() +
                             margins.right() + std::max(frame, 4));
  }

  void Arrange() {
    if (!widget_) return;
    // Comes before the early return because new captions can change the widest button while the
    // column count stays the same.
    KeepMinimumWidth();
    const int columns = ColumnsWithRoom();
    // Most steps of a window being dragged wider change nothing here; the buttons move once
    // another column fits or one no longer does.
    if (columns == shownColumns_) return;
    shownColumns_ = columns;
    const QList<QAbstractButton*> buttons = buttons_->buttons();
    for (QAbstractButton* button : buttons) grid_->removeWidget(button);
    // Rounded up so that every item finds a place: 5 items in 2 columns take 3 rows, and the item
    // with id 3 goes to row 0 of column 1.
    const int rows = (static_cast<int>(buttons.size()) + columns - 1) / columns;
    for (QAbstractButton* button : buttons) {
      const int i = buttons_->id(button);
      grid_->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
  }

  QButtonGroup* buttons_;
  QPointer<ResizeWatcher> watcher_;
  QGridLayout* grid_;
  QStringList items_;
  int formColumns_ = 0;
  int shownColumns_ = 0;
};

class CheckBoxBinding : public ControlBinding {
 public:
  CheckBoxBinding(FormView& view, ui::TCheckBox& check, QCheckBox* box)
      : ControlBinding(view, check, box, false) {
    // Qt has already switched the box when this signal comes. The model's Click decides the real
    // state, and the sync writes it back whether the click was accepted or not.
    QObject::connect(box, &QCheckBox::clicked, box, [this] {
      ui::TCheckBox& model = Check();
      Input([&] { model.Click(); });
      Sync(ui::TChange::Data);
    });
  }
  ui::TCheckBox& Check() const { return static_cast<ui::TCheckBox&>(component_); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto* box = static_cast<QCheckBox*>(widget_.data());
    QSignalBlocker block(box);
    box->setText(Q(Check().Caption()));
    // A grayed state must be shown even where a person may not choose it, so it turns the third
    // state on by itself; once the state changes, the box goes back to two states.
    box->setTristate(Check().AllowGrayed() || Check().State() == ui::TCheckBoxState::Grayed);
    switch (Check().State()) {
      case ui::TCheckBoxState::Unchecked:
        box->setCheckState(Qt::Unchecked);
        break;
      case ui::TCheckBoxState::Checked:
        box->setCheckState(Qt::Checked);
        break;
      case ui::TCheckBoxState::Grayed:
        box->setCheckState(Qt::PartiallyChecked);
        break;
    }
    // Mouse clicks pass by a box that is not editable, while it keeps the look of an enabled one.
    box->setAttribute(Qt::WA_TransparentForMouseEvents, !Check().Editable());
  }
};

class ButtonBinding : public ControlBinding {
 public:
  ButtonBinding(FormView& view, ui::TButton& button, QAbstractButton* widget)
      : ControlBinding(view, button, widget, false) {
    QObject::connect(widget, &QAbstractButton::clicked, widget, [this] {
      auto& model = static_cast<ui::TButton&>(component_);
      Input([&] { model.Click(); });
    });
  }
  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto& button = static_cast<ui::TButton&>(component_);
    auto* widget = static_cast<QAbstractButton*>(widget_.data());
    widget->setText(Q(button.Caption()));
    // Speed buttons share this binding but stand in a QToolButton, which has no default state.
    if (auto* push = dynamic_cast<QPushButton*>(widget)) push->setDefault(button.Default());
  }
};

// Day 0 of the model's date values: 1 is 31/12/1899 and 45292 is 01/01/2024.
const QDate kZeroDate(1899, 12, 30);

class DatePickerBinding : public ControlBinding {
 public:
  DatePickerBinding(FormView& view, ui::TDateTimePicker& picker, QDateEdit* edit)
      : ControlBinding(view, picker, edit, true) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat("dd/MM/yyyy");
    // QDateEdit shows the special text in place of its minimum date, so the value 0 appears as a
    // blank field. The text is a space because an empty one would turn this off.
    edit->setMinimumDate(kZeroDate);
    edit->setSpecialValueText(" ");
    QObject::connect(edit, &QDateEdit::dateChanged, edit, [this](const QDate& date) {
      ui::TDateTimePicker& model = Picker();
      rt::TDateTime value(static_cast<double>(kZeroDate.daysTo(date)));
      // The field already shows the new date, so a refusal puts the model's date back.
      if (!Input([&] { model.ChooseDate(value); })) Sync(ui::TChange::Data);
    });
  }
  ui::TDateTimePicker& Picker() const { return static_cast<ui::TDateTimePicker&>(component_); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto* edit = static_cast<QDateEdit*>(widget_.data());
    QSignalBlocker block(edit);
    // The cast drops the time of day: 45292.75 is shown as 01/01/2024.
    edit->setDate(kZeroDate.addDays(static_cast<qint64>(Picker().Date().Value)));
    edit->setReadOnly(!Picker().Editable());
  }
};

class ImageBinding : public ControlBinding {
 public:
  ImageBinding(FormView& view, ui::TImage& image, QLabel* label)
      : ControlBinding(view, image, label, false) {}
  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto& image = static_cast<ui::TImage&>(component_);
    auto* label = static_cast<QLabel*>(widget_.data());
    QPixmap pixmap;
    // Empty or unreadable data leaves the pixmap null, and the label then shows no picture.
    pixmap.loadFromData(reinterpret_cast<const uchar*>(image.Picture().data()),
                        static_cast<uint>(image.Picture().size()));
    label->setPixmap(pixmap);
    label->setScaledContents(image.Stretch());
  }
};

class TreeBinding : public ControlBinding {
 public:
  TreeBinding(FormView& view, ui::TTreeView& tree, QTreeWidget* widget)
      : ControlBinding(view, tree, widget, true) {
    widget->setHeaderHidden(true);
    // The item is null when nothing is current any more; NodeOf turns that into a null node, which
    // clears the model's focused node.
    QObject::connect(widget, &QTreeWidget::currentItemChanged, widget,
                     [this](QTreeWidgetItem* item) {
                       ui::TTreeView& model = Tree();
                       ui::TTreeNode* node = NodeOf(item);
                       Input([&] { model.SetFocusedNode(node); });
                     });
    // The first press has already made the item current and so set the focused node, which is why
    // the item itself is not passed on.
    QObject::connect(widget, &QTreeWidget::itemDoubleClicked, widget, [this] {
      ui::TTreeView& model = Tree();
      Input([&] { model.DblClick(); });
    });
  }
  ui::TTreeView& Tree() const { return static_cast<ui::TTreeView&>(component_); }

  void Sync(ui::TChange change) override {
    ControlBinding::Sync(change);
    auto* widget = static_cast<QTreeWidget*>(widget_.data());
    QSignalBlocker block(widget);
    // Every change, not only Items: the nodes shown must be the tree's before
    // their expansion is read (a Clear may be waiting for its EndUpdate).
    SyncNodes(*widget);
    SyncExpanded();
    // A null focused node is not in the map, so it leads to no current item, as does a node
    // without an item.
    auto found = items_.find(Tree().FocusedNode());
    QTreeWidgetItem* current = found == items_.end() ? nullptr : found->second;
    if (widget->currentItem() != current) widget->setCurrentItem(current);
  }

 private:
  // An item and the expansion last given to it.
  struct Shown {
    QTreeWidgetItem* item;
    bool expanded;
  };

  // Adds the items of the nodes added since the last sync; after a Clear of
  // the model, rebuilds them all. New items are put together off the widget
  // and placed at once.
  void SyncNodes(QTreeWidget& widget) {
    ui::TTreeView& tree = Tree();
    // Within one generation nodes are taken to be appended only, so shown_[i] belongs to node i
    // and everything past its end is new. Another generation, or fewer nodes than shown, means
    // starting over.
    if (tree.Generation() != generation_ || tree.NodeCount() < static_cast<int>(shown_.size())) {
      // Clearing the widget deletes its items, so both tables, which hold plain pointers to them,
      // must be emptied with it.
      widget.clear();
      items_.clear();
      shown_.clear();
      generation_ = tree.Generation();
    }
    QList<QTreeWidgetItem*> roots;
    std::unordered_map<QTreeWidgetItem*, QList<QTreeWidgetItem*>> underPlaced;
    for (int i = static_cast<int>(shown_.size()); i < tree.NodeCount(); ++i) {
      ui::TTreeNode& node = tree.Node(i);
      auto* item = new QTreeWidgetItem();
      item->setText(0, Q(node.Text()));
      // NodeOf reads this address back, and items_ uses it as its key, so a node must keep its
      // address as long as its item stands.
      item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
      // A parent has to come before its children in the model's order; `at` throws if it has no
      // item yet.
      QTreeWidgetItem* parent = node.Parent() ? items_.at(node.Parent()) : nullptr;
      // A child of a new parent is attached at once, as the parent is still off the widget.
      // Children of a parent already on the widget are gathered, so that each such parent takes
      // them in a single insertion.
      if (!parent)
        roots << item;
      else if (parent->treeWidget())
        underPlaced[parent] << item;
      else
        parent->addChild(item);
      items_[&node] = item;
      // Recorded as collapsed, because setExpanded works only on an item that is in a tree widget.
      // SyncExpanded therefore has to run after the new items are placed.
      shown_.push_back(Shown{item, false});
    }
    widget.addTopLevelItems(roots);
    for (auto& [parent, children] : underPlaced) parent->addChildren(children);
  }

  void SyncExpanded() {
    ui::TTreeView& tree = Tree();
    for (size_t i = 0; i < shown_.size(); ++i) {
      const bool expanded = tree.Node(static_cast<int>(i)).Expanded();
      // Compared with the value last written and not with the item's present state, so a branch a
      // person opened or closed stays that way until the model's own value changes.
      if (shown_[i].expanded == expanded) continue;
      shown_[i].item->setExpanded(expanded);
      shown_[i].expanded = expanded;
    }
  }

  static ui::TTreeNode* NodeOf(QTreeWidgetItem* item) {
    return item ? reinterpret_cast<ui::TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
  }

  // In the order of the model's nodes.
  std::vector<Shown> shown_;
  std::unordered_map<const ui::TTreeNode*, QTreeWidgetItem*> items_;
  int64_t generation_ = -1;
};

class BevelBinding : public ControlBinding {
 public:
  BevelBinding(FormView& view, ui::TControl& control, QFrame* frame)
      : ControlBinding(view, control, frame, false) {
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
  }
};

// An item with children becomes a submenu, filled by the same function, and gets no click action
// of its own.
void AddMenuItems(QMenu& menu, ui::TMenuItem& parent) {
  for (int i = 0; i < parent.Count(); ++i) {
    ui::TMenuItem& item = parent.Item(i);
    if (!item.Visible()) continue;
    if (item.Count() > 0) {
      AddMenuItems(*menu.addMenu(Q(item.Caption())), item);
      continue;
    }
    QAction* action = menu.addAction(Q(item.Caption()));
    action->setEnabled(item.Enabled());
    // Checkable only while checked, so that other items show no empty check box. Changing the mark
    // is left to the model's Click.
    action->setCheckable(item.Checked());
    action->setChecked(item.Checked());
    // The item is held by reference, which is enough because the menu, and with it the action,
    // lasts no longer than the popup.
    QObject::connect(action, &QAction::triggered, [&item] { Input([&item] { item.Click(); }); });
  }
}

}  // namespace

// The signal used here comes only under the CustomContextMenu policy, which SyncControl sets while
// the control has a popup menu.
void ConnectPopupMenu(QWidget& widget, ui::TControl& control) {
  QObject::connect(&widget, &QWidget::customContextMenuRequested, &widget,
                   [&widget, &control](const QPoint& at) {
                     ui::TPopupMenu* popup = control.PopupMenu();
                     // The model's Popup runs before the menu is built, so changes it makes to the
                     // items' visibility, captions or marks are in the menu shown.
                     if (!popup || !Input([popup] { popup->Popup(); })) return;
                     QMenu menu;
                     AddMenuItems(menu, popup->Items());
                     // exec returns once the menu is closed, so the local menu lives through the
                     // whole choice. The position comes in the widget's own coordinates.
                     menu.exec(widget.mapToGlobal(at));
                   });
}

void SyncControl(QWidget& widget, const ui::TControl& control, bool input) {
  // A tab sheet's visibility is put on its tab instead, and a control without a parent, such as a
  // form, is left to whoever holds the view.
  if (control.Parent() && !dynamic_cast<const ui::TTabSheet*>(&control))
    widget.setVisible(control.Visible());
  widget.setEnabled(control.Enabled());
  widget.setToolTip(Q(control.Hint()));
  // A control that is no tab stop can still take the focus by a click.
  widget.setFocusPolicy(control.TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  // Without a popup menu the widget keeps the menu Qt gives it, such as Copy and Paste in an edit.
  widget.setContextMenuPolicy(control.PopupMenu() ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
  ApplyColor(widget, control.Color(), input);
}

void ApplyColor(QWidget& widget, ui::TColor color, bool input) {
  QPalette palette = widget.palette();
  QColor qcolor = ToQColor(color);
  QPalette::ColorRole role = input ? QPalette::Base : QPalette::Window;
  // Every Properties change comes through here; an unchanged colour costs no new palette and no
  // repaint.
  if (palette.color(role) == qcolor) return;
  palette.setColor(role, qcolor);
  widget.setPalette(palette);
  // A plain child widget lets its parent's background show through unless it fills its own, so the
  // Window colour would not be seen. Input widgets paint their Base colour themselves.
  if (!input) widget.setAutoFillBackground(true);
}

std::unique_ptr<Binding> MakeBinding(FormView& view, ui::TControl& control, QWidget* parent) {
  // Asked first, so a data-bound control gets its own binding before the general types below can
  // claim it. From here on the order of the tests matters, since a control takes the first type it
  // can be cast to.
  if (auto binding = MakeDataBinding(view, control, parent)) return binding;
  if (auto* form = dynamic_cast<ui::TForm*>(&control))
    return std::make_unique<FormBinding>(view, *form, new QWidget(parent));
  if (auto* pages = dynamic_cast<ui::TPageControl*>(&control))
    return std::make_unique<PageControlBinding>(view, *pages, new QTabWidget(parent));
  if (auto* page = dynamic_cast<ui::TTabSheet*>(&control))
    return std::make_unique<TabSheetBinding>(view, *page, new QWidget(parent));
  if (auto* group = dynamic_cast<ui::TGroupBox*>(&control))
    return std::make_unique<GroupBoxBinding>(view, *group, new QGroupBox(parent));
  // Any remaining container, such as a panel. Forms, tab sheets and group boxes are TWinControls
  // as well and must be tested before this.
  if (auto* container = dynamic_cast<ui::TWinControl*>(&control)) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return std::make_unique<ContainerBinding>(view, *container, frame);
  }
  if (dynamic_cast<ui::TLabel*>(&control))
    return std::make_unique<LabelBinding>(view, control, new QLabel(parent));
  // Tested before the single-line edit, so that a control passing both casts gets the widget with
  // several lines.
  if (auto* memo = dynamic_cast<ui::TMemo*>(&control))
    return std::make_unique<MemoBinding>(view, *memo, new QPlainTextEdit(parent));
  if (auto* edit = dynamic_cast<ui::TCustomEdit*>(&control))
    return std::make_unique<EditBinding>(view, *edit, new QLineEdit(parent));
  if (auto* combo = dynamic_cast<ui::TComboBox*>(&control))
    return std::make_unique<ComboBinding>(view, *combo, new QComboBox(parent));
  if (auto* list = dynamic_cast<ui::TListBox*>(&control))
    return std::make_unique<ListBoxBinding>(view, *list, new QListWidget(parent));
  if (auto* radio = dynamic_cast<ui::TRadioGroup*>(&control))
    return std::make_unique<RadioGroupBinding>(view, *radio, new QGroupBox(parent));
  if (auto* check = dynamic_cast<ui::TCheckBox*>(&control))
    return std::make_unique<CheckBoxBinding>(view, *check, new QCheckBox(parent));
  // A speed button is also a TButton, so it has to be tested first or it would become a push
  // button.
  if (auto* speed = dynamic_cast<ui::TSpeedButton*>(&control)) {
    auto* tool = new QToolButton(parent);
    tool->setAutoRaise(speed->Flat());
    return std::make_unique<ButtonBinding>(view, *speed, tool);
  }
  if (auto* button = dynamic_cast<ui::TButton*>(&control))
    return std::make_unique<ButtonBinding>(view, *button, new QPushButton(parent));
  if (auto* picker = dynamic_cast<ui::TDateTimePicker*>(&control))
    return std::make_unique<DatePickerBinding>(view, *picker, new QDateEdit(parent));
  if (auto* image = dynamic_cast<ui::TImage*>(&control))
    return std::make_unique<ImageBinding>(view, *image, new QLabel(parent));
  if (auto* tree = dynamic_cast<ui::TTreeView*>(&control))
    return std::make_unique<TreeBinding>(view, *tree, new QTreeWidget(parent));
  // Whatever matched none of the types above is shown as a sunken horizontal line.
  return std::make_unique<BevelBinding>(view, control, new QFrame(parent));
}

}  // namespace qtview
