/*
 * Gives the concrete controls their reactions to typing, clicking and choosing. A setter that has
 * an event typically stores the value, calls Changed so the view is in step, and then runs the
 * handler, which reads the new state. Pages tell a person's choice from a program's: ChoosePage
 * asks and reports through events, while SetActivePage does not. Tab sheets join and leave their
 * page control by way of SetParent and ParentChanged. The tree gathers its reports between
 * BeginUpdate and EndUpdate.
 */
#include "ui/Controls.h"

#include <algorithm>
#include <utility>

#include "rt/Exception.h"
#include "ui/Form.h"

namespace ui {

void TPanel::SetColumns(int columns) {
  // Clamped before the comparison, so 0 on a one-column panel changes nothing and stays silent.
  if (columns < 1) columns = 1;
  if (columns_ == columns) return;
  columns_ = columns;
  Changed();
}

void TImage::SetPicture(std::string bytes) {
  picture_ = std::move(bytes);
  Changed();
}

void TImage::SetStretch(bool stretch) {
  if (stretch_ == stretch) return;
  stretch_ = stretch;
  Changed();
}

void TCustomEdit::SetCaption(std::string caption) {
  // The base makes the same test but cannot report it; without this one, OnChange would run for
  // unchanged text.
  if (caption == Caption()) return;
  TControl::SetCaption(std::move(caption));
  if (OnChange) OnChange(*this);
}

char TCustomEdit::KeyPress(char key) {
  if (OnKeyPress) OnKeyPress(*this, key);
  return key;
}

void TCustomEdit::TypeText(std::string_view text) {
  for (char key : text) {
    key = KeyPress(key);
    // A key of 0 after KeyPress means the key was swallowed.
    if (key != 0) ApplyKey(key);
  }
}

void TCustomEdit::ApplyKey(char key) {
  std::string text = Text();
  if (key == kBackspace) {
    // Backspace removes a whole UTF-8 character: continuation bytes (10xxxxxx) first, then the
    // lead byte. With the bytes 61 C3 A9, the loop drops A9, the next step drops C3, and 61 stays.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
      text.pop_back();
    if (!text.empty()) text.pop_back();
  } else {
    text += key;
  }
  EditText(std::move(text));
}

void TCustomEdit::EditText(std::string text) {
  SetText(std::move(text));
}

TMemo::TMemo() {
  lines_.OnChange = [this] {
    // The text lives twice, in lines_ and in the caption, and each side updates the other.
    // syncing_ stops the update from coming back.
    if (syncing_) return;
    syncing_ = true;
    TCustomEdit::SetCaption(lines_.Text());
    syncing_ = false;
  };
}

void TMemo::SetCaption(std::string caption) {
  if (!syncing_) {
    syncing_ = true;
    lines_.SetText(caption);
    syncing_ = false;
  }
  TCustomEdit::SetCaption(std::move(caption));
}

TCustomListControl::TCustomListControl() {
  items_.OnChange = [this] { ItemsChanged(); };
}

void TCustomListControl::ItemsChanged() {
  // Keeps the index in range without running OnChange: index 4 becomes 2 when three items are
  // left, and -1 when none are.
  if (itemIndex_ >= items_.Count()) itemIndex_ = items_.Count() - 1;
  Changed(TChange::Items);
}

void TCustomListControl::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed();
  if (OnChange) OnChange(*this);
}

void TComboBox::SetStyle(TStyle style) {
  if (style_ == style) return;
  style_ = style;
  Changed();
}

void TComboBox::SetText(std::string text) {
  int index = Items().IndexOf(text);
  if (index >= 0) {
    SetItemIndex(index);
    return;
  }
  if (style_ == TStyle::DropDownList) return;
  // Calls the base version, because the override would also replace the caption with the text of
  // the chosen item, or clear it.
  TCustomListControl::SetItemIndex(-1);
  TControl::SetCaption(std::move(text));
}

void TComboBox::SetItemIndex(int index) {
  const bool chosen = index >= 0 && index < Items().Count();
  // The caption is set before the index, since the base call may run OnChange and its handler
  // should read the new text.
  TControl::SetCaption(chosen ? Items().Strings(index) : std::string());
  TCustomListControl::SetItemIndex(index);
}

