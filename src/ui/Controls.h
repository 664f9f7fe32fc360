// The standard control kinds the windows place. Each keeps only what the rules
// read and write; the view draws it and forwards a person's input through the
// same methods a rule would call (Click, SetItemIndex, SetText, ...), so the
// events run the same way for both.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rt/DateTime.h"
#include "ui/Component.h"
#include "ui/Strings.h"

namespace ui {

// BeginUpdate on a tree or an item list now, EndUpdate when the guard goes
// (also when an exception passes).
template <class T>
class TUpdateGuard {
 public:
  explicit TUpdateGuard(T& target) : target_(target) { target_.BeginUpdate(); }
  ~TUpdateGuard() { target_.EndUpdate(); }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

 private:
  T& target_;
};

class TPanel : public TWinControl {
 public:
  TPanel() { SetColor(clBtnFace); }
  // How many columns the panel's rows of controls stand in, filled left to
  // right and then down (1: one row under the other).
  int Columns() const { return columns_; }
  void SetColumns(int columns);

 private:
  int columns_ = 1;
};

class TGroupBox : public TWinControl {
 public:
  TGroupBox() { SetColor(clBtnFace); }
};

// A framed line or box that only decorates.
class TBevel : public TControl {};

class TLabel : public TControl {
 public:
  TLabel() { SetColor(clBtnFace); }
};

class TImage : public TControl {
 public:
  // The picture as the bytes of an image file (PNG, JPEG, BMP); empty for none.
  const std::string& Picture() const { return picture_; }
  void SetPicture(std::string bytes);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);

 private:
  std::string picture_;
  bool stretch_ = false;
};

// Edits: the text is the control's caption. OnChange runs on every change of
// the text, typed or set. A key press runs OnKeyPress first with the key by
// reference; a handler that sets it to 0 discards the key.
class TCustomEdit : public TControl {
 public:
  const std::string& Text() const { return Caption(); }
  void SetText(std::string text) { SetCaption(std::move(text)); }
  void SetCaption(std::string caption) override;

  // A person typed `key`: runs OnKeyPress and returns the key to apply (0 for none).
  char KeyPress(char key);
  // A person typed the characters of `text` at the end of the text, one key
  // press each: every key runs OnKeyPress and then changes the text.
  void TypeText(std::string_view text);
  // A person changed the whole text (the view calls this with the widget's text).
  virtual void EditText(std::string text);
  // A person ended the typing with Enter (leaving the control ends it through DoExit).
  virtual void EditDone() {}

  std::function<void(TCustomEdit&)> OnChange;
  std::function<void(TCustomEdit&, char& key)> OnKeyPress;

 protected:
  bool Focusable() const override { return true; }

 private:
  // Applies one typed key to the text (Backspace removes the last character).
  void ApplyKey(char key);
};

class TEdit : public TCustomEdit {};

class TMemo : public TCustomEdit {
 public:
  TMemo();
  // The lines; changing them changes the text and the reverse.
  TStrings& Lines() { return lines_; }
  void SetCaption(std::string caption) override;

 private:
  TStrings lines_;
  bool syncing_ = false;
};

// A list of items with the chosen one. OnChange runs when a person or a rule
// changes the chosen item.
class TCustomListControl : public TControl {
 public:
  TCustomListControl();
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  // -1 when nothing is chosen. Setting an index outside the list chooses
  // nothing; when items are removed, an index past the end moves to the last
  // item.
  int ItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int index);
  // A person chose item `index`: sets it, then runs OnClick.
  virtual void Choose(int index);
  std::function<void(TControl&)> OnChange;

 protected:
  bool Focusable() const override { return true; }
  virtual void ItemsChanged();

 private:
  TStrings items_;
  int itemIndex_ = -1;
};

// A combo box; its text is the chosen item's (or typed text when not a list-only combo).
class TComboBox : public TCustomListControl {
 public:
  enum class TStyle { DropDown, DropDownList };
  TStyle Style() const { return style_; }
  void SetStyle(TStyle style);
  const std::string& Text() const { return Caption(); }
  // Chooses the item equal to `text` (without regard to case) or, for a
  // drop-down combo, keeps the typed text with no item chosen.
  void SetText(std::string text);
  // The text becomes the chosen item's; choosing nothing (-1) empties it.
  void SetItemIndex(int index) override;

