/*
 * Binds controls to a field of a data set, and a navigator to its cursor. Values come in through
 * the link's callbacks, which call Load, and go out through StartEdit and then the field's
 * SetText. Text controls hold typed text under modified_ until the link asks for it or the control
 * is left; the combo box, radio group and check box write at once. When the field refuses a value,
 * the control loads the field's own value again and passes the exception on.
 */
#include "ui/DataControls.h"

#include "data/ClientDataSet.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "ui/Application.h"

namespace ui {

namespace {

bool IsEditing(const data::TDataSet* dataSet) {
  return dataSet && dataSet->Editing();
}

// Posted changes that were not applied yet (a client data set's change log).
bool HasPendingChanges(const data::TDataSet& dataSet) {
  // Any other kind of data set fails the cast and counts as having no pending changes.
  const auto* client = dynamic_cast<const data::TClientDataSet*>(&dataSet);
  return client && client->ChangeCount() > 0;
}

}  // namespace

void TFieldDataLink::SetFieldName(std::string name) {
  fieldName_ = std::move(name);
  Resolve();
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::Resolve() {
  data::TDataSet* dataSet = DataSet();
  field_ = dataSet && dataSet->Active() && !fieldName_.empty() ? dataSet->FindField(fieldName_)
                                                               : nullptr;
}

// Calculated and lookup fields are refused even while the data set is in edit state. Otherwise it
// must be editing already or its source must allow auto-edit.
bool TFieldDataLink::CanModify() const {
  data::TDataSet* dataSet = DataSet();
  if (!field_ || !dataSet || !dataSet->Active() || dataSet->ReadOnly() || field_->ReadOnly())
    return false;
  if (field_->Calculated() || field_->Lookup()) return false;
  return IsEditing(dataSet) || (DataSource() && DataSource()->AutoEdit());
}

bool TFieldDataLink::StartEdit() {
  if (!CanModify()) return false;
  if (!IsEditing(DataSet())) Edit();
  // Reads the state again, since asking for edit state does not prove that it was entered.
  return IsEditing(DataSet());
}

void TFieldDataLink::ActiveChanged() {
  // Comes before the callbacks, because they read Field() and would otherwise see the pointer from
  // before the change.
  Resolve();
  if (OnStateChange) OnStateChange();
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::DataSetChanged() {
  // Looks up only a missing field; one already found is kept until the next ActiveChanged.
  if (!field_) Resolve();
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::RecordChanged(data::TField* field) {
  // A null field stands for the whole record, so it passes; a change to some other field does not
  // reload the control.
  if (field && field != field_) return;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::EditingChanged() {
  if (OnStateChange) OnStateChange();
}

void TFieldDataLink::UpdateData() {
  if (OnUpdateData) OnUpdateData();
}

template <class Base>
TDBTextControl<Base>::TDBTextControl() {
  link_.OnDataChange = [this] { Load(); };
  link_.OnStateChange = [this] { this->Changed(); };
  link_.OnUpdateData = [this] { UpdateRecord(); };
}

template <class Base>
void TDBTextControl<Base>::Load() {
  // Any load gives up typed text that has not been written yet, so callers with pending text must
  // write it first or mean to drop it.
  modified_ = false;
  data::TField* field = link_.Field();
  std::string text;
  // A focused control or a data set in edit state shows the field's editable text; otherwise the
  // display text is shown.
  if (field)
    text = this->Focused() || IsEditing(link_.DataSet()) ? field->Text() : field->DisplayText();
  Base::SetCaption(std::move(text));
  this->Changed(TChange::Data);
}

template <class Base>
void TDBTextControl<Base>::EditText(std::string text) {
  // On refusal the load puts the field's text back over what was typed. StartEdit must come before
  // the new caption, since a Load run by its notifications would overwrite the text and clear
  // modified_.
  if (!Editable() || !link_.StartEdit()) {
    Load();
    return;
  }
  Base::SetCaption(std::move(text));
  modified_ = true;
}

template <class Base>
void TDBTextControl<Base>::UpdateRecord() {
  if (!modified_) return;
  data::TField* field = link_.Field();
  if (!field) return;
  // Cleared before the write, so a nested call made while the field notifies its controls returns
  // at once instead of writing twice.
  modified_ = false;
  try {
    field->SetText(this->Text());
  } catch (...) {
    Load();
    throw;
  }
  // Shows the value as the field now gives it, which may differ from what was typed.
  Load();
}

template <class Base>
void TDBTextControl<Base>::DoEnter() {
  // Loading on entry lets the text switch to the focused form; pending text is kept, because Load
  // would drop it.
  if (!modified_) Load();
  Base::DoEnter();
}

template <class Base>
void TDBTextControl<Base>::DoExit() {
  // Writes first: if the field refuses the text, the exception skips the base class's exit
  // handling.
  UpdateRecord();
  Base::DoExit();
}

// The template's bodies are in this source file, so another base class needs its own instantiation
// here.
template class TDBTextControl<TEdit>;
template class TDBTextControl<TMemo>;

TDBText::TDBText() {
  link_.OnDataChange = [this] {
    data::TField* field = link_.Field();
    SetCaption(field ? field->DisplayText() : std::string());
  };
}

TDBComboBox::TDBComboBox() {
  link_.OnDataChange = [this] { Load(); };
  link_.OnStateChange = [this] { Changed(); };
}

void TDBComboBox::Load() {
  data::TField* field = link_.Field();
  std::string text = field ? field->Text() : std::string();
  int index = Items().IndexOf(text);
  if (index >= 0) {
    TComboBox::SetItemIndex(index);
  } else {
    // For a value not in the list, the index is cleared first and the text set after it, past
    // TComboBox's own SetItemIndex, which would empty the text. With items Red and Blue and a
    // field holding Green, the index is -1 and the text Green.
    TCustomListControl::SetItemIndex(-1);
    TControl::SetCaption(text);
  }
  Changed(TChange::Data);
}

void TDBComboBox::ItemsChanged() {
  TComboBox::ItemsChanged();
  // Matches the field again, as its value may have gained or lost its item.
  Load();
}

void TDBComboBox::Choose(int index) {
  if (index < 0 || index >= Items().Count() || !Editable() || !link_.StartEdit()) {
    Load();
    return;
  }
  try {
    link_.Field()->SetText(Items().Strings(index));
  } catch (...) {
    Load();
    throw;
  }
  // Comes last, so a click handler runs only once the field has accepted the value.
  TControl::Click();
}

TDBRadioGroup::TDBRadioGroup() {
  link_.OnDataChange = [this] { Load(); };
  link_.OnStateChange = [this] { Changed(); };
  values_.OnChange = [this] { Load(); };
}

std::string TDBRadioGroup::ValueOf(int index) const {
  if (index < 0 || index >= Items().Count()) return {};
  // Items past the end of the values stand for themselves. With items Low and High and the single
  // value L, index 0 gives L and index 1 gives High.
  return index < values_.Count() ? values_.Strings(index) : Items().Strings(index);
}

std::string TDBRadioGroup::Value() const {
  return ValueOf(ItemIndex());
}

void TDBRadioGroup::Load() {
  data::TField* field = link_.Field();
  int chosen = -1;
  // A null field chooses nothing, even if an item's value is empty. When several items share a
  // value, the first is chosen.
  if (field && !field->IsNull()) {
    std::string text = field->Text();
    for (int i = 0; i < Items().Count(); ++i) {
      if (ValueOf(i) == text) {
        chosen = i;
        break;
      }
    }
  }
  TCustomListControl::SetItemIndex(chosen);
  Changed(TChange::Data);
}

void TDBRadioGroup::ItemsChanged() {
  TRadioGroup::ItemsChanged();
  Load();
}

void TDBRadioGroup::Choose(int index) {
  if (index < 0 || index >= Items().Count() || !Editable() || !link_.StartEdit()) {
    Load();
    return;
  }
  try {
    link_.Field()->SetText(ValueOf(index));
  } catch (...) {
    Load();
    throw;
  }
  TControl::Click();
}

TDBCheckBox::TDBCheckBox() {
  link_.OnDataChange = [this] { Load(); };
  link_.OnStateChange = [this] { Changed(); };
}

void TDBCheckBox::SetValueChecked(std::string value) {
  valueChecked_ = std::move(value);
  // The same field text may now mean another state, so it is compared again.
  Load();
}

void TDBCheckBox::SetValueUnchecked(std::string value) {
  valueUnchecked_ = std::move(value);
  Load();
}

void TDBCheckBox::Load() {
  data::TField* field = link_.Field();
  // Grayed covers no field, a null field and a text equal to neither value.
  TCheckBoxState state = TCheckBoxState::Grayed;
  if (field && !field->IsNull()) {
    std::string text = field->Text();
    if (text == valueChecked_)
      state = TCheckBoxState::Checked;
    else if (text == valueUnchecked_)
      state = TCheckBoxState::Unchecked;
  }
  TCheckBox::SetState(state);
  Changed(TChange::Data);
}

void TDBCheckBox::Click() {
  if (!Editable() || !link_.StartEdit()) {
    Load();
    return;
  }
  // Grayed moves to checked, like unchecked. The state itself is not set here; it follows the
  // field through Load.
  const std::string& value = State() == TCheckBoxState::Checked ? valueUnchecked_ : valueChecked_;
  try {
    link_.Field()->SetText(value);
  } catch (...) {
    Load();
    throw;
  }
}

TDBNavigator::TDBNavigator() : link_(*this) {
  SetColor(clBtnFace);
}

bool TDBNavigator::ButtonVisible(TNavigateBtn button) const {
  // Each button owns the bit at its enum position: position 3 is 1 << 3, or 8.
  return (visibleButtons_ & (1u << static_cast<int>(button))) != 0;
}

void TDBNavigator::SetButtonVisible(TNavigateBtn button, bool visible) {
  uint32_t bit = 1u << static_cast<int>(button);
  visibleButtons_ = visible ? visibleButtons_ | bit : visibleButtons_ & ~bit;
  Changed();
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
  data::TDataSet* dataSet = link_.DataSet();
  if (!Enabled() || !ButtonVisible(button) || !dataSet || !dataSet->Active()) return false;
  bool editing = IsEditing(dataSet);
  bool canModify = !dataSet->ReadOnly();
  switch (button) {
    case TNavigateBtn::First:
    case TNavigateBtn::Prior:
      return !dataSet->Bof();
    case TNavigateBtn::Next:
    case TNavigateBtn::Last:
      return !dataSet->Eof();
    case TNavigateBtn::Insert:
      // Stays enabled during an edit, unlike Edit and Refresh.
      return canModify;
    case TNavigateBtn::Delete:
      return canModify && !dataSet->IsEmpty();
    case TNavigateBtn::Edit:
      return canModify && !editing;
    case TNavigateBtn::Post:
    case TNavigateBtn::Cancel:
      return editing;
    case TNavigateBtn::Refresh:
      // Reading the rows again would drop the changes not yet applied.
      return !editing && !HasPendingChanges(*dataSet);
  }
  return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  if (!ButtonEnabled(button)) return;
  // Runs before the action and before a delete is confirmed, so it may run for a delete that is
  // then declined.
  if (BeforeAction) BeforeAction(*this, button);
  data::TDataSet& dataSet = *link_.DataSet();
  switch (button) {
    case TNavigateBtn::First:
      dataSet.First();
      break;
    case TNavigateBtn::Prior:
      dataSet.Prior();
      break;
    case TNavigateBtn::Next:
      dataSet.Next();
      break;
    case TNavigateBtn::Last:
      dataSet.Last();
      break;
    case TNavigateBtn::Insert:
      dataSet.Insert();
      break;
    case TNavigateBtn::Delete:
      // Declining returns at once, so OnNavigate does not run.
      if (confirmDelete_ &&
          MessageDlg("Delete record?", TMsgDlgType::Confirmation, mbOKCancel) != mrOk)
        return;
      dataSet.Delete();
      break;
    case TNavigateBtn::Edit:
      dataSet.Edit();
      break;
    case TNavigateBtn::Post:
      dataSet.Post();
      break;
    case TNavigateBtn::Cancel:
      dataSet.Cancel();
      break;
    case TNavigateBtn::Refresh:
      dataSet.Close();
      dataSet.Open();
      break;
  }
  // Reached only when the action finished; an exception from the data set skips it.
  if (OnNavigate) OnNavigate(*this, button);
}

}  // namespace ui