void TRadioGroup::SetColumns(int columns) {
  columns = std::max(columns, 1);
  if (columns_ == columns) return;
  columns_ = columns;
  Changed();
}

// A person's pick: OnChange runs when the index changes, OnClick even when the same item is picked
// again.
void TCustomListControl::Choose(int index) {
  SetItemIndex(index);
  TControl::Click();
}

void TCheckBox::SetState(TCheckBoxState state) {
  if (state_ == state) return;
  state_ = state;
  Changed();
  // Must be the base Click: TCheckBox::Click would call SetState again and keep cycling. OnClick
  // therefore also runs when the program changes the state.
  TControl::Click();
}

void TCheckBox::SetAllowGrayed(bool allow) {
  if (allowGrayed_ == allow) return;
  allowGrayed_ = allow;
  Changed();
}

void TCheckBox::Click() {
  switch (state_) {
    case TCheckBoxState::Unchecked:
      SetState(TCheckBoxState::Checked);
      break;
    case TCheckBoxState::Checked:
      SetState(allowGrayed_ ? TCheckBoxState::Grayed : TCheckBoxState::Unchecked);
      break;
    case TCheckBoxState::Grayed:
      SetState(TCheckBoxState::Unchecked);
      break;
  }
}

void TButton::SetDefault(bool value) {
  if (default_ == value) return;
  default_ = value;
  Changed();
}

void TButton::SetCancel(bool value) {
  if (cancel_ == value) return;
  cancel_ = value;
  Changed();
}

void TButton::Click() {
  // The loop includes the form itself, so one disabled ancestor is enough to block the click.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Enabled()) return;
  TControl::Click();
  // Set after the handler, so an exception from OnClick leaves the form's modal result alone.
  if (modalResult_ != mrNone)
    if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
}

void TSpeedButton::SetFlat(bool flat) {
  if (flat_ == flat) return;
  flat_ = flat;
  Changed();
}

void TDateTimePicker::SetDate(rt::TDateTime date) {
  if (date_.Value == date.Value) return;
  date_ = date;
  Changed();
  if (OnChange) OnChange(*this);
}

TTabSheet::~TTabSheet() {
  // Has to happen here: once ~TControl runs, the virtual ParentChanged no longer reaches this
  // class, and the page control would keep a pointer to a dead page.
  SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
  SetParent(pageControl);
}

void TTabSheet::ParentChanged() {
  // Null for a parent of another kind, so a sheet moved onto a plain panel leaves its page
  // control.
  auto* pageControl = dynamic_cast<TPageControl*>(Parent());
  if (pageControl_ == pageControl) return;
  if (pageControl_) pageControl_->RemovePage(*this);
  pageControl_ = pageControl;
  if (pageControl_) pageControl_->AddPage(*this);
}

void TTabSheet::SetTabVisible(bool visible) {
  if (tabVisible_ == visible) return;
  tabVisible_ = visible;
  Changed();
  if (pageControl_) pageControl_->Changed(TChange::Items);
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  auto found = std::find(pages.begin(), pages.end(), this);
  return found == pages.end() ? -1 : static_cast<int>(found - pages.begin());
}

TPageControl::~TPageControl() {
  // ~TWinControl clears the parents without running ParentChanged, so the sheets' own back
  // pointers must be cleared here.
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
}

void TPageControl::AddPage(TTabSheet& page) {
  pages_.push_back(&page);
  if (!activePage_) activePage_ = &page;
  Changed(TChange::Items);
}

void TPageControl::RemovePage(TTabSheet& page) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), &page), pages_.end());
  // Falls back to the first page, not the neighbour: with three pages, removing the active third
  // activates the first. OnChange does not run.
  if (activePage_ == &page) activePage_ = pages_.empty() ? nullptr : pages_.front();
  Changed(TChange::Items);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this)
    throw rt::Exception("Page " + page->Name() + " is not on " + Name());
  if (activePage_ == page) return;
  activePage_ = page;
  Changed();
}

void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? pages_[index] : nullptr);
}

