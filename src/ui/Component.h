// Components and controls of the form model.
//
// A component has a name, an owner and a tag. The owner holds the components
// it creates (Create<T>) and frees them with itself; everything else refers to
// a component by plain pointer or reference. Names are unique within an owner
// (compared without regard to case) and FindComponent finds them in constant
// time.
//
// A control adds what the window's rules read and write: parent, visible,
// enabled, caption or text, colour, hint, read-only, tab stop, left and width,
// and focus. Every setter tells the control's view (if one is attached) that
// the control changed, synchronously, so the view is in step before the setter
// returns. Controls of a container (TWinControl) keep their reading order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rt/Text.h"
#include "ui/Types.h"

namespace ui {

class TComponent;
class TControl;
class TWinControl;
class TForm;
class TPopupMenu;

// What changed in a component, for its view.
enum class TChange {
  Properties,  // visible, enabled, caption, colour, read-only, state, ...
  Items,       // an item list (items, pages, columns, nodes)
  Data,        // the values a data-aware control shows (a grid: its rows)
  Record,      // a grid: the values of the current record only
  Focus,       // the focused control of a form
};

// A view of one component (the Qt widget that draws it). The component calls
// it on every change and when it is destroyed; the view must not throw.
class IComponentView {
 public:
  virtual ~IComponentView() = default;
  virtual void ComponentChanged(TComponent& component, TChange change) = 0;
  virtual void ComponentDestroyed(TComponent& component) = 0;
};

class TComponent {
 public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Frees the owned components, last created first, and tells the view
  // (unless ReleaseView already did).
  virtual ~TComponent();

  const std::string& Name() const { return name_; }
  // Raises rt::Exception "A component named X already exists" when the owner
  // already holds another component of that name.
  void SetName(std::string name);
  TComponent* Owner() const { return owner_; }
  int64_t Tag() const { return tag_; }
  void SetTag(int64_t tag) { tag_ = tag; }

  // Creates a component owned by this one; it lives until this one is
  // destroyed or FreeComponent is called on it.
  template <class T, class... Args>
  T& Create(std::string name, Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    Adopt(std::move(component), std::move(name));
    return result;
  }
  // Creates a control owned by this component and placed on `parent`.
  template <class T>
  T& CreateIn(std::string name, TWinControl& parent) {
    T& control = Create<T>(std::move(name));
    control.SetParent(&parent);
    return control;
  }
  // Takes ownership of a component made elsewhere.
  void InsertComponent(std::unique_ptr<TComponent> component);
  // Destroys an owned component now. REQUIRES: component.Owner() == this.
  void FreeComponent(TComponent& component);

  // The owned component of that name (without regard to case), or null.
  TComponent* FindComponent(std::string_view name) const;
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent& Component(int index) const { return *components_.at(index); }

  // The view drawing this component, or null. The view detaches itself with
  // SetView(nullptr) before it goes away.
  IComponentView* View() const { return view_; }
  void SetView(IComponentView* view) { view_ = view; }

 protected:
  // Tells the view that something changed.
  void Changed(TChange change = TChange::Properties);
  // Tells the view that the component goes and detaches it. A component
  // whose view reads its members calls it first in its destructor, while
  // they still exist.
  void ReleaseView();

 private:
  void Adopt(std::unique_ptr<TComponent> component, std::string name);

  std::string name_;
  TComponent* owner_ = nullptr;
  int64_t tag_ = 0;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::unordered_map<std::string, TComponent*, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual>
      byName_;
  IComponentView* view_ = nullptr;
};

// Where a control docks inside its parent, as the class library's forms say:
// at the top, bottom, left or right edge, or over the room the others leave
// (client). alNone: laid out in the parent's rows, in the controls' order.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The position of a control among the controls of its parent and of the form
// that holds it; focus moves in this order.
class TControl : public TComponent {
 public:
  // Tells the view first, then leaves the parent (and the form's focus).
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  // Moves the control to the end of the new parent's controls.
  void SetParent(TWinControl* parent);
  // The form the control is placed on (itself for a form), or null.
  TForm* ParentForm() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Caption of labels, buttons, group boxes, pages and forms; text of edits.
  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(std::string caption);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // Whether a person may change the control's value now: not read-only and,
  // for data-aware controls, a field that can be modified.
  virtual bool Editable() const { return !readOnly_; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop);
  int Left() const { return left_; }
  void SetLeft(int left);
  int Width() const { return width_; }
  void SetWidth(int width);
  // The height in pixels where the form fixes it; 0: as the view lays it out.
  int Height() const { return height_; }
  void SetHeight(int height);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  // The menu a right click pops up, or null (not owned).
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // Shown on its form: visible itself and every parent below the form (a
  // hidden tab sheet hides its controls). The form's own visibility does not
  // count, so that a form's focus can be set before it is shown.
  bool Showing() const;
  // Whether the control takes the keyboard: it, and every parent below the
  // form, is visible and enabled, and the control can take focus at all.
  bool CanFocus() const;
  // Moves the focus of the form here. The control losing the focus runs its
  // OnExit first; an exception of OnExit keeps the focus where it was and
  // reaches the caller. Raises rt::Exception "Cannot focus a disabled or
  // invisible window" when CanFocus is false.
  void SetFocus();
  bool Focused() const;

  // Runs the control's click (OnClick), as a person's click would.
  virtual void Click();

  std::function<void(TControl&)> OnClick;
  std::function<void(TControl&)> OnEnter;
  std::function<void(TControl&)> OnExit;
  std::function<void(TControl&)> OnDblClick;

 protected:
  // Whether this kind of control takes focus (labels and panels do not).
  virtual bool Focusable() const { return false; }
  // Runs after the control moved to another parent.
  virtual void ParentChanged() {}
  // The control is losing the focus: runs OnExit. Data-aware editors first
  // write their pending text to the field. An exception keeps the focus.
  virtual void DoExit();
  // The control got the focus: runs OnEnter. Data-aware editors first show
  // the field's editing text.
  virtual void DoEnter();

 private:
  friend class TWinControl;
  friend class TForm;
  TWinControl* parent_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  TColor color_ = clWindow;
  std::string hint_;
  bool readOnly_ = false;
  bool tabStop_ = true;
  int left_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = TAlign::alNone;
  TPopupMenu* popupMenu_ = nullptr;
};

// A control that holds other controls.
class TWinControl : public TControl {
 public:
  // The form's focus leaves a control inside it; the controls stay, without
  // a parent.
  ~TWinControl() override;
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl& Control(int index) const { return *controls_.at(index); }
  const std::vector<TControl*>& Controls() const { return controls_; }

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

}  // namespace ui
