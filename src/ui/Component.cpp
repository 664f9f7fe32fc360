/*
 * Keeps two separate relations between components: ownership, which decides lifetime, and
 * parenthood, plain pointers that decide placement, focus and visibility. Destroying an owner
 * destroys what it owns, while destroying a parent only detaches its controls. Setters store the
 * value and then call Changed, which passes the news to the attached view. Destructors undo their
 * own links while the members they need still exist.
 */
#include "ui/Component.h"

#include <algorithm>
#include <utility>

#include "rt/Exception.h"
#include "ui/Form.h"

namespace ui {

TComponent::~TComponent() {
  // Each component leaves the list and the name table before it is destroyed, so its destructor
  // finds neither pointing at it.
  while (!components_.empty()) {
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    if (!last->name_.empty()) byName_.erase(last->name_);
    last.reset();
  }
  ReleaseView();
}

void TComponent::SetName(std::string name) {
  if (name == name_) return;
  if (owner_ && !name.empty()) {
    auto found = owner_->byName_.find(name);
    // Finding itself is allowed, so a change of case alone passes: edit1 may become Edit1.
    if (found != owner_->byName_.end() && found->second != this)
      throw rt::Exception("A component named " + name + " already exists");
  }
  if (owner_) {
    // The old key goes first: storing under a name that differs only in case would otherwise keep
    // the old spelling as the key.
    if (!name_.empty()) owner_->byName_.erase(name_);
    if (!name.empty()) owner_->byName_[name] = this;
  }
  name_ = std::move(name);
}

// The check comes before any change. If it throws, the component, held by value, is destroyed and
// this owner stays as it was.
void TComponent::Adopt(std::unique_ptr<TComponent> component, std::string name) {
  if (!name.empty() && byName_.count(name))
    throw rt::Exception("A component named " + name + " already exists");
  component->owner_ = this;
  component->name_ = std::move(name);
  if (!component->name_.empty()) byName_[component->name_] = component.get();
  components_.push_back(std::move(component));
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  // Taken out in a statement of its own: inside the call below, the pointer could be moved away
  // before the name is read.
  std::string name = std::move(component->name_);
  Adopt(std::move(component), std::move(name));
}

void TComponent::FreeComponent(TComponent& component) {
  auto found = std::find_if(components_.begin(), components_.end(),
                            [&](const auto& c) { return c.get() == &component; });
  if (found == components_.end()) throw rt::Exception("Component not owned: " + component.name_);
  std::unique_ptr<TComponent> gone = std::move(*found);
  components_.erase(found);
  if (!gone->name_.empty()) byName_.erase(gone->name_);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  auto found = byName_.find(std::string(name));
  return found == byName_.end() ? nullptr : found->second;
}

void TComponent::Changed(TChange change) {
  if (view_) view_->ComponentChanged(*this, change);
}

void TComponent::ReleaseView() {
  // view_ is cleared before the call, so a second ReleaseView from a base destructor does nothing.
  if (IComponentView* view = std::exchange(view_, nullptr)) view->ComponentDestroyed(*this);
}

TControl::~TControl() {
  ReleaseView();
  if (TForm* form = ParentForm(); form && form != this) form->ControlGone(*this);
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    // Must run while parent_ is still the old one, since ParentForm climbs through it. A move
    // within the same form is reported too.
    TForm* oldForm = ParentForm();
    if (oldForm && oldForm != this) oldForm->ControlGone(*this);
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_->Changed(TChange::Items);
  }
  parent_ = parent;
  if (parent_) {
    parent_->controls_.push_back(this);
    parent_->Changed(TChange::Items);
  }
  ParentChanged();
}

TWinControl::~TWinControl() {
  // While the controls still have this parent, so that the form finds them.
  if (TForm* form = ParentForm(); form && form != this) form->ControlGone(*this);
  // Written directly, as SetParent would erase from controls_ during the loop. Controls this one
  // owns are destroyed later, in ~TComponent, when controls_ no longer exists, so they must not
  // point back here.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
}

void TControl::SetCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  Changed();
}

void TControl::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TControl::SetHint(std::string hint) {
  if (hint_ == hint) return;
  hint_ = std::move(hint);
  Changed();
}

void TControl::SetReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  Changed();
}

void TControl::SetTabStop(bool tabStop) {
  if (tabStop_ == tabStop) return;
  tabStop_ = tabStop;
  Changed();
}

void TControl::SetLeft(int left) {
  if (left_ == left) return;
  left_ = left;
  Changed();
}

void TControl::SetWidth(int width) {
  if (width_ == width) return;
  width_ = width;
  Changed();
}

void TControl::SetHeight(int height) {
  if (height_ == height) return;
  height_ = height;
  Changed();
}

void TControl::SetAlign(TAlign align) {
  if (align_ == align) return;
  align_ = align;
  Changed();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (popupMenu_ == menu) return;
  popupMenu_ = menu;
  Changed();
}

bool TControl::Showing() const {
  // The topmost control ends the loop untested, so a control without a parent counts as showing
  // whatever its own visible_ says.
  for (const TControl* c = this; c && c->parent_; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

bool TControl::CanFocus() const {
  if (!Focusable()) return false;
  for (const TControl* c = this; c && c->parent_; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  return true;
}

void TControl::SetFocus() {
  if (!CanFocus()) throw rt::Exception("Cannot focus a disabled or invisible window");
  TForm* form = ParentForm();
  if (!form) return;
  TControl* previous = form->activeControl_;
  if (previous == this) return;
  // activeControl_ still names the old control while its OnExit runs, so Focused() is true for it
  // there.
  if (previous) previous->DoExit();
  form->SetActiveControl(this);
  DoEnter();
}

bool TControl::Focused() const {
  TForm* form = ParentForm();
  return form && form->activeControl_ == this;
}

void TControl::DoEnter() {
  if (OnEnter) OnEnter(*this);
}

void TControl::DoExit() {
  if (OnExit) OnExit(*this);
}

void TControl::Click() {
  if (OnClick) OnClick(*this);
}

}  // namespace ui