void TPageControl::ChoosePage(TTabSheet& page) {
  if (&page == activePage_) return;
  bool allow = true;
  if (OnChanging) OnChanging(*this, allow);
  if (!allow) return;
  SetActivePage(&page);
  if (OnChange) OnChange(*this);
}

TTreeNode& TTreeView::AddNode(TTreeNode* parent, std::string text, int64_t data) {
  auto& list = parent ? parent->children_ : roots_;
  list.push_back(std::make_unique<TTreeNode>(std::move(text), data, parent));
  // order_ keeps creation order, which differs from tree order once a child is added to an earlier
  // node. Its plain pointers stay valid as the lists grow, because the nodes are held by
  // unique_ptr.
  order_.push_back(list.back().get());
  Report(TChange::Items);
  return *list.back();
}

void TTreeView::Clear() {
  // The plain pointers go before roots_, which owns the nodes and frees them with their children.
  focused_ = nullptr;
  order_.clear();
  roots_.clear();
  ++generation_;
  Report(TChange::Items);
}

void TTreeView::BeginUpdate() {
  ++updating_;
}

void TTreeView::EndUpdate() {
  // Calls nest: after two BeginUpdate calls, the first EndUpdate goes from 2 to 1 and returns, the
  // second reaches 0 and reports. A surplus EndUpdate is ignored.
  if (updating_ == 0 || --updating_ > 0) return;
  // Both flags are reset before the view is called, so changes it makes in turn start afresh. One
  // report is sent, and Items takes precedence over Properties.
  const bool items = std::exchange(pendingItems_, false);
  const bool properties = std::exchange(pendingProperties_, false);
  if (items)
    Changed(TChange::Items);
  else if (properties)
    Changed();
}

void TTreeView::Report(TChange change) {
  if (updating_ == 0) {
    Changed(change);
    return;
  }
  (change == TChange::Items ? pendingItems_ : pendingProperties_) = true;
}

TTreeNode* TTreeView::FindNode(int64_t data) const {
  std::vector<TTreeNode*> stack;
  // Pushed in reverse so that the first root is popped first. The search thus runs from top to
  // bottom, each node before its children, and duplicate data gives the topmost node.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    TTreeNode* node = stack.back();
    stack.pop_back();
    if (node->data_ == data) return node;
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
      stack.push_back(it->get());
  }
  return nullptr;
}

void TTreeView::SetFocusedNode(TTreeNode* node) {
  if (focused_ == node) return;
  // Opens the ancestors so that the node can be seen; its own expanded state stays as it is.
  for (TTreeNode* up = node ? node->parent_ : nullptr; up; up = up->parent_) up->expanded_ = true;
  focused_ = node;
  Report(TChange::Properties);
  // Runs at once even inside BeginUpdate, while the view's report waits.
  if (OnFocusChanged) OnFocusChanged(*this);
}

void TTreeView::SetExpanded(TTreeNode& node, bool expanded) {
  if (node.expanded_ == expanded) return;
  node.expanded_ = expanded;
  Report(TChange::Properties);
}

void TTreeView::DblClick() {
  if (OnDblClick) OnDblClick(*this);
}

void TMenuItem::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Changed();
}

void TMenuItem::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
}

void TMenuItem::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Changed();
}

TMenuItem::~TMenuItem() {
  // The subitems are detached, not destroyed; their lifetime belongs to their owner.
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  if (parent_) {
    auto& siblings = parent_->items_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_->Changed(TChange::Items);
  }
}

TMenuItem& TMenuItem::Add(TMenuItem& item) {
  // An item sits in one list at a time; adding it to the same menu again moves it to the end.
  if (item.parent_) {
    auto& siblings = item.parent_->items_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &item), siblings.end());
  }
  item.parent_ = this;
  items_.push_back(&item);
  Changed(TChange::Items);
  return item;
}

void TMenuItem::Click() {
  if (enabled_ && OnClick) OnClick(*this);
}

// The root item is an owned component, so it is freed with the menu and items_ only refers to it.
TPopupMenu::TPopupMenu() : items_(&Create<TMenuItem>("")) {}

void TPopupMenu::Popup() {
  if (OnPopup) OnPopup(*this);
}

}  // namespace ui