 private:
  TStyle style_ = TStyle::DropDown;
};

// A list box; Items().SetSorted keeps it sorted and each item may carry an object.
class TListBox : public TCustomListControl {
 public:
  bool Sorted() const { return Items().Sorted(); }
  void SetSorted(bool sorted) { Items().SetSorted(sorted); }
};

// Radio buttons in a frame: items (captions) in `Columns` columns. The caption
// is the frame's. OnClick runs when a person chooses an item.
class TRadioGroup : public TCustomListControl {
 public:
  TRadioGroup() { SetColor(clBtnFace); }
  int Columns() const { return columns_; }
  void SetColumns(int columns);

 private:
  int columns_ = 1;
};

enum class TCheckBoxState { Unchecked, Checked, Grayed };

class TCheckBox : public TControl {
 public:
  TCheckBox() { SetColor(clBtnFace); }
  TCheckBoxState State() const { return state_; }
  // Changing the state runs OnClick, as the class library's check box does.
  virtual void SetState(TCheckBoxState state);
  bool Checked() const { return state_ == TCheckBoxState::Checked; }
  void SetChecked(bool checked) {
    SetState(checked ? TCheckBoxState::Checked : TCheckBoxState::Unchecked);
  }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool allow);
  // A person clicked: the state moves to the next one (unchecked, checked,
  // grayed when allowed).
  void Click() override;

 protected:
  bool Focusable() const override { return true; }

 private:
  TCheckBoxState state_ = TCheckBoxState::Unchecked;
  bool allowGrayed_ = false;
};

// A push button. Click() runs OnClick; a button with a modal result then sets
// it on its form, which ends the form's modal run.
class TButton : public TControl {
 public:
  TButton() { SetColor(clBtnFace); }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value);
  // Runs OnClick and then sets the modal result. Does nothing while the button
  // or a parent is disabled or hidden.
  void Click() override;

 protected:
  bool Focusable() const override { return true; }

 private:
  TModalResult modalResult_ = mrNone;
  bool default_ = false;
  bool cancel_ = false;
};

// A flat tool button; it never takes the focus.
class TSpeedButton : public TButton {
 public:
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);

 protected:
  bool Focusable() const override { return false; }

 private:
  bool flat_ = true;
};

// A date picker. A zero date shows as no date. OnChange runs when the date changes.
class TDateTimePicker : public TControl {
 public:
  rt::TDateTime Date() const { return date_; }
  void SetDate(rt::TDateTime date);
  // A person picked a date.
  virtual void ChooseDate(rt::TDateTime date) { SetDate(date); }
  std::function<void(TDateTimePicker&)> OnChange;

 protected:
  bool Focusable() const override { return true; }

 private:
  rt::TDateTime date_;
};

class TPageControl;

// A page of a page control. Its caption is the tab's text; a page whose tab is
// not visible cannot be the active page through the tabs, but a rule may still
// activate it.
class TTabSheet : public TWinControl {
 public:
  TTabSheet() { SetColor(clBtnFace); }
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  // Places the page on a page control (at the end) or takes it off; the same
  // as making the page control its parent.
  void SetPageControl(TPageControl* pageControl);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool visible);
  // Position among the page control's pages; -1 when on none.
  int PageIndex() const;

 protected:
  void ParentChanged() override;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

// Pages with tabs. OnChange runs when a person changes the page; a rule's
// SetActivePage does not run it (as in the class library).
class TPageControl : public TWinControl {
 public:
  TPageControl() { SetColor(clBtnFace); }
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet& Page(int index) const { return *pages_.at(index); }
  TTabSheet* ActivePage() const { return activePage_; }
  // REQUIRES: page is null or one of the pages.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
  void SetActivePageIndex(int index);
  // A person chose the tab of `page`: runs OnChanging, which may refuse by
  // setting allow to false, then makes it active and runs OnChange.
  void ChoosePage(TTabSheet& page);
  std::function<void(TPageControl&, bool& allow)> OnChanging;
  std::function<void(TPageControl&)> OnChange;

 private:
  friend class TTabSheet;
  void AddPage(TTabSheet& page);
  void RemovePage(TTabSheet& page);
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};

// A tree of nodes, each with a caption and an integer. The focused node is the
// one a person chose; OnDblClick runs on a double click of it.
class TTreeNode {
 public:
  TTreeNode(std::string text, int64_t data, TTreeNode* parent)
      : text_(std::move(text)), data_(data), parent_(parent) {}
  const std::string& Text() const { return text_; }
  int64_t Data() const { return data_; }
  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode& Child(int index) const { return *children_.at(index); }
  bool Expanded() const { return expanded_; }

 private:
  friend class TTreeView;
  std::string text_;
  int64_t data_;
  TTreeNode* parent_;
  std::vector<std::unique_ptr<TTreeNode>> children_;
  bool expanded_ = false;
};

class TTreeView : public TControl {
 public:
  // Adds a node under `parent` (null for a root node); returns it.
  TTreeNode& AddNode(TTreeNode* parent, std::string text, int64_t data);
  void Clear();
  // Between BeginUpdate and EndUpdate (which nest) the view is not told of
  // added nodes, expansion or focus; the last EndUpdate tells it once. A load
  // of many nodes goes between the two. OnFocusChanged still runs at once.
  void BeginUpdate();
  void EndUpdate();
  // Every node in the order it was added (a parent before its children).
  int NodeCount() const { return static_cast<int>(order_.size()); }
  TTreeNode& Node(int index) const { return *order_.at(index); }
  // Grows at each Clear: while it stays the same, nodes have only been added.
  int64_t Generation() const { return generation_; }
  int RootCount() const { return static_cast<int>(roots_.size()); }
  TTreeNode& Root(int index) const { return *roots_.at(index); }
  // The first node, in depth-first order, carrying `data`; null if none.
  TTreeNode* FindNode(int64_t data) const;
  TTreeNode* FocusedNode() const { return focused_; }
  // Focuses a node (null for none), opening its parents; runs OnFocusChanged.
  void SetFocusedNode(TTreeNode* node);
  void SetExpanded(TTreeNode& node, bool expanded);
  // Runs OnDblClick, as a person's double click on the focused node would.
  void DblClick();
  std::function<void(TTreeView&)> OnFocusChanged;

 protected:
  bool Focusable() const override { return true; }

 private:
  // Tells the view now, or at the last EndUpdate.
  void Report(TChange change);

  std::vector<std::unique_ptr<TTreeNode>> roots_;
  std::vector<TTreeNode*> order_;
  TTreeNode* focused_ = nullptr;
  int64_t generation_ = 0;
  int updating_ = 0;
  bool pendingItems_ = false;
  bool pendingProperties_ = false;
};

// A menu entry. Entries are owned by the form like any component; Add places
// one under this entry. Click runs OnClick when the entry is enabled.
class TMenuItem : public TComponent {
 public:
  ~TMenuItem() override;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // Places `item` as the last sub-entry; returns it.
  TMenuItem& Add(TMenuItem& item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem& Item(int index) const { return *items_.at(index); }
  TMenuItem* Parent() const { return parent_; }
  void Click();
  std::function<void(TMenuItem&)> OnClick;

 private:
  std::string caption_;
  bool visible_ = true;
  bool enabled_ = true;
  bool checked_ = false;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

// A menu that pops up on a control (its PopupMenu) or on its own.
class TPopupMenu : public TComponent {
 public:
  TPopupMenu();
  // The root entry, holding the menu's entries.
  TMenuItem& Items() { return *items_; }
  const TMenuItem& Items() const { return *items_; }
  // Runs OnPopup (the window adjusts the entries before they show).
  void Popup();
  std::function<void(TPopupMenu&)> OnPopup;

 private:
  TMenuItem* items_;
};

// A form's main menu.
class TMainMenu : public TPopupMenu {};

}  // namespace ui
